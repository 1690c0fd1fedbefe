// Number taking, named settings and service files in suite folders with odd names and
// places: each folder keeps its own Contadores.ini and registro.cfg, and a
// counter or a lock file that is no plain file fails the taking at once.
#include "test_support/odd_places.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/base/adds_error.h"
#include "core/ini/adds_ini.h"
#include "suite_data/service_file.h"
#include "suite_data/service_number.h"
#include "suite_data/tests/suite_test_support.h"
#include "test_support/child_run.h"

namespace fs = std::filesystem;
using testing_support::MakeOddPlaces;
using testing_support::OddKind;
using testing_support::OddOutcome;
using testing_support::OddPlace;

namespace {

class OddSuiteFoldersTest : public SuiteFolderTest {
 protected:
  void SetUp() override {
    SuiteFolderTest::SetUp();
    fs::permissions(dir_, static_cast<fs::perms>(0755));
    AddsIni::SetExecutableName("Pellamar");
  }
  void TearDown() override {
    AddsIni::SetExecutableName("");
    SuiteFolderTest::TearDown();
  }
  static std::string Counter(const std::string& number) {
    return "[Servicio]\r\nUltimo Prefijo=" + Today() + "\r\nUltimo Numero=" + number + "\r\n";
  }
  // One number from the base folder, or the message of the failure.
  static std::string TakeFrom(std::string base) {
    try {
      return ModOstrevo::NextServiceNumber(base);
    } catch (const AddsError& e) {
      return e.what();
    }
  }
  static std::string StoredNumber(const std::string& nativeFile) {
    const std::string text = ReadBytes(nativeFile);
    const size_t at = text.find("Ultimo Numero=");
    return at == std::string::npos ? "none" : text.substr(at + 14, 3);
  }
};

// Two sibling suite folders whose names Windows-1252 spells alike ("????"),
// in three scripts: a number taken and a setting set in each, from the
// folder itself as the current one, land in that folder's own files.
TEST_F(OddSuiteFoldersTest, SiblingFoldersOfEveryScriptKeepTheirOwnCountersAndSettings) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80"},  // Иван, Петр
      {"\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1",
       "\xCE\xA0\xCE\xAC\xCF\x84\xCF\x81\xCE\xB1"},                      // Αθήνα, Πάτρα
      {"\xC5\x81\xC3\xB3\x64\xC5\xBA", "\xC5\x9A\xC3\xB3\x64\xC5\xBA"},  // Łódź, Śódź
  };
  for (const auto& [one, two] : pairs) {
    SCOPED_TRACE(one + " / " + two);
    ASSERT_EQ(ospath::FromNative(one), ospath::FromNative(two));
    const std::string parent = Path(one + "-" + two);
    for (const std::string& name : {one, two}) {
      fs::create_directories(parent + "/" + name);
      fs::current_path(parent + "/" + name);
      EXPECT_EQ(TakeFrom(".\\"), Today() + "001");
      AddsIni settings;
      EXPECT_TRUE(settings.Var_VariableSet("Carpeta", name == one ? "uno" : "dos"));
    }
    fs::current_path(oldCwd_);
    for (const std::string& name : {one, two}) {
      const std::string folder = parent + "/" + name;
      EXPECT_EQ(StoredNumber(folder + "/Contadores.ini"), "001") << name;
      EXPECT_EQ(ReadBytes(folder + "/registro.cfg"),
                std::string("\r\n[Pellamar - Global]\r\nCarpeta=") + (name == one ? "uno" : "dos") + "\r\n")
          << name;
    }
  }
}

// A suite folder whose counter stands at 050 today, beside an empty sibling
// of the same "?" spelling that a listing gives first: the numbers go on
// from 051, reached by the folder's link or as the current folder, and the
// sibling stays empty.
TEST_F(OddSuiteFoldersTest, ACounterGoesOnInItsOwnFolderBesideAnEmptySiblingOfTheSameSpelling) {
  const auto places = MakeOddPlaces(Path("odd"), {"Contadores.ini", Counter("050"), ""});
  const auto place = std::find_if(places.begin(), places.end(),
                                  [](const OddPlace& p) { return p.kind == OddKind::FolderBeyond1252; });
  ASSERT_NE(place, places.end());
  EXPECT_EQ(TakeFrom(place->suiteFolder + "\\"), Today() + "051");
  EXPECT_EQ(TakeFrom(place->suiteFolder), Today() + "052");
  fs::current_path(place->realFolder);
  EXPECT_EQ(TakeFrom(".\\"), Today() + "053");
  fs::current_path(oldCwd_);
  EXPECT_EQ(StoredNumber(place->target), "053");
  EXPECT_TRUE(fs::is_empty(place->sibling));
}

// Number taking through every odd place, as this user and, for a counter
// and a lock file planted by someone else, as another user: a plain file
// reached by any name or link takes the next number; anything else fails
// at once (a bounded child) with the message naming the counters' file in
// the suite's form, and nothing planted or beside it changes.
TEST_F(OddSuiteFoldersTest, NumberTakingOverEveryOddPlace) {
  int round = 0;
  for (const bool asOther : {false, true}) {
    if (asOther && ::geteuid() != 0) continue;
    for (const std::string plantAt : {"Contadores.ini", "Contadores.ini.lck"}) {
      SCOPED_TRACE(plantAt + (asOther ? " as another user" : ""));
      testing_support::OddPlaceOptions options{"Contadores.ini", Counter("041"), plantAt};
      options.stepUser = asOther ? testing_support::kOtherUser : ::geteuid();
      for (const OddPlace& p : MakeOddPlaces(Path(std::to_string(++round)), options)) {
        SCOPED_TRACE(p.label);
        const std::string planted = testing_support::PlantedState(p);
        const std::string file = p.suiteFolder + "\\Contadores.ini";
        testing_support::ChildRun how;
        how.limit = std::chrono::seconds(30);
        how.asOtherUser = asOther;
        const std::optional<std::string> said =
            testing_support::RunInChild([&] { return TakeFrom(p.suiteFolder + "\\"); }, how);
        ASSERT_TRUE(said.has_value()) << "the taking never ended";
        const bool lockRefused = plantAt != options.name && p.outcome == OddOutcome::Refused &&
                                 p.kind != OddKind::OthersFileSticky;
        if (p.outcome == OddOutcome::RealFile) {
          EXPECT_EQ(*said, Today() + "042");
          EXPECT_EQ(StoredNumber(p.target), "042");
        } else {
          EXPECT_TRUE(said->starts_with(lockRefused ? "No se pudo bloquear " : "No se pudo ")) << *said;
          EXPECT_TRUE(said->ends_with(" " + file + ".")) << *said;
          if (plantAt != options.name) {
            EXPECT_EQ(ReadBytes(p.target), Counter("041"));
          }
        }
        EXPECT_EQ(testing_support::PlantedState(p), planted);
      }
    }
  }
}

// A service file through every odd place of the pending folder or of the
// file: read, written and its comment stored on the real file, or refused
// at once (a bounded child) with nothing written.
TEST_F(OddSuiteFoldersTest, ServiceFilesOverEveryOddPlace) {
  const std::string service =
      "[Cliente]\r\nNombre=Norte\r\n[Vehiculo]\r\nPatente=ABC1\r\n[Servicio]\r\nNumero=20230101001\r\n";
  for (const OddPlace& p : MakeOddPlaces(Path("odd"), {"S.tti", service, ""})) {
    SCOPED_TRACE(p.label);
    const std::string planted = testing_support::PlantedState(p);
    ModOstrevo::PendingFolder = p.suiteFolder + "\\";
    testing_support::ChildRun how;
    how.limit = std::chrono::seconds(30);
    const std::optional<std::string> said = testing_support::RunInChild(
        [&] {
          std::string folder;
          bool isService = false;
          ServiceRecord r = ModOstrevo::ReadServiceFile("S.tti", true, folder, &isService);
          std::string out = "read=" + std::string(isService && r.Empresa == "Norte" ? "yes" : "no");
          r.FinalPrecioTotal = "150";
          out +=
              " write=" + std::string(ModOstrevo::WriteServiceFile("S.tti", true, folder, r) ? "yes" : "no");
          out += " comment=" + ModOstrevo::ServiceComment(p.suiteFolder + "\\S.tti", "hola");
          return out;
        },
        how);
    if (p.outcome == OddOutcome::RealFile) {
      EXPECT_EQ(said.value_or("never ended"), "read=yes write=yes comment=True");
      const std::string now = ReadBytes(p.target);
      EXPECT_NE(now.find("Precio Total=150"), std::string::npos) << now;
      EXPECT_NE(now.find("Comentario=hola"), std::string::npos) << now;
    } else {
      EXPECT_EQ(said.value_or("never ended"), "read=no write=no comment=False");
    }
    EXPECT_EQ(testing_support::PlantedState(p), planted);
  }
}

// A program whose folder Windows-1252 cannot spell, beside a sibling of the
// same "?" spelling that a listing gives first, and no base folder of its
// own: its numbers are taken from the Contadores.ini of its own folder.
TEST_F(OddSuiteFoldersTest, AProgramFolderOfANameBeyondWindows1252KeepsItsOwnCounter) {
  const auto places = MakeOddPlaces(Path("odd"), {"Contadores.ini", Counter("050"), ""});
  const auto place = std::find_if(places.begin(), places.end(),
                                  [](const OddPlace& p) { return p.kind == OddKind::FolderBeyond1252; });
  ASSERT_NE(place, places.end());
  ModOstrevo::SetProgramFolder(ospath::SuiteForm(place->realFolder));
  ModOstrevo::BaseFolder.clear();
  EXPECT_EQ(TakeFrom(""), Today() + "051");
  EXPECT_EQ(StoredNumber(place->target), "051");
  EXPECT_TRUE(fs::is_empty(place->sibling));
}

}  // namespace
