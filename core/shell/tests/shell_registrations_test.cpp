/*
 * Checks what registering a file type, writing an Internet shortcut and adding a recent document
 * leave on disk. The fixture points drive C: and the XDG data and settings folders into a
 * temporary folder, so a test calls with suite paths and reads the results back through native
 * ones. Results are compared byte for byte or given to separate readers, such as python3's
 * xml.etree, so a mistake in the writing code is not hidden by the same mistake in reading. The
 * later tests repeat these calls with odd names, odd places and two processes at once.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "core/shell/adds_shell.h"
#include "core/shell/desktop_records.h"
#include "test_support/child_run.h"
#include "test_support/desktop_records_reader.h"
#include "test_support/drives.h"
#include "test_support/odd_places.h"

namespace fs = std::filesystem;

namespace {

// Runs a small python3 program with the path as its argument; its output.
std::string Python(const std::string& program, const std::string& arg) {
  // The shell takes the program and the argument between single quotes, so neither may hold one;
  // that is why the scripts below use double quotes alone. Error output is joined to the result,
  // so a Python traceback shows up in the failed comparison.
  std::string cmd = "python3 -c '" + program + "' '" + arg + "' 2>&1";
  std::string out;
  // The exit status is not looked at. A pipe that cannot be opened gives an empty string, which
  // then differs from the text the caller expects.
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

}  // namespace

// Environment variables belong to the whole process, so each test sets its own before it runs and
// removes them afterwards. A test may point them elsewhere in its body, since TearDown unsets them
// whatever their value.
class RegistrationTest : public TempDirTest {
 protected:
  void SetUp() override {
    // The base goes first: the values below are built from the temporary folder. Only the names of
    // the data and config folders are set here; the folders themselves are not made, which some
    // tests rely on.
    TempDirTest::SetUp();
    ::setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
    ::setenv("OSTREVO_DRIVES", ("C=" + dir_.string()).c_str(), 1);
    // Has to follow the change of OSTREVO_DRIVES, so that C: stands for this test's folder and not
    // for an earlier one.
    ospath::ReloadMaps();
  }
  void TearDown() override {
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("OSTREVO_DRIVES");
    // Reloaded after the variables are gone, so that no mapping to this test's folder is carried
    // into the next test.
    ospath::ReloadMaps();
    TempDirTest::TearDown();
  }
};

TEST_F(RegistrationTest, AssociatesAnExtensionWithAQuotedProgram) {
  // The space in the folder name makes the quoting of the Exec line matter: unquoted, the path
  // would be read as two arguments.
  fs::create_directories(Path("Mi Suite"));
  std::ofstream(Path("Mi Suite/Admin")) << "";  // "Admin.exe" resolves to it
  fs::create_directories(Path("config"));
  // Two groups are there beforehand, so the new default has to be put at the end of the first
  // group and not at the end of the file.
  std::ofstream(Path("config/mimeapps.list")) << "[Default Applications]\ntext/plain=editor.desktop;\n"
                                                 "[Added Associations]\nimage/png=viewer.desktop;\n";
  // Both are passed as variables because the call writes them back in normal form: the extension
  // gains its dot and the folder its closing backslash.
  std::string ext = "tti", path = "C:\\Mi Suite";
  auto r = AddsShell::Win_AsociarTipoDeArchivo(ext, "Suite", "Servicio", path, "Admin.exe");
  // Tested in two steps: first that r holds an answer at all, then that the answer itself is true.
  ASSERT_TRUE(r);
  EXPECT_TRUE(*r);
  EXPECT_EQ(ext, ".tti");
  EXPECT_EQ(path, "C:\\Mi Suite\\");
  // The group and the type in lower case, joined by a dot, name everything: suite.servicio is the
  // stem of the desktop entry and of the MIME package, and application/x-suite.servicio is the
  // MIME type that ties them together.
  std::string desktop = ReadBytes(Path("data/applications/suite.servicio.desktop"));
  // The program quoted, the file a separate argument.
  EXPECT_NE(desktop.find("Exec=\"" + Path("Mi Suite/Admin") + "\" %f\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("MimeType=application/x-suite.servicio;\n"), std::string::npos);
  EXPECT_NE(desktop.find("Name=Suite Servicio\n"), std::string::npos);
  std::string mime = ReadBytes(Path("data/mime/packages/suite.servicio.xml"));
  EXPECT_NE(mime.find("<glob pattern=\"*.tti\"/>"), std::string::npos);
  EXPECT_NE(mime.find("<comment>Suite Servicio</comment>"), std::string::npos);
  // The new line follows text/plain, ahead of the next heading, and the entries of both groups
  // keep their bytes.
  EXPECT_EQ(
      ReadBytes(Path("config/mimeapps.list")),
      "[Default "
      "Applications]\ntext/plain=editor.desktop;\napplication/x-suite.servicio=suite.servicio.desktop;\n"
      "[Added Associations]\nimage/png=viewer.desktop;\n");
  // Again: the same files, still true.
  ext = ".tti";
  // Here path still carries the backslash that the first call added and ext its dot, so this also
  // shows that normal forms are taken without doubling either. A second line for the same type in
  // mimeapps.list would break the comparison below.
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
  // The glob is looked up under its full namespace, so a package with the right text but a wrong
  // or absent namespace would print an empty list.
  EXPECT_EQ(Python(check, Path("data/mime/packages/suite.servicio.xml")), "['*.tti']\n");
}

TEST_F(RegistrationTest, ExecLineEscapesWhatTheQuotesWouldOtherwiseLetThrough) {
  fs::create_directories(Path("a$b"));
  // The folder is given as a native path this time. It is empty, so the program name resolves to
  // no file and keeps its .exe, unlike Admin.exe in the test above.
  std::string ext = "x", path = Path("a$b");
  AddsShell::Win_AsociarTipoDeArchivo(ext, "S", "T", path, "p\"q.exe");
  // Two layers of escaping meet in this value. Quoting in Exec turns $ into \$, and the escaping
  // of strings in a desktop file then doubles the backslash, giving \\$. A reader undoes them in
  // the opposite order.
  std::string desktop = ReadBytes(Path("data/applications/s.t.desktop"));
  // A desktop file's Exec: \\$ and \\" inside the quotes, "%" doubled.
  EXPECT_NE(desktop.find("Exec=\"" + Path("a\\\\$b") + "/p\\\\\"q.exe\" %f"), std::string::npos) << desktop;
}

TEST_F(RegistrationTest, AnEmptyArgumentRegistersNothing) {
  const char* args[5] = {"tti", "Suite", "Servicio", "C:\\Suite", "Admin.exe"};
  // Each pass blanks one of the five arguments and leaves the other four valid, so a refusal can
  // come from that argument alone.
  for (int blank = 0; blank < 5; ++blank) {
    std::string a[5];
    for (int i = 0; i < 5; ++i) a[i] = i == blank ? "" : args[i];
    EXPECT_FALSE(AddsShell::Win_AsociarTipoDeArchivo(a[0], a[1], a[2], a[3], a[4])) << blank;
    // With all five given, tti would come back as .tti; unchanged text shows that the refusal
    // comes before the arguments are put in normal form.
    EXPECT_EQ(a[0], blank == 0 ? "" : "tti");  // nothing written back
  }
  // SetUp only names these folders, so their absence shows that nothing was created on the way to
  // the refusal.
  EXPECT_FALSE(fs::exists(Path("data")));
  EXPECT_FALSE(fs::exists(Path("config")));
}

TEST_F(RegistrationTest, InternetShortcutIsTwoLines) {
  auto r = AddsShell::Win_CreateInternetShortCut("http://127.0.0.1/x?a=1&b=2", "C:\\Ostrevo.url");
  ASSERT_TRUE(r);
  EXPECT_EQ(ReadBytes(Path("Ostrevo.url")), "[InternetShortcut]\r\nURL=http://127.0.0.1/x?a=1&b=2\r\n");
  // A native path is taken as well as a suite path. The new address is shorter than the old one,
  // so a file that was overwritten but not cut would show the tail of the earlier text.
  EXPECT_TRUE(AddsShell::Win_CreateInternetShortCut("http://otra", Path("Ostrevo.url")));
  EXPECT_EQ(ReadBytes(Path("Ostrevo.url")), "[InternetShortcut]\r\nURL=http://otra\r\n");
  // A missing folder is not made for the shortcut, and Q: has no mapping, since SetUp maps C:
  // alone. Both are refused.
  EXPECT_FALSE(AddsShell::Win_CreateInternetShortCut("http://x", "C:\\NoHay\\a.url"));
  EXPECT_FALSE(AddsShell::Win_CreateInternetShortCut("http://x", "Q:\\a.url"));
  EXPECT_FALSE(fs::exists(Path("NoHay")));
}

TEST_F(RegistrationTest, RecentDocumentsKeepOneEntryPerFile) {
  // W gives suite text in Windows-1252, while the name on disk is UTF-8, so the name is converted
  // before the file is made.
  std::ofstream(Path(win1252::ToUtf8(W("Informe ñ.xls")))) << "";
  fs::create_directories(Path("data"));
  // Another program's entry is in the list already and has to stay, ahead of the new ones.
  std::ofstream(Path("data/recently-used.xbel"))
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\"\n"
         "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
         "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n>\n"
         "  <bookmark href=\"file:///otro.txt\" added=\"2020-01-01T00:00:00Z\" "
         "modified=\"2020-01-01T00:00:00Z\" "
         "visited=\"2020-01-01T00:00:00Z\">\n  </bookmark>\n</xbel>\n";
  EXPECT_TRUE(AddsShell::Win_DocumentosRecientesAgregar(W("C:\\Informe ñ.xls")));
  // The same document a second time must not give a second entry. The call after it names a file
  // that does not exist, which is listed all the same.
  EXPECT_TRUE(AddsShell::Win_DocumentosRecientesAgregar(W("C:\\Informe ñ.xls")));
  EXPECT_TRUE(AddsShell::Win_DocumentosRecientesAgregar("C:\\no existe.txt"));
  std::string list =
      "import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
      "print(\"\\n\".join(b.get(\"href\") for b in r.iter(\"bookmark\")))";
  // The addresses carry UTF-8 bytes in percent escapes: the space becomes %20 and ñ, the bytes C3
  // B1, becomes %C3%B1. The temporary folder is put in as it is, so its own path must need no
  // escapes.
  EXPECT_EQ(Python(list, Path("data/recently-used.xbel")), "file:///otro.txt\nfile://" + dir_.string() +
                                                               "/Informe%20%C3%B1.xls\nfile://" +
                                                               dir_.string() + "/no%20existe.txt\n");
  // A list that is not one we can read is left as it is.
  std::ofstream(Path("data/recently-used.xbel")) << "basura";
  // The answer is true although nothing was added, so only the bytes of the file tell the two
  // outcomes apart.
  EXPECT_TRUE(AddsShell::Win_DocumentosRecientesAgregar("C:\\x.txt"));
  EXPECT_EQ(ReadBytes(Path("data/recently-used.xbel")), "basura");
}

namespace {

// A placeholder of a list text replaced by the document's address.
std::string Replaced(std::string text, const std::string& mark, const std::string& by) {
  // The search goes on after the inserted text. This matters where the replacement holds the mark
  // itself, as when a line feed becomes CR LF: starting again at the same place would find the
  // same line feed for ever. The mark must not be empty, for the same reason.
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
    text.replace(at, mark.size(), by);
  return text;
}

}  // namespace

// The document's earlier entry in lists of every shape other programs
// write: only its own bookmark is replaced, every other byte of the list
// stays, and python3's reader reads the list that results.  A list that is
// no well-formed XML is not rewritten: the document is then not listed,
// and the other programs keep their entries.
TEST_F(RegistrationTest, RecentDocumentsReplaceOnlyTheDocumentsOwnBookmark) {
  const std::string path = desktoprec::UriPath(Path("Informe ñ.xls"));
  // The expected addresses are built with UriPath, so its spelling is pinned here first. The
  // replacement two lines down also needs this, as it counts on finding %C3%B1.
  ASSERT_NE(path.find("/Informe%20%C3%B1.xls"), std::string::npos);
  const std::string doc = "file://" + path;
  // The same address with its six characters %C3%B1 in lower case. Both spellings mean the same
  // bytes, so an entry written this way is the document's own and has to be replaced.
  std::string lower = doc;
  lower.replace(lower.find("%C3%B1"), 6, "%c3%b1");
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\"\n"
      "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
      "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n>\n";
  // Other programs' bookmarks, kept byte for byte.
  const std::string before =
      "  <bookmark href=\"file:///antes.txt\" added=\"2020-01-01T00:00:00Z\">\n"
      "    <info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"text/plain\"/>"
      "</metadata></info>\n  </bookmark>\n";
  // Single quotes, an attribute on the next line and an element with no closing tag: forms that
  // are valid XML but differ from what the suite writes.
  const std::string after =
      "  <bookmark href='file:///despu%C3%A9s.txt'\n    added=\"2020-01-02T00:00:00Z\"/>\n";
  // Both addresses begin with the document's own and go on, by .bak or by one letter, so a
  // comparison of beginnings would wrongly remove them.
  const std::string like = "  <bookmark href=\"@DOC@.bak\"/>\n  <bookmark href=\"@DOCX@\"></bookmark>\n";
  // The cases fall in two kinds. In the first the list is well-formed and the document's own
  // bookmark goes, however it is spelled: for example the reference x66 stands for the letter f,
  // so the scheme reads file once decoded. Text inside comments and CDATA only looks like a
  // bookmark and stays. In the second kind, marked by an empty kept, the list is broken, has
  // another root or encoding, or takes its bookmark from an entity, and is left untouched.
  const struct {
    const char* what;
    std::string list;                 // @DOC@ the document's address as written, @LOW@ in lower-case escapes
    std::string kept;                 // the list afterwards, the new entry taken out; empty: not rewritten
    std::vector<std::string> others;  // the other hrefs python reads, in order
  } cases[] = {
      {"an empty element",
       head + before + "  <bookmark href=\"@DOC@\" added=\"2020-01-01T00:00:00Z\"/>\n" + after + "</xbel>\n",
       head + before + after + "</xbel>\n",
       {"file:///antes.txt", "file:///despu%C3%A9s.txt"}},
      {"attributes on the next line",
       head + before + "  <bookmark\n      href=\"@DOC@\"\n      added=\"x\">\n    <info/>\n  </bookmark>\n" +
           after + "</xbel>\n",
       head + before + after + "</xbel>\n",
       {"file:///antes.txt", "file:///despu%C3%A9s.txt"}},
      {"a comment names it",
       head + "  <!-- <bookmark href=\"@DOC@\"> -->\n" + before + after + "</xbel>\n",
       head + "  <!-- <bookmark href=\"@DOC@\"> -->\n" + before + after + "</xbel>\n",
       {"file:///antes.txt", "file:///despu%C3%A9s.txt"}},
      {"a comment names it beside its bookmark",
       head + before + "  <bookmark href=\"@DOC@\"/> <!-- href=\"@DOC@\" -->\n" + after + "</xbel>\n",
       head + before + "   <!-- href=\"@DOC@\" -->\n" + after + "</xbel>\n",
       {"file:///antes.txt", "file:///despu%C3%A9s.txt"}},
      {"CDATA names it",
       head +
           "  <bookmark href=\"file:///antes.txt\"><title><![CDATA[<bookmark href=\"@DOC@\"> x ]]>"
           "</title></bookmark>\n" +
           "  <bookmark href=\"@DOC@\"><desc><![CDATA[</bookmark> <bookmark href=\"file:///z\">]]></desc>"
           "</bookmark>\n" +
           after + "</xbel>\n",
       head +
           "  <bookmark href=\"file:///antes.txt\"><title><![CDATA[<bookmark href=\"@DOC@\"> x ]]>"
           "</title></bookmark>\n" +
           after + "</xbel>\n",
       {"file:///antes.txt", "file:///despu%C3%A9s.txt"}},
      {"other programs' bookmarks before and after",
       head + before + "  <bookmark href=\"@DOC@\">\n    <info/>\n  </bookmark>\n" + after + "</xbel>\n",
       head + before + after + "</xbel>\n",
       {"file:///antes.txt", "file:///despu%C3%A9s.txt"}},
      {"escapes in lower case",
       head + before + "  <bookmark href=\"@LOW@\"/>\n" + after + "</xbel>\n",
       head + before + after + "</xbel>\n",
       {"file:///antes.txt", "file:///despu%C3%A9s.txt"}},
      {"the local host named, by character references",
       head + "  <bookmark href=\"&#x66;ile://localhost@PATH@\"/>\n" + before + "</xbel>\n",
       head + before + "</xbel>\n",
       {"file:///antes.txt"}},
      {"twice",
       head + "  <bookmark href=\"@DOC@\"/>\n" + before + "  <bookmark href=\"@LOW@\"/>\n</xbel>\n",
       head + before + "</xbel>\n",
       {"file:///antes.txt"}},
      {"files of like spelling",
       head + like + "</xbel>\n",
       head + like + "</xbel>\n",
       {"@DOC@.bak", "@DOCX@"}},
      {"CR LF line ends",
       Replaced(head + before + "  <bookmark href=\"@DOC@\"/>\n" + after, "\n", "\r\n") + "</xbel>\r\n",
       Replaced(head + before + after, "\n", "\r\n") + "</xbel>\r\n",
       {"file:///antes.txt", "file:///despu%C3%A9s.txt"}},
      {"all on one line, no prefixes declared",
       "<xbel><bookmark href=\"file:///antes.txt\"/><bookmark href=\"@DOC@\"/></xbel>",
       "<xbel><bookmark href=\"file:///antes.txt\"/>\n</xbel>",
       {"file:///antes.txt"}},
      {"the prefixes bound to other names",
       "<xbel xmlns:bookmark=\"urn:x\" xmlns:b=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
       "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n" +
           before + "</xbel>\n",
       "<xbel xmlns:bookmark=\"urn:x\" xmlns:b=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
       "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n" +
           before + "</xbel>\n",
       {"file:///antes.txt"}},
      {"not closed", head + before + "  <bookmark href=\"@DOC@\"/>\n", "", {}},
      {"a tag left open", head + before + "  <bookmark href=\"@DOC@\">\n" + after + "</xbel>\n", "", {}},
      {"text after the root", head + before + "</xbel>\n<bookmark href=\"@DOC@\"/>\n", "", {}},
      {"another root", "<html><bookmark href=\"@DOC@\"/></html>\n", "", {}},
      {"bytes that are no UTF-8", head + "  <bookmark href=\"file:///a\xF1o.txt\"/>\n</xbel>\n", "", {}},
      {"another encoding declared",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<xbel><bookmark href=\"file:///a\"/></xbel>\n",
       "",
       {}},
      {"the bookmark from an entity",
       "<!DOCTYPE xbel [<!ENTITY b '<bookmark href=\"@DOC@\"/>'>]>\n<xbel>\n&b;\n</xbel>\n",
       "",
       {}},
      {"no markup", "basura", "", {}},
  };
  const std::string file = Path("data/recently-used.xbel");
  fs::create_directories(Path("data"));
  // findall takes only the direct children of the root, so a bookmark nested by mistake inside
  // another one would be missing from the output.
  const std::string hrefs =
      "import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
      "print(\"\\n\".join(b.get(\"href\") for b in r.findall(\"bookmark\")))";
  // Puts the real addresses into a case's texts. The list, the kept text and the other hrefs all
  // go through it, so that they are compared with the same spelling.
  auto fill = [&](const std::string& text) {
    std::string with = Replaced(Replaced(text, "@DOCX@", doc + "x"), "@DOC@", doc);
    return Replaced(Replaced(with, "@LOW@", lower), "@PATH@", path);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string list = fill(c.list);
    // The file is written afresh for each case, so no case sees the entry that the one before it
    // added.
    WriteBytes(file, list);
    EXPECT_TRUE(AddsShell::Win_DocumentosRecientesAgregar(W("C:\\Informe ñ.xls")));
    const std::string now = ReadBytes(file);
    if (c.kept.empty()) {
      EXPECT_EQ(now, list) << "a list that is no XML is left as it is";
      continue;
    }
    // Finds the new entry by its href followed directly by added, then widens to the whole
    // element: back to the opening tag and on to the closing one.
    const size_t href = now.find(" href=\"" + doc + "\" added=");
    ASSERT_NE(href, std::string::npos) << now;
    const size_t at = now.rfind("  <bookmark", href);
    const size_t end = now.find("  </bookmark>\n", at);
    ASSERT_NE(end, std::string::npos) << now;
    std::string rest = now;
    // 14 is the length of the closing line: two spaces, eleven characters of the tag and the line
    // feed. What remains must equal kept to the byte. In the case written all on one line, kept
    // has one line feed more, because the new entry starts on a line of its own.
    rest.erase(at, end + 14 - at);
    EXPECT_EQ(rest, fill(c.kept));
    std::string want;
    for (const auto& h : c.others) want += fill(h) + "\n";
    // The new entry comes last, after the other programs' entries in their old order.
    EXPECT_EQ(Python(hrefs, file), want + doc + "\n");
  }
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
  // Only the sibling gets its data and config folders beforehand. The user's own have to be made
  // by the calls, so a wrong turn finds a place ready to write in and shows up at the end.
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

namespace {

// The one desktop entry the last association wrote (the folder emptied
// before it).
std::string OnlyEntry(const std::string& folder) {
  // Stays empty where the folder holds no entry. With several, the last one listed would win, so
  // callers empty the folder first.
  std::string found;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".desktop") found = e.path().string();
  return found;
}

}  // namespace

// Program folders and type names of every odd character: each entry is one
// line a key as GLib reads it, its Name the type's description, and GLib's
// launcher starts the program with the document.
TEST_F(RegistrationTest, EntriesForEveryNameStartTheProgramWithTheDocument) {
  if (!testing_support::GlibReaderAvailable()) GTEST_SKIP() << "python3-gi is not installed";
  // The exact keys in their order. A line break let through from a name could start a key of its
  // own, and this comparison would show it.
  const std::vector<std::string> wantKeys = {"Type", "Name", "Exec", "MimeType", "NoDisplay"};
  // Counts folders and documents alike, so no number is used twice and each launch has its own
  // document and its own file for the recorded arguments.
  int n = 0;
  // Each case: the program's folder (native), as suite text, the type's
  // name (suite text), and the program's path as the entry must give it.
  struct Case {
    std::string suiteFolder, item, program;
    std::string runs;  // the file the program is ("" for a FIFO, a device...)
  };
  std::vector<Case> cases;
  for (const std::string& name : testing_support::OddRecordNames()) {
    // A name counts only if it comes back unchanged from Windows-1252; one with characters outside
    // that set does not, and no suite path could name its folder.
    const std::string suite = win1252::FromUtf8(name);
    // A name the suite's text cannot spell, or one holding its separator,
    // is no folder of a suite path.
    if (win1252::ToUtf8(suite) != name || name.find('\\') != std::string::npos) continue;
    const std::string rel = std::to_string(++n) + " " + name;
    fs::create_directories(Path(rel));
    cases.push_back({"C:\\" + win1252::FromUtf8(rel), suite, Path(rel) + "/Admin", Path(rel) + "/Admin"});
  }
  testing_support::OddPlaceOptions o;
  o.name = "Admin";
  // Places where no real program file stands get an empty runs: their entry is still written and
  // read, but not launched.
  for (const auto& p : testing_support::MakeOddPlaces(Path("places"), o))
    cases.push_back(
        {p.suiteFolder, "Lugar", p.file, p.outcome == testing_support::OddOutcome::RealFile ? p.target : ""});
  for (auto& c : cases) {
    SCOPED_TRACE(c.suiteFolder);
    if (!c.runs.empty()) testing_support::WriteArgvRecorder(c.runs);
    // Removed before each association so that OnlyEntry can find no entry but the one this case
    // writes.
    fs::remove_all(Path("data/applications"));
    std::string ext = "tti", path = c.suiteFolder;
    ASSERT_TRUE(AddsShell::Win_AsociarTipoDeArchivo(ext, "Suite", c.item, path, "Admin.exe"));
    if (!win1252::IsUtf8(c.program)) {
      // A program path of Windows-1252 bytes is no Exec a desktop reads:
      // no entry is written.
      std::error_code ec;
      EXPECT_TRUE(!fs::exists(Path("data/applications")) || fs::is_empty(Path("data/applications"), ec));
      continue;
    }
    const std::string entry = OnlyEntry(Path("data/applications"));
    ASSERT_FALSE(entry.empty());
    const std::string text = ReadBytes(entry);
    // Six lines are the group heading and the five keys, so a line feed inside a name must have
    // been escaped and not written as it is.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << text;
    const std::string doc = Path("doc " + std::to_string(++n) + ".txt");
    // GLib takes no entry whose program path holds "%": it looks for the
    // program before undoing "%%".
    const bool launch = !c.runs.empty() && c.program.find('%') == std::string::npos;
    const auto r = launch ? testing_support::ReadDesktopEntry(entry, "file://" + desktoprec::UriPath(doc),
                                                              Path("argv" + std::to_string(n)))
                          : testing_support::ReadDesktopEntry(entry);
    ASSERT_TRUE(r.ok) << r.error << "\n" << text;
    EXPECT_EQ(r.KeyNames(), wantKeys);
    EXPECT_EQ(r["Name"], "Suite " + win1252::ToUtf8(c.item));
    if (launch) {
      // Two arguments exactly: the program's path and the document's, each whole although the
      // document's name holds a space.
      EXPECT_EQ(r.argv, (std::vector<std::string>{c.program, doc})) << text;
    } else {
      // Without a launch the Exec value is split as a desktop would split it. The path must come
      // back unescaped, with %f still standing for the document.
      EXPECT_EQ(desktoprec::SplitExec(r["Exec"]), (std::vector<std::string>{c.program, "%f"})) << text;
    }
  }
}

// Documents of every odd name: the list stays one that xml.etree reads,
// and each href gives back the document's path.
TEST_F(RegistrationTest, RecentDocumentsOfEveryNameReadBack) {
  fs::create_directories(Path("docs"));
  std::vector<std::string> want;
  for (const std::string& name : testing_support::OddRecordNames()) {
    const std::string suite = win1252::FromUtf8(name);
    // The same choice as in the test above: a name that does not survive Windows-1252, or that
    // holds the suite's separator, cannot be written as a suite path.
    if (win1252::ToUtf8(suite) != name || name.find('\\') != std::string::npos) continue;
    WriteBytes(Path("docs/" + name), "");
    EXPECT_TRUE(AddsShell::Win_DocumentosRecientesAgregar("C:\\docs\\" + suite));
    want.push_back(Path("docs/" + name));
  }
  const auto r = testing_support::ReadRecentList(Path("data/recently-used.xbel"));
  ASSERT_TRUE(r.ok) << r.error;
  // Compared as a list and not as a set, so the order of adding has to be kept as well.
  EXPECT_EQ(r.items, want);
}

// Two programs adding recent documents, and associating file types, at the
// same moment: every entry of both is kept.
TEST_F(RegistrationTest, TwoProcessesAddingAtOnceLoseNothing) {
  constexpr int kDocs = 100, kTypes = 15;
  std::set<std::string> want;
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < kDocs; ++i)
      want.insert(Path("r/" + std::to_string(k) + "-" + std::to_string(i) + ".txt"));
  fs::create_directories(Path("data"));
  fs::create_directories(Path("config"));
  fs::create_directories(Path("Suite"));
  WriteBytes(Path("Suite/Admin"), "");
  const auto status = testing_support::RunTogether(2, [&](int k) {
    // Associations run between the recent documents of the first 15 rounds, so both shared files,
    // recently-used.xbel and mimeapps.list, are contended for at the same time. The answers are
    // not looked at here; the parent judges by the files.
    for (int i = 0; i < kDocs; ++i) {
      AddsShell::Win_DocumentosRecientesAgregar("C:\\r\\" + std::to_string(k) + "-" + std::to_string(i) +
                                                ".txt");
      if (i < kTypes) {
        std::string ext = "e" + std::to_string(k) + std::to_string(i), path = "C:\\Suite";
        AddsShell::Win_AsociarTipoDeArchivo(ext, "S", "t" + std::to_string(k) + "-" + std::to_string(i), path,
                                            "Admin.exe");
      }
    }
    return 0;
  });
  EXPECT_EQ(status, (std::vector<int>{0, 0}));
  const auto r = testing_support::ReadRecentList(Path("data/recently-used.xbel"));
  ASSERT_TRUE(r.ok) << r.error;
  // The count comes first because the set below would hide an entry written twice: 2 times 100
  // documents must give 200 items.
  EXPECT_EQ(r.items.size(), want.size());
  EXPECT_EQ(std::set<std::string>(r.items.begin(), r.items.end()), want);
  const std::string mimeapps = ReadBytes(Path("config/mimeapps.list"));
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < kTypes; ++i) {
      const std::string token = "s.t" + std::to_string(k) + "-" + std::to_string(i);
      // The line feed before and the equals sign after the name make the match a whole line;
      // otherwise s.t0-1 would also be found in s.t0-10.
      EXPECT_NE(mimeapps.find("\napplication/x-" + token + "=" + token + ".desktop;\n"), std::string::npos)
          << token;
    }
  EXPECT_EQ(mimeapps.rfind("[Default Applications]\n", 0), 0u) << mimeapps;
  // One heading and 2 times 15 defaults make 31 lines, so neither a repeated line nor a second
  // heading can be there.
  EXPECT_EQ(std::count(mimeapps.begin(), mimeapps.end(), '\n'), 1 + 2 * kTypes) << mimeapps;
}

// The recent-documents list and mimeapps.list in every odd place: where
// the place holds a real list, the entry reaches that file; a FIFO, a
// device, a socket or a folder there is left as it was, and nothing waits.
TEST_F(RegistrationTest, ListsInOddPlacesAreWrittenOnlyWhereTheyAreFiles) {
  const std::string empty =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\"\n"
      "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
      "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n>\n</xbel>\n";
  fs::create_directories(Path("Suite"));
  WriteBytes(Path("Suite/Admin"), "");
  for (const char* list : {"recently-used.xbel", "mimeapps.list"}) {
    const bool recent = std::string(list) == "recently-used.xbel";
    testing_support::OddPlaceOptions o;
    o.name = list;
    o.content = recent ? empty : "[Default Applications]\n";
    // Each list gets a set of places of its own, under recent or mime, so the two rounds do not
    // meet.
    for (const auto& p : testing_support::MakeOddPlaces(Path(recent ? "recent" : "mime"), o)) {
      SCOPED_TRACE(std::string(list) + ": " + p.label);
      ::setenv(recent ? "XDG_DATA_HOME" : "XDG_CONFIG_HOME", p.folder.c_str(), 1);
      // Taken before the call and compared for every place, also where the list gains an entry:
      // what was planted there has to stand as it did.
      const std::string before = testing_support::PlantedState(p);
      if (recent) {
        // The answer is true whether or not the place can take the entry, so the checks below look
        // at the files.
        EXPECT_TRUE(AddsShell::Win_DocumentosRecientesAgregar("C:\\informe.xls"));
      } else {
        std::string ext = "tti", path = "C:\\Suite";
        EXPECT_TRUE(AddsShell::Win_AsociarTipoDeArchivo(ext, "Suite", "Servicio", path, "Admin.exe"));
      }
      EXPECT_EQ(testing_support::PlantedState(p), before);
      if (p.outcome != testing_support::OddOutcome::RealFile) continue;
      if (recent) {
        // Read through the target, the real file behind the place, so an entry written to a new
        // file put in its stead would not pass.
        const auto r = testing_support::ReadRecentList(p.target);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.items, (std::vector<std::string>{Path("informe.xls")}));
      } else {
        EXPECT_EQ(ReadBytes(p.target),
                  "[Default Applications]\napplication/x-suite.servicio=suite.servicio.desktop;\n");
      }
    }
  }
}
