/*
 * Checks which price concepts the service window shows for a company, and that the rows of the
 * concept table agree with price_table.def. The fixture's "Controles" section is the expected side
 * of both: it names the controls of each concept, and SetUp adds them to a recording window. Where
 * a test needs a table it writes a .def file into the suite folder, calls ApplyPriceConcepts and
 * compares the visible concepts, or the window's log, with what the table turns on.
 */
#include <gtest/gtest.h>

#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "suite_data/price_table.h"
#include "suite_data/service_view.h"
#include "suite_data/tests/recording_window.h"
#include "suite_data/tests/suite_test_support.h"

namespace {

// The keys and values of a section of a fixture, in the file's order.
std::vector<std::pair<std::string, std::string>> Section(const std::string& text, const std::string& name) {
  std::vector<std::pair<std::string, std::string>> out;
  bool inside = false;
  for (std::string line : tools::Split(text, '\n')) {
    // Splitting at "\n" leaves the "\r" of each line end; kept, it would stop "[Controles]" from
    // matching and would stick to the last control name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      inside = line == "[" + name + "]";
    } else if (inside && line.find('=') != std::string::npos) {
      // The first "=" divides the line, so a value may hold more of them: "a=b=c" gives "a" and
      // "b=c".
      out.emplace_back(line.substr(0, line.find('=')), line.substr(line.find('=') + 1));
    }
  }
  return out;
}

// A whole table as the editor writes it, and beside it a section no program
// reads: the service window's controls of each concept, in the order the
// window sets them.
const std::string& TableFixture() {
  static const std::string text = Fixture("price_table.def");
  return text;
}

using ConceptControls = std::vector<std::pair<std::string, std::vector<std::string>>>;
const ConceptControls& Concepts() {
  static const ConceptControls concepts = [] {
    ConceptControls out;
    for (const auto& [key, names] : Section(TableFixture(), "Controles"))
      out.emplace_back(key, tools::Split(names, ' '));
    return out;
  }();
  return concepts;
}

std::vector<std::string> Keys(const std::vector<std::pair<std::string, std::string>>& section) {
  std::vector<std::string> out;
  for (const auto& kv : section) out.push_back(kv.first);
  return out;
}

class PriceConceptsTest : public SuiteFolderTest {
 protected:
  void SetUp() override {
    SuiteFolderTest::SetUp();
    for (const auto& c : Concepts())
      for (const auto& name : c.second) w.Add(name);
    w.Add("PrecioTotal");
    w.At("PrecioPeajes").text_ = "12,00";
  }
  // The concepts shown after the call, by key.
  std::vector<std::string> Shown() {
    // A concept is judged by its first control, and the others must agree with it, so one shown
    // only in part fails the test.
    std::vector<std::string> out;
    for (const auto& c : Concepts()) {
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
  // The company's own table replaces the general one and is not merged with it: Movida Urbana is
  // on in GenPrecios.def alone and stays hidden.
  ModOstrevo::ApplyPriceConcepts(w, "Norte");
  EXPECT_EQ(Shown(), std::vector<std::string>{"Peajes"});
  EXPECT_EQ(w.At("PrecioPeajes").text_, "12,00");
  EXPECT_TRUE(w.LogOf("PrecioTotal").empty());

  // There is no Sur.def, so GenPrecios.def decides.
  ModOstrevo::ApplyPriceConcepts(w, "Sur");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Movida Urbana", "Peajes", "Horas Rescate"}));
  ModOstrevo::ApplyPriceConcepts(w, "GenPrecios");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Movida Urbana", "Peajes", "Horas Rescate"}));
}

TEST_F(PriceConceptsTest, ValuesOtherThanZeroShow) {
  // Values count as numbers with a decimal comma: 2, -1 and 0,5 show their concept, 0 and the text
  // x do not. Reading 0,5 only up to the comma would give 0 and hide Adicional Demora.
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

// Each character that Windows forbids in a file name becomes one "_", so the five after the x give
// "x_____". Dots stay, but without its "\" the name "..\Travesol" can no longer lead out of the
// folder.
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
  // "A*" becomes A_.def, which does not exist, so the general table applies; a wildcard search
  // would have found Amarillo.def and shown Horas Rescate.
  EXPECT_EQ(Shown(), std::vector<std::string>{"Movida Urbana"});
}

TEST(PriceTable, RowsHoldTheFileKeysAndTheWindowsControls) {
  ASSERT_EQ(Concepts().size(), ModOstrevo::kPriceConceptCount);
  std::vector<std::string> flags, prices, viewed;
  for (const ModOstrevo::PriceConcept& c : ModOstrevo::PriceConcepts()) {
    SCOPED_TRACE(c.flagKey);
    // Addresses are compared, so the lookup by id must return the row itself and not an equal
    // copy.
    EXPECT_EQ(&ModOstrevo::Concept(c.id), &c);
    flags.push_back(c.flagKey);
    // A concept may have no price of its own; its null key must not reach the string constructor.
    if (c.priceKey) prices.push_back(c.priceKey);
    auto shown = std::find_if(Concepts().begin(), Concepts().end(),
                              [&](const auto& f) { return f.first == c.flagKey; });
    ASSERT_NE(shown, Concepts().end());
    std::vector<std::string> controls;
    for (const char* name : ModOstrevo::ConceptControls(c)) controls.push_back(name);
    EXPECT_EQ(controls, shown->second);
  }
  // The editor writes the keys in the rows' order.
  EXPECT_EQ(flags, Keys(Section(TableFixture(), ModOstrevo::kPriceFlagSection)));
  // The inside and outside sections must both list the same price keys in the same order.
  EXPECT_EQ(prices, Keys(Section(TableFixture(), ModOstrevo::kPriceInsideSection)));
  EXPECT_EQ(prices, Keys(Section(TableFixture(), ModOstrevo::kPriceOutsideSection)));
  // The window's order differs from the rows' order and comes from viewPos; "Controles" is written
  // in that order.
  for (const ModOstrevo::PriceConcept* c :
       ModOstrevo::PriceConceptsInOrder(&ModOstrevo::PriceConcept::viewPos))
    viewed.push_back(c->flagKey);
  EXPECT_EQ(viewed, Keys(Section(TableFixture(), "Controles")));
}

TEST_F(PriceConceptsTest, AWholeTableShowsEveryControlInTheWindowsOrder) {
  Write(Path("Norte.def"), TableFixture());
  for (const auto& c : Concepts())
    for (const auto& name : c.second) w.At(name).visible_ = false;
  // With the controls hidden and the log emptied, each line compared below comes from the call
  // itself.
  w.log.clear();
  ModOstrevo::ApplyPriceConcepts(w, "Norte");
  std::vector<std::string> expected;
  for (const auto& c : Concepts())
    for (const auto& name : c.second) expected.push_back(name + ".Visible=1");
  // The whole log is compared, so a control set twice, out of order or outside the concepts fails
  // too.
  EXPECT_EQ(w.log, expected);
}
