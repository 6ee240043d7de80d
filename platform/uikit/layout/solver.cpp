/*
 * Implements an incremental simplex solver for prioritized linear constraints. Each constraint
 * becomes a tableau row over external, slack, error and dummy symbols, stored under its basic
 * symbol; non-required constraints add error symbols weighted in one objective row per priority
 * level. Adding or removing a constraint pivots with the primal method over those objectives,
 * highest level first. setConstant and suggestValue shift constants and repair negative rows with
 * the dual method. updateVariables copies each variable's value out of the tableau, and every
 * failure throws an Error in kSolverErrorDomain.
 */
#include "uikit/layout/solver.h"

#include <algorithm>
#include <limits>

namespace tz::layout {

using detail::nearZero;
using detail::SymbolType;

namespace {

// Lexicographic comparison of two coefficient vectors.
int compareLex(const std::vector<double>& a, const std::vector<double>& b) {
  // b must be at least as long as a. Differences within 1e-8 count as equal, so the first larger
  // difference decides.
  for (std::size_t i = 0; i < a.size(); ++i) {
    double difference = a[i] - b[i];
    if (nearZero(difference)) continue;
    return difference < 0 ? -1 : 1;
  }
  return 0;
}

}  // namespace

Solver::Solver() = default;

void Solver::fail(SolverErrorCode code, const std::string& text) {
  throw Error::described(kSolverErrorDomain, static_cast<std::int64_t>(code), text);
}

// Ids only grow, and reset leaves the counter alone.
Solver::Symbol Solver::makeSymbol(SymbolType type) { return Symbol{nextSymbolId_++, type}; }

Solver::Symbol Solver::variableSymbol(const Variable& variable) {
  auto it = variables_.find(variable.id());
  // Each variable gets one external symbol, created on first use; addConstraint raises the use
  // counts, not this method.
  if (it != variables_.end()) return it->second.symbol;
  Symbol symbol = makeSymbol(SymbolType::external);
  variables_.emplace(variable.id(), VariableInfo{variable, symbol});
  return symbol;
}

Solver::Row& Solver::objectiveRow(Priority priority) { return objective_[priority]; }

Solver::Objective Solver::mainObjective() {
  Objective objective;
  objective.reserve(objective_.size());
  // enteringSymbol treats the first row as the highest level, so the iteration order of objective_
  // ranks the priorities.
  for (auto& [priority, row] : objective_) objective.push_back(&row);
  return objective;
}

bool Solver::hasConstraint(const Constraint& constraint) const {
  return constraints_.count(constraint.id()) != 0;
}

Solver::Row Solver::createRow(const Constraint& constraint, Tag& tag) {
  const Expression& expression = constraint.expression();
  Row row(expression.constant);
  for (const auto& term : expression.terms) {
    if (nearZero(term.coefficient)) continue;
    Symbol symbol = variableSymbol(term.variable);
    // A variable that is already basic is replaced by its row, so the new row refers to parametric
    // symbols only.
    auto basic = rows_.find(symbol.id);
    if (basic != rows_.end()) {
      row.insert(basic->second.row, term.coefficient);
    } else {
      row.insert(symbol, term.coefficient);
    }
  }
  bool required = constraint.isRequired();
  switch (constraint.relation()) {
    case Relation::lessThanOrEqual:
    case Relation::greaterThanOrEqual: {
      // For expr <= 0 the row reads expr + s = 0, and for expr >= 0 it reads expr - s = 0, with
      // slack s >= 0.
      double coefficient = constraint.relation() == Relation::lessThanOrEqual ? 1.0 : -1.0;
      Symbol slack = makeSymbol(SymbolType::slack);
      tag.marker = slack;
      tag.markerCoefficient = coefficient;
      row.insert(slack, coefficient);
      if (!required) {
        // The error symbol has the opposite sign and weight 1 in its priority's objective, so
        // violating the constraint costs instead of failing.
        Symbol error = makeSymbol(SymbolType::error);
        tag.other = error;
        tag.otherCoefficient = -coefficient;
        row.insert(error, -coefficient);
        objectiveRow(constraint.priority()).insert(error, 1.0);
      }
      break;
    }
    case Relation::equal:
      if (!required) {
        // The two errors let the expression drift either way: expr - plus + minus = 0, with both
        // errors weighted in the objective.
        Symbol plus = makeSymbol(SymbolType::error);
        Symbol minus = makeSymbol(SymbolType::error);
        tag.marker = plus;
        tag.markerCoefficient = -1.0;
        tag.other = minus;
        tag.otherCoefficient = 1.0;
        row.insert(plus, -1.0);
        row.insert(minus, 1.0);
        Row& objective = objectiveRow(constraint.priority());
        objective.insert(plus, 1.0);
        objective.insert(minus, 1.0);
      } else {
        // The optimizers never choose a dummy to enter; the dummy only identifies the row for
        // later removal.
        Symbol dummy = makeSymbol(SymbolType::dummy);
        tag.marker = dummy;
        tag.markerCoefficient = 1.0;
        row.insert(dummy, 1.0);
      }
      break;
  }
  // Example: required x >= 10 gives -10 + x - s, flipped to 10 - x + s; choosing x then yields x =
  // 10 + s.
  if (row.constant() < 0) row.reverseSign();
  return row;
}

Solver::Symbol Solver::chooseSubject(const Row& row, const Tag& tag) const {
  for (const auto& cell : row.cells()) {
    if (cell.symbol.type == SymbolType::external) return cell.symbol;
  }
  // With the row's constant non-negative, solving for a marker with a negative coefficient gives
  // that marker a non-negative constant.
  if (tag.marker.restricted() && row.coefficientFor(tag.marker) < 0) return tag.marker;
  if (tag.other.restricted() && row.coefficientFor(tag.other) < 0) return tag.other;
  return Symbol{};
}

std::vector<std::uint64_t> Solver::distinctVariables(const Constraint& constraint) {
  std::vector<std::uint64_t> ids;
  for (const auto& term : constraint.expression().terms) ids.push_back(term.variable.id());
  // Sorted and made unique, so a variable named twice in one constraint counts as one use.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// A variable no constraint mentions has no column left (up to rounding), so
// dropping it and any row of its own keeps the tableau equivalent.
void Solver::releaseVariables(const std::vector<std::uint64_t>& ids) {
  for (std::uint64_t id : ids) {
    auto it = variables_.find(id);
    if (it == variables_.end() || --it->second.uses > 0) continue;
    rows_.erase(it->second.symbol.id);
    variables_.erase(it);
  }
}

void Solver::addConstraint(const Constraint& constraint) {
  if (hasConstraint(constraint)) {
    fail(SolverErrorCode::duplicateConstraint, "the constraint was added already");
  }
  std::vector<std::uint64_t> ids = distinctVariables(constraint);
  // Variables are registered and counted before the row is built; any exception from the row
  // releases these counts again.
  for (const auto& term : constraint.expression().terms) variableSymbol(term.variable);
  for (std::uint64_t id : ids) ++variables_.at(id).uses;
  try {
    addConstraintRow(constraint, ids);
  } catch (...) {
    releaseVariables(ids);
    throw;
  }
}

void Solver::addConstraintRow(const Constraint& constraint, const std::vector<std::uint64_t>& ids) {
  Tag tag;
  Row row = createRow(constraint, tag);
  Symbol subject = chooseSubject(row, tag);
  if (!subject.valid()) {
    bool allDummies = std::all_of(row.cells().begin(), row.cells().end(), [](const auto& cell) {
      return cell.symbol.type == SymbolType::dummy;
    });
    if (allDummies) {
      // Example: with x == 3 required, adding required x == 5 reduces to 2 + d1 - d2, and its
      // constant 2 is a contradiction. x == 3 again gives 0, which is redundant.
      if (!nearZero(row.constant())) {
        fail(SolverErrorCode::unsatisfiableConstraint,
             "the constraint contradicts the required constraints");
      }
      // A redundant required equality is kept as the basic row of its own dummy.
      subject = tag.marker;
    }
  }
  if (!subject.valid()) {
    // Only required constraints get here; keep the state to restore it.
    Rows savedRows = rows_;
    auto savedObjective = objective_;
    // On failure, the saved rows and objectives come back and pending infeasible rows are dropped.
    if (!addWithArtificialVariable(row)) {
      rows_ = std::move(savedRows);
      objective_ = std::move(savedObjective);
      infeasibleRows_.clear();
      fail(SolverErrorCode::unsatisfiableConstraint,
           "the constraint contradicts the required constraints");
    }
  } else {
    row.solveFor(subject);
    // The row is substituted into the other rows before it is stored, so it is never substituted
    // into itself.
    substitute(subject, row);
    rows_[subject.id] = BasicRow{subject, std::move(row)};
  }
  constraints_.emplace(constraint.id(), ConstraintInfo{constraint, tag, ids});
  // Counting non-required constraints per priority lets removeConstraint drop an objective level
  // when its last constraint leaves.
  if (!constraint.isRequired()) ++levelUse_[constraint.priority()];
  optimize(mainObjective());
}

bool Solver::addWithArtificialVariable(const Row& row) {
  Symbol art = makeSymbol(SymbolType::slack);
  rows_[art.id] = BasicRow{art, row};
  Row artificial(row);
  // substitute keeps this phase-one objective current while optimize pivots. The pointer refers to
  // a local and is cleared before returning.
  artificial_ = &artificial;
  optimize(Objective{&artificial});
  // The artificial value equals the new row's value, so it reaches zero only when the constraint
  // can be met.
  bool success = nearZero(artificial.constant());
  artificial_ = nullptr;
  auto it = rows_.find(art.id);
  if (it != rows_.end()) {
    Row basic = std::move(it->second.row);
    rows_.erase(it);
    if (basic.cells().empty()) return success;
    Symbol entering = anyPivotableSymbol(basic);
    if (!entering.valid()) return false;
    // Still basic: the artificial symbol is pivoted out on a restricted symbol so that its column
    // can be deleted.
    basic.solveFor(art, entering);
    substitute(entering, basic);
    rows_[entering.id] = BasicRow{entering, std::move(basic)};
  }
  // With the artificial symbol parametric at zero, deleting its column changes no value.
  for (auto& [id, basic] : rows_) basic.row.remove(art);
  for (auto& [priority, objective] : objective_) objective.remove(art);
  return success;
}

Solver::Symbol Solver::anyPivotableSymbol(const Row& row) const {
  for (const auto& cell : row.cells()) {
    if (cell.symbol.restricted()) return cell.symbol;
  }
  return Symbol{};
}

void Solver::substitute(Symbol symbol, const Row& row) {
  for (auto& [id, basic] : rows_) {
    // A non-external basic whose constant turns negative is queued for dualOptimize.
    if (basic.row.substitute(symbol, row) && basic.symbol.type != SymbolType::external &&
        basic.row.constant() < 0) {
      infeasibleRows_.push_back(basic.symbol);
    }
  }
  for (auto& [priority, objective] : objective_) objective.substitute(symbol, row);
  if (artificial_ != nullptr) artificial_->substitute(symbol, row);
}

void Solver::pivot(Rows::iterator leavingIt, Symbol entering) {
  Symbol leaving = leavingIt->second.symbol;
  Row row = std::move(leavingIt->second.row);
  rows_.erase(leavingIt);
  row.solveFor(leaving, entering);
  substitute(entering, row);
  rows_[entering.id] = BasicRow{entering, std::move(row)};
}

Solver::Symbol Solver::enteringSymbol(const Objective& objective) const {
  for (std::size_t level = 0; level < objective.size(); ++level) {
    for (const auto& cell : objective[level]->cells()) {
      // A negative coefficient lowers this level as the symbol grows. The symbol is taken only
      // when every higher level is indifferent to it, so higher priorities never get worse.
      if (cell.symbol.type == SymbolType::dummy || cell.coefficient >= 0) continue;
      bool higherNeutral = true;
      for (std::size_t above = 0; above < level && higherNeutral; ++above) {
        higherNeutral = nearZero(objective[above]->coefficientFor(cell.symbol));
      }
      if (higherNeutral) return cell.symbol;
    }
  }
  return Symbol{};
}

Solver::Rows::iterator Solver::leavingRow(Symbol entering) {
  double best = std::numeric_limits<double>::max();
  auto found = rows_.end();
  for (auto it = rows_.begin(); it != rows_.end(); ++it) {
    if (it->second.symbol.type == SymbolType::external) continue;
    double coefficient = it->second.row.coefficientFor(entering);
    if (coefficient < 0) {
      // This is the minimum ratio test: how far the entering symbol can grow before this basic
      // reaches zero. Example: the row 6 - 2e lets e grow to 3. Ties keep the earlier row.
      double ratio = -it->second.row.constant() / coefficient;
      if (ratio < best) {
        best = ratio;
        found = it;
      }
    }
  }
  return found;
}

void Solver::optimize(const Objective& objective) {
  while (true) {
    Symbol entering = enteringSymbol(objective);
    if (!entering.valid()) return;
    auto leaving = leavingRow(entering);
    // No row bounds the entering symbol, so the objective could fall without end.
    if (leaving == rows_.end()) fail(SolverErrorCode::internal, "the objective is unbounded");
    pivot(leaving, entering);
  }
}

Solver::Symbol Solver::dualEnteringSymbol(const Row& row) const {
  Symbol entering;
  std::vector<double> best;
  std::vector<double> ratio(objective_.size());
  for (const auto& cell : row.cells()) {
    // Only a positive coefficient can raise the row's negative constant when its symbol enters.
    if (cell.symbol.type == SymbolType::dummy || cell.coefficient <= 0) continue;
    std::size_t level = 0;
    for (const auto& [priority, objective] : objective_) {
      // The per-level ratios measure what entering costs each objective. The lexicographic minimum
      // keeps the higher levels optimal first, and the first candidate is accepted while best is
      // still empty.
      ratio[level++] = objective.coefficientFor(cell.symbol) / cell.coefficient;
    }
    if (!entering.valid() || compareLex(ratio, best) < 0) {
      entering = cell.symbol;
      best = ratio;
    }
  }
  return entering;
}

bool Solver::dualOptimize() {
  while (!infeasibleRows_.empty()) {
    Symbol leaving = infeasibleRows_.back();
    infeasibleRows_.pop_back();
    auto it = rows_.find(leaving.id);
    // Queued rows may have been pivoted away or already repaired; those rows, and near-zero
    // negatives, are skipped.
    if (it == rows_.end() || it->second.row.constant() >= 0 ||
        nearZero(it->second.row.constant())) {
      continue;
    }
    Symbol entering = dualEnteringSymbol(it->second.row);
    if (!entering.valid()) {
      // Without a positive coefficient the row cannot become non-negative, so the constants are
      // infeasible.
      infeasibleRows_.clear();
      return false;
    }
    pivot(it, entering);
  }
  return true;
}

void Solver::removeMarkerEffects(Symbol marker, Priority priority) {
  Row& objective = objectiveRow(priority);
  auto it = rows_.find(marker.id);
  if (it != rows_.end()) {
    // Undoes the weight 1 that createRow gave the error, written in the current basis: its row
    // when it is basic, the symbol otherwise.
    objective.insert(it->second.row, -1.0);
  } else {
    objective.insert(marker, -1.0);
  }
}

void Solver::removeConstraintEffects(const Constraint& constraint, const Tag& tag) {
  if (tag.marker.type == SymbolType::error) removeMarkerEffects(tag.marker, constraint.priority());
  if (tag.other.type == SymbolType::error) removeMarkerEffects(tag.other, constraint.priority());
}

Solver::Rows::iterator Solver::markerLeavingRow(Symbol marker) {
  double firstRatio = std::numeric_limits<double>::max();
  double secondRatio = firstRatio;
  auto first = rows_.end();
  auto second = rows_.end();
  auto third = rows_.end();
  for (auto it = rows_.begin(); it != rows_.end(); ++it) {
    double coefficient = it->second.row.coefficientFor(marker);
    if (coefficient == 0) continue;
    if (it->second.symbol.type == SymbolType::external) {
      third = it;
    } else if (coefficient < 0) {
      // Restricted rows with a negative coefficient come first, by smallest ratio as in the primal
      // test. Positive coefficients come next, and an external row is used only when no other row
      // qualifies.
      double ratio = -it->second.row.constant() / coefficient;
      if (ratio < firstRatio) {
        firstRatio = ratio;
        first = it;
      }
    } else {
      double ratio = it->second.row.constant() / coefficient;
      if (ratio < secondRatio) {
        secondRatio = ratio;
        second = it;
      }
    }
  }
  if (first != rows_.end()) return first;
  if (second != rows_.end()) return second;
  return third;
}

void Solver::removeConstraint(const Constraint& constraint) {
  auto found = constraints_.find(constraint.id());
  if (found == constraints_.end()) {
    fail(SolverErrorCode::unknownConstraint, "the constraint is not in the solver");
  }
  Tag tag = found->second.tag;
  // The tag and variable ids are taken out before the erase invalidates found.
  std::vector<std::uint64_t> ids = std::move(found->second.variables);
  constraints_.erase(found);
  // Objective weights are removed while the marker columns still exist.
  removeConstraintEffects(constraint, tag);
  auto basic = rows_.find(tag.marker.id);
  if (basic != rows_.end()) {
    rows_.erase(basic);
  } else {
    auto leaving = markerLeavingRow(tag.marker);
    if (leaving == rows_.end()) fail(SolverErrorCode::internal, "no row to remove the marker from");
    Symbol leavingSymbol = leaving->second.symbol;
    Row row = std::move(leaving->second.row);
    rows_.erase(leaving);
    // The marker becomes the subject of this row, which is substituted everywhere and then
    // discarded, so the marker's column disappears.
    row.solveFor(leavingSymbol, tag.marker);
    substitute(tag.marker, row);
  }
  if (!constraint.isRequired()) {
    auto use = levelUse_.find(constraint.priority());
    if (use != levelUse_.end() && --use->second == 0) {
      levelUse_.erase(use);
      objective_.erase(constraint.priority());
    }
  }
  optimize(mainObjective());
  // Released after optimizing, so a freed variable's row is dropped from the final tableau.
  releaseVariables(ids);
}

// Moving the expression's constant by `delta` is absorbed by shifting the
// constraint's marker (or its other error symbol) column.
bool Solver::applyConstantDelta(const Tag& tag, double delta) {
  auto shiftBasic = [&](Rows::iterator it, double coefficient) {
    // Since c + delta + k·m' = c + k·m, the marker moves by -delta/k. Example: changing required x
    // <= 100 to x <= 80 has delta 20 and k 1, so a basic slack drops by 20.
    it->second.row.add(-delta / coefficient);
    if (it->second.symbol.restricted() && it->second.row.constant() < 0) {
      infeasibleRows_.push_back(it->second.symbol);
    }
  };
  if (auto it = rows_.find(tag.marker.id); it != rows_.end()) {
    shiftBasic(it, tag.markerCoefficient);
    // A basic dummy marks a redundant required equality, whose row must stay at zero.
    return tag.marker.type != SymbolType::dummy || nearZero(it->second.row.constant());
  }
  if (tag.other.valid()) {
    if (auto it = rows_.find(tag.other.id); it != rows_.end()) {
      shiftBasic(it, tag.otherCoefficient);
      return true;
    }
  }
  bool consistent = true;
  for (auto& [id, basic] : rows_) {
    double coefficient = basic.row.coefficientFor(tag.marker);
    if (coefficient == 0) continue;
    // A parametric marker shifts every row that mentions it by coefficient·delta/k; dummy rows
    // must still come out at zero.
    basic.row.add(coefficient * delta / tag.markerCoefficient);
    if (basic.symbol.type == SymbolType::dummy) {
      consistent = consistent && nearZero(basic.row.constant());
    } else if (basic.symbol.restricted() && basic.row.constant() < 0) {
      infeasibleRows_.push_back(basic.symbol);
    }
  }
  return consistent;
}

void Solver::setConstant(const Constraint& constraint, double constant) {
  auto found = constraints_.find(constraint.id());
  if (found == constraints_.end()) {
    fail(SolverErrorCode::unknownConstraint, "the constraint is not in the solver");
  }
  // The new constant is written into the shared data, so every copy of the constraint sees it.
  double old = constraint.data_->expression.constant;
  double delta = constant - old;
  if (delta == 0) return;
  Tag tag = found->second.tag;
  constraint.data_->expression.constant = constant;
  if (applyConstantDelta(tag, delta) && dualOptimize()) return;

  // The change breaks a required constraint: undo it, then settle the tableau.
  constraint.data_->expression.constant = old;
  // Shifting by -delta restores the old constants. The dual pivots already made remain, so every
  // negative restricted row is queued again.
  applyConstantDelta(tag, -delta);
  for (auto& [id, basic] : rows_) {
    if (basic.symbol.restricted() && basic.row.constant() < 0) {
      infeasibleRows_.push_back(basic.symbol);
    }
  }
  if (!dualOptimize()) fail(SolverErrorCode::internal, "could not restore the solution");
  // A redundant required equality may still take the new value through a
  // full removal and re-addition, which finds its own basis.
  if (tag.marker.type == SymbolType::dummy) {
    // Re-adding finds a fresh basis. If the new constant fails there, the old one is added back
    // and the error below is thrown.
    removeConstraint(constraint);
    constraint.data_->expression.constant = constant;
    try {
      addConstraint(constraint);
      return;
    } catch (const Error&) {
      constraint.data_->expression.constant = old;
      addConstraint(constraint);
    }
  }
  fail(SolverErrorCode::unsatisfiableConstraint,
       "the new constant contradicts the required constraints");
}

void Solver::addEditVariable(const Variable& variable, Priority priority) {
  if (edits_.count(variable.id()) != 0) {
    fail(SolverErrorCode::duplicateEditVariable, "the variable is edited already");
  }
  if (priority >= kRequired) {
    fail(SolverErrorCode::requiredEditVariable, "an edit variable cannot be required");
  }
  // An edit is the non-required equality variable == 0, and suggestValue later moves its constant.
  Constraint constraint(Expression(variable), Relation::equal, priority);
  addConstraint(constraint);
  // The edit is recorded only after addConstraint succeeds, so a failed add leaves no edit behind.
  edits_.emplace(variable.id(), EditInfo{constraint, 0});
}

void Solver::removeEditVariable(const Variable& variable) {
  auto it = edits_.find(variable.id());
  if (it == edits_.end()) fail(SolverErrorCode::unknownEditVariable, "the variable is not edited");
  removeConstraint(it->second.constraint);
  edits_.erase(it);
}

bool Solver::hasEditVariable(const Variable& variable) const {
  return edits_.count(variable.id()) != 0;
}

void Solver::suggestValue(const Variable& variable, double value) {
  auto it = edits_.find(variable.id());
  if (it == edits_.end()) fail(SolverErrorCode::unknownEditVariable, "the variable is not edited");
  it->second.value = value;
  // The constant -value turns the edit into variable - value == 0. Example: suggesting 120 sets
  // the constant to -120.
  setConstant(it->second.constraint, -value);
}

void Solver::updateVariables() { updateVariables({}); }

void Solver::updateVariables(const std::function<void(const Variable&)>& changed) {
  for (auto& [id, info] : variables_) {
    auto row = rows_.find(info.symbol.id);
    // A variable that is not basic is parametric at zero; a basic one takes its row's constant.
    double value = row == rows_.end() ? 0.0 : row->second.row.constant();
    if (nearZero(value)) value = 0.0;
    if (value != info.variable.value()) {
      info.variable.setValue(value);
      // Only changed values are written and reported, and an empty callback is skipped.
      if (changed) changed(info.variable);
    }
  }
}

void Solver::reset() {
  constraints_.clear();
  variables_.clear();
  edits_.clear();
  rows_.clear();
  objective_.clear();
  levelUse_.clear();
  infeasibleRows_.clear();
  // nextSymbolId_ is left as it is, and the variables keep their last values.
  artificial_ = nullptr;
}

}  // namespace tz::layout
