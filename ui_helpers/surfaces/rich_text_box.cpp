// The rich-text box over a QTextEdit, with the RTF its callers exchange.
#include "ui_helpers/surfaces/rich_text_box.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cctype>
#include <vector>

#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/forms/adds_shape.h"

namespace ui {
namespace {

// Turns a QTextEdit's document into RTF and back, and gives access to its selection, formats and
// text. TextRTF walks the document's blocks and fragments and writes each fragment with its full
// format. SetTextRTF clears the document and lets Reader insert the text through a cursor, with
// one saved Format for each open brace. Colours travel as indexes into a table that has to be read
// before the text that uses it. The selection methods work on the edit's own cursor, and the
// format setters share Merge.
struct Format {
  bool bold = false, italic = false, underline = false;
  int colour = 0;  // index into the colour table
};

QTextCharFormat ToQt(const Format& f, const std::vector<QColor>& colours) {
  QTextCharFormat c;
  c.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
  c.setFontItalic(f.italic);
  c.setFontUnderline(f.underline);
  // An index outside the table, or any index when no table was read, gives black.
  c.setForeground(f.colour >= 0 && f.colour < static_cast<int>(colours.size()) ? colours[f.colour]
                                                                               : QColor(Qt::black));
  return c;
}

void Escape(std::string& out, const std::string& text) {
  static const char* hex = "0123456789abcdef";
  for (unsigned char c : text) {
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\t') {
      // Tested before the control characters, which would turn it into a hex code. The space ends
      // the control word and is not text.
      out += "\\tab ";
    } else if (c >= 0x80 || c < 0x20) {
      // Two hex digits of the byte, high half first: 0xED becomes \'ed.
      out += "\\'";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}

// Reads the RTF into the document: groups, bold, italic, underline,
// colours, paragraphs, escaped characters; other destinations skipped.
class Reader {
 public:
  Reader(const std::string& rtf, QTextDocument* doc) : s_(rtf), cursor_(doc) {}

  void Run() {
    std::vector<Format> stack;
    std::vector<int> skipDepth;
    Format f;
    // skipFrom is the depth of the group being skipped, or -1. Groups nested in it are deeper, so
    // their closing braces do not end the skipping.
    int depth = 0, skipFrom = -1;
    bool pendingBreak = false;
    // Text passes through here to reach the document, which is where a waiting paragraph break is
    // carried out and where skipped groups lose their text.
    auto put = [&](const std::string& text) {
      if (skipFrom >= 0 || text.empty()) return;
      if (pendingBreak) {
        cursor_.insertBlock();
        pendingBreak = false;
      }
      cursor_.insertText(Q(text), ToQt(f, colours_));
    };
    size_t i = 0;
    while (i < s_.size()) {
      const char c = s_[i];
      if (c == '{') {
        // Saved for skipped groups too, so that each closing brace finds its own entry.
        stack.push_back(f);
        ++depth;
        ++i;
        // A destination group is skipped whole (the colour table read).
        if (skipFrom < 0 && s_.compare(i, 2, "\\*") == 0) skipFrom = depth;
        // The name counts only directly after the brace. The colour table is read ahead without
        // moving i; the group is then passed over like the others, or its semicolons would become
        // text.
        for (const char* d : {"\\fonttbl", "\\stylesheet", "\\info", "\\pict", "\\colortbl", "\\pntext"}) {
          if (skipFrom < 0 && s_.compare(i, std::char_traits<char>::length(d), d) == 0) {
            if (std::string(d) == "\\colortbl") ColourTable(i);
            skipFrom = depth;
          }
        }
        continue;
      }
      if (c == '}') {
        // Compared before depth goes down, while it still names the group that is closing.
        if (skipFrom == depth) skipFrom = -1;
        if (!stack.empty()) {
          f = stack.back();
          stack.pop_back();
        }
        --depth;
        ++i;
        continue;
      }
      // Line breaks in the source are layout; paragraphs come from \par.
      if (c == '\r' || c == '\n') {
        ++i;
        continue;
      }
      if (c != '\\') {
        put(std::string(1, c));
        ++i;
        continue;
      }
      // A control symbol or word.
      if (i + 1 >= s_.size()) break;
      const char n = s_[i + 1];
      if (n == '\\' || n == '{' || n == '}') {
        put(std::string(1, n));
        i += 2;
        continue;
      }
      if (n == '\'') {
        const std::string h = s_.substr(i + 2, 2);
        if (h.size() == 2 && std::isxdigit(static_cast<unsigned char>(h[0])) &&
            std::isxdigit(static_cast<unsigned char>(h[1])))
          put(std::string(1, static_cast<char>(std::stoi(h, nullptr, 16))));
        // Passes the backslash, the quote and two digits, also when the digits are invalid and
        // nothing was inserted. Going beyond the end just finishes the loop.
        i += 4;
        continue;
      }
      if (!std::isalpha(static_cast<unsigned char>(n))) {
        if (n == '~') put(" ");
        i += 2;
        continue;
      }
      // A control word is letters, an optional signed number and one optional space that belongs
      // to it. In "\cf2 x" the word is "cf", the number 2 and the text starts at "x". Without a
      // number it counts as 1, so "\b" turns bold on and "\b0" turns it off.
      size_t j = i + 1;
      while (j < s_.size() && std::isalpha(static_cast<unsigned char>(s_[j]))) ++j;
      const std::string word = s_.substr(i + 1, j - i - 1);
      size_t k = j;
      if (k < s_.size() && s_[k] == '-') ++k;
      while (k < s_.size() && std::isdigit(static_cast<unsigned char>(s_[k]))) ++k;
      const bool hasNum = k > j;
      const int num = hasNum ? std::stoi(s_.substr(j, k - j)) : 1;
      if (k < s_.size() && s_[k] == ' ') ++k;
      i = k;
      // Placed after i has moved on, so that words in a skipped group are passed without effect.
      if (skipFrom >= 0) continue;
      if (word == "par") {
        // A paragraph's end takes effect when more follows: the last one
        // closes the document.
        if (pendingBreak) cursor_.insertBlock();
        // A second \par in a row first inserts the break that was waiting, which keeps empty
        // paragraphs: "a\par\par b" gives three blocks, the middle one empty.
        pendingBreak = true;
      } else if (word == "line") {
        put("\n");
      } else if (word == "tab") {
        put("\t");
      } else if (word == "plain") {
        f = Format{};
      } else if (word == "b") {
        f.bold = num != 0;
      } else if (word == "i") {
        f.italic = num != 0;
      } else if (word == "ul") {
        f.underline = num != 0;
      } else if (word == "ulnone") {
        f.underline = false;
      } else if (word == "cf") {
        // Kept as a number; ToQt looks up the colour when text is inserted.
        f.colour = num;
      } else if (word == "u" && hasNum) {
        put("?");
        if (i < s_.size() && s_[i] != '\\' && s_[i] != '{' && s_[i] != '}') ++i;  // its fallback character
      }
    }
  }

 private:
  // Each semicolon closes one entry, and an entry without numbers is black.
  // "\red0\green0\blue0;\red255\green0\blue0;" gives black as index 0 and red as index 1.
  void ColourTable(size_t from) {
    const size_t end = s_.find('}', from);
    const std::string t = s_.substr(from, end == std::string::npos ? std::string::npos : end - from);
    // The caller found the word at this place, so the search succeeds; 9 is its length.
    size_t p = t.find("\\colortbl") + 9;
    int r = 0, g = 0, b = 0;
    while (p < t.size()) {
      if (t[p] == ';') {
        colours_.emplace_back(r, g, b);
        r = g = b = 0;
        ++p;
      } else if (t.compare(p, 4, "\\red") == 0) {
        r = std::atoi(t.c_str() + p + 4), p += 4;
      } else if (t.compare(p, 6, "\\green") == 0) {
        g = std::atoi(t.c_str() + p + 6), p += 6;
      } else if (t.compare(p, 5, "\\blue") == 0) {
        b = std::atoi(t.c_str() + p + 5), p += 5;
      } else {
        // Also steps over the digits that atoi has read, as p moved past the keyword alone.
        ++p;
      }
    }
  }

  // Held by reference: the string must outlive the Reader.
  const std::string& s_;
  QTextCursor cursor_;
  std::vector<QColor> colours_;
};

}  // namespace

std::string TextEditRichTextBox::TextRTF() const {
  const QTextDocument* doc = edit_->document();
  // Black is index 0 from the start, and text in it is written without \cf.
  std::vector<QRgb> colours{qRgb(0, 0, 0)};
  auto colourIndex = [&](const QColor& c) {
    for (size_t k = 0; k < colours.size(); ++k)
      if (colours[k] == c.rgb()) return static_cast<int>(k);
    colours.push_back(c.rgb());
    return static_cast<int>(colours.size() - 1);
  };
  std::string body;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    // Later blocks are preceded by their break, and the closing \par is added at the end. Three
    // blocks so give three \par, of which Reader turns two into breaks.
    body += block == doc->begin() ? "\\deflang3082\\pard\\plain\\f0\\fs17 " : "\r\n\\par ";
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      const QTextCharFormat f = frag.charFormat();
      // A fragment with no colour of its own has no brush and counts as black.
      const QColor colour =
          f.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : f.foreground().color();
      // \plain clears the previous fragment's format, so no codes are needed to switch it off.
      body += "\\plain\\f0\\fs17";
      if (f.fontWeight() >= QFont::Bold) body += "\\b";
      if (f.fontItalic()) body += "\\i";
      if (f.fontUnderline()) body += "\\ul";
      const int ci = colourIndex(colour);
      if (ci > 0) body += "\\cf" + std::to_string(ci);
      // Ends the last control word; otherwise text that begins with a letter or digit would run
      // into it.
      body += ' ';
      Escape(body, S(frag.text()));
    }
  }
  // Built after the body, whose walk collects the colours, but placed before it in the result
  // because Reader needs them first.
  std::string table = "{\\colortbl";
  for (QRgb c : colours)
    table += "\\red" + std::to_string(qRed(c)) + "\\green" + std::to_string(qGreen(c)) + "\\blue" +
             std::to_string(qBlue(c)) + ";";
  table += "}";
  return "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans Serif;}}\r\n" + table + "\r\n" +
         body + "\r\n\\par }\r\n";
}

void TextEditRichTextBox::SetTextRTF(const std::string& rtf) {
  QTextDocument* doc = edit_->document();
  doc->clear();
  if (rtf.rfind("{\\rtf", 0) != 0) {
    // Not rich text: taken as plain text, as the box would show it.
    edit_->setPlainText(Q(rtf));
    return;
  }
  Reader(rtf, doc).Run();
}

std::string TextEditRichTextBox::Text() const { return S(edit_->toPlainText()); }

long TextEditRichTextBox::SelStart() const { return edit_->textCursor().selectionStart(); }

void TextEditRichTextBox::SetSelStart(long start) {
  QTextCursor c = edit_->textCursor();
  // characterCount includes the last block's separator, so an empty document counts 1 and its only
  // position is 0.
  const long end = edit_->document()->characterCount() - 1;
  // Moves the anchor as well, which drops the selection: set the start first and the length after
  // it.
  c.setPosition(static_cast<int>(std::clamp(start, 0L, end)));
  edit_->setTextCursor(c);
}

long TextEditRichTextBox::SelLength() const {
  const QTextCursor c = edit_->textCursor();
  return c.selectionEnd() - c.selectionStart();
}

void TextEditRichTextBox::SetSelLength(long length) {
  QTextCursor c = edit_->textCursor();
  const int start = c.selectionStart();
  const long end = edit_->document()->characterCount() - 1;
  c.setPosition(start);
  // A negative length selects nothing and a long one stops at the end: in a text of 20 characters,
  // start 18 and length 5 select 2.
  c.setPosition(static_cast<int>(std::clamp(start + std::max(length, 0L), 0L, end)), QTextCursor::KeepAnchor);
  edit_->setTextCursor(c);
}

namespace {
// Changes just the property set in f, so making text bold keeps its italics and colour. Without a
// selection, the format applies to what is typed next.
void Merge(QTextEdit* e, const QTextCharFormat& f) {
  QTextCursor c = e->textCursor();
  if (c.hasSelection()) c.mergeCharFormat(f);
  e->mergeCurrentCharFormat(f);
}
}  // namespace

void TextEditRichTextBox::SetSelItalic(bool on) {
  QTextCharFormat f;
  f.setFontItalic(on);
  Merge(edit_, f);
}

void TextEditRichTextBox::SetSelBold(bool on) {
  QTextCharFormat f;
  f.setFontWeight(on ? QFont::Bold : QFont::Normal);
  Merge(edit_, f);
}

void TextEditRichTextBox::SetSelUnderline(bool on) {
  QTextCharFormat f;
  f.setFontUnderline(on);
  Merge(edit_, f);
}

void TextEditRichTextBox::SetSelColor(int32_t colour) {
  QTextCharFormat f;
  // Red is the lowest byte: 0x0000FF gives pure red.
  f.setForeground(FromColorValue(colour));
  Merge(edit_, f);
}

// An exact search, case included, from an offset in Text. A start beyond the end finds nothing and
// gives -1, as a negative start or an empty text does.
long TextEditRichTextBox::Find(const std::string& text, long start) {
  const std::string t = Text();
  if (start < 0 || text.empty()) return -1;
  const size_t p = t.find(text, static_cast<size_t>(start));
  return p == std::string::npos ? -1 : static_cast<long>(p);
}

}  // namespace ui
