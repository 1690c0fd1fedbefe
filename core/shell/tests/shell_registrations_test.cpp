#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "core/shell/adds_shell.h"
#include "test_support/drives.h"

namespace fs = std::filesystem;

namespace {

// Runs a small python3 program with the path as its argument; its output.
std::string Python(const std::string& program, const std::string& arg) {
  std::string cmd = "python3 -c '" + program + "' '" + arg + "' 2>&1";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

}  // namespace

class RegistrationTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ::setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
    ::setenv("OSTREVO_DRIVES", ("C=" + dir_.string()).c_str(), 1);
    ospath::ReloadMaps();
  }
  void TearDown() override {
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("OSTREVO_DRIVES");
    ospath::ReloadMaps();
    TempDirTest::TearDown();
  }
};

TEST_F(RegistrationTest, AssociatesAnExtensionWithAQuotedProgram) {
  fs::create_directories(Path("Mi Suite"));
  std::ofstream(Path("Mi Suite/Admin")) << "";  // "Admin.exe" resolves to it
  fs::create_directories(Path("config"));
  std::ofstream(Path("config/mimeapps.list")) << "[Default Applications]\ntext/plain=editor.desktop;\n"
                                                 "[Added Associations]\nimage/png=viewer.desktop;\n";
  std::string ext = "tti", path = "C:\\Mi Suite";
  auto r = AddsShell::Win_AsociarTipoDeArchivo(ext, "Suite", "Servicio", path, "Admin.exe");
  ASSERT_TRUE(r);
  EXPECT_TRUE(*r);
  EXPECT_EQ(ext, ".tti");
  EXPECT_EQ(path, "C:\\Mi Suite\\");
  std::string desktop = ReadBytes(Path("data/applications/suite.servicio.desktop"));
  // The program quoted, the file a separate argument.
  EXPECT_NE(desktop.find("Exec=\"" + Path("Mi Suite/Admin") + "\" %f\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("MimeType=application/x-suite.servicio;\n"), std::string::npos);
  EXPECT_NE(desktop.find("Name=Suite Servicio\n"), std::string::npos);
  std::string mime = ReadBytes(Path("data/mime/packages/suite.servicio.xml"));
  EXPECT_NE(mime.find("<glob pattern=\"*.tti\"/>"), std::string::npos);
  EXPECT_NE(mime.find("<comment>Suite Servicio</comment>"), std::string::npos);
  EXPECT_EQ(
      ReadBytes(Path("config/mimeapps.list")),
      "[Default "
      "Applications]\ntext/plain=editor.desktop;\napplication/x-suite.servicio=suite.servicio.desktop;\n"
      "[Added Associations]\nimage/png=viewer.desktop;\n");
  // Again: the same files, still true.
  ext = ".tti";
  EXPECT_TRUE(AddsShell::Win_AsociarTipoDeArchivo(ext, "Suite", "Servicio", path, "Admin.exe"));
  EXPECT_EQ(ReadBytes(Path("data/applications/suite.servicio.desktop")), desktop);
  EXPECT_EQ(
      ReadBytes(Path("config/mimeapps.list")),
      "[Default "
      "Applications]\ntext/plain=editor.desktop;\napplication/x-suite.servicio=suite.servicio.desktop;\n"
      "[Added Associations]\nimage/png=viewer.desktop;\n");
  // The MIME package is one the desktop's own reader accepts.
  std::string check =
      "import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
      "print([g.get(\"pattern\") for g in "
      "r.iter(\"{http://www.freedesktop.org/standards/shared-mime-info}glob\")])";
  EXPECT_EQ(Python(check, Path("data/mime/packages/suite.servicio.xml")), "['*.tti']\n");
}

TEST_F(RegistrationTest, ExecLineEscapesWhatTheQuotesWouldOtherwiseLetThrough) {
  fs::create_directories(Path("a$b"));
  std::string ext = "x", path = Path("a$b");
  AddsShell::Win_AsociarTipoDeArchivo(ext, "S", "T", path, "p\"q.exe");
  std::string desktop = ReadBytes(Path("data/applications/s.t.desktop"));
  // A desktop file's Exec: \\$ and \\" inside the quotes, "%" doubled.
  EXPECT_NE(desktop.find("Exec=\"" + Path("a\\\\$b") + "/p\\\\\"q.exe\" %f"), std::string::npos) << desktop;
}

TEST_F(RegistrationTest, AnEmptyArgumentRegistersNothing) {
  const char* args[5] = {"tti", "Suite", "Servicio", "C:\\Suite", "Admin.exe"};
  for (int blank = 0; blank < 5; ++blank) {
    std::string a[5];
    for (int i = 0; i < 5; ++i) a[i] = i == blank ? "" : args[i];
    EXPECT_FALSE(AddsShell::Win_AsociarTipoDeArchivo(a[0], a[1], a[2], a[3], a[4])) << blank;
    EXPECT_EQ(a[0], blank == 0 ? "" : "tti");  // nothing written back
  }
  EXPECT_FALSE(fs::exists(Path("data")));
  EXPECT_FALSE(fs::exists(Path("config")));
}

TEST_F(RegistrationTest, InternetShortcutIsTwoLines) {
  auto r = AddsShell::Win_CreateInternetShortCut("http://127.0.0.1/x?a=1&b=2", "C:\\Ostrevo.url");
  ASSERT_TRUE(r);
  EXPECT_EQ(ReadBytes(Path("Ostrevo.url")), "[InternetShortcut]\r\nURL=http://127.0.0.1/x?a=1&b=2\r\n");
  EXPECT_TRUE(AddsShell::Win_CreateInternetShortCut("http://otra", Path("Ostrevo.url")));
  EXPECT_EQ(ReadBytes(Path("Ostrevo.url")), "[InternetShortcut]\r\nURL=http://otra\r\n");
  EXPECT_FALSE(AddsShell::Win_CreateInternetShortCut("http://x", "C:\\NoHay\\a.url"));
  EXPECT_FALSE(AddsShell::Win_CreateInternetShortCut("http://x", "Q:\\a.url"));
  EXPECT_FALSE(fs::exists(Path("NoHay")));
}

TEST_F(RegistrationTest, RecentDocumentsKeepOneEntryPerFile) {
  std::ofstream(Path(W("Informe ñ.xls"))) << "";
  fs::create_directories(Path("data"));
  std::ofstream(Path("data/recently-used.xbel"))
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\"\n"
         "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
         "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n>\n"
         "  <bookmark href=\"file:///otro.txt\" added=\"2020-01-01T00:00:00Z\" "
         "modified=\"2020-01-01T00:00:00Z\" "
         "visited=\"2020-01-01T00:00:00Z\">\n  </bookmark>\n</xbel>\n";
  EXPECT_TRUE(AddsShell::Win_DocumentosRecientesAgregar(W("C:\\Informe ñ.xls")));
  EXPECT_TRUE(AddsShell::Win_DocumentosRecientesAgregar(W("C:\\Informe ñ.xls")));
  EXPECT_TRUE(AddsShell::Win_DocumentosRecientesAgregar("C:\\no existe.txt"));
  std::string list =
      "import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
      "print(\"\\n\".join(b.get(\"href\") for b in r.iter(\"bookmark\")))";
  EXPECT_EQ(Python(list, Path("data/recently-used.xbel")), "file:///otro.txt\nfile://" + dir_.string() +
                                                               "/Informe%20%C3%B1.xls\nfile://" +
                                                               dir_.string() + "/no%20existe.txt\n");
  // A list that is not one we can read is left as it is.
  std::ofstream(Path("data/recently-used.xbel")) << "basura";
  EXPECT_TRUE(AddsShell::Win_DocumentosRecientesAgregar("C:\\x.txt"));
  EXPECT_EQ(ReadBytes(Path("data/recently-used.xbel")), "basura");
}

// A user's data and settings folders whose names Windows-1252 cannot spell,
// beside siblings of the same "?" spelling that a listing gives first: the
// association and the recent documents are written into the user's own.
TEST_F(RegistrationTest, FoldersOfNamesBeyondWindows1252KeepTheirOwnFiles) {
  const std::string home = Path("home");
  for (const char* name :
       {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80"})  // Иван, Петр
    fs::create_directories(home + "/" + name);
  std::vector<std::string> order;
  for (const auto& e : fs::directory_iterator(home)) order.push_back(e.path().string());
  const std::string mine = order.back(), sibling = order.front();
  for (const char* sub : {"data", "config"}) fs::create_directories(sibling + "/" + sub);
  ::setenv("XDG_DATA_HOME", (mine + "/data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (mine + "/config").c_str(), 1);
  fs::create_directories(Path("Mi Suite"));
  std::ofstream(Path("Mi Suite/Admin")) << "";
  std::string ext = "tti", path = "C:\\Mi Suite";
  const auto r = AddsShell::Win_AsociarTipoDeArchivo(ext, "Suite", "Servicio", path, "Admin.exe");
  ASSERT_TRUE(r);
  EXPECT_TRUE(*r);
  std::ofstream(Path("informe.xls")) << "";
  EXPECT_TRUE(AddsShell::Win_DocumentosRecientesAgregar("C:\\informe.xls"));
  EXPECT_NE(ReadBytes(mine + "/data/applications/suite.servicio.desktop").find("Exec="), std::string::npos);
  EXPECT_NE(ReadBytes(mine + "/data/mime/packages/suite.servicio.xml").find("*.tti"), std::string::npos);
  EXPECT_NE(ReadBytes(mine + "/data/recently-used.xbel").find("/informe.xls"), std::string::npos);
  for (const char* sub : {"data", "config"}) EXPECT_TRUE(fs::is_empty(sibling + "/" + sub)) << sub;
}
