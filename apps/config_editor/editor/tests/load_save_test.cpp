// Travesol.ini as the editor shows it and writes it back: the editor's
// values for absent keys, empty keys, present keys, and a save that changes
// only the editor's own keys.
#include <gtest/gtest.h>

#include <QListWidget>
#include <cstdio>
#include <filesystem>

#include "apps/config_editor/editor/tests/tessardo_test_support.h"
#include "test_support/file_events.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/base/message_box.h"

namespace {

// The order matters: the tests compare it with the rows on show and also number the saved keys
// from it, so "Cancelado por Error" is Servicio Final 1.
const std::vector<std::string> kFinales = {"Cancelado por Error", "Mov. Grua c/Cargo", "Mov. Grua s/Cargo",
                                           "Puesta en Marcha",    "Remolque en Zona",  "Remolque F/de Zona",
                                           "UML no reparo"};
// The twelve colours shown when the file gives none, in the order of the list and of the saved
// keys 1 to 12.
const std::vector<std::string> kColores = {"Amarillo", "Azul",  "Blanco", "Bordo", "Celeste", "Gris",
                                           "Naranja",  "Negro", "Rojo",   "Taxi",  "Verde",   "Violeta"};

// Each line gets its CRLF, the last one too, so a block built here matches only whole lines that
// follow one another in the file.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// The default assignment message, in the form that both the message box and the saved file are
// compared with.
std::string Asignacion() {
  return W("Asignado «Patente»(«Vehiculo»):«Desperfecto»(«TipoServicioInicial») en «Ubicacion»");
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class LoadSaveTest : public EditorTest {};

TEST_F(LoadSaveTest, WithoutTheFileTheWindowShowsTheEditorsValuesAndTheSaveWritesEveryKey) {
  wnConfigurador& w = Loaded();
  EXPECT_EQ(w.ProgramFolder(), folder_ + "\\");
  // The default folders start with a backslash because folder_ has none at its end. The same table
  // gives the shown texts here and the saved values further down.
  const char* under[] = {"\\Eventos\\Nuevos\\", "\\Eventos\\Proceso\\", "\\Eventos\\Historico\\",
                         "\\Eventos\\Mensajes\\"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Text(w.Directorios[i]), folder_ + under[i]);
  EXPECT_FALSE(w.Destinos_Check->isChecked());
  EXPECT_EQ(w.Destinos->count(), 0);
  EXPECT_EQ(Items(w.ServiciosIniciales), (std::vector<std::string>{"Asistencia", "Traslado"}));
  EXPECT_EQ(Items(w.ServiciosFinales), kFinales);
  EXPECT_EQ(Items(w.Colores), kColores);
  EXPECT_EQ(Text(w.Mensajes[0]), Asignacion());
  EXPECT_EQ(Text(w.Mensajes[1]), W("Cancelado Vehiculo patente «Patente»"));
  EXPECT_FALSE(w.General_AccesoUsuarios->isChecked());
  EXPECT_FALSE(w.General_ServerSMS->isChecked());
  EXPECT_EQ(Text(w.General_AlarmaMinutos), "60");
  EXPECT_EQ(Text(w.General_Nombre), "");
  EXPECT_FALSE(std::filesystem::exists(Ini()));  // loading writes nothing

  // Saves through the button, as a user does, though nothing was changed: the defaults on show are
  // written out as real values.
  w.cmdGuardar->click();
  std::vector<std::string> expected = {"[Directorios]"};
  const char* keys[] = {"Pendientes", "En Proceso", "Historico", "Server de Paging"};
  for (int i = 0; i < 4; ++i) expected.push_back(std::string(keys[i]) + "=" + folder_ + under[i]);
  // The empty string makes the blank line that parts a new section from the one before. With an
  // empty destination list no "Nombre Alternativa" key is expected.
  expected.insert(expected.end(), {"", "[Operador]", "Multiples Destinos=NO", "Servicio Inicial 1=Asistencia",
                                   "Servicio Inicial 2=Traslado"});
  for (size_t i = 0; i < kFinales.size(); ++i)
    expected.push_back("Servicio Final " + std::to_string(i + 1) + "=" + kFinales[i]);
  expected.insert(expected.end(), {"", "[Colores]"});
  for (size_t i = 0; i < kColores.size(); ++i) expected.push_back(std::to_string(i + 1) + "=" + kColores[i]);
  // "Nombre=" is written even though its box is empty, so after a save the key is present and no
  // longer absent.
  expected.insert(expected.end(),
                  {"", "[Mensajes]", "Mensaje de Asignacion=" + Asignacion(),
                   W("Mensaje de Cancelacion=Cancelado Vehiculo patente «Patente»"), "", "[General]",
                   "Acceso por usuarios=NO", "Minutos para Alarma por demorados=60", "Servidor de Envio=NO",
                   "", "[Empresa Cliente]", "Nombre="});
  std::string text;
  for (const auto& l : expected) text += l + "\r\n";
  // Compares the whole file, so an extra key, another order or a missing blank line fails as well.
  EXPECT_EQ(ReadBytes(Ini()), text);
}

// A file with present, empty and absent keys, and sections and keys that
// are not the editor's.
std::string SampleFile() {
  // Each odd line is a case of its own: blanks around a value, "si" in lowercase, an empty second
  // destination name with full pairs after it, a service type behind an empty number, an empty
  // first final service, and no "Server de Paging" at all. Two tests share this text, one for what
  // is shown and one for what is saved.
  return Lines({"[Directorios]",
                "Base=C:\\Ostrevo\\",
                "Pendientes=C:\\Ostrevo\\Eventos\\Nuevos\\",
                "En Proceso=",
                "Historico=  D:\\Hist\\  ",
                "[General]",
                "Lista 1=uno",
                "Acceso por usuarios=SI",
                "Servidor de Envio=si",
                "Minutos para Alarma por demorados=",
                "[Operador]",
                "Multiples Destinos=SI",
                "Nombre Alternativa 1=Taller Norte",
                "Ruta Alternativa 1=\\\\PC2\\Talleres\\Norte\\",
                "Nombre Alternativa 2=",
                "Ruta Alternativa 2=X",
                "Nombre Alternativa 3=Base Sur",
                "Ruta Alternativa 3=C:\\Sur\\",
                "Servicio Inicial 1=Remolque",
                "Servicio Inicial 2=Auxilio",
                "Servicio Inicial 3=",
                "Servicio Inicial 4=Oculto",
                "Servicio Final 1=",
                "[Colores]",
                "1=  Rojo  ",
                "2=azul",
                "3=Verde",
                "[Mensajes]",
                "Mensaje de Asignacion=",
                W("Mensaje de Cancelacion=Cancelado «Numero»"),
                "[Empresa Cliente]",
                W("Nombre=Grúas Sur"),
                "[Abonados]",
                "Nombre 1=Uno",
                "[Comunicaciones]",
                "Puerto=COM1"});
}

TEST_F(LoadSaveTest, PresentEmptyAndAbsentKeysEachGetTheirValue) {
  WriteBytes(Ini(), SampleFile());
  wnConfigurador& w = Loaded();
  // An unmapped drive has no network form: the text stays.  An empty
  // value stays empty; only an absent key gets the default.
  EXPECT_EQ(Text(w.Directorios[0]), "C:\\Ostrevo\\Eventos\\Nuevos\\");
  EXPECT_EQ(Text(w.Directorios[1]), "");
  // The blanks around the value in the file are dropped at the load.
  EXPECT_EQ(Text(w.Directorios[2]), "D:\\Hist\\");
  EXPECT_EQ(Text(w.Directorios[3]), folder_ + "\\Eventos\\Mensajes\\");
  EXPECT_TRUE(w.Destinos_Check->isChecked());
  // The second pair has an empty name: reading stops there.
  EXPECT_EQ(Items(w.Destinos), std::vector<std::string>{"Taller Norte\t\\\\PC2\\Talleres\\Norte\\"});
  // Reading stops at the empty number 3, so "Oculto" under number 4 is never shown. The two names
  // read are sorted, not kept in the file's order.
  EXPECT_EQ(Items(w.ServiciosIniciales), (std::vector<std::string>{"Auxilio", "Remolque"}));
  // With the first number empty the list counts as not given at all, and the default names are
  // shown.
  EXPECT_EQ(Items(w.ServiciosFinales), kFinales);  // key 1 empty
  EXPECT_EQ(Items(w.Colores), (std::vector<std::string>{"azul", "Rojo", "Verde"}));
  // An empty message gets the default text, unlike an empty folder, which stays empty.
  EXPECT_EQ(Text(w.Mensajes[0]), Asignacion());
  EXPECT_EQ(Text(w.Mensajes[1]), W("Cancelado «Numero»"));
  EXPECT_TRUE(w.General_AccesoUsuarios->isChecked());
  EXPECT_TRUE(w.General_ServerSMS->isChecked());  // "si" is on, as the suite reads it
  // The minutes box shows the empty value as it is, not the 60 of an absent key.
  EXPECT_EQ(Text(w.General_AlarmaMinutos), "");
  EXPECT_EQ(Text(w.General_Nombre), W("Grúas Sur"));
  // Loading such a file corrects nothing in it; the changes wait for a save.
  EXPECT_EQ(ReadBytes(Ini()), SampleFile());
}

TEST_F(LoadSaveTest, SaveRewritesOnlyTheEditorsKeysInPlace) {
  WriteBytes(Ini(), SampleFile());
  Loaded().SaveConfig();
  // What differs from the sample: "Historico" loses its blanks, the absent "Server de Paging" is
  // added at the end of its section, "si" becomes "SI", and empty minutes become 0. The service
  // types and colours are renumbered in sorted order, and the default final services and message
  // are written out. Destination pairs 2 and 3 and "Servicio Inicial 4" stay, since the load never
  // reached them, and so do the sections and keys of others.
  const std::string expected = Lines({"[Directorios]",
                                      "Base=C:\\Ostrevo\\",
                                      "Pendientes=C:\\Ostrevo\\Eventos\\Nuevos\\",
                                      "En Proceso=",
                                      "Historico=D:\\Hist\\",
                                      "Server de Paging=" + folder_ + "\\Eventos\\Mensajes\\",
                                      "[General]",
                                      "Lista 1=uno",
                                      "Acceso por usuarios=SI",
                                      "Servidor de Envio=SI",
                                      "Minutos para Alarma por demorados=0",
                                      "[Operador]",
                                      "Multiples Destinos=SI",
                                      "Nombre Alternativa 1=Taller Norte",
                                      "Ruta Alternativa 1=\\\\PC2\\Talleres\\Norte\\",
                                      "Nombre Alternativa 2=",
                                      "Ruta Alternativa 2=X",
                                      "Nombre Alternativa 3=Base Sur",
                                      "Ruta Alternativa 3=C:\\Sur\\",
                                      "Servicio Inicial 1=Auxilio",
                                      "Servicio Inicial 2=Remolque",
                                      "Servicio Inicial 3=",
                                      "Servicio Inicial 4=Oculto",
                                      "Servicio Final 1=Cancelado por Error",
                                      "Servicio Final 2=Mov. Grua c/Cargo",
                                      "Servicio Final 3=Mov. Grua s/Cargo",
                                      "Servicio Final 4=Puesta en Marcha",
                                      "Servicio Final 5=Remolque en Zona",
                                      "Servicio Final 6=Remolque F/de Zona",
                                      "Servicio Final 7=UML no reparo",
                                      "[Colores]",
                                      "1=azul",
                                      "2=Rojo",
                                      "3=Verde",
                                      "[Mensajes]",
                                      "Mensaje de Asignacion=" + Asignacion(),
                                      W("Mensaje de Cancelacion=Cancelado «Numero»"),
                                      "[Empresa Cliente]",
                                      W("Nombre=Grúas Sur"),
                                      "[Abonados]",
                                      "Nombre 1=Uno",
                                      "[Comunicaciones]",
                                      "Puerto=COM1"});
  EXPECT_EQ(ReadBytes(Ini()), expected);
  // Loaded and saved again, the file stays as it is.
  Loaded().SaveConfig();
  // The first save already gave every value its final form, so a second round finds nothing to
  // change.
  EXPECT_EQ(ReadBytes(Ini()), expected);
}

TEST_F(LoadSaveTest, TheLoadReadsTheFileOnceAndTheSaveWritesItOnce) {
  WriteBytes(Ini(), SampleFile());
  // The watch starts after the sample is written, so the test's own write isn't counted, and
  // before the load, which must be.
  FileEvents events(dir_.string());
  ASSERT_TRUE(events.Watching());
  wnConfigurador& w = Loaded();
  EXPECT_EQ(events.Opens("Travesol.ini"), 1);
  // Clears the load's events, so the counts below belong to the save alone.
  events.Reset();
  w.SaveConfig();  // every key, the lists renumbered
  EXPECT_EQ(events.Opens("Travesol.ini"), 1);
  // One replacement for the whole save: if each key were written on its own, this count would grow
  // with the number of keys.
  EXPECT_EQ(events.Replaced("Travesol.ini"), 1);
  const std::string once = ReadBytes(Ini());
  events.Reset();
  w.SaveConfig();  // nothing changed: nothing written
  // Only the replacement is checked here; the save may still open the file to compare.
  EXPECT_EQ(events.Replaced("Travesol.ini"), 0);
  EXPECT_EQ(ReadBytes(Ini()), once);
}

TEST_F(LoadSaveTest, ShrunkAndEmptiedListsLeaveEmptyKeysBehind) {
  // Five colours, two destinations and one service type, so that the save has old numbers left
  // over in each list.
  WriteBytes(Ini(), Lines({"[Colores]", "1=A", "2=B", "3=C", "4=D", "5=E", "[Operador]",
                           "Nombre Alternativa 1=N1", "Ruta Alternativa 1=R1", "Nombre Alternativa 2=N2",
                           "Ruta Alternativa 2=R2", "Servicio Inicial 1=S"}));
  wnConfigurador& w = Loaded();
  // takeItem hands the item over to the caller, hence the delete. Row 4 goes before row 0, because
  // taking row 0 first would move "E" up to row 3.
  delete w.Colores->takeItem(4);
  delete w.Colores->takeItem(0);
  w.Destinos->clear();
  w.ServiciosIniciales->clear();
  w.SaveConfig();
  const std::string text = ReadBytes(Ini());
  // "B", "C" and "D" move down to 1, 2 and 3. Numbers 4 and 5 are emptied, not deleted, so the old
  // "D" and "E" can't be read again.
  EXPECT_NE(text.find(Lines({"[Colores]", "1=B", "2=C", "3=D", "4=", "5="})), std::string::npos) << text;
  EXPECT_NE(text.find(Lines({"Nombre Alternativa 1=", "Ruta Alternativa 1=", "Nombre Alternativa 2=",
                             "Ruta Alternativa 2=", "Servicio Inicial 1="})),
            std::string::npos)
      << text;
  // Read again: no destinations, and the default service types.
  w.LoadAll();
  // Destinations have no default entries, so an emptied list stays empty, while the service types
  // below come back with theirs.
  EXPECT_EQ(w.Destinos->count(), 0);
  EXPECT_EQ(Items(w.ServiciosIniciales), (std::vector<std::string>{"Asistencia", "Traslado"}));
  // The load stops at the emptied number 4, so the leftover keys add no blank rows.
  EXPECT_EQ(Items(w.Colores), (std::vector<std::string>{"B", "C", "D"}));
}

// Destination pair number n, named after `label` ("Destino 07", "C:\07\");
// an empty label gives an empty pair.
std::string Two(int n) {
  // The leading zero keeps the order of the text equal to that of the numbers: without it "10"
  // would sort before "2" and the rows wouldn't follow the labels.
  char nn[8];
  std::snprintf(nn, sizeof nn, "%02d", n);
  return nn;
}
// The key's number and the label are apart because a removal shifts them: Pair(1, 2) is "Nombre
// Alternativa 1=Destino 02" with "Ruta Alternativa 1=C:\02\". Label 0 gives the two empty keys
// that a save leaves behind.
std::string Pair(int n, int label) {
  const std::string nn = Two(label);
  const std::string number = std::to_string(n);
  if (label == 0) return Lines({"Nombre Alternativa " + number + "=", "Ruta Alternativa " + number + "="});
  return Lines({"Nombre Alternativa " + number + "=Destino " + nn,
                "Ruta Alternativa " + number + "=C:\\" + nn + "\\"});
}
// Pairs 1, 2, ... with these labels.
std::string Pairs(std::initializer_list<int> labels) {
  std::string out;
  int n = 0;
  // The number goes up for label 0 too, so Pairs({1, 0}) is a full pair 1 followed by an emptied
  // pair 2.
  for (int label : labels) out += Pair(++n, label);
  return out;
}

TEST_F(LoadSaveTest, EveryDestinationIsShownAndNoPairIsLostAtTheSave) {
  const std::string twelve = Pairs({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  // Pairs after one with an empty half are read by no program: the save
  // leaves them as they are.
  const std::string half = Lines({"Nombre Alternativa 3=Solo nombre", "Ruta Alternativa 3="});
  // Pairs 1 and 2 are full, 3 has a name without a path, and 4 and 5 are full again but out of
  // reach, so two are shown.
  const std::string gap = Pairs({1, 2}) + half + Pair(4, 4) + Pair(5, 5);
  struct Case {
    const char* name;
    std::string pairs;
    int shown;
    int removed;  // row taken out of the list before the save, -1 none
    std::string saved;
  } cases[] = {
      {"twelve, saved as they are", twelve, 12, -1, twelve},
      {"twelve, one removed", twelve, 12, 0, Pairs({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0})},
      {"a gap, one removed", gap, 2, 1, Pairs({1, 0}) + half + Pair(4, 4) + Pair(5, 5)},
  };
  // Taking row 0 out of the twelve moves each later pair down one number and empties pair 12.
  // Taking row 1 out of the gap case empties pair 2 only; "Destino 04" must not move up, since the
  // list never held it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string head = Lines({"[Operador]", "Multiples Destinos=SI"});
    WriteBytes(Ini(), head + c.pairs);
    wnConfigurador& w = Loaded();
    // Stops here on a wrong count, because the next check reads the last expected row.
    ASSERT_EQ(w.Destinos->count(), c.shown);
    EXPECT_EQ(ui::S(w.Destinos->item(c.shown - 1)->text()),
              "Destino " + Two(c.shown) + "\tC:\\" + Two(c.shown) + "\\");
    if (c.removed >= 0) delete w.Destinos->takeItem(c.removed);
    w.SaveConfig();
    const std::string text = ReadBytes(Ini());
    // Compares only the start of the file, the section head and the pairs, since the save adds the
    // absent keys after them.
    EXPECT_EQ(text.substr(0, head.size() + c.saved.size()), head + c.saved) << text;
  }
}

TEST_F(LoadSaveTest, YesNoKeysAndTheAlarmMinutesAsTheyAreWritten) {
  // A fraction is written with the machine's decimal separator, so the expected text for "1.5" is
  // built from it and not fixed.
  const std::string sep = Adds::Win_LocaleDecimalSeparator();
  // The number is read from the start of the text up to the first character that can't belong to
  // it: "15 minutos" gives 15 and "minutos" gives 0. A point is taken as the decimal mark but a
  // comma ends the number, so "1,5" gives 1. An exponent counts, which makes "1e3" 1000.
  struct Case {
    const char* typed;
    std::string saved;
  } cases[] = {{"60", "60"}, {"15 minutos", "15"},     {"minutos", "0"}, {"", "0"},    {"  45", "45"},
               {"-5", "-5"}, {"1.5", "1" + sep + "5"}, {"1e3", "1000"},  {"1,5", "1"}, {"007", "7"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    WriteBytes(Ini(), Lines({"[General]", "Acceso por usuarios=No", "Servidor de Envio=SI"}));
    wnConfigurador& w = Loaded();
    EXPECT_FALSE(w.General_AccesoUsuarios->isChecked());
    EXPECT_TRUE(w.General_ServerSMS->isChecked());
    w.General_AlarmaMinutos->setText(c.typed);
    // One box is switched off against the file's "SI" and the next one on where the file has no
    // key, so the saved values must come from the window.
    w.General_ServerSMS->setChecked(false);
    w.Destinos_Check->setChecked(true);
    w.SaveConfig();
    const std::string text = ReadBytes(Ini());
    EXPECT_NE(text.find("Minutos para Alarma por demorados=" + c.saved + "\r\n"), std::string::npos) << text;
    // This box wasn't touched; the file's "No" is still rewritten in capitals.
    EXPECT_NE(text.find("Acceso por usuarios=NO\r\n"), std::string::npos);
    EXPECT_NE(text.find("Servidor de Envio=NO\r\n"), std::string::npos);
    EXPECT_NE(text.find("Multiples Destinos=SI\r\n"), std::string::npos);
  }
}

TEST_F(LoadSaveTest, YesNoKeysAreOnForSiInAnyCase) {
  // The value must be "SI" and nothing more, once the blanks around it are dropped. "S" and "SI."
  // are off, and so is "Sí", because the accented letter isn't taken for a plain one.
  struct Case {
    const char* value;
    bool on;
  } cases[] = {{"SI", true},  {"si", true}, {"Si", true}, {"sI", true},   {"  si  ", true},
               {"NO", false}, {"", false},  {"S", false}, {"SI.", false}, {"Sí", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string v = W(c.value);
    // The same value goes into all three keys, so one that was read by another rule would stand
    // out.
    WriteBytes(Ini(), Lines({"[Operador]", "Multiples Destinos=" + v, "[General]", "Acceso por usuarios=" + v,
                             "Servidor de Envio=" + v}));
    wnConfigurador& w = Loaded();
    EXPECT_EQ(w.Destinos_Check->isChecked(), c.on);
    EXPECT_EQ(w.General_AccesoUsuarios->isChecked(), c.on);
    EXPECT_EQ(w.General_ServerSMS->isChecked(), c.on);
    w.SaveConfig();
    // Whatever the file held, the save writes one of two words: "  si  " becomes "SI", and "S" or
    // an empty value becomes "NO".
    const std::string yes = c.on ? "SI" : "NO";
    const std::string text = ReadBytes(Ini());
    for (const char* key : {"Multiples Destinos=", "Acceso por usuarios=", "Servidor de Envio="})
      EXPECT_NE(text.find(key + yes + "\r\n"), std::string::npos) << key << "\n" << text;
  }
}

TEST_F(LoadSaveTest, AnEmptiedTemplateIsWrittenEmptyAndLoadsAsTheDefault) {
  wnConfigurador& w = Loaded();
  w.Mensajes[0]->clear();
  // A mark the editor doesn't know is plain text to it and must come through the save and the load
  // unchanged.
  w.Mensajes[1]->setPlainText(QString::fromUtf8("Sin marcas, o con «Inventado»"));
  w.SaveConfig();
  EXPECT_NE(ReadBytes(Ini()).find(Lines({"[Mensajes]", "Mensaje de Asignacion=",
                                         W("Mensaje de Cancelacion=Sin marcas, o con «Inventado»")})),
            std::string::npos);
  w.cmdRestablecer->click();
  // The file still holds the empty value; the default text comes from reading it, not from the
  // save.
  EXPECT_EQ(Text(w.Mensajes[0]), Asignacion());
  EXPECT_EQ(Text(w.Mensajes[1]), W("Sin marcas, o con «Inventado»"));
}

TEST_F(LoadSaveTest, ALineBreakInATemplateStaysInsideItsValueAndComesBackAsABreak) {
  wnConfigurador& w = Loaded();
  // Typed lines that look like a section and a key of the file.
  w.Mensajes[0]->setPlainText("Asignado\n[General]\nAcceso por usuarios=SI");
  // Holds both a CRLF and a lone CR; each must count as a single break.
  w.Mensajes[1]->setPlainText("uno\r\ndos\rtres");
  w.SaveConfig();
  const std::string text = ReadBytes(Ini());
  // A break is stored as "/&&/", which keeps the message on one line. Written as a real line
  // break, the typed "[General]" would open a section and the next line would set its key.
  EXPECT_NE(text.find("Mensaje de Asignacion=Asignado/&&/[General]/&&/Acceso por usuarios=SI\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Mensaje de Cancelacion=uno/&&/dos/&&/tres\r\n"), std::string::npos);
  // A bracket at the very start of the file has no line break before it, so it is counted apart
  // from those the loop finds.
  int sections = text.rfind("[", 0) == 0 ? 1 : 0;  // lines that open a section
  for (size_t p = text.find("\n["); p != std::string::npos; p = text.find("\n[", p + 1)) ++sections;
  // The editor's own six sections: Directorios, Operador, Colores, Mensajes, General and Empresa
  // Cliente. A seventh would be the typed line.
  EXPECT_EQ(sections, 6);
  w.LoadAll();
  // The typed "Acceso por usuarios=SI" stayed text and didn't switch the box on.
  EXPECT_FALSE(w.General_AccesoUsuarios->isChecked());
  EXPECT_EQ(Text(w.Mensajes[0]), "Asignado\n[General]\nAcceso por usuarios=SI");
  // The CRLF and the lone CR both come back as a plain line feed; which of them was typed isn't
  // kept.
  EXPECT_EQ(Text(w.Mensajes[1]), "uno\ndos\ntres");
  w.SaveConfig();  // loaded and saved again, it stays as it is
  EXPECT_EQ(ReadBytes(Ini()), text);
  // A break stored by another program reads the same way.
  WriteBytes(Ini(), Lines({"[Mensajes]", "Mensaje de Cancelacion=/&&/Cancelado/&&//&&/fin/&&/"}));
  w.LoadAll();
  // Marks at the start, at the end and side by side each give their own break: the two together in
  // "/&&//&&/" make one empty line.
  EXPECT_EQ(Text(w.Mensajes[1]), "\nCancelado\n\nfin\n");
  w.SaveConfig();
  // A search held to position 0 asks whether the file begins with this text; keys added by the
  // save may follow it.
  EXPECT_EQ(
      ReadBytes(Ini()).rfind(Lines({"[Mensajes]", "Mensaje de Cancelacion=/&&/Cancelado/&&//&&/fin/&&/"}), 0),
      0u);
}

TEST_F(LoadSaveTest, ASaveThatDoesNotReachTheFileIsToldAndReplacesNothing) {
  {
    // The inner block ends this script before the next one starts, so the boxes of the good save
    // and of the failed one are counted apart.
    ui::MessageScript boxes;
    wnConfigurador& w = Loaded();
    w.cmdGuardar->click();
    EXPECT_TRUE(boxes.shown().empty());  // saved: nothing to say
  }
  // A file in the way that cannot be read is never replaced.
  std::filesystem::remove(Ini());
  // A directory under the file's name can't be read as a file, whatever rights the user running
  // the test has.
  std::filesystem::create_directory(Ini());
  ui::MessageScript boxes;
  wnConfigurador& w = Loaded();
  w.General_Nombre->setText("Norte");
  w.cmdGuardar->click();
  // One message for the whole failed save, not one for each key.
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].title, "Tessardo");
  EXPECT_EQ(boxes.shown()[0].text, W("No se pudo grabar la configuración en ") + folder_ +
                                       "\\Travesol.ini: los cambios no se guardaron.");
  // Whatever stood in the way is still there, so the failed save didn't clear the path to write
  // its own file.
  EXPECT_TRUE(std::filesystem::is_directory(Ini()));
}

TEST_F(LoadSaveTest, RestablecerDropsUnsavedChangesAndReadsTheFileAfresh) {
  WriteBytes(Ini(), Lines({"[Empresa Cliente]", "Nombre=Uno"}));
  wnConfigurador& w = Loaded();
  // Neither change is saved, so nothing but the window knows of them when the button is clicked.
  w.General_Nombre->setText("Cambiado");
  w.Colores->clear();
  // Another program changes the file meanwhile: the next load sees it.
  WriteBytes(Ini(), Lines({"[Empresa Cliente]", "Nombre=Dos"}));
  w.cmdRestablecer->click();
  // "Dos" can only come from the file as it is now: "Uno" would mean a remembered copy, and
  // "Cambiado" an edit that was kept.
  EXPECT_EQ(Text(w.General_Nombre), "Dos");
  // The file has no colours, so the emptied list gets the defaults again.
  EXPECT_EQ(Items(w.Colores), kColores);
  // Restoring only reads: neither the dropped edits nor the defaults on show reach the file.
  EXPECT_EQ(ReadBytes(Ini()), Lines({"[Empresa Cliente]", "Nombre=Dos"}));
}

}  // namespace
