/*
 * Checks the cells BuildSheet produces, without a file. Line turns a service record into a list
 * line, Build runs the sheet into a collecting sink, and the tests look cells up by row and
 * column. Rows are fixed: the period in 1, headings in 2, services from 3 on and then the totals
 * if field 39 is selected. Columns follow from the selected fields, since some take several. The
 * last tests compare single-field sheets with the whole sheet and with the parsed record, and
 * check how often window events run.
 */
#include "apps/report_generators/mirlento/logic/report_sheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "apps/report_generators/excel_file/cell_value.h"
#include "apps/report_generators/mirlento/logic/report_fields.h"
#include "core/base/event_pump.h"
#include "core/base/win1252.h"
#include "core/datetime/adds_datetime.h"
#include "suite_data/service_fields.h"
#include "suite_data/service_line.h"
#include "test_support/clocks.h"

namespace {

using namespace mirlento;

// Fields are split by tabs; the first three are the stamps for created, from and to. The period
// row shows them in another order: from, to, created.
const std::string kHeader = "20101018175245\t20101001000000\t20101031235959\t\t\t\t2";

// The defaults are set before fill runs, so a test can override them, as the missing start time
// test does.
std::string Line(const std::function<void(ServiceRecord&)>& fill) {
  ServiceRecord r;
  r.Numero = "20101018001";
  r.HoraInicio = DateTime::FromParts(2010, 10, 18, 10, 0, 0);
  fill(r);
  return ModOstrevo::ServiceToLine(r);
}

// The cells of one finished sheet, keyed by row and column. A missing cell differs from an empty
// text here, because many tests check that nothing was written at a place.
struct Sheet {
  std::map<std::pair<int, int>, ReportCell> cells;
  int maxRow = 0;
  bool any = false;
  ReportTotals totals;

  const ReportCell* At(int row, int col) const {
    auto it = cells.find({row, col});
    return it == cells.end() ? nullptr : &it->second;
  }
  // A missing or numeric cell gives a marker text instead of a crash, so the comparison fails with
  // a readable message.
  std::string Text(int row, int col) const {
    const ReportCell* c = At(row, col);
    return c && c->Value.kind() == CellValue::Kind::Text ? c->Value.text() : "<none>";
  }
  // NAN equals nothing, itself included, so an expected number never matches a missing cell.
  double Number(int row, int col) const {
    const ReportCell* c = At(row, col);
    if (!c) return NAN;
    double d = NAN;
    cellvalue::ToNumber(c->Value, d);
    return d;
  }
  int RowCells(int row) const {
    int n = 0;
    for (const auto& [k, v] : cells) n += k.first == row;
    return n;
  }
};

// Without totals BuildSheet gets a null pointer, which lets it read fewer parts of each line. The
// single-field tests use this to check that the needed parts are still read.
Sheet Build(const std::vector<std::string>& lines, const std::vector<int>& fields, bool withTotals = true) {
  Sheet s;
  // Overrides Put alone: text and number cells arrive through the base class, which turns them
  // into full cells. A place written twice fails the test at once, since the map would otherwise
  // hide the first cell.
  struct Collect : CellSink {
    Sheet& s;
    explicit Collect(Sheet& sheet) : s(sheet) {}
    void Put(const ReportCell& c) override {
      EXPECT_EQ(s.cells.count({c.lrow, c.lcol}), 0u) << "cell written twice " << c.lrow << "," << c.lcol;
      s.cells[{c.lrow, c.lcol}] = c;
      s.maxRow = std::max(s.maxRow, c.lrow);
    }
  } sink(s);
  s.any = BuildSheet(lines, fields, sink, withTotals ? &s.totals : nullptr);
  return s;
}

// Expected dates are written with slashes and converted, so the tests hold under any date
// separator the user has set.
std::string D(const char* ymd) {  // "2010/10/01" with the user's separator
  std::string sep = AddsDateTime::Win_LocaleDateSeparator();
  std::string s;
  for (const char* p = ymd; *p; ++p) s += *p == '/' ? sep : std::string(1, *p);
  return s;
}

TEST(ReportSheet, PeriodRowAndHeaderRowAreHeadings) {
  Sheet s = Build({kHeader}, {1});
  EXPECT_EQ(s.Text(1, 1), "Desde:");
  EXPECT_EQ(s.Text(1, 2), D("2010/10/01"));
  EXPECT_EQ(s.Text(1, 3), "Hasta:");
  EXPECT_EQ(s.Text(1, 4), D("2010/10/31"));
  EXPECT_EQ(s.Text(1, 5), "Creado:");
  EXPECT_EQ(s.Text(1, 6), D("2010/10/18") + " 17:52");
  EXPECT_EQ(s.Text(2, 1), "Nro. Item");
  // With only the header line in the list all cells are headings, so the loop can ask the same
  // font and type of each one.
  for (const auto& [k, c] : s.cells) {
    EXPECT_EQ(c.CellFontUsed, 128);
    EXPECT_EQ(c.Alignment, 3);
    EXPECT_EQ(c.HiddenLocked, 0);
    EXPECT_EQ(c.ValueType, 2);
  }
  EXPECT_EQ(s.maxRow, 2);
}

TEST(ReportSheet, NoFieldWritesThePeriodRowOnly) {
  Sheet s = Build({kHeader, Line([](ServiceRecord&) {})}, {});
  EXPECT_FALSE(s.any);
  EXPECT_EQ(s.maxRow, 1);
  EXPECT_EQ(s.RowCells(1), 6);
}

// With no service lines the totals follow the headings directly, in row 3. Both amounts give a
// zero cell rather than none, while Resumen Final has a heading in column 3 and no cell below it.
TEST(ReportSheet, HeaderOnlyListWithTotalsGivesZeroSums) {
  Sheet s = Build({kHeader}, {27, 37, 39});
  EXPECT_TRUE(s.any);
  EXPECT_EQ(s.Text(2, 3), "Resumen Final");
  EXPECT_EQ(s.Number(3, 1), 0.0);
  EXPECT_EQ(s.Number(3, 2), 0.0);
  EXPECT_EQ(s.RowCells(3), 2);
}

// Row r shows item r - 1: the first service stands in row 3 and is item 2, as the header line is
// item 1. Build passes a totals target here, yet no totals row appears, because field 39 decides
// that.
TEST(ReportSheet, ItemNumberIsTheLineNumberInTheList) {
  auto l = Line([](ServiceRecord&) {});
  Sheet s = Build({kHeader, l, l, l}, {1});
  for (int row = 3; row <= 5; ++row) {
    ASSERT_NE(s.At(row, 1), nullptr);
    EXPECT_EQ(s.At(row, 1)->ValueType, 0);
    EXPECT_EQ(s.At(row, 1)->CellFontUsed, 0);
    EXPECT_EQ(s.Number(row, 1), row - 1);
  }
  EXPECT_EQ(s.maxRow, 5);  // no totals without "Resumen Final"
}

// Field 19 takes two columns, so the amount stands in column 3 and Resumen Final in 4. The start
// 09:05:40 shows as 09:05, and the total is 120.5 + 10 = 130.5 in row 5.
TEST(ReportSheet, StartTimeMovidaAndTotals) {
  auto a = Line([](ServiceRecord& r) {
    r.HoraInicio = DateTime::FromParts(2010, 10, 18, 9, 5, 40);
    r.FinalPrecioMovidaUrbana = "120.5";
  });
  auto b = Line([](ServiceRecord& r) { r.FinalPrecioMovidaUrbana = "10"; });
  Sheet s = Build({kHeader, a, b}, {19, 27, 39});
  EXPECT_EQ(s.Text(2, 1), "Fecha Inicio");
  EXPECT_EQ(s.Text(2, 2), "Hora Inicio");
  EXPECT_EQ(s.Text(2, 3), "$ Movida");
  EXPECT_EQ(s.Text(2, 4), "Resumen Final");
  EXPECT_EQ(s.Text(3, 1), D("2010/10/18"));
  EXPECT_EQ(s.Text(3, 2), "09:05");
  EXPECT_EQ(s.Number(3, 3), 120.5);
  EXPECT_EQ(s.At(3, 3)->CellFormat, 4);
  EXPECT_EQ(s.At(3, 4), nullptr);
  EXPECT_EQ(s.Number(5, 3), 130.5);
  EXPECT_EQ(s.At(5, 3)->CellFormat, 4);
  EXPECT_EQ(s.RowCells(5), 1);
}

// Resumen Final writes no cell in a service row but still uses up its column. Field 8 is in column
// 1, 39 in 2, 40 in 3 to 6 and 41 from 7; if the column were not skipped, the users would stand
// one place too far left.
TEST(ReportSheet, FieldsAfterResumenFinalStayUnderTheirHeaders) {
  auto a = Line([](ServiceRecord& r) {
    r.UsuarioCarga = "ana";
    r.UsuarioPrecio = "pedro";
    r.Localidad = "----|----|Rosario";
  });
  Sheet s = Build({kHeader, a}, {8, 39, 40, 41});
  EXPECT_EQ(s.Text(2, 3), "U.Carga");
  EXPECT_EQ(s.Text(2, 6), "U.Precio");
  EXPECT_EQ(s.Text(2, 7), "ID Origen");
  EXPECT_EQ(s.Text(3, 3), "ana");
  EXPECT_EQ(s.Text(3, 6), "pedro");
  EXPECT_EQ(s.At(3, 2), nullptr);
}

// Columns are 1 and 2 for the start, 3 to 5 for field 23, 6 and 7 for 24, and 8 to 10 for 25. The
// delays counted from the start (4, 7 and 10) become 00:00, while those between two known times
// are still worked out: 10:10 to 10:40 gives 00:30.
TEST(ReportSheet, MissingStartTimeGivesTheZeroDateAndNoDelays) {
  auto a = Line([](ServiceRecord& r) {
    r.HoraInicio = DateTime{};
    r.HoraPasadoMovil = DateTime::FromParts(2010, 10, 18, 10, 10, 0);
    r.HoraLlegada = DateTime::FromParts(2010, 10, 18, 10, 40, 0);
    r.HoraFinal = DateTime::FromParts(2010, 10, 18, 11, 0, 0);
  });
  Sheet s = Build({kHeader, a}, {19, 23, 24, 25});
  EXPECT_EQ(s.Text(3, 1), D("1899/12/30"));
  EXPECT_EQ(s.Text(3, 2), "00:00");
  EXPECT_EQ(s.Text(3, 3), "10:10");
  EXPECT_EQ(s.Text(3, 4), "00:00");  // from the missing start
  EXPECT_EQ(s.Text(3, 5), "00:30");  // assigned to arrival
  EXPECT_EQ(s.Text(3, 6), "10:40");
  EXPECT_EQ(s.Text(3, 7), "00:00");
  EXPECT_EQ(s.Text(3, 8), "11:00");
  EXPECT_EQ(s.Text(3, 9), "00:20");  // arrival to end
  EXPECT_EQ(s.Text(3, 10), "00:00");
}

TEST(ReportSheet, Delays) {
  const DateTime base = DateTime::FromParts(2010, 10, 18, 10, 0, 0);
  // Relies on FromParts carrying minutes outside 0 to 59 over into hours and days, in both
  // directions.
  auto plus = [&](long long minutes, long long seconds = 0) {
    return DateTime::FromParts(2010, 10, 18, 10, minutes, seconds);
  };
  const struct {
    DateTime a, b;
    const char* text;
  } cases[] = {
      {base, plus(90), "01:30"},
      {base, plus(25 * 60), "01:00"},
      {base, plus(1500), "01:00"},
      {base, plus(-5), "00:00"},
      {base, plus(32767), "18:07"},
      {base, plus(32768), "00:00"},
      {DateTime::FromParts(2010, 10, 18, 10, 0, 59), plus(1, 0), "00:01"},  // seconds are dropped
      {base, plus(0, 59), "00:00"},
      {DateTime{}, base, "00:00"},
      {base, DateTime{}, "00:00"},
  };
  // Whole days fall away: 1500 minutes less 1440 leaves 60, shown as 01:00, and 32767 less 22 days
  // (31680) leaves 1087, shown as 18:07. One minute more passes the limit and gives 00:00. Going
  // from the zero date to 2010 is far above that limit, and the way back is negative, so both give
  // 00:00 as well.
  for (const auto& c : cases) EXPECT_EQ(ReportDelay(c.a, c.b), c.text) << c.b.serial;
}

// Columns are given out in the order the keys first appear, and the heading keeps the first
// spelling. Servicio.GRUA in the second line therefore lands in column 6 under Servicio.Grua, and
// Cobro.Extra opens column 8. A line without a key leaves that cell out.
TEST(ReportSheet, ConceptColumnsShareOneKeyWhateverItsCase) {
  auto a = Line([](ServiceRecord& r) { r.Observaciones = "Servicio.Grua: 150\r\nGasto.Peaje: 12\r\n"; });
  auto b = Line([](ServiceRecord& r) { r.Observaciones = "Servicio.GRUA: 90\r\nCobro.Extra: 5\r\n"; });
  Sheet s = Build({kHeader, a, b}, {1, 44, 45, 46});
  // Four header cells, then the empty column B = 5, concepts from 6 on.
  EXPECT_EQ(s.Text(2, 4), "Adic. Gasto");
  EXPECT_EQ(s.At(2, 5), nullptr);
  EXPECT_EQ(s.Text(2, 6), "Servicio.Grua");
  EXPECT_EQ(s.Text(2, 7), "Gasto.Peaje");
  EXPECT_EQ(s.Text(2, 8), "Cobro.Extra");
  EXPECT_EQ(s.At(2, 6)->CellFontUsed, 128);
  EXPECT_EQ(s.Text(3, 6), "150");
  EXPECT_EQ(s.Text(3, 7), "12");
  EXPECT_EQ(s.Text(4, 6), "90");
  EXPECT_EQ(s.Text(4, 8), "5");
  EXPECT_EQ(s.At(4, 7), nullptr);
  EXPECT_EQ(s.At(3, 2), nullptr);  // the concept fields write no cell of their own
  EXPECT_EQ(s.At(3, 6)->CellFontUsed, 0);
}

// Field 44 has its own heading in column 1, column 2 stays empty and the concepts start at 3. A
// value of exactly 14 digits is shown as a date and time; those of 13 and 15 digits stay as text.
// Row 2 has four cells: the field's heading and three Servicio keys, without Gasto.Peaje.
TEST(ReportSheet, OnlySelectedConceptKindsAndStampValues) {
  auto a = Line([](ServiceRecord& r) {
    r.Observaciones =
        "Servicio.Llegada: 20101018103000\r\nServicio.Corto: 2010101810300\r\n"
        "Servicio.Largo: 201010181030000\r\nGasto.Peaje: 12\r\n";
  });
  Sheet s = Build({kHeader, a}, {44});
  EXPECT_EQ(s.Text(2, 3), "Servicio.Llegada");
  EXPECT_EQ(s.Text(3, 3), D("2010/10/18") + " 10:30");
  EXPECT_EQ(s.Text(3, 4), "2010101810300");
  EXPECT_EQ(s.Text(3, 5), "201010181030000");
  EXPECT_EQ(s.RowCells(2), 4);  // no expense column
}

// A line's VAT cell holds the unrounded double, 33.33 * 0.21, so it is compared as a double. The
// sum is kept in ten-thousandths: 210000 + 69993 = 279993, shown as 27.9993.
TEST(ReportSheet, VatCellsAndTotal) {
  auto a = Line([](ServiceRecord& r) { r.FinalPrecioTotal = "100"; });
  auto b = Line([](ServiceRecord& r) { r.FinalPrecioTotal = "33.33"; });
  Sheet s = Build({kHeader, a, b}, {37, 38, 39});
  EXPECT_EQ(s.Number(3, 2), 21.0);
  EXPECT_DOUBLE_EQ(s.Number(4, 2), 33.33 * 0.21);
  EXPECT_EQ(s.totals.iva, Currency::FromRaw(279993));
  EXPECT_EQ(s.Number(5, 2), 27.9993);
  EXPECT_EQ(s.Number(5, 1), 133.33);
  EXPECT_EQ(s.At(5, 2)->CellFormat, 4);
}

// The cells of fields 28 and 32 show the price of one unit, but their totals add price times
// quantity: 10 * 1.5 + 10 * 2 = 35 and 2.5 * 3 = 7.5. Tolls are added as they are, 7 + 1.25 =
// 8.25. The two product totals have format 0, the toll total format 4.
TEST(ReportSheet, PriceTimesQuantityTotals) {
  auto a = Line([](ServiceRecord& r) {
    r.FinalPrecioHAdicionalDemora = "10";
    r.FinalHsAdicionalDemora = "1.5";
    r.FinalPrecioKmAdicional = "2.5";
    r.FinalKmsAdicionales = "3";
    r.FinalPrecioPeajes = "7";
  });
  auto b = Line([](ServiceRecord& r) {
    r.FinalPrecioHAdicionalDemora = "10";
    r.FinalHsAdicionalDemora = "2";
    r.FinalPrecioPeajes = "1.25";
  });
  Sheet s = Build({kHeader, a, b}, {28, 29, 32, 33, 36, 39});
  EXPECT_EQ(s.Number(3, 1), 10.0);
  EXPECT_EQ(s.Number(4, 1), 10.0);
  EXPECT_EQ(s.Number(3, 2), 1.5);
  EXPECT_EQ(s.Number(4, 2), 2.0);
  EXPECT_EQ(s.At(3, 2)->CellFormat, 0);
  EXPECT_EQ(s.Number(5, 1), 35.0);
  EXPECT_EQ(s.At(5, 1)->CellFormat, 0);
  EXPECT_EQ(s.Number(5, 3), 7.5);
  EXPECT_EQ(s.At(5, 3)->CellFormat, 0);
  EXPECT_EQ(s.Number(5, 5), 8.25);
  EXPECT_EQ(s.At(5, 5)->CellFormat, 4);
  EXPECT_EQ(s.At(5, 2), nullptr);  // quantities have no total
  EXPECT_EQ(s.RowCells(5), 3);
}

TEST(ReportSheet, TextFields) {
  auto a = Line([](ServiceRecord& r) {
    r.Empresa = W("Compañía");
    r.CodAutorizacion = "AB-12-3";
    r.Destino = "Taller&&Norte";
    r.Observaciones = "linea uno\r\nChofer: Juan\r\nDemora: 25\r\nOdometro.Inicial: 1200\r\n";
    r.FinalRadioCobertura = "1";
  });
  auto b = Line([](ServiceRecord& r) { r.FinalRadioCobertura = "0"; });
  // Field 42 takes three columns, 7 to 9, which puts field 43 in column 10.
  Sheet s = Build({kHeader, a, b}, {2, 5, 13, 18, 22, 26, 42, 43});
  EXPECT_EQ(s.Text(3, 1), W("Compañía"));
  EXPECT_EQ(s.Text(3, 2), "AB123");
  EXPECT_EQ(s.Text(3, 3), "Taller&&Norte");
  // Each line break of the notes becomes one space, the last one too, so the text ends in a space.
  EXPECT_EQ(s.Text(3, 4), "linea uno Chofer: Juan Demora: 25 Odometro.Inicial: 1200 ");
  EXPECT_EQ(s.Text(3, 5), "Juan");
  // The coverage flag is shown reversed: 1 gives No and 0 gives Si.
  EXPECT_EQ(s.Text(3, 6), "No");
  EXPECT_EQ(s.Text(4, 6), "Si");
  EXPECT_EQ(s.Text(3, 7), "1200");
  // A reading or delay that the notes lack is shown as the text 0, not as an empty cell.
  EXPECT_EQ(s.Text(3, 8), "0");
  EXPECT_EQ(s.Text(3, 10), "25");
  EXPECT_EQ(s.Text(4, 10), "0");
}

// The stamps here are a word, an empty text and one of 12 digits. The row must still have its six
// cells and a date of full length; which date it shows is left open.
TEST(ReportSheet, MalformedHeaderStampsShowSomeDate) {
  Sheet s = Build({"abc\t\t201010010000"}, {1});
  EXPECT_EQ(s.RowCells(1), 6);
  EXPECT_EQ(s.Text(1, 4).size(), 10u);
}

// A line with every field the report can show filled, each with a value
// of its own.
std::string FullLine(int n) {
  // Fills the fields from the field table, so a field added there is covered without a change
  // here. Values depend on both the field's id and n, so a cell taken from the wrong field or row
  // shows up: id 3 with n = 1 gives the time 11:22.
  return Line([n](ServiceRecord& r) {
    for (const ModOstrevo::ServiceField& f : ModOstrevo::ServiceFields()) {
      const int id = static_cast<int>(f.id);
      if (f.time) {
        r.*f.time = DateTime::FromParts(2010, 10, 18, 8 + id % 5, (id * 7 + n) % 60, 0);
      } else if (f.kind == ModOstrevo::FieldKind::Text) {
        r.*f.text = "t" + std::to_string(id) + "-" + std::to_string(n);
      } else {
        r.*f.text = std::to_string(id + n) + ".5";
      }
    }
    // Set after the loop, which has put plain filler into these fields: they need texts with a
    // form the report can take apart.
    r.Numero = "2010101800" + std::to_string(n);
    r.Localidad = "Rosario";
    r.IDOrigen = "1" + std::to_string(n);
    r.IDDestino = "2" + std::to_string(n);
    r.FinalRadioCobertura = n % 2 ? "1" : "0";
    r.UsuarioPrecio = "pedro";
    r.Observaciones =
        "linea\r\nChofer: Juan " + std::to_string(n) + "\r\nDemora: " + std::to_string(n) +
        "\r\nOdometro.Inicial: 1200\r\nOdometro.Final: 1300\r\nServicio.Grua: " + std::to_string(n) +
        "\r\nCobro.Extra: 20101018103000\r\nGasto.Peaje: 7\r\n";
  });
}

// The cells of a service row, by what a reader sees in them.
std::string Shown(const ReportCell* c) {
  // Row, column and alignment are left out, so cells from different columns can be compared. An
  // amount of 120.5 in format 4 gives 1/0/4:120.500000.
  if (!c) return "<none>";
  std::string v;
  if (c->Value.kind() == CellValue::Kind::Text) {
    v = c->Value.text();
  } else {
    double d = NAN;
    cellvalue::ToNumber(c->Value, d);
    v = std::to_string(d);
  }
  return std::to_string(c->ValueType) + "/" + std::to_string(c->CellFontUsed) + "/" +
         std::to_string(c->CellFormat) + ":" + v;
}

// A sheet of one field reads of each line only what that field shows:
// every field alone (no totals asked for) shows in its columns what the
// sheet of all fields shows in that field's columns.
TEST(ReportSheet, EachFieldAloneShowsWhatTheWholeSheetShows) {
  // The last line has little more than a number and a start time, so fields without a value are
  // compared too.
  const std::vector<std::string> lines = {kHeader, FullLine(1), FullLine(2), Line([](ServiceRecord&) {})};
  std::vector<int> all;
  for (int f = 1; f <= kFieldCount; ++f) all.push_back(f);
  const Sheet whole = Build(lines, all);
  // The concept columns of a row, by their header key.
  auto concepts = [](const Sheet& s, int from, const std::string& prefix, int row) {
    std::map<std::string, std::string> byKey;
    for (int col = from; col < 256; ++col) {
      const std::string key = s.Text(2, col);
      if (key.rfind(prefix, 0) == 0) byKey[key] = Shown(s.At(row, col));
    }
    return byKey;
  };
  int32_t column = 1;
  int32_t conceptBase = 1;
  // Ends at the empty column after the last field heading. Starting the search there does no harm,
  // as that column has no key.
  for (int f : all) conceptBase += static_cast<int32_t>(FieldHeaderCells(f).size());
  const std::map<int, std::string> prefixes = {{44, "Servicio."}, {45, "Cobro."}, {46, "Gasto."}};
  for (int f : all) {
    const int32_t width = static_cast<int32_t>(FieldHeaderCells(f).size());
    const Sheet alone = Build(lines, {f}, false);
    for (int row = 3; row <= 5; ++row) {
      for (int32_t k = 0; k < width; ++k)
        EXPECT_EQ(Shown(alone.At(row, 1 + k)), Shown(whole.At(row, column + k)))
            << "field " << f << " row " << row << " column " << k;
      if (auto p = prefixes.find(f); p != prefixes.end()) {
        EXPECT_EQ(concepts(alone, 1 + width, p->second, row), concepts(whole, conceptBase, p->second, row))
            << "field " << f << " row " << row;
        // Row 3 has a concept of each kind, so this keeps two empty maps from passing as equal.
        EXPECT_FALSE(concepts(alone, 1 + width, p->second, 3).empty()) << f;
      }
    }
    if (f == 41) {
      EXPECT_EQ(whole.Text(3, column), "11");  // from the zones packed with Localidad
    }
    column += width;
  }
}

// A row reads its times, amounts and number from the line's texts: every
// such cell is what the line's whole reading into a record gives, for times
// and amounts of every form, in lines of both layouts and an empty one.
TEST(ReportSheet, TimesAmountsAndNumberAreWhatTheLinesRecordHolds) {
  using Id = ModOstrevo::ServiceFieldId;
  // Mixes usable stamps with ones that only look usable: 20110229101010 has 14 digits but names a
  // day that 2011 did not have, while 20240229235959 is a real leap day. The stamps around
  // 18991230 lie on both sides of the zero date, where the serial changes sign.
  const std::vector<std::string> times = {"20101018103000",   "18991230000000",
                                          "18991231000100",   "18991229235959",
                                          "18000101120000",   "19000101000000",
                                          "99991231235959",   "20240229235959",
                                          "20101018103059",   "",
                                          "25/12/2011 10:30", "12/25/2011",
                                          "111225103000",     "20112412250000",
                                          "20110229101010",   "99999999999999",
                                          "01001231235959",   "abc"};
  // Times near each other, for delays that are no whole minutes.
  const std::vector<std::string> near = {"20101018100059", "20101018101030", "20101018101559",
                                         "20101018110000", "20101019100000", "20101018095930",
                                         "18991230103059", "18991230120000", "18991230000000",
                                         "18991229100000", "18991229113059", "18991231000030"};
  // Both decimal signs, a thousands sign, negative zero, more decimals than an amount keeps, and
  // texts that are no number. What counts is that the sheet and the record agree on each one.
  const std::vector<std::string> amounts = {
      "120.5", "120,5", "00.00", "0",   "",     "-0", "-0,00", "1.234,5", "12.3456789", "99999999999999.9999",
      "-7.25", " 5",    "abc",   "1e3", "0007", "3,"};
  const std::vector<std::string> numbers = {"20101018001", "123", "", "2010101800X", "201010180011"};
  const std::vector<Id> timeIds = {Id::HoraInicio, Id::HoraActivacionInicial, Id::HoraPasadoMovil,
                                   Id::HoraLlegada, Id::HoraFinal};
  std::vector<Id> amountIds;
  // Taken from the field table by kind, so the list follows the line layout.
  for (const ModOstrevo::ServiceField* f : ModOstrevo::LineFields())
    if (f->kind == ModOstrevo::FieldKind::Amount || f->kind == ModOstrevo::FieldKind::Quantity)
      amountIds.push_back(f->id);
  // A line of the current layout with these texts where it keeps them, and
  // the same in the older layout: six amounts after the company, no radius
  // and no waiting hours, a time in the fourteenth field.
  auto split = [](const std::string& line) {
    // Keeps only fields closed by a tab; join puts a tab after each field, so the two fit
    // together.
    std::vector<std::string> f;
    size_t from = 0;
    for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
      f.push_back(line.substr(from, tab - from));
    return f;
  };
  auto join = [](const std::vector<std::string>& f) {
    std::string line;
    for (const std::string& x : f) line += x + "\t";
    return line;
  };
  // linePos counts from 1, the split list from 0.
  auto at = [](Id id) { return static_cast<size_t>(ModOstrevo::Field(id).linePos) - 1; };
  std::vector<std::string> lines = {kHeader};
  const size_t n = std::max(times.size(), amounts.size());
  for (size_t i = 0; i < n; ++i) {
    std::vector<std::string> f = split(FullLine(static_cast<int>(i)));
    for (size_t k = 0; k < timeIds.size(); ++k)
      f[at(timeIds[k])] = i % 2 ? near[(i + k) % near.size()] : times[(i + 3 * k) % times.size()];
    for (size_t k = 0; k < amountIds.size(); ++k) f[at(amountIds[k])] = amounts[(i + k) % amounts.size()];
    f[at(Id::Numero)] = numbers[i % numbers.size()];
    lines.push_back(join(f));
    // Builds the older layout from the same texts: the first six fields stay, six amounts replace
    // the next twelve, and the rest follows from the nineteenth on. The older line is thus six
    // fields shorter.
    std::vector<std::string> older(f.begin(), f.begin() + 6);
    for (Id id : {Id::FinalPrecioHAdicionalDemora, Id::FinalKmsAdicionales, Id::FinalPrecioKmAdicional,
                  Id::FinalPrecioPeajes, Id::FinalPrecioMovidaUrbana, Id::FinalPrecioTotal})
      older.push_back(f[at(id)]);
    older.insert(older.end(), f.begin() + 18, f.end());
    lines.push_back(join(older));
  }
  lines.push_back("");

  std::vector<ServiceRecord> records;  // by row, from row 3 on
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string whole = lines[i];
    // An empty line stands for a record with nothing in it, so its row must show what default
    // values show.
    records.push_back(whole.empty() ? ServiceRecord() : ModOstrevo::LineToService(whole, false, true));
  }
  // Most of the older lines are read as such (an older line's waiting hours
  // are 1); those whose time is no time are read as current ones.
  int olderRead = 0;
  // Lines were added in pairs, current then older, so the older ones have the odd places. The
  // check makes sure that enough of the 18 are really read in that layout; otherwise the
  // comparison would cover one layout twice.
  for (size_t k = 1; k < records.size(); k += 2) olderRead += records[k].FinalHsAdicionalDemora == "1";
  EXPECT_GE(olderRead, 10);

  // Negative zero equals zero but prints as -0.000000, so both are brought to one text.
  auto number = [](double v) { return v == 0 ? std::string("0") : std::to_string(v); };
  for (int field = 1; field <= kFieldCount; ++field) {
    const ModOstrevo::ServiceField* member = ModOstrevo::ReportField(field);
    const bool amount = member && (member->kind == ModOstrevo::FieldKind::Amount ||
                                   member->kind == ModOstrevo::FieldKind::Quantity);
    const bool time = member && member->time;
    // Leaves the times, amounts, quantities and number, plus the fields that combine a time with a
    // date or delays (19 and 23 to 25). The other texts are compared in the test above.
    if (!amount && !time && field != 6 && field != 19 && (field < 23 || field > 25)) continue;
    const Sheet s = Build(lines, {field}, false);
    for (size_t k = 0; k < records.size(); ++k) {
      const ServiceRecord& r = records[k];
      // Rows 1 and 2 are the period and the headings, so record 0 stands in row 3.
      const int row = static_cast<int>(k) + 3;
      std::vector<std::string> expected;
      if (field == 6) {
        expected = {r.Numero};
      } else if (time) {
        expected = {ReportTime(r.*member->time)};
      } else if (amount) {
        const std::string& text = r.*member->text;
        // The two kinds treat unreadable text differently: an amount falls back to 0 and still
        // gets a cell, while a quantity gets no cell at all.
        if (member->kind == ModOstrevo::FieldKind::Amount) {
          expected = {number(AddsDateTime::ReadAmount(text).value_or(Currency()).ToDouble())};
        } else {
          double q = 0;
          expected = {cellvalue::ReadAmountNumber(text, AddsDateTime::LocaleDecimalChar(), q) ? number(q)
                                                                                              : "<none>"};
        }
      } else if (field == 19) {
        expected = {ReportDate(r.HoraInicio), ReportTime(r.HoraInicio)};
      } else if (field == 23) {
        expected = {ReportTime(r.HoraPasadoMovil), ReportDelay(r.HoraInicio, r.HoraPasadoMovil),
                    ReportDelay(r.HoraPasadoMovil, r.HoraLlegada)};
      } else if (field == 24) {
        expected = {ReportTime(r.HoraLlegada), ReportDelay(r.HoraInicio, r.HoraLlegada)};
      } else {
        expected = {ReportTime(r.HoraFinal), ReportDelay(r.HoraLlegada, r.HoraFinal),
                    ReportDelay(r.HoraInicio, r.HoraFinal)};
      }
      for (size_t c = 0; c < expected.size(); ++c) {
        const ReportCell* cell = s.At(row, static_cast<int>(c) + 1);
        std::string shown = "<none>";
        if (cell && cell->Value.kind() == CellValue::Kind::Text) shown = cell->Value.text();
        if (cell && cell->Value.kind() == CellValue::Kind::Number)
          shown = number(s.Number(row, static_cast<int>(c) + 1));
        EXPECT_EQ(shown, expected[c])
            << "field " << field << " row " << row << " cell " << c << ": " << lines[k + 1];
      }
    }
  }
}

// The window's events run on the first rows and then as often as a user
// can see, not after every row of a long list.
TEST(ReportSheet, EventsRunAsTimePassesNotAfterEveryRow) {
  // Time moves only when the test advances it, so the number of event runs does not depend on the
  // machine's speed.
  FakeClock clock;
  int pumps = 0;
  pump::SetEventPump([&pumps] { ++pumps; });
  std::vector<std::string> lines = {kHeader};
  for (int i = 0; i < 400; ++i) lines.push_back(FullLine(i % 10));
  // A sink whose writing takes no time at all: one pump for the whole sheet.
  struct Quick : CellSink {
    void Put(const ReportCell&) override {}
  } quick;
  // The clock stands still through all 400 rows, so just the first run happens and no later one
  // falls due.
  EXPECT_TRUE(BuildSheet(lines, {1, 2, 19}, quick));
  EXPECT_EQ(pumps, 1);
  // A sink that takes 10 ms for each row: a pump every few rows.
  struct Slow : CellSink {
    FakeClock& clock;
    explicit Slow(FakeClock& c) : clock(c) {}
    // Counts a row once, by its first column, and leaves out the period and heading rows, so the
    // 400 services take 4000 ms.
    void Put(const ReportCell& c) override {
      if (c.lcol == 1 && c.lrow > 2) clock.Advance(10);
    }
  } slow(clock);
  pumps = 0;
  EXPECT_TRUE(BuildSheet(lines, {1, 2, 19}, slow));
  // The bounds allow a gap of 20 to 50 ms between runs: at least 80 and at most 201 over the 4000
  // ms. A run after each row would give 400.
  EXPECT_GE(pumps, 400 * 10 / 50);
  EXPECT_LE(pumps, 400 * 10 / 20 + 1);
  // The pump holds a reference to the local counter, so it must be taken out before the test
  // returns, or a later test would write to a variable that is gone.
  pump::SetEventPump({});
}

}  // namespace
