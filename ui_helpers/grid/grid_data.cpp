// The data grid's members and the helpers both grid families use.
#include "ui_helpers/grid/grid_data.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/base/event_pump.h"
#include "core/base/text_tools.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/grid/adds_grid.h"

namespace ui {

// A null grid and a cell without an item both give "", so a caller cannot tell a missing cell from
// an empty one. FindRow inherits this: an empty key matches the first row whose key cell is blank
// or missing.
std::string GridCell(QTableWidget* grid, int row, int column) {
  if (!grid) return "";
  const QTableWidgetItem* it = grid->item(row, column);
  return it ? S(it->text()) : "";
}

namespace grid {

// A position outside the grid is ignored and the caller gets no sign of it. The grid itself must
// not be null.
void SetCell(QTableWidget* grid, int row, int column, const std::string& text) {
  if (row < 0 || column < 0 || row >= grid->rowCount() || column >= grid->columnCount()) return;
  if (QTableWidgetItem* it = grid->item(row, column)) {
    // Only the text changes, so other data and formatting held by the item stay.
    it->setText(Q(text));
  } else {
    grid->setItem(row, column, new QTableWidgetItem(Q(text)));
  }
}

// A column without a header item has the caption "", so a search for an empty title stops at the
// first such column.
std::string Caption(QTableWidget* grid, int column) {
  const QTableWidgetItem* h = grid->horizontalHeaderItem(column);
  return h ? S(h->text()) : "";
}

BusyPointer::BusyPointer() {
  // Override cursors need a GUI application; with none, or with only a core application, this
  // object does nothing.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyPointer::~BusyPointer() {
  // Override cursors form a stack, so each one set needs its own restore.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::restoreOverrideCursor();
}

// Sorts pairs of key text and old row number first, then moves the items to match. For the keys b,
// a, c the sorted pairs are (a,1), (b,0), (c,2), so new row 0 receives the items of old row 1.
void SortRows(QTableWidget* grid, int column,
              const std::function<bool(const std::string&, const std::string&)>& less) {
  const int rows = grid->rowCount(), cols = grid->columnCount();
  if (rows < 2 || column < 0 || column >= cols) return;
  std::vector<std::pair<std::string, int>> keys;
  keys.reserve(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) keys.emplace_back(GridCell(grid, r, column), r);
  std::stable_sort(keys.begin(), keys.end(),
                   [&](const auto& a, const auto& b) { return less(a.first, b.first); });

  // With sorting enabled the table could move a row as soon as setItem fills its sort cell, and
  // later items would land in the wrong row.
  const bool sorting = grid->isSortingEnabled();
  grid->setSortingEnabled(false);
  grid->setUpdatesEnabled(false);
  // Take every row's items out, then put them back in the new order.
  std::vector<std::vector<QTableWidgetItem*>> taken(static_cast<size_t>(rows));
  // takeItem hands ownership to this function and empties the cell. All rows are emptied before
  // the first is filled, because setItem deletes an item it replaces.
  for (int r = 0; r < rows; ++r) {
    auto& row = taken[static_cast<size_t>(r)];
    row.reserve(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c) row.push_back(grid->takeItem(r, c));
  }
  for (int r = 0; r < rows; ++r) {
    auto& row = taken[static_cast<size_t>(keys[static_cast<size_t>(r)].second)];
    // A null entry was a cell without an item; its target is already empty and stays so.
    for (int c = 0; c < cols; ++c)
      if (row[static_cast<size_t>(c)]) grid->setItem(r, c, row[static_cast<size_t>(c)]);
    if (r % 512 == 511) pump::ProcessEvents();
  }
  grid->setUpdatesEnabled(true);
  grid->setSortingEnabled(sorting);
}

// Accepts a sign, digits and at most one decimal mark, comma or point, so "1.2.3", "1e5" and "-"
// do not count as numbers.
std::optional<long long> AsNumber(const std::string& text) {
  std::string t = tools::TrimBlanks(text);
  if (t.empty()) return std::nullopt;
  std::replace(t.begin(), t.end(), ',', '.');
  size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  bool digit = false, point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      digit = true;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  // Under the default rounding mode a half goes to the even neighbour: 2.5 becomes 2 and 3.5
  // becomes 4.
  return static_cast<long long>(std::nearbyint(std::strtod(t.c_str(), nullptr)));
}

}  // namespace grid
}  // namespace ui

namespace {

using ui::GridCell;
using ui::grid::Caption;
using ui::grid::SetCell;

int AddCaptionedColumn(QTableWidget* grid, const std::string& caption) {
  const int n = grid->columnCount();
  grid->insertColumn(n);
  auto* h = new QTableWidgetItem(ui::Q(caption));
  h->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  grid->setHorizontalHeaderItem(n, h);
  return n;
}

// Returns the first match from the top. A column of -1 simply finds no row.
int FindRow(QTableWidget* grid, int keyColumn, const std::string& key) {
  if (keyColumn < 0) return -1;
  for (int i = 0; i < grid->rowCount(); ++i)
    if (GridCell(grid, i, keyColumn) == key) return i;
  return -1;
}

// Byte codes compared one by one: digits before capitals before small
// letters, "10" before "9".
bool ByteLess(const std::string& a, const std::string& b) {
  // Plain char may be signed; without the casts, bytes from 0x80 up could sort before the ASCII
  // letters.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

}  // namespace

int AddsGrid::SheridanGrid_BuscaColumnIdx(QTableWidget* grid, const std::string& title) {
  if (!grid) return -1;
  for (int n = 0; n < grid->columnCount(); ++n)
    if (Caption(grid, n) == title) return n;
  return -1;
}

int AddsGrid::SheridanGrid_BuscaRowIdx(QTableWidget* grid, const std::string& titleOfKey,
                                       const std::string& key) {
  if (!grid) return -1;
  return FindRow(grid, SheridanGrid_BuscaColumnIdx(grid, titleOfKey), key);
}

std::string AddsGrid::SheridanGrid_Lee(QTableWidget* grid, const std::string& titleOfKey,
                                       const std::string& key, const std::string& columnKey) {
  if (!grid) return "";
  const int keyCol = SheridanGrid_BuscaColumnIdx(grid, titleOfKey);
  const int valCol = SheridanGrid_BuscaColumnIdx(grid, columnKey);
  // When this returns, the current cell has not been moved.
  if (keyCol < 0 || valCol < 0 || grid->rowCount() == 0) return "";
  int row = FindRow(grid, keyCol, key);
  // A failed search has passed every row, so it stops on the last one.
  grid->setCurrentCell(row >= 0 ? row : grid->rowCount() - 1, keyCol);
  return row >= 0 ? GridCell(grid, row, valCol) : "";
}

bool AddsGrid::SheridanGrid_Escribe(QTableWidget* grid, const std::string& titleOfKey, const std::string& key,
                                    const std::string& columnKey, const std::string& newvalue, bool create) {
  if (!grid) return false;
  int keyCol = SheridanGrid_BuscaColumnIdx(grid, titleOfKey);
  // With an empty title keyCol can stay -1; then no row matches, and each creating call appends a
  // row that does not hold its key.
  if (keyCol < 0 && !titleOfKey.empty()) keyCol = AddCaptionedColumn(grid, titleOfKey);
  // Looked up after the key column, so one caption serves as both.
  int valCol = SheridanGrid_BuscaColumnIdx(grid, columnKey);
  if (valCol < 0 && !columnKey.empty()) valCol = AddCaptionedColumn(grid, columnKey);
  if (key.empty()) return true;

  const int current = grid->currentRow();
  int row = FindRow(grid, keyCol, key);
  if (row < 0) {
    if (!create) return false;
    row = grid->rowCount();
    grid->insertRow(row);
    pump::ProcessEvents();
    if (keyCol >= 0) SetCell(grid, row, keyCol, key);
    // Without a key column, the new row has no item yet and there is nothing to scroll to.
    if (QTableWidgetItem* it = grid->item(row, std::max(keyCol, 0))) grid->scrollToItem(it);
  }
  // An equal text is not written again, so the table signals no change.
  if (valCol >= 0 && GridCell(grid, row, valCol) != newvalue) SetCell(grid, row, valCol, newvalue);
  if (grid->currentRow() != current && current >= 0) grid->setCurrentCell(current, grid->currentColumn());
  pump::ProcessEvents();
  return true;
}

void AddsGrid::SheridanGrid_Order(QTableWidget* grid, int column) {
  // Going through text gives both overloads one set of rules: -3 becomes "-3", reads as a number
  // and ends as column 0.
  SheridanGrid_Order(grid, std::to_string(column));
}

void AddsGrid::SheridanGrid_Order(QTableWidget* grid, const std::string& sortColumn) {
  if (!grid) return;
  // Set before the column is looked up, so the grid carries both properties even when nothing is
  // sorted.
  grid->setProperty("FieldSeparator", QStringLiteral("\t"));
  grid->setProperty("FieldDelimiter", QStringLiteral(","));
  long long column;
  // A text that reads as a number is a position, so a column captioned "10" cannot be chosen by
  // that caption here.
  if (auto n = ui::grid::AsNumber(sortColumn)) {
    column = std::max(*n, 0LL);
  } else {
    column = SheridanGrid_BuscaColumnIdx(grid, sortColumn);
    if (column < 0) return;
  }
  if (grid->columnCount() < 2) column = 0;
  // Checked as long long, so the cast to int below cannot overflow. A grid without columns leaves
  // here too.
  if (column >= grid->columnCount()) return;
  ui::grid::BusyPointer busy;
  ui::grid::SortRows(grid, static_cast<int>(column), ByteLess);
}
