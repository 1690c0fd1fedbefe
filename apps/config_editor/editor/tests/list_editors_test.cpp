// The list editors of the colours, service types and alternative
// destinations, with the input boxes and the removal questions answered
// from scripts.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <functional>

#include "apps/config_editor/editor/tests/tessardo_test_support.h"
#include "test_support/gui/message_box_keys.h"
#include "ui_helpers/base/input_box.h"
#include "ui_helpers/base/message_box.h"

namespace {

using ui::MsgResult;

// Both helpers find an item by its text rather than its row, because an insertion moves the rows
// of these sorted lists and a fixed row number would soon point at another item.
class ListEditorsTest : public EditorTest {
 protected:
  // Goes through the whole list without stopping, so of two equal texts the last one ends up
  // current. A text that isn't in the list leaves the current row as it was and reports nothing,
  // so the checks that follow have to notice it.
  static void Select(QListWidget* l, const std::string& text) {
    for (int i = 0; i < l->count(); ++i)
      if (ui::S(l->item(i)->text()) == text) l->setCurrentRow(i);
  }
  // Gives "" when the list has no current item, so a test can compare the result without a null
  // check.
  static std::string Current(QListWidget* l) {
    return l->currentItem() ? ui::S(l->currentItem()->text()) : "";
  }
};

// The three scripted answers are used in order: two for the additions and "Zafiro" for the change.
// The file gives two colours to start with, so the default ones don't appear here.
TEST_F(ListEditorsTest, AddTakesItsSortedPlaceAndModifyKeepsThePlace) {
  WriteBytes(Ini(), "[Colores]\r\n1=Rojo\r\n2=Azul\r\n");
  wnConfigurador& w = Loaded();
  ui::InputScript input({std::string("amarillo"), std::string("Rojo"), std::string("Zafiro")});
  w.Colores_Agregar_Click();
  w.Colores_Agregar_Click();  // a second "Rojo" is allowed
  // Letter case doesn't count in the order: "amarillo" comes before "Azul", while a plain byte
  // comparison would put the lowercase word after both "Rojo".
  EXPECT_EQ(Items(w.Colores), (std::vector<std::string>{"amarillo", "Azul", "Rojo", "Rojo"}));
  EXPECT_EQ(w.Colores->currentRow(), 3);  // the new one, after its twin, is selected
  ASSERT_EQ(input.shown().size(), 2u);
  EXPECT_EQ(input.shown()[0].prompt, "Nuevo Color:");
  EXPECT_EQ(input.shown()[0].title, "Tessardo");
  EXPECT_EQ(input.shown()[0].def, "");
  Select(w.Colores, "amarillo");
  w.Colores_Modificar_Click();  // "Zafiro" stays first until the list is read again
  EXPECT_EQ(Items(w.Colores), (std::vector<std::string>{"Zafiro", "Azul", "Rojo", "Rojo"}));
  EXPECT_EQ(input.shown()[2].prompt, "Modificar Color (amarillo):");
  // The box for a change starts with the present name, while the one for an addition starts empty.
  EXPECT_EQ(input.shown()[2].def, "amarillo");
  w.SaveConfig();
  // Keys are numbered by the row each colour has at the save, so "Zafiro", still in the first row,
  // becomes key 1. The section grows from two keys to four.
  EXPECT_NE(ReadBytes(Ini()).find("[Colores]\r\n1=Zafiro\r\n2=Azul\r\n3=Rojo\r\n4=Rojo\r\n"),
            std::string::npos);
  w.LoadAll();
  // The load sorts what it reads: "Zafiro" was stored as key 1 and now comes last.
  EXPECT_EQ(Items(w.Colores), (std::vector<std::string>{"Azul", "Rojo", "Rojo", "Zafiro"}));
}

TEST_F(ListEditorsTest, CancelledEmptiedOrBlankAnswersChangeNothing) {
  wnConfigurador& w = Loaded();
  const auto before = Items(w.ServiciosFinales);
  // The nullopt entries stand for a cancelled box, the others for an empty or blank answer. The
  // three additions use the first three and the two changes use the rest.
  ui::InputScript input({std::nullopt, std::string(""), std::string("   "), std::nullopt, std::string("  ")});
  w.ServiciosFinales_Agregar_Click();
  w.ServiciosFinales_Agregar_Click();
  w.ServiciosFinales_Agregar_Click();
  Select(w.ServiciosFinales, "UML no reparo");
  w.ServiciosFinales_Modificar_Click();
  w.ServiciosFinales_Modificar_Click();
  EXPECT_EQ(Items(w.ServiciosFinales), before);
  // Five boxes for five clicks show that each click did ask. The list is unchanged because the
  // answers were turned down, not because the clicks did nothing.
  EXPECT_EQ(input.shown().size(), 5u);
  EXPECT_EQ(input.unanswered(), 0);
  EXPECT_EQ(input.shown()[3].prompt, "Modificar Servicio Final (UML no reparo):");
}

// A service type names a price table's sections, and Pellamar finds them
// through a TAB-separated list of the file's section names: a name holding
// a TAB or a line break (pasted), or ending in "]" (which the INI engine
// takes for the section's own bracket), would be priced without its table,
// so such names are refused, as company names are, both when added and
// when changed.  Nothing else changes.
TEST_F(ListEditorsTest, AServiceTypeThatCannotNameItsPriceSectionsIsRefused) {
  wnConfigurador& w = Loaded();
  // The company frame offers the initial service types in a combo box of its own. It is watched as
  // well, since a refused name must not turn up among those choices either.
  auto* choices = w.Frame[6]->findChild<QComboBox*>("Empresas_ServIniciales");
  ASSERT_NE(choices, nullptr);
  const std::string control = "El nombre del servicio no puede contener caracteres de control.";
  const std::string bracket = "El nombre del servicio no puede terminar en \"]\".";
  // Each row pairs a name with the message it must bring. The message is held by reference, so the
  // two strings above have to outlive this table. "Grua [Norte]" followed by blanks is refused
  // like the one without them: trailing blanks don't hide the closing bracket.
  const struct {
    std::string name;
    const std::string& message;
  } refused[] = {
      {"Grua\tPesada", control},   {"Grua\r\nPesada", control}, {"Grua\nPesada", control},
      {"Grua\r", control},         {"\x01Grua", control},       {"Grua [Norte]", bracket},
      {"Grua [Norte]  ", bracket}, {"[Norte]", bracket},        {"Grua]", bracket},
  };
  // Pointers to members let one loop put both service lists through the same refusals. The item is
  // one of the default names, there to be selected for the change.
  struct List {
    void (wnConfigurador::*add)();
    void (wnConfigurador::*modify)();
    QListWidget* wnConfigurador::*list;
    const char* item;
  } lists[] = {
      {&wnConfigurador::ServiciosIniciales_Agregar_Click, &wnConfigurador::ServiciosIniciales_Modificar_Click,
       &wnConfigurador::ServiciosIniciales, "Traslado"},
      {&wnConfigurador::ServiciosFinales_Agregar_Click, &wnConfigurador::ServiciosFinales_Modificar_Click,
       &wnConfigurador::ServiciosFinales, "UML no reparo"},
  };
  for (const List& l : lists) {
    QListWidget* list = w.*l.list;
    const auto before = Items(list);
    const int choiceCount = choices->count();
    // The scripts are made anew for each name, so the count of two boxes below belongs to this
    // name alone.
    for (const auto& r : refused) {
      // PrintToString writes control characters as escapes, which keeps a failure message readable
      // for names holding a TAB or a line break.
      SCOPED_TRACE(testing::PrintToString(r.name));
      // The same name is answered twice, once for the addition and once for the change.
      ui::InputScript input({r.name, r.name});
      ui::MessageScript boxes;
      (w.*l.add)();
      // A change works on the selected item, so one is chosen here before the second click.
      Select(list, l.item);
      (w.*l.modify)();
      EXPECT_EQ(Items(list), before);
      EXPECT_EQ(choices->count(), choiceCount);
      // One message for the addition and one for the change. The assertion also keeps the loop
      // below from passing over an empty list.
      ASSERT_EQ(boxes.shown().size(), 2u);
      for (const auto& box : boxes.shown()) {
        EXPECT_EQ(box.text, r.message);
        EXPECT_EQ(box.title, "Tessardo");
        EXPECT_EQ(box.icon, ui::MsgIcon::Warning);
      }
    }
  }
  // Names with blanks, accents, signs and brackets inside stay welcome.
  ui::InputScript input({W("Grúa c/Cargo · 24 h"), std::string("Grua [Norte] 24 h")});
  ui::MessageScript boxes;
  w.ServiciosIniciales_Agregar_Click();
  EXPECT_TRUE(boxes.shown().empty());
  // An accepted addition becomes the current item, which tells that it went in without looking for
  // its row.
  EXPECT_EQ(Current(w.ServiciosIniciales), W("Grúa c/Cargo · 24 h"));
  w.ServiciosFinales_Agregar_Click();
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(Current(w.ServiciosFinales), "Grua [Norte] 24 h");
  w.SaveConfig();
  const std::string ini = ReadBytes(Ini());
  // The new name sorts between the defaults "Asistencia" and "Traslado", so it takes number 2 and
  // "Traslado" moves to 3.
  EXPECT_NE(ini.find("Servicio Inicial 2=" + W("Grúa c/Cargo · 24 h") + "\r\n"), std::string::npos);
  EXPECT_NE(ini.find("=Grua [Norte] 24 h\r\n"), std::string::npos);
  // "Pesada" occurs only in refused names, so this one search covers all the names with a TAB or a
  // line break inside.
  EXPECT_EQ(ini.find("Pesada"), std::string::npos);
  // Looks for a value that ends in the bracket. The accepted "Grua [Norte] 24 h" has text after it
  // and doesn't match.
  EXPECT_EQ(ini.find("Norte]\r\n"), std::string::npos) << ini;
  EXPECT_EQ(ini.find("Grua]"), std::string::npos) << ini;
}

TEST_F(ListEditorsTest, NothingSelectedAsksNothing) {
  wnConfigurador& w = Loaded();
  ui::InputScript input;
  ui::MessageScript boxes;
  // A list that takes the focus gets a current row but no selection.
  w.Colores->setCurrentRow(0, QItemSelectionModel::NoUpdate);
  // The colour list has a current row but no selection, so its two clicks show that the selection
  // decides. A check of the current row alone would open a box here.
  for (auto click :
       {&wnConfigurador::Colores_Modificar_Click, &wnConfigurador::Colores_Quitar_Click,
        &wnConfigurador::ServiciosIniciales_Modificar_Click, &wnConfigurador::ServiciosIniciales_Quitar_Click,
        &wnConfigurador::ServiciosFinales_Quitar_Click, &wnConfigurador::Destinos_Modificar_Click,
        &wnConfigurador::Destinos_Quitar_Click})
    (w.*click)();
  EXPECT_TRUE(input.shown().empty());
  EXPECT_TRUE(boxes.shown().empty());
  // With no file the list holds the twelve default colours, and all of them are still there.
  EXPECT_EQ(w.Colores->count(), 12);
}

TEST_F(ListEditorsTest, RemoveAsksAndOnlyYesRemoves) {
  wnConfigurador& w = Loaded();
  // One row for each list that asks by the name of its item; destinations are removed in a test of
  // their own because their boxes take part.
  struct Case {
    void (wnConfigurador::*click)();
    QListWidget* wnConfigurador::*list;
    const char* item;
    const char* question;
  } cases[] = {
      {&wnConfigurador::Colores_Quitar_Click, &wnConfigurador::Colores, "Rojo",
       "Está seguro de eliminar el color Rojo?"},
      {&wnConfigurador::ServiciosIniciales_Quitar_Click, &wnConfigurador::ServiciosIniciales, "Traslado",
       "Está seguro de eliminar el Servicio Inicial Traslado?"},
      {&wnConfigurador::ServiciosFinales_Quitar_Click, &wnConfigurador::ServiciosFinales, "UML no reparo",
       "Está seguro de eliminar el Servicio Final UML no reparo?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    QListWidget* list = w.*c.list;
    const int count = list->count();
    // The first click is answered No and the second Yes, in the order of the script.
    ui::MessageScript boxes({MsgResult::No, MsgResult::Yes});
    Select(list, c.item);
    (w.*c.click)();
    EXPECT_EQ(list->count(), count);
    // After a No the item stays selected, so the second click needs no new selection.
    EXPECT_EQ(Current(list), c.item);
    (w.*c.click)();
    EXPECT_EQ(list->count(), count - 1);
    const auto items = Items(list);
    // The count alone would also fit the loss of some other item; this checks that the one asked
    // about is gone.
    EXPECT_EQ(std::count(items.begin(), items.end(), c.item), 0);
    // No neighbour takes over the selection, so another click on the button can't go on to remove
    // the next item.
    EXPECT_EQ(list->selectedItems().size(), 0);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].text, W(c.question));
    EXPECT_EQ(boxes.shown()[1].title, "Tessardo");
    EXPECT_EQ(boxes.shown()[1].buttons, ui::MsgButtons::YesNo);
    EXPECT_EQ(boxes.shown()[1].icon, ui::MsgIcon::Question);
  }
}

// The editor's removal questions on real boxes: each names its default,
// No, so a stray Enter removes nothing.
TEST_F(ListEditorsTest, EnterOnEachRemovalGivesItsDefaultAnswer) {
  WriteBytes(Ini(), "[Operador]\r\nNombre Alternativa 1=Taller\r\nRuta Alternativa 1=C:\\Taller\\\r\n");
  // The digits after \xF5 are written as hex escapes too: a C++ hex escape takes in every hex
  // digit that follows, so "\xF5001" would be read as one number too large for a char.
  WriteBytes(Path("Empresas.dbs"), "000\xF4Particular\xF4\xF5\x30\x30\x31\xF4Norte\xF4\xF5");
  wnConfigurador& w = Loaded();
  auto* companies = w.Frame[6]->findChild<QListWidget*>("Empresas");
  ASSERT_NE(companies, nullptr);
  // Returns a function that reads the count when it is called, not when the table is built. The
  // pointer is copied into the inner lambda, which outlives this call.
  auto count = [](QListWidget* l) { return [l] { return l->count(); }; };
  // Each row holds the question, the steps that bring it up, a way to count the list and the
  // answer that Enter must give. The steps run later, in the loop, and use the window through
  // references.
  const struct {
    std::string text;
    std::function<void()> ask;
    std::function<int()> items;
    MsgResult enter;
  } questions[] = {
      {"Está seguro de eliminar el color Rojo?",
       [&] {
         Select(w.Colores, "Rojo");
         w.Colores_Quitar_Click();
       },
       count(w.Colores), MsgResult::No},
      {"Está seguro de eliminar el Servicio Inicial Traslado?",
       [&] {
         Select(w.ServiciosIniciales, "Traslado");
         w.ServiciosIniciales_Quitar_Click();
       },
       count(w.ServiciosIniciales), MsgResult::No},
      {"Está seguro de eliminar el Servicio Final UML no reparo?",
       [&] {
         Select(w.ServiciosFinales, "UML no reparo");
         w.ServiciosFinales_Quitar_Click();
       },
       count(w.ServiciosFinales), MsgResult::No},
      {"Está seguro de eliminar el Destino Alternativo Taller\tC:\\Taller\\?",
       [&] {
         Select(w.Destinos, "Taller\tC:\\Taller\\");
         w.Destinos_Quitar_Click();
       },
       count(w.Destinos), MsgResult::No},
      {"Está seguro de eliminar la Empresa Norte?",
       [&] {
         Select(companies, "Norte");
         w.Frame[6]->findChild<QPushButton*>("Empresas_Quitar")->click();
       },
       count(companies), MsgResult::No},
  };
  for (const auto& q : questions) {
    const int before = q.items();
    // Runs the steps with no script in place, so a real box opens and gets the key. What comes
    // back tells each box's text and the answer it was closed with.
    const auto boxes = testing_support::KeyOnBoxesOf(q.ask);
    // Stops here if no box came up, since the checks below read the first one.
    ASSERT_EQ(boxes.size(), 1u) << q.text;
    EXPECT_EQ(boxes[0].text, W(q.text));
    EXPECT_EQ(boxes[0].pressed, q.enter) << q.text;
    // The expected count follows from the expected answer: a No leaves it as it was before the
    // question.
    EXPECT_EQ(q.items(), q.enter == MsgResult::Yes ? before - 1 : before) << q.text;
  }
  // Each names its default rather than leaving it to the platform.
  ui::MessageScript script({MsgResult::No, MsgResult::No});
  Select(w.Colores, "Azul");
  w.Colores_Quitar_Click();
  Select(companies, "Particular");
  w.Frame[6]->findChild<QPushButton*>("Empresas_Quitar")->click();
  ASSERT_EQ(script.shown().size(), 2u);
  // Enter alone could give No because of the platform's own choice of button, so the default named
  // in the call is checked apart from the key.
  for (const auto& box : script.shown()) EXPECT_EQ(box.defaultButton, MsgResult::No) << box.text;
}

TEST_F(ListEditorsTest, DestinationsAreEditedThroughTheirNameAndPathBoxes) {
  WriteBytes(Ini(), "[Operador]\r\nNombre Alternativa 1=Taller\r\nRuta Alternativa 1=C:\\Taller\\\r\n");
  wnConfigurador& w = Loaded();
  EXPECT_EQ(Text(w.Destinos_Nombre), "");
  // Selecting a destination fills both boxes from it, and the changes below start from that text.
  Select(w.Destinos, "Taller\tC:\\Taller\\");
  EXPECT_EQ(Text(w.Destinos_Nombre), "Taller");
  EXPECT_EQ(Text(w.Destinos_Ruta), "C:\\Taller\\");

  // A blank name or path adds nothing.
  for (auto [name, path] : {std::pair{"Base", ""}, std::pair{"  ", "C:\\x\\"}, std::pair{"Base", "   "}}) {
    w.Destinos_Nombre->setText(name);
    w.Destinos_Ruta->setText(path);
    w.Destinos_Agregar_Click();
    // "Taller" is still selected, so this click has an item to work on; what stops it is the blank
    // name or path.
    w.Destinos_Modificar_Click();
  }
  EXPECT_EQ(Items(w.Destinos), std::vector<std::string>{"Taller\tC:\\Taller\\"});

  // Added as typed, leading blanks included, at its sorted place.
  w.Destinos_Nombre->setText("  Acopio");
  w.Destinos_Ruta->setText("\\\\PC2\\Acopio\\");
  w.Destinos_Agregar_Click();
  // The leading blanks count in the order and put the new destination before "Taller".
  EXPECT_EQ(Items(w.Destinos),
            (std::vector<std::string>{"  Acopio\t\\\\PC2\\Acopio\\", "Taller\tC:\\Taller\\"}));
  EXPECT_EQ(Current(w.Destinos), "  Acopio\t\\\\PC2\\Acopio\\");
  EXPECT_EQ(Text(w.Destinos_Nombre), "  Acopio");

  // Modified in place.
  Select(w.Destinos, "Taller\tC:\\Taller\\");
  w.Destinos_Nombre->setText("Abasto");
  // Only the name was typed again. The path box still holds "C:\Taller\" from the selection, so
  // the pair keeps its path.
  w.Destinos_Modificar_Click();
  EXPECT_EQ(Items(w.Destinos),
            (std::vector<std::string>{"  Acopio\t\\\\PC2\\Acopio\\", "Abasto\tC:\\Taller\\"}));

  // Removed after the question; the boxes are emptied.
  ui::MessageScript boxes({MsgResult::No, MsgResult::Yes});
  w.Destinos_Quitar_Click();
  EXPECT_EQ(w.Destinos->count(), 2);
  w.Destinos_Quitar_Click();
  EXPECT_EQ(Items(w.Destinos), std::vector<std::string>{"  Acopio\t\\\\PC2\\Acopio\\"});
  EXPECT_EQ(boxes.shown()[1].text, W("Está seguro de eliminar el Destino Alternativo Abasto\tC:\\Taller\\?"));
  // Emptied boxes keep the removed pair from being added again by a stray click.
  EXPECT_EQ(Text(w.Destinos_Nombre), "");
  EXPECT_EQ(Text(w.Destinos_Ruta), "");

  // Saved and read back, the name shows trimmed.
  w.SaveConfig();
  // The file gets the blanks exactly as typed; it is the load that trims them.
  EXPECT_NE(
      ReadBytes(Ini()).find("Nombre Alternativa 1=  Acopio\r\nRuta Alternativa 1=\\\\PC2\\Acopio\\\r\n"),
      std::string::npos);
  w.LoadAll();
  EXPECT_EQ(Items(w.Destinos), std::vector<std::string>{"Acopio\t\\\\PC2\\Acopio\\"});
}

TEST_F(ListEditorsTest, ANameHoldingATabComesBackWholeThroughTheBoxesAndTheSave) {
  // The list shows name and path joined by a TAB, so the second pair gives a text with two of
  // them, and the first TAB isn't where the path begins.
  const std::string pairs =
      "Nombre Alternativa 1=Base\r\nRuta Alternativa 1=C:\\B\\\r\n"
      "Nombre Alternativa 2=Sala\tNorte\r\nRuta Alternativa 2=C:\\D1\\\r\n";
  WriteBytes(Ini(), "[Operador]\r\n" + pairs);
  wnConfigurador& w = Loaded();
  EXPECT_EQ(Items(w.Destinos), (std::vector<std::string>{"Base\tC:\\B\\", "Sala\tNorte\tC:\\D1\\"}));
  // A load and a save without an edit change no name or path.
  w.SaveConfig();
  EXPECT_NE(ReadBytes(Ini()).find(pairs), std::string::npos) << ReadBytes(Ini());

  // The boxes show the name and the path as they stand, and a change made
  // through them keeps the name's TAB.
  Select(w.Destinos, "Sala\tNorte\tC:\\D1\\");
  EXPECT_EQ(Text(w.Destinos_Nombre), "Sala\tNorte");
  EXPECT_EQ(Text(w.Destinos_Ruta), "C:\\D1\\");
  w.Destinos_Ruta->setText("C:\\D2\\");
  w.Destinos_Modificar_Click();
  EXPECT_EQ(Text(w.Destinos_Nombre), "Sala\tNorte");
  w.Destinos_Nombre->setText("Nave\t2");
  w.Destinos_Ruta->setText("C:\\N\tB\\");
  // Shown as "Nave\t2\tC:\N\tB\", this pair can't be parted by its text: a cut at the first TAB
  // gives the name "Nave", and one at the last gives the path "B\". The boxes still have to show
  // both halves whole.
  w.Destinos_Agregar_Click();
  EXPECT_EQ(Text(w.Destinos_Nombre), "Nave\t2");
  EXPECT_EQ(Text(w.Destinos_Ruta), "C:\\N\tB\\");
  w.SaveConfig();
  w.LoadAll();
  // This second save writes what the load has just read, so a name or path cut on the way in would
  // show in the file below.
  w.SaveConfig();
  // "Nave" sorts between "Base" and "Sala", so it takes number 2 and "Sala" moves to 3 with its
  // new path.
  for (const char* pair : {"Nombre Alternativa 1=Base\r\nRuta Alternativa 1=C:\\B\\\r\n",
                           "Nombre Alternativa 2=Nave\t2\r\nRuta Alternativa 2=C:\\N\tB\\\r\n",
                           "Nombre Alternativa 3=Sala\tNorte\r\nRuta Alternativa 3=C:\\D2\\\r\n"})
    EXPECT_NE(ReadBytes(Ini()).find(pair), std::string::npos) << pair;
}

TEST_F(ListEditorsTest, ServiceListChangesRefillTheCompanyFrame) {
  wnConfigurador& w = Loaded();
  int loads = 0;
  // Takes the place of the company frame's own load and only counts, so the numbers below tell how
  // many times the window asked for a refill.
  w.SetEmpresasLoad([&] { ++loads; });
  ui::InputScript input({std::string("Auxilio"), std::string("Arrastre")});
  ui::MessageScript boxes({MsgResult::Yes});
  w.ServiciosIniciales_Agregar_Click();
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(Items(w.ServiciosIniciales), (std::vector<std::string>{"Asistencia", "Auxilio", "Traslado"}));
  Select(w.ServiciosFinales, "UML no reparo");
  w.ServiciosFinales_Modificar_Click();
  EXPECT_EQ(loads, 2);
  // The renamed item, now "Arrastre", is still selected, so the removal needs no new selection.
  // The scripted Yes is used up here.
  w.ServiciosFinales_Quitar_Click();
  EXPECT_EQ(loads, 3);
  Select(w.Colores, "Rojo");
  w.Colores_Quitar_Click();  // no question scripted: the box answers No
  EXPECT_EQ(loads, 3);
  w.cmdRestablecer_Click();
  // Restoring the window reads the lists again, which calls for one more refill.
  EXPECT_EQ(loads, 4);
}

}  // namespace
