#pragma once
// What the two grid families share: cell access, the busy pointer, moving
// whole rows into a new order, and column names that read as numbers.
#include <QTableWidget>
#include <functional>
#include <optional>
#include <string>

namespace ui::grid {

void SetCell(QTableWidget* grid, int row, int column, const std::string& text);
// Column caption, 0-based; "" when the column has no header item.
std::string Caption(QTableWidget* grid, int column);

// The hourglass while alive.
class BusyPointer {
 public:
  BusyPointer();
  ~BusyPointer();
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

// Stable sort of all rows by `less` on the texts of `column` (0-based);
// the rows move with all their items.  Repainting stops meanwhile.
void SortRows(QTableWidget* grid, int column,
              const std::function<bool(const std::string&, const std::string&)>& less);

// The whole number a column name stands for, when it reads as a number
// (blanks around it allowed, a decimal part rounded).
std::optional<long long> AsNumber(const std::string& text);

}  // namespace ui::grid
