// Both grid families on one real QTableWidget each.
#include <gtest/gtest.h>

#include <QTableWidget>

#include "ui_helpers/adds.h"
#include "ui_helpers/base/ui_text.h"
#include "ui_helpers/grid/adds_grid.h"

namespace {

using G = AddsGrid;

// A data grid with captions and rows of cells.
void FillData(QTableWidget& g, const std::vector<std::string>& captions,
              const std::vector<std::vector<std::string>>& rows) {
  // The column count is set before the headers and the row count before the cells, because an item
  // can only be placed inside the grid's bounds.
  g.setColumnCount(static_cast<int>(captions.size()));
  for (size_t c = 0; c < captions.size(); ++c)
    g.setHorizontalHeaderItem(static_cast<int>(c), new QTableWidgetItem(ui::Q(captions[c])));
  g.setRowCount(static_cast<int>(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      g.setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(ui::Q(rows[r][c])));
}

// The column's texts from top to bottom, 0-based; a cell without an item shows up as "".
std::vector<std::string> Column(QTableWidget& g, int c) {
  std::vector<std::string> v;
  for (int r = 0; r < g.rowCount(); ++r) v.push_back(ui::GridCell(&g, r, c));
  return v;
}

// A column without a header item counts as "", the same rule the data grid's own caption lookup
// follows.
std::vector<std::string> Captions(QTableWidget& g) {
  std::vector<std::string> v;
  for (int c = 0; c < g.columnCount(); ++c)
    v.push_back(g.horizontalHeaderItem(c) ? ui::S(g.horizontalHeaderItem(c)->text()) : "");
  return v;
}

TEST(DataGrid, LookupsByCaptionAndKey) {
  QTableWidget g;
  // Zona appears twice as a caption and M2 twice as a key, so the cases show that the leftmost
  // column and the topmost row are taken.
  FillData(g, {"Movil", "Zona", "Demora", "Zona"},
           {{"M1", "Norte", "00:10", "x"}, {"M2", "Sur", "00:20", "y"}, {"M2", "Centro", "00:30", "z"}});
  struct Case {
    std::string key, find, column, value;
    int row;
  } cases[] = {
      {"Movil", "M1", "Zona", "Norte", 0},
      {"Movil", "M2", "Demora", "00:20", 1},  // the first of two rows with the key
      {"Zona", "Centro", "Movil", "M2", 2},
      {"Movil", "m1", "Zona", "", -1},  // case counts
      {"Movil", "M9", "Zona", "", -1},
      {"Nada", "M1", "Zona", "", -1},
      {"Movil", "M1", "Nada", "", 0},
  };
  // Each case runs the row search and the read with the same key. The last one finds row 0 and
  // still reads "", because only the value column is missing.
  for (const auto& c : cases) {
    EXPECT_EQ(G::SheridanGrid_BuscaRowIdx(&g, c.key, c.find), c.row) << c.key << "/" << c.find;
    EXPECT_EQ(G::SheridanGrid_Lee(&g, c.key, c.find, c.column), c.value) << c.key << "/" << c.find;
  }
  EXPECT_EQ(G::SheridanGrid_BuscaColumnIdx(&g, "Zona"), 1);
  EXPECT_EQ(G::SheridanGrid_BuscaColumnIdx(&g, "zona"), -1);
  // The read leaves the current cell on the row it stopped at.
  G::SheridanGrid_Lee(&g, "Movil", "M2", "Zona");
  EXPECT_EQ(g.currentRow(), 1);
  G::SheridanGrid_Lee(&g, "Movil", "M7", "Zona");
  // M7 is not there, so the current cell ends on the last row, index 2.
  EXPECT_EQ(g.currentRow(), 2);
}

TEST(DataGrid, EmptyGrid) {
  QTableWidget g;
  FillData(g, {"Movil", "Zona"}, {});
  EXPECT_EQ(G::SheridanGrid_Lee(&g, "Movil", "M1", "Zona"), "");
  EXPECT_EQ(G::SheridanGrid_BuscaRowIdx(&g, "Movil", "M1"), -1);
  // Both columns exist, so the call returns false with nothing added.
  EXPECT_FALSE(G::SheridanGrid_Escribe(&g, "Movil", "M1", "Zona", "Norte"));
  EXPECT_EQ(g.rowCount(), 0);
  // The same call with creation asked for adds the row and fills both the key and the value cell.
  EXPECT_TRUE(G::SheridanGrid_Escribe(&g, "Movil", "M1", "Zona", "Norte", true));
  ASSERT_EQ(g.rowCount(), 1);
  EXPECT_EQ(Column(g, 0), std::vector<std::string>{"M1"});
  EXPECT_EQ(Column(g, 1), std::vector<std::string>{"Norte"});
}

TEST(DataGrid, WriteFindsTheRowOrAddsColumnsAndRows) {
  QTableWidget g;
  FillData(g, {"Otra"}, {{"a"}});
  // Row 0 is made current so that the check further down can see whether the write moved it.
  g.setCurrentCell(0, 0);
  // Neither column: both are added at the end, key column first, then the row.
  EXPECT_TRUE(G::SheridanGrid_Escribe(&g, "Movil", "M1", "Zona", "Norte", true));
  EXPECT_EQ(Captions(g), (std::vector<std::string>{"Otra", "Movil", "Zona"}));
  EXPECT_EQ(g.rowCount(), 2);
  EXPECT_EQ(ui::GridCell(&g, 1, 1), "M1");
  EXPECT_EQ(ui::GridCell(&g, 1, 2), "Norte");
  // The write went to row 1, yet the current row is still 0.
  EXPECT_EQ(g.currentRow(), 0);
  // The row now exists: it is written in place.
  EXPECT_TRUE(G::SheridanGrid_Escribe(&g, "Movil", "M1", "Zona", "Sur"));
  EXPECT_EQ(g.rowCount(), 2);
  EXPECT_EQ(ui::GridCell(&g, 1, 2), "Sur");
  // An empty key only adds the columns.
  EXPECT_TRUE(G::SheridanGrid_Escribe(&g, "Movil", "", "Demora", "9", true));
  // Only Demora is new. Creation was asked for, but an empty key returns before a row is searched
  // or added.
  EXPECT_EQ(Captions(g).back(), "Demora");
  EXPECT_EQ(g.rowCount(), 2);
  // One caption as key and value: one column serves as both.
  EXPECT_TRUE(G::SheridanGrid_Escribe(&g, "Clave", "K", "Clave", "V", true));
  EXPECT_EQ(Captions(g).back(), "Clave");
  // The lookup returns the leftmost match, so finding the last column means that just one Clave
  // was added.
  EXPECT_EQ(G::SheridanGrid_BuscaColumnIdx(&g, "Clave"), g.columnCount() - 1);
  // The key K is written first and V then replaces it in the same cell.
  EXPECT_EQ(ui::GridCell(&g, 2, g.columnCount() - 1), "V");
}

TEST(DataGrid, EmptyKeyTitleAddsAValueRowEachTime) {
  QTableWidget g;
  // No columns and no rows: the empty key title finds no column and adds none, while Zona becomes
  // column 0.
  FillData(g, {}, {});
  EXPECT_TRUE(G::SheridanGrid_Escribe(&g, "", "K", "Zona", "Norte", true));
  EXPECT_TRUE(G::SheridanGrid_Escribe(&g, "", "K", "Zona", "Sur", true));
  EXPECT_EQ(Captions(g), std::vector<std::string>{"Zona"});
  // K is stored nowhere, so the second call cannot find the first row and appends another.
  EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"Norte", "Sur"}));
  // The search fails here as well, and without creation that gives false.
  EXPECT_FALSE(G::SheridanGrid_Escribe(&g, "", "K", "Zona", "Este"));
}

TEST(DataGrid, SortIsStableAscendingByByteCodes) {
  QTableWidget g;
  // Orden numbers the rows as they start, so after the sort it shows where each row went and
  // whether the two B rows kept their order.
  FillData(g, {"Clave", "Orden"}, {{"b", "1"}, {"B", "2"}, {"10", "3"}, {"9", "4"}, {"a", "5"}, {"B", "6"}});
  g.item(4, 1)->setData(Qt::UserRole, 42);  // rows move with their items
  G::SheridanGrid_Order(&g, "Clave");
  // The first bytes decide: 1 is 0x31, 9 is 0x39, B is 0x42, a is 0x61 and b is 0x62.
  EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"10", "9", "B", "B", "a", "b"}));
  // The B rows come out as 2 and then 6, their starting order.
  EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"3", "4", "2", "6", "5", "1"}));
  // The row with "a" belongs at index 4 after the sort too, so the mark is read at the same
  // position.
  EXPECT_EQ(g.item(4, 1)->data(Qt::UserRole).toInt(), 42);
  EXPECT_EQ(g.property("FieldSeparator").toString(), "\t");
  EXPECT_EQ(g.property("FieldDelimiter").toString(), ",");
  // By number; a negative number is column 0.
  G::SheridanGrid_Order(&g, 1);
  EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  G::SheridanGrid_Order(&g, -3);
  // -3 is raised to 0, so the grid is sorted by Clave again and "10" leads.
  EXPECT_EQ(Column(g, 0).front(), "10");
}

TEST(DataGrid, SortEdgeCases) {
  QTableWidget one;
  FillData(one, {"Solo"}, {{"c"}, {"a"}, {"b"}});
  G::SheridanGrid_Order(&one, 5);  // one column: sorted by it whatever the number
  EXPECT_EQ(Column(one, 0), (std::vector<std::string>{"a", "b", "c"}));

  QTableWidget g;
  FillData(g, {"A", "B"}, {{"z", "1"}, {"y", "2"}});
  // Not a number and not a caption, so the sort returns early; the separator property is already
  // set by then.
  G::SheridanGrid_Order(&g, "Nada");
  EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"z", "y"}));
  EXPECT_EQ(g.property("FieldSeparator").toString(), "\t");
  G::SheridanGrid_Order(&g, 7);  // no such column: nothing moves
  EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"z", "y"}));
}

TEST(DataGrid, CountsAreNotCutTo16Bits) {
  QTableWidget g;
  FillData(g, {"N"}, {});
  // Above 32767, the largest signed 16-bit value.
  const int rows = 40000;
  g.setRowCount(rows);
  // The values run backwards from 40000 to 00001. The padding to five digits makes byte order
  // agree with numeric order.
  for (int r = 0; r < rows; ++r)
    g.setItem(r, 0, new QTableWidgetItem(QString::number(rows - r).rightJustified(5, '0')));
  G::SheridanGrid_Order(&g, 0);
  EXPECT_EQ(ui::GridCell(&g, 0, 0), "00001");
  EXPECT_EQ(ui::GridCell(&g, rows - 1, 0), "40000");
  // Once sorted, value v sits in row v - 1, so 39000 is in row 38999.
  EXPECT_EQ(G::SheridanGrid_BuscaRowIdx(&g, "N", "39000"), 38999);
}

// A list grid with keyed columns.
void FillList(QTableWidget& g, const std::vector<std::string>& keys,
              const std::vector<std::vector<std::string>>& rows) {
  // The header text differs from the key, so a lookup that used the visible text would show.
  for (const auto& k : keys) ui::ListGridAddColumn(&g, k, "Cabecera " + k);
  g.setRowCount(static_cast<int>(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      g.setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(ui::Q(rows[r][c])));
}

TEST(ListGrid, LookupsByKeyOrNumberFromOne) {
  QTableWidget g;
  FillList(g, {"host", "estado"}, {{"10.1.1.1", "OK"}, {"10.1.1.2", "Caido"}, {"10.1.1.2", "OK"}});
  EXPECT_EQ(G::vbalGrid_BuscaColumnIdx(&g, "estado"), 2);
  // Keys ignore case here, while data grid captions do not.
  EXPECT_EQ(G::vbalGrid_BuscaColumnIdx(&g, "ESTADO"), 2);
  EXPECT_EQ(G::vbalGrid_BuscaColumnIdx(&g, "Cabecera host"), -1);
  struct Case {
    std::string key, find, column, value;
    int row;
  } cases[] = {
      {"host", "10.1.1.1", "estado", "OK", 1}, {"host", "10.1.1.2", "estado", "Caido", 2},
      {"1", "10.1.1.2", "2", "Caido", 2},  // numbers are column numbers
      {" 1 ", "10.1.1.1", "estado", "OK", 1},  {"host", "10.1.1.9", "estado", "", 0},
      {"host", "", "estado", "", -1},          {"nada", "10.1.1.1", "estado", "", -1},
      {"0", "10.1.1.1", "estado", "", -1},  // column 0 names none
      {"9", "10.1.1.1", "estado", "", -1},
  };
  // The row search tells its failures apart, 0 for a missing key and -1 for an empty key or an
  // unknown column; the read gives "" for both.
  for (const auto& c : cases) {
    EXPECT_EQ(G::vbalGrid_BuscaRowIdx(&g, c.key, c.find), c.row) << c.key << "/" << c.find;
    EXPECT_EQ(G::vbalGrid_Lee(&g, c.key, c.find, c.column), c.value) << c.key << "/" << c.find;
  }
}

TEST(ListGrid, WriteAddsColumnsAndRowsAndHonoursTheGivenRow) {
  QTableWidget g;
  // The grid starts without columns or rows, and without creation the result is -1.
  EXPECT_EQ(G::vbalGrid_Escribe(&g, "host", "h1", "estado", "OK"), -1);
  EXPECT_EQ(g.columnCount(), 2);  // the columns are added even so
  EXPECT_EQ(G::vbalGrid_BuscaColumnIdx(&g, "host"), 1);
  EXPECT_EQ(G::vbalGrid_Escribe(&g, "host", "h1", "estado", "OK", true), 1);
  EXPECT_EQ(G::vbalGrid_Escribe(&g, "host", "h2", "estado", "Caido", true), 2);
  // h1 is found in row 1 and overwritten, with no need for the creation flag.
  EXPECT_EQ(G::vbalGrid_Escribe(&g, "host", "h1", "estado", "Lento"), 1);
  EXPECT_EQ(G::vbalGrid_Lee(&g, "host", "h1", "estado"), "Lento");
  // An empty key gives no value at all, which differs from the -1 of a missing row, and no row is
  // added despite the flag.
  EXPECT_EQ(G::vbalGrid_Escribe(&g, "host", "", "estado", "x", true), std::nullopt);
  // A given row is written without a search; 0 searches.
  EXPECT_EQ(G::vbalGrid_Escribe(&g, "host", "h1", "estado", "Dado", false, 2), 2);
  // GridCell counts from 0, so (1, 1) is row 2, column 2 of the list grid. The key h1 stands in
  // row 1, but the given row decided.
  EXPECT_EQ(ui::GridCell(&g, 1, 1), "Dado");
  EXPECT_EQ(G::vbalGrid_Escribe(&g, "host", "h1", "estado", "Buscado", false, 0), 1);
  EXPECT_EQ(ui::GridCell(&g, 0, 1), "Buscado");
  // Neither of the writes with a given row added one.
  EXPECT_EQ(g.rowCount(), 2);
}

TEST(ListGrid, SortTogglesItsDirection) {
  QTableWidget g;
  FillList(g, {"zona", "demora"}, {{"Norte", "10"}, {"Sur", "9"}, {"Centro", "100"}, {"Este", "9"}});
  // As texts "9" would rank above "100"; the numeric type compares 9 with 100.
  ui::SetListGridSortType(&g, 2, ui::GridSortType::Numeric);
  EXPECT_EQ(ui::ListGridColumnTag(&g, 2), "");
  G::vbalGrid_Order(&g, "demora");
  EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"100", "10", "9", "9"}));
  // Sur and Este both hold 9, and Sur came first at the start.
  EXPECT_EQ(Column(g, 0)[2], "Sur");  // equal values keep their order
  EXPECT_EQ(ui::ListGridColumnTag(&g, 2), "DESC");
  G::vbalGrid_Order(&g, "demora");
  // The second call finds "DESC" in the tag and turns the order round.
  EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"9", "9", "10", "100"}));
  EXPECT_EQ(ui::ListGridColumnTag(&g, 2), "");
  // Text columns by byte codes; a key the grid lacks moves nothing.
  G::vbalGrid_Order(&g, "zona");
  // The tag of zona is still empty whatever was done to demora, so its first sort is descending.
  EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"Sur", "Norte", "Este", "Centro"}));
  // Sorting looks for a key, and no column has the key "2", although the lookups above accept it
  // as a number.
  G::vbalGrid_Order(&g, "2");
  EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"Sur", "Norte", "Este", "Centro"}));
}

TEST(Grid, SharedInstanceReachesBothFamilies) {
  QTableWidget g;
  // The data grid write creates columns A and B with captions only; the header items carry no
  // list-grid key.
  EXPECT_TRUE(Adds::SheridanGrid_Escribe(&g, "A", "1", "B", "x", true));
  EXPECT_EQ(Adds::vbalGrid_BuscaColumnIdx(&g, "A"), -1);  // captions are no keys
}

}  // namespace
