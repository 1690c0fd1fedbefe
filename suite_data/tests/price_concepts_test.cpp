#include <gtest/gtest.h>

#include "core/base/win1252.h"
#include "suite_data/service_view.h"
#include "suite_data/tests/recording_window.h"
#include "suite_data/tests/suite_test_support.h"

namespace {

const std::vector<std::pair<std::string, std::vector<std::string>>> kConcepts = {
    {"Movida Urbana", {"txt1", "PrecioMovidaUrbana"}},
    {"Kms. Adicionales", {"txt2", "KmsAdicionales", "txt3", "PrecioKmAdicional"}},
    {"Kms. Adicionales Camino", {"txt4", "KmsAdicionalesCamino", "txt5", "PrecioKmAdicionalCamino"}},
    {"Peajes", {"txt6", "PrecioPeajes"}},
    {"Adicional Demora", {"txt7", "HsAdicionalDemora", "txt8", "PrecioHAdicionalDemora"}},
    {"Horas Rescate", {"txt9", "HsRescate", "txt10", "PrecioHRescate"}},
};

class PriceConceptsTest : public SuiteFolderTest {
 protected:
  void SetUp() override {
    SuiteFolderTest::SetUp();
    for (const auto& c : kConcepts)
      for (const auto& name : c.second) w.Add(name);
    w.Add("PrecioTotal");
    w.At("PrecioPeajes").text_ = "12,00";
  }
  // The concepts shown after the call, by key.
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (const auto& c : kConcepts) {
      bool first = w.At(c.second[0]).visible_;
      for (const auto& name : c.second) EXPECT_EQ(w.At(name).visible_, first) << name;
      if (first) out.push_back(c.first);
    }
    return out;
  }
  void Table(const std::string& file, const std::string& valid) { Write(Path(file), "[Valido]\r\n" + valid); }

  RecordingWindow w;
};

}  // namespace

TEST_F(PriceConceptsTest, CompanyTableShowsOnlyItsConcepts) {
  Table("Norte.def", "Peajes=1\r\n");
  Table("GenPrecios.def", "Movida Urbana=1\r\nPeajes=1\r\nHoras Rescate=1\r\n");
  ModOstrevo::ApplyPriceConcepts(w, "Norte");
  EXPECT_EQ(Shown(), std::vector<std::string>{"Peajes"});
  EXPECT_EQ(w.At("PrecioPeajes").text_, "12,00");
  EXPECT_TRUE(w.LogOf("PrecioTotal").empty());

  ModOstrevo::ApplyPriceConcepts(w, "Sur");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Movida Urbana", "Peajes", "Horas Rescate"}));
  ModOstrevo::ApplyPriceConcepts(w, "GenPrecios");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Movida Urbana", "Peajes", "Horas Rescate"}));
}

TEST_F(PriceConceptsTest, ValuesOtherThanZeroShow) {
  Table("Norte.def",
        "Movida Urbana=2\r\nKms. Adicionales=-1\r\nKms. Adicionales Camino=0\r\nPeajes=x\r\nAdicional "
        "Demora=0,5\r\n");
  ModOstrevo::ApplyPriceConcepts(w, "Norte");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Movida Urbana", "Kms. Adicionales", "Adicional Demora"}));
}

TEST_F(PriceConceptsTest, NoTableHidesEverything) {
  ModOstrevo::ApplyPriceConcepts(w, "Norte");
  EXPECT_TRUE(Shown().empty());
  RecordingWindow partial;
  partial.Add("txt6");
  ModOstrevo::ApplyPriceConcepts(partial, "Norte");  // a window lacking controls is filled where it can be
  EXPECT_FALSE(partial.At("txt6").visible_);
}

TEST_F(PriceConceptsTest, CompanyNameBecomesASafeFileName) {
  struct Case {
    std::string company, file;
  } cases[] = {
      {"Norte/Sur", "Norte_Sur.def"},      {"A*", "A_.def"},          {"Q?", "Q_.def"},
      {"..\\Travesol", ".._Travesol.def"}, {"x:\"<>|", "x_____.def"}, {W("Compañía"), W("Compañía.def")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ModOstrevo::PriceFileName(c.company), ospath::SuiteForm(dir_.string()) + "\\" + c.file)
        << c.company;

  Table("Norte_Sur.def", "Peajes=1\r\n");
  Table("Amarillo.def", "Horas Rescate=1\r\n");
  Table("GenPrecios.def", "Movida Urbana=1\r\n");
  ModOstrevo::ApplyPriceConcepts(w, "Norte/Sur");
  EXPECT_EQ(Shown(), std::vector<std::string>{"Peajes"});
  // A wildcard in the name never picks another company's table.
  ModOstrevo::ApplyPriceConcepts(w, "A*");
  EXPECT_EQ(Shown(), std::vector<std::string>{"Movida Urbana"});
}
