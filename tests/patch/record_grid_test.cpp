/*
 * Checks the grid's size rules and its cell storage without any window. The row count stays at 1
 * or more and above the number of fixed rows, which give way when it is lowered. Cells are
 * addressed by column, then row, both from 0, and text lives only as long as its row does.
 */
#include "patch/record_grid.h"

#include <gtest/gtest.h>

TEST(RecordGrid, StartsAsTheWindowCreatesIt) {
  RecordGrid grid;
  EXPECT_EQ(grid.ColumnCount(), 5);
  EXPECT_EQ(grid.RowCount(), 5);
  EXPECT_EQ(grid.FixedColumns(), 1);
  EXPECT_EQ(grid.FixedRows(), 1);
  EXPECT_EQ(grid.Cell(4, 4), "");
}

TEST(RecordGrid, RowCountNeverFallsBelowOne) {
  RecordGrid grid;
  for (int rows : {0, -1, -100}) {
    grid.SetRowCount(rows);
    EXPECT_EQ(grid.RowCount(), 1) << rows;
  }
}

// Fixed rows drop to one less than the row count when they no longer fit: 4 rows keep all 3, 3
// rows leave 2, and 1 row leaves none.
TEST(RecordGrid, RowCountNotAboveFixedRowsLowersThem) {
  RecordGrid grid(5, 5, 1, 3);
  grid.SetRowCount(4);
  EXPECT_EQ(grid.FixedRows(), 3);
  grid.SetRowCount(3);
  EXPECT_EQ(grid.FixedRows(), 2);
  grid.SetRowCount(1);
  EXPECT_EQ(grid.FixedRows(), 0);
  // Raising the count again leaves the fixed rows where they are.
  grid.SetRowCount(10);
  EXPECT_EQ(grid.FixedRows(), 0);
}

TEST(RecordGrid, CellsOutsideTheGridIgnoreWritesAndReadEmpty) {
  RecordGrid grid;
  grid.SetRowCount(2);
  // With 5 columns and 2 rows, column 5 and row 2 are the first positions outside.
  const struct {
    int column;
    int row;
  } outside[] = {{5, 0}, {-1, 0}, {0, 2}, {0, -1}, {100, 100}};
  for (const auto& cell : outside) {
    grid.SetCell(cell.column, cell.row, "x");
    EXPECT_EQ(grid.Cell(cell.column, cell.row), "") << cell.column << "," << cell.row;
  }
  // Nothing spilled into the cells that exist.
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 5; ++column) EXPECT_EQ(grid.Cell(column, row), "");
}

TEST(RecordGrid, LoweringDropsLastRowsWithTheirCellsAndRaisingAddsEmptyRows) {
  RecordGrid grid;
  grid.SetRowCount(3);
  grid.SetCell(3, 0, "Execute");
  grid.SetCell(3, 2, "Execute");
  grid.SetRowCount(2);
  EXPECT_EQ(grid.Cell(3, 2), "");
  grid.SetRowCount(3);
  EXPECT_EQ(grid.Cell(3, 2), "") << "a dropped row comes back empty";
  EXPECT_EQ(grid.Cell(3, 0), "Execute");
}
