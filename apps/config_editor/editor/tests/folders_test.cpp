// Folders: the network form of the folders shown at load and of the ones
// picked in the folder dialog, which is answered by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <string>
#include <vector>

#include "apps/config_editor/editor/tests/tessardo_test_support.h"
#include "test_support/gui/folder_dialog_answer.h"
#include "ui_helpers/base/message_box.h"

namespace fs = std::filesystem;

namespace {

using DialogAnswer = testing_support::FolderDialogAnswer;

// This machine shares <scratch>/compartido as "Ostrevo" and has the share
// "\\SRV2\Datos" mounted, mapped as drive Z.
class FoldersTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    for (const char* d : {"compartido/Eventos/Nuevos", "otro/Carpeta", "montado/Informes"})
      fs::create_directories(Path(d));
    WriteBytes(Path("smb.conf"),
               "[global]\n netbios name = pc1\n[Ostrevo]\n path = " + Path("compartido") + "\n");
    WriteBytes(Path("mounts"), "//SRV2/Datos " + Path("montado") + " cifs rw 0 0\n");
    netsources::Sources s;
    s.sambaConf = Path("smb.conf");
    netsources::Set(s);
    ospath::SetMountTable(Path("mounts"));
    ::setenv("OSTREVO_DRIVES", ("Z=" + Path("montado")).c_str(), 1);
    ospath::ReloadMaps();
  }
  void TearDown() override {
    ::unsetenv("OSTREVO_DRIVES");
    EditorTest::TearDown();
  }
  std::string Suite(const std::string& rel) const { return ospath::SuiteForm(Path(rel)); }
};

TEST_F(FoldersTest, FoldersAreShownInTheirNetworkFormAtLoad) {
  WriteBytes(Ini(), "[Directorios]\r\nPendientes=" + Suite("compartido/Eventos/Nuevos") +
                        "\\\r\nEn Proceso=Z:\\Informes\\\r\nHistorico=" + Suite("otro") +
                        "\\\r\nServer de Paging=Q:\\Sin\\Unidad\\\r\n");
  wnConfigurador& w = Loaded();
  EXPECT_EQ(Text(w.Directorios[0]), "\\\\PC1\\Ostrevo\\Eventos\\Nuevos\\");
  EXPECT_EQ(Text(w.Directorios[1]), "\\\\SRV2\\Datos\\Informes\\");
  EXPECT_EQ(Text(w.Directorios[2]), Suite("otro") + "\\");
  EXPECT_EQ(Text(w.Directorios[3]), "Q:\\Sin\\Unidad\\");  // an unmapped drive keeps its text
  w.SaveConfig();
  EXPECT_NE(ReadBytes(Ini()).find("Pendientes=\\\\PC1\\Ostrevo\\Eventos\\Nuevos\\\r\n"
                                  "En Proceso=\\\\SRV2\\Datos\\Informes\\\r\n"),
            std::string::npos);
}

TEST_F(FoldersTest, TheDefaultFoldersOfAProgramInsideAShareAreItsNetworkForm) {
  wnConfigurador::SetProgramFolderText(Suite("compartido"));
  wnConfigurador& w = Loaded();
  EXPECT_EQ(Text(w.Directorios[0]), "\\\\PC1\\Ostrevo\\Eventos\\Nuevos\\");
  EXPECT_EQ(Text(w.Directorios[3]), "\\\\PC1\\Ostrevo\\Eventos\\Mensajes\\");
}

TEST_F(FoldersTest, APickedFolderEndsInABackslashInItsNetworkForm) {
  wnConfigurador& w = Loaded();
  w.Directorios[1]->setText(ui::Q(Suite("otro")));
  struct Case {
    std::string chosen, shown;
  } cases[] = {{Path("compartido/Eventos"), "\\\\PC1\\Ostrevo\\Eventos\\"},
               {Path("montado/Informes"), "\\\\SRV2\\Datos\\Informes\\"},
               {Path("otro/Carpeta"), Suite("otro/Carpeta") + "\\"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    const std::string start = Text(w.Directorios[1]);
    DialogAnswer a(c.chosen);
    w.Directorios_Browse[1]->click();
    ASSERT_TRUE(a.seen);
    EXPECT_EQ(a.title, "Seleccione el directorio correspondiente:");
    if (start.rfind("\\\\", 0) != 0) {
      EXPECT_EQ(a.selected, QString::fromStdString(ospath::Native(start)));
    }
    EXPECT_EQ(Text(w.Directorios[1]), c.shown);
  }
  EXPECT_EQ(Text(w.Directorios[0]), folder_ + "\\Eventos\\Nuevos\\");
}

// Travesol.ini keeps folders as Windows-1252 text: a chosen folder whose
// name that text cannot spell, beside one spelled the same, or one holding
// "\", is refused with a message, and the box and the file keep their
// folder; one of Windows-1252's own letters is kept.
TEST_F(FoldersTest, AFolderThatTheConfigurationCannotSpellIsRefused) {
  for (const char* d : {"\xCE\xA9mega", "\xCE\xA3mega", "otro\\Carpeta", "Compañía"})
    fs::create_directories(Path(d));
  wnConfigurador& w = Loaded();
  w.SaveConfig();
  const std::string saved = ReadBytes(Ini());
  for (const char* chosen : {"\xCE\xA9mega", "\xCE\xA3mega", "otro\\Carpeta"}) {
    SCOPED_TRACE(chosen);
    const std::string before = Text(w.Directorios[2]);
    ui::MessageScript boxes;
    DialogAnswer a(Path(chosen));
    w.Directorios_Browse[2]->click();
    ASSERT_TRUE(a.seen);
    ASSERT_EQ(boxes.shown().size(), 1u);
    // Told by the configuration, or already by the dialog where another
    // folder of that spelling was chosen first in this process.
    const std::string told = boxes.shown()[0].text;
    EXPECT_TRUE(told.find(W("no puede guardarse en la configuración")) != std::string::npos ||
                told.find("No se puede usar la carpeta elegida") != std::string::npos)
        << told;
    EXPECT_EQ(Text(w.Directorios[2]), before);
    w.SaveConfig();
    EXPECT_EQ(ReadBytes(Ini()), saved);
  }
  ui::MessageScript boxes;
  DialogAnswer a(Path("Compañía"));
  w.Directorios_Browse[2]->click();
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(Text(w.Directorios[2]), folder_ + W("\\Compañía\\"));
}

TEST_F(FoldersTest, ACancelledDialogChangesNothing) {
  wnConfigurador& w = Loaded();
  const std::string before = Text(w.Directorios[2]);
  DialogAnswer a("");
  w.Directorios_Browse_Click(2);
  EXPECT_TRUE(a.seen);
  EXPECT_EQ(Text(w.Directorios[2]), before);
}

TEST_F(FoldersTest, TheDestinationPathIsPickedWithoutTouchingTheList) {
  WriteBytes(Ini(), "[Operador]\r\nNombre Alternativa 1=Taller\r\nRuta Alternativa 1=C:\\T\\\r\n");
  wnConfigurador& w = Loaded();
  w.Destinos->setCurrentRow(0);
  DialogAnswer a(Path("compartido"));
  w.Destinos_Browse->click();
  EXPECT_EQ(Text(w.Destinos_Ruta), "\\\\PC1\\Ostrevo\\");
  EXPECT_EQ(Items(w.Destinos), std::vector<std::string>{"Taller\tC:\\T\\"});
  w.Destinos_Modificar->click();
  EXPECT_EQ(Items(w.Destinos), std::vector<std::string>{"Taller\t\\\\PC1\\Ostrevo\\"});
}

// A folder typed into any folder box goes through the same rule as one the
// dialog gives: one whose Windows-1252 text would lose letters, or would
// lead to a folder whose name that text cannot spell (a remembered Ωmega)
// or that holds "\", is refused with the dialog's message, the file stays
// byte for byte as it was and the box keeps what was typed; any other is
// saved as typed.
TEST_F(FoldersTest, ATypedFolderThatTheConfigurationCannotKeepIsNotSaved) {
  const std::string omega = "\xCE\xA9mega";  // Ωmega
  for (const std::string& d : {omega, std::string("otro\\Carpeta")}) fs::create_directories(Path(d));
  ospath::SuiteForm(Path(omega));  // reached in this process, as a program living there reaches it
  ospath::SuiteForm(Path("otro\\Carpeta"));
  struct Typed {
    const char* why;
    QString text;
    bool kept;
  };
  const std::vector<Typed> typed = {
      {"a letter beyond Windows-1252", QString::fromUtf8("C:\\" + omega + "\\"), false},
      {"a network folder with such a letter", QString::fromUtf8("\\\\PC1\\Ostrevo\\" + omega + "\\"), false},
      {"the text of a folder it cannot spell", ui::Q(Suite(omega) + "\\Nuevos\\"), false},
      {"the text of a folder holding \\", ui::Q(Suite("otro\\Carpeta") + "\\"), false},
      {"a mapped drive", QString::fromUtf8("Z:\\Informes\\"), true},
      {"letters of Windows-1252", QString::fromUtf8("C:\\Compañía\\Nuevos\\"), true},
      {"a literal ?", QString::fromUtf8("Q:\\?mega\\"), true},
      {"a folder not made yet", ui::Q(Suite("otro") + "\\Nuevo\\"), true},
  };
  // The four folder boxes, and the destination's path box (4), whose
  // folder is added to the list with a name.
  const char* const keys[] = {"Pendientes", "En Proceso", "Historico", "Server de Paging",
                              "Ruta Alternativa 1"};
  const auto boxOf = [](wnConfigurador& w, int i) { return i < 4 ? w.Directorios[i] : w.Destinos_Ruta; };
  const std::string ini = "[Directorios]\r\nPendientes=Q:\\P\\\r\n[Operador]\r\nNombre=Mio\r\n";
  for (int b = 0; b < 5; ++b) {
    for (const Typed& t : typed) {
      SCOPED_TRACE(std::string(keys[b]) + ": " + t.why);
      WriteBytes(Ini(), ini);
      wnConfigurador& w = Loaded();
      w.SaveConfig();
      const std::string saved = ReadBytes(Ini());
      ui::MessageScript told;
      boxOf(w, b)->setText(t.text);
      if (b == 4) {
        w.Destinos_Nombre->setText(QStringLiteral("Base"));
        w.Destinos_Agregar->click();
      }
      w.cmdGuardar->click();
      if (t.kept) {
        EXPECT_TRUE(told.shown().empty());
        EXPECT_NE(ReadBytes(Ini()).find(keys[b] + ("=" + ui::S(t.text)) + "\r\n"), std::string::npos)
            << ReadBytes(Ini());
        continue;
      }
      EXPECT_EQ(told.shown().size(), 1u);
      if (!told.shown().empty()) {
        EXPECT_EQ(
            told.shown()[0].text.rfind(W("La carpeta elegida no puede guardarse en la configuración"), 0), 0u)
            << told.shown()[0].text;
      }
      EXPECT_EQ(ReadBytes(Ini()), saved);
      EXPECT_EQ(boxOf(w, b)->text(), t.text);
      EXPECT_EQ(w.Destinos->count(), 0);
    }
  }
}

// A destination whose path the file gave, the text of a folder the
// configuration cannot spell, keeps it when only its name changes; a new
// path is held to the rule.
TEST_F(FoldersTest, ADestinationKeepsTheFilesPathAndTakesOnlyAKeptNewOne) {
  const std::string omega = "\xCE\xA3mega";  // Σmega
  fs::create_directories(Path(omega));
  const std::string stored = ospath::SuiteForm(Path(omega)) + "\\";
  WriteBytes(Ini(), "[Operador]\r\nNombre Alternativa 1=Taller\r\nRuta Alternativa 1=" + stored + "\r\n");
  wnConfigurador& w = Loaded();
  w.Destinos->setCurrentRow(0);
  ui::MessageScript told;
  w.Destinos_Nombre->setText(QStringLiteral("Taller Norte"));
  w.Destinos_Modificar->click();
  EXPECT_TRUE(told.shown().empty());
  EXPECT_EQ(Items(w.Destinos), std::vector<std::string>{"Taller Norte\t" + stored});
  w.Destinos_Ruta->setText(QString::fromUtf8("C:\\" + omega + "\\"));
  w.Destinos_Modificar->click();
  EXPECT_EQ(told.shown().size(), 1u);
  EXPECT_EQ(Items(w.Destinos), std::vector<std::string>{"Taller Norte\t" + stored});
  w.SaveConfig();
  EXPECT_NE(ReadBytes(Ini()).find("Ruta Alternativa 1=" + stored + "\r\n"), std::string::npos);
}

}  // namespace
