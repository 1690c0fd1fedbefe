#include "apps/config_editor/company_prices/logic/sorted_list.h"

#include <gtest/gtest.h>

#include "core/base/win1252.h"

using namespace tessardo;

TEST(SortedList, AlphabeticalWithoutCaseWithAccentsBesideTheirLetter) {
  // Each text sorts strictly before the next.
  const std::vector<std::string> order = {
      "*",     "1 Grua", "Alfa",     "alfa", W("Ángel"), "Beta", "gamma",
      "Nandu", "nube",   W("Ñandú"), "Oro",  W("Óscar"), "Oso",  "Zeta",
  };
  for (size_t i = 0; i + 1 < order.size(); ++i) {
    EXPECT_LT(SortCompare(order[i], order[i + 1]), 0)
        << win1252::ToUtf8(order[i]) << " < " << win1252::ToUtf8(order[i + 1]);
    EXPECT_GT(SortCompare(order[i + 1], order[i]), 0) << win1252::ToUtf8(order[i + 1]);
  }
  EXPECT_EQ(SortCompare("Alfa", "Alfa"), 0);
  EXPECT_LT(SortCompare("Alfa", "Alfa S.A."), 0);
}

TEST(SortedList, InsertPlaceAfterEqualItemsAndBeforeTheFirstGreater) {
  const std::vector<std::string> list = {"Alfa", "Beta", "Beta", "Gamma"};
  EXPECT_EQ(SortedInsertIndex(list, "Aaa"), 0u);
  EXPECT_EQ(SortedInsertIndex(list, "Beta"), 3u);
  EXPECT_EQ(SortedInsertIndex(list, "beta"), 3u);  // equal but for case: after both
  EXPECT_EQ(SortedInsertIndex(list, "Delta"), 3u);
  EXPECT_EQ(SortedInsertIndex(list, "Zeta"), 4u);
  EXPECT_EQ(SortedInsertIndex({}, "Alfa"), 0u);
  // A changed item broke the order (Alfa renamed Zeta): the new item goes
  // before the first one that sorts after it.
  EXPECT_EQ(SortedInsertIndex({"Zeta", "Beta"}, "Gamma"), 0u);
  EXPECT_EQ(SortedInsertIndex({"Zeta", "Beta"}, "Alfa"), 0u);
}
