// The saves from a line of the service list (a price assigned, a comment,
// an edit) reach the file the search listed for that line, by its name on
// disk, and nothing else: a file whose name the suite's text cannot write
// back is never mistaken for a sibling that its text spells; a file that
// is gone, or that was changed or replaced since the search, is refused
// with a message, and the whole day folder stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "apps/reports_admin/logic/comment_entry.h"
#include "apps/reports_admin/logic/price_assignment.h"
#include "apps/reports_admin/logic/service_editing.h"
#include "apps/reports_admin/logic/tests/admin_test_support.h"
#include "core/adds_core.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "suite_data/service_file.h"
#include "suite_data/service_line.h"
#include "suite_data/suite_config.h"
#include "test_support/child_run.h"
#include "test_support/odd_places.h"
#include "test_support/released_together.h"
#include "test_support/sibling_folders.h"
#include "test_support/suite/config_snapshot.h"
#include "test_support/temp_dir.h"

using namespace pellamar;
namespace fs = std::filesystem;
using ModOstrevo::FoundFileStatus;
using ModOstrevo::FoundServiceFile;

namespace {

// A service of the firm Torvesa, told apart by its number, plate and
// authorisation code.
std::string ServiceText(const std::string& number, const std::string& plate, const std::string& code) {
  return "[Cliente]\r\nNombre=Torvesa Sur\r\nDenunciante=Ana<<Central\r\nCodigo de Autorizacion=" + code +
         "\r\n[Vehiculo]\r\nPatente=" + plate + "\r\n[Servicio]\r\nNumero=" + number +
         "\r\nLocalidad=1|2|Centro\r\n[Evento]\r\nMovil Asignado=Movil 3\r\n[Finalizado]\r\n"
         "Tipo de Servicio=Remolque\r\nComentario=Chofer: CH-1/&&/\r\n[Facturacion]\r\nLote=7\r\n";
}

enum class Save { Price, Comment, Edit };

const char* SaveName(Save s) {
  switch (s) {
    case Save::Price:
      return "price";
    case Save::Comment:
      return "comment";
    case Save::Edit:
      return "edit";
  }
  return "?";
}

constexpr Save kSaves[] = {Save::Price, Save::Comment, Save::Edit};

// What a save from a line came to: its file's status and the message the
// window shows ("" when saved).
struct Done {
  FoundFileStatus status = FoundFileStatus::Ok;
  std::string message;
};

// The texts the window's boxes hold for a line, from its service line.
EditedService AsShown(const std::string& serviceLine) {
  std::string line = serviceLine;
  const ServiceRecord r = ModOstrevo::LineToService(line);
  const CallerParts p = SplitCaller(r.Denunciante);
  EditedService e;
  for (const EditedField& f : EditedFields()) e.*f.member = r.*ModOstrevo::Field(f.id).text;
  e.Denunciante = p.caller;
  e.Pasador = p.passer;
  e.Chofer = r.ServiceNotes.Chofer;
  return e;
}

// The save, as the window makes it from the line.
Done SaveFrom(Save save, const FoundServiceFile& file, const std::string& serviceLine) {
  switch (save) {
    case Save::Price: {
      PriceAssignment a;
      a.boxes = {"10", "3.5", "2", "0", "0", "1,25", "0", "0", "0", "0"};
      a.PrecioTotal = "18.25";
      a.radioOption = 1;
      a.user = "Operadora";
      const AssignResult r = AssignPrices(&file, a);
      return {r.status == AssignStatus::Saved ? FoundFileStatus::Ok : r.fileStatus, AssignMessage(r)};
    }
    case Save::Comment: {
      const SavedService s = SaveComment(&file, "Revisado en la prueba\r\nChofer: CH-1\r\n");
      return {s.status, FoundFileMessage(s.status, s.file, "el comentario no se agregó")};
    }
    case Save::Edit: {
      EditedService e = AsShown(serviceLine);
      e.Patente = "NUEVA99";
      e.Titular = "Titular nuevo";
      const SavedService s = SaveServiceEdit(file, e);
      return {s.status, FoundFileMessage(s.status, s.file, "los cambios no se grabaron")};
    }
  }
  return {};
}

class ListSavesTest : public TempDirTest {
 protected:
  ConfigSnapshot config_;
  void SetUp() override {
    TempDirTest::SetUp();
    ModOstrevo::SetProgramFolder(ospath::SuiteForm(dir_.string()));
    Histories(dir_ / "Historico");
  }
  // The history below `history`, and the days the tests use in it.
  void Histories(const fs::path& history) {
    history_ = history;
    ModOstrevo::HistoryFolder = ospath::SuiteForm(history.string()) + "\\";
  }
  fs::path Day() const { return history_ / "2024-01/31"; }
  fs::path ReferenceDay() const { return history_ / "2024-01/30"; }

  // The search's lines of a day.
  SearchResult Search(int day = 31) {
    SearchFilters f;
    f.first = f.last = {2024, 1, day};
    return ScanHistory(ModOstrevo::HistoryFolder, f);
  }
  // The index of the line whose file lies at `native`, or -1.
  static int LineOf(const SearchResult& r, const fs::path& native) {
    for (size_t i = 0; i < r.files.size(); ++i)
      if (!r.files[i].Native().empty() && fs::path(r.files[i].Native()) == native) return static_cast<int>(i);
    return -1;
  }

  // The bytes the save makes of a file holding `text` where nothing odd
  // stands beside it: a plain file of the reference day, listed and saved
  // alike.
  std::string Expected(Save save, const std::string& text) {
    fs::remove_all(ReferenceDay());
    fs::create_directories(ReferenceDay());
    WriteBytes((ReferenceDay() / "ref.tti").string(), text);
    const SearchResult r = Search(30);
    const int k = LineOf(r, ReferenceDay() / "ref.tti");
    if (k < 0) {
      ADD_FAILURE() << "the reference file is not listed";
      return {};
    }
    EXPECT_EQ(SaveFrom(save, r.files[k], r.lines[k]).status, FoundFileStatus::Ok);
    const std::string out = ReadBytes((ReferenceDay() / "ref.tti").string());
    fs::remove_all(ReferenceDay());
    fs::remove_all(dir_ / "Torvesa");
    return out;
  }

  // The history's whole tree with one file set aside (it is compared on
  // its own), and the program folder's copies for Torvesa left out.
  std::string TreeWithout(const fs::path& file) {
    const fs::path aside = dir_ / "aparte";
    const bool there = fs::exists(fs::symlink_status(file));
    if (there) fs::rename(file, aside);
    const std::string tree = testing_support::FolderTree(history_);
    if (there) fs::rename(aside, file);
    return tree;
  }

  fs::path history_;
};

// The siblings: each line the search lists is priced, given a
// comment and edited in turn, from a fresh day each time; the file of the
// line holds what the same save makes of a plain file, the copy for
// Torvesa is of its own service, and nothing else of the history changes.
TEST_F(ListSavesTest, EachLineSavesIntoItsOwnFileBesideASiblingItsTextSpells) {
  for (const testing_support::SiblingFiles& c : testing_support::SiblingFileTable()) {
    for (const bool listedOne : {true, false}) {
      const std::string name = listedOne ? c.listed : c.sibling;
      if (name.find('/') != std::string::npos) continue;  // in a folder of its own: not listed
      for (const Save save : kSaves) {
        SCOPED_TRACE(::testing::PrintToString(c) + (listedOne ? ", the odd one" : ", its sibling") + ", " +
                     SaveName(save));
        fs::remove_all(history_);
        fs::remove_all(dir_ / "Torvesa");
        fs::create_directories(Day());
        const fs::path mine = Day() / name, other = Day() / (listedOne ? c.sibling : c.listed);
        fs::create_directories(other.parent_path());
        const std::string myText = ServiceText("20240131007", "MIA-1", "MIO7");
        const std::string otherText = ServiceText("20240131008", "OTRA-2", "OTRO8");
        WriteBytes(mine.string(), myText);
        WriteBytes(other.string(), otherText);
        const std::string expected = Expected(save, myText);

        const SearchResult r = Search();
        const int k = LineOf(r, mine);
        ASSERT_GE(k, 0) << "not listed";
        std::string line = r.lines[static_cast<size_t>(k)];
        ASSERT_EQ(ModOstrevo::LineToService(line).Numero, "20240131007");
        const std::string before = TreeWithout(mine);

        const Done done = SaveFrom(save, r.files[static_cast<size_t>(k)], r.lines[static_cast<size_t>(k)]);
        EXPECT_EQ(done.status, FoundFileStatus::Ok) << done.message;
        EXPECT_EQ(ReadBytes(mine.string()), expected);
        EXPECT_EQ(ReadBytes(other.string()), otherText);
        EXPECT_EQ(TreeWithout(mine), before);
        if (save == Save::Price) {
          const std::string copy = ReadBytes((dir_ / "Torvesa/FB/MIO700.tvb").string());
          EXPECT_NE(copy.find("20240131007"), std::string::npos) << copy;
          EXPECT_FALSE(fs::exists(dir_ / "Torvesa/FB/OTRO800.tvb"));
        }
      }
    }
  }
}

// The lines of one day folder share what the search keeps of the folder,
// yet each is a file of its own: it is the file the folder's listing makes
// of its entry alone, and a save moves on the line saved only; a copy of
// that line taken before the save names the bytes the file held then.
TEST_F(ListSavesTest, TheLinesOfOneFolderAreEachTheirOwnFile) {
  fs::create_directories(Day());
  const std::string names[] = {"A.tti",
                               "\xCE\xA9"
                               "abc.tti",  // its text "?abc.tti"
                               "\xE9t\\e.tti", "z.tti"};
  for (size_t i = 0; i < std::size(names); ++i)
    WriteBytes((Day() / names[i]).string(), ServiceText("2024013100" + std::to_string(i + 1), "P-1", "C1"));
  const SearchResult r = Search();
  ASSERT_EQ(r.files.size(), std::size(names));
  const std::string nativeDay = Day().string();
  for (const ospath::Entry& e : ospath::ListFolder(nativeDay)) {
    SCOPED_TRACE(e.native);
    const int k = LineOf(r, Day() / e.native);
    ASSERT_GE(k, 0);
    const FoundServiceFile& listed = r.files[static_cast<size_t>(k)];
    EXPECT_EQ(listed.Name(), e.name);
    EXPECT_EQ(listed.Folder(), ModOstrevo::HistoryFolder + "2024-01\\31\\");
    EXPECT_EQ(listed.Native(), ospath::JoinNative(nativeDay, e.native));
    const FoundServiceFile alone =
        ModOstrevo::FoundFileOf(listed.Folder(), nativeDay, e, ReadBytes((Day() / e.native).string()));
    EXPECT_EQ(alone, listed);
    for (size_t j = 0; j < r.files.size(); ++j)
      EXPECT_EQ(r.files[j] == listed, static_cast<int>(j) == k) << j;
  }

  const size_t k = static_cast<size_t>(LineOf(r, Day() / names[1]));
  const FoundServiceFile before = r.files[k];
  const SavedService saved = SaveComment(&r.files[k], "Primero\r\n");
  ASSERT_EQ(saved.status, FoundFileStatus::Ok);
  EXPECT_EQ(r.files[k], before);
  EXPECT_FALSE(saved.file == before);
  EXPECT_EQ(saved.file.Name(), before.Name());
  EXPECT_EQ(saved.file.Native(), before.Native());
  EXPECT_EQ(SaveComment(&before, "Otra vez\r\n").status, FoundFileStatus::Changed);
  EXPECT_EQ(SaveComment(&saved.file, "Segundo\r\n").status, FoundFileStatus::Ok);
  EXPECT_NE(ReadBytes((Day() / names[1]).string()).find("Segundo"), std::string::npos);
  // Its neighbours were found as they still are.
  for (size_t j = 0; j < r.files.size(); ++j) {
    if (j == k) continue;
    EXPECT_EQ(SaveComment(&r.files[j], "Vecino\r\n").status, FoundFileStatus::Ok) << j;
  }
}

// Pellamar in a suite folder whose name the suite's text cannot write back
// (or that holds "\\"), beside a sibling spelled the same with the same
// history: each save from a line of its own history goes into its own
// folder's file, and the sibling's tree stays byte for byte.
TEST_F(ListSavesTest, EachSaveIsMadeInTheSuitesOwnFolderOnly) {
  const std::string text = ServiceText("20240131007", "MIA-1", "MIO7");
  int n = 0;
  for (const testing_support::SiblingFolders& p : testing_support::SiblingFolderTable()) {
    for (const Save save : kSaves) {
      SCOPED_TRACE(::testing::PrintToString(p) + ", " + SaveName(save));
      const std::string expected = Expected(save, text);
      const fs::path box = dir_ / "pares" / std::to_string(++n);
      for (const fs::path& suite : {box / p.mine, box / p.sibling}) {
        fs::create_directories(suite / "Historico/2024-01/31");
        WriteBytes((suite / "Historico/2024-01/31/S1.tti").string(), text);
      }
      const std::string before = testing_support::FolderTree(box / p.SiblingRoot());
      Histories(box / p.mine / "Historico");
      const SearchResult r = Search();
      Histories(dir_ / "Historico");
      ASSERT_EQ(r.files.size(), 1u);
      const Done d = SaveFrom(save, r.files[0], r.lines[0]);
      EXPECT_EQ(d.status, FoundFileStatus::Ok) << d.message;
      EXPECT_EQ(ReadBytes((box / p.mine / "Historico/2024-01/31/S1.tti").string()), expected);
      EXPECT_EQ(testing_support::FolderTree(box / p.SiblingRoot()), before);
    }
  }
}

// What becomes of the listed file between the search and the save.
enum class Meanwhile {
  Nothing,
  Removed,
  RenamedOver,           // another service file renamed over it
  RewrittenInPlace,      // its bytes changed where they stand (the same file)
  SameBytesRenamedOver,  // a copy of the very bytes renamed over it
  Fifo,                  // a FIFO put in its place
  Folder,                // a folder put in its place
  LinkRepointed,         // the listed file is a link, pointed at another file
  DayFolderSwapped,      // the day folder renamed away, another of its name holding a file of that name
};

struct MeanwhileCase {
  const char* what;
  Meanwhile then;
  FoundFileStatus status;
  const char* told;  // part of the message
};

// Each save from a line whose file changed under it after the search:
// refused with its reason where it is not the file the search read,
// nothing written anywhere, the whole day folder (and what lies at the
// file's name now) byte for byte as it was, and no wait on a FIFO.  A
// link as the listed file saves into the file it names, the link kept.
TEST_F(ListSavesTest, AFileGoneChangedOrReplacedSinceTheSearchIsRefused) {
  const MeanwhileCase cases[] = {
      {"nothing", Meanwhile::Nothing, FoundFileStatus::Ok, ""},
      {"removed", Meanwhile::Removed, FoundFileStatus::Gone, "ya no está en su carpeta"},
      {"another file renamed over it", Meanwhile::RenamedOver, FoundFileStatus::Changed,
       "cambió o fue reemplazado por otro desde la búsqueda"},
      {"rewritten in place", Meanwhile::RewrittenInPlace, FoundFileStatus::Changed,
       "cambió o fue reemplazado por otro desde la búsqueda"},
      {"a copy of its bytes renamed over it", Meanwhile::SameBytesRenamedOver, FoundFileStatus::Ok, ""},
      {"a FIFO in its place", Meanwhile::Fifo, FoundFileStatus::Unreadable, "No se pudo leer el archivo"},
      {"a folder in its place", Meanwhile::Folder, FoundFileStatus::Unreadable, "No se pudo leer el archivo"},
      {"a link pointed at another file", Meanwhile::LinkRepointed, FoundFileStatus::Changed,
       "cambió o fue reemplazado por otro desde la búsqueda"},
      {"the day folder swapped for another", Meanwhile::DayFolderSwapped, FoundFileStatus::Changed,
       "cambió o fue reemplazado por otro desde la búsqueda"},
  };
  const std::string name =
      "\xCE\xA9"
      "abc.tti";  // beside a literal "?abc.tti"
  for (const MeanwhileCase& c : cases) {
    for (const Save save : kSaves) {
      SCOPED_TRACE(std::string(c.what) + ", " + SaveName(save));
      fs::remove_all(history_);
      fs::remove_all(dir_ / "Torvesa");
      fs::remove_all(dir_ / "aparte");
      fs::create_directories(Day());
      fs::create_directories(dir_ / "aparte");
      const fs::path file = Day() / name;
      const std::string text = ServiceText("20240131007", "MIA-1", "MIO7");
      const std::string other = ServiceText("20240131009", "AJENA-3", "AJENO9");
      WriteBytes((Day() / "?abc.tti").string(), ServiceText("20240131008", "OTRA-2", "OTRO8"));
      const fs::path end = dir_ / "aparte/fin.tti";
      if (c.then == Meanwhile::LinkRepointed) {
        WriteBytes(end.string(), text);
        fs::create_symlink(end, file);
      } else {
        WriteBytes(file.string(), text);
      }
      const std::string expected = Expected(save, text);

      const SearchResult r = Search();
      const int k = LineOf(r, file);
      ASSERT_GE(k, 0);
      switch (c.then) {
        case Meanwhile::Nothing:
          break;
        case Meanwhile::Removed:
          fs::remove(file);
          break;
        case Meanwhile::RenamedOver:
          WriteBytes((Day() / "nuevo.tmp").string(), other);
          fs::rename(Day() / "nuevo.tmp", file);
          break;
        case Meanwhile::RewrittenInPlace: {
          std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
          f.seekp(static_cast<std::streamoff>(text.find("MIA-1")));
          f << "MIA-5";
          break;
        }
        case Meanwhile::SameBytesRenamedOver:
          WriteBytes((Day() / "nuevo.tmp").string(), text);
          fs::rename(Day() / "nuevo.tmp", file);
          break;
        case Meanwhile::Fifo:
          fs::remove(file);
          ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
          break;
        case Meanwhile::Folder:
          fs::remove(file);
          fs::create_directory(file);
          break;
        case Meanwhile::LinkRepointed:
          WriteBytes((dir_ / "aparte/otro.tti").string(), other);
          fs::remove(file);
          fs::create_symlink(dir_ / "aparte/otro.tti", file);
          break;
        case Meanwhile::DayFolderSwapped:
          fs::rename(Day(), dir_ / "aparte/dia");
          fs::create_directories(Day());
          WriteBytes(file.string(), other);
          break;
      }
      const std::string history = testing_support::FolderTree(history_);
      const std::string aside = testing_support::FolderTree(dir_ / "aparte");

      testing_support::ChildRun how;  // a FIFO opened for reading would wait
      how.limit = std::chrono::seconds(60);
      const std::string told = testing_support::RunInChild(
                                   [&] {
                                     const Done d = SaveFrom(save, r.files[static_cast<size_t>(k)],
                                                             r.lines[static_cast<size_t>(k)]);
                                     return std::to_string(static_cast<int>(d.status)) + "|" + d.message;
                                   },
                                   how)
                                   .value_or("never ended");
      const std::string status = told.substr(0, told.find('|'));
      const std::string message = told.substr(told.find('|') + 1);
      EXPECT_EQ(status, std::to_string(static_cast<int>(c.status))) << message;
      EXPECT_NE(win1252::ToUtf8(message).find(c.told), std::string::npos) << win1252::ToUtf8(message);
      if (c.status == FoundFileStatus::Ok) {
        EXPECT_EQ(ReadBytes(file.string()), expected);
        continue;
      }
      EXPECT_TRUE(message.find("?abc.tti") != std::string::npos) << "names the file";
      EXPECT_EQ(testing_support::FolderTree(history_), history);
      EXPECT_EQ(testing_support::FolderTree(dir_ / "aparte"), aside);
      EXPECT_FALSE(fs::exists(dir_ / "Torvesa"));
    }
  }
}

// A link as the listed file: each save goes into the file it names (in a
// folder outside the history), the link stays a link, and the file beside
// it that its text spells stays as it was.
TEST_F(ListSavesTest, ALinkAsTheListedFileSavesIntoTheFileItNames) {
  for (const Save save : kSaves) {
    SCOPED_TRACE(SaveName(save));
    fs::remove_all(history_);
    fs::remove_all(dir_ / "aparte");
    fs::create_directories(Day());
    fs::create_directories(dir_ / "aparte");
    const std::string text = ServiceText("20240131007", "MIA-1", "MIO7");
    const fs::path end = dir_ / "aparte/fin.tti", link = Day() / "B\xF1o.tti";
    WriteBytes(end.string(), text);
    fs::create_symlink("../../../aparte/fin.tti", link);
    const std::string twin = ServiceText("20240131008", "OTRA-2", "OTRO8");
    WriteBytes((Day() / "B\xC3\xB1o.tti").string(), twin);
    const std::string expected = Expected(save, text);
    const SearchResult r = Search();
    const int k = LineOf(r, link);
    ASSERT_GE(k, 0);
    const Done d = SaveFrom(save, r.files[static_cast<size_t>(k)], r.lines[static_cast<size_t>(k)]);
    EXPECT_EQ(d.status, FoundFileStatus::Ok) << d.message;
    EXPECT_EQ(ReadBytes(end.string()), expected);
    EXPECT_EQ(fs::read_symlink(link), "../../../aparte/fin.tti");
    EXPECT_EQ(ReadBytes((Day() / "B\xC3\xB1o.tti").string()), twin);
  }
}

// Every odd place of the file layer as the listed file, its day folder a
// link to the place's folder: the search and each save run as root and as
// another user (a child process of root).  A place the file layer writes
// through (a link to a file, another user's file where the user may
// replace it) is saved into its real file, as the same save makes a plain
// one; one it refuses (a FIFO, a device, a socket, a folder, another
// user's file in a sticky folder) is not listed, or every save fails with
// its message; what was planted, and the sibling folders, stay as made.
TEST_F(ListSavesTest, EveryOddPlaceIsSavedAsTheFileLayerSavesIt) {
  const bool root = ::geteuid() == 0;
  if (root) fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const std::string text = ServiceText("20240131007", "MIA-1", "MIO7");
  std::vector<uid_t> users = {::geteuid()};
  if (root) users.push_back(testing_support::kOtherUser);
  int n = 0;
  for (const uid_t user : users) {
    testing_support::OddPlaceOptions options;
    options.name = "S1.tti";
    options.content = text;
    options.stepUser = user;
    const fs::path places = dir_ / ("odd" + std::to_string(user));
    for (const testing_support::OddPlace& p : testing_support::MakeOddPlaces(places.string(), options)) {
      for (const Save save : kSaves) {
        SCOPED_TRACE(p.label + (user == 0 ? "" : ", as another user") + ", " + SaveName(save));
        const bool realFile = p.outcome == testing_support::OddOutcome::RealFile;
        if (realFile) WriteBytes(p.target, text);
        const std::string expected = realFile ? Expected(save, text) : std::string();
        // The place's folder is the day folder of a history of its own.
        const fs::path history = dir_ / ("h" + std::to_string(++n));
        fs::create_directories(history / "2024-01");
        fs::create_directory_symlink(p.folder, history / "2024-01/31");
        const std::string planted = testing_support::PlantedState(p);
        Histories(history);
        testing_support::ChildRun how;
        how.asOtherUser = user != ::geteuid();
        const std::string told =
            testing_support::RunInChild(
                [&] {
                  const SearchResult r = Search();
                  const int k = LineOf(r, history / "2024-01/31/S1.tti");
                  if (k < 0) return std::string("not listed");
                  const Done d =
                      SaveFrom(save, r.files[static_cast<size_t>(k)], r.lines[static_cast<size_t>(k)]);
                  return d.status == FoundFileStatus::Ok ? std::string("saved") : d.message;
                },
                how)
                .value_or("never ended");
        Histories(dir_ / "Historico");
        if (realFile) {
          EXPECT_EQ(told, "saved");
          EXPECT_EQ(ReadBytes(p.target), expected);
        } else if (told != "not listed") {
          // Listed, as another user's file in a sticky folder, and not replaced.
          EXPECT_TRUE(told.find("No se pudo grabar el servicio") != std::string::npos) << told;
          EXPECT_EQ(ReadBytes(p.target), text);
        }
        EXPECT_EQ(testing_support::PlantedState(p), planted);
      }
    }
  }
}

// Two programs saving from one listed line at the same moment (a price,
// a comment, an edit, each pair of them): one is saved and the other is
// refused with the message of a file changed since the search; never are
// both told it was saved.
TEST_F(ListSavesTest, TwoSavesFromOneLineAtOnceSaveOneAndRefuseTheOther) {
  const std::string text = ServiceText("20240131007", "MIA-1", "MIO7");
  const auto markOf = [](Save s) -> std::string {
    switch (s) {
      case Save::Price:
        return "Usuario Precio=Operadora";
      case Save::Comment:
        return "Revisado en la prueba";
      case Save::Edit:
        return "NUEVA99";
    }
    return "?";
  };
  for (size_t a = 0; a < std::size(kSaves); ++a) {
    for (size_t b = a; b < std::size(kSaves); ++b) {
      const Save pair[2] = {kSaves[a], kSaves[b]};
      SCOPED_TRACE(std::string(SaveName(pair[0])) + " and " + SaveName(pair[1]));
      for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        fs::create_directories(Day());
        WriteBytes((Day() / "S1.tti").string(), text);
        const SearchResult r = Search();
        const int k = LineOf(r, Day() / "S1.tti");
        ASSERT_GE(k, 0);
        const FoundServiceFile& file = r.files[static_cast<size_t>(k)];
        const std::string& line = r.lines[static_cast<size_t>(k)];
        auto save = [&](Save s) {
          return [&, s] {
            const Done d = SaveFrom(s, file, line);
            return d.status == FoundFileStatus::Ok ? std::string("saved") : d.message;
          };
        };
        const auto runs = testing_support::RunReleasedTogether({save(pair[0]), save(pair[1])});
        const std::string now = ReadBytes((Day() / "S1.tti").string());
        int saved = 0;
        for (int i = 0; i < 2; ++i) {
          const std::string& told = runs[static_cast<size_t>(i)].said;
          if (told == "saved") {
            ++saved;
            EXPECT_NE(now.find(markOf(pair[i])), std::string::npos) << now;
          } else {
            EXPECT_NE(told.find(win1252::FromUtf8("cambió")), std::string::npos) << told;
          }
        }
        EXPECT_EQ(saved, 1);
        fs::remove_all(history_);
      }
    }
  }
}

}  // namespace
