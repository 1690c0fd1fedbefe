// Copies, moves and renames onto a name that the target folder already
// holds in another spelling: Windows-1252 bytes against UTF-8, another
// letter case.  One spelling names one entry: the operation meets that
// entry as it meets an exact name (it asks, and replaces that very entry,
// which keeps its name), or refuses the rename; it never makes a twin of
// an entry that was there.  Twins that the source holds land each under
// its own name: what the operation placed is no entry already there.  A
// name the suite text cannot spell, and the lossy "?" spelling of it, are
// no twins of each other.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "core/shell/adds_shell.h"
#include "core/shell/tests/scripted_ui.h"
#include "test_support/child_run.h"
#include "test_support/drives.h"
#include "test_support/mount_namespace.h"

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

namespace {

const std::string kFolder = "<folder>";

// A listing's entries below a folder of it.
Files Below(const std::string& folder, const Files& entries) {
  Files out{{folder, kFolder}};
  for (const auto& [name, what] : entries) out[folder + "/" + name] = what;
  return out;
}

// Makes the entries of a listing in a native folder.
void MakeAll(const std::string& dir, const Files& entries) {
  for (const auto& [name, what] : entries) {
    if (what == kFolder) {
      fs::create_directories(dir + "/" + name);
    } else {
      WriteBytes(dir + "/" + name, what);
    }
  }
}

Files Union(Files a, const Files& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// Twins in the folder "t" of a source, and what the folder "t" of the
// target holds before.
struct SourceTwins {
  const char* label;
  Files source;  // a file's bytes, or kFolder
  Files there;   // empty: the target holds no "t" (a mask goes into an empty one)
  // Where an entry that was there holds a twin's name: the target's "t"
  // afterwards and what a move leaves of the source's, with the questions
  // answered Yes (or none asked) and No, and the questions asked.
  bool meets = false;
  Files yes = {}, leftYes = {}, no = {}, leftNo = {};
  size_t askedYes = 0, askedNo = 0;
  std::string firstQuestion = "";  // "held|source": what the first question names, below "t"
};

enum class TwinOp { MaskCopy, MaskMove, FolderCopy, FolderMove };
enum class Answer { Yes, No, NotAsked };

const char* Name(TwinOp op) {
  switch (op) {
    case TwinOp::MaskCopy:
      return "mask copy";
    case TwinOp::MaskMove:
      return "mask move";
    case TwinOp::FolderCopy:
      return "folder copy";
    default:
      return "folder move";
  }
}

const char* Name(Answer a) { return a == Answer::Yes ? "Yes" : a == Answer::No ? "No" : "no question"; }

// One run of a table row: the source "s<n>" of the scratch folder (drive
// C:), the target "d<n>" in the native folder `root` (`rootSuite`), and
// what came of it: the answer, the questions, the messages and both
// folders whole.
std::string RunTwins(const SourceTwins& c, TwinOp op, Answer answer, const std::string& scratch,
                     const std::string& root, const std::string& rootSuite, int n) {
  const std::string src = scratch + "/s" + std::to_string(n), dst = root + "/d" + std::to_string(n);
  MakeAll(src, Below("t", c.source));
  const bool mask = op == TwinOp::MaskCopy || op == TwinOp::MaskMove;
  fs::create_directories(dst);
  if (!c.there.empty() || mask) fs::create_directories(dst + "/t");
  MakeAll(dst + "/t", c.there);
  ScriptedUi ui;
  if (answer != Answer::No) ui.answers.assign(4, FileOperationAnswer::Yes);
  const std::string from = "C:\\s" + std::to_string(n) + "\\t" + (mask ? "\\*" : "");
  const std::string to = rootSuite + "\\d" + std::to_string(n) + (mask ? "\\t" : "");
  const int func = op == TwinOp::MaskMove || op == TwinOp::FolderMove ? AddsShell::kMove : AddsShell::kCopy;
  const bool ok = AddsShell::File_Operacion(func, answer == Answer::NotAsked ? AddsShell::kNoConfirmation : 0,
                                            from, to, ui.Ui());
  std::string out = std::string(ok ? "done" : "failed") + ", asked " + std::to_string(ui.asked.size());
  if (!ui.texts.empty()) out += " '" + ui.texts[0] + "'";
  for (const std::string& e : ui.errors) out += ", said " + e;
  return out + "\ntarget: " + Shown(Listing(dst)) + "\nsource: " + Shown(Listing(src));
}

// What that run must give.
std::string WantTwins(const SourceTwins& c, TwinOp op, Answer answer, const std::string& rootSuite, int n) {
  const bool no = c.meets && answer == Answer::No;
  const Files target = !c.meets ? Union(c.there, c.source) : no ? c.no : c.yes;
  const Files left = !c.meets ? Files{} : no ? c.leftNo : c.leftYes;
  const size_t asked = answer == Answer::NotAsked ? 0 : no ? c.askedNo : c.askedYes;
  std::string out = "done, asked " + std::to_string(asked);
  if (asked) {
    const size_t bar = c.firstQuestion.find('|');
    out += " 'El archivo '" + rootSuite + "\\d" + std::to_string(n) + "\\t\\" +
           ospath::SuiteText(c.firstQuestion.substr(0, bar)) + W("' ya existe. ¿Desea reemplazarlo");
    if (bar + 1 < c.firstQuestion.size())
      out += " por 'C:\\s" + std::to_string(n) + "\\t\\" +
             ospath::SuiteText(c.firstQuestion.substr(bar + 1)) + "'";
    out += "?'";
  }
  Files source = Below("t", c.source);
  if (op == TwinOp::MaskMove) source = Below("t", left);
  if (op == TwinOp::FolderMove) source = left.empty() ? Files{} : Below("t", left);
  return out + "\ntarget: " + Shown(Below("t", target)) + "\nsource: " + Shown(source);
}

const std::string kAnsiStem = "B\xF1o", kUtf8Stem = "B\xC3\xB1o";

const SourceTwins kSourceTwins[] = {
    {"another case", {{"a.tti", "uno"}, {"A.TTI", "dos"}}, {}},
    {"Windows-1252 bytes and UTF-8", {{kAnsi, "uno"}, {kUtf8, "dos"}}, {}},
    {"three of one spelling",
     {{"a.tti", "uno"}, {"A.tti", "dos"}, {"A.TTI", "tres"}},
     {{"otro.tti", "otro"}}},
    {"a folder and a file", {{"Sub", kFolder}, {"Sub/x.tti", "x"}, {"SUB", "archivo"}}, {}},
    {"folders of one spelling holding twins",
     {{"Sub", kFolder}, {"Sub/x.tti", "x1"}, {"Sub/X.TTI", "x2"}, {"SUB", kFolder}, {"SUB/x.tti", "x3"}},
     {}},
    {"folders of Windows-1252 bytes and UTF-8",
     {{kAnsiStem, kFolder},
      {kAnsiStem + "/d.tti", "uno"},
      {kUtf8Stem, kFolder},
      {kUtf8Stem + "/d.tti", "dos"}},
     {}},
    // The first twin (in the listing's order) meets the entry that was
    // there; the next one goes beside it, or meets it too where the first
    // was kept.
    {"a twin meets a file that was there",
     {{"a.tti", "uno"}, {"A.TTI", "dos"}},
     {{"a.TTI", "viejo"}},
     true,
     {{"a.TTI", "dos"}, {"a.tti", "uno"}},
     {},
     {{"a.TTI", "viejo"}},
     {{"a.tti", "uno"}, {"A.TTI", "dos"}},
     1,
     2,
     "a.TTI|A.TTI"},
    // The entry of one twin's very name is that twin's: the other goes
    // beside it.
    {"one twin has the name of a file that was there",
     {{"a.tti", "uno"}, {"A.TTI", "dos"}},
     {{"a.tti", "viejo"}},
     true,
     {{"a.tti", "uno"}, {"A.TTI", "dos"}},
     {},
     {{"a.tti", "viejo"}, {"A.TTI", "dos"}},
     {{"a.tti", "uno"}},
     1,
     1,
     "a.tti|"},
    // A folder that was there takes the first twin folder's content, and
    // the other twin folder goes beside it: its content never meets what
    // its twin brought.
    {"a twin folder meets a folder that was there",
     {{"Sub", kFolder}, {"Sub/x.tti", "x1"}, {"SUB", kFolder}, {"SUB/X.TTI", "x2"}},
     {{"sub", kFolder}, {"sub/x.TTI", "viejo"}},
     true,
     {{"sub", kFolder}, {"sub/x.TTI", "x2"}, {"Sub", kFolder}, {"Sub/x.tti", "x1"}},
     {},
     {{"sub", kFolder}, {"sub/x.TTI", "viejo"}, {"Sub", kFolder}, {"Sub/x.tti", "x1"}},
     {{"SUB", kFolder}, {"SUB/X.TTI", "x2"}},
     1,
     1,
     "sub/x.TTI|SUB/X.TTI"},
};

}  // namespace

// Twins in the source (another case, Windows-1252 bytes and UTF-8, three
// of one spelling, a folder and a file, twin folders holding twins)
// copied and moved by a mask and as a folder, on one file system and to
// another one, each question answered Yes and No, and asked nothing with
// the no-confirmation flag: every twin lands under its own name beside
// the one this operation placed, an entry that was there is met (asked,
// replaced under its own name) by one of them alone, a move deletes only
// what landed, and both folders are compared whole.
TEST_F(SpelledTargetTest, TwinsInTheSourceLandEachUnderItsOwnName) {
  int n = 0;
  std::string want;
  for (const SourceTwins& c : kSourceTwins) {
    for (const TwinOp op : {TwinOp::MaskCopy, TwinOp::MaskMove, TwinOp::FolderCopy, TwinOp::FolderMove}) {
      for (const Answer answer : {Answer::Yes, Answer::No, Answer::NotAsked}) {
        SCOPED_TRACE(std::string(c.label) + ", " + Name(op) + ", " + Name(answer));
        ++n;
        EXPECT_EQ(RunTwins(c, op, answer, dir_.string(), dir_.string(), "C:", n),
                  WantTwins(c, op, answer, "C:", n));
      }
    }
  }
  // A folder moved to another file system is copied and deleted there.
  fs::create_directories(Path("otro"));
  std::vector<std::string> labels;
  const auto got = testing_support::InChildWithTmpfs(Path("otro"), [&] {
    std::string out;
    int m = n;
    for (const SourceTwins& c : kSourceTwins)
      for (const Answer answer : {Answer::Yes, Answer::No, Answer::NotAsked})
        out += RunTwins(c, TwinOp::FolderMove, answer, dir_.string(), Path("otro"), "C:\\otro", ++m) + "\n";
    return out;
  });
  if (!got) GTEST_SKIP() << "no mount namespace or tmpfs here";
  int m = n;
  for (const SourceTwins& c : kSourceTwins)
    for (const Answer answer : {Answer::Yes, Answer::No, Answer::NotAsked}) {
      want += WantTwins(c, TwinOp::FolderMove, answer, "C:\\otro", ++m) + "\n";
      labels.push_back(std::string(c.label) + ", to another file system, " + Name(answer));
    }
  // Row by row, so a failure names its row.
  std::istringstream gotRows(*got), wantRows(want);
  for (const std::string& label : labels) {
    std::string g, w;
    for (int line = 0; line < 3; ++line) {
      std::string a, b;
      std::getline(gotRows, a);
      std::getline(wantRows, b);
      g += a + "\n";
      w += b + "\n";
    }
    EXPECT_EQ(g, w) << label;
  }
}

// An entry that another program makes under a twin's name while the
// operation runs (after the operation listed the target) is not replaced
// and not merged into: that twin is refused, its source stays, the
// message names it, and the rest goes on; the operation answers false.
// Where that name reaches the very entry of the twin placed before it, as
// on a file system blind to case (here a hard link stands for one), the
// message names that twin.
TEST_F(SpelledTargetTest, ATwinsNameTakenMeanwhileRefusesThatTwinAlone) {
  struct Case {
    const char* label;
    Files source;
    std::vector<std::string> triggers;  // the first progress whose target ends so makes `made`
    std::string made;
    enum { File, Folder, LinkToTwin } what;
    Files target, left;  // the target's "t" afterwards, and what a move leaves of the source's
    std::string why;
  };
  const std::string taken = "ya existe un archivo o una carpeta con ese nombre en el destino";
  const Case cases[] = {
      {"a file of a twin's name",
       {{"A.TTI", "dos"}, {"a.tti", "uno"}},
       {"\\a.tti"},
       "a.tti",
       Case::File,
       {{"A.TTI", "dos"}, {"a.tti", "ajeno"}},
       {{"a.tti", "uno"}},
       taken},
      {"a folder of a twin folder's name",
       {{"SUB", kFolder}, {"SUB/x", "1"}, {"Sub", kFolder}, {"Sub/y", "2"}},
       {"\\SUB\\x", "\\Sub"},
       "Sub",
       Case::Folder,
       {{"SUB", kFolder}, {"SUB/x", "1"}, {"Sub", kFolder}},
       {{"Sub", kFolder}, {"Sub/y", "2"}},
       taken},
      {"a name that reaches the twin placed before it",
       {{"A.TTI", "dos"}, {"a.tti", "uno"}},
       {"\\a.tti"},
       "a.tti",
       Case::LinkToTwin,
       {{"A.TTI", "dos"}, {"a.tti", "dos"}},
       {{"a.tti", "uno"}},
       W("el destino no admite ese nombre junto a 'C:\\e@\\t\\A.TTI', puesto por esta misma operación")},
  };
  int n = 0;
  for (const Case& c : cases) {
    for (const TwinOp op : {TwinOp::MaskCopy, TwinOp::MaskMove, TwinOp::FolderCopy, TwinOp::FolderMove}) {
      SCOPED_TRACE(std::string(c.label) + ", " + Name(op));
      const std::string src = "m" + std::to_string(++n), dst = "e" + std::to_string(n);
      MakeAll(Path(src), Below("t", c.source));
      fs::create_directories(Path(dst + "/t"));
      s_ = ScriptedUi();
      FileOperationUi ui = s_.Ui();
      bool made = false;
      ui.progress = [&](const FileOperationProgress& p) {
        for (const std::string& end : c.triggers) {
          if (made || p.target.size() < end.size() ||
              p.target.compare(p.target.size() - end.size(), end.size(), end))
            continue;
          made = true;
          if (c.what == Case::Folder) {
            fs::create_directories(Path(dst + "/t/" + c.made));
          } else if (c.what == Case::LinkToTwin) {
            fs::create_hard_link(Path(dst + "/t/A.TTI"), Path(dst + "/t/" + c.made));
          } else {
            Make(dst + "/t/" + c.made, "ajeno");
          }
        }
        return true;
      };
      const bool mask = op == TwinOp::MaskCopy || op == TwinOp::MaskMove;
      const bool move = op == TwinOp::MaskMove || op == TwinOp::FolderMove;
      EXPECT_FALSE(AddsShell::File_Operacion(move ? AddsShell::kMove : AddsShell::kCopy, 0,
                                             "C:\\" + src + "\\t" + (mask ? "\\*" : ""),
                                             "C:\\" + dst + (mask ? "\\t" : ""), ui));
      EXPECT_TRUE(made);
      ASSERT_EQ(s_.errors.size(), 1u);
      std::string why = c.why;
      if (const size_t at = why.find('@'); at != std::string::npos) why.replace(at, 1, std::to_string(n));
      EXPECT_EQ(s_.errors[0], std::string("No se puede ") + (move ? "mover" : "copiar") + " C:\\" + src +
                                  "\\t\\" + c.made + ": " + why + (move ? "; se conserva el origen" : "") +
                                  ".");
      EXPECT_EQ(Shown(Listing(Path(dst))), Shown(Below("t", c.target)));
      EXPECT_EQ(Shown(Listing(Path(src))), Shown(Below("t", move ? c.left : c.source)));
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
