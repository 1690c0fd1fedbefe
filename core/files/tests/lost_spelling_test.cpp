// Every way of the file layer and the shell to reach a path, given the
// suite text of a folder or a file whose name Windows-1252 cannot spell
// ("????" for "Иван", "?mega.txt" for "Ωmega.txt") beside a sibling of the
// same spelling: it fails, and nothing on disk changes, the sibling least
// of all.  The real entry and its sibling are made so that the sibling is
// the one a listing gives first, where a text matched again by its
// spelling would land.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/adds_core.h"
#include "core/files/adds_filedb.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/ini/cls_ini.h"
#include "test_support/file_bytes.h"
#include "test_support/odd_places.h"
#include "test_support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string kOmega = "\xCE\xA9mega.txt", kSigma = "\xCE\xA3mega.txt";  // Ωmega.txt, Σmega.txt
const std::string kContent = "[Servicio]\r\nk=v\r\n";

// Every entry below the folder: its kind, mode and owner, and its bytes or
// a link's text, so that any change at all shows.
std::string Tree(const fs::path& root) {
  std::vector<std::string> lines;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string path = it->path().string();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    std::string line = path + " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " ";
    if (S_ISLNK(st.st_mode)) {
      line += fs::read_symlink(path, ec).string();
    } else if (S_ISREG(st.st_mode)) {
      line += ReadBytes(path);
    }
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The two names, made in that order in the folder; the one a listing gives
// second.
std::string SecondListed(const std::string& folder, const std::string& one, const std::string& two) {
  WriteBytes(folder + "/" + one, "uno " + one);
  WriteBytes(folder + "/" + two, "dos " + two);
  std::string last;
  for (const auto& e : fs::directory_iterator(folder)) last = e.path().filename().string();
  return folder + "/" + last;
}

class LostSpellingTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ::setenv("XDG_DATA_HOME", Path("xdg").c_str(), 1);
    const auto places = testing_support::MakeOddPlaces(Path("odd"), {"Contadores.ini", kContent, ""});
    const auto place = std::find_if(places.begin(), places.end(), [](const testing_support::OddPlace& p) {
      return p.kind == testing_support::OddKind::FolderBeyond1252;
    });
    ASSERT_NE(place, places.end());
    // The sibling holds a file of the same name: a step that lands in it
    // would read or change it.
    WriteBytes(place->sibling + "/Contadores.ini", "[Servicio]\r\nk=otro\r\n");
    folder_ = ospath::SuiteText(place->realFolder);
    ASSERT_EQ(folder_, ospath::SuiteText(place->sibling));
    fs::create_directories(Path("files"));
    file_ = ospath::SuiteText(SecondListed(Path("files"), kSigma, kOmega));
    WriteBytes(Path("files/plain.txt"), "plain");
    fs::create_directories(Path("dest"));
  }
  void TearDown() override {
    ::unsetenv("XDG_DATA_HOME");
    TempDirTest::TearDown();
  }
  std::string Suite(const std::string& rel) const { return ospath::SuiteText(Path(rel)); }

  std::string folder_;  // "…\????", the folder's lost spelling
  std::string file_;    // "…\files\?mega.txt"
};

struct Step {
  const char* what;
  // True when the step answered as if it had done what it was asked; a
  // shell operation's messages go to `errors`.
  std::function<bool(std::vector<std::string>& errors)> run;
  bool says = false;  // a shell operation, which says why it failed
};

TEST_F(LostSpellingTest, EveryEntryPointGivenALostSpellingFailsAndReachesNoOtherFile) {
  const std::string inFolder = folder_ + "\\Contadores.ini";
  const std::string dest = Suite("dest");
  const std::string plain = Suite("files") + "\\plain.txt";
  const int quiet = AddsShell::kNoConfirmation | AddsShell::kSilent;
  const auto operation = [](int func, int flags, const std::string& from, const std::string& to) {
    return [=](std::vector<std::string>& errors) {
      FileOperationUi ui;
      ui.error = [&](const std::string& m) { errors.push_back(m); };
      return AddsShell::File_Operacion(func, flags, from, to, ui);
    };
  };
  const auto shell = [&](const char* what, int func, int flags, const std::string& from,
                         const std::string& to) {
    return Step{what, operation(func, flags, from, to), true};
  };
  const auto read = [](const std::string& text) {
    return [=](std::vector<std::string>&) {
      osfile::ReadStatus st;
      const std::string content = AddsCore::File_ReadBinary(text, st);
      return st != osfile::ReadStatus::Missing || !content.empty();
    };
  };
  const std::vector<Step> steps = {
      {"read in the folder", read(inFolder)},
      {"read the file", read(file_)},
      {"append",
       [&](auto&) {
         bool saved = false;
         AddsCore::File_AppendBinary(inFolder, "a=1\r\n", false, saved);
         return saved;
       }},
      {"append a record",
       [&](auto&) {
         bool saved = false;
         AddsCore::File_AppendRecord(file_, "r\r\n", '\n', saved);
         return saved;
       }},
      {"save in the folder",
       [&](auto&) {
         bool saved = false;
         AddsCore::File_SaveBinary(inFolder, "nuevo", saved);
         return saved;
       }},
      {"save a new file in the folder",
       [&](auto&) {
         bool saved = false;
         AddsCore::File_SaveBinary(folder_ + "\\Nuevo\\nuevo.txt", "nuevo", saved);
         return saved;
       }},
      {"atomic write of the file", [&](auto&) { return osfile::WriteAtomic(file_, "nuevo"); }},
      {"lock",
       [&](auto&) {
         osfile::FileLock lock(inFolder, 0);
         std::string text;
         return lock.locked() || lock.Read(text) == osfile::ReadStatus::Ok || lock.Save("nuevo");
       }},
      {"exists", [&](auto&) { return osfile::Exists(file_) || osfile::IsDir(folder_); }},
      {"listing of the folder",
       [&](auto&) {
         AddsCore adds;
         std::string folder = folder_;
         return adds.File_ContarArchivos(folder, "*") > 0;
       }},
      {"listing of the file's name",
       [&](auto&) {
         AddsCore adds;
         std::string folder = Suite("files");
         return adds.File_ContarArchivos(folder, ospath::FromNative(kOmega)) > 0;
       }},
      {"make the folder's levels",
       [&](auto&) {
         AddsCore::Disk_CrearRutaDirectorios(folder_ + "\\Sub\\Sub");
         return false;  // what it made shows in the tree
       }},
      {"INI load",
       [&](auto&) {
         clsINI ini;
         ini.ReadIniFile(inFolder);
         std::string key = "k";
         return !ini.ReadFrom("Servicio", key, "").empty();
       }},
      {"INI save",
       [&](auto&) {
         clsINI ini;
         ini.ReadIniFile(inFolder);
         std::string key = "otra";
         ini.WriteTo("Servicio", key, "1");
         ini.WriteIniFile();
         return !ini.Changed();
       }},
      {"record file save",
       [&](auto&) {
         FileDBTable t;
         t.Set(0, 0, "a");
         t.Set(0, 1, "1");
         return AddsFileDB::FileDB_Grabar(inFolder, t);
       }},
      {"record file append", [&](auto&) { return AddsFileDB::FileDB_Agregar(file_, "b", "2"); }},
      {"record file read",
       [&](auto&) {
         osfile::ReadStatus st;
         const auto table = AddsFileDB::FileDB_Leer(file_, &st);
         return st != osfile::ReadStatus::Missing;
       }},
      {"version", [&](auto&) { return AddsShell::File_GetVersion(file_) != "0.0.0.0"; }},
      {"scan",
       [&](auto&) {
         AddsCore adds;
         adds.Disk_ScanRecursiveFiles(folder_, "*");
         return !adds.Disk_ScanRecursiveFiles_Lista.empty();
       }},
      {"rename from", [&](auto&) { return AddsShell::File_Renombrar(file_, dest + "\\x.txt"); }},
      {"rename into", [&](auto&) { return AddsShell::File_Renombrar(plain, folder_ + "\\plain.txt"); }},
      shell("copy the file", AddsShell::kCopy, quiet, file_, dest),
      shell("copy the folder", AddsShell::kCopy, quiet, folder_, dest),
      shell("copy into the folder", AddsShell::kCopy, quiet, plain, folder_),
      shell("copy what the folder holds", AddsShell::kCopy, quiet, folder_ + "\\*", dest),
      shell("move the file", AddsShell::kMove, quiet, file_, dest),
      shell("move the folder", AddsShell::kMove, quiet, folder_, dest),
      shell("move into the folder", AddsShell::kMove, quiet, plain, folder_ + "\\"),
      shell("move what the folder holds", AddsShell::kMove, quiet, folder_ + "\\*.*", dest),
      shell("delete the file", AddsShell::kDelete, quiet, file_, ""),
      shell("delete the file to the trash", AddsShell::kDelete, quiet | AddsShell::kAllowUndo, file_, ""),
      shell("delete the folder", AddsShell::kDelete, quiet, folder_, ""),
      shell("delete the folder to the trash", AddsShell::kDelete, quiet | AddsShell::kAllowUndo, folder_, ""),
      shell("delete in the folder", AddsShell::kDelete, quiet, inFolder, ""),
      shell("rename the file", AddsShell::kRename, quiet, file_, "nuevo.txt"),
      shell("rename the folder", AddsShell::kRename, quiet, folder_, "nuevo"),
      shell("rename to the file's name", AddsShell::kRename, quiet, plain, ospath::FromNative(kOmega)),
      shell("rename into the folder", AddsShell::kRename, quiet, plain, folder_ + "\\plain.txt"),
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::string before = Tree(dir_);
    std::vector<std::string> errors;
    EXPECT_FALSE(step.run(errors));
    EXPECT_EQ(Tree(dir_), before);
    // A shell operation says why, once.
    if (step.says) {
      EXPECT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[0]);
    }
  }
}

}  // namespace
