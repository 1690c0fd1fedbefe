// Names on disk that are no UTF-8 are the bytes of the suite's code page,
// as a Windows share or a FAT diskette mounted without conversion gives
// them: each is spelled one character a byte ("B\xF1o.tti" as "Bño.tti")
// and that text reaches it in any case, through every way the file layer
// has of resolving a text; one text still names one entry, where a UTF-8
// name of the same spelling stands beside it or where two such names
// differ in case only; a byte the code page leaves unassigned keeps the
// name unspelled.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/adds_core.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string kAnsi = "B\xF1o.tti";           // "Bño.tti" in Windows-1252 bytes
const std::string kAnsiUpper = "B\xD1O.tti";      // "BÑO.tti" in Windows-1252 bytes
const std::string kUtf8 = "B\xC3\xB1o.tti";       // "Bño.tti" in UTF-8
const std::string kUtf8Upper = "B\xC3\x91O.tti";  // "BÑO.tti" in UTF-8
const std::string kUnassigned = "B\x81o.tti";     // no character for 0x81
const std::string kUnassignedToo = "B\x8Do.tti";  // nor for 0x8D
const std::string kSpelled = "B\xF1o.tti";        // the suite text "Bño.tti"
const std::string kSpelledUpper = "B\xD1O.TTI";   // "BÑO.TTI"

class CodePageNamesTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ::setenv("OSTREVO_DRIVES", ("C=" + dir_.string()).c_str(), 1);
    ospath::ReloadMaps();
  }
  void TearDown() override {
    ::unsetenv("OSTREVO_DRIVES");
    ospath::ReloadMaps();
    TempDirTest::TearDown();
  }
};

TEST_F(CodePageNamesTest, ANameOfCodePageBytesIsSpelledOneCharacterAByte) {
  EXPECT_EQ(ospath::FromNative(kAnsi), W("Bño.tti"));
  EXPECT_EQ(ospath::FromNative(kUtf8), W("Bño.tti"));
  EXPECT_EQ(ospath::FromNative("\x80\x9F\xFF"), W("€Ÿÿ"));
  EXPECT_EQ(ospath::FromNative(kUnassigned), "B?o.tti");
  // Each name of a path on its own: UTF-8 folders holding one of bytes.
  EXPECT_EQ(ospath::FromNative("/a/\xC3\xB1/" + kAnsi), W("/a/ñ/Bño.tti"));
  EXPECT_EQ(ospath::SuiteText("/a/\xF1mega/x"), W("\\a\\ñmega\\x"));
  for (const std::string& name : {kAnsi, kUtf8, std::string("/a/\xF1mega/") + kUtf8, std::string("\x80")})
    EXPECT_TRUE(ospath::Spelled(name)) << name;
  for (const std::string& name : {kUnassigned, std::string("/a/\x9D/x"), std::string("\xF1\\x")})
    EXPECT_FALSE(ospath::Spelled(name)) << name;
  // Only a UTF-8 name is written back as it stands.
  EXPECT_TRUE(ospath::WrittenBack(kUtf8));
  EXPECT_FALSE(ospath::WrittenBack(kAnsi));
  EXPECT_FALSE(ospath::WrittenBack("/a/\xF1mega/x"));
}

// Each folder holds its names (each file's content is its own name), and
// each text below it is given to every way of resolving it: Native, a
// folder's names and a whole read take the one entry the text names; a
// listing's mask and File_ContarArchivos take the entries the mask names
// (an exact name counted once, the one written as asked first).
TEST_F(CodePageNamesTest, EveryWayOfResolvingATextReachesTheEntryItNames) {
  using Names = std::set<std::string>;
  struct Case {
    const char* label;
    std::vector<std::string> names;  // in the folder
    std::string text;                // the name or mask as the suite writes it
    std::string reached;             // the entry a name reaches; "" for none (a lost spelling)
    Names masked;                    // the entries the text names as a mask
  } cases[] = {
      {"alone", {kAnsi}, kSpelled, kAnsi, {kAnsi}},
      {"alone, other case", {kAnsi}, kSpelledUpper, kAnsi, {kAnsi}},
      {"alone, a mask", {kAnsi, "x.tti"}, "b*.TTI", "", {kAnsi}},
      {"beside UTF-8", {kAnsi, kUtf8}, kSpelled, kUtf8, {kUtf8}},
      {"beside UTF-8, other case", {kAnsi, kUtf8}, kSpelledUpper, kUtf8, {kUtf8}},
      {"beside UTF-8 of other case", {kAnsi, kUtf8Upper}, kSpelled, kUtf8Upper, {kUtf8Upper}},
      {"beside UTF-8 of other case, its case", {kAnsi, kUtf8Upper}, kSpelledUpper, kUtf8Upper, {kUtf8Upper}},
      {"beside UTF-8, a mask", {kAnsi, kUtf8}, "*.tti", "", {kAnsi, kUtf8}},
      {"two of bytes, one", {kAnsi, kAnsiUpper}, kSpelled, kAnsi, {kAnsi, kAnsiUpper}},
      {"two of bytes, the other", {kAnsi, kAnsiUpper}, W("BÑO.tti"), kAnsiUpper, {kAnsi, kAnsiUpper}},
      // Neither as written: the one a listing gives first, whatever order
      // the folder keeps them in.
      {"two of bytes, a third case", {kAnsi, kAnsiUpper}, W("bño.TTI"), kAnsiUpper, {kAnsi, kAnsiUpper}},
      {"two UTF-8, a third case", {kUtf8, kUtf8Upper}, W("bño.TTI"), kUtf8Upper, {kUtf8, kUtf8Upper}},
      {"two UTF-8 made the other way, a third case",
       {kUtf8Upper, kUtf8},
       W("bño.TTI"),
       kUtf8Upper,
       {kUtf8, kUtf8Upper}},
      {"unassigned byte", {kUnassigned}, "B?o.tti", "", {}},
      {"unassigned byte, a mask", {kUnassigned}, "B*", "", {kUnassigned}},
      {"two unassigned bytes", {kUnassigned, kUnassignedToo}, "B?O.TTI", "", {}},
      {"unassigned byte beside one of bytes", {kUnassigned, kAnsi}, kSpelled, kAnsi, {kAnsi}},
      {"unassigned byte beside a literal name", {kUnassigned, "B?o.tti"}, "B?o.tti", "B?o.tti", {"B?o.tti"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string box = "f" + std::to_string(++n);
    fs::create_directories(Path(box));
    for (const std::string& name : c.names) WriteBytes(Path(box + "/" + name), name);
    const std::string folder = Path(box);
    const bool wildcard = c.text.find('*') != std::string::npos;

    Names masked;
    for (const ospath::Entry& e : ospath::MaskEntries(ospath::ListFolder(folder), c.text))
      masked.insert(e.native);
    EXPECT_EQ(masked, c.masked);
    AddsCore adds;
    std::string suiteFolder = "C:\\" + box;
    const int count = adds.File_ContarArchivos(suiteFolder, c.text);
    if (wildcard) {
      EXPECT_EQ(count, static_cast<int>(c.masked.size()));
      continue;
    }
    const std::string reached = c.reached.empty() ? "" : folder + "/" + c.reached;
    errno = 0;
    EXPECT_EQ(ospath::Native(suiteFolder + c.text), reached);
    if (reached.empty()) {
      EXPECT_EQ(errno, ENOENT);
    }
    EXPECT_EQ(ospath::FolderNames(folder).Native(c.text), reached);
    EXPECT_EQ(count, c.reached.empty() ? 0 : 1);
    if (c.reached.empty()) continue;
    ASSERT_EQ(adds.File_ContarArchivos_Lista.size(), 1u);
    EXPECT_EQ(adds.File_ContarArchivos_Lista[0], ospath::FromNative(c.reached));
    // The name the listing gave reads the entry it stands for.
    osfile::ReadStatus st;
    EXPECT_EQ(AddsCore::File_ReadBinary(suiteFolder + adds.File_ContarArchivos_Lista[0], st), c.reached);
  }
}

// Every name a listing gives of a folder of such names reads its own file,
// where no two of them share a spelling; a save by that name replaces the
// file under its own bytes and makes no UTF-8 twin beside it.
TEST_F(CodePageNamesTest, EachListedNameReadsAndSavesItsOwnFile) {
  const std::vector<std::string> names = {kAnsi,
                                          "\xC7"
                                          "a\xF1"
                                          "ada.ini",
                                          "\x80uro.txt", "\xFF.txt", "plain.txt"};
  fs::create_directories(Path("d"));
  for (const std::string& name : names) WriteBytes(Path("d/" + name), name);
  AddsCore adds;
  std::string folder = "C:\\d";
  ASSERT_EQ(adds.File_ContarArchivos(folder, "*"), static_cast<int>(names.size()));
  std::set<std::string> read;
  for (const std::string& listed : adds.File_ContarArchivos_Lista) {
    osfile::ReadStatus st;
    read.insert(AddsCore::File_ReadBinary(folder + listed, st));
    bool saved = false;
    AddsCore::File_SaveBinary(folder + win1252::Lower(listed), "nuevo " + listed, saved);
    EXPECT_TRUE(saved) << listed;
  }
  EXPECT_EQ(read, std::set<std::string>(names.begin(), names.end()));
  std::set<std::string> now;
  for (const auto& e : fs::directory_iterator(Path("d"))) now.insert(e.path().filename().string());
  EXPECT_EQ(now, std::set<std::string>(names.begin(), names.end()));
  for (const std::string& name : names)
    EXPECT_EQ(ReadBytes(Path("d/" + name)), "nuevo " + ospath::FromNative(name));
}

// A folder of such a name is reached by its spelling below it too; beside
// a UTF-8 folder of the same spelling the text reaches that one, and the
// form SuiteForm keeps for the other leads back to it alone.
TEST_F(CodePageNamesTest, AFolderOfCodePageBytesIsReachedByItsSpellingOrByTheFormKeptForIt) {
  fs::create_directories(Path("alone/\xF1mega"));
  WriteBytes(Path("alone/\xF1mega/f.txt"), "alone");
  EXPECT_EQ(ospath::Native(W("C:\\alone\\ÑMEGA\\F.TXT")), Path("alone/\xF1mega/f.txt"));

  fs::create_directories(Path("pair/\xF1mega"));
  fs::create_directories(Path("pair/\xC3\xB1mega"));
  WriteBytes(Path("pair/\xF1mega/f.txt"), "bytes");
  WriteBytes(Path("pair/\xC3\xB1mega/f.txt"), "utf-8");
  EXPECT_EQ(ospath::Native(W("C:\\pair\\ñmega\\f.txt")), Path("pair/\xC3\xB1mega/f.txt"));
  const std::string kept = ospath::SuiteForm(Path("pair/\xF1mega"));
  EXPECT_EQ(kept, ospath::SuiteText(Path("pair")) + W("\\ñmega"));
  EXPECT_EQ(ospath::Native(kept + "\\F.TXT"), Path("pair/\xF1mega/f.txt"));
  EXPECT_EQ(ospath::NativeAsWritten(kept + "\\f.txt"), Path("pair/\xF1mega/f.txt"));
  osfile::ReadStatus st;
  EXPECT_EQ(AddsCore::File_ReadBinary(kept + "\\f.txt", st), "bytes");
}

}  // namespace

namespace {

// A name given as bytes from outside the suite's texts (a program's
// argument) names the entry of those bytes; only a name whose text writes
// back as those bytes is also found in another letter case; any other
// (Windows-1252 bytes, an unassigned byte, a letter beyond the code page)
// never reaches a sibling that its text spells; and a look that fails for
// anything but "no such file" keeps the name as given.
TEST_F(CodePageNamesTest, ANameGivenAsBytesNamesTheEntryOfThoseBytes) {
  const std::string omega = "\xCE\xA9x.lst";  // Ωx.lst
  struct Case {
    std::vector<std::string> entries;
    std::string given, reached;  // "" reached: the name as given, which is not there
  };
  const std::vector<Case> cases = {
      {{kAnsi, kUtf8, "B?o.tti"}, kAnsi, kAnsi},
      {{kAnsi, kUtf8, "B?o.tti"}, kUtf8, kUtf8},
      {{kAnsi, kUtf8, "B?o.tti"}, "B?o.tti", "B?o.tti"},
      {{kUtf8Upper}, kUtf8, kUtf8Upper},        // a UTF-8 name in another case, as Windows finds it
      {{kAnsi}, kUtf8, kAnsi},                  // ... even one of bytes that its text spells
      {{kUtf8, kAnsiUpper}, "b\xF1o.tti", ""},  // bytes: never another case, nor the UTF-8 twin
      {{"B?o.tti"}, kUnassigned, ""},
      {{"?x.lst"}, omega, ""},
      {{"?x.lst", omega}, omega, omega},
      {{"Master.lst"}, "MASTER.LST", "Master.lst"},
      {{"Master.lst"}, "Master.lst", "Master.lst"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.given));
    const fs::path folder = dir_ / std::to_string(++n);
    fs::create_directories(folder);
    for (const std::string& e : c.entries) WriteBytes((folder / e).string(), e);
    const std::string got = ospath::NativeNameIn(folder.string(), c.given);
    EXPECT_EQ(got, (folder / (c.reached.empty() ? c.given : c.reached)).string());
  }
  EXPECT_EQ(ospath::NativeNameIn("", kAnsi), "");
  EXPECT_EQ(ospath::NativeNameIn(dir_.string(), ""), "");
  // A folder that cannot be looked into: the name as given, never a guess.
  if (::geteuid() != 0) {
    const fs::path shut = dir_ / "cerrada";
    fs::create_directories(shut);
    WriteBytes((shut / "Master.lst").string(), "x");
    fs::permissions(shut, fs::perms::owner_write);
    EXPECT_EQ(ospath::NativeNameIn(shut.string(), "MASTER.LST"), (shut / "MASTER.LST").string());
    fs::permissions(shut, fs::perms::owner_all);
  }
}

}  // namespace
