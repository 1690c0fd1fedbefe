// Rich text, as the rich-text box writes it, to HTML 3.2 in one pass.  The
// scanner relies on that box's layout: the document starts at the line
// that begins with \deflang, and every paragraph ends with a line break
// followed by \par.
#include <cctype>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/base/adds_error.h"
#include "core/html/adds_html.h"

namespace {

// The keys are the two hex digits in lower case, and the lookup is exact: "e9" gives an entity,
// "E9" is not found and becomes the raw byte.
const std::map<std::string, std::string>& Entities() {
  static const std::map<std::string, std::string> table = {
      {"a0", "&nbsp;"},   {"a9", "&copy;"},   {"b4", "&acute;"},  {"ab", "&laquo;"},  {"bb", "&raquo;"},
      {"a1", "&iexcl;"},  {"bf", "&iquest;"}, {"c0", "&Agrave;"}, {"e0", "&agrave;"}, {"c1", "&Aacute;"},
      {"e1", "&aacute;"}, {"c2", "&Acirc;"},  {"e2", "&acirc;"},  {"c3", "&Atilde;"}, {"e3", "&atilde;"},
      {"c4", "&Auml;"},   {"e4", "&auml;"},   {"c5", "&Aring;"},  {"e5", "&aring;"},  {"c6", "&AElig;"},
      {"e6", "&aelig;"},  {"c7", "&Ccedil;"}, {"e7", "&ccedil;"}, {"d0", "&ETH;"},    {"f0", "&eth;"},
      {"c8", "&Egrave;"}, {"e8", "&egrave;"}, {"c9", "&Eacute;"}, {"e9", "&eacute;"}, {"ca", "&Ecirc;"},
      {"ea", "&ecirc;"},  {"cb", "&Euml;"},   {"eb", "&euml;"},   {"cc", "&Igrave;"}, {"ec", "&igrave;"},
      {"cd", "&Iacute;"}, {"ed", "&iacute;"}, {"ce", "&Icirc;"},  {"ee", "&icirc;"},  {"cf", "&Iuml;"},
      {"ef", "&iuml;"},   {"d1", "&Ntilde;"}, {"f1", "&ntilde;"}, {"d2", "&Ograve;"}, {"f2", "&ograve;"},
      {"d3", "&Oacute;"}, {"f3", "&oacute;"}, {"d4", "&Ocirc;"},  {"f4", "&ocirc;"},  {"d5", "&Otilde;"},
      {"f5", "&otilde;"}, {"d6", "&Ouml;"},   {"f6", "&ouml;"},   {"d8", "&Oslash;"}, {"f8", "&oslash;"},
      {"d9", "&Ugrave;"}, {"f9", "&ugrave;"}, {"da", "&Uacute;"}, {"fa", "&uacute;"}, {"db", "&Ucirc;"},
      {"fb", "&ucirc;"},  {"dc", "&Uuml;"},   {"fc", "&uuml;"},   {"dd", "&Yacute;"}, {"fd", "&yacute;"},
      {"ff", "&yuml;"},   {"de", "&THORN;"},  {"fe", "&thorn;"},  {"df", "&szlig;"},  {"a7", "&sect;"},
      {"b6", "&para;"},   {"b5", "&micro;"},  {"a6", "&brvbar;"}, {"b1", "&plusmn;"}, {"b7", "&middot;"},
      {"a8", "&uml;"},    {"b8", "&cedil;"},  {"aa", "&ordf;"},   {"ba", "&ordm;"},   {"ac", "&not;"},
      {"ad", "&shy;"},    {"af", "&macr;"},   {"b0", "&deg;"},    {"b9", "&sup1;"},   {"b2", "&sup2;"},
      {"b3", "&sup3;"},   {"bc", "&frac14;"}, {"bd", "&frac12;"}, {"be", "&frac34;"}, {"d7", "&times;"},
      {"f7", "&divide;"}, {"a2", "&cent;"},   {"a3", "&pound;"},  {"a4", "&curren;"}, {"a5", "&yen;"},
      {"85", "..."}};
  return table;
}

[[noreturn]] void Invalid(const std::string& what) {
  throw AddsError(AddsError::Kind::InvalidArgument, what);
}

std::string Hex2(int v) {
  const char* d = "0123456789ABCDEF";
  return std::string{d[(v >> 4) & 15], d[v & 15]};
}

// Up to three digits right after pos; a value beyond a colour's range is
// taken as its top, 255.
int ReadColourValue(const std::string& s, size_t pos) {
  int v = 0;
  for (size_t k = 0; k < 3 && pos + k < s.size() && std::isdigit(static_cast<unsigned char>(s[pos + k])); ++k)
    v = v * 10 + (s[pos + k] - '0');
  return v > 255 ? 255 : v;
}

// The number of a control word's digits.  A number too large for a long is
// taken as the largest long: no table has an entry that far, and the size
// words stop at their top size.
long WordNumber(const std::string& digits) {
  long n = 0;
  for (char c : digits) {
    const int d = c - '0';
    // Tests before multiplying, because signed overflow is undefined. The digits must carry no
    // minus sign; Control sees to that.
    if (n > (std::numeric_limits<long>::max() - d) / 10) return std::numeric_limits<long>::max();
    n = n * 10 + d;
  }
  return n;
}

// The position in the result is the number that \cf uses. Each \red, \green, \blue triple becomes
// six hex digits, so 0, 128, 255 gives "0080FF". Without a table there is one empty entry.
std::vector<std::string> ColourTable(const std::string& rtf) {
  size_t table = rtf.find("\\colortbl");
  if (table == std::string::npos) return {""};
  size_t end = rtf.find(";}", table);
  std::vector<std::string> colours;
  size_t pos = table;
  for (;;) {
    size_t red = rtf.find("\\red", pos);
    // A \red beyond the closing ";}" belongs to the document and ends the table; without that end
    // mark the search runs through the whole text.
    if (red == std::string::npos || (end != std::string::npos && red > end)) break;
    size_t green = rtf.find("\\green", red);
    if (green == std::string::npos) Invalid("Tabla de colores sin \\green");
    size_t blue = rtf.find("\\blue", green);
    if (blue == std::string::npos) Invalid("Tabla de colores sin \\blue");
    // The offsets 4, 6 and 5 are the lengths of \red, \green and \blue, so each read starts at the
    // first digit.
    colours.push_back(Hex2(ReadColourValue(rtf, red + 4)) + Hex2(ReadColourValue(rtf, green + 6)) +
                      Hex2(ReadColourValue(rtf, blue + 5)));
    pos = blue;
  }
  return colours;
}

// Collects the font names in the order \f0, \f1, \f2 and so on, so that a name's position is its
// \f number. A gap in the numbering ends the list, because the next number sought is the count so
// far.
std::vector<std::string> FontTable(const std::string& rtf) {
  size_t table = rtf.find("\\fonttbl");
  if (table == std::string::npos) return {""};
  size_t end = rtf.find(";}}", table);
  std::vector<std::string> fonts;
  size_t pos = rtf.find("\\f0", table);
  while (pos != std::string::npos && (end == std::string::npos || pos < end)) {
    // The first blank ends the control words and starts the name: "\f0\fswiss MS Sans Serif;"
    // yields "MS Sans Serif".
    size_t blank = rtf.find(' ', pos);
    if (blank == std::string::npos) Invalid("Tabla de fuentes sin nombre");
    size_t semi = rtf.find(';', blank + 1);
    if (semi == std::string::npos) Invalid("Tabla de fuentes sin ';'");
    fonts.push_back(rtf.substr(blank + 1, semi - blank - 1));
    pos = rtf.find("\\f" + std::to_string(fonts.size()), blank + 1);
  }
  return fonts;
}

// Position of a line break (CR LF, or a lone LF) that is followed by word.
size_t FindBreakBefore(const std::string& s, const std::string& word, size_t from, size_t& wordPos) {
  // Looking for the LF alone finds both kinds of break. The result points at the CR if there is
  // one, so the caller's cut leaves it out, and wordPos points at the backslash.
  std::string needle = "\n" + word;
  size_t p = s.find(needle, from);
  if (p == std::string::npos) return p;
  wordPos = p + 1;
  return (p > 0 && s[p - 1] == '\r') ? p - 1 : p;
}

// Turns paragraphs into HTML one at a time. Call Paragraph in document order and then Finish once:
// open tags, font, colour and list state carry over from one paragraph to the next.
class Converter {
 public:
  Converter(std::vector<std::string> colours, std::vector<std::string> fonts)
      : colours_(std::move(colours)), fonts_(std::move(fonts)) {}

  void Paragraph(const std::string& p) {
    para_.clear();
    size_t i = 0;
    while (i < p.size()) {
      char c = p[i];
      if (c == '{') {
        ++i;
      } else if (c == '}') {
        // Groups are not counted: a closing brace writes the end tags of everything opened so far,
        // and an opening brace has no effect.
        para_ += closing_;
        closing_.clear();
        ++i;
      } else if (c == '\r' || c == '\n') {
        ++i;
      } else if (c == '\\') {
        i = Control(p, i);
      } else {
        Output(std::string(1, c));
        ++i;
      }
    }
    // The paragraph's end is held back until another one follows, so the last gets no trailing
    // break: "One", "Two" gives "One<BR>Two". The list tags go in front of the text although their
    // control words stand inside it.
    out_ += breakBefore_ + listOpen_ + itemOpen_ + para_;
    breakBefore_ = paraEnd_;
    // The <UL> is written once, while itemOpen_ stays set and gives each further paragraph its
    // <LI>.
    listOpen_.clear();
  }

  std::string Finish() {
    out_ += closing_;
    if (!colour_.empty() || !face_.empty()) out_ += "</FONT>";
    return out_;
  }

 private:
  void Output(const std::string& text) {
    // The font tag waits for the first text, so \f2\fs30 makes one tag with both attributes. A
    // size alone writes no tag; it needs a colour or a face. A pending alignment is written at the
    // same moment, around the font.
    if (pending_ && (!colour_.empty() || !face_.empty())) {
      if (!align_.empty()) {
        para_ += "<TABLE ALIGN=\"left\" CELLSPACING=0 CELLPADDING=0 WIDTH=\"100%\"><TR ALIGN=\"" + align_ +
                 "\"><TD>";
        align_.clear();
        alignOpen_ = true;
      }
      std::string attrs;
      if (!face_.empty()) attrs += " FACE=\"" + face_ + "\"";
      if (!colour_.empty()) attrs += " COLOR=\"" + colour_ + "\"";
      if (htmlSize_ != 0) attrs += " SIZE = \"" + std::to_string(htmlSize_) + "\"";
      para_ += "<FONT" + attrs + ">";
    }
    para_ += text;
    pending_ = false;
  }

  void Open(const std::string& tag) {
    para_ += "<" + tag + ">";
    closing_ = "</" + tag + ">" + closing_;
  }

  // Handles the control word or symbol at p[i] == '\\'; returns the
  // position after what it consumed.
  size_t Control(const std::string& p, size_t i) {
    size_t j = i + 1;
    if (j >= p.size()) return j;
    char c = p[j];
    if (!std::isalpha(static_cast<unsigned char>(c))) return Symbol(p, i);
    size_t w = j;
    while (w < p.size() && std::isalpha(static_cast<unsigned char>(p[w]))) ++w;
    std::string word = p.substr(j, w - j);
    size_t d = w;
    // A minus sign belongs to the number only if a digit follows it.
    if (d < p.size() && p[d] == '-' && d + 1 < p.size() && std::isdigit(static_cast<unsigned char>(p[d + 1])))
      ++d;
    while (d < p.size() && std::isdigit(static_cast<unsigned char>(p[d]))) ++d;
    std::string digits = p.substr(w, d - w);
    char next = d < p.size() ? p[d] : '\0';
    bool blank = next == ' ';
    bool slash = next == '\\';
    size_t after = blank ? d + 1 : d;  // one blank belongs to the word
    bool plainWord = digits.empty();

    // A word with a number does not match here, so \b0 is skipped below and bold lasts until the
    // group closes or \plain comes. In these returns the comma runs the call first and then gives
    // the position after the word.
    if (plainWord && (blank || slash)) {
      if (word == "b") return Open("B"), after;
      if (word == "i") return Open("I"), after;
      if (word == "ul") return Open("U"), after;
      if (word == "strike") return Open("STRIKE"), after;
      if (word == "qc") return align_ = "center", after;
      if (word == "qr") return align_ = "right", after;
      if (word == "plain") return Plain(), after;
    }
    if (plainWord && blank) {
      // The values are single Windows-1252 bytes, except for the tab, which is a character
      // reference.
      static const std::map<std::string, std::string> chars = {
          {"bullet", "\x95"}, {"emdash", "\x97"},    {"ldblquote", "\x93"}, {"lquote", "\x91"},
          {"rquote", "\x92"}, {"rdblquote", "\x94"}, {"tab", "&#9;"}};
      auto it = chars.find(word);
      if (it != chars.end()) return Output(it->second), after;
    }
    if (!plainWord && !digits.empty() && digits[0] != '-') {
      long n = WordNumber(digits);
      if (word == "cf") {
        // A number outside the table leaves the current colour as it is.
        if (n >= 0 && n < static_cast<long>(colours_.size())) {
          colour_ = "#" + colours_[static_cast<size_t>(n)];
          pending_ = true;
        }
        return after;
      }
      if (word == "f") {
        // A font with the same name as font 0 counts as the default and sets no face. The range
        // test comes first, so fonts_[0] is read only when the table has an entry.
        if (n >= 0 && n < static_cast<long>(fonts_.size()) && fonts_[static_cast<size_t>(n)] != fonts_[0]) {
          face_ = fonts_[static_cast<size_t>(n)];
          pending_ = true;
        }
        return after;
      }
      if (word == "fs") {
        // The size is in half-points: 30 gives 4, 17 gives 1, and 60 gives 10, cut to 8. The value
        // 2, from 20 to 24, is the default and is stored as 0, which writes no SIZE.
        long size = n / 5 - 2;  // floor: n is not negative
        if (size == 2) {
          htmlSize_ = 0;
        } else {
          htmlSize_ = static_cast<int>(size < 1 ? 1 : size > 8 ? 8 : size);
          pending_ = true;
        }
        return after;
      }
    }
    // The start of a bulleted list sets the tags that Paragraph puts around this item and the
    // following ones, until \pard\plain resets them.
    if (plainWord && slash && word == "pnlvlblt") {
      paraEnd_ = "</LI>";
      listOpen_ = "<UL>";
      itemOpen_ = "<LI>";
      listClose_ = "</UL>";
      closing_.clear();
      return after;
    }
    if (plainWord && ((word == "pntext" && slash) || word == "pntxtb")) {
      // This group holds the bullet as plain text. The <LI> already stands for it, so the group is
      // dropped through its closing brace, or to the paragraph's end if there is none.
      size_t close = p.find('}', d);
      return close == std::string::npos ? p.size() : close + 1;
    }
    // Ends a list before the new paragraph's text. The previous item's "</LI>" is in breakBefore_
    // and goes out ahead of para_, so "</UL>" lands after it. Returning d lets \plain be handled
    // next.
    if (plainWord && word == "pard" && p.compare(d, 6, "\\plain") == 0) {
      para_ += closing_ + listClose_;
      paraEnd_ = "<BR>";
      closing_.clear();
      itemOpen_.clear();
      listClose_.clear();
      return d;
    }
    // Anything else is skipped up to its blank, or to the next backslash or
    // closing brace.
    size_t k = j;
    while (k < p.size() && p[k] != ' ' && p[k] != '\\' && p[k] != '}') ++k;
    // One blank ends the word and is consumed with it; a backslash or brace is left for the
    // caller.
    return (k < p.size() && p[k] == ' ') ? k + 1 : k;
  }

  size_t Symbol(const std::string& p, size_t i) {
    char c = p[i + 1];
    if (c == '\'') {
      std::string code = p.substr(i + 2, 2);
      if (code.size() < 2 || !std::isxdigit(static_cast<unsigned char>(code[0])) ||
          !std::isxdigit(static_cast<unsigned char>(code[1])))
        throw AddsError(AddsError::Kind::TypeMismatch, "Escape \\' no hexadecimal");
      auto it = Entities().find(code);
      Output(it != Entities().end() ? it->second
                                    : std::string(1, static_cast<char>(std::stoi(code, nullptr, 16))));
      // Four characters are consumed: backslash, apostrophe and two digits.
      return i + 4;
    }
    if (c == '~') return Output(" "), i + 2;
    if (c == '{' || c == '}' || c == '\\') return Output(std::string(1, c)), i + 2;
    if (c == '\r' || c == '\n') {
      // After a backslash and CR, Paragraph drops the LF that follows, so a CR LF pair is written
      // once.
      para_ += "\r\n";
      return i + 2;
    }
    // An unknown symbol: skipped like an unknown word.
    size_t k = i + 1;
    while (k < p.size() && p[k] != ' ' && p[k] != '\\' && p[k] != '}') ++k;
    return (k < p.size() && p[k] == ' ') ? k + 1 : k;
  }

  void Plain() {
    if (!colour_.empty() || !face_.empty()) {
      // While pending_ is set, the current choice has not been written as a tag, so there is
      // nothing to close for it.
      if (!pending_) para_ += "</FONT>";
      colour_.clear();
      face_.clear();
    }
    if (alignOpen_) {
      para_ += "</TD></TR></TABLE><BR>";
      alignOpen_ = false;
    }
    para_ += closing_;
    closing_.clear();
  }

  std::vector<std::string> colours_, fonts_;
  std::string out_, para_, closing_, colour_, face_, align_;
  int htmlSize_ = 0;
  bool pending_ = false, alignOpen_ = false;
  std::string paraEnd_ = "<BR>", breakBefore_, listOpen_, itemOpen_, listClose_;
};

}  // namespace

std::string AddsHtml::Var_RTF2HTML(const std::string& rtf, const std::string& options) {
  Converter conv(ColourTable(rtf), FontTable(rtf));
  size_t start = 0;
  // Without a line that starts with \deflang no paragraph is converted and the body is empty.
  if (FindBreakBefore(rtf, "\\deflang", 0, start) != std::string::npos) {
    size_t parPos = 0;
    size_t brk = FindBreakBefore(rtf, "\\par", start, parPos);
    while (brk != std::string::npos) {
      conv.Paragraph(rtf.substr(start, brk - start));
      // The next piece starts at \par itself, which the converter skips as an unknown word
      // together with its blank. What follows the last \par is not converted.
      start = parPos;
      brk = FindBreakBefore(rtf, "\\par", start + 1, parPos);
    }
  }
  std::string body = conv.Finish();
  if (options.find("+H") == std::string::npos) return body;

  std::string title;
  size_t t = options.find("+T");
  if (t != std::string::npos) {
    size_t open = options.find('"', t + 2);
    // A missing opening quote passes npos on to close, so both missing quotes end in the same
    // error.
    size_t close = open == std::string::npos ? open : options.find('"', open + 2);
    if (close == std::string::npos) Invalid("Opcion +T sin comillas de cierre");
    title = options.substr(open + 1, close - open - 1);
  }
  std::string generator =
      options.find("+G") != std::string::npos ? "<META NAME=\"GENERATOR\" CONTENT=\"7^qq Software\">" : "";
  return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\r\n<HTML>\r\n<HEAD>\r\n<TITLE>" + title +
         "</TITLE>\r\n" + generator + "\r\n</HEAD>\r\n<BODY>\r\n" + body + "</BODY>\r\n</HTML>";
}
