#pragma once
// RecordGrid: the string grid that lists one payload record per row. The
// window holds one, hidden and never shown; the handlers read and write it
// through PatchWindow. Only the string-grid rules the handlers rely on are
// modelled here:
// - a cell holds text; a cell outside the current columns and rows reads
//   empty and ignores writes;
// - the row count is at least 1;
// - setting the row count to a value not above the fixed rows lowers the
//   fixed rows to the new count - 1;
// - raising the row count appends empty rows, lowering it drops the last
//   rows with their cells.

#include <string>
#include <vector>

// Each row's action cell, and the text in it that lets the record's bytes
// be written ("Patch!" reads it for every record).
inline constexpr int kActionColumn = 3;
inline constexpr char kExecute[] = "Execute";

class RecordGrid {
 public:
  // As the window creates it: 5 columns, 5 rows, 1 fixed column and row.
  RecordGrid(int columns = 5, int rows = 5, int fixedColumns = 1, int fixedRows = 1);

  int ColumnCount() const { return columns_; }
  int RowCount() const { return rows_; }
  int FixedColumns() const { return fixedColumns_; }
  int FixedRows() const { return fixedRows_; }

  void SetRowCount(int rows);
  void SetCell(int column, int row, const std::string& text);
  // Empty text outside the grid.
  const std::string& Cell(int column, int row) const;

 private:
  bool Inside(int column, int row) const;

  int columns_;
  int fixedColumns_;
  int fixedRows_;
  int rows_;
  // Row after row, columns_ cells each.
  std::vector<std::string> cells_;
};
