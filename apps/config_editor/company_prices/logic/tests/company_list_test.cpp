// Empresas.dbs as the editor writes it and as the suite reads it back.
#include "apps/config_editor/company_prices/logic/company_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/adds_core.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "suite_data/suite_config.h"
#include "test_support/suite/config_snapshot.h"
#include "test_support/temp_dir.h"

using namespace tessardo;
namespace fs = std::filesystem;

namespace {

class CompanyListTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The folder is handed over with its closing backslash, while the tests look at the same file
    // through Path.
    folder_ = ospath::SuiteForm(dir_.string()) + "\\";
  }
  std::string File() const {
    // The result of ReadAll is not looked at, so an empty text alone does not tell an empty file
    // from one that could not be read.
    std::string s;
    osfile::ReadAll(Path("Empresas.dbs"), s);
    return s;
  }
  void Put(const std::string& content) const {
    // A failed ASSERT in a helper leaves the helper, not the test that called it.
    ASSERT_TRUE(osfile::WriteAtomic(Path("Empresas.dbs"), content));
  }
  static std::vector<std::string> Numbered(size_t n) {
    std::vector<std::string> names;
    for (size_t i = 0; i < n; ++i) names.push_back("Empresa " + std::to_string(i));
    return names;
  }
  std::string folder_;
};

}  // namespace

TEST_F(CompanyListTest, SmallListIsWrittenByteForByte) {
  ASSERT_EQ(WriteCompanies(folder_, {"Alfa", W("Compañía Beta"), " "}), CompanySave::Saved);
  // The literals are split after \xF4 because a hex escape takes in all hex digits that follow:
  // "\xF4Alfa" would read the A as part of the escape.
  EXPECT_EQ(File(),
            "000\xF4"
            "Alfa\xF4\xF5"
            "001\xF4" +
                W("Compañía Beta") +
                "\xF4\xF5"
                "002\xF4 \xF4\xF5");
  ASSERT_EQ(WriteCompanies(folder_, {kDefaultCompany}), CompanySave::Saved);
  EXPECT_EQ(File(), "000\xF4Particular\xF4\xF5");  // the whole file replaced
  ASSERT_EQ(WriteCompanies(folder_, {}), CompanySave::Saved);
  EXPECT_EQ(File(), "");
}

TEST_F(CompanyListTest, ReadingSkipsRecordsWithoutNameAndTellsUnreadableFromMissing) {
  CompanyFileRead none = ReadCompanies(folder_);
  EXPECT_TRUE(none.names.empty());
  EXPECT_FALSE(none.unreadable);

  // Record 001 has an empty name, 003 has no name field and "tail" has no record end, so all three
  // are skipped. Record 002 has a third field, which reading drops.
  Put("000\xF4"
      "Alfa\xF4\xF5"
      "001\xF4\xF4\xF5"
      "002\xF4Gamma\xF4x\xF4\xF5"
      "003\xF5"
      "tail");
  CompanyFileRead read = ReadCompanies(folder_);
  EXPECT_EQ(read.names, (std::vector<std::string>{"Alfa", "Gamma"}));
  EXPECT_FALSE(read.unreadable);
  // Codes follow the position in the list, not the code read: Gamma comes in as 002 and goes out
  // as 001.
  ASSERT_EQ(WriteCompanies(folder_, read.names), CompanySave::Saved);
  EXPECT_EQ(File(),
            "000\xF4"
            "Alfa\xF4\xF5"
            "001\xF4Gamma\xF4\xF5");

  fs::remove(Path("Empresas.dbs"));
  fs::create_directory(Path("Empresas.dbs"));  // there, but no file that can be read
  CompanyFileRead locked = ReadCompanies(folder_);
  EXPECT_TRUE(locked.unreadable);
  EXPECT_TRUE(locked.names.empty());
}

TEST_F(CompanyListTest, CodesRunFrom000To500AndAFurtherCompanyIsRefusedWhole) {
  EXPECT_EQ(CompanyCode(0), "000");
  EXPECT_EQ(CompanyCode(7), "007");
  EXPECT_EQ(CompanyCode(42), "042");
  EXPECT_EQ(CompanyCode(500), "500");

  ASSERT_EQ(WriteCompanies(folder_, Numbered(kMaxCompanies)), CompanySave::Saved);
  const std::string full = File();
  // The last record is 17 bytes long: 3 for the code, 1 separator, 11 for "Empresa 500" and 2
  // closing bytes. Code 500 at the end means 501 companies, counted from 000.
  EXPECT_EQ(full.substr(full.size() - 17),
            "500\xF4"
            "Empresa 500\xF4\xF5");
  EXPECT_EQ(ReadCompanies(folder_).names.size(), kMaxCompanies);

  EXPECT_EQ(WriteCompanies(folder_, Numbered(kMaxCompanies + 1)), CompanySave::TooMany);
  EXPECT_EQ(File(), full);  // nothing dropped, nothing written
}

TEST_F(CompanyListTest, AFailedWriteIsReported) {
  fs::create_directory(Path("Empresas.dbs"));
  EXPECT_EQ(WriteCompanies(folder_, {"Alfa"}), CompanySave::NotWritten);
  // A folder part of 300 characters is longer than the 255 that common file systems take, so
  // creating the missing folders would not help this write either.
  EXPECT_EQ(WriteCompanies(folder_ + "falta\\" + std::string(300, 'x') + "\\", {"Alfa"}),
            CompanySave::NotWritten);
}

TEST_F(CompanyListTest, SuiteConfigurationReadsTheNamesWritten) {
  const std::vector<std::string> names = {"Alfa", W("Asistencia Ñandú"), "Zeta S.A."};
  ASSERT_EQ(WriteCompanies(folder_, names), CompanySave::Saved);
  std::string root = folder_;
  ConfigSnapshot config;
  // CompanyNames outlives a test. Emptied here, it can match afterwards only through what
  // LoadConfig read.
  ModOstrevo::CompanyNames.clear();
  ModOstrevo::LoadConfig(root);
  EXPECT_EQ(ModOstrevo::CompanyNames, names);
  // The shared instance lives on after the test and must not go on naming a file in the temporary
  // folder.
  AddsCore::Shared().INI_SetFileName("");
}

TEST(CompanyName, SeparatorsAndControlCharactersAreRefused) {
  // The NUL case gives its length, 9 = 3 + 1 + 5. Built from the bare literal, the string would
  // end at "Tra" and the NUL would not be tested.
  struct Case {
    std::string name;
    CompanyName expected;
  } cases[] = {
      {"Alfa", CompanyName::Ok},
      {"   ", CompanyName::Ok},  // blanks only are a name as typed
      {W("Compañía \"Ñ\" / 3:4 <x>"), CompanyName::Ok},
      {W("Côte"), CompanyName::Separator},  // 244 ends a field
      {W("Sõa"), CompanyName::Separator},   // 245 ends a record
      {std::string("Tra\0vesol", 9), CompanyName::Control},
      {"Dos\r\nLineas", CompanyName::Control},
      {"Tab\tulada", CompanyName::Control},
  };
  // The names are Windows-1252 bytes, so they are turned into UTF-8 to be readable in a failure
  // message.
  for (const Case& c : cases) EXPECT_EQ(CheckCompanyName(c.name), c.expected) << win1252::ToUtf8(c.name);
}
