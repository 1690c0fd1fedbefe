// The service list's fixed-width line, the search patterns and the programs
// of the Cias folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "apps/reports_admin/logic/company_programs.h"
#include "apps/reports_admin/logic/display_line.h"
#include "apps/reports_admin/logic/like_match.h"
#include "core/base/win1252.h"
#include "test_support/temp_dir.h"

using namespace pellamar;

namespace {

// The values strain the columns: Empresa and Ubicacion are too long for theirs, Numero has eleven
// digits where five are shown, and Destino holds a bar, the character that closes each column.
ServiceRecord Sample() {
  ServiceRecord r;
  r.Empresa = "Calvaro Asistencia";
  r.Numero = "20240131007";
  r.Patente = "ABC123";
  r.Movil = "Movil 4";
  r.Ubicacion = W("Av. Libertad 1234, Córdoba");
  r.Destino = "Taller|Norte";
  r.TipoServicioFinal = "Remolque";
  return r;
}

TEST(ServiceDisplayLine, FixedColumnsThenFileAndFolder) {
  const std::string line = ServiceDisplayLine(Sample(), "A1.tti", "C:\\Hist\\2024-01\\31\\");
  // Columns of 15, 5, 10, 10, 20, 15 and 20 characters, each closed by a bar, make 95 + 7 = 102
  // before the file name. The number shows its last five digits: 20240131007 gives 31007.
  EXPECT_EQ(line, "Calvaro Asisten|31007|ABC123    |Movil 4   |" + W("Av. Libertad 1234, C") +
                      "|Taller&&Norte  |Remolque            |A1.tti|C:\\Hist\\2024-01\\31\\|");
  EXPECT_EQ(line[kDisplayFixedWidth - 1], '|');
  const DisplayFile f = DisplayLineFile(line);
  EXPECT_EQ(f.file, "A1.tti");
  EXPECT_EQ(f.folder, "C:\\Hist\\2024-01\\31\\");
}

TEST(ServiceDisplayLine, ShortNumberAndDayFileService) {
  ServiceRecord r;
  r.Numero = "123";
  const std::string line = ServiceDisplayLine(r, "", "");
  // An empty file and folder still leave their two closing bars, hence the + 2. The number's
  // column starts at 16, after 15 characters and a bar.
  EXPECT_EQ(line.size(), kDisplayFixedWidth + 2);
  EXPECT_EQ(line.substr(16, 6), "123  |");
  const DisplayFile f = DisplayLineFile(line);
  EXPECT_EQ(f.file, "");
  EXPECT_EQ(f.folder, "");
}

TEST(ServiceDisplayLine, BarsTypedIntoShownFieldsNeverMoveTheFileName) {
  ServiceRecord r = Sample();
  // Destino is left out because its bars become "&&"; in these fields a bar becomes the single
  // byte A6, which keeps the width.
  for (std::string* f : {&r.Empresa, &r.Patente, &r.Movil, &r.Ubicacion, &r.TipoServicioFinal, &r.Numero})
    *f = "a|b|c";
  const std::string line = ServiceDisplayLine(r, "X.tti", "D:\\H\\2024-02\\01\\");
  EXPECT_EQ(line.substr(0, kDisplayFixedWidth).find("a|"), std::string::npos);
  // The literal is split because a hex escape takes in all hex digits that follow, so "b" and "c"
  // would be read as part of it.
  EXPECT_EQ(line.substr(0, 15),
            "a\xA6"
            "b\xA6"
            "c          ");
  const DisplayFile f = DisplayLineFile(line);
  EXPECT_EQ(f.file, "X.tti");
  EXPECT_EQ(f.folder, "D:\\H\\2024-02\\01\\");
  // A file name with a bar (possible here, not on the control room's PCs).
  EXPECT_EQ(DisplayLineFile(ServiceDisplayLine(r, "x|y.tti", "F\\")).file, "x|y.tti");
}

TEST(LikeMatch, PatternTable) {
  // A pattern must cover the whole text, so "CALV" fails on "CALVARO". An unclosed "[" stands for
  // itself. For "*AB?" on "ABCABD" the star has to try again: taking the first AB leaves "ABD"
  // over, while letting the star cover "ABC" leaves "AB" and one character.
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  } cases[] = {
      {"CALVARO", "CALVARO", true},
      {"CALVARO", "CALV", false},
      {"CALVARO", "CALV*", true},
      {"CALVARO", "*", true},
      {"", "*", true},
      {"", "", true},
      {"", "?", false},
      {"MOVIL 4", "*4", true},
      {"MOVIL 14", "*4", true},
      {"MOVIL 41", "*4", false},
      {"AB1", "AB#", true},
      {"ABX", "AB#", false},
      {"AB1", "A?1", true},
      {"B", "[A-C]", true},
      {"D", "[A-C]", false},
      {"D", "[!A-C]", true},
      {"B", "[!A-C]", false},
      {"[X", "[X", true},
      {"A*B", "A[*]B", true},
      {"AXB", "A[*]B", false},
      {"ABCABD", "*AB?", true},
      {"AAB", "*AB", true},
      {"ABC", "A*C*", true},
      {"ABC", "A*D", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LikeMatch(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
}

class CompanyProgramsTest : public TempDirTest {
 protected:
  // The mode is set outright, whatever the umask, because the executable bit is what gets a name
  // without ".exe" listed.
  void Make(const std::string& name, bool exec) {
    std::ofstream(Path(name)) << "x";
    ::chmod(Path(name).c_str(), exec ? 0755 : 0644);
  }
};

TEST_F(CompanyProgramsTest, ExeFilesAndExecutablesByTheirShownNames) {
  Make("Mirlento", true);
  Make("ToCalvaro.EXE", false);
  Make("raro.exe.exe", false);
  Make("ABCDEFGH.lst", false);
  Make(".oculto", true);
  Make("leeme.txt", false);
  std::filesystem::create_directory(Path("sub.exe"));
  const auto list = ListCompanyPrograms(dir_.string());
  std::vector<std::string> names, files;
  for (const auto& p : list) {
    names.push_back(p.name);
    files.push_back(p.file);
  }
  // The order ignores case: by bytes "ToCalvaro" would come before "raro". The hidden file, the
  // folder named sub.exe and the plain files without ".exe" are left out.
  EXPECT_EQ(names, (std::vector<std::string>{"Mirlento", "raro", "ToCalvaro"}));
  EXPECT_EQ(files, (std::vector<std::string>{"Mirlento", "raro.exe.exe", "ToCalvaro.EXE"}));
  EXPECT_TRUE(ListCompanyPrograms(Path("no-such")).empty());
  EXPECT_EQ(ProgramShownName("Uno.Exe"), "Uno");
  EXPECT_EQ(ProgramShownName("Uno"), "Uno");
}

// A program whose name the suite's text cannot spell is listed by that
// spelling and kept by its own path, never by a sibling of like spelling.
TEST_F(CompanyProgramsTest, AProgramIsKeptByItsNameOnDisk) {
  Make("Иван.exe", false);
  Make("Петр.exe", false);
  Make("abcd.exe", false);
  const auto list = ListCompanyPrograms(dir_.string());
  std::vector<std::string> natives;
  for (const auto& p : list) {
    natives.push_back(p.native);
    EXPECT_EQ(p.name, p.native == Path("abcd.exe") ? "abcd" : "????") << p.native;
  }
  std::sort(natives.begin(), natives.end());
  EXPECT_EQ(natives, (std::vector<std::string>{Path("abcd.exe"), Path("Иван.exe"), Path("Петр.exe")}));
}

}  // namespace
