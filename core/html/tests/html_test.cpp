/*
 * Checks the RTF converter, the page frame and the keyword highlighting against exact output
 * strings. The converter tests wrap a short body in the Rtf helper, which supplies the tables and
 * the line break the scanner looks for. The highlighting runs on FakeRichText, which keeps one
 * style letter per character, so a result can be read as a string.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/base/adds_error.h"
#include "core/base/win1252.h"
#include "core/html/adds_html.h"

using H = AddsHtml;

namespace {
// The layout the rich-text box writes: tables first, then the document
// from the \deflang line, each paragraph ended by a line break and \par.
std::string Rtf(const std::string& body, const std::string& font2 = "Arial", const std::string& size = "20") {
  // Colour 1 is FF0000 and colour 2 is 0080FF; font 2 is the one a test can name. The default size
  // of 20 half-points maps to the default HTML size, so it adds no SIZE attribute.
  return "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans Serif;}{\\f1\\froman\\fcharset2 "
         "Symbol;}{\\f2\\fswiss " +
         font2 +
         ";}}\r\n{\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}\r\n"
         "\\deflang1033\\pard\\plain\\f0\\fs" +
         size + " " + body + "\r\n\\par }\r\n";
}
}  // namespace

TEST(RtfToHtml, ParagraphsAndGroups) {
  // \par alone is not enough: no line begins with \deflang, so nothing is converted.
  EXPECT_EQ(H::Var_RTF2HTML("{\\rtf1 no document line\\par }", ""), "");
  EXPECT_EQ(H::Var_RTF2HTML(Rtf("One"), ""), "One");
  EXPECT_EQ(H::Var_RTF2HTML(Rtf("One\r\n\\par Two"), ""), "One<BR>Two");
  EXPECT_EQ(H::Var_RTF2HTML(Rtf("One\r\n\\par Two\r\n\\par Three"), ""), "One<BR>Two<BR>Three");
  EXPECT_EQ(H::Var_RTF2HTML(Rtf("{\\b bold}plain"), ""), "<B>bold</B>plain");
  // The first blank after \b0 belongs to the word and the second is text. Bold goes on to the
  // closing brace.
  EXPECT_EQ(H::Var_RTF2HTML(Rtf("{\\b bold\\b0  still}after"), ""), "<B>bold still</B>after");
  EXPECT_EQ(H::Var_RTF2HTML(Rtf("{\\i\\ul x}"), ""), "<I><U>x</U></I>");
  EXPECT_EQ(H::Var_RTF2HTML(Rtf("a < b & c"), ""), "a < b & c");
}

TEST(RtfToHtml, FontsColoursAndSizes) {
  EXPECT_EQ(H::Var_RTF2HTML(Rtf("\\plain\\f2\\fs30 Text"), ""),
            "<FONT FACE=\"Arial\" SIZE = \"4\">Text</FONT>");
  // Font 2 now has the name of font 0, so no face is set, and the size alone writes no tag.
  EXPECT_EQ(H::Var_RTF2HTML(Rtf("\\plain\\f2\\fs30 Text", "MS Sans Serif"), ""), "Text");
  // The blank ends the number 1, which keeps the digits of the text apart from it.
  EXPECT_EQ(H::Var_RTF2HTML(Rtf("\\cf1 2005"), ""), "<FONT COLOR=\"#FF0000\">2005</FONT>");
  EXPECT_EQ(H::Var_RTF2HTML(Rtf("\\cf2 a\\plain b"), ""), "<FONT COLOR=\"#0080FF\">a</FONT>b");
  EXPECT_EQ(H::Var_RTF2HTML(Rtf("\\cf9 x"), ""), "x");  // outside the table
  EXPECT_EQ(H::Var_RTF2HTML(Rtf("\\qc\\cf1 mid\\plain end"), ""),
            "<TABLE ALIGN=\"left\" CELLSPACING=0 CELLPADDING=0 WIDTH=\"100%\"><TR ALIGN=\"center\"><TD>"
            "<FONT COLOR=\"#FF0000\">mid</FONT></TD></TR></TABLE><BR>end");
  // 60 / 5 - 2 = 10, cut to the top size of 8.
  EXPECT_EQ(H::Var_RTF2HTML(Rtf("\\cf1\\fs60 big"), ""), "<FONT COLOR=\"#FF0000\" SIZE = \"8\">big</FONT>");
  // The box's usual 8.5-point text is size 1, and stays with the colour.
  EXPECT_EQ(H::Var_RTF2HTML(Rtf("\\cf1 x", "Arial", "17"), ""),
            "<FONT COLOR=\"#FF0000\" SIZE = \"1\">x</FONT>");
}

// A number too large for its word is taken at the word's limit: no colour
// or font that far, the top size, and the words the converter skips are
// skipped as usual.
TEST(RtfToHtml, NumbersOutOfRangeAreClamped) {
  const std::pair<std::string, std::string> cases[] = {
      {"\\cf99999999999999999999 x", "x"},
      {"\\cf1\\cf99999999999999999999 x", "<FONT COLOR=\"#FF0000\">x</FONT>"},
      {"\\f99999999999999999999 x", "x"},
      {"\\cf1\\fs99999999999999999999 x", "<FONT COLOR=\"#FF0000\" SIZE = \"8\">x</FONT>"},
      {"\\li99999999999999999999 x", "x"},
      {"\\cf1\\fs-99999999999999999999 x", "<FONT COLOR=\"#FF0000\">x</FONT>"},
  };
  for (const auto& [body, html] : cases) {
    // The variable is declared outside the macro so that the result is still there for the
    // comparison.
    std::string out;
    EXPECT_NO_THROW(out = H::Var_RTF2HTML(Rtf(body), "")) << body;
    EXPECT_EQ(out, html) << body;
  }
  // A colour component beyond 255 is full intensity.
  std::string rtf = Rtf("\\cf0 x");
  const std::string black = "\\red0\\green0\\blue0";
  // 999 and 256 both become 255, so entry 0 turns from 000000 into FF00FF.
  rtf.replace(rtf.find(black), black.size(), "\\red999\\green0\\blue256");
  EXPECT_EQ(H::Var_RTF2HTML(rtf, ""), "<FONT COLOR=\"#FF00FF\">x</FONT>");
}

TEST(RtfToHtml, SymbolsEscapesAndLists) {
  // Of the two blanks after \rdblquote one is consumed and one is text; the single blank after
  // \lquote disappears.
  EXPECT_EQ(H::Var_RTF2HTML(Rtf("\\ldblquote Hi\\rdblquote  \\lquote x\\rquote "), ""), W("“Hi” ‘x’"));
  EXPECT_EQ(H::Var_RTF2HTML(Rtf("\\bullet \\emdash \\tab x\\~y\\{\\}\\\\"), ""), W("•—&#9;x y{}\\"));
  // The lower-case e9 finds its entity, while the upper-case E9 comes out as the byte itself.
  EXPECT_EQ(H::Var_RTF2HTML(Rtf("caf\\'e9 \\'E9 \\'a0\\'85"), ""), W("caf&eacute; é &nbsp;..."));
  EXPECT_THROW(H::Var_RTF2HTML(Rtf("\\'zz"), ""), AddsError);
  std::string list =
      Rtf("{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-200\\li200 uno\r\n"
          "\\par {\\pntext\\f1\\'b7\\tab}dos\r\n\\par \\pard\\plain\\f0\\fs17 fin");
  // The \pntext groups vanish, <UL> appears once, and each item gets its own <LI>. \pard\plain
  // then closes the list ahead of "fin", and size 17 shows no tag because no colour or face is
  // set.
  EXPECT_EQ(H::Var_RTF2HTML(list, ""), "<UL><LI>uno</LI><LI>dos</LI></UL>fin");
}

TEST(RtfToHtml, PageOptions) {
  std::string page = H::Var_RTF2HTML(Rtf("One"), "+H +G +T\"Report\"");
  EXPECT_EQ(
      page,
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\r\n<HTML>\r\n<HEAD>\r\n<TITLE>Report</TITLE>\r\n"
      "<META NAME=\"GENERATOR\" CONTENT=\"7^qq Software\">\r\n</HEAD>\r\n<BODY>\r\nOne</BODY>\r\n</HTML>");
  // A text without a document still gets the page around an empty body; without +G the generator's
  // line stays blank.
  EXPECT_EQ(H::Var_RTF2HTML("nothing", "+H"),
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\r\n<HTML>\r\n<HEAD>\r\n<TITLE></TITLE>\r\n"
            "\r\n</HEAD>\r\n<BODY>\r\n</BODY>\r\n</HTML>");
  // Without +H the other options have no effect.
  EXPECT_EQ(H::Var_RTF2HTML(Rtf("One"), "+G +T\"x\""), "One");
  EXPECT_THROW(H::Var_RTF2HTML(Rtf("One"), "+H +T\"open"), AddsError);
}

TEST(HtmlFrame, HeadAndFoot) {
  std::string all = H::html_GenericStart("Informe", "#000000", "#FFFFFF", "#0000FF");
  std::vector<std::string> lines;
  for (size_t p = 0, q; (q = all.find("\r\n", p)) != std::string::npos; p = q + 2)
    lines.push_back(all.substr(p, q - p));
  // Three link styles and the body tag are among these 13 lines; the call without colours below
  // lacks those four.
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[3], "a:link          {font:8pt/11pt verdana; color:#0000FF; text-decoration:none}");
  EXPECT_EQ(lines[5], "a:hover          {font:8pt/11pt verdana; color:#0000FF; text-decoration:underline}");
  EXPECT_EQ(lines[8], "<title>Informe</title>");
  EXPECT_EQ(lines[10], "<body link=\"#0000FF\" text=\"#000000\" bgcolor=\"#FFFFFF\">");
  EXPECT_EQ(lines[12], "Informe</b></font></p>");
  std::string bare = H::html_GenericStart("T");
  EXPECT_EQ(
      bare,
      "<html>\r\n<head>\r\n<style>\r\n</style>\r\n<meta HTTP-EQUIV=\"Content-Type\" Content=\"text-html; "
      "charset=Windows-1252\">\r\n<title>T</title>\r\n</head>\r\n<p><font face=\"Verdana, Arial, "
      "Helvetica, sans-serif\" size=\"2\"><b>\r\nT</b></font></p>\r\n");
  std::string page = bare + "body" + H::html_GenericEnd();
  // "</html>" has 7 characters and the line break 2.
  EXPECT_EQ(page.substr(page.size() - 9), "</html>\r\n");
  EXPECT_EQ(H::html_GenericEnd().substr(0, 6), "<hr>\r\n");
}

// A rich-text box whose "RTF" is the text with one style letter per
// character, enough to see what was formatted.
class FakeRichText : public RichTextBox {
 public:
  // "?" marks a character that was never formatted. text_ is declared before style_ and so is
  // filled first, which lets style_ take its length from it.
  explicit FakeRichText(std::string text = "") : text_(std::move(text)), style_(text_.size(), '?') {}
  std::string TextRTF() const override { return text_ + "\x01" + style_; }
  void SetTextRTF(const std::string& rtf) override {
    // The byte 1 separates text and styles, so a test text must not contain it.
    auto bar = rtf.find('\x01');
    text_ = rtf.substr(0, bar);
    style_ = rtf.substr(bar + 1);
    ++writes;
  }
  std::string Text() const override { return text_; }
  long SelStart() const override { return start_; }
  void SetSelStart(long s) override { start_ = s; }
  long SelLength() const override { return length_; }
  void SetSelLength(long l) override { length_ = l; }
  void SetSelItalic(bool) override {}
  // Bold alone leaves a mark, "B" for on and "p" for off; the selection must be set before this
  // call.
  void SetSelBold(bool on) override { Paint(on ? 'B' : 'p'); }
  void SetSelUnderline(bool) override {}
  void SetSelColor(int32_t) override {}
  long Find(const std::string& t, long from) override {
    auto p = text_.find(t, static_cast<size_t>(from));
    return p == std::string::npos ? -1 : static_cast<long>(p);
  }
  std::string style() const { return style_; }
  int writes = 0;

 private:
  void Paint(char c) {
    for (long i = start_; i < start_ + length_ && i < static_cast<long>(style_.size()); ++i) style_[i] = c;
  }
  std::string text_, style_;
  long start_ = 0, length_ = 0;
};

TEST(Highlight, FormatsTheMarkedKeywords) {
  struct {
    const char* text;
    const char* start;
    const char* end;
    const char* style;
  } cases[] = {
      {"See [one] and [two].", "[", "]", "ppppBBBBBpppppBBBBBp"},
      {"[one] rest", "[", "]", "BBBBBppppp"},
      {"plain [open rest", "[", "]", "pppppp??????????"},
      {"a|b|c", "|", "|", "pBpBp"},
      {"x[ab]]y", "[", "]]", "pBBBBpp"},
  };
  // In the first case [one] covers 4 to 8 and [two] 14 to 18. With "|" as both tags the end search
  // finds the start tag itself, so just that character is marked. With "]]" the mark ends at its
  // first character. The unclosed tag leaves the rest at "?".
  for (auto& c : cases) {
    FakeRichText box(c.text), tmp;
    box.SetSelStart(2);
    box.SetSelLength(3);
    H::RichTextBox_ResaltarPalabrasClave(box, tmp, c.start, c.end, false, true);
    EXPECT_EQ(box.style(), c.style) << c.text;
    // Replacing the text must not cost the user the selection set above.
    EXPECT_EQ(box.SelStart(), 2);
    EXPECT_EQ(box.SelLength(), 3);
  }
  FakeRichText box("See [one]."), tmp;
  H::RichTextBox_ResaltarPalabrasClave(box, tmp, "[", "]", false, true);
  H::RichTextBox_ResaltarPalabrasClave(box, tmp, "[", "]", false, true);
  // The second run produces the same styles, so the box is not written again.
  EXPECT_EQ(box.writes, 1);
}
