#pragma once
// AddsGrid: cells of a grid read, written and sorted by key.  Both grid
// kinds the programs know are one QTableWidget, seen two ways:
//  - the data grid (SheridanGrid_*): rows and columns from 0, a column
//    found by its caption (the header text);
//  - the list grid (vbalGrid_*): rows and columns from 1, a column found by
//    its key (ui::ListGridAddColumn) or by a text that reads as its number.
// Texts compare exactly (case counts).  Counts and positions are int, so
// grids of any size are handled.
#include <QTableWidget>
#include <optional>
#include <string>

namespace ui {

// Where the list grid keeps, per column, its key, its free tag and its
// sort type (in the header item).
constexpr int kGridKeyRole = Qt::UserRole + 1;
constexpr int kGridTagRole = Qt::UserRole + 2;
constexpr int kGridSortTypeRole = Qt::UserRole + 3;
enum class GridSortType { Text = 0, TextNoCase = 1, Numeric = 2 };

// Adds a list-grid column at the end with that key and header; its number
// (from 1).
int ListGridAddColumn(QTableWidget* grid, const std::string& key, const std::string& header);
void SetListGridSortType(QTableWidget* grid, int column, GridSortType type);  // column from 1
std::string ListGridColumnTag(QTableWidget* grid, int column);                // column from 1

// A cell's text ("" for an empty or missing cell), 0-based.
std::string GridCell(QTableWidget* grid, int row, int column);

}  // namespace ui

class AddsGrid {
 public:
  // --- Data grid ------------------------------------------------------------
  static int SheridanGrid_BuscaColumnIdx(QTableWidget* SheridanGrid, const std::string& TitleOfColumn);
  static int SheridanGrid_BuscaRowIdx(QTableWidget* SheridanGrid, const std::string& TitleOfKey,
                                      const std::string& KeyToFind);
  // Leaves the current cell on the row where the search stopped.
  static std::string SheridanGrid_Lee(QTableWidget* SheridanGrid, const std::string& TitleOfKey,
                                      const std::string& KeyToFind, const std::string& ColumnKey);
  // Adds missing columns at the end (key column first) and, when asked, a
  // row for a missing key.  False only when the row is missing and is not
  // to be created.
  static bool SheridanGrid_Escribe(QTableWidget* SheridanGrid, const std::string& TitleOfKey,
                                   const std::string& KeyToFind, const std::string& ColumnKey,
                                   const std::string& newvalue, bool IfNotExistCreate = false);
  // Stable ascending sort of the rows by the byte codes of one column's
  // texts; the column by number or caption.  A grid of one column sorts by
  // it.  Rows move whole, with every cell.
  static void SheridanGrid_Order(QTableWidget* In_Control, const std::string& Sort_Column);
  static void SheridanGrid_Order(QTableWidget* In_Control, int Sort_Column);

  // --- List grid ------------------------------------------------------------
  static int vbalGrid_BuscaColumnIdx(QTableWidget* vbalGrid, const std::string& TitleOfColumn);
  // A row from 1; 0 when no row holds the key; -1 for an empty key or a
  // column the grid does not have.
  static int vbalGrid_BuscaRowIdx(QTableWidget* vbalGrid, const std::string& TitleOfKey,
                                  const std::string& KeyToFind);
  static std::string vbalGrid_Lee(QTableWidget* vbalGrid, const std::string& TitleOfKey,
                                  const std::string& KeyToFind, const std::string& ColumnKey);
  // The row written; -1 when the row is missing and is not to be created;
  // no value for an empty key.  CurrRow above 0 names the row.
  static std::optional<int> vbalGrid_Escribe(QTableWidget* vbalGrid, const std::string& TitleOfKey,
                                             const std::string& KeyToFind, const std::string& ColumnKey,
                                             const std::string& newvalue, bool IfNotExistCreate = false,
                                             std::optional<int> CurrRow = std::nullopt);
  // Sorts by the keyed column, descending and ascending by turns: the
  // column's tag holds "DESC" after a descending sort and "" after an
  // ascending one.
  static void vbalGrid_Order(QTableWidget* In_Control, const std::string& Sort_Column);
};
