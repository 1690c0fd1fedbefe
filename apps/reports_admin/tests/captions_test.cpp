// Pellamar's windows as their users see them: every caption whole in the
// programs' own font and frames, and every title bar wide enough for its
// title.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <fstream>

#include "apps/reports_admin/access_dialogs.h"
#include "apps/reports_admin/logic/user_database.h"
#include "apps/reports_admin/wn_comentario.h"
#include "apps/reports_admin/wn_diskette_cia.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "apps/reports_admin/wn_search_reportes.h"
#include "core/base/win1252.h"
#include "suite_data/suite_config.h"
#include "test_support/gui/caption_fit.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/forms/form.h"

namespace {

using testing_support::CaptionsThatDoNotFit;
using testing_support::Describe;
using testing_support::ItemsThatDoNotFit;

// Tests run in a temporary folder that serves as both current and program folder. SetUp writes
// Travesol.ini there before a window is built, so a test only has to create its windows and hand
// each one to ExpectWhole.
class PellamarCaptions : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Chdir();
    ModOstrevo::SetProgramFolder(dir_.string());
    std::ofstream(Path("Travesol.ini"), std::ios::binary) << "[General]\r\nAcceso por usuarios=NO\r\n";
  }
  // Shows the window and measures it as laid out. Both checks are EXPECTs, so one misfit still
  // lets the title check and the caller's later windows run. The widget stays visible and remains
  // the caller's.
  static void ExpectWhole(QWidget* w) {
    w->show();
    // The show and layout events must be served first, or the widths read below would be those
    // from before the layout.
    QApplication::processEvents();
    const auto misfits = CaptionsThatDoNotFit(w);
    EXPECT_TRUE(misfits.empty()) << w->objectName().toStdString() << ":\n" << Describe(misfits);
    EXPECT_GE(w->width(), ui::TitleBarWidth(w)) << w->windowTitle().toStdString();
  }
};

TEST_F(PellamarCaptions, TheMainWindowAndItsWindowsShowEveryCaptionWhole) {
  // Declared before the window, so it is destroyed after it and covers the window's whole life.
  ui::MessageScript script;
  wnPrincipalList w;
  ASSERT_TRUE(w.Start());
  // A company whose table has every price concept shows every row in the
  // window sized at start.
  for (int i = 1; i <= 10; ++i) w.findChild<QLabel*>(QString("txt%1").arg(i))->show();
  // These ten boxes go with the ten labels txt1 to txt10. The strings must match the widgets'
  // object names, because findChild returns null for an unknown one.
  for (const char* box : {"PrecioMovidaUrbana", "KmsAdicionales", "PrecioKmAdicional", "KmsAdicionalesCamino",
                          "PrecioKmAdicionalCamino", "PrecioPeajes", "HsAdicionalDemora",
                          "PrecioHAdicionalDemora", "HsRescate", "PrecioHRescate"})
    w.findChild<QWidget*>(box)->show();
  ExpectWhole(&w);
  // This window and the two after it are declared after w, so they are destroyed before the window
  // they were given.
  wnComentario comments(&w);
  ExpectWhole(&comments);
  wnSearchReportes search(&w);
  ExpectWhole(&search);
  wnDisketteCia company(&w, "ABCDEFGH.lst");
  ExpectWhole(&company);
}

TEST_F(PellamarCaptions, TheUserDialogsShowTheirTitlesAndRightsWhole) {
  // The dialog of the first administrator, titled by the program.
  UserFormDialog first(nullptr, "Pellamar - Administrador", nullptr, false);
  ExpectWhole(&first);
  LoginDialog login(nullptr, "Pellamar", W("Ingrese su usuario y contraseña para ingresar al sistema"), "");
  ExpectWhole(&login);

  userdb::UserDatabase db;
  ASSERT_EQ(db.Open(Path("OstrevoUsuarios.db")), userdb::Result::Ok);
  // Each pair is a right's key and its description. The descriptions are long on purpose of the
  // row check below; the last one is the longest.
  const char* rights[][2] = {{"carga", "Carga manual de casos"},
                             {"modcasos", "Modificacion de datos de casos"},
                             {"gestion", "Gestion de casos"},
                             {"reportes", "Creacion de listados y reportes"},
                             {"precios", "Carga y modificacion de precios"},
                             {"admsistema", "Administracion de choferes, empresas, precios, etc."}};
  // All rights are defined in a first pass and granted in a second, so each grant names a right
  // that already exists.
  for (auto& r : rights) ASSERT_EQ(db.DefineRight(r[0], r[1]), userdb::Result::Ok);
  for (auto& r : rights) ASSERT_EQ(db.GrantGroupRight("admin", r[0]), userdb::Result::Ok);
  ASSERT_EQ(db.AddUser("jefe", W("María Núñez"), "clave", {"admin"}), userdb::Result::Ok);
  UserAdminDialog admin(nullptr, db, "jefe");
  ExpectWhole(&admin);
  // The rows are measured only after ExpectWhole has shown the dialog, when the list has its
  // laid-out width.
  const auto rows = ItemsThatDoNotFit(admin.findChild<QListWidget*>("lstDerechos"), &admin);
  EXPECT_TRUE(rows.empty()) << Describe(rows);
}

}  // namespace
