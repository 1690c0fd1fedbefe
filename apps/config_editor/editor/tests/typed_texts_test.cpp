// What is typed into the editor is what Travesol.ini, Empresas.dbs and the
// price tables keep, or nothing: a text holding a character Windows-1252
// cannot hold is refused with a message that names it, stays where it was
// typed, and the files keep their bytes.  Any other text is kept as typed.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <functional>

#include "apps/config_editor/company_prices/company_prices.h"
#include "apps/config_editor/editor/tests/tessardo_test_support.h"
#include "test_support/gui/typed_answers.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"

namespace {

// Types texts into the input boxes and the window's own boxes, then checks the messages, the lists
// and the bytes on disk. Both larger tests are tables: each row holds lambdas that enter a text
// and read back what is held, and every text is tried on every row. Files() taken before a step is
// the reference for a refusal, which must leave it unchanged. Test texts are UTF-8, while list
// items and file contents are compared in Windows-1252.
QString U8(const char* utf8) { return QString::fromUtf8(utf8); }

// SetUp() writes one colour and one initial service before loading, so the question that modifies
// a colour has a row 0 to work on.
class TypedTextsTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    WriteBytes(Ini(), "[Colores]\r\n1=Rojo\r\n[Operador]\r\nServicio Inicial 1=Traslado\r\n");
    Loaded();
  }
  // Both files go into one string, so a single comparison shows a change in either.
  std::string Files() const { return ReadBytes(Ini()) + "|" + ReadBytes(Path("Empresas.dbs")); }
  // Found by object name inside Frame[6] on each call, because the company list is reached through
  // the frame and not through a member of the window.
  QListWidget* Empresas() const { return window_->Frame[6]->findChild<QListWidget*>("Empresas"); }
};

// Each question of an input box: the colours, the service types and the
// companies, added and modified.
TEST_F(TypedTextsTest, EveryQuestionRefusesWhatTheFilesCannotHold) {
  wnConfigurador& w = *window_;
  tessardo::CompanyPrices& c = *w.CompanyPrices();
  const auto select = [](QListWidget* l, int row) {
    l->setCurrentRow(row);
    l->item(row)->setSelected(true);
  };
  // The lambdas capture by reference, so the window, the prices object and select must outlive the
  // table. The modify rows select row 0 again on every call, since an accepted text changes the
  // list.
  const struct {
    const char* what;
    std::function<void()> ask;
    std::function<std::vector<std::string>()> items;
  } questions[] = {
      {"Nuevo Color", [&] { w.Colores_Agregar_Click(); }, [&] { return Items(w.Colores); }},
      {"Modificar Color",
       [&] {
         select(w.Colores, 0);
         w.Colores_Modificar_Click();
       },
       [&] { return Items(w.Colores); }},
      {"Nuevo Servicio Inicial", [&] { w.ServiciosIniciales_Agregar_Click(); },
       [&] { return Items(w.ServiciosIniciales); }},
      {"Nuevo Servicio Final", [&] { w.ServiciosFinales_Agregar_Click(); },
       [&] { return Items(w.ServiciosFinales); }},
      {"Nueva Empresa", [&] { c.Empresas_Agregar_Click(); }, [&] { return Items(Empresas()); }},
      {"Modificar Empresa",
       [&] {
         select(Empresas(), 0);
         c.Empresas_Modificar_Click();
       },
       [&] { return Items(Empresas()); }},
  };
  // The second text has three characters that do not fit, and the message must name the first,
  // U+0167. The third is split after \xBA because a hex escape takes every hex digit that follows,
  // and the "a" of "Grúa" is one.
  const struct {
    const char* typed;                                  // UTF-8
    const char* named;                                  // nullptr: kept
  } typed[] = {{"Rojo \xC5\x82", "U+0142"},             // AltGr+l
               {"\xC5\xA7\xC4\xA7\xC5\x8B", "U+0167"},  // AltGr+t, h, g
               {"Gr\xC3\xBA"
                "a \xE2\x82\xAC \xC3\xA6 \xC2\xA2",
                nullptr}};  // Grúa € æ ¢
  for (const auto& q : questions) {
    for (const auto& t : typed) {
      SCOPED_TRACE(std::string(q.what) + ": " + t.typed);
      // Taken anew for each text, because texts accepted earlier in the loop stay in the lists.
      const std::string before = Files();
      const std::vector<std::string> items = q.items();
      // Both scripts live for one turn only, so shown() and stayedUp() count just this question.
      ui::MessageScript told;
      testing_support::TypedAnswers answer({U8(t.typed)});
      q.ask();
      // One answer was typed, so one flag is expected: true when the input box stayed open after a
      // refusal, false when it closed on an accepted text.
      EXPECT_EQ(answer.stayedUp(), std::vector<bool>{t.named != nullptr});
      if (t.named) {
        ASSERT_EQ(told.shown().size(), 1u);
        EXPECT_EQ(told.shown()[0].utf8.rfind("No se puede aceptar el texto escrito: tiene el car", 0), 0u);
        EXPECT_NE(told.shown()[0].utf8.find(t.named), std::string::npos) << told.shown()[0].utf8;
        EXPECT_EQ(q.items(), items);
        EXPECT_EQ(Files(), before);
        continue;
      }
      EXPECT_TRUE(told.shown().empty());
      const std::vector<std::string> now = q.items();
      EXPECT_NE(std::find(now.begin(), now.end(), W("Grúa € æ ¢")), now.end());
    }
  }
  // A lossy conversion usually leaves "?" for what it cannot hold, so none may appear after "€ æ
  // ¢" was accepted as a company name.
  EXPECT_EQ(ReadBytes(Path("Empresas.dbs")).find('?'), std::string::npos);
}

// The boxes "&Guardar" writes, and a destination's name: the save writes
// nothing while one holds such a character, and the box keeps it.
TEST_F(TypedTextsTest, TheSaveWritesNothingWhileABoxHoldsWhatTheFileCannotHold) {
  wnConfigurador& w = *window_;
  // Saves once first, so the files compared below are already in the form the editor writes.
  w.SaveConfig();
  const struct {
    const char* box;
    std::function<void(const QString&)> type;
    std::function<QString()> held;
    const char* key;  // as the file holds it once kept
  } boxes[] = {
      {"Mensajes(0)", [&](const QString& t) { w.Mensajes[0]->setPlainText(t); },
       [&] { return w.Mensajes[0]->toPlainText(); }, "Mensaje de Asignacion="},
      {"Mensajes(1)", [&](const QString& t) { w.Mensajes[1]->setPlainText(t); },
       [&] { return w.Mensajes[1]->toPlainText(); }, "Mensaje de Cancelacion="},
      {"General_Nombre", [&](const QString& t) { w.General_Nombre->setText(t); },
       [&] { return w.General_Nombre->text(); }, "Nombre="},
      {"Directorios(0)", [&](const QString& t) { w.Directorios[0]->setText(t); },
       [&] { return w.Directorios[0]->text(); }, "Pendientes="},
  };
  for (const auto& b : boxes) {
    // The first two texts hold a character that does not fit, the second one inside a path; the
    // third has only "ú" and "€", which do.
    for (const char* typed : {"Asignado \xC5\x82",
                              "C:\\Gr\xC3\xBA"
                              "a\\\xC4\xA7\\",
                              "Gr\xC3\xBA"
                              "a \xE2\x82\xAC"}) {
      SCOPED_TRACE(std::string(b.box) + ": " + typed);
      const std::string before = Files();
      ui::MessageScript told;
      b.type(U8(typed));
      w.SaveConfig();
      // ui::Typed decides which branch is expected: text is set when everything fits, otherwise
      // unheld is the character the message must name.
      const ui::TypedText t = ui::Typed(U8(typed));
      if (t.text) {
        EXPECT_TRUE(told.shown().empty());
        // The whole line is matched up to its line end, so nothing may be added: for
        // Directorios(0) "Grúa €" is stored without a closing backslash.
        EXPECT_NE(ReadBytes(Ini()).find(b.key + *t.text + "\r\n"), std::string::npos) << ReadBytes(Ini());
        continue;
      }
      ASSERT_EQ(told.shown().size(), 1u);
      EXPECT_NE(told.shown()[0].utf8.find(ui::CharacterCode(t.unheld)), std::string::npos)
          << told.shown()[0].utf8;
      EXPECT_EQ(Files(), before);
      EXPECT_EQ(b.held(), U8(typed));
    }
    // Leaves an acceptable text that is not saved yet. When the next box is refused, this pending
    // "x" must stay out of the files too, so a refusal stops the whole save and not just one key.
    b.type(U8("x"));
  }

  SCOPED_TRACE("a destination");
  // Set once for both names: the refused first name must leave the path in place, or the second
  // could not produce the expected row.
  w.Destinos_Ruta->setText(ui::Q(folder_ + "\\"));
  for (const char* name : {"Norte \xC5\x8B", "Norte \xC3\xB1"}) {
    ui::MessageScript told;
    w.Destinos_Nombre->setText(U8(name));
    w.Destinos_Agregar_Click();
    EXPECT_EQ(told.shown().size(), ui::Typed(U8(name)).text ? 0u : 1u);
  }
  // "ŋ" does not fit and "ñ" does, so one row remains, with name and path joined by a tab.
  EXPECT_EQ(Items(w.Destinos), std::vector<std::string>{W("Norte ñ\t") + folder_ + "\\"});
}

}  // namespace
