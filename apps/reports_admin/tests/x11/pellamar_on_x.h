#pragma once
// The one fixture of Pellamar's sweeps through the X server (the Alt keys,
// the date boxes' keys and the keys that only change a modifier or a lock,
// the message boxes giving the keys back, the wheel, typing): the main
// window on the desktop the test's parameter names, the Spanish keyboard,
// a suite folder of the test's own, and the search of the 31st of January
// 2024 done, its first service shown, the window holding the keyboard.
//
// The suite: three services on that day (two of Torvesa, one of Calvaro,
// all on "Ruta 9 km 45"), one on each day around the ranges the typing
// sweep searches (1st of March, 15th, 30th of November, 1st, 15th and 18th
// of December 2026), every concept priced, two comment concepts, three
// companies and two company programs that cannot start.  A sweep that
// needs other services writes them in its own WriteSuite.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <string>

#include "apps/reports_admin/logic/user_database.h"
#include "apps/reports_admin/wn_search_reportes.h"
#include "core/base/win1252.h"
#include "test_support/gui/alt_key_sweep.h"
#include "test_support/gui/keyboard_layout.h"
#include "test_support/gui/screen_fit.h"
#include "x_input.h"

namespace x_input {

class PellamarOnX : public MainWindowOnX {
 protected:
  void SetUp() override {
    MainWindowOnX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SKIP_WITHOUT_SPANISH_KEYBOARD();
    ASSERT_NO_FATAL_FAILURE(Found());
  }

  void WriteSuite() override {
    WriteTravesol(false);
    const char* days[][2] = {{"2026-03/01", "20260301001"}, {"2026-11/15", "20261115001"},
                             {"2026-11/30", "20261130001"}, {"2026-12/01", "20261201001"},
                             {"2026-12/15", "20261215001"}, {"2026-12/18", "20261218001"}};
    for (const auto& d : days) WriteService(std::string(d[0]) + "/A.tti", "Torvesa", d[1]);
    const char* services[][3] = {{"A.tti", "Torvesa", "20240131001"},
                                 {"B.tti", "Torvesa", "20240131002"},
                                 {"C.tti", "Calvaro", "20240131003"}};
    for (const auto& s : services) WriteService(std::string("2024-01/31/") + s[0], s[1], s[2]);
    // Every concept priced: the panel shows all its price boxes.
    std::ofstream(Path("GenPrecios.def"), std::ios::binary)
        << "[Valido]\r\nMovida Urbana=1\r\nKms. Adicionales=1\r\nKms. Adicionales Camino=1\r\nPeajes=1\r\n"
           "Adicional Demora=1\r\nHoras Rescate=1\r\n";
    std::filesystem::create_directories(Path("Cias"));
    for (const char* program : {"Cias/Mirlento.exe", "Cias/ToCalvaro.exe"})
      std::ofstream(Path(program)) << "";
    WriteNames("Empresas.dbs", {"Calvaro Asistencia", "Dunesca Seguros", "Torvesa"});
  }
  // How many services the search of the 31st of January 2024 finds.
  virtual int ServicesOfTheDay() const { return 3; }

  // The suite's settings, with or without user access.
  void WriteTravesol(bool users) {
    std::ofstream(Path("Travesol.ini"), std::ios::binary)
        << "[General]\r\nAcceso por usuarios=" << (users ? "SI" : "NO")
        << "\r\nConceptos Gasto 1=Combustible\r\nConceptos Cobro 1=Espera\r\n";
  }
  // A service of the history (`file` below Eventos/Historico).
  void WriteService(const std::string& file, const std::string& company, const std::string& number) {
    const std::filesystem::path path = Path("Eventos/Historico/" + file);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        << "[Cliente]\r\nNombre=" << company
        << "\r\n[Vehiculo]\r\nPatente=XYZ987\r\n[Servicio]\r\nNumero=" << number
        << "\r\nUbicacion=Ruta 9 km 45\r\n[Finalizado]\r\nComentario=Demora: 0/&&/\r\n";
  }

  // The window shown and settled, the day's services found, the first one
  // shown, the window holding the keyboard.
  void Found() {
    ASSERT_TRUE(testing_support::ShowSettled(window_.get(), desktop_->managed()));
    for (const char* name : {"SeekFechaIni", "SeekFechaFin"})
      window_->findChild<QDateEdit*>(name)->setDate(QDate(2024, 1, 31));
    window_->cmdBuscar_Click();
    list_ = window_->findChild<QListWidget*>("ListPreServicio");
    ASSERT_EQ(list_->count(), ServicesOfTheDay());
    list_->setCurrentRow(0);
    ASSERT_NO_FATAL_FAILURE(Activate());
    ASSERT_TRUE(WaitFor([&] { return testing_support::HoldsTheKeyboard(window_.get()); }));
  }

  // The program as it starts with user access: the window not started yet
  // (Start() asks for the login first), the users "jefe" and "otro",
  // administrators of password "clave".  Found() once it has started.
  void WithUsers() {
    window_.reset();
    WriteTravesol(true);
    userdb::UserDatabase db;
    ASSERT_EQ(db.Open(Path("OstrevoUsuarios.db")), userdb::Result::Ok);
    ASSERT_EQ(db.AddUser("jefe", W("María Núñez"), "clave", {"admin"}), userdb::Result::Ok);
    ASSERT_EQ(db.AddUser("otro", "Otro", "clave", {"admin"}), userdb::Result::Ok);
    window_ = std::make_unique<wnPrincipalList>();
  }

  // The word search opened by a click on "B&uscar", holding the keyboard.
  wnSearchReportes* OpenSearch() {
    ClickAt(CentreOf(window_->findChild<QPushButton*>("cmdBuscarDentro")));
    wnSearchReportes* search = nullptr;
    EXPECT_TRUE(WaitFor([&] {
      search = window_->findChild<wnSearchReportes*>();
      return testing_support::HoldsTheKeyboard(search);
    })) << "the search holds no keyboard";
    return search;
  }

  QListWidget* list_ = nullptr;
};

}  // namespace x_input
