#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace tz::layout::detail {

enum class SymbolType : std::uint8_t { invalid, external, slack, error, dummy };

struct Symbol {
  std::uint32_t id = 0;
  SymbolType type = SymbolType::invalid;

  bool valid() const { return type != SymbolType::invalid; }
  // Slack and error symbols are kept non-negative; external ones are free.
  bool restricted() const { return type == SymbolType::slack || type == SymbolType::error; }
  friend bool operator==(Symbol a, Symbol b) { return a.id == b.id; }
};

inline bool nearZero(double value) { return std::fabs(value) < 1.0e-8; }

// One tableau row: basic = constant + sum(coefficient * symbol), cells kept
// sorted by symbol id so two rows merge in one pass.
class Row {
 public:
  struct Cell {
    Symbol symbol;
    double coefficient;
  };

  Row() = default;
  explicit Row(double constant) : constant_(constant) {}

  double constant() const { return constant_; }
  // False when the symbol is surely absent (a small filter over the ids).
  bool mayContain(Symbol symbol) const {
    return (filter_[(symbol.id >> 6) & 3] >> (symbol.id & 63) & 1u) != 0;
  }
  const std::vector<Cell>& cells() const { return cells_; }

  double add(double value) { return constant_ += value; }
  void insert(Symbol symbol, double coefficient);
  void insert(const Row& other, double coefficient);
  void remove(Symbol symbol);
  void reverseSign();
  // Solves this row, read as `0 = row`, for `symbol`.
  void solveFor(Symbol symbol);
  // Solves `lhs = row` for `rhs`.
  void solveFor(Symbol lhs, Symbol rhs);
  double coefficientFor(Symbol symbol) const;
  // Replaces `symbol` by the expression of `row`; true when it occurred.
  bool substitute(Symbol symbol, const Row& row);

 private:
  std::vector<Cell>::iterator find(Symbol symbol);
  std::vector<Cell>::const_iterator find(Symbol symbol) const;

  void mark(Symbol symbol) {
    filter_[(symbol.id >> 6) & 3] |= std::uint64_t{1} << (symbol.id & 63);
  }

  double constant_ = 0;
  std::vector<Cell> cells_;
  std::uint64_t filter_[4] = {0, 0, 0, 0};
};

}  // namespace tz::layout::detail
