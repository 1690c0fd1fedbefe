/*
 * Checks the keyed list itself and the search and sort that AddsVar runs over it. Most tests fill
 * a collection, act on it and compare the outcome as a list of texts, with keys checked separately
 * because the texts do not show them. Positions are 1-based throughout, and -1 stands for "not
 * found" in the searches.
 */
#include "core/text/var_collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/adds_error.h"
#include "core/base/win1252.h"
#include "core/text/adds_var.h"

namespace {

// Flattens every value to text, so the number 2 and the text "2" look alike here; a test that
// cares about the type has to ask IsNumber.
std::vector<std::string> Texts(const VarCollection& col) {
  std::vector<std::string> out;
  for (const auto& e : col.Entries()) out.push_back(e.value.Text());
  return out;
}

TEST(VarCollection, KeepsOrderKeysAndPositions) {
  VarCollection col;
  col.Add("uno", "k1");
  col.Add(2);
  col.Add("cero", "K0", 1);  // before the first
  EXPECT_EQ(Texts(col), (std::vector<std::string>{"cero", "uno", "2"}));
  EXPECT_EQ(col.Item("k0").Text(), "cero");  // keys compare without regard to case
  EXPECT_EQ(col.Key(2), "k1");
  EXPECT_FALSE(col.Key(3).has_value());
  EXPECT_TRUE(col.Item(3).IsNumber());
  // Removal shifts the later items down one position and frees the key along with the item.
  col.Remove(1);
  EXPECT_EQ(Texts(col), (std::vector<std::string>{"uno", "2"}));
  EXPECT_FALSE(col.HasKey("K0"));
}

TEST(VarCollection, RejectsRepeatedKeysAndBadPositions) {
  VarCollection col;
  col.Add("a", "Clave");
  // Turns the outcome of a call into a number that can be compared: the error's kind, or -1 when
  // nothing was thrown.
  const auto kindOf = [](auto&& call) {
    try {
      call();
    } catch (const AddsError& e) {
      return static_cast<int>(e.kind());
    }
    return -1;
  };
  EXPECT_EQ(kindOf([&] { col.Add("b", "CLAVE"); }), static_cast<int>(AddsError::Kind::InvalidArgument));
  EXPECT_EQ(kindOf([&] { col.Add("b", ""); }), static_cast<int>(AddsError::Kind::InvalidArgument));
  EXPECT_EQ(kindOf([&] { col.Item(0); }), static_cast<int>(AddsError::Kind::IndexOutOfRange));
  EXPECT_EQ(kindOf([&] { col.Item(2); }), static_cast<int>(AddsError::Kind::IndexOutOfRange));
  EXPECT_EQ(kindOf([&] { col.Item("otra"); }), static_cast<int>(AddsError::Kind::InvalidArgument));
  // The rejected additions threw before touching the list, so only the first item is there.
  EXPECT_EQ(col.Count(), 1);
}

// Whole numbers print without a decimal part, while a text that looks like a number keeps its
// exact spelling, as "2.50" does.
TEST(VarValue, TextOfNumbers) {
  EXPECT_EQ(VarValue(42).Text(), "42");
  EXPECT_EQ(VarValue(-7LL).Text(), "-7");
  EXPECT_EQ(VarValue(2.5).Text(), "2.5");
  EXPECT_EQ(VarValue(size_t{3}).Text(), "3");
  EXPECT_EQ(VarValue(-0.25f).Text(), "-0.25");
  EXPECT_EQ(VarValue("2.50").Text(), "2.50");
}

struct FindCase {
  std::vector<std::string> items;
  std::string key;
  bool approximate;
  long long position;
};

TEST(CollectionFindIdxKey, FindsFirstMatchingItem) {
  // With approximate set, the key is upper-cased and may lie anywhere in the item: "peaje|" fits
  // "Peaje|5" but not "Peaje extra|7", where no "|" follows the word directly. Since "#" then asks
  // for a digit, "P#1" finds "P51" and misses its own literal text, which only the exact search
  // finds.
  const FindCase cases[] = {
      {{"x", "ABC", "abc"}, "abc", false, 2},
      {{"x", "ABC"}, "b", false, -1},
      {{"x", "ABC"}, "b", true, 2},
      {{"x", "ABC"}, "q", true, -1},
      {{}, "a", false, -1},
      {{}, "a", true, -1},
      {{"", "a"}, "", false, 1},
      // Accented letters pair in upper case.
      {{W("grúa|10")}, W("GRÚA"), true, 1},
      {{W("Peñíscola")}, W("PEÑÍSCOLA"), false, 1},
      {{W("Penyiscola")}, W("Peñíscola"), false, -1},
      // The notes lists: a concept name followed by "|".
      {{"Grua|100", "Peaje|5", "Peaje extra|7"}, "peaje|", true, 2},
      {{"Grua|100", "Peaje extra|7"}, "peaje|", true, -1},
      // The key's pattern characters keep their meaning.
      {{"P#1"}, "P#1", true, -1},
      {{"P51"}, "P#1", true, 1},
      {{"P#1"}, "P#1", false, 1},
      {{"abXd"}, "b?d", true, 1},
      {{"abd"}, "b?d", true, -1},
      {{"zona7"}, "zona[0-5]", true, -1},
      {{"zona3"}, "zona[0-5]", true, 1},
      {{"zona3"}, "zona[!0-5]", true, -1},
      {{"zonaX"}, "zona[!0-5]", true, 1},
      {{"a*b"}, "a*b", true, 1},
      {{"aQQb"}, "a*b", true, 1},
      {{"ab"}, "a[]b", true, 1},
      // An unclosed list stands for its own characters.
      {{"Grua [a|1"}, "[a|", true, 1},
      {{"Grua a|1"}, "[a|", true, -1},
  };
  for (const auto& c : cases) {
    VarCollection col;
    for (const auto& i : c.items) col.Add(i);
    EXPECT_EQ(AddsVar::Collection_FindIdxKey(col, c.key, c.approximate), c.position)
        << c.key << (c.approximate ? " approx" : " exact");
  }
}

TEST(CollectionFindIdxKey, ComparesNumbersAsText) {
  VarCollection col{1, 25, "x"};
  EXPECT_EQ(AddsVar::Collection_FindIdxKey(col, "25"), 2);
  EXPECT_EQ(AddsVar::Collection_FindIdxKey(col, "5", true), 2);
}

TEST(CollectionFindIdxKey, ManyStarsStayQuick) {
  VarCollection col{std::string(5000, 'a')};
  // The text holds no "b", so a matcher that retried every split between the stars would take
  // enormous time before giving up. No time limit is asserted; a slow matcher shows as a test that
  // hangs.
  EXPECT_EQ(AddsVar::Collection_FindIdxKey(col, "*a*a*a*a*a*a*a*b", true), -1);
  EXPECT_EQ(AddsVar::Collection_FindIdxKey(col, "*a*a*a*a*a*a*a*a", true), 1);
}

struct SortCase {
  std::vector<VarValue> items;
  int mode;
  std::vector<std::string> sorted;
};

TEST(CollectionSort, SortsByMode) {
  // Mode 0 orders 9, 10, 100 by value, while mode 1 compares their texts and puts "9" last. In
  // mode 2 "A" and "a" are equal, yet they come out in the opposite order from the input, so equal
  // items cannot be relied on to keep their order. Modes 7 and -1 leave the order alone.
  const SortCase cases[] = {
      {{5, 3, 9, 1}, 0, {"1", "3", "5", "9"}},
      {{10, 9, 100}, 0, {"9", "10", "100"}},
      {{10, 9, 100}, 1, {"10", "100", "9"}},
      {{"b", 2, "a", 1}, 0, {"1", "2", "a", "b"}},
      {{"b", "A", "a"}, 1, {"A", "a", "b"}},
      {{"b", "A", "a"}, 2, {"a", "A", "b"}},
      {{"b", "A", "a"}, 0, {"A", "a", "b"}},
      {{W("á"), "z", "a"}, 1, {"a", "z", W("á")}},
      {{"c", "b", "a"}, 7, {"c", "b", "a"}},
      {{"c", "b", "a"}, -1, {"c", "b", "a"}},
      {{"e", "d", "c", "b", "a", "f", "g", "0", "h", "i", "j"},
       1,
       {"0", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
      {{}, 0, {}},
  };
  for (const auto& c : cases) {
    VarCollection col;
    for (const auto& v : c.items) col.Add(v);
    AddsVar::Collection_Sort(col, c.mode);
    EXPECT_EQ(Texts(col), c.sorted) << "mode " << c.mode;
  }
}

TEST(CollectionSort, OneItemKeepsItsKey) {
  VarCollection col;
  col.Add("solo", "k");
  AddsVar::Collection_Sort(col, 0);
  EXPECT_EQ(col.Key(1), "k");
}

// Keys are lost by writing, not by changing place: the order stays the same and items 2 to 5 still
// end up without keys. Code that needs lookup by key must not count on it after a sort.
TEST(CollectionSort, WrittenItemsLoseTheirKeys) {
  // Mode 7 moves nothing, but every item but the first is written back.
  VarCollection col;
  for (const char* k : {"a", "b", "c", "d", "e"}) col.Add(std::string("v") + k, k);
  AddsVar::Collection_Sort(col, 7);
  EXPECT_EQ(Texts(col), (std::vector<std::string>{"va", "vb", "vc", "vd", "ve"}));
  EXPECT_EQ(col.Key(1), "a");
  for (long long i = 2; i <= 5; ++i) EXPECT_FALSE(col.Key(i).has_value()) << i;

  // The first pass (gap 1 for two items) writes item 2 only.
  VarCollection two;
  two.Add("x", "kx");
  two.Add("y", "ky");
  AddsVar::Collection_Sort(two, 0);
  // The pair was already in order, and item 2 loses its key all the same.
  EXPECT_EQ(two.Key(1), "kx");
  EXPECT_FALSE(two.Key(2).has_value());
}

}  // namespace
