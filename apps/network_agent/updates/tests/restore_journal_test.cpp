// The journal of a restore killed at several of its steps, as a disk or a
// cut may leave it: cut at every byte, and with every bit of it flipped in
// turn; and the journal the build before wrote (without checksums).  A
// start acts on a journal only when it is whole: it then ends with the
// folder wholly old or wholly new and says which.  On any other it says
// that the restore could neither be finished nor undone, and leaves the
// folder and everything aside as it found them.
#include <gtest/gtest.h>

#include "apps/network_agent/updates/restore_place.h"
#include "apps/network_agent/updates/tests/restore_kill.h"
#include "test_support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using restore_kill::AsideFolders;
using restore_kill::Contents;
using restore_kill::Point;
using updates::PlaceStep;
using Kind = updates::RecoveredRestore::Kind;

// Every entry under a folder by its path there: a file's bytes, "/" for a
// folder.
std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
    out[fs::relative(it->path(), root).string()] =
        it->is_directory() ? "/" : "file:" + ReadBytes(it->path().string());
  return out;
}

// A journal as the build before wrote it: the same lines, no checksums.
std::string WithoutSums(const std::string& journal) {
  std::string out;
  size_t at = 0;
  while (at < journal.size()) {
    const size_t end = journal.find('\n', at);
    std::string line = journal.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (at == 0) line = "Quorvin restauracion 2";
    if (line.rfind("fin\t", 0) == 0 || line.rfind("deshaciendo\t", 0) == 0) line.erase(line.rfind('\t'));
    out += line + (end == std::string::npos ? "" : "\n");
    at = end == std::string::npos ? journal.size() : end + 1;
  }
  return out;
}

// Where the plan ends: after its last line, the number of files.
size_t PlanLength(const std::string& journal) {
  const size_t fin = journal.find("\nfin\t");
  return fin == std::string::npos ? journal.size() : journal.find('\n', fin + 1) + 1;
}

// Five files, one of them Quorvin.ini, one that the folder lacks and one
// named outside ASCII: a journal short enough to be damaged in every bit.
restore_kill::Restore SmallRestore(const std::string& suite, const std::string& work) {
  restore_kill::Restore r =
      restore_kill::MakeArchive(suite, work, "respaldo.zip",
                                {{"Quorvin.ini", {restore_kill::kOurIni, restore_kill::kTheirIni}},
                                 {"f00000.ini", {"[S]\r\nk=viejo\r\n", "[S]\r\nk=nuevo\r\n"}},
                                 {"Travesol.ini", {"[T]\r\nv=1\r\n", "[T]\r\nv=2\r\n"}},
                                 {"Nuevo.ini", {"", "agregado"}},
                                 {"Año.ini", {"viejo", "nuevo"}}});
  r.after["Quorvin.ini"] = "file:" + restore_kill::kRestoredIni;
  return r;
}

class RestoreJournalTest : public TempDirTest {};

TEST_F(RestoreJournalTest, AJournalCutAtAnyByteOrWithAnyBitFlippedIsActedOnOnlyWhereItIsWhole) {
  const std::string suite = Path("suite"), kept = Path("guardado");
  const restore_kill::Restore r = SmallRestore(suite, Path("work"));
  ASSERT_EQ(r.files, 5u);
  const struct {
    const char* why;
    Point pause;
    std::optional<Point> fail;
    bool withoutSums;  // as the build before wrote it
    Kind whole;        // what the start makes of the journal as it is
    bool flipped;      // every bit flipped in turn (else only cut)
  } states[] = {
      {"half placed", {PlaceStep::Moving, 2}, {}, false, Kind::Finished, true},
      {"putting back after a move failed",
       {PlaceStep::PuttingBack, 1},
       Point{PlaceStep::Moving, 3},
       false,
       Kind::Undone,
       true},
      {"putting back decided, nothing put back yet",
       {PlaceStep::Undoing},
       Point{PlaceStep::Moving, 2},
       false,
       Kind::Undone,
       false},
      {"half placed, by the build before", {PlaceStep::Moving, 2}, {}, true, Kind::Finished, false},
      {"putting back, by the build before",
       {PlaceStep::PuttingBack, 1},
       Point{PlaceStep::Moving, 3},
       true,
       Kind::Undone,
       false},
  };
  for (const auto& state : states) {
    SCOPED_TRACE(state.why);
    restore_kill::Recreate(suite, r.before);
    ASSERT_TRUE(restore_kill::RestoreKilledAt(r, suite, state.pause, state.fail));
    ASSERT_EQ(AsideFolders(suite).size(), 1u);
    const std::string aside = AsideFolders(suite)[0], journalPath = aside + "/diario";
    if (state.withoutSums) WriteBytes(journalPath, WithoutSums(ReadBytes(journalPath)));
    const std::string journal = ReadBytes(journalPath);
    const size_t plan = PlanLength(journal);
    ASSERT_LT(plan, journal.size() + 1);
    // What the kill left, to be put back before each start.
    const auto leftInFolder = Contents(suite);
    const auto leftAside = Tree(aside);
    fs::remove_all(kept);
    fs::copy(aside, kept, fs::copy_options::recursive);
    // Whether the folder and the aside folder are as the kill left them,
    // but for the journal: a start that acted on nothing leaves them so.
    bool asLeft = false;
    const auto again = [&](const std::string& damaged) {
      if (!asLeft) {
        restore_kill::Recreate(suite, leftInFolder);
        fs::copy(kept, aside, fs::copy_options::recursive);
      }
      asLeft = false;
      WriteBytes(journalPath, damaged);
    };

    // Whole, the journal is acted on as written.
    again(journal);
    {
      const auto found = updates::RecoverRestores(suite);
      EXPECT_EQ(restore_kill::Broken(suite, r, found), "");
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].kind, state.whole);
    }

    // Each damaged journal: `unreadable` when the plan or a whole line is
    // damaged (nothing may be acted on), else it is a last line cut while
    // it was appended, which counts as never written.
    std::vector<std::string> wrong;
    const auto start = [&](const std::string& what, const std::string& damaged, bool unreadable) {
      again(damaged);
      const auto found = updates::RecoverRestores(suite);
      if (unreadable) {
        auto expected = leftAside;
        expected["diario"] = "file:" + damaged;
        if (found.size() != 1 || found[0].kind != Kind::Stuck || found[0].aside != aside)
          wrong.push_back(what + ": not taken for one that can neither be finished nor undone");
        else if (Contents(suite) != leftInFolder || AsideFolders(suite) != std::vector<std::string>{aside} ||
                 Tree(aside) != expected)
          wrong.push_back(what + ": acted on");
        else
          asLeft = true;
        return;
      }
      if (const std::string broken = restore_kill::Broken(suite, r, found); !broken.empty())
        wrong.push_back(what + ": " + broken);
    };
    // The build before's journal has no checksums: only its appended lines
    // are cut here, as they were before.
    for (size_t cut = state.withoutSums ? plan : 0; cut < journal.size(); ++cut)
      start("cut at " + std::to_string(cut), journal.substr(0, cut), cut < plan);
    if (state.flipped)
      for (size_t byte = 0; byte < journal.size(); ++byte)
        for (int bit = 0; bit < 8; ++bit) {
          std::string flipped = journal;
          flipped[byte] = static_cast<char>(flipped[byte] ^ (1 << bit));
          // Only the end of the last line appended, once gone, leaves a
          // line cut while it was written.
          start("byte " + std::to_string(byte) + " bit " + std::to_string(bit), flipped,
                !(byte + 1 == journal.size() && plan < journal.size()));
        }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first: " << wrong.front();

    // A line cut while it was appended goes when the next line is written:
    // a start that decides to put back, and fails half-way, leaves a
    // journal that the next start reads and acts on.
    for (size_t cut = plan + 1; cut < journal.size(); cut += 3) {
      SCOPED_TRACE(cut);
      again(journal.substr(0, cut));
      updates::SetPlaceStepHook(
          [](PlaceStep s, size_t i) { return !(s == PlaceStep::PuttingBack && i == 0); });
      const auto first = updates::RecoverRestores(suite);
      updates::SetPlaceStepHook({});
      ASSERT_EQ(first.size(), 1u);
      if (first[0].kind != Kind::Stuck) {
        EXPECT_EQ(restore_kill::Broken(suite, r, first), "");
        continue;
      }
      const auto found = updates::RecoverRestores(suite);
      EXPECT_EQ(restore_kill::Broken(suite, r, found), "");
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].kind, Kind::Undone);
    }
  }
}

}  // namespace
