// Copies, moves and renames onto a name that the target folder already
// holds in another spelling: Windows-1252 bytes against UTF-8, another
// letter case.  One spelling names one entry: the operation meets that
// entry as it meets an exact name (it asks, and replaces that very entry,
// which keeps its name), or refuses the rename; it never makes a twin.  A
// name the suite text cannot spell, and the lossy "?" spelling of it, are
// no twins of each other.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "core/shell/adds_shell.h"
#include "core/shell/tests/scripted_ui.h"
#include "test_support/child_run.h"
#include "test_support/drives.h"

namespace fs = std::filesystem;

namespace {

const std::string kAnsi = "B\xF1o.tti";              // "Bño.tti" in Windows-1252 bytes
const std::string kAnsiUpper = "B\xD1O.tti";         // "BÑO.tti" in Windows-1252 bytes
const std::string kUtf8 = "B\xC3\xB1o.tti";          // "Bño.tti"
const std::string kUtf8Upper = "B\xC3\x91O.TTI";     // "BÑO.TTI"
const std::string kArbol = "\xC3\xA1rbol.tti";       // "árbol.tti"
const std::string kArbolUpper = "\xC3\x81RBOL.TTI";  // "ÁRBOL.TTI"
const std::string kOmega =
    "\xCE\xA9"
    "abc.tti";                                 // "Ωabc.tti", spelled "?abc.tti"
const std::string kUnassigned = "B\x81o.tti";  // spelled "B?o.tti"

using Files = std::map<std::string, std::string>;

// Everything below a folder, by path: a file's bytes, a link's target, a
// FIFO, a device or a folder as such.
Files Listing(const std::string& dir) {
  Files out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string rel = it->path().lexically_relative(dir).string();
    const fs::file_status st = it->symlink_status();
    if (fs::is_symlink(st)) {
      out[rel] = "-> " + fs::read_symlink(it->path()).string();
    } else if (fs::is_directory(st)) {
      out[rel] = "<folder>";
    } else if (fs::is_fifo(st)) {
      out[rel] = "<fifo>";
    } else if (fs::is_character_file(st)) {
      out[rel] = "<device>";
    } else {
      out[rel] = ReadBytes(it->path().string());
    }
  }
  return out;
}

std::string Shown(const Files& listing) {
  std::string out;
  for (const auto& [name, what] : listing) out += ospath::FromNative(name) + "=" + what + " ";
  return out;
}

class SpelledTargetTest : public DriveTest {
 protected:
  // The suite text that reaches the native file: its spelling where the
  // suite text spells it, else the form kept for it.
  std::string SuitePath(const std::string& rel) {
    const std::string name = fs::path(rel).filename().string();
    if (!ospath::Spelled(name)) return ospath::SuiteForm(Path(rel));
    return "C:\\" + ospath::SuiteText(rel);
  }
  ScriptedUi s_;
};

}  // namespace

// Each source name copied, moved and copied by a mask into a folder that
// holds it under other bytes or another case, the question answered Yes
// and No, and asked nothing with the no-confirmation flag: the question is
// asked exactly where an entry holds the name, a Yes (or the flag) puts
// the new bytes in that entry under its own name, a No leaves it (and a
// moved source where it was), and both folders are compared byte for byte.
TEST_F(SpelledTargetTest, ACopyOrMoveMeetsTheEntryThatHoldsTheNameInAnySpelling) {
  struct Target {
    const char* label;
    std::string source;              // the file's name in the source folder
    std::vector<std::string> there;  // what the target folder holds
    std::string held;                // the entry the source lands on; "" for a new one
  };
  const Target targets[] = {
      {"bytes onto their UTF-8 twin", kAnsi, {kUtf8, "otro.tti"}, kUtf8},
      {"UTF-8 onto its twin of bytes", kUtf8, {kAnsi}, kAnsi},
      {"onto another case", kUtf8, {kUtf8Upper}, kUtf8Upper},
      {"onto another case beyond ASCII", kArbol, {kArbolUpper}, kArbolUpper},
      {"bytes onto bytes of another case", kAnsi, {kAnsiUpper}, kAnsiUpper},
      {"beside both twins, onto its very bytes", kAnsi, {kUtf8, kAnsi}, kAnsi},
      {"a literal ? beside a name it stands for", "?abc.tti", {kOmega}, ""},
      {"a name Windows-1252 cannot spell beside its ? spelling", kOmega, {"?abc.tti"}, ""},
      {"an unassigned byte beside its ? spelling", kUnassigned, {"B?o.tti"}, ""},
      {"a name holding \\ beside its parts", "a\\b.tti", {"b.tti", "a/b.tti"}, ""},
      {"nothing of that name", "nuevo.tti", {"otro.tti"}, ""},
  };
  enum class Op { Copy, Move, MaskCopy };
  enum class Answer { Yes, No, NotAsked };
  int n = 0;
  for (const Target& t : targets) {
    for (const Op op : {Op::Copy, Op::Move, Op::MaskCopy}) {
      for (const Answer answer : {Answer::Yes, Answer::No, Answer::NotAsked}) {
        const char* opName = op == Op::Copy ? "copy" : op == Op::Move ? "move" : "mask copy";
        const char* answerName = answer == Answer::Yes ? "Yes" : answer == Answer::No ? "No" : "no question";
        SCOPED_TRACE(std::string(t.label) + ", " + opName + ", " + answerName);
        const std::string src = "src" + std::to_string(++n), dst = "dst" + std::to_string(n);
        Make(src + "/" + t.source, "nuevo");
        fs::create_directories(Path(dst));
        for (const std::string& name : t.there) Make(dst + "/" + name, "viejo " + name);
        Files wantSrc = Listing(Path(src)), wantDst = Listing(Path(dst));
        const bool replaces = answer != Answer::No;
        if (t.held.empty()) {
          wantDst[t.source] = "nuevo";
        } else if (replaces) {
          wantDst[t.held] = "nuevo";
        }
        if (op == Op::Move && (t.held.empty() || replaces)) wantSrc.clear();

        s_ = ScriptedUi();
        s_.answers = {answer == Answer::No ? FileOperationAnswer::No : FileOperationAnswer::Yes};
        const std::string from =
            op == Op::MaskCopy ? "C:\\" + src + "\\*.tti" : SuitePath(src + "/" + t.source);
        const int func = op == Op::Move ? AddsShell::kMove : AddsShell::kCopy;
        const int flags = answer == Answer::NotAsked ? AddsShell::kNoConfirmation : 0;
        EXPECT_TRUE(AddsShell::File_Operacion(func, flags, from, "C:\\" + dst, s_.Ui()));
        EXPECT_TRUE(s_.errors.empty()) << s_.errors.front();
        const bool asks = !t.held.empty() && answer != Answer::NotAsked;
        ASSERT_EQ(s_.asked.size(), asks ? 1u : 0u);
        if (asks) {
          EXPECT_EQ(s_.asked[0], FileOperationQuestion::ReplaceFile);
          // The question names the entry that is there.
          EXPECT_NE(s_.texts[0].find(ospath::FromNative(t.held)), std::string::npos) << s_.texts[0];
        }
        EXPECT_EQ(Shown(Listing(Path(dst))), Shown(wantDst));
        EXPECT_EQ(Shown(Listing(Path(src))), Shown(wantSrc));
      }
    }
  }
}

// A rename to a name that the folder already holds in another spelling is
// refused, by the shell's rename as by File_Renombrar, and the folder
// stays byte for byte; a rename of an entry to its own name in another
// spelling gives it the name as written.
TEST_F(SpelledTargetTest, ARenameToANameTheFolderHoldsIsRefusedByBothWays) {
  struct Case {
    const char* label;
    std::vector<std::string> there;
    std::string from;    // the entry renamed
    std::string to;      // the new name as suite text
    std::string landed;  // its name afterwards; "" where refused
  };
  const Case cases[] = {
      {"onto a twin of bytes", {"otro.tti", kAnsi}, "otro.tti", W("Bño.tti"), ""},
      {"onto a UTF-8 name of another case", {"otro.tti", kUtf8}, "otro.tti", W("BÑO.TTI"), ""},
      {"onto another case beyond ASCII", {"otro.tti", kArbolUpper}, "otro.tti", W("árbol.tti"), ""},
      {"onto the ? spelling of a name beside it", {"otro.tti", kOmega}, "otro.tti", "?abc.tti", ""},
      {"its own name in another case and bytes", {kAnsi, "otro.tti"}, kAnsi, W("BÑO.TTI"), kUtf8Upper},
      {"a name of its own", {"otro.tti", kUtf8}, "otro.tti", "nuevo.tti", "nuevo.tti"},
  };
  int n = 0;
  for (const Case& c : cases) {
    for (const bool shell : {true, false}) {
      SCOPED_TRACE(std::string(c.label) + (shell ? ", the shell's rename" : ", File_Renombrar"));
      const std::string dir = "r" + std::to_string(++n);
      for (const std::string& name : c.there) Make(dir + "/" + name, "era " + name);
      Files want = Listing(Path(dir));
      if (!c.landed.empty()) {
        want[c.landed] = want[c.from];
        want.erase(c.from);
      }
      const std::string from = SuitePath(dir + "/" + c.from);
      s_ = ScriptedUi();
      const bool renamed = shell ? AddsShell::File_Operacion(AddsShell::kRename, 0, from, c.to, s_.Ui())
                                 : AddsShell::File_Renombrar(from, "C:\\" + dir + "\\" + c.to);
      EXPECT_EQ(renamed, !c.landed.empty());
      if (shell && c.landed.empty()) {
        ASSERT_EQ(s_.errors.size(), 1u);
        EXPECT_NE(s_.errors[0].find("ya existe"), std::string::npos) << s_.errors[0];
      }
      EXPECT_EQ(Shown(Listing(Path(dir))), Shown(want));
    }
  }
  // Told to replace, File_Renombrar replaces the twin, which keeps its name.
  Make("w/otro.tti", "otro");
  Make("w/" + kAnsi, "viejo");
  EXPECT_TRUE(AddsShell::File_Renombrar("C:\\w\\otro.tti", W("C:\\w\\BÑO.TTI"), true));
  EXPECT_EQ(Shown(Listing(Path("w"))), Shown(Files{{kAnsi, "otro"}}));
}

// Where the entry of that spelling is a link, the copy replaces the file
// it names and the link stays; a FIFO or a device of that spelling is
// refused at once with a message, not waited on and not replaced; a
// folder of that spelling takes a folder's content, without a twin of it.
TEST_F(SpelledTargetTest, LinksFifosDevicesAndFoldersOfThatSpelling) {
  Make("src/" + kAnsi, "nuevo");
  Make("real/datos.tti", "viejo");
  fs::create_directories(Path("enlace"));
  fs::create_symlink("../real/datos.tti", Path("enlace/" + kUtf8));
  s_.answers = {FileOperationAnswer::Yes};
  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kCopy, 0, W("C:\\src\\Bño.tti"), "C:\\enlace", s_.Ui()));
  EXPECT_EQ(s_.asked.size(), 1u);
  EXPECT_EQ(Shown(Listing(Path("enlace"))), Shown(Files{{kUtf8, "-> ../real/datos.tti"}}));
  EXPECT_EQ(ReadBytes(Path("real/datos.tti")), "nuevo");

  for (const bool device : {false, true}) {
    SCOPED_TRACE(device ? "a device" : "a FIFO");
    const std::string dir = device ? "dispositivo" : "tubo";
    fs::create_directories(Path(dir));
    const std::string odd = Path(dir + "/" + kUtf8);
    if (device) {
      if (::mknod(odd.c_str(), S_IFCHR | 0644, ::makedev(1, 3)) != 0) fs::create_symlink("/dev/null", odd);
    } else {
      ASSERT_EQ(::mkfifo(odd.c_str(), 0644), 0);
    }
    const auto before = Listing(Path(dir));
    testing_support::ChildRun how;
    how.limit = std::chrono::seconds(20);
    const auto said = testing_support::RunInChild(
        [&] {
          ScriptedUi ui;
          const bool ok = AddsShell::File_Operacion(AddsShell::kCopy, AddsShell::kNoConfirmation,
                                                    W("C:\\src\\Bño.tti"), "C:\\" + dir, ui.Ui());
          return std::string(ok ? "copied" : "refused") + (ui.errors.size() == 1 ? " with a message" : "");
        },
        how);
    EXPECT_EQ(said.value_or("never ended"), "refused with a message");
    EXPECT_EQ(Shown(Listing(Path(dir))), Shown(before));
  }

  // A folder into the folder of another case holding a twin of bytes.
  Make("carpetas/Sub/x.tti", "x");
  Make("carpetas/Sub/" + kAnsi, "nuevo");
  Make("destino/SUB/y.tti", "y");
  Make("destino/SUB/" + kUtf8, "viejo");
  EXPECT_TRUE(AddsShell::File_Operacion(AddsShell::kCopy, AddsShell::kNoConfirmation, "C:\\carpetas\\Sub",
                                        "C:\\destino"));
  EXPECT_EQ(
      Shown(Listing(Path("destino"))),
      Shown(Files{{"SUB", "<folder>"}, {"SUB/x.tti", "x"}, {"SUB/y.tti", "y"}, {"SUB/" + kUtf8, "nuevo"}}));
}

// Another user who copies into a sticky folder (1777) where root's file
// holds the name in other bytes may not replace it: the copy fails with a
// message and leaves no twin of his beside it, as it would for the exact
// name.  Run as another user, since root replaces any file.
TEST_F(SpelledTargetTest, AnotherUsersCopyOntoAFileHeMayNotReplaceLeavesNoTwin) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user is needed";
  fs::permissions(dir_, static_cast<fs::perms>(0755));
  Make("src/" + kAnsi, "nuevo");
  ::chmod(Path("src").c_str(), 0755);
  ::chmod(Path("src/" + kAnsi).c_str(), 0644);
  Make("pegajosa/" + kUtf8, "viejo");
  ::chmod(Path("pegajosa").c_str(), 01777);
  ::chmod(Path("pegajosa/" + kUtf8).c_str(), 0644);
  const auto before = Listing(Path("pegajosa"));
  testing_support::ChildRun how;
  how.limit = std::chrono::seconds(20);
  how.asOtherUser = true;
  const auto said = testing_support::RunInChild(
      [&] {
        ScriptedUi ui;
        const bool ok = AddsShell::File_Operacion(AddsShell::kCopy, AddsShell::kNoConfirmation,
                                                  W("C:\\src\\Bño.tti"), "C:\\pegajosa", ui.Ui());
        return std::string(ok ? "copied" : "refused") + (ui.errors.size() == 1 ? " with a message" : "");
      },
      how);
  EXPECT_EQ(said.value_or("never ended"), "refused with a message");
  EXPECT_EQ(Shown(Listing(Path("pegajosa"))), Shown(before));
}
