// Folders: the network form of the folders shown at load and of the ones
// picked in the folder dialog, which is answered by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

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

}  // namespace
