// Editing and pricing in Pellamar's main window on the offscreen platform:
// edit mode, the save with the passer kept, the price lookup, the total and
// the assignment with its refusals.  Message boxes are answered from a script.
#include "apps/reports_admin/service_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "apps/reports_admin/access_dialogs.h"
#include "apps/reports_admin/logic/user_database.h"
#include "apps/reports_admin/wn_comentario.h"
#include "apps/reports_admin/wn_listing.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "apps/reports_admin/wn_search_reportes.h"
#include "core/adds_core.h"
#include "core/base/win1252.h"
#include "core/files/adds_filedb.h"
#include "core/files/os_file.h"
#include "suite_data/service_line.h"
#include "suite_data/suite_config.h"
#include "test_support/gui/message_box_keys.h"
#include "test_support/gui/typed_answers.h"
#include "test_support/suite/config_snapshot.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"

namespace {

// Every test starts with the temp folder as program and working folder, two service files of 31
// January 2024, a price table and a main window whose first search has already run. The tests
// drive that window through its controls and handlers, then read the service files back from disk.
class ServicePanelTest : public TempDirTest {
 protected:
  // Declared first, so it is built before SetUp touches the ModOstrevo globals and destroyed after
  // the window and the message script. Tests that set ExpenseConcepts rely on that order.
  ConfigSnapshot config_;
  void SetUp() override {
    // The base SetUp comes first because Path() and dir_, used from here on, belong to it.
    TempDirTest::SetUp();
    Chdir();
    ModOstrevo::SetProgramFolder(dir_.string());
    std::ofstream(Path("Travesol.ini"), std::ios::binary) << "[General]\r\nAcceso por usuarios=NO\r\n";
    // The folder repeats the date in the service number: month 2024-01, then day 31. File() has
    // the same folder written into it, so the two must change together.
    const std::string day = Path("Eventos/Historico/2024-01/31");
    std::filesystem::create_directories(day);
    // Both services have the same contents and differ only in file name. Row 0 is A.tti and row 1
    // is B.tti, and any word that matches one matches the other, which the word search tests count
    // on.
    for (const char* name : {"A.tti", "B.tti"})
      std::ofstream(day + "/" + name, std::ios::binary)
          << "[Cliente]\r\nNombre=Torvesa Sur\r\nDenunciante=Ana<<Central\r\nCodigo de Autorizacion=T1\r\n"
             "[Vehiculo]\r\nPatente=XYZ987\r\n[Servicio]\r\nNumero=20240131002\r\n"
             "Tipo de Servicio Inicial=Traslado\r\n[Evento]\r\nMovil Asignado=Movil 3\r\n[Finalizado]\r\n"
             "Comentario=Chofer: CH-1/&&/\r\n";
    // The first section gives a base price of 10 and 2 for each extra kilometre, and has no rescue
    // price. LookupTotalAndAssignment takes its sums and the hidden rescue box from these values.
    std::ofstream(Path("GenPrecios.def"), std::ios::binary)
        << "[Dentro Radio Movida Urbana]\r\nPrecio Movida Urbana=10\r\nPrecio Km. Adicional=2\r\n"
           "[Fuera Radio Movida Urbana]\r\nPrecio Movida Urbana=20\r\n";
    window_ = std::make_unique<wnPrincipalList>();
    // A fatal failure in SetUp makes googletest skip the test body, so no test runs with a window
    // that did not start or with a null panel_.
    ASSERT_TRUE(window_->Start());
    // The range from 30 January to 2 February crosses into a month that has no folder here, and
    // must still list both services of the 31st.
    window_->findChild<QDateEdit*>("SeekFechaIni")->setDate(QDate(2024, 1, 30));
    window_->findChild<QDateEdit*>("SeekFechaFin")->setDate(QDate(2024, 2, 2));
    window_->cmdBuscar_Click();
    list_ = window_->findChild<QListWidget*>("ListPreServicio");
    panel_ = window_->findChild<ServicePanel*>();
    ASSERT_NE(panel_, nullptr);
  }
  void TearDown() override {
    // The window is destroyed before the base teardown, so whatever it still does in the folder
    // comes first. list_ and panel_ dangle from here on.
    window_.reset();
    TempDirTest::TearDown();
  }
  // The name must belong to an existing QLineEdit: findChild gives null otherwise, and Type and
  // BoxText dereference the result unchecked.
  QLineEdit* Box(const char* name) { return window_->findChild<QLineEdit*>(name); }
  void Type(const char* name, const std::string& text) { Box(name)->setText(ui::Q(text)); }
  std::string BoxText(const char* name) { return ui::S(Box(name)->text()); }
  // Reads the file from disk at each call, so comparing two results shows whether anything was
  // written in between.
  std::string File(const char* name) {
    std::string s;
    osfile::ReadAll(Path(std::string("Eventos/Historico/2024-01/31/") + name), s);
    return s;
  }

  // A script without answers that covers the whole test, SetUp included. Tests that answer or
  // count boxes declare their own script in a narrower scope.
  ui::MessageScript quiet_;
  std::unique_ptr<wnPrincipalList> window_;
  // Both pointers are borrowed from the window, which owns the widgets.
  QListWidget* list_ = nullptr;
  ServicePanel* panel_ = nullptr;
};

// The file keeps informant and passer in one value, "Ana<<Central", while the window shows them in
// two boxes. A save has to join them again, or editing the plate alone would lose the passer.
TEST_F(ServicePanelTest, EditSaveKeepsThePasser) {
  ASSERT_EQ(list_->count(), 2);
  list_->setCurrentRow(0);
  EXPECT_EQ(BoxText("Denunciante"), "Ana");
  EXPECT_EQ(BoxText("Pasador"), "Central");
  panel_->cmdModificarServicio_Click();
  ASSERT_TRUE(panel_->InEditMode());
  EXPECT_FALSE(Box("Patente")->isReadOnly());
  // Prices are not part of the edit: the total is disabled while the service's own boxes are open.
  EXPECT_FALSE(Box("PrecioTotal")->isEnabled());
  Type("Patente", "NEW111");
  {
    ui::MessageScript yes({ui::MsgResult::Yes});
    window_->findChild<QPushButton*>("cmdGrabar")->click();
    ASSERT_EQ(yes.shown().size(), 1u);
    EXPECT_EQ(yes.shown()[0].title, "Modificar Servicio");
  }
  EXPECT_FALSE(panel_->InEditMode());
  const std::string file = File("A.tti");
  EXPECT_NE(file.find("Patente=NEW111\r\n"), std::string::npos);
  EXPECT_NE(file.find("Denunciante=Ana<<Central\r\n"), std::string::npos);
  // A mobile missing from the list is shown marked and stored without the mark.
  EXPECT_EQ(ui::S(window_->findChild<QComboBox*>("Movil")->currentText()), "*Movil 3");
  EXPECT_NE(file.find("Movil Asignado=Movil 3\r\n"), std::string::npos);
  // The visible line and its entry in ListServicio must both follow the save without a new search,
  // since other code reads the vector by row.
  EXPECT_NE(ui::S(list_->item(0)->text()).find("NEW111"), std::string::npos);
  EXPECT_NE(window_->ListServicio[0].find("NEW111"), std::string::npos);

  // "No" drops what was typed and writes nothing.
  panel_->cmdModificarServicio_Click();
  Type("Patente", "OTRA");
  {
    ui::MessageScript no({ui::MsgResult::No});
    window_->findChild<QPushButton*>("cmdGrabar")->click();
  }
  // The whole file is compared, so a rewrite that changed any other field would show up too. The
  // box falls back to the last saved plate, NEW111, not to the one the test started with.
  EXPECT_EQ(File("A.tti"), file);
  EXPECT_EQ(BoxText("Patente"), "NEW111");
}

// What edit mode unlocks is locked in view mode from the first display on,
// and a locked box looks unlike an editable one.
TEST_F(ServicePanelTest, ServiceBoxesAreLockedOutsideEditMode) {
  const char* lists[] = {"TipoServicioInicial", "TipoServicioFinal", "Movil", "Chofer"};
  const char* boxes[] = {"Empresa",         "Telefono", "Denunciante", "Ubicacion", "Localidad", "Destino",
                         "CodAutorizacion", "Vehiculo", "Patente",     "Color",     "Titular"};
  // Combo boxes have no read-only state, so being enabled decides for them; text boxes must be
  // enabled and also not read-only. An unknown name records a failure and the loop goes on.
  auto changeable = [&](const char* name) -> bool {
    if (auto* c = window_->findChild<QComboBox*>(name)) return c->isEnabled();
    if (auto* e = window_->findChild<QLineEdit*>(name)) return e->isEnabled() && !e->isReadOnly();
    if (auto* t = window_->findChild<QPlainTextEdit*>(name)) return t->isEnabled() && !t->isReadOnly();
    ADD_FAILURE() << "no control " << name;
    return true;
  };
  // Gives the colour the palette holds for the widget's background in its present state. It is
  // compared apart from the rendered picture because a changed frame or text colour alone would
  // also alter the picture.
  auto ground = [&](const char* name) {
    auto* w = window_->findChild<QWidget*>(name);
    return w->palette().color(w->backgroundRole());
  };
  auto look = [&](const char* name) { return window_->findChild<QWidget*>(name)->grab().toImage(); };
  list_->setCurrentRow(0);  // the first display, before any editing
  std::vector<std::string> all(std::begin(lists), std::end(lists));
  all.insert(all.end(), std::begin(boxes), std::end(boxes));
  all.insert(all.end(), {"Desperfecto", "Historico"});
  // The looks and colours of the first display are the reference for edit mode and, for the
  // colours, for the state after the save.
  std::map<std::string, QImage> locked;
  std::map<std::string, QColor> lockedGround;
  for (const std::string& n : all) {
    EXPECT_FALSE(changeable(n.c_str())) << n << " in view mode";
    locked[n] = look(n.c_str());
    lockedGround[n] = ground(n.c_str());
  }
  panel_->cmdModificarServicio_Click();
  ASSERT_TRUE(panel_->InEditMode());
  for (const std::string& n : all) {
    EXPECT_TRUE(changeable(n.c_str())) << n << " in edit mode";
    EXPECT_TRUE(look(n.c_str()) != locked[n]) << n << " looks the same locked and editable";
  }
  // Only the single-line boxes must change their background. For the lists and the two large text
  // boxes a different rendering is enough.
  for (const char* n : boxes) EXPECT_TRUE(ground(n) != lockedGround[n]) << n;
  // These stay closed even in edit mode. The passer is among them: it is shown, and the save
  // carries it along, but it cannot be typed here.
  for (const char* n : {"NombreCargo", "HoraInicio", "Pasador"}) EXPECT_FALSE(changeable(n)) << n;
  // "&Grabar" takes its place in the group, not over its caption.
  auto* frame = window_->findChild<QWidget*>("FrameEvento");
  // indexOf gives -1 for a widget the layout does not manage, and does not look into nested
  // layouts, so the button must be a direct item of the group's own layout.
  EXPECT_GE(frame->layout()->indexOf(window_->findChild<QPushButton*>("cmdGrabar")), 0);
  // Another line selected, and the save: locked again.
  list_->setCurrentRow(1);
  for (const std::string& n : all) EXPECT_FALSE(changeable(n.c_str())) << n << " after another line";
  panel_->cmdModificarServicio_Click();
  {
    ui::MessageScript yes({ui::MsgResult::Yes});
    window_->findChild<QPushButton*>("cmdGrabar")->click();
  }
  for (const std::string& n : all) {
    EXPECT_FALSE(changeable(n.c_str())) << n << " after a save";
    EXPECT_TRUE(ground(n.c_str()) == lockedGround[n]) << n;
  }
}

TEST_F(ServicePanelTest, LookupTotalAndAssignment) {
  list_->setCurrentRow(1);
  // The expected amounts are built with the machine's decimal separator, so the test holds under a
  // locale with a comma as well as one with a point.
  const std::string d = AddsCore::Win_LocaleDecimalSeparator();
  // Both radius options carry the same object name and are told apart by position: 0 is "En Area",
  // 1 is "Fuera de Area". The click looks up the price, here 10, and the total is shown with three
  // integer digits, "010" and two decimals.
  window_->findChildren<QRadioButton*>("OpcionMovidaUrbana")[0]->click();
  EXPECT_EQ(BoxText("PrecioMovidaUrbana"), "10" + d + "00");
  EXPECT_EQ(BoxText("PrecioTotal"), "010" + d + "00");
  // Setting the text recalculates the total, and point and comma both count as decimal sign: 10 +
  // 3.5 x 2 + 1.25 = 18.25, shown as "018" and "25" around the separator.
  Type("KmsAdicionales", "3.5");
  Type("PrecioPeajes", "1,25");
  EXPECT_EQ(BoxText("PrecioTotal"), "018" + d + "25");

  // A shown box that holds no amount is refused before the question, by
  // its caption, and takes the focus; nothing is written.
  const std::string before = File("B.tti");
  Type("PrecioTotal", "uno");
  {
    ui::MessageScript ok({ui::MsgResult::Ok});
    panel_->cmdAsignar_Click();
    ASSERT_EQ(ok.shown().size(), 1u);
    EXPECT_NE(ok.shown()[0].text.find(W("El valor de \"Precio Total\" no es un número: \"uno\".")),
              std::string::npos)
        << ok.shown()[0].text;
    EXPECT_EQ(window_->focusWidget(), Box("PrecioTotal"));
  }
  EXPECT_EQ(File("B.tti"), before);
  ASSERT_EQ(list_->count(), 2);

  // The table prices no rescue hours: their hidden box counts 0, as in the
  // total, whatever it holds.
  ASSERT_FALSE(Box("PrecioHRescate")->isVisibleTo(window_.get()));
  Type("PrecioHRescate", "uno");
  Type("PrecioPeajes", "1,25");
  // The total is typed last, because a change in another price box recalculates it. The file must
  // then hold the typed 99 and not the computed 18.25.
  Type("PrecioTotal", "99");
  {
    ui::MessageScript yes({ui::MsgResult::Yes});
    panel_->cmdAsignar_Click();
    EXPECT_EQ(yes.shown().size(), 1u);
  }
  const std::string priced = File("B.tti");
  // The radius is stored as the position of the chosen option, 0 for "En Area". The toll typed as
  // "1,25" is stored with the machine's separator.
  EXPECT_NE(priced.find("Radio Cobertura=0\r\n"), std::string::npos);
  EXPECT_NE(priced.find("Precio Total=99\r\n"), std::string::npos);
  EXPECT_NE(priced.find("Precio Peajes=1" + d + "25\r\n"), std::string::npos);
  EXPECT_NE(priced.find("Precio H.Rescate=0\r\n"), std::string::npos);
  // A priced service leaves the list, and ListServicio must shrink with it so that rows and
  // entries keep matching.
  EXPECT_EQ(list_->count(), 1);
  EXPECT_EQ(window_->ListServicio.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(Path("Torvesa/FB/T100.tvb")));
  EXPECT_TRUE(window_->findChildren<QRadioButton*>("OpcionMovidaUrbana")[0]->isChecked());
}

TEST_F(ServicePanelTest, NeitherRadiusOptionIsRefused) {
  list_->setCurrentRow(0);
  for (QRadioButton* o : window_->findChildren<QRadioButton*>("OpcionMovidaUrbana")) {
    // An auto-exclusive group does not let its checked button be unchecked, so exclusivity has to
    // go first; otherwise one option would stay chosen and the refusal would never come.
    o->setAutoExclusive(false);
    o->setChecked(false);
  }
  const std::string before = File("A.tti");
  // Refused before the question; "En Area" takes the focus.
  ui::MessageScript ok({ui::MsgResult::Ok});
  panel_->cmdAsignar_Click();
  ASSERT_EQ(ok.shown().size(), 1u);
  EXPECT_EQ(ok.shown()[0].text, W("Indique si la movida fue En Area o Fuera de Area."));
  EXPECT_EQ(ok.shown()[0].buttons, ui::MsgButtons::Ok);
  EXPECT_EQ(window_->focusWidget(), window_->findChildren<QRadioButton*>("OpcionMovidaUrbana")[0]);
  EXPECT_EQ(File("A.tti"), before);
  EXPECT_EQ(list_->count(), 2);
}

}  // namespace

namespace {

TEST_F(ServicePanelTest, WordSearchRestartsWithEveryNewSearch) {
  // The buttons that open the word search, the comments and the editing
  // are usable from the start.
  for (const char* name : {"cmdBuscarDentro", "cmdCambia", "cmdModificarServicio"})
    EXPECT_TRUE(window_->findChild<QPushButton*>(name)->isEnabled()) << name;
  wnSearchReportes* s = panel_->SearchWindow();
  // The plate is stored in capitals and typed in small letters, so a hit also shows that case is
  // ignored. Both services carry it: the first two presses reach rows 0 and 1, and the third runs
  // out.
  s->findChild<QLineEdit*>("TextoABuscar")->setText("xyz987");
  s->cmdBuscarSiguiente_Click();  // a fresh window begins with the first service
  EXPECT_EQ(list_->currentRow(), 0);
  s->cmdBuscarSiguiente_Click();
  EXPECT_EQ(list_->currentRow(), 1);
  {
    ui::MessageScript ok({ui::MsgResult::Ok});
    s->cmdBuscarSiguiente_Click();
    ASSERT_EQ(ok.shown().size(), 1u);
    EXPECT_EQ(ok.shown()[0].text, "No hay mas coincidencias");
  }
  EXPECT_EQ(list_->currentRow(), 1);
  // Every way of starting a new search starts the word search afresh.
  const struct {
    const char* how;
    std::function<void()> search;
  } starts[] = {
      {"the button", [&] { window_->findChild<QPushButton*>("cmdBuscar")->click(); }},
      {"Enter in SeekMovil",
       [&] {
         // The key goes to the line edit inside the editable combo box, where a typing operator's
         // focus would be. sendEvent delivers it before returning, so the event can live on the
         // stack.
         QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
         QApplication::sendEvent(window_->findChild<QComboBox*>("SeekMovil")->lineEdit(), &enter);
       }},
      {"a direct scan", [&] { window_->ScanServicios(); }},
  };
  for (const auto& start : starts) {
    s->findChild<QLineEdit*>("TextoABuscar")->setText("xyz987");
    s->cmdBuscar_Click();
    s->cmdBuscarSiguiente_Click();
    // The word search now stands on the last row. If the new search did not set it back to -1, the
    // next press would look past row 1 and find nothing instead of reaching row 0.
    ASSERT_EQ(s->LastHit(), 1) << start.how;
    start.search();
    EXPECT_EQ(s->LastHit(), -1) << start.how;
    ASSERT_EQ(list_->count(), 2) << start.how;
    // Two words from different fields, the client's name and the end of the service number, so the
    // restart is also checked with a text other than the one before.
    s->findChild<QLineEdit*>("TextoABuscar")->setText("Torvesa 002");
    s->cmdBuscarSiguiente_Click();
    EXPECT_EQ(list_->currentRow(), 0) << start.how;
  }
  EXPECT_FALSE(s->close());  // closing only hides it
}

TEST_F(ServicePanelTest, CommentFromTheChosenKindsBoxIsSaved) {
  // Set before the comment window is built; "Peaje" is then expected in its list of expense
  // concepts.
  ModOstrevo::ExpenseConcepts = {"Peaje"};
  list_->setCurrentRow(0);
  {
    wnComentario w(window_.get());
    auto* lines = w.findChild<QListWidget*>("ListaComentarios");
    ASSERT_EQ(lines->count(), 6);  // Demora, Leido, the odometers and the driver
    EXPECT_EQ(ui::S(lines->currentItem()->text()), "Chofer: CH-1");
    w.findChild<QLineEdit*>("NewComentario")->setText("Revisar");
    w.cmdAceptar_Click();
    EXPECT_TRUE(w.LastSaved());
    // Kind 1 is an expense: its amount comes from NewSubComentario, and what is left in
    // NewComentario must not reach the file.
    w.findChild<QComboBox*>("TipoNewComentario")->setCurrentIndex(1);
    EXPECT_EQ(ui::S(w.findChild<QComboBox*>("TipoNewSubComentario")->currentText()), "Peaje");
    w.findChild<QLineEdit*>("NewComentario")->setText("se ignora");
    w.findChild<QLineEdit*>("NewSubComentario")->setText("7");
    w.cmdAceptar_Click();
  }
  const std::string file = File("A.tti");
  // Comments are joined with "/&&/" after each one. The free comment gets "> " in front and a full
  // stop behind, the untouched delay stays 0, and the expense becomes "Gasto.Peaje: 7".
  EXPECT_NE(file.find("> Revisar./&&/Demora: 0/&&/Gasto.Peaje: 7/&&/"), std::string::npos);
  EXPECT_EQ(file.find("se ignora"), std::string::npos);
  EXPECT_NE(window_->ListServicio[0].find("Gasto.Peaje: 7"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(ServicePanelTest, ListingSavedAsRichTextPrintedToPdfAndExported) {
  auto* listing = window_->findChild<ListadoEventos*>();
  ASSERT_NE(listing, nullptr);
  std::vector<std::string> offered;
  std::string answer;
  // Replaces the file name question. The lambda reads answer by reference, so each assignment
  // below decides the next reply, and the suggested names are collected in offered.
  listing->SetNameAsker([&](const std::string&, const std::string& title, const std::string& def) {
    EXPECT_EQ(title, "Fichero de Listado");
    offered.push_back(def);
    return answer;
  });

  answer = "";  // cancelled: nothing written
  // A cancelled name still returns true, so the result alone does not tell that a file was
  // written. The listing text is generated all the same.
  EXPECT_TRUE(listing->GuardarListadoRTF());
  EXPECT_NE(listing->Text().find("Cantidad de Servicios: 2"), std::string::npos);
  EXPECT_NE(listing->Text().find("XYZ987"), std::string::npos);
  // SetUp creates no folder "out", so the save has to create it.
  answer = Path("out/Listado.rtf");
  ASSERT_TRUE(listing->GuardarListadoRTF());
  std::string rtf;
  ASSERT_EQ(osfile::ReadAll(answer, rtf), osfile::ReadStatus::Ok);
  EXPECT_EQ(rtf, pellamar::ListingRtf(listing->Pieces()));

  answer = Path("Listado.txt");
  ASSERT_TRUE(listing->ExportarListadoTexto());
  std::string text;
  ASSERT_EQ(osfile::ReadAll(answer, text), osfile::ReadStatus::Ok);
  EXPECT_NE(text.find("Cantidad de Servicios: 2\r\nCodAutorizacion\t"), std::string::npos);
  EXPECT_NE(text.find(window_->ListServicio[1] + "\r\n"), std::string::npos);
  EXPECT_EQ(offered.back(), ModOstrevo::ProgramFolder() + "\\Listado.txt");

  // Printing to a PDF file lets the test run without a printer and leaves something to inspect.
  listing->Printer().setOutputFormat(QPrinter::PdfFormat);
  listing->Printer().setOutputFileName(ui::Q(Path("listado.pdf")));
  {
    ui::MessageScript cancel({ui::MsgResult::Cancel});
    // Unlike a cancelled file name, a cancelled print returns false.
    EXPECT_FALSE(listing->ImprimirListado());
    ASSERT_EQ(cancel.shown().size(), 1u);
    EXPECT_EQ(cancel.shown()[0].buttons, ui::MsgButtons::OkCancel);
  }
  EXPECT_FALSE(std::filesystem::exists(Path("listado.pdf")));
  {
    ui::MessageScript ok({ui::MsgResult::Ok});
    EXPECT_TRUE(listing->ImprimirListado());
  }
  std::string pdf;
  ASSERT_EQ(osfile::ReadAll(Path("listado.pdf"), pdf), osfile::ReadStatus::Ok);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_EQ(listing->Printer().pageLayout().orientation(), QPageLayout::Landscape);

  // Nothing selected in the printer list: the printer stays as it was.
  const QString before = listing->Printer().printerName();
  listing->PrinterList().setCurrentIndex(-1);
  listing->SeleccionarImpresora();
  EXPECT_EQ(listing->Printer().printerName(), before);
}

TEST_F(ServicePanelTest, NoServiceFoundExportsNothing) {
  window_->findChild<QDateEdit*>("SeekFechaIni")->setDate(QDate(2020, 1, 1));
  window_->findChild<QDateEdit*>("SeekFechaFin")->setDate(QDate(2020, 1, 2));
  window_->cmdBuscar_Click();
  auto* listing = window_->findChild<ListadoEventos*>();
  int asked = 0;
  listing->SetNameAsker([&](const std::string&, const std::string&, const std::string&) {
    ++asked;
    return Path("x.txt");
  });
  // With no services the export returns true before it asks for a name, which the counter shows.
  EXPECT_TRUE(listing->ExportarListadoTexto());
  EXPECT_EQ(asked, 0);
  listing->GenerarListadoEventos();
  EXPECT_EQ(listing->Text(), "");
}

}  // namespace

namespace {

// Every question of the program on a real box: Enter presses the button
// that the question makes its default, and only that answer's effect
// follows.
TEST_F(ServicePanelTest, EnterOnEachQuestionGivesItsDefaultAnswer) {
  const std::string notPriced = File("B.tti");
  auto* listing = window_->findChild<ListadoEventos*>();
  ASSERT_NE(listing, nullptr);
  listing->Printer().setOutputFormat(QPrinter::PdfFormat);
  listing->Printer().setOutputFileName(ui::Q(Path("listado.pdf")));
  userdb::UserDatabase db;
  ASSERT_EQ(db.Open(Path("OstrevoUsuarios.db")), userdb::Result::Ok);
  ASSERT_EQ(db.AddUser("jefe", "Jefe", "x", {"admin"}), userdb::Result::Ok);
  ASSERT_EQ(db.AddUser("ana", "Ana", "x", {"operadores"}), userdb::Result::Ok);
  // The dialog is built but never run; its list is used and DeleteUser called directly, so the
  // question box is the only modal window.
  UserAdminDialog users(window_.get(), db, "jefe");
  auto* userList = users.findChild<QListWidget*>("lstUsuarios");
  ASSERT_NE(userList, nullptr);

  // Each row holds the expected title, the action that raises the question, the answer Enter must
  // give and the effect to check. The rows share one window and run in order: the edit changes
  // only A.tti, so B.tti can still be compared with notPriced.
  const struct {
    std::string title;
    std::function<void()> ask;
    ui::MsgResult enter;
    std::function<void()> check;
  } questions[] = {
      {"Salir de Pellamar", [&] { window_->cmdSalir_Click(); }, ui::MsgResult::No,
       [&] { EXPECT_TRUE(std::filesystem::exists(Path("Cias/" + window_->TmpFileUnique))); }},
      {"Modificar Servicio",
       [&] {
         list_->setCurrentRow(0);
         panel_->cmdModificarServicio_Click();
         Type("Patente", "ENTER1");
         window_->findChild<QPushButton*>("cmdGrabar")->click();
       },
       ui::MsgResult::Yes, [&] { EXPECT_NE(File("A.tti").find("Patente=ENTER1\r\n"), std::string::npos); }},
      {"Asignar Precios",
       [&] {
         list_->setCurrentRow(1);
         // Without a chosen radius the assignment could be refused before it asks, and the box met
         // would be the wrong one.
         window_->findChildren<QRadioButton*>("OpcionMovidaUrbana")[0]->click();
         panel_->cmdAsignar_Click();
       },
       ui::MsgResult::No,
       [&] {
         EXPECT_EQ(File("B.tti"), notPriced);
         EXPECT_EQ(list_->count(), 2);
       }},
      {W("Impresión"), [&] { listing->ImprimirListado(); }, ui::MsgResult::Ok,
       [&] { EXPECT_TRUE(std::filesystem::exists(Path("listado.pdf"))); }},
      {"Pellamar",
       [&] {
         // The user is found by the login kept in the item's UserRole data, so the test does not
         // depend on how the line is worded.
         for (int i = 0; i < userList->count(); ++i)
           if (userList->item(i)->data(Qt::UserRole).toString() == "ana") userList->setCurrentRow(i);
         users.DeleteUser();
       },
       ui::MsgResult::No, [&] { EXPECT_NE(db.FindUser("ana"), nullptr); }},
  };
  for (const auto& q : questions) {
    const auto boxes = testing_support::KeyOnBoxesOf(q.ask);
    ASSERT_EQ(boxes.size(), 1u) << q.title;
    EXPECT_EQ(boxes[0].title, q.title);
    EXPECT_EQ(boxes[0].pressed, q.enter) << q.title;
    q.check();
  }
}

}  // namespace

namespace {

// Builds the text straight from UTF-8, so characters outside Windows-1252 reach the boxes intact.
// For instance, C5 82 gives 5 x 64 + 2 = 322, which is U+0142.
QString U8(const char* utf8) { return QString::fromUtf8(utf8); }

// A comment, an edited service and the search row's texts as typed: one
// holding a character Windows-1252 cannot hold is refused, naming it, the
// box keeps it and the service file keeps its bytes.
TEST_F(ServicePanelTest, TypedTextsTheServiceFileCannotHoldAreRefused) {
  ModOstrevo::ExpenseConcepts = {"Peaje"};
  list_->setCurrentRow(0);
  const std::string before = File("A.tti");
  {
    SCOPED_TRACE("the comment window");
    wnComentario w(window_.get());
    auto* kind = w.findChild<QComboBox*>("TipoNewComentario");
    const struct {
      int kind;
      const char* box;
      const char* typed;
      const char* named;  // nullptr: saved
    } comments[] = {{0, "NewComentario", "Revisar \xC5\x82", "U+0142"},
                    {1, "NewSubComentario", "7 \xC5\xA7", "U+0167"},
                    {0, "NewComentario", "Revisar \xC3\xB1 \xE2\x82\xAC", nullptr}};
    // The refused texts come first and the accepted one last, because only until that save can the
    // file be compared with before. The last text shows that ñ and the euro sign, which the code
    // page has, are not refused.
    for (const auto& c : comments) {
      SCOPED_TRACE(c.typed);
      ui::MessageScript told;
      kind->setCurrentIndex(c.kind);
      QLineEdit* box = w.findChild<QLineEdit*>(c.box);
      box->setText(U8(c.typed));
      w.cmdAceptar_Click();
      if (!c.named) {
        EXPECT_TRUE(told.shown().empty());
        continue;
      }
      ASSERT_EQ(told.shown().size(), 1u);
      EXPECT_NE(told.shown()[0].utf8.find(c.named), std::string::npos) << told.shown()[0].utf8;
      EXPECT_EQ(told.shown()[0].title, "Comentario");
      EXPECT_EQ(box->text(), U8(c.typed));
      EXPECT_EQ(File("A.tti"), before);
    }
  }
  EXPECT_NE(File("A.tti").find(W("> Revisar ñ €.")), std::string::npos);

  SCOPED_TRACE("the edited service");
  const std::string commented = File("A.tti");
  panel_->cmdModificarServicio_Click();
  auto* fault = window_->findChild<QPlainTextEdit*>("Desperfecto");
  // The plate literal is cut in two because a hex escape takes every hex digit after it: joined,
  // "\x93" would swallow the D.
  for (const auto& [box, typed] : {std::pair{"Patente",
                                             "\xC5\x81\xC3\x93"
                                             "D\xC5\xB9 1"},
                                   std::pair{"Desperfecto", "No arranca \xC4\xA7"}}) {
    ui::MessageScript told;
    if (std::string(box) == "Patente")
      Box(box)->setText(U8(typed));
    else
      fault->setPlainText(U8(typed));
    window_->findChild<QPushButton*>("cmdGrabar")->click();
    ASSERT_EQ(told.shown().size(), 1u) << box;  // no question: the refusal
    EXPECT_EQ(told.shown()[0].title, "Modificar Servicio");
    EXPECT_TRUE(panel_->InEditMode());
    EXPECT_EQ(File("A.tti"), commented);
    if (std::string(box) == "Patente") {
      EXPECT_EQ(Box(box)->text(), U8(typed));
      // An acceptable plate replaces the refused one, so the next refusal can come only from the
      // fault text.
      Box(box)->setText(U8("\xC3\x91O\xC3\x91O 1"));  // ÑOÑO 1
    }
  }
  fault->setPlainText(U8("No arranca"));
  {
    ui::MessageScript yes({ui::MsgResult::Yes});
    window_->findChild<QPushButton*>("cmdGrabar")->click();
  }
  EXPECT_NE(File("A.tti").find(W("Patente=ÑOÑO 1\r\n")), std::string::npos);
}

// The search row: a criterion with such a character would reach the search
// as "?", which matches any letter ("XYZ98ł" found XYZ987), and the
// summary list's header could not name it.
TEST_F(ServicePanelTest, ASearchCriterionTheFilesCannotHoldIsRefused) {
  const struct {
    const char* box;
    const char* typed;
  } criteria[] = {{"SeekPatente", "XYZ98\xC5\x82"},
                  {"SeekEmpresa", "Torvesa S\xC5\xA7r"},
                  {"SeekMovil", "Movil \xC5\x8B"}};
  for (const auto& c : criteria) {
    SCOPED_TRACE(c.box);
    ui::MessageScript told;
    QWidget* w = window_->findChild<QWidget*>(c.box);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(U8(c.typed));
    if (auto* e = qobject_cast<QComboBox*>(w)) e->setEditText(U8(c.typed));
    window_->cmdBuscar_Click();
    ASSERT_EQ(told.shown().size(), 1u);
    EXPECT_EQ(told.shown()[0].utf8.rfind("No se puede buscar por", 0), 0u) << told.shown()[0].utf8;
    EXPECT_EQ(list_->count(), 2);  // the last search's list stays
    // In an editable combo box the focus may sit on its inner line edit, so a descendant of the
    // control counts as well.
    const QWidget* focus = window_->focusWidget();
    EXPECT_TRUE(focus == w || w->isAncestorOf(focus));
    // The criterion is emptied so that the next refusal is due to the next box alone.
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->clear();
    if (auto* e = qobject_cast<QComboBox*>(w)) e->setEditText("");
  }
  // The code page has ñ, so this search does run. It matches no plate and empties the list, where
  // the refused ones left two lines standing.
  window_->findChild<QLineEdit*>("SeekPatente")->setText(U8("XYZ98\xC3\xB1"));
  window_->cmdBuscar_Click();
  EXPECT_EQ(list_->count(), 0);
}

// The word search looks for the words as typed: a word that the code page
// cannot hold is in no service.
TEST_F(ServicePanelTest, TheWordSearchFindsNoWordTheServicesCannotHold) {
  wnSearchReportes* s = panel_->SearchWindow();
  auto* text = s->findChild<QLineEdit*>("TextoABuscar");
  const QList<QRadioButton*> options = s->findChildren<QRadioButton*>();
  // The flag chooses between all words ("Y") and any word ("Ó"). So "xyz987" beside a word no
  // service can hold fails under "Y" but finds row 0 under "Ó", and the space before " xyz987"
  // must not count as a word.
  const struct {
    const char* typed;
    bool all;
    int hit;  // -1: none
  } searches[] = {{"xyz987 \xC5\x82", true, -1},  {"xyz987 \xC5\x82", false, 0}, {"xyz98\xC5\x82", false, -1},
                  {"\xC5\x82 Torvesa", false, 0}, {" xyz987", true, 0},          {"Torvesa xyz987", true, 0}};
  for (const auto& c : searches) {
    SCOPED_TRACE(std::string(c.typed) + (c.all ? " Y" : " O"));
    text->setText(U8(c.typed));
    for (QRadioButton* r : options)
      r->setChecked(r->text().startsWith(c.all ? "Y" : QString::fromUtf8("\xC3\x93")));
    // Clears the selection, so a row of -1 afterwards means this search found nothing and not that
    // an earlier hit was left behind.
    list_->setCurrentRow(-1);
    ui::MessageScript told;
    s->cmdBuscar_Click();
    EXPECT_EQ(list_->currentRow(), c.hit);
    EXPECT_EQ(told.shown().size(), c.hit < 0 ? 1u : 0u);
  }
}

// The listing's file name asked in the program's own box: a name the
// suite's texts cannot spell is refused there, never written as "?".
TEST_F(ServicePanelTest, AListingNameTheSuiteCannotSpellIsRefusedInItsBox) {
  auto* listing = window_->findChild<ListadoEventos*>();
  ui::MessageScript told;
  {
    testing_support::TypedAnswers answer({ui::Q(Path("Listado ")) + U8("\xC5\x82.txt")});
    EXPECT_TRUE(listing->ExportarListadoTexto());
    // One entry for the single answer typed: the box was still up after the refusal.
    EXPECT_EQ(answer.stayedUp(), std::vector<bool>{true});
  }
  ASSERT_EQ(told.shown().size(), 1u);
  EXPECT_NE(told.shown()[0].utf8.find("U+0142"), std::string::npos);
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().rfind("Listado", 0), std::string::npos) << e.path();
  testing_support::TypedAnswers answer({ui::Q(Path("Listado ")) + U8("\xC3\xB1.txt")});
  EXPECT_TRUE(listing->ExportarListadoTexto());
  // The name is looked up on disk as UTF-8, C3 B1 for ñ, whatever encoding the program's own texts
  // use.
  EXPECT_TRUE(std::filesystem::exists(Path("Listado \xC3\xB1.txt")));
}

}  // namespace
