/*
 * Implements the sorted sparse rows of the tableau. Lookups binary-search by symbol id, and two
 * rows merge in one linear pass. A 256-bit filter, indexed by the low eight bits of an id, lets
 * coefficientFor and substitute skip rows that cannot hold a symbol. Bits are set on insertion and
 * only the merge rebuilds them, so stale bits give false positives but never misses.
 */
#include "uikit/layout/row.h"

#include <algorithm>

namespace tz::layout::detail {

std::vector<Row::Cell>::iterator Row::find(Symbol symbol) {
  // Returns the first cell whose id is not below the symbol's; callers must check that cell for
  // equality.
  return std::lower_bound(cells_.begin(), cells_.end(), symbol.id,
                          [](const Cell& cell, std::uint32_t id) { return cell.symbol.id < id; });
}

std::vector<Row::Cell>::const_iterator Row::find(Symbol symbol) const {
  return std::lower_bound(cells_.begin(), cells_.end(), symbol.id,
                          [](const Cell& cell, std::uint32_t id) { return cell.symbol.id < id; });
}

void Row::insert(Symbol symbol, double coefficient) {
  auto it = find(symbol);
  if (it != cells_.end() && it->symbol == symbol) {
    it->coefficient += coefficient;
    // A coefficient that cancels to near zero drops its cell: adding -2x to 2x leaves no x.
    if (nearZero(it->coefficient)) cells_.erase(it);
  } else if (!nearZero(coefficient)) {
    cells_.insert(it, Cell{symbol, coefficient});
    mark(symbol);
  }
}

void Row::insert(const Row& other, double coefficient) {
  constant_ += other.constant_ * coefficient;
  std::vector<Cell> merged;
  merged.reserve(cells_.size() + other.cells_.size());
  // The filter is rebuilt from the merged cells, which drops the bits of cancelled symbols.
  for (auto& word : filter_) word = 0;
  auto a = cells_.begin();
  auto b = other.cells_.begin();
  while (a != cells_.end() || b != other.cells_.end()) {
    if (b == other.cells_.end() || (a != cells_.end() && a->symbol.id < b->symbol.id)) {
      mark(a->symbol);
      merged.push_back(*a++);
    } else if (a == cells_.end() || b->symbol.id < a->symbol.id) {
      mark(b->symbol);
      merged.push_back(Cell{b->symbol, b->coefficient * coefficient});
      ++b;
    } else {
      double sum = a->coefficient + b->coefficient * coefficient;
      if (!nearZero(sum)) {
        mark(a->symbol);
        merged.push_back(Cell{a->symbol, sum});
      }
      ++a;
      ++b;
    }
  }
  cells_ = std::move(merged);
}

void Row::remove(Symbol symbol) {
  auto it = find(symbol);
  if (it != cells_.end() && it->symbol == symbol) cells_.erase(it);
}

void Row::reverseSign() {
  constant_ = -constant_;
  for (auto& cell : cells_) cell.coefficient = -cell.coefficient;
}

void Row::solveFor(Symbol symbol) {
  auto it = find(symbol);
  // The symbol must be present. Example: 0 = 6 + 2s + 4x gives the factor -0.5 and s = -3 - 2x.
  double factor = -1.0 / it->coefficient;
  cells_.erase(it);
  constant_ *= factor;
  for (auto& cell : cells_) cell.coefficient *= factor;
}

void Row::solveFor(Symbol lhs, Symbol rhs) {
  // Moving lhs across reads lhs = row as 0 = row - lhs. Example: b = 4 + 2e becomes e = -2 + 0.5b.
  insert(lhs, -1.0);
  solveFor(rhs);
}

double Row::coefficientFor(Symbol symbol) const {
  if (!mayContain(symbol)) return 0.0;
  auto it = find(symbol);
  return it != cells_.end() && it->symbol == symbol ? it->coefficient : 0.0;
}

bool Row::substitute(Symbol symbol, const Row& row) {
  if (!mayContain(symbol)) return false;
  auto it = find(symbol);
  if (it == cells_.end() || !(it->symbol == symbol)) return false;
  double coefficient = it->coefficient;
  cells_.erase(it);
  // Example: 5 + 3s with s = 1 + x becomes 8 + 3x.
  insert(row, coefficient);
  return true;
}

}  // namespace tz::layout::detail
