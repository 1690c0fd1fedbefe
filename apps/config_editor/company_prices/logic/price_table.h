#pragma once
// A company's price table file (suite_data/price_table.h) as the editor
// shows, loads and saves it for one service qualification.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "suite_data/price_table.h"

class AddsCore;

namespace tessardo {

// The editor's controls of one price concept, row for row with
// ModOstrevo::PriceConcepts(): its check box and caption, and the two price
// boxes (none for a concept without a unit price, the tolls).
struct PriceConcept {
  ModOstrevo::PriceConceptId id;
  const char* checkBox;
  const char* caption;
  const char* insideBox;   // nullptr for "Peajes"
  const char* outsideBox;  // nullptr for "Peajes"
};
inline constexpr size_t kPriceConcepts = ModOstrevo::kPriceConceptCount;
const std::array<PriceConcept, kPriceConcepts>& PriceConcepts();

// What the price controls show: a flag per concept and the texts of the
// two boxes (unused for "Peajes").
struct PriceTable {
  std::array<bool, kPriceConcepts> charged{};
  std::array<std::string, kPriceConcepts> inside, outside;
};
// The cleared controls: nothing charged, "00.00" in every box.
PriceTable ClearedPrices();

// A box's text as an amount's text: a decimal number with "." or "," as
// its point, rounded to four decimals and written with the user's
// separator ("0" for a text that is no number).
std::string AmountText(std::string text);

// A price box of the controls: its row and its column.
struct PriceField {
  size_t row;    // the concept's place in PriceConcepts()
  bool outside;  // the column outside the urban radius ("Fuera")
};
// The first box, in the order of the rows and inside before outside, whose
// text is no amount (AddsCore::ReadAmount); nothing when every box reads.
// An empty or blank box stands for 0, as the cleared controls do.
std::optional<PriceField> FirstBadPrice(const PriceTable& table);

// The table file of a company in the program folder (suite form, ending in
// "\"), by the suite's rule for price table names; "" when the name would
// not give a file of that folder (a control character in it).
std::string PriceTablePath(const std::string& programFolder, const std::string& company);

// What a company's new name did to its table.
enum class TableRename {
  Unchanged,     // no table under the old name, or both names give one file
  Copied,        // the old name keeps its table, the new one got a copy
  TargetExists,  // a table of the new name is there: nothing was done
  Failed,        // the file system refused: nothing was done
};
// Gives the new name `to` of company `from` a copy of its table.  The old
// file stays: the services closed under the old name are priced by the
// name they hold.  A table of the new name is never replaced.
TableRename RenamePriceTable(const std::string& programFolder, const std::string& from,
                             const std::string& to);
// Takes back a Copied rename.
void UndoRenamePriceTable(const std::string& programFolder, const std::string& to, TableRename done);

// Loads and saves tables through an INI instance of its own, created on
// first use, so the program's shared instance keeps its current file.  Each
// load and save makes the company's file that instance's current file
// again, so a load sees the file as it now stands.
class PriceTableFile {
 public:
  PriceTableFile();
  ~PriceTableFile();
  PriceTableFile(const PriceTableFile&) = delete;
  PriceTableFile& operator=(const PriceTableFile&) = delete;

  // No file or no table for the qualification: nothing charged, "0" prices.
  PriceTable Load(const std::string& programFolder, const std::string& company, const std::string& initial,
                  const std::string& final);
  // Sixteen writes: per concept its flag ("1"/"0") and its two prices.
  // False when the table did not reach the file (a refused name, a file
  // that could not be read or written).
  bool Save(const std::string& programFolder, const std::string& company, const std::string& initial,
            const std::string& final, const PriceTable& table);

  // The instance, created on first use.
  AddsCore& Ini();

 private:
  bool Choose(const std::string& programFolder, const std::string& company);
  std::unique_ptr<AddsCore> ini_;
};

}  // namespace tessardo
