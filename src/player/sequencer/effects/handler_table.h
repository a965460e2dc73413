// Tables of handlers indexed by a number from the pattern (an effect, a
// sub-effect, a volume-column command). Every entry does nothing unless a
// row of the table names it, so a table reads as the list of what acts.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>

// The handler of every number that no row names.
template <typename Handler>
struct NoAction;
template <typename... Arguments>
struct NoAction<void (*)(Arguments...)> {
  static void Run(Arguments...) {}
};

template <typename Handler>
struct HandlerRow {
  size_t First;
  size_t Last;  // the row covers the numbers First..Last
  Handler Run;

  constexpr HandlerRow(size_t number, Handler run) : First(number), Last(number), Run(run) {}
  constexpr HandlerRow(size_t first, size_t last, Handler run)
      : First(first), Last(last), Run(run) {}
};

// Built at compile time: a row outside the table does not compile.
template <typename Handler, size_t Size>
constexpr std::array<Handler, Size> MakeHandlerTable(std::initializer_list<HandlerRow<Handler>> rows) {
  std::array<Handler, Size> table{};
  table.fill(NoAction<Handler>::Run);
  for (const HandlerRow<Handler>& row : rows) {
    for (size_t number = row.First; number <= row.Last; ++number) table[number] = row.Run;
  }
  return table;
}
