/*
 * Builds the opening and closing text of an HTML page and highlights tagged keywords in a
 * rich-text box. The caller puts its own content between html_GenericStart and html_GenericEnd.
 * The highlighting formats a copy in a second box and hands the result back only if something
 * changed.
 */
#include "core/html/adds_html.h"

namespace {
const char* kCrLf = "\r\n";
}

std::string AddsHtml::html_GenericStart(const std::string& pTitulo,
                                        const std::optional<std::string>& FontColor,
                                        const std::optional<std::string>& BackColor,
                                        const std::optional<std::string>& LinkColor) {
  // A colour that is not given leaves out the lines that need it.
  std::string r;
  auto line = [&r](const std::string& s) { r += s + kCrLf; };
  line("<html>");
  line("<head>");
  line("<style>");
  if (LinkColor) {
    line("a:link          {font:8pt/11pt verdana; color:" + *LinkColor + "; text-decoration:none}");
    line("a:visited       {font:8pt/11pt verdana; color:" + *LinkColor + "; text-decoration:none}");
    line("a:hover          {font:8pt/11pt verdana; color:" + *LinkColor + "; text-decoration:underline}");
  }
  line("</style>");
  line("<meta HTTP-EQUIV=\"Content-Type\" Content=\"text-html; charset=Windows-1252\">");
  line("<title>" + pTitulo + "</title>");
  line("</head>");
  // The body tag needs all three colours, whereas the link styles above need just the link colour.
  if (LinkColor && FontColor && BackColor)
    line("<body link=\"" + *LinkColor + "\" text=\"" + *FontColor + "\" bgcolor=\"" + *BackColor + "\">");
  line("<p><font face=\"Verdana, Arial, Helvetica, sans-serif\" size=\"2\"><b>");
  line(pTitulo + "</b></font></p>");
  return r;
}

std::string AddsHtml::html_GenericEnd() {
  return std::string("<hr>") + kCrLf +
         "<p align=\"center\"><font face=\"Verdana, Arial, Helvetica, sans-serif\" size=\"1\" "
         "color=\"#999999\">Generado por Ostrevo</font></p>" +
         kCrLf + "</body>" + kCrLf + "</html>" + kCrLf;
}

void AddsHtml::RichTextBox_ResaltarPalabrasClave(RichTextBox& box, RichTextBox& tmp,
                                                 const std::string& startTag, const std::string& endTag,
                                                 bool italic, bool bold, bool underline,
                                                 int32_t selectedColor, int32_t plainColor) {
  std::string before = box.TextRTF();
  tmp.SetTextRTF(before);
  long length = static_cast<long>(tmp.Text().size());
  long s = 0, e = 0;
  bool first = true;
  for (;;) {
    // Searching from s + 1 makes s grow on each pass, so the loop ends.
    s = tmp.Find(startTag, first ? 0 : s + 1);
    first = false;
    // Steps past the character at e, already highlighted; on the first pass e is 0 and must stay
    // there. In "See [one] and" e goes from 8 to 9.
    if (e > 0) ++e;
    // If no start tag lies beyond e, the plain format runs to the end of the text; a tag at
    // position 0 is then highlighted over it.
    long plainEnd = (s >= 0 && s > e) ? s : length;
    tmp.SetSelStart(e);
    tmp.SetSelLength(plainEnd > e ? plainEnd - e : 0);
    tmp.SetSelItalic(false);
    tmp.SetSelBold(false);
    tmp.SetSelUnderline(false);
    tmp.SetSelColor(plainColor);
    if (s < 0) break;
    e = tmp.Find(endTag, s);
    // Without an end tag the text from s on keeps the format it had.
    if (e < 0) break;
    tmp.SetSelStart(s);
    tmp.SetSelLength(e - s + 1);
    tmp.SetSelItalic(italic);
    tmp.SetSelBold(bold);
    tmp.SetSelUnderline(underline);
    tmp.SetSelColor(selectedColor);
  }
  std::string after = tmp.TextRTF();
  // Skipping an equal result avoids a needless write to the visible box. The selection is read
  // before the text is replaced and restored afterwards.
  if (after != before) {
    long selStart = box.SelStart(), selLength = box.SelLength();
    box.SetTextRTF(after);
    box.SetSelStart(selStart);
    box.SetSelLength(selLength);
  }
}
