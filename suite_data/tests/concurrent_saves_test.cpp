// Two programs that save one listed service file at the same moment (a
// price, a comment, an edit, the search's numbering), one of them killed at
// a random moment now and then: every save reported as done is in the
// file, the file stays whole, a number is given once, and the day folder
// holds no entry but the file (and, until the next save, the temporary of
// a save killed before its rename).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/files/os_path.h"
#include "core/ini/cls_ini.h"
#include "suite_data/service_file.h"
#include "suite_data/tests/suite_test_support.h"
#include "test_support/released_together.h"

using ModOstrevo::FoundFileStatus;
using ModOstrevo::FoundServiceFile;

namespace {

enum class Writer { Price, Comment, Edit, Numbering };

const char* WriterName(Writer w) {
  switch (w) {
    case Writer::Price:
      return "price";
    case Writer::Comment:
      return "comment";
    case Writer::Edit:
      return "edit";
    case Writer::Numbering:
      return "numbering";
  }
  return "?";
}

class ConcurrentSavesTest : public SuiteFolderTest {
 protected:
  void SetUp() override {
    SuiteFolderTest::SetUp();
    dayFolder_ = root_ + "Eventos\\Historico\\2011-12\\25";
    dayNative_ = Path("Eventos/Historico/2011-12/25");
    std::filesystem::create_directories(dayNative_);
  }

  static std::string Text(const std::string& number) {
    return "[Cliente]\r\nNombre=Aseguradora "
           "Norte\r\n[Vehiculo]\r\nPatente=1234-BCD\r\n[Servicio]\r\nNumero=" +
           number + "\r\n[Finalizado]\r\nPrecio Total=0\r\n[Facturacion]\r\nLote=7\r\n";
  }

  ospath::Entry EntryOf(const std::string& name) {
    for (const ospath::Entry& e : ospath::ListFolder(dayNative_))
      if (e.name == name) return e;
    ADD_FAILURE() << name << " not listed";
    return {};
  }

  // The step of one writer, in a child: its mark and whether it was saved
  // ("1" and the mark; "0" when refused).
  std::string Run(Writer w, int k, const FoundServiceFile& found) {
    FoundServiceFile file = found;
    const std::string mark = std::string(WriterName(w)) + std::to_string(k);
    switch (w) {
      case Writer::Price:
      case Writer::Edit: {
        // Read again just before the save, as the price and the edit do.
        FoundFileStatus status;
        ServiceRecord r = ModOstrevo::ReadFoundServiceFile(file, status);
        if (status != FoundFileStatus::Ok) return "0";
        if (w == Writer::Price)
          r.FinalPrecioTotal = mark;
        else
          r.Historico = mark;
        return ModOstrevo::WriteFoundServiceFile(file, r) == FoundFileStatus::Ok ? "1" + mark : "0";
      }
      case Writer::Comment:
        return ModOstrevo::FoundServiceComment(file, mark) == FoundFileStatus::Ok ? "1" + mark : "0";
      case Writer::Numbering: {
        ModOstrevo::ServiceScan scan;
        const ServiceRecord r =
            ModOstrevo::ReadListedServiceFile(dayFolder_, dayNative_, EntryOf("s.tti"), scan);
        return r.Numero.ends_with("998") ? "0" : "1" + r.Numero;
      }
    }
    return "0";
  }

  std::string dayFolder_, dayNative_;
};

// The entries of the folder that are not the file nor a save's temporary.
std::vector<std::string> Strangers(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name != "s.tti" && !name.starts_with(".s.tti.tmp")) out.push_back(name);
  }
  return out;
}

TEST_F(ConcurrentSavesTest, TwoWritersOfOneFileNeverLoseASave) {
  constexpr int kRounds = 200;
  const Writer all[] = {Writer::Price, Writer::Comment, Writer::Edit, Writer::Numbering};
  std::mt19937 rng(12345);
  for (size_t a = 0; a < std::size(all); ++a) {
    for (size_t b = a; b < std::size(all); ++b) {
      const Writer pair[2] = {all[a], all[b]};
      const bool numbering = pair[0] == Writer::Numbering || pair[1] == Writer::Numbering;
      SCOPED_TRACE(std::string(WriterName(pair[0])) + " and " + WriterName(pair[1]));
      // The day's numbers from the start for each pair: 999 of them.
      std::filesystem::remove(Path("Contadores.ini"));
      std::set<std::string> numbers;
      for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const std::string start = Text(numbering ? "" : "20111225007");
        Write(dayNative_ + "/s.tti", start);
        const FoundServiceFile found =
            ModOstrevo::FoundFileOf(dayFolder_, dayNative_, EntryOf("s.tti"), start);
        // Half the rounds, one of the two is killed at a moment of its
        // save (or before or after it: any moment will do).
        int killed = -1;
        if (rng() % 2) killed = static_cast<int>(rng() % 2);
        const unsigned pause = rng() % 3000;
        const std::vector<testing_support::ReleasedRun> runs = testing_support::RunReleasedTogether(
            {[&] { return Run(pair[0], 0, found); }, [&] { return Run(pair[1], 1, found); }},
            [&](const std::vector<pid_t>& kids) {
              if (killed < 0) return;
              ::usleep(pause);
              ::kill(kids[static_cast<size_t>(killed)], SIGKILL);
            });
        std::string said[2];
        for (int k = 0; k < 2; ++k) {
          said[k] = runs[static_cast<size_t>(k)].said;
          const int status = runs[static_cast<size_t>(k)].status;
          if (k != killed) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        // The file is whole: every section and key that no writer touches.
        const std::string now = Read(dayNative_ + "/s.tti");
        for (const char* kept : {"[Cliente]\r\nNombre=Aseguradora Norte\r\n", "Patente=1234-BCD\r\n",
                                 "[Facturacion]\r\nLote=7\r\n"})
          EXPECT_NE(now.find(kept), std::string::npos) << now;
        clsINI ini;
        ini.ReadIniText("s.tti", now, {});
        std::string numberKey = "Numero";
        const std::string stored = ini.ReadFrom("Servicio", numberKey, "");
        for (int k = 0; k < 2; ++k) {
          if (said[k].empty() || said[k][0] != '1') continue;
          const std::string mark = said[k].substr(1);
          if (pair[k] == Writer::Numbering)
            EXPECT_EQ(stored, mark) << now;
          else
            EXPECT_NE(now.find(mark), std::string::npos) << mark << " lost:\n" << now;
        }
        if (numbering && !stored.empty()) {
          // A number is given once: never to the file of an earlier round.
          EXPECT_TRUE(numbers.insert(stored).second) << stored;
        }
        EXPECT_EQ(Strangers(dayNative_), std::vector<std::string>{});
      }
    }
  }
  // The next save removes what a killed one left.
  const std::string last = Read(dayNative_ + "/s.tti");
  FoundServiceFile file = ModOstrevo::FoundFileOf(dayFolder_, dayNative_, EntryOf("s.tti"), last);
  ASSERT_EQ(ModOstrevo::FoundServiceComment(file, "final"), FoundFileStatus::Ok);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dayNative_)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"s.tti"});
}

}  // namespace
