// The list grid's members: rows and columns from 1, columns by key.
#include <algorithm>
#include <cstdlib>

#include "core/base/event_pump.h"
#include "core/base/win1252.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/grid/adds_grid.h"
#include "ui_helpers/grid/grid_data.h"

namespace ui {

// The key lives in the header item, apart from the visible header text. Keys are not checked for
// duplicates; a lookup returns the leftmost match.
int ListGridAddColumn(QTableWidget* grid, const std::string& key, const std::string& header) {
  const int n = grid->columnCount();
  grid->insertColumn(n);
  auto* h = new QTableWidgetItem(Q(header));
  h->setData(kGridKeyRole, Q(key));
  grid->setHorizontalHeaderItem(n, h);
  return n + 1;
}

// A column without a header item is skipped. vbalGrid_Order reads this value back; a column where
// it was not set reads as 0, which is Text.
void SetListGridSortType(QTableWidget* grid, int column, GridSortType type) {
  if (QTableWidgetItem* h = grid->horizontalHeaderItem(column - 1)) h->setData(kGridSortTypeRole, int(type));
}

// A column not sorted yet and one last sorted ascending both give "", and for both the next sort
// is descending.
std::string ListGridColumnTag(QTableWidget* grid, int column) {
  const QTableWidgetItem* h = grid ? grid->horizontalHeaderItem(column - 1) : nullptr;
  return h ? S(h->data(kGridTagRole).toString()) : "";
}

}  // namespace ui

namespace {

using ui::GridCell;

// A column named by its number or its key; -1 when none.  `zeroIsNone`
// also turns the number 0 into -1.
int NamedColumn(QTableWidget* grid, const std::string& name, bool zeroIsNone) {
  int c;
  // The number reading comes first, so a column whose key is "2" is not reached by that key here;
  // "2" means the second column.
  if (auto n = ui::grid::AsNumber(name)) {
    // The clamp keeps the value within int. A large number is passed on as it is, and whether the
    // column exists is for the caller to check.
    c = static_cast<int>(std::clamp<long long>(*n, -1, 1LL << 30));
  } else {
    c = AddsGrid::vbalGrid_BuscaColumnIdx(grid, name);
  }
  return (zeroIsNone && c == 0) ? -1 : c;
}

bool ValidColumn(QTableWidget* grid, int c) { return c >= 1 && c <= grid->columnCount(); }

// Text of the cell at a 1-based row and column; "" outside the grid.
std::string Cell(QTableWidget* grid, int row, int column) { return GridCell(grid, row - 1, column - 1); }

// Unlike AsNumber this rejects nothing: "1,5" gives 1.5, "12 km" gives 12, and a text strtod
// cannot read counts as 0.
double Number(const std::string& s) {
  std::string t = s;
  std::replace(t.begin(), t.end(), ',', '.');
  return std::strtod(t.c_str(), nullptr);
}

}  // namespace

int AddsGrid::vbalGrid_BuscaColumnIdx(QTableWidget* grid, const std::string& title) {
  if (!grid) return -1;
  // Column keys, like the keys of a collection, ignore case.
  for (int c = 0; c < grid->columnCount(); ++c) {
    const QTableWidgetItem* h = grid->horizontalHeaderItem(c);
    // The isValid test keeps a column that has a header but no key from matching an empty title.
    if (h && h->data(ui::kGridKeyRole).isValid() &&
        win1252::EqualsNoCase(ui::S(h->data(ui::kGridKeyRole).toString()), title))
      return c + 1;
  }
  return -1;
}

int AddsGrid::vbalGrid_BuscaRowIdx(QTableWidget* grid, const std::string& titleOfKey,
                                   const std::string& key) {
  if (!grid || key.empty()) return -1;
  const int col = NamedColumn(grid, titleOfKey, false);
  // Also turns away column 0, which is why NamedColumn is not asked to do it above.
  if (!ValidColumn(grid, col)) return -1;
  for (int r = 1; r <= grid->rowCount(); ++r)
    if (Cell(grid, r, col) == key) return r;
  return 0;
}

std::string AddsGrid::vbalGrid_Lee(QTableWidget* grid, const std::string& titleOfKey, const std::string& key,
                                   const std::string& columnKey) {
  if (!grid) return "";
  const int keyCol = NamedColumn(grid, titleOfKey, true);
  const int valCol = NamedColumn(grid, columnKey, true);
  if (keyCol < 0 || valCol < 0) return "";
  // The column is already resolved; passed as text, "2" reads back as the number 2, so no second
  // search by key takes place.
  const int row = vbalGrid_BuscaRowIdx(grid, std::to_string(keyCol), key);
  // Both 0 (no such row) and -1 (no such column, or an empty key) end as "".
  return row > 0 ? Cell(grid, row, valCol) : "";
}

std::optional<int> AddsGrid::vbalGrid_Escribe(QTableWidget* grid, const std::string& titleOfKey,
                                              const std::string& key, const std::string& columnKey,
                                              const std::string& newvalue, bool create,
                                              std::optional<int> currRow) {
  if (!grid) return -1;
  int keyCol = NamedColumn(grid, titleOfKey, true);
  if (keyCol < 0 && !titleOfKey.empty()) keyCol = ui::ListGridAddColumn(grid, titleOfKey, titleOfKey);
  // Resolved after the key column may have been added, so a new name given for both ends as one
  // column.
  int valCol = NamedColumn(grid, columnKey, true);
  if (valCol < 0 && !columnKey.empty()) valCol = ui::ListGridAddColumn(grid, columnKey, columnKey);
  if (key.empty()) return std::nullopt;

  int row;
  // A given row wins over the key: the key is not searched for, and the key cell is not rewritten.
  if (currRow && *currRow > 0) {
    row = *currRow;
  } else if (grid->rowCount() > 0) {
    // Without a key column this passes "-1", which no grid has, so the search returns -1 and the
    // row counts as missing.
    row = vbalGrid_BuscaRowIdx(grid, std::to_string(keyCol), key);
  } else {
    row = -1;
  }
  if (row > 0) {
    if (valCol > 0 && Cell(grid, row, valCol) != newvalue)
      ui::grid::SetCell(grid, row - 1, valCol - 1, newvalue);
  } else if (create) {
    grid->insertRow(grid->rowCount());
    // Counted after the insertion, the row total is also the new row's number from 1.
    row = grid->rowCount();
    pump::ProcessEvents();
    if (keyCol > 0) ui::grid::SetCell(grid, row - 1, keyCol - 1, key);
    if (valCol > 0) ui::grid::SetCell(grid, row - 1, valCol - 1, newvalue);
  } else {
    row = -1;
  }
  pump::ProcessEvents();
  return row;
}

void AddsGrid::vbalGrid_Order(QTableWidget* grid, const std::string& sortColumn) {
  if (!grid) return;
  // Searches by key only, so "2" does not mean the second column here.
  const int col = vbalGrid_BuscaColumnIdx(grid, sortColumn);
  // A column the grid does not know leaves no sort key: nothing moves.
  if (col < 1) return;
  // Not null: the search above matches only columns that have a header item.
  QTableWidgetItem* h = grid->horizontalHeaderItem(col - 1);
  // The tag belongs to this column alone. Empty means descending now and "DESC" stored; the next
  // call finds "DESC", sorts ascending and clears it.
  const bool descending = h->data(ui::kGridTagRole).toString().isEmpty();
  h->setData(ui::kGridTagRole, descending ? QStringLiteral("DESC") : QString());
  const auto type = static_cast<ui::GridSortType>(h->data(ui::kGridSortTypeRole).toInt());

  std::function<bool(const std::string&, const std::string&)> less;
  switch (type) {
    case ui::GridSortType::Numeric:
      less = [](const std::string& a, const std::string& b) { return Number(a) < Number(b); };
      break;
    case ui::GridSortType::TextNoCase:
      less = [](const std::string& a, const std::string& b) { return win1252::CompareNoCase(a, b) < 0; };
      break;
    default:
      less = [](const std::string& a, const std::string& b) { return a < b; };
      break;
  }
  std::function<bool(const std::string&, const std::string&)> order = less;
  // Swapping the arguments keeps equal texts equal, so the stable sort leaves them in their order.
  // Negating the result would call two equal texts less than each other, which std::stable_sort
  // does not allow.
  if (descending) order = [less](const std::string& a, const std::string& b) { return less(b, a); };
  ui::grid::BusyPointer busy;
  ui::grid::SortRows(grid, col - 1, order);
}
