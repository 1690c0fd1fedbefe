/*
 * Checks three text conversions of AddsConvert: control characters to names and back, the filter
 * to plain seven-bit text, and the table that splits a text into records of name and content. The
 * table is tested first by hand-made cases, then against a simple second reader that must agree
 * with it entry by entry. That comparison runs over a grid of chosen texts and separators and over
 * repeatable random ones.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/base/win1252.h"
#include "core/convert/adds_convert.h"
#include "core/text/adds_var.h"

using A = AddsConvert;

TEST(ControlNames, WriteAndReadBack) {
  // The literal is split because a hex escape takes in every hex digit that follows; joined, the
  // digits of "123" would become part of it.
  EXPECT_EQ(A::Var_ConvierteCharControlToText("\x02"
                                              "123\x03\r\n"),
            W("«STX»123«ETX»«CR»«LF»"));
  EXPECT_EQ(A::Var_ConvierteCharControlToText("plain"), "plain");
  EXPECT_EQ(A::Var_ConvierteCharControlToText(W("«NUL»")), W("«NUL»"));
  EXPECT_EQ(A::Var_ConvierteCharControlToText(std::string("\0\x11\x13", 3)), W("«NUL»«XON»«XOFF»"));
  // Reading back accepts two names for one character: STX and EOH both give 2, TAB and HT both
  // give the tab.
  EXPECT_EQ(A::Var_ConvierteTextToCharControl(W("«STX»A«EOH»B«TAB»C«HT»")),
            "\x02"
            "A\x02"
            "B\tC\t");
  // Names count only in capitals and within their marks; other text passes unchanged.
  EXPECT_EQ(A::Var_ConvierteTextToCharControl(W("«stx» STX")), W("«stx» STX"));
  std::string all;
  for (int c = 0; c < 128; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(A::Var_ConvierteTextToCharControl(A::Var_ConvierteCharControlToText(all)), all);
}

// CR becomes a blank and LF vanishes, so a CR LF pair leaves one blank. Acute vowels and the n
// with tilde lose their accent, while other characters beyond seven bits are dropped: the "ü"
// goes, and of "à ª º €" only three blanks stay.
TEST(PagerText, KeepsPlainSevenBitText) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"Señal\r\nCamión", "Senal Camion"},  {"a\nb", "ab"},     {"a\tb", "ab"},
               {"¿Vergüenza?", "Vergenza?"},         {"", ""},           {"a\rb", "a b"},
               {"ÁÉÍÓÚ áéíóú Ññ", "AEIOU aeiou Nn"}, {"à ª º €", "   "}, {"x\x7Fy", "x\x7Fy"}};
  for (auto& c : cases) EXPECT_EQ(A::Var_FiltraCaracteres(W(c.in)), c.out) << c.in;
}

TEST(ScriptTable, HttpHeadAndDelayFiles) {
  AddsConvert a;
  EXPECT_FALSE(a.Script_RetornaContenidoVariable("x").has_value());
  // A variable is needed because the separator is passed by reference: an empty one is filled with
  // the separator chosen.
  std::string colon = ": ";
  EXPECT_EQ(a.Script_SecuenciaProcesa("HTTP/1.1 200 OK\r\nContent-Length: 12", "\r\n", colon), 2);
  // The status line has no ": ", so its name is cut at the first blank instead.
  EXPECT_EQ(a.Script_RetornaVariableIndex(1), "HTTP/1.1");
  EXPECT_EQ(a.Script_RetornaContenidoIndex(1), "200 OK");
  EXPECT_EQ(a.Script_RetornaContenidoVariable("content-length"), "12");
  // Entry 0 is a placeholder without content. Records count from 1, and the returned count leaves
  // the placeholder out, so with two records 3 is already out of range.
  EXPECT_FALSE(a.Script_RetornaContenidoIndex(0).has_value());
  EXPECT_FALSE(a.Script_RetornaContenidoIndex(-1).has_value());
  EXPECT_FALSE(a.Script_RetornaContenidoIndex(3).has_value());
  EXPECT_FALSE(a.Script_RetornaContenidoVariable("").has_value());

  std::string tab = "\t";
  // The separator at the end adds no empty record, and the new table replaces the former one
  // whole.
  EXPECT_EQ(a.Script_SecuenciaProcesa("Norte\t00:12\r\nSur\t01:05\r\n", "\r\n", tab), 2);
  EXPECT_EQ(a.Script_RetornaVariableIndex(2), "Sur");
  EXPECT_EQ(a.Script_RetornaContenidoIndex(2), "01:05");
}

TEST(ScriptTable, RecordsAndSeparators) {
  AddsConvert a;
  std::string eq = "=";
  // The empty record after "a=1" ends the splitting: all that follows it becomes one record, cut
  // at its first "=" into "b" and "2\r\nc=3".
  EXPECT_EQ(a.Script_SecuenciaProcesa("a=1\r\n\r\nb=2\r\nc=3", "\r\n", eq), 2);
  EXPECT_EQ(a.Script_RetornaContenidoVariable("B"), "2\r\nc=3");
  EXPECT_EQ(a.Script_SecuenciaProcesa("key = value", "\r\n", eq), 1);
  // Only the content is trimmed; the name keeps its blank.
  EXPECT_EQ(a.Script_RetornaVariableIndex(1), "key ");
  EXPECT_EQ(a.Script_RetornaContenidoIndex(1), "value");
  // "abc" has neither "=" nor blank, so it is both name and content. "=x y" has nothing before its
  // "=", so the rest is cut at the blank.
  EXPECT_EQ(a.Script_SecuenciaProcesa("abc\r\n=x y\r\n", "\r\n", eq), 2);
  EXPECT_EQ(a.Script_RetornaVariableIndex(1), "abc");
  EXPECT_EQ(a.Script_RetornaContenidoIndex(1), "abc");
  EXPECT_EQ(a.Script_RetornaVariableIndex(2), "x");
  EXPECT_EQ(a.Script_RetornaContenidoIndex(2), "y");
  EXPECT_EQ(a.Script_SecuenciaProcesa("", "\r\n", eq), 0);

  struct {
    const char* content;
    // Whichever of "=", TAB and blank comes first in the first record wins. "x=1" gives a blank
    // because, without a record separator, there is no first record to look at.
    const char* chosen;
  } choices[] = {{"name=value\r\n", "="}, {"a b=c\r\n", " "}, {"a\tb=c\r\n", "\t"},
                 {"a=b\tc\r\n", "="},     {"x=1", " "},       {"\r\n", " "}};
  for (auto& c : choices) {
    // Declared inside the loop so that each case starts empty; a separator left from the case
    // before would be used as given.
    std::string sep;
    a.Script_SecuenciaProcesa(c.content, "\r\n", sep);
    EXPECT_EQ(sep, c.chosen) << c.content;
  }
  std::string sep;
  EXPECT_EQ(a.Script_SecuenciaProcesa("n=1\r\nm=2\r\n", "\r\n", sep), 2);
  EXPECT_EQ(a.Script_RetornaContenidoVariable("m"), "2");
}

namespace {

// The table as the records were first read: each record cut off the front
// of the remaining text.  The reader must give exactly this.
std::vector<ScriptPair> TableCutFromTheFront(const std::string& content, const std::string& recordSep,
                                             const std::string& fieldSep) {
  // Starts with the same placeholder, so that both tables have equal indexes.
  std::vector<ScriptPair> table(1);
  std::string rest = content;
  for (;;) {
    std::string record = AddsVar::Var_GetPart(rest, recordSep, true);
    if (record.empty() && rest.empty()) break;
    // An empty record with text still left means the rest is taken whole, which also ends the loop
    // on the next round.
    if (record.empty()) {
      record = rest;
      rest.clear();
    }
    std::string name = AddsVar::Var_GetPart(record, fieldSep, true);
    if (name.empty()) name = AddsVar::Var_GetPart(record, " ", true);
    if (name.empty()) name = record;
    // Trims blanks alone, not tabs, and only after the name has been cut off: " 12 " has b = 1 and
    // its last character at 2, so two characters are kept.
    const size_t b = record.find_first_not_of(' ');
    table.push_back(ScriptPair{
        name, b == std::string::npos ? "" : record.substr(b, record.find_last_not_of(' ') - b + 1)});
  }
  return table;
}

void ExpectSameTable(const std::string& content, const std::string& recordSep, const std::string& fieldSep) {
  AddsConvert a;
  std::string sep = fieldSep;
  const long n = a.Script_SecuenciaProcesa(content, recordSep, sep);
  // Uses sep, not fieldSep: when that was empty, the call above has put its choice there, and this
  // reader makes none of its own.
  const std::vector<ScriptPair> want = TableCutFromTheFront(content, recordSep, sep);
  // Must stop the check on a mismatch, since the loop below uses the wanted size to index the
  // other table.
  ASSERT_EQ(n, static_cast<long>(want.size()) - 1);
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(a.Script_Lista[i].Variable, want[i].Variable) << i;
    EXPECT_EQ(a.Script_Lista[i].Contenido, want[i].Contenido) << i;
  }
}

}  // namespace

TEST(ScriptTable, OnePassReadGivesTheTableOfCuttingFromTheFront) {
  // Covers an empty separator, one that is also a field separator, one made of letters, and one
  // that is another doubled.
  const char* const seps[] = {"\r\n", "\n", "=", "", "ab", "\r\n\r\n"};
  const char* const fields[] = {"\t", "=", ": ", " ", ""};
  const char* const texts[] = {"",
                               "\r\n",
                               "\r\n\r\n",
                               "a=1\r\n\r\nb=2\r\nc=3",
                               "\r\na\tb\r\n",
                               "Norte\t00:12\t\r\nSur 01:05\r\n \t x \r\n",
                               "HTTP/1.0 200 OK\r\nContent-Length: 6\r\nX: a: b",
                               "abab",
                               "ab",
                               "a",
                               "\t\t\r\n  \r\n=\r\n"};
  for (const char* t : texts)
    for (const char* r : seps)
      for (const char* f : fields) {
        // Names the three inputs when a check fails, since the checks themselves sit in a shared
        // helper.
        SCOPED_TRACE(testing::Message() << "[" << t << "] [" << r << "] [" << f << "]");
        ExpectSameTable(t, r, f);
      }

  // Texts of the characters that matter, drawn at random (the same draw
  // every run).
  std::mt19937 draw(17);
  const std::string alphabet = "ab= \t\r\n:";
  for (int i = 0; i < 3000; ++i) {
    // Lengths run from 0 to 39. Taking the remainder of the generator's own numbers gives the same
    // texts with each standard library, which the library's distributions do not promise.
    std::string t(draw() % 40, ' ');
    for (char& c : t) c = alphabet[draw() % alphabet.size()];
    const char* r = seps[draw() % std::size(seps)];
    const char* f = fields[draw() % std::size(fields)];
    SCOPED_TRACE(testing::Message() << "[" << t << "] [" << r << "] [" << f << "]");
    ExpectSameTable(t, r, f);
  }
}
