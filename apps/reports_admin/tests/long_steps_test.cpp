// Pellamar's long steps on the offscreen platform, with the user's input
// delivered while they serve the window's events (from the event pump, as
// the window sees it): no second search or edit starts under a search, a
// save or an assignment, the two found lists stay one search's, and no
// service file is written with another service's data.  Also the price
// assignment of a day-file service and the closing message of a search
// that passed over many files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>

#include "apps/reports_admin/logic/display_line.h"
#include "apps/reports_admin/logic/history_search.h"
#include "apps/reports_admin/service_panel.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/files/adds_filedb.h"
#include "core/files/os_file.h"
#include "core/text/adds_var.h"
#include "suite_data/service_line.h"
#include "suite_data/suite_config.h"
#include "test_support/gui/pump_input.h"
#include "test_support/suite/config_snapshot.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/base/ui_text.h"

namespace {

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

using testing_support::InputDuringPump;

class LongStepsTest : public TempDirTest {
 protected:
  ConfigSnapshot config_;

  void SetUp() override {
    TempDirTest::SetUp();
    Chdir();
    ModOstrevo::SetProgramFolder(dir_.string());
    std::ofstream(Path("Travesol.ini"), std::ios::binary) << "[General]\r\nAcceso por usuarios=NO\r\n";
    std::ofstream(Path("GenPrecios.def"), std::ios::binary)
        << "[Dentro Radio Movida Urbana]\r\nPrecio Movida Urbana=10\r\nPrecio Km. Adicional=2\r\n";
    // Six days, each with a day-file line and two service files of two
    // companies.
    for (int d = 1; d <= 6; ++d) {
      const std::string month = Path("Eventos/Historico/2024-01");
      std::filesystem::create_directories(month + "/" + Two(d));
      ServiceRecord r;
      r.Numero = "202401" + Two(d) + "001";
      r.Empresa = "Calvaro Asistencia";
      r.Patente = "C" + std::to_string(d);
      FileDBTable day;
      day.Set(0, 0, "0");
      day.Set(0, 1, ModOstrevo::ServiceToLine(r));
      ASSERT_TRUE(AddsFileDB::FileDB_Grabar(month + "/" + Two(d) + ".dbs", day));
      ServiceFile(d, "A.tti", "202401" + Two(d) + "002", "Torvesa Sur", "T" + std::to_string(d));
      ServiceFile(d, "B.tti", "202401" + Two(d) + "003", "Dunesca Seguros", "D" + std::to_string(d));
    }
    window_ = std::make_unique<wnPrincipalList>();
    ASSERT_TRUE(window_->Start());
    QApplication::setActiveWindow(window_.get());
    window_->findChild<QDateEdit*>("SeekFechaIni")->setDate(QDate(2024, 1, 1));
    window_->findChild<QDateEdit*>("SeekFechaFin")->setDate(QDate(2024, 1, 6));
    list_ = window_->findChild<QListWidget*>("ListPreServicio");
    panel_ = window_->findChild<ServicePanel*>();
    ASSERT_NE(panel_, nullptr);
  }
  void TearDown() override {
    window_.reset();
    TempDirTest::TearDown();
  }

  void ServiceFile(int d, const std::string& name, const std::string& numero, const std::string& company,
                   const std::string& plate) {
    std::ofstream(Path("Eventos/Historico/2024-01/" + Two(d) + "/" + name), std::ios::binary)
        << "[Cliente]\r\nNombre=" << company << "\r\n[Vehiculo]\r\nPatente=" << plate
        << "\r\n[Servicio]\r\nNumero=" << numero
        << "\r\n[Evento]\r\nMovil Asignado=Movil 1\r\n[Finalizado]\r\n";
  }
  std::string FileText(const pellamar::DisplayFile& f) {
    std::string text;
    osfile::ReadAll(f.folder + f.file, text);
    return text;
  }
  QComboBox* Combo(const char* name) { return window_->findChild<QComboBox*>(name); }
  QPushButton* Button(const char* name) { return window_->findChild<QPushButton*>(name); }
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (int i = 0; i < list_->count(); ++i) out.push_back(ui::S(list_->item(i)->text()));
    return out;
  }
  // What a search of the whole range with no filter finds.
  pellamar::SearchResult Expected() {
    pellamar::SearchFilters f;
    f.first = {2024, 1, 1};
    f.last = {2024, 1, 6};
    f.mobile = "*";
    return pellamar::ScanHistory(ModOstrevo::HistoryFolder, f);
  }

  // Line i of the list shows the service of service line i, and the file
  // it names holds that service.
  void ExpectListsInStep() {
    ASSERT_EQ(static_cast<size_t>(list_->count()), window_->ListServicio.size());
    for (int i = 0; i < list_->count(); ++i) {
      SCOPED_TRACE(i);
      const std::string display = ui::S(list_->item(i)->text());
      std::string line = window_->ListServicio[static_cast<size_t>(i)];
      const ServiceRecord r = ModOstrevo::LineToService(line);
      EXPECT_EQ(tools::TrimBlanks(AddsVar::Var_GetFieldAt(display, 1, "|")), r.Empresa.substr(0, 15))
          << display;
      EXPECT_EQ(AddsVar::Var_GetFieldAt(display, 2, "|"), r.Numero.substr(6)) << display;
      const pellamar::DisplayFile f = pellamar::DisplayLineFile(display);
      if (f.file.empty()) continue;
      const std::string text = FileText(f);
      EXPECT_NE(text.find("Nombre=" + r.Empresa + "\r\n"), std::string::npos) << f.file;
      EXPECT_NE(text.find("Numero=" + r.Numero + "\r\n"), std::string::npos) << f.file;
    }
  }

  // The ways the user starts a search, typing another company first.
  struct Start {
    const char* how;
    std::function<void(LongStepsTest&)> input;
  };
  static std::vector<Start> Starts() {
    return {
        {"Enter in SeekMovil",
         [](LongStepsTest& t) {
           QTest::keyClicks(t.Combo("SeekEmpresa")->lineEdit(), "Dunesca");
           QTest::keyClick(t.Combo("SeekMovil")->lineEdit(), Qt::Key_Return);
         }},
        {"a click on &Buscar",
         [](LongStepsTest& t) {
           QTest::keyClicks(t.Combo("SeekEmpresa")->lineEdit(), "Dunesca");
           QTest::mouseClick(t.Button("cmdBuscar"), Qt::LeftButton);
         }},
        {"the key of &Buscar",
         [](LongStepsTest& t) {
           QTest::keyClicks(t.Combo("SeekEmpresa")->lineEdit(), "Dunesca");
           QTest::keyClick(t.window_.get(), Qt::Key_B, Qt::AltModifier);
           QTest::qWait(200);  // a mnemonic presses its button on a timer
         }},
    };
  }

  ui::MessageScript quiet_;
  std::unique_ptr<wnPrincipalList> window_;
  QListWidget* list_ = nullptr;
  ServicePanel* panel_ = nullptr;
};

TEST_F(LongStepsTest, InputDuringASearchStartsNoSecondSearchAndNoFileTakesAnotherServicesData) {
  const pellamar::SearchResult expected = Expected();
  ASSERT_EQ(expected.lines.size(), 18u);
  for (const Start& start : Starts()) {
    SCOPED_TRACE(start.how);
    Combo("SeekEmpresa")->setEditText("");
    int searches = 0;
    const auto counted =
        QObject::connect(window_.get(), &wnPrincipalList::searchStarted, [&] { ++searches; });
    {
      InputDuringPump input([&] { start.input(*this); });
      QTest::mouseClick(Button("cmdBuscar"), Qt::LeftButton);
      ASSERT_TRUE(input.ran());
    }
    EXPECT_EQ(searches, 1);
    // The typing was not served either: the filter is the search's.
    EXPECT_EQ(ui::S(Combo("SeekEmpresa")->currentText()), "");
    EXPECT_EQ(Shown(), expected.display);
    EXPECT_EQ(window_->ListServicio, expected.lines);
    ExpectListsInStep();

    // Each service saved as shown keeps its own data in its own file.
    for (int i = 0; i < list_->count(); ++i) {
      const pellamar::DisplayFile f = pellamar::DisplayLineFile(ui::S(list_->item(i)->text()));
      if (f.file.empty()) continue;
      list_->setCurrentRow(i);
      panel_->cmdModificarServicio_Click();
      ui::MessageScript yes({ui::MsgResult::Yes});
      panel_->cmdGrabar_Click();
    }
    ExpectListsInStep();
    for (const auto& display : expected.display) {
      const pellamar::DisplayFile f = pellamar::DisplayLineFile(display);
      if (f.file.empty()) continue;
      const std::string text = FileText(f);
      const bool torvesa = f.file == "A.tti";
      EXPECT_NE(text.find(torvesa ? "Nombre=Torvesa Sur\r\n" : "Nombre=Dunesca Seguros\r\n"),
                std::string::npos)
          << f.folder << f.file;
      EXPECT_NE(text.find(std::string("Patente=") + (torvesa ? "T" : "D")), std::string::npos)
          << f.folder << f.file;
    }

    // The same input outside a search is served: it starts one.
    start.input(*this);
    EXPECT_EQ(searches, 2);
    EXPECT_EQ(ui::S(Combo("SeekEmpresa")->currentText()), "Dunesca");
    QObject::disconnect(counted);
  }
}

// A save and an assignment read the service file again, which serves the
// window's events: a search started then would leave line k another
// service's, and the save or the removal would land on it.
TEST_F(LongStepsTest, InputDuringASaveOrAnAssignmentLeavesTheListsInStep) {
  const struct {
    const char* step;
    std::function<void()> run;
    bool removes;  // the assigned service leaves the lists
  } steps[] = {
      {"&Grabar",
       [this] {
         panel_->cmdModificarServicio_Click();
         window_->findChild<QLineEdit*>("Patente")->setText("NUEVA1");
         ui::MessageScript yes({ui::MsgResult::Yes});
         Button("cmdGrabar")->click();
       },
       false},
      {"&Asignar",
       [this] {
         window_->findChildren<QRadioButton*>("OpcionMovidaUrbana")[0]->click();
         ui::MessageScript yes({ui::MsgResult::Yes});
         Button("cmdAsignar")->click();
       },
       true},
  };
  for (const auto& s : steps) {
    for (const Start& start : Starts()) {
      SCOPED_TRACE(std::string(s.step) + ", " + start.how);
      Combo("SeekEmpresa")->setEditText("");
      window_->cmdBuscar_Click();
      const std::vector<std::string> before = Shown();
      ASSERT_EQ(before.size(), 18u);
      const int k = 4;  // a Torvesa service file of the second day
      ASSERT_EQ(pellamar::DisplayLineFile(before[k]).file, "A.tti");
      list_->setCurrentRow(k);
      {
        InputDuringPump input([&] { start.input(*this); });
        s.run();
        ASSERT_TRUE(input.ran());
      }
      EXPECT_EQ(ui::S(Combo("SeekEmpresa")->currentText()), "");
      ExpectListsInStep();
      std::vector<std::string> now = Shown();
      ASSERT_EQ(now.size(), s.removes ? 17u : 18u);
      for (size_t i = 0, j = 0; i < before.size(); ++i) {
        if (static_cast<int>(i) == k) {
          if (s.removes) continue;
          EXPECT_NE(now[j].find("NUEVA1"), std::string::npos) << now[j];
        } else {
          EXPECT_EQ(now[j], before[i]);
        }
        ++j;
      }
    }
  }
}

// Only a service with a service file can be priced: "&Asignar" on one
// found in a day file says so and keeps what the user typed.
TEST_F(LongStepsTest, AssigningADayFileServiceSaysItHasNoFileAndKeepsTheBoxes) {
  window_->cmdBuscar_Click();
  ASSERT_EQ(pellamar::DisplayLineFile(Shown()[0]).file, "");
  std::string dayFile;
  osfile::ReadAll(Path("Eventos/Historico/2024-01/01.dbs"), dayFile);
  list_->setCurrentRow(0);
  window_->findChildren<QRadioButton*>("OpcionMovidaUrbana")[0]->click();
  auto* kms = window_->findChild<QLineEdit*>("KmsAdicionales");
  kms->setText("3");
  const std::string total = ui::S(window_->findChild<QLineEdit*>("PrecioTotal")->text());
  ui::MessageScript ok({ui::MsgResult::Ok});
  Button("cmdAsignar")->click();
  ASSERT_EQ(ok.shown().size(), 1u);
  EXPECT_EQ(ok.shown()[0].text,
            W("Este servicio está sólo en el archivo del día y no tiene archivo de servicio: no se le puede "
              "asignar precio."));
  EXPECT_EQ(ok.shown()[0].title, "Asignar Precios");
  EXPECT_EQ(ok.shown()[0].buttons, ui::MsgButtons::Ok);
  EXPECT_EQ(ui::S(kms->text()), "3");
  EXPECT_EQ(ui::S(window_->findChild<QLineEdit*>("PrecioTotal")->text()), total);
  EXPECT_EQ(list_->currentRow(), 0);
  EXPECT_EQ(list_->count(), 18);
  std::string after;
  osfile::ReadAll(Path("Eventos/Historico/2024-01/01.dbs"), after);
  EXPECT_EQ(after, dayFile);
}

// However many files a search passes over, its closing message names the
// first ones and counts the rest.
TEST_F(LongStepsTest, TheClosingMessageNamesTheFirstFilesAndCountsTheRest) {
  const std::string day = Path("Eventos/Historico/2024-01/03/");
  for (int i = 0; i < 60; ++i) std::ofstream(day + "basura" + Two(i) + ".txt") << "no es un servicio";
  struct Case {
    int files;
    size_t named;
    std::string rest;
  } cases[] = {// Each case passes over fewer files than the one before.
               {60, 10, W("... y 50 archivos más.")},
               {11, 10, W("... y 1 archivo más.")},
               {10, 10, ""},
               {0, 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files);
    for (int i = c.files; i < 60; ++i) std::filesystem::remove(day + "basura" + Two(i) + ".txt");
    ui::MessageScript ok({ui::MsgResult::Ok});
    window_->cmdBuscar_Click();
    EXPECT_EQ(list_->count(), 18);
    if (c.files == 0) {
      EXPECT_TRUE(ok.shown().empty());
      continue;
    }
    ASSERT_EQ(ok.shown().size(), 1u);
    const std::string& text = ok.shown()[0].text;
    EXPECT_NE(text.find(W("pasaron por alto(") + std::to_string(c.files) + ")"), std::string::npos) << text;
    size_t named = 0;
    for (size_t p = text.find("No es un archivo de servicio: "); p != std::string::npos;
         p = text.find("No es un archivo de servicio: ", p + 1))
      ++named;
    EXPECT_EQ(named, c.named) << text;
    EXPECT_NE(text.find("basura00.txt"), std::string::npos) << text;
    if (c.rest.empty()) {
      EXPECT_EQ(text.find("... y "), std::string::npos) << text;
    } else {
      EXPECT_EQ(text.substr(text.size() - c.rest.size()), c.rest) << text;
    }
  }
}

}  // namespace
