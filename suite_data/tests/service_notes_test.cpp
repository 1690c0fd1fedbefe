/*
 * Pins down a text format for service notes in both directions: ParseNotes turns text into a
 * ServiceNotes value and FormatNotes writes it back in one fixed layout. Known "Key: value" lines
 * fill the scalar fields and four concept lists, and other non-blank lines collect in Texto. The
 * first tests check each direction alone through tables of input and expected fields. The later
 * ones chain the two and require that text, once formatted, survives further passes unchanged. The
 * last test repeats this with ParseNotesInto and FormatNotesInto on objects that already hold
 * data.
 */
#include "suite_data/service_notes.h"

#include <gtest/gtest.h>

#include "core/base/win1252.h"

using ModOstrevo::FormatNotes;
using ModOstrevo::ParseNotes;

namespace {

// One byte, the middle dot in Windows-1252; in UTF-8 it would take two. Join it with + as the
// tables do: written inside one literal before "Chofer", the escape would also swallow the C,
// which is a hex digit.
const std::string kDot = "\xB7";

// The exact text of notes with no free text and no concepts. Concept lines, when there are some,
// go between Demora and Leido, so tests that have them can't build on this string.
std::string Defaults(const std::string& driver = "") {
  return "Demora: 0\r\nLeido: NO\r\nOdometro.Inicial: 0\r\nOdometro.Llegada: 0\r\nOdometro.Final: "
         "0\r\nChofer: " +
         driver + "\r\n";
}

}  // namespace

// Both "\r\n" and "/&&/" separate lines, and empty lines between separators vanish instead of
// reaching Texto.
TEST(ParseNotes, EmptyAndBlankTextsGiveNewNotes) {
  EXPECT_EQ(ParseNotes(""), ServiceNotes{});
  EXPECT_EQ(ParseNotes("\r\n\r\n"), ServiceNotes{});
  EXPECT_EQ(ParseNotes("/&&//&&/"), ServiceNotes{});
  EXPECT_EQ(ParseNotes("   ").Texto, "   \r\n");  // a line of blanks is a free line
}

// The last line of a key wins. Keys must match exactly, case and the blank after the colon
// included, or the line becomes free text. For the driver, a plain Chofer line beats a dotted mark
// whichever comes first, and a mark without its closing dot sets nothing.
TEST(ParseNotes, ScalarKeys) {
  struct Case {
    std::string text;
    // Expected values stay within signed 16 bits; what doesn't fit gives 0. Rounding comes before
    // the range check and sends halves to the even neighbour: 2.5 gives 2, 3.5 gives 4, and
    // 32767.5 would become 32768, so it gives 0. Blanks between digits are skipped ("1 5" is 15),
    // and reading stops at the first character that can't continue the number, such as a comma.
    int demora;
    // The comparison with SI ignores case but doesn't trim, so "SI " with a trailing blank reads
    // as false.
    bool leido;
    // Wider than Demora: 123456 is kept, while 99999999999 overflows to 0. Km.Inicial and Km.Final
    // are read as other spellings of the Odometro keys.
    int odoIni, odoLle, odoFin;
    std::string chofer;
    // Each free line is stored with its own "\r\n", added even when the input lacks it. A lone CR
    // or LF doesn't end a line, so "b\rc\n" stays one line.
    std::string texto;
  } cases[] = {
      {"Demora: 15\r\nDemora: 20", 20, false, 0, 0, 0, "", ""},
      {"Demora: 40000", 0, false, 0, 0, 0, "", ""},
      {"Demora: -32768", -32768, false, 0, 0, 0, "", ""},
      {"Demora: 32767.5", 0, false, 0, 0, 0, "", ""},
      {"Demora: abc", 0, false, 0, 0, 0, "", ""},
      {"demora: 15", 0, false, 0, 0, 0, "", "demora: 15\r\n"},
      {"Demora:15", 0, false, 0, 0, 0, "", "Demora:15\r\n"},
      {"Demora: 7 min", 7, false, 0, 0, 0, "", ""},
      {"Demora: 2.5", 2, false, 0, 0, 0, "", ""},
      {"Demora: 3.5", 4, false, 0, 0, 0, "", ""},
      {"Demora: 1,5", 1, false, 0, 0, 0, "", ""},
      {"Demora: 1 5", 15, false, 0, 0, 0, "", ""},
      {"Demora: 1E3", 1000, false, 0, 0, 0, "", ""},
      {"Demora: -4", -4, false, 0, 0, 0, "", ""},
      {"Demora: inf", 0, false, 0, 0, 0, "", ""},
      {"Leido: si", 0, true, 0, 0, 0, "", ""},
      {"Leido: SI ", 0, false, 0, 0, 0, "", ""},
      {"Leido: SI\r\nLeido: No leido", 0, false, 0, 0, 0, "", ""},
      {"Km.Final: 123456", 0, false, 0, 0, 123456, "", ""},
      {"Odometro.Final: 99999999999", 0, false, 0, 0, 0, "", ""},
      {"Km.Inicial: 10\r\nOdometro.Llegada: 20\r\nOdometro.Inicial: 12", 0, false, 12, 20, 0, "", ""},
      {"Chofer: CH-12", 0, false, 0, 0, 0, "CH-12", ""},
      {"Chofer: a: b", 0, false, 0, 0, 0, "a: b", ""},
      {kDot + "Chofer: CH-07" + kDot, 0, false, 0, 0, 0, "CH-07", ""},
      {kDot + "Chofer: CH-07", 0, false, 0, 0, 0, "", ""},
      {"Chofer: CH-01\r\n" + kDot + "Chofer: CH-07" + kDot, 0, false, 0, 0, 0, "CH-01", ""},
      {kDot + "Chofer: CH-07" + kDot + "\r\nChofer: CH-12", 0, false, 0, 0, 0, "CH-12", ""},
      {"Llamado de la policia" + kDot + "Chofer: CH-07" + kDot, 0, false, 0, 0, 0, "CH-07",
       "Llamado de la policia\r\n"},
      {"Nota", 0, false, 0, 0, 0, "", "Nota\r\n"},
      {"a/&&/b", 0, false, 0, 0, 0, "", "a\r\nb\r\n"},
      {"a\r\n\r\nb\rc\n", 0, false, 0, 0, 0, "", "a\r\nb\rc\n\r\n"},
  };
  for (const auto& c : cases) {
    ServiceNotes n = ParseNotes(c.text);
    EXPECT_EQ(n.Demora, c.demora) << c.text;
    EXPECT_EQ(n.Leido, c.leido) << c.text;
    EXPECT_EQ(n.OdometroInicial, c.odoIni) << c.text;
    EXPECT_EQ(n.OdometroLlegada, c.odoLle) << c.text;
    EXPECT_EQ(n.OdometroFinal, c.odoFin) << c.text;
    EXPECT_EQ(n.Chofer, c.chofer) << c.text;
    EXPECT_EQ(n.Texto, c.texto) << c.text;
  }
}

// Entries are stored as "name|value". A repeated name, compared without case, drops the older
// entry and appends the new one at the end: Peaje 10, Grua 5, Peaje 12 leaves Grua|5, Peaje|12.
// The name stops at a second dot, so Peaje.Norte is stored as Peaje.
TEST(ParseNotes, ConceptLines) {
  using List = std::vector<std::string>;
  struct Case {
    std::string text;
    List gastos;
  } cases[] = {
      {"Gasto.Peaje: 10\r\nGasto.Peaje: 12", {"Peaje|12"}},
      {"Gasto.Peaje: 10\r\nGasto.PEAJE: 12", {"PEAJE|12"}},
      {"Gasto.Peaje: 10\r\nGasto.Grua: 5\r\nGasto.Peaje: 12", {"Grua|5", "Peaje|12"}},
      {"Gasto.Peaje.Norte: 10", {"Peaje|10"}},
      {"Gasto.Peaje: 3|4", {"Peaje|3|4"}},
      {"Gasto.Peaje: a: b", {"Peaje|a: b"}},
      // A name contained in another one is another concept.
      {"Gasto.BA: 1\r\nGasto.A: 2", {"BA|1", "A|2"}},
      {"Gasto.A: 1\r\nGasto.BA: 2", {"A|1", "BA|2"}},
      // Pattern characters are plain characters.
      {"Gasto.P*: 1\r\nGasto.Px: 2\r\nGasto.P?: 3\r\nGasto.[P]: 4\r\nGasto.#: 5",
       {"P*|1", "Px|2", "P?|3", "[P]|4", "#|5"}},
      {"Gasto.P*: 1\r\nGasto.p*: 2", {"p*|2"}},
      // An empty name adds nothing and leaves the other concepts alone.
      {"Gasto.Peaje: 10\r\nGasto.: 5", {"Peaje|10"}},
      {W("Gasto.Reparación: 1\r\nGasto.REPARACIÓN: 2"), {W("REPARACIÓN|2")}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseNotes(c.text).Gastos, c.gastos) << c.text;

  // The same name under two prefixes stays two concepts, because each prefix has its own list.
  ServiceNotes n = ParseNotes("Cobro.Km: 3\r\nServicio.Grua: 1\r\nRemoto.Base: x\r\nGasto.Km: 9");
  EXPECT_EQ(n.Cobros, List{"Km|3"});
  EXPECT_EQ(n.Servicios, List{"Grua|1"});
  EXPECT_EQ(n.Remotos, List{"Base|x"});
  EXPECT_EQ(n.Gastos, List{"Km|9"});
  EXPECT_TRUE(n.Texto.empty());
}

TEST(ParseNotes, VeryLongLineKeepsTheOtherLines) {
  // 70000 is above 65535, so a length or position held in 16 bits would wrap and lose or cut lines
  // here.
  std::string longLine(70000, 'x');
  ServiceNotes n = ParseNotes("Demora: 5\r\n" + longLine + "\r\nChofer: CH-1\r\n");
  EXPECT_EQ(n.Demora, 5);
  EXPECT_EQ(n.Chofer, "CH-1");
  EXPECT_EQ(n.Texto, longLine + "\r\n");
}

TEST(FormatNotes, NewNotesGiveTheSixFixedLines) {
  ServiceNotes n;
  EXPECT_EQ(FormatNotes(n), Defaults());
}

// The fields are set in another order than they are printed, so the expected string proves the
// layout. Only the part between the first and second bar is written as value: "Km|3|4" prints 3,
// and "Grua", without a bar, prints an empty value.
TEST(FormatNotes, FullOrderAndWriteBack) {
  ServiceNotes n;
  n.Texto = "x";
  n.Demora = -3;
  n.Leido = true;
  n.Chofer = "CH-07";
  n.Gastos = {"Peaje|10", "Grua"};
  n.Cobros = {"Km|3|4"};
  n.Servicios = {"Base|1"};
  n.Remotos = {"R|2"};
  n.OdometroInicial = 100;
  n.OdometroLlegada = 150;
  n.OdometroFinal = -1;
  EXPECT_EQ(FormatNotes(n),
            "x\r\nDemora: -3\r\nRemoto.R: 2\r\nServicio.Base: 1\r\nCobro.Km: 3\r\nGasto.Peaje: 10\r\n"
            "Gasto.Grua: \r\nLeido: SI\r\nOdometro.Inicial: 100\r\nOdometro.Llegada: 150\r\n"
            "Odometro.Final: -1\r\nChofer: CH-07\r\n");
  // FormatNotes changes its argument: it completes the last line of Texto with "\r\n", so callers
  // must pass notes they can let it modify.
  EXPECT_EQ(n.Texto, "x\r\n");
}

TEST(FormatNotes, DuplicateNameKeepsTheNewerValue) {
  struct Case {
    std::vector<std::string> gastos;
    std::string lines;
  } cases[] = {
      {{"Peaje|10", "Peaje|12"}, "Gasto.Peaje: 12\r\n"},
      {{"Peaje|10", "Grua|5", "PEAJE|12"}, "Gasto.Grua: 5\r\nGasto.PEAJE: 12\r\n"},
      {{"A|1", "BA|2", "A|3"}, "Gasto.BA: 2\r\nGasto.A: 3\r\n"},
  };
  for (const auto& c : cases) {
    ServiceNotes n;
    // Filling the list directly bypasses the duplicate removal in ParseNotes, so FormatNotes has
    // to do it itself.
    n.Gastos = c.gastos;
    std::string text = FormatNotes(n);
    EXPECT_EQ(text, "Demora: 0\r\n" + c.lines +
                        "Leido: NO\r\nOdometro.Inicial: 0\r\nOdometro.Llegada: 0\r\n"
                        "Odometro.Final: 0\r\nChofer: \r\n");
    // What the comments window appended survives a round through the text.
    EXPECT_EQ(ParseNotes(text).Gastos.back(), c.gastos.back());
  }
}

TEST(NotesRoundTrip, NormalFormIsAFixedPoint) {
  const std::string texts[] = {
      "",
      "Llamo el cliente\r\nDemora: 15.0\r\nLeido: si\r\nKm.Inicial: 100\r\n" + kDot + "Chofer: CH-07" + kDot,
      "Gasto.Peaje.Norte: 10/&&/Gasto.BA: 1/&&/Gasto.A: 2/&&/Cobro.Km: 3|4/&&/libre/&&//&&/otra",
      "Remoto.X: 1\r\nServicio.Y: 2\r\nGasto.Z: 3\r\nCobro.W: 4\r\nChofer: CH-3\r\nDemora: 7 min\r\nnota",
      W("Servicio.Reparación: 1\r\nServicio.REPARACIÓN: 2\r\nOdometro.Final: 99999999999"),
  };
  for (const auto& text : texts) {
    ServiceNotes first = ParseNotes(text);
    std::string once = FormatNotes(first);
    // Comparison starts from the second read because formatting can lose detail: "Cobro.Km: 3|4"
    // is first read as Km|3|4 but printed as 3, so the first and second notes may differ.
    ServiceNotes second = ParseNotes(once);
    std::string twice = FormatNotes(second);
    EXPECT_EQ(twice, once) << text;
    EXPECT_EQ(ParseNotes(twice), second) << text;
  }
  ServiceNotes n =
      ParseNotes("Llamo el cliente\r\nKm.Final: 8\r\nDemora: 15.0\r\n" + kDot + "Chofer: CH-07" + kDot);
  EXPECT_EQ(FormatNotes(n),
            "Llamo el cliente\r\nDemora: 15\r\nLeido: NO\r\nOdometro.Inicial: 0\r\n"
            "Odometro.Llegada: 0\r\nOdometro.Final: 8\r\nChofer: CH-07\r\n");
}

// Notes around "·": the first read gives the normal form, and every later
// parse and format of it gives it back unchanged.
TEST(NotesRoundTrip, TheMiddleDotStaysWhereItStands) {
  // A dot has meaning only as part of a driver mark. Elsewhere it belongs to the text or value
  // around it, as in "Chofer: Ana" followed by a dot, where the driver's name keeps it.
  struct Case {
    std::string text;
    std::string texto, chofer;  // of the first read
  } cases[] = {
      // A line ending in "·" after a driver mark on an earlier line.
      {"Llamado" + kDot + "Chofer: CH-07" + kDot + "\r\nNota final" + kDot,
       "Llamado\r\nNota final" + kDot + "\r\n", "CH-07"},
      {"Nota final" + kDot, "Nota final" + kDot + "\r\n", ""},
      {"a" + kDot + "b" + kDot + "c", "a" + kDot + "b" + kDot + "c\r\n", ""},
      {kDot, kDot + "\r\n", ""},
      {"x\r\n" + kDot + "\r\ny" + kDot, "x\r\n" + kDot + "\r\ny" + kDot + "\r\n", ""},
      {"Chofer: Ana" + kDot, "", "Ana" + kDot},
      // Every driver mark starts a line; the first one names the driver.
      {"x" + kDot + "Chofer: A" + kDot + "\r\ny" + kDot + "Chofer: B" + kDot, "x\r\ny\r\n", "A"},
      {"/&&/" + kDot + "Chofer: X" + kDot + "/&&/resto" + kDot, "resto" + kDot + "\r\n", "X"},
      {"Gasto.Peaje: 10" + kDot + "\r\nfin" + kDot, "fin" + kDot + "\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ServiceNotes first = ParseNotes(c.text);
    EXPECT_EQ(first.Texto, c.texto);
    EXPECT_EQ(first.Chofer, c.chofer);
    std::string text = FormatNotes(first);
    for (int round = 0; round < 3; ++round) {
      ServiceNotes again = ParseNotes(text);
      // Stricter than the fixed point test: these inputs must lose nothing in formatting, so even
      // the first read has to match.
      EXPECT_EQ(again, first) << round;
      EXPECT_EQ(FormatNotes(again), text) << round;
    }
  }
}

// With knowsLeido off, only the Leido line changes its treatment; Demora is still recognised.
TEST(ParseNotes, DunescaReadingTakesLeidoAsFreeText) {
  ServiceNotes n = ParseNotes("Leido: SI\r\nDemora: 5", /*knowsLeido=*/false);
  EXPECT_FALSE(n.Leido);
  EXPECT_EQ(n.Texto, "Leido: SI\r\n");
  EXPECT_EQ(n.Demora, 5);
}

// Notes read into notes that held others, in every part, are the notes
// read afresh; their text written over another text is the text written
// afresh.
TEST(NotesRoundTrip, ReadingAndWritingIntoUsedNotesGiveWhatFreshOnesGive) {
  // Each field gets a value unlike its default, and some strings are longer than their
  // replacements, so a field not reset or a leftover tail shows up.
  ServiceNotes used;
  used.Demora = 9;
  used.Leido = true;
  used.Chofer = "un chofer de nombre largo";
  used.Gastos = {"Peaje|3", "Otro gasto largo de antes|12"};
  used.Cobros = {"Km|4"};
  used.Servicios = {"Grua|1"};
  used.Remotos = {"X|2"};
  used.Texto = "texto de antes, mas largo que el de ahora\r\n";
  used.OdometroInicial = 1;
  used.OdometroLlegada = 2;
  used.OdometroFinal = 3;
  const std::string texts[] = {
      "",
      "/&&/",
      "Leido: SI\r\nDemora: 5",
      "Llamo el cliente\r\nDemora: 15.0\r\nLeido: si\r\nKm.Inicial: 100\r\n" + kDot + "Chofer: CH-07" + kDot,
      "Gasto.Peaje.Norte: 10/&&/Gasto.BA: 1/&&/Gasto.A: 2/&&/Cobro.Km: 3|4/&&/libre/&&//&&/otra",
      "Remoto.X: 1\r\nServicio.Y: 2\r\nGasto.Z: 3\r\nCobro.W: 4\r\nChofer: CH-3\r\nDemora: 7 min\r\nnota",
      "x" + kDot + "Chofer: A" + kDot + "\r\ny" + kDot + "Chofer: B" + kDot,
      "Odometro.Inicial: 4\r\nOdometro.Llegada: 5\r\nOdometro.Final: 6\r\nChofer: Ana",
  };
  for (const std::string& text : texts) {
    for (bool knowsLeido : {true, false}) {
      SCOPED_TRACE(text + (knowsLeido ? "" : " (no Leido)"));
      // A fresh copy for each pass, since parsing overwrites it and the next case needs the old
      // values again.
      ServiceNotes into = used;
      ModOstrevo::ParseNotesInto(text, into, knowsLeido);
      ServiceNotes fresh = ParseNotes(text, knowsLeido);
      EXPECT_EQ(into, fresh);
      // Starts non-empty so that appending instead of replacing would fail.
      std::string written = "un texto de antes que no es de notas";
      ModOstrevo::FormatNotesInto(into, written);
      EXPECT_EQ(written, FormatNotes(fresh));
      EXPECT_EQ(into, fresh) << "both write back the same final line end";
    }
  }
}
