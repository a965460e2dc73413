/*
 * Keeps the cells in one flat vector that Cell and SetCell reach only after Inside has passed the
 * coordinates, so a stray position never becomes an index.
 */
#include "patch/record_grid.h"

#include <algorithm>

RecordGrid::RecordGrid(int columns, int rows, int fixedColumns, int fixedRows)
    : columns_(std::max(columns, 0)), fixedColumns_(fixedColumns), fixedRows_(fixedRows), rows_(0) {
  SetRowCount(rows);
}

void RecordGrid::SetRowCount(int rows) {
  rows = std::max(rows, 1);
  // A grid keeps at least one scrolling row, so the fixed rows give way.
  if (rows <= fixedRows_) fixedRows_ = rows - 1;
  rows_ = rows;
  // Surviving cells keep their place because columns_ is fixed at construction: with 5 columns,
  // column 3 of row 2 stays at index 13.
  cells_.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns_));
}

bool RecordGrid::Inside(int column, int row) const {
  return column >= 0 && column < columns_ && row >= 0 && row < rows_;
}

void RecordGrid::SetCell(int column, int row, const std::string& text) {
  if (Inside(column, row)) cells_[static_cast<std::size_t>(row) * columns_ + static_cast<std::size_t>(column)] = text;
}

// A reference into cells_ may dangle once SetRowCount resizes it.
const std::string& RecordGrid::Cell(int column, int row) const {
  static const std::string kEmpty;
  if (!Inside(column, row)) return kEmpty;
  return cells_[static_cast<std::size_t>(row) * columns_ + static_cast<std::size_t>(column)];
}
