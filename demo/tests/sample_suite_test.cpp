/*
 * Generates a sample suite in a temporary folder and reads it back: first the configuration, then
 * one day of closed services, then the report profile. The suite's files name folders on drive C,
 * so OSTREVO_DRIVES has to point that drive at the temporary tree before the first read. That
 * mapping and the working folder belong to the whole process, and both are changed again before
 * the tree is deleted.
 */
#include "demo/sample_suite.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "core/adds_core.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "demo/tests/sample_test_support.h"
#include "suite_data/service_file.h"
#include "suite_data/suite_config.h"

namespace fs = std::filesystem;

// The sample suite must read back through the suite's own readers, with
// its folders written as the control room's PCs write them.
TEST(SampleSuite, ReadsBackThroughTheSuitesReaders) {
  char tmpl[] = "/tmp/ostrevo-demo-XXXXXX";
  fs::path root = ::mkdtemp(tmpl);
  // The layout must mirror the Windows path: with C mapped to root/C, "C:\Ostrevo\" leads to this
  // same folder.
  fs::path suite = root / "C" / "Ostrevo";
  auto summary = demo::WriteSampleSuite(suite.string(), "C:\\Ostrevo\\", TwoMonthsUpTo(3));
  EXPECT_GT(summary.serviceFiles, 30);
  EXPECT_GT(summary.dayFileLines, 5);

  ::setenv("OSTREVO_DRIVES", ("C=" + (root / "C").string()).c_str(), 1);
  ospath::ReloadMaps();
  std::string rootFolder = "C:\\Ostrevo\\";
  ModOstrevo::LoadConfig(rootFolder);
  EXPECT_EQ(ModOstrevo::HistoryFolder, "C:\\Ostrevo\\Eventos\\Historico\\");
  EXPECT_EQ(ModOstrevo::OperatingFirmName, W("Grúas del Turia"));
  EXPECT_EQ(ModOstrevo::CompanyNames.size(), 5u);
  EXPECT_EQ(ModOstrevo::FinalServiceTypes.size(), 7u);

  // Counts the files read, since an empty day folder would skip every check in the loop and still
  // pass.
  int read = 0;
  for (auto& e : fs::directory_iterator(suite / "Eventos" / "Historico" / "2011-12" / "02")) {
    std::string folder = "C:\\Ostrevo\\Eventos\\Historico\\2011-12\\02\\";
    ServiceRecord r = ModOstrevo::ReadServiceFile(e.path().filename().string(), false, folder);
    EXPECT_EQ(r.Numero.substr(0, 8), "20111202");
    EXPECT_FALSE(r.Patente.empty());
    EXPECT_FALSE(r.ServiceNotes.Chofer.empty());
    EXPECT_EQ(r.HoraInicio.Split().day, 2);
    // The company programs find their firm's code forms.
    if (r.Empresa == "Dunesca Seguros")
      EXPECT_EQ(r.CodAutorizacion.find_first_not_of("0123456789-"), std::string::npos) << r.CodAutorizacion;
    else if (r.Empresa == "Calvaro Asistencia")
      EXPECT_EQ(r.CodAutorizacion.rfind("AS", 0), 0u) << r.CodAutorizacion;
    else
      EXPECT_EQ(r.CodAutorizacion.rfind("AU", 0), 0u) << r.CodAutorizacion;
    ++read;
  }
  EXPECT_GT(read, 0);
  EXPECT_TRUE(fs::exists(suite / "Eventos" / "Historico" / "2011-11"));
  EXPECT_TRUE(fs::exists(suite / "Dunesca Seguros.def"));
  // The spreadsheet program finds its profile in the named settings.
  AddsCore settings;
  // The lookups below pass no folder, so they run from inside the suite.
  fs::current_path(suite);
  EXPECT_EQ(settings.Var_VariableGet("Perfil 1", "Mirlento"), W("Facturación"));
  EXPECT_EQ(settings.Var_VariableGet(W("Perfil Facturación - 37"), "Mirlento"), "TRUE");
  // Steps out first, so the process isn't left in a deleted working folder.
  fs::current_path(root.parent_path());
  ::unsetenv("OSTREVO_DRIVES");
  ospath::ReloadMaps();
  fs::remove_all(root);
}
