/*
 * Checks the two-way conversion between a ServiceRecord and its line of TAB-ended fields, the
 * partial readings of such a line, the amount texts, and the summary list that carries lines.
 * Expected lines come from a 39-field new-record template or from fixture files. LineToService
 * takes the fields it reads out of the string it is given, and ServiceToLine writes normalised
 * texts back into its record, so the tests work on copies wherever the original is needed again.
 * Partial readings are judged against the whole reading of the same text, whose own results are
 * pinned to literal values in the earlier tests.
 */
#include "suite_data/service_line.h"

#include <gtest/gtest.h>

#include "core/base/win1252.h"
#include "suite_data/service_notes.h"
#include "suite_data/tests/suite_test_support.h"

using ModOstrevo::HasServiceLineLayout;
using ModOstrevo::LineToService;
using ModOstrevo::ServiceToLine;

namespace {

// A TAB ends every field, the last one too, so 39 fields give 39 TABs. Splitting such a line at
// its TABs therefore gives 40 pieces, the last of them empty.
std::string Join(const std::vector<std::string>& fields) {
  std::string s;
  for (const auto& f : fields) s += f + "\t";
  return s;
}

// The fields ServiceToLine writes for an untouched record, used as the template that other tests
// alter. Comments and lambdas here count fields from 1 while the vector counts from 0, so field 27
// is f[26].
std::vector<std::string> NewRecordFields() {
  std::vector<std::string> f(39);
  const std::string zero = "0", noTime = "18991230000000";
  // Fields 8, 14 and 16 are left out on purpose: they stay empty in a new record's line. Field 8
  // is the coverage radius and field 14 the waiting hours, and neither is turned into "0" on
  // writing.
  for (int i : {7, 9, 10, 11, 12, 13, 15, 17, 18}) f[i - 1] = zero;
  for (int i = 20; i <= 24; ++i) f[i - 1] = noTime;
  // Field 25 packs origin, destination and locality with bars between them, so three empty values
  // still leave two bars.
  f[24] = std::string("||");
  // A record without a valid number gets one made of its start date and 998. The zero time falls
  // on 1899-12-30, hence 18991230998.
  f[26] = std::string("18991230998");
  return f;
}

}  // namespace

TEST(ServiceToLine, NewRecordOnAnyPc) {
  ServiceRecord r;
  std::string line = ServiceToLine(r);
  EXPECT_EQ(line, Join(NewRecordFields()));
  // Writing changes the record as well as giving the line: these nine amounts now hold "0" in r
  // itself.
  for (const std::string* a :
       {&r.FinalPrecioMovidaUrbana, &r.FinalKmsAdicionales, &r.FinalPrecioKmAdicional, &r.FinalPrecioPeajes,
        &r.FinalKmsAdicionalesCamino, &r.FinalPrecioKmAdicionalCamino, &r.FinalPrecioHAdicionalDemora,
        &r.FinalPrecioHRescate, &r.FinalPrecioTotal})
    EXPECT_EQ(*a, "0");
  // The waiting hours and the radius are not written back, so they keep the empty text of a new
  // record, unlike the amounts above and the number below.
  EXPECT_EQ(r.FinalHsAdicionalDemora, "");
  EXPECT_EQ(r.FinalRadioCobertura, "");
  EXPECT_EQ(r.Numero, "18991230998");

  ServiceRecord back = LineToService(line);
  // The reading has taken all 39 fields out of the string, so nothing is left of it.
  EXPECT_TRUE(line.empty());
  EXPECT_EQ(back.IDOrigen, "");
  EXPECT_EQ(back.IDDestino, "");
  EXPECT_EQ(back.Localidad, "");
  EXPECT_EQ(back.Numero, "18991230998");
  EXPECT_TRUE(back.HoraInicio.IsZero());
  EXPECT_TRUE(back.HoraFinal.IsZero());
  // Two more fields are "0" here than after the writing: the waiting hours and the rescue hours
  // went out as empty fields, and an empty amount or quantity field reads as "0". The round trip
  // of a new record is therefore not an exact copy.
  for (const std::string* a :
       {&back.FinalPrecioMovidaUrbana, &back.FinalKmsAdicionales, &back.FinalPrecioKmAdicional,
        &back.FinalPrecioPeajes, &back.FinalKmsAdicionalesCamino, &back.FinalPrecioKmAdicionalCamino,
        &back.FinalHsAdicionalDemora, &back.FinalPrecioHAdicionalDemora, &back.FinalHsRescate,
        &back.FinalPrecioHRescate, &back.FinalPrecioTotal})
    EXPECT_EQ(*a, "0");
  EXPECT_EQ(back.FinalRadioCobertura, "");
}

// Empty text is a case of its own and is not read as a line of empty fields: that would give "0"
// in the waiting hours, where a new record has an empty text.
TEST(LineToService, EmptyTextGivesNewRecord) {
  std::string empty;
  EXPECT_EQ(LineToService(empty), ServiceRecord{});
}

TEST(LineToService, RealLineWithEveryField) {
  std::string line = Fixture("line_current.txt");
  ServiceRecord r = LineToService(line);
  EXPECT_TRUE(line.empty());
  EXPECT_EQ(r.CodAutorizacion, "AUT-55821");
  EXPECT_EQ(r.Denunciante, W("Marta Ibáñez"));
  // The bar in Destino stands as "&&" in the line and is turned back by default; the last check of
  // this test reads the same line with that turned off.
  EXPECT_EQ(r.Destino, "Taller Ruiz|Av. del Puerto 12");
  EXPECT_EQ(r.Empresa, "Aseguradora Norte");
  EXPECT_EQ(r.FinalPrecioMovidaUrbana, Dec("45", "5"));
  EXPECT_EQ(r.FinalRadioCobertura, "1");
  EXPECT_EQ(r.FinalPrecioKmAdicional, Dec("0", "85"));
  EXPECT_EQ(r.FinalHsAdicionalDemora, "1");
  EXPECT_EQ(r.FinalPrecioTotal, Dec("76", "9"));
  // The history keeps its "/&&/" marks after reading, whereas the marks in Observaciones become CR
  // LF, as the check of its first 33 characters shows (31 letters and blanks, then the two break
  // characters).
  EXPECT_EQ(r.Historico, W("(P) Llamada 10:32/&&/Móvil asignado 10:40"));
  EXPECT_EQ(r.HoraActivacionInicial, At(2011, 12, 25, 10, 35));
  EXPECT_EQ(r.HoraFinal, At(2011, 12, 25, 11, 30));
  EXPECT_EQ(r.HoraInicio, At(2011, 12, 25, 10, 30));
  EXPECT_EQ(r.HoraLlegada, At(2011, 12, 25, 10, 50));
  EXPECT_EQ(r.HoraPasadoMovil, At(2011, 12, 25, 10, 40));
  EXPECT_EQ(r.IDOrigen, "12");
  EXPECT_EQ(r.IDDestino, "34");
  EXPECT_EQ(r.Localidad, "Valdemoro");
  EXPECT_EQ(r.Movil, "M-07");
  EXPECT_EQ(r.Numero, "20111225007");
  // ServiceNotes is not a field of the line: it is parsed from the text of Observaciones during
  // the reading. Chofer is filled along with it.
  EXPECT_EQ(r.ServiceNotes.Demora, 15);
  EXPECT_TRUE(r.ServiceNotes.Leido);
  EXPECT_EQ(r.ServiceNotes.Gastos, std::vector<std::string>{"Peaje|3,2"});
  EXPECT_EQ(r.ServiceNotes.OdometroFinal, 1100);
  EXPECT_EQ(r.Chofer, "CH-07");
  EXPECT_EQ(r.Observaciones.substr(0, 33), "Cliente espera en la gasolinera\r\n");
  EXPECT_EQ(r.Patente, "1234-BCD");
  EXPECT_EQ(r.TipoServicioFinal, "Remolque en Zona");
  EXPECT_EQ(r.TipoServicioInicial, "Asistencia");
  EXPECT_EQ(r.Vehiculo, W("Seat León"));
  EXPECT_EQ(r.UsuarioCarga, "operador1");
  EXPECT_EQ(r.UsuarioPrecio, "admin");

  // The fixture is loaded again because the first reading emptied the string.
  std::string other = Fixture("line_current.txt");
  EXPECT_EQ(LineToService(other, /*barsFromAmpersands=*/false).Destino, "Taller Ruiz&&Av. del Puerto 12");
}

// The older layout has fewer fields, with the amounts in other places, so the reader must tell the
// layout before it assigns any of them. Both fixtures describe the same service as the current
// one, and the shared values must come out alike.
TEST(LineToService, OlderLayouts) {
  for (const char* name : {"line_older29.txt", "line_older33.txt"}) {
    std::string line = Fixture(name);
    ServiceRecord r = LineToService(line);
    EXPECT_TRUE(line.empty()) << name;
    EXPECT_EQ(r.FinalPrecioHAdicionalDemora, "18") << name;
    EXPECT_EQ(r.FinalKmsAdicionales, "12") << name;
    EXPECT_EQ(r.FinalPrecioKmAdicional, Dec("0", "85")) << name;
    EXPECT_EQ(r.FinalPrecioPeajes, Dec("3", "2")) << name;
    EXPECT_EQ(r.FinalPrecioMovidaUrbana, Dec("45", "5")) << name;
    EXPECT_EQ(r.FinalPrecioTotal, Dec("76", "9")) << name;
    EXPECT_EQ(r.FinalHsAdicionalDemora, "1") << name;
    EXPECT_EQ(r.FinalRadioCobertura, "0") << name;
    // In older lines these three stay empty, where an empty amount field of a current line would
    // read as "0". Code that treats a missing amount and a zero amount alike would hide this
    // difference.
    EXPECT_EQ(r.FinalKmsAdicionalesCamino, "") << name;
    EXPECT_EQ(r.FinalHsRescate, "") << name;
    EXPECT_EQ(r.FinalPrecioHRescate, "") << name;
    EXPECT_EQ(r.HoraActivacionInicial, At(2011, 12, 25, 10, 35)) << name;
    EXPECT_EQ(r.HoraInicio, At(2011, 12, 25, 10, 30)) << name;
    EXPECT_EQ(r.Localidad, "Valdemoro") << name;
    EXPECT_EQ(r.Numero, "20111225007") << name;
    EXPECT_EQ(r.Chofer, "CH-07") << name;
    EXPECT_EQ(r.Vehiculo, W("Seat León")) << name;
  }
  // The users' names are the one difference checked between the two older forms: the shorter line
  // leaves the user empty, the longer one fills it.
  std::string l29 = Fixture("line_older29.txt"), l33 = Fixture("line_older33.txt");
  EXPECT_EQ(LineToService(l29).UsuarioCarga, "");
  EXPECT_EQ(LineToService(l33).UsuarioCarga, "operador1");
}

// The layouts a line of a day file may have: the current one and the older
// one, each with or without the users' names; any other count of fields is
// no service line.
TEST(HasServiceLineLayout, FieldCountsOfBothLayouts) {
  ServiceRecord r;
  const std::string current = ServiceToLine(r);
  // Keeps the first given number of fields together with the TAB that ends the last of them. The
  // line must hold that many TABs: a failed find gives npos, npos + 1 is 0, and the search would
  // start over from the beginning.
  auto cutAfter = [](const std::string& line, int fields) {
    size_t p = 0;
    for (int i = 0; i < fields; ++i) p = line.find('\t', p) + 1;
    return line.substr(0, p);
  };
  // What counts is the number of TABs, not the text after the last one: 5000 characters behind the
  // final TAB still make a service line. Of the counts tried, 39 and 35 pass for the current
  // layout, while 37, 38 and 40 fail. The last case has 39 + 4096 = 4135 TABs; a count that
  // wrapped at 256 would arrive at 39 again and wrongly accept it.
  struct Case {
    const char* what;
    std::string line;
    bool service;
  } cases[] = {
      {"current", current, true},
      {"current without the users", cutAfter(current, 35), true},
      {"older", Fixture("line_older29.txt"), true},
      {"older with the users", Fixture("line_older33.txt"), true},
      {"a field short", cutAfter(current, 38), false},
      {"a field more", current + "x\t", false},
      {"cut inside the users", cutAfter(current, 37), false},
      {"cut after the company", cutAfter(current, 6) + "Tres", false},
      {"no TAB", "basura", false},
      {"empty", "", false},
      // TABs counted in runs far longer than a line: none is lost.
      {"long fields", std::string(5000, 'x') + current + std::string(5000, 'y'), true},
      {"4096 TABs more", current + std::string(4096, '\t'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(HasServiceLineLayout(c.line), c.service) << c.what;
}

TEST(LineToService, FieldEdgeCases) {
  // Replaces one field, counted from 1, in the new-record line. The other 38 stay valid, so a
  // wrong result points to the field under test.
  auto withField = [](int n, const std::string& value) {
    std::vector<std::string> f = NewRecordFields();
    f[n - 1] = value;
    return Join(f);
  };
  // Field 25 is split when it has exactly three parts. With one, two or four parts the whole text
  // goes to Localidad and both ids become "----", so "12|Centro" does not lose its "12". Three
  // empty parts are still three parts and give empty ids, not dashes.
  struct ZoneCase {
    std::string field, origen, destino, localidad;
  } zones[] = {
      {"12|34|Centro", "12", "34", "Centro"},
      {"12|Centro", "----", "----", "12|Centro"},
      {"a|b|c|d", "----", "----", "a|b|c|d"},
      {"Centro", "----", "----", "Centro"},
      {"||", "", "", ""},
  };
  for (const auto& z : zones) {
    std::string line = withField(25, z.field);
    ServiceRecord r = LineToService(line);
    EXPECT_EQ(r.IDOrigen, z.origen) << z.field;
    EXPECT_EQ(r.IDDestino, z.destino) << z.field;
    EXPECT_EQ(r.Localidad, z.localidad) << z.field;
  }

  // A start time may come as fourteen digits, as twelve digits with a two-digit year, or as
  // day/month/year with hours and minutes. Anything else gives the zero time and no error. The
  // right length is not enough, as the twelve letters show.
  struct TimeCase {
    std::string field;
    DateTime expected;
  } times[] = {
      {"20111225103000", At(2011, 12, 25, 10, 30)},
      {"111225103000", At(2011, 12, 25, 10, 30)},
      {"25/12/2011 10:30", At(2011, 12, 25, 10, 30)},
      {"", DateTime()},
      {"18991230000000", DateTime()},
      {"abcdefghijkl", DateTime()},  // 12 characters that are no stamp
  };
  for (const auto& t : times) {
    std::string line = withField(22, t.field);
    EXPECT_EQ(LineToService(line).HoraInicio, t.expected) << t.field;
  }

  // A number is kept if it is exactly eleven digits. Ten or twelve digits, a letter among them, or
  // no text at all give the start date followed by 998: with the start on 2011-12-25, "7" becomes
  // 20111225998.
  struct NumberCase {
    std::string field, expected;
  } numbers[] = {
      {"20111225007", "20111225007"},  {"7", "20111225998"},           {"", "20111225998"},
      {"201112250071", "20111225998"}, {"2011122500A", "20111225998"}, {"2011122500", "20111225998"},
  };
  for (const auto& n : numbers) {
    // The replacement number depends on the start time in field 22, so two fields must be set here
    // and withField, which sets one, does not do.
    std::vector<std::string> f = NewRecordFields();
    f[21] = "20111225103000";
    f[26] = n.field;
    std::string line = Join(f);
    EXPECT_EQ(LineToService(line).Numero, n.expected) << n.field;
  }

  // The marks are turned into line breaks in the text, and the notes are found in it as separate
  // entries, one for each line.
  std::string notes = withField(28, "Demora: 15/&&/Leido: SI/&&/");
  ServiceRecord r = LineToService(notes);
  EXPECT_EQ(r.Observaciones, "Demora: 15\r\nLeido: SI\r\n");
  EXPECT_EQ(r.ServiceNotes.Demora, 15);
  EXPECT_TRUE(r.ServiceNotes.Leido);

  // Point and comma are both accepted as the decimal sign and trailing zeros are dropped, so
  // "12.50" and "12,50" agree. A text with both signs, such as "1.234,50", is not read as a
  // grouped number but gives "0". Fields 7 and 14 must follow the same rules, though only the
  // first is also normalised in the record on writing.
  struct AmountCase {
    std::string field, expected;
  } amounts[] = {
      {"12.50", Dec("12", "5")}, {"12,50", Dec("12", "5")}, {"00.00", "0"}, {"1.234,50", "0"}, {"", "0"},
      {"-3.1", Dec("-3", "1")},
  };
  for (const auto& a : amounts) {
    std::string line = withField(7, a.field);
    EXPECT_EQ(LineToService(line).FinalPrecioMovidaUrbana, a.expected) << a.field;
    // The string can be filled again at once, since the previous reading emptied it.
    line = withField(14, a.field);
    EXPECT_EQ(LineToService(line).FinalHsAdicionalDemora, a.expected) << a.field;
  }
  // The radius is kept as text: as an amount it would have lost its last zero.
  std::string radius = withField(8, "1.50");
  EXPECT_EQ(LineToService(radius).FinalRadioCobertura, "1.50");
}

TEST(LineToService, ShortAndUnterminatedLines) {
  std::vector<std::string> f = NewRecordFields();
  // Field 36 is the first of the four users' fields and field 39 the last. A line of 35 fields
  // ends just before them and must be read without them, even though these values are set in the
  // template.
  f[35] = "carga";
  f[38] = "precio";
  std::vector<std::string> first35(f.begin(), f.begin() + 35);
  std::string line35 = Join(first35);
  ServiceRecord r35 = LineToService(line35);
  EXPECT_EQ(r35.UsuarioCarga, "");
  EXPECT_TRUE(line35.empty());

  std::string line39 = Join(f);
  // A field counts as complete when its TAB is there. Without the last TAB the reader leaves
  // "precio" in the string and the user of the price empty, while field 36, which has its TAB, is
  // read as usual.
  line39.pop_back();  // no final TAB
  ServiceRecord r39 = LineToService(line39);
  EXPECT_EQ(r39.UsuarioCarga, "carga");
  EXPECT_EQ(r39.UsuarioPrecio, "");
  EXPECT_EQ(line39, "precio");
}

TEST(ServiceToLine, WriteBacksAndNotesWin) {
  ServiceRecord r;
  // The line and the record get different texts. In both the line break becomes "/&&/", but the
  // TAB is dropped from the line alone and remains in the record's Observaciones.
  r.Observaciones = "a\r\nb\tc";
  r.Historico = "uno\r\ndos";
  std::string line = ServiceToLine(r);
  std::vector<std::string> f = Fields(line);
  EXPECT_EQ(f[27], "a/&&/bc");
  EXPECT_EQ(f[18], "uno/&&/dos");
  EXPECT_EQ(r.Observaciones, "a/&&/b\tc");
  EXPECT_EQ(r.Historico, "uno/&&/dos");

  ServiceRecord d;
  d.Observaciones = "Demora: 15\r\n";
  // The parsed notes are changed to 30 while the text still says 15. Writing parses the text
  // again, so 30 is lost: a change of a note has to be made in Observaciones to last.
  d.ServiceNotes = ModOstrevo::ParseNotes(d.Observaciones);
  d.ServiceNotes.Demora = 30;
  ServiceToLine(d);
  EXPECT_EQ(d.ServiceNotes.Demora, 15);
}

// A TAB inside a value would end its field early and push all later fields one place on, and a
// line break would split the line in a file. Outside Observaciones a TAB becomes a blank. Breaks
// become "/&&/" in the location, the history and the user's name, but a blank in Destino.
TEST(ServiceToLine, SeparatorsInsideFieldsKeepEveryFieldInPlace) {
  ServiceRecord r;
  r.Denunciante = "Ana\tPaz";
  r.Ubicacion = "Km 3\r\nSalida 2";
  r.Destino = "Taller\nNorte";
  r.Historico = "a\tb\rc";
  r.Movil = "M\t1";
  r.UsuarioPrecio = "admin\r\n";
  std::string line = ServiceToLine(r);
  std::vector<std::string> f = Fields(line);
  // 39 fields and the empty piece after the last TAB. The check is an ASSERT because f[39] below
  // would otherwise be read past the end.
  ASSERT_EQ(f.size(), 40u);
  EXPECT_EQ(f[39], "");
  EXPECT_EQ(line.find('\r'), std::string::npos);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  ServiceRecord back = LineToService(line);
  EXPECT_EQ(back.Denunciante, "Ana Paz");
  EXPECT_EQ(back.Ubicacion, "Km 3/&&/Salida 2");
  EXPECT_EQ(back.Destino, "Taller Norte");
  EXPECT_EQ(back.Historico, "a b/&&/c");
  EXPECT_EQ(back.Movil, "M 1");
  EXPECT_EQ(back.UsuarioPrecio, "admin/&&/");
  EXPECT_EQ(back.Numero, "18991230998");
}

// The line of a record that is only listed: what ServiceToLine writes,
// byte for byte, with the record left as it was.
TEST(ServiceLineOf, GivesTheWrittenLineAndLeavesTheRecord) {
  // The vector gets its full size at once and does not grow afterwards, so the references taken
  // into it below stay valid. Record 0 is left as new.
  std::vector<ServiceRecord> records(6);
  std::string fixture = Fixture("line_current.txt");
  records[1] = LineToService(fixture);
  ServiceRecord& breaks = records[2];  // every form of line break and TAB
  // The literal is broken after \xb7 because C is a hexadecimal digit: written in one piece, the
  // escape would run on into "Chofer".
  breaks.Observaciones =
      "Hola\r\nDemora: 15\rGasto.Peaje: 3,5\n\xb7"
      "Chofer: Ana\t/&&/Leido: SI\r\n\r";
  breaks.Historico = "a\r\n\r\nb\tc\r";
  breaks.Destino = "Taller\r\nNorte|2";
  breaks.Ubicacion = "Km\t3\n";
  breaks.Numero = "7";
  breaks.HoraInicio = DateTime::FromParts(2011, 12, 25, 10, 30, 0);
  // Values that writing normalises or replaces: a comma amount, blanks around an amount, a text
  // that is no number, and hours that look like a time stamp. The listing must give their written
  // form and yet leave these texts in the record.
  ServiceRecord& amounts = records[3];  // amounts and a number as typed
  amounts.FinalPrecioTotal = "48,70";
  amounts.FinalPrecioPeajes = " 3.2 ";
  amounts.FinalKmsAdicionales = "abc";
  amounts.FinalHsAdicionalDemora = "20111225103000";
  amounts.Numero = "20111225998";
  amounts.IDOrigen = "12";
  amounts.IDDestino = "34";
  amounts.Localidad = "Valde\tmoro";
  // Held notes of 30 against a text of 15: ServiceToLine would set the held value back to 15, but
  // the listing must leave it at 30.
  ServiceRecord& notes = records[4];  // notes held apart from their text
  notes.Observaciones = "Demora: 15\r\n";
  notes.ServiceNotes = ModOstrevo::ParseNotes(notes.Observaciones);
  notes.ServiceNotes.Demora = 30;
  ServiceRecord& tabs = records[5];  // TABs far past a line's usual length
  tabs.Historico = std::string(4096, '\t');
  tabs.Ubicacion = std::string(3000, 'u');
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    const ServiceRecord before = records[i];
    const std::string listed = ModOstrevo::ServiceLineOf(records[i]);
    EXPECT_EQ(records[i], before);
    // ServiceToLine works on a copy because it changes its record; done on the element itself, it
    // would spoil the comparison for whoever reads it later.
    ServiceRecord written = records[i];
    EXPECT_EQ(listed, ServiceToLine(written));
  }
  // Each TAB of the history is replaced by one blank, so its length stays 4096 and the location is
  // still found in field 34.
  const std::vector<std::string> f = Fields(ModOstrevo::ServiceLineOf(tabs));
  ASSERT_EQ(f.size(), 40u);
  EXPECT_EQ(f[18], std::string(4096, ' '));
  EXPECT_EQ(f[33], std::string(3000, 'u'));
}

TEST(ServiceLineRoundTrip, WrittenRecordReadsBack) {
  std::string fixture = Fixture("line_current.txt");
  ServiceRecord r = LineToService(fixture);
  // Writing may change the record it is given, so r is kept apart as the record first read.
  ServiceRecord copy = r;
  std::string line = ServiceToLine(copy);
  std::string again = line;
  ServiceRecord back = LineToService(again);
  // What the writer normalised in place is what the reader gives back; the
  // reader turns the notes' "/&&/" into line breaks.
  copy.Observaciones = AddsCore::Var_Translate(copy.Observaciones, "/&&/", "\r\n");
  // The first comparison allows for what writing normalised; the second is stricter and shows that
  // nothing of the fixture's record changed on the way out and back. Writing the result again must
  // then give the same line to the byte.
  EXPECT_EQ(back, copy);
  EXPECT_EQ(back, r);
  EXPECT_EQ(ServiceToLine(back), line);
}

// Hours of twelve or fourteen digits could pass for a time stamp in field 14, so they are written
// with a plus sign in front, which reading removes: 201112251035 goes out as +201112251035 and
// comes back without the sign. Texts with slashes or colons are written as "0". Ordinary amounts
// go out as typed and are normalised on reading, so "00.00" comes back as "0".
TEST(ServiceToLine, WaitingHoursNeverReadAsTheTimeOfAnOlderLine) {
  struct Case {
    std::string held;     // FinalHsAdicionalDemora of the record written
    std::string written;  // field 14 of the line
    std::string read;     // FinalHsAdicionalDemora read back
  } cases[] = {
      {"+201112251035", "+201112251035", "201112251035"},
      // What the reader made of the text above, written again.
      {"201112251035", "+201112251035", "201112251035"},
      {"20111225103000", "+20111225103000", "20111225103000"},
      {"25/12/2011", "0", "0"},
      {"10:30:00", "0", "0"},
      {"\t10:30:00", "0", "0"},
      {"1,5", "1,5", Dec("1", "5")},
      {"00.00", "00.00", "0"},
      {"", "", "0"},
  };
  for (const auto& c : cases) {
    ServiceRecord r;
    r.FinalHsAdicionalDemora = c.held;
    // The other fields are set so that a line taken for the wrong layout would show: their values
    // would come back changed or in other places.
    r.FinalRadioCobertura = "1";
    r.FinalPrecioTotal = "12.5";
    r.Historico = "Llamada";
    r.Numero = "20111225007";
    r.Patente = "1234-BCD";
    std::string line = ServiceToLine(r);
    EXPECT_EQ(Fields(line)[13], c.written) << c.held;
    std::string copy = line;
    ServiceRecord back = LineToService(copy);
    EXPECT_EQ(back.FinalHsAdicionalDemora, c.read) << c.held;
    EXPECT_EQ(back.FinalRadioCobertura, "1") << c.held;
    EXPECT_EQ(back.FinalPrecioTotal, Dec("12", "5")) << c.held;
    EXPECT_EQ(back.Historico, "Llamada") << c.held;
    EXPECT_EQ(back.Numero, "20111225007") << c.held;
    EXPECT_EQ(back.Patente, "1234-BCD") << c.held;
    // The record's own text is not changed, and a second round stays put.
    EXPECT_EQ(r.FinalHsAdicionalDemora, c.held);
    // The second writing starts from the record read back, which no longer has the plus sign, so
    // the writer must add it anew.
    std::string again = ServiceToLine(back);
    copy = again;
    EXPECT_EQ(LineToService(copy).FinalHsAdicionalDemora, c.read) << c.held;
  }
}

TEST(SummaryList, HeaderAndLines) {
  // The header holds the three times, three texts and the number of lines, parted by TABs and
  // ended by CR LF; each service line follows on a row of its own. The TAB in the company's name
  // becomes a blank, since otherwise the mobile and the count would move one field on.
  DateTime gen = At(2012, 1, 5, 9, 15, 30), from = At(2011, 12, 1), to = At(2011, 12, 31);
  std::string text =
      ModOstrevo::SummaryListText(gen, from, to, "Aseguradora\tNorte", "", "M-07", {"L1\t", "L2\t"});
  EXPECT_EQ(
      text,
      "20120105091530\t20111201000000\t20111231000000\tAseguradora Norte\t\tM-07\t2\r\nL1\t\r\nL2\t\r\n");
  ModOstrevo::SummaryList list = ModOstrevo::ParseSummaryList(text);
  EXPECT_EQ(list.generated, gen);
  EXPECT_EQ(list.periodStart, from);
  EXPECT_EQ(list.periodEnd, to);
  EXPECT_EQ(list.company, "Aseguradora Norte");
  EXPECT_EQ(list.mobile, "M-07");
  EXPECT_EQ(list.count, "2");
  // The lines come back without CR LF but with their final TAB, which reading a service line needs
  // in order to take its last field.
  EXPECT_EQ(list.lines, (std::vector<std::string>{"L1\t", "L2\t"}));

  // A list without services still has its full header, with empty texts and a count of "0".
  std::string none = ModOstrevo::SummaryListText(gen, from, to, "", "", "", {});
  EXPECT_EQ(none, "20120105091530\t20111201000000\t20111231000000\t\t\t\t0\r\n");
  ModOstrevo::SummaryList empty = ModOstrevo::ParseSummaryList(none);
  EXPECT_EQ(empty.count, "0");
  EXPECT_TRUE(empty.lines.empty());
  EXPECT_TRUE(ModOstrevo::ParseSummaryList("").lines.empty());
}

TEST(NormalizeAmount, GivesWhatReadingAndWritingTheAmountGives) {
  // Texts already in amount form are handed back as they are; every other
  // text is read and written again.  Both ways must agree on every text.
  const std::string sep = AddsCore::Win_LocaleDecimalSeparator();
  // The list holds what a shortcut could get wrong: signs on zero, leading and trailing zeros,
  // blanks, lone signs, two separators, four and five decimals, and whole parts of fourteen digits
  // and more. The wanted result is computed by the slow way below, so new texts can be added
  // without working it out by hand.
  std::vector<std::string> texts = {
      "",
      "0",
      "-0",
      "00",
      "00.00",
      "00,00",
      "-00,0",
      " 0 ",
      ".",
      ",",
      "-",
      "0.0.0",
      "5",
      "-5",
      "05",
      "150",
      "12.5",
      "12,5",
      "12.50",
      "12,50",
      "-0.5",
      "-0,5",
      "0.0001",
      "0,0001",
      "0.00001",
      "1.23456",
      "99999999999999",
      "999999999999999",
      "9999999999999999999",
      "1.234,50",
      "1,234.50",
      "12 ",
      " 12",
      "1e3",
      "abc",
      "12a",
      "+12",
      "+0",
      "0.10",
      "0,10",
      "1" + sep + "2345",
      "10" + sep + "0",
  };
  // Crosses five whole parts with six fractions and both separators, 60 texts in all. An empty
  // fraction adds no separator, so each whole part alone occurs twice, which does no harm.
  for (const char* whole : {"0", "7", "-7", "120", "-120"})
    for (const char* frac : {"", "1", "25", "250", "1234", "12340"})
      for (const std::string& s : {std::string("."), std::string(",")})
        texts.push_back(std::string(whole) + (*frac ? s + frac : ""));
  // Here the machine's own separator is always added, even before an empty fraction, so texts
  // ending in a separator and the separator alone are covered too.
  for (const char* whole : {"", "12345678901234", "123456789012345", "00012"})
    for (const char* frac : {"", "9999", "99999", "0001"})
      for (const char* sign : {"", "-"}) texts.push_back(std::string(sign) + whole + sep + frac);
  for (const std::string& t : texts) {
    std::string copy = t;
    EXPECT_EQ(ModOstrevo::NormalizeAmount(t),
              AddsCore::Var_CurrencyToString(AddsCore::Var_StringToCurrency(copy)))
        << "'" << t << "'";
    // A reader of the amount text gets what its reading at once gives.
    std::string room;
    // room is declared outside the call so that a text built in it still stands while ReadAmount
    // reads it.
    const std::optional<Currency> read = AddsCore::ReadAmount(ModOstrevo::AmountTextOf(t, room));
    const std::optional<Currency> atOnce = ModOstrevo::LineAmount(t);
    // Both ways must also agree on which texts are no amount. The values are compared after that,
    // and just when both exist, because an empty optional must not be dereferenced.
    EXPECT_EQ(atOnce.has_value(), read.has_value()) << "'" << t << "'";
    if (atOnce && read) {
      EXPECT_EQ(atOnce->Raw(), read->Raw()) << "'" << t << "'";
    }
  }
}

// Every field is cut where its TAB stands, wherever that falls in the line
// (the TABs are found sixteen bytes a step), and a line of more TABs than
// a reading keeps places for is cut as a short one: what follows the
// fields read stays in the line, to the byte.
TEST(LineToService, FieldsAreCutWhereverTheirTabsFallAndTheRestStays) {
  // Twenty lengths of the second field move the TAB that ends it through every position of a
  // sixteen-byte step and on into the next one.
  for (size_t shift = 0; shift < 20; ++shift) {
    std::vector<std::string> f = NewRecordFields();
    f[1] = std::string(shift, 'd');              // Denunciante: moves every TAB after it
    f[4] = "AUT" + std::string(shift % 7, '-');  // CodAutorizacion
    f[34] = "Ubicacion " + std::to_string(shift);
    f[35] = "carga";
    // The lines have 39, 40, 69 and 139 TABs. The rest always ends in text without a TAB, which
    // must stay in the string along with the surplus fields.
    for (const size_t extra : {0, 1, 30, 100}) {
      std::string rest;
      for (size_t i = 0; i < extra; ++i) rest += "x" + std::to_string(i) + "\t";
      rest += "sin tab";
      std::string line = Join(f) + rest;
      const ServiceRecord r = LineToService(line);
      EXPECT_EQ(r.Denunciante, f[2]) << shift << " " << extra;
      EXPECT_EQ(r.CodAutorizacion, f[0]) << shift << " " << extra;
      EXPECT_EQ(r.Ubicacion, f[33]) << shift << " " << extra;
      EXPECT_EQ(r.UsuarioCarga, "carga") << shift << " " << extra;
      EXPECT_EQ(r.Numero, "18991230998") << shift << " " << extra;
      EXPECT_EQ(line, rest) << shift << " " << extra;
    }
  }
  // A line of nothing but TABs, more than a reading keeps places for.
  std::string tabs(200, '\t');
  // Reading does not refuse a line with too many TABs, as HasServiceLineLayout does. It takes 39
  // fields, here all empty, and leaves the other 161 TABs.
  EXPECT_EQ(LineToService(tabs).UsuarioPrecio, "");
  EXPECT_EQ(tabs, std::string(200 - 39, '\t'));
}

namespace {

// Field sets as readers of the lines use them, every field among them.
std::vector<ModOstrevo::ServiceFieldSet> ReadersFieldSets() {
  using Id = ModOstrevo::ServiceFieldId;
  // The empty set checks that nothing is read unasked. One set has Numero without HoraInicio,
  // another has both, because a replacement number needs the start date whether or not the caller
  // asked for it.
  return {
      ModOstrevo::FieldSet({}),
      ModOstrevo::FieldSet(
          {Id::CodAutorizacion, Id::HoraInicio, Id::HoraPasadoMovil, Id::HoraLlegada, Id::HoraFinal}),
      ModOstrevo::FieldSet({Id::Numero, Id::Titular, Id::FinalPrecioTotal, Id::Patente}),
      ModOstrevo::FieldSet({Id::HoraInicio, Id::Numero, Id::FinalPrecioTotal}),
      ModOstrevo::FieldSet({Id::Localidad, Id::Destino, Id::Observaciones, Id::UsuarioPrecio}),
      ModOstrevo::ServiceFieldSet().set(),  // every field
  };
}

// Lines of both layouts, with and without users' names, cut short, with
// TABs to spare and with none; each with its name.
std::vector<std::pair<std::string, std::string>> LinesOfEveryForm() {
  // Its number is replaced on reading by 20111225998, so a partial reading that took the number
  // without looking at the start time would be caught.
  std::vector<std::string> placeholder = NewRecordFields();
  placeholder[21] = "20111225103000";  // a start time, and a number that is no number
  placeholder[26] = "abc";
  placeholder[35] = "carga";
  // The names do more than label failures: tests below take a line for the older layout when its
  // name begins with "line_older", so a new entry must keep to that. "long" has 39 + 80 = 119
  // TABs, and "short" ends before the start time in field 22.
  return {
      {"line_current.txt", Fixture("line_current.txt")},
      {"line_older29.txt", Fixture("line_older29.txt")},
      {"line_older33.txt", Fixture("line_older33.txt")},
      {"placeholder", Join(placeholder)},
      {"short", Join(std::vector<std::string>(placeholder.begin(), placeholder.begin() + 20))},
      {"no users", Join(std::vector<std::string>(placeholder.begin(), placeholder.begin() + 35)) + "resto"},
      {"one user", Join(std::vector<std::string>(placeholder.begin(), placeholder.begin() + 36))},
      {"long", Join(placeholder) + std::string(80, '\t') + "resto"},
      {"no tab", "20111225103000"},
  };
}

}  // namespace

// A reading of a few fields gives each of them as the whole reading does,
// and leaves the others as a new record has them (but for the amounts of
// an older line).
TEST(LineToService, AFieldSetReadsItsFieldsAsTheWholeReading) {
  using Id = ModOstrevo::ServiceFieldId;
  const std::vector<ModOstrevo::ServiceFieldSet> sets = ReadersFieldSets();
  const std::vector<std::pair<std::string, std::string>> lines = LinesOfEveryForm();
  const std::vector<const ModOstrevo::ServiceField*>& fields = ModOstrevo::LineFields();
  for (const auto& [name, text] : lines) {
    for (size_t k = 0; k < sets.size(); ++k) {
      const ModOstrevo::ServiceFieldSet& set = sets[k];
      // LineToService empties its argument, so it gets a copy; ReadServiceLine reads text, which
      // is const here, and leaves it whole for the next set.
      std::string whole = text;
      const ServiceRecord all = LineToService(whole, true, true);
      ServiceRecord part;
      ModOstrevo::ReadServiceLine(text, true, true, set, part);
      const ServiceRecord fresh;
      for (const ModOstrevo::ServiceField* f : fields) {
        // Asking for the number also fills the start time, from which a replacement number is
        // made.
        const bool wanted = set.test(static_cast<size_t>(f->id)) ||
                            (f->id == Id::HoraInicio && set.test(static_cast<size_t>(Id::Numero)));
        // Amounts, quantities and the radius of an older line are filled whatever the set says, so
        // they are expected as in the whole reading.
        const bool olderAmount =
            name.rfind("line_older", 0) == 0 &&
            (f->kind == ModOstrevo::FieldKind::Amount || f->kind == ModOstrevo::FieldKind::Quantity ||
             f->id == Id::FinalRadioCobertura);
        const ServiceRecord& expected = wanted || olderAmount ? all : fresh;
        // A field is held either as a time or as a text, and its time member pointer is null in
        // the second case, so it must be tested before use.
        if (f->time)
          EXPECT_EQ(part.*f->time, expected.*f->time) << name << " set " << k << " " << f->name;
        else
          EXPECT_EQ(part.*f->text, expected.*f->text) << name << " set " << k << " " << f->name;
      }
      // The parsed notes and the driver come from Observaciones and are compared apart from the
      // field loop; without that field in the set they must stay as in a new record.
      const bool notes = set.test(static_cast<size_t>(Id::Observaciones));
      EXPECT_EQ(part.ServiceNotes, notes ? all.ServiceNotes : fresh.ServiceNotes) << name << " set " << k;
      EXPECT_EQ(part.Chofer, notes ? all.Chofer : fresh.Chofer) << name << " set " << k;
      // Both zone ids are packed in the same field as the locality, so they are read or left out
      // together with it.
      const bool zones = set.test(static_cast<size_t>(Id::Localidad));
      EXPECT_EQ(part.IDOrigen, zones ? all.IDOrigen : fresh.IDOrigen) << name << " set " << k;
      EXPECT_EQ(part.IDDestino, zones ? all.IDDestino : fresh.IDDestino) << name << " set " << k;
    }
  }
}

// The texts of the fields read as they stand are where the whole reading
// finds them, in every form of line: each text field is the record's, and
// each time reads as the record's.
TEST(LineToService, FieldTextsAreTheTextsTheWholeReadingTakes) {
  using Id = ModOstrevo::ServiceFieldId;
  std::vector<Id> ids;
  // Fields that reading transforms, such as amounts, are left out, because their text in the line
  // need not equal the text in the record.
  for (const ModOstrevo::ServiceField* f : ModOstrevo::LineFields())
    if (f->time || ModOstrevo::ReadsAsItStands(*f)) ids.push_back(f->id);
  // Guards against a pass with nothing tested: if the selection came out nearly empty, the loops
  // below would hardly compare a thing.
  ASSERT_GT(ids.size(), 20u);
  std::vector<std::pair<std::string, std::string>> lines = LinesOfEveryForm();
  lines.push_back({"empty", ""});
  for (const auto& [name, text] : lines) {
    std::string whole = text;
    const ServiceRecord all = text.empty() ? ServiceRecord() : LineToService(whole, true, true);
    // The views start with a marker text, so an entry the reading failed to set, for instance for
    // a field the line does not reach, would show up as "untouched".
    std::vector<std::string_view> texts(ids.size(), "untouched");
    ModOstrevo::ReadServiceTexts(text, ids, texts);
    for (size_t i = 0; i < ids.size(); ++i) {
      const ModOstrevo::ServiceField& f = ModOstrevo::Field(ids[i]);
      if (f.time)
        EXPECT_EQ(ModOstrevo::LineTime(texts[i]), all.*f.time) << name << " " << f.name;
      else
        EXPECT_EQ(texts[i], all.*f.text) << name << " " << f.name;
    }
    // Read together with a set of fields into a record kept from another
    // line: the same texts, and the set's fields as the whole reading has
    // them.
    for (const ModOstrevo::ServiceFieldSet& set : ReadersFieldSets()) {
      // The record is filled anew from the full fixture for every set, so a value left over from
      // it would be seen where the tested line has an empty or missing field.
      std::string other = Fixture("line_current.txt");
      ServiceRecord kept = LineToService(other, true, true);
      std::vector<std::string_view> together(ids.size(), "untouched");
      ModOstrevo::LineReading(set, ids).Read(text, true, true, kept, together);
      EXPECT_EQ(together, texts) << name;
      for (const ModOstrevo::ServiceField* f : ModOstrevo::LineFields()) {
        // Fields outside the set may still hold the values of the earlier line, so no promise is
        // checked for them.
        if (!set.test(static_cast<size_t>(f->id))) continue;
        if (f->time)
          EXPECT_EQ(kept.*f->time, all.*f->time) << name << " " << f->name;
        else
          EXPECT_EQ(kept.*f->text, all.*f->text) << name << " " << f->name;
      }
    }
  }
}

// A reading of a list gives an amount's text as the line holds it: in a
// line of the current layout its amount text is the record's, and a line
// of the older layout is told, its amounts read into the record.
TEST(LineToService, AListsReadingGivesAmountTextsAndTellsAnOlderLine) {
  std::vector<ModOstrevo::ServiceFieldId> ids;
  for (const ModOstrevo::ServiceField* f : ModOstrevo::LineFields())
    if (f->kind == ModOstrevo::FieldKind::Amount || f->kind == ModOstrevo::FieldKind::Quantity)
      ids.push_back(f->id);
  // The nine amounts and the two hour quantities. The exact number makes the test fail when a
  // field changes its kind, so that its handling here is looked at again.
  ASSERT_EQ(ids.size(), 11u);
  std::vector<std::pair<std::string, std::string>> lines = LinesOfEveryForm();
  lines.push_back({"empty", ""});
  // The set is empty, so in a current line the amounts are asked for through their texts alone.
  // One reading object serves all the lines.
  const ModOstrevo::LineReading reading(ModOstrevo::ServiceFieldSet(), ids);
  std::string other = Fixture("line_current.txt");
  ServiceRecord kept = LineToService(other, true, true);
  for (const auto& [name, text] : lines) {
    std::string whole = text;
    const ServiceRecord all = text.empty() ? ServiceRecord() : LineToService(whole, true, true);
    std::vector<std::string_view> texts(ids.size(), "untouched");
    // The result tells the caller where to look: true means an older line, whose amounts are in
    // the record, and false means that the texts hold them.
    const bool older = reading.Read(text, true, true, kept, texts);
    EXPECT_EQ(older, name.rfind("line_older", 0) == 0) << name;
    for (size_t i = 0; i < ids.size(); ++i) {
      const ModOstrevo::ServiceField& f = ModOstrevo::Field(ids[i]);
      std::string room;
      if (older) {
        EXPECT_EQ(kept.*f.text, all.*f.text) << name << " " << f.name;
      } else if (!text.empty()) {
        // The text is as the line holds it, say "12.50", and AmountTextOf brings it to the form
        // the whole reading puts in the record. Empty text is skipped: it gives a new record, not
        // a line of empty amounts.
        EXPECT_EQ(ModOstrevo::AmountTextOf(texts[i], room), all.*f.text) << name << " " << f.name;
      }
    }
  }
}

// A reader of a list keeps one record for all its lines: each line's fields
// of the set are that line's, whatever the lines before it held (a line
// with users' names before one without them, an empty line among them).
TEST(LineToService, ARecordKeptFromLineToLineHoldsEachLinesFieldsOfTheSet) {
  using Id = ModOstrevo::ServiceFieldId;
  const std::vector<ModOstrevo::ServiceFieldSet> sets = ReadersFieldSets();
  const std::vector<std::pair<std::string, std::string>> lines = LinesOfEveryForm();
  // Each line after each other one, and after an empty line.
  std::vector<std::pair<std::string, std::string>> order;
  // With nine lines, each round gives nine pairs and one empty line, 19 readings, so every set
  // goes through 171. Each line also follows itself.
  for (const auto& before : lines) {
    for (const auto& line : lines) {
      order.push_back(before);
      order.push_back(line);
    }
    order.push_back({"empty", ""});
  }
  const std::vector<const ModOstrevo::ServiceField*>& fields = ModOstrevo::LineFields();
  for (size_t k = 0; k < sets.size(); ++k) {
    const ModOstrevo::ServiceFieldSet& set = sets[k];
    // Declared outside the line loop on purpose: it carries the values of one line into the
    // reading of the next, which is the case under test.
    ServiceRecord kept;
    for (const auto& [name, text] : order) {
      ModOstrevo::ReadServiceLine(text, true, true, set, kept);
      std::string whole = text;
      // The expected values come from a reading into a new record, so they cannot hold anything
      // from earlier lines.
      const ServiceRecord all = text.empty() ? ServiceRecord() : LineToService(whole, true, true);
      for (const ModOstrevo::ServiceField* f : fields) {
        if (!set.test(static_cast<size_t>(f->id))) continue;
        if (f->time)
          EXPECT_EQ(kept.*f->time, all.*f->time) << name << " set " << k << " " << f->name;
        else
          EXPECT_EQ(kept.*f->text, all.*f->text) << name << " set " << k << " " << f->name;
      }
      // Notes must be replaced as a whole, not added to: a line without notes has to clear those
      // of the line before it. The same goes for the driver and, below, for the zone ids.
      if (set.test(static_cast<size_t>(Id::Observaciones))) {
        EXPECT_EQ(kept.ServiceNotes, all.ServiceNotes) << name << " set " << k;
        EXPECT_EQ(kept.Chofer, all.Chofer) << name << " set " << k;
      }
      if (set.test(static_cast<size_t>(Id::Localidad))) {
        EXPECT_EQ(kept.IDOrigen, all.IDOrigen) << name << " set " << k;
        EXPECT_EQ(kept.IDDestino, all.IDDestino) << name << " set " << k;
      }
    }
  }
}
