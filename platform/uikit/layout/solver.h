#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "foundation/error.h"
#include "uikit/layout/expression.h"
#include "uikit/layout/row.h"

namespace tz::layout {

// Errors the solver throws, as tz::Error in this domain.
inline constexpr const char* kSolverErrorDomain = "tz.layout.solver";
enum class SolverErrorCode : std::int64_t {
  duplicateConstraint = 1,
  unsatisfiableConstraint = 2,
  unknownConstraint = 3,
  duplicateEditVariable = 4,
  unknownEditVariable = 5,
  requiredEditVariable = 6,
  internal = 7,
};

// An incremental simplex solver for linear equalities and inequalities with
// priorities. Required constraints always hold; among the others, those of a
// higher priority are satisfied first and, within one priority, the total
// error is kept smallest. Adding, removing and changing a constraint's
// constant re-solve from the current solution.
class Solver {
 public:
  Solver();

  // Throws duplicateConstraint, or unsatisfiableConstraint for a required
  // constraint that contradicts the required ones already added (the solver
  // is left as it was).
  void addConstraint(const Constraint& constraint);
  // Throws unknownConstraint.
  void removeConstraint(const Constraint& constraint);
  bool hasConstraint(const Constraint& constraint) const;
  std::size_t constraintCount() const { return constraints_.size(); }
  // Variables mentioned by at least one constraint.
  std::size_t variableCount() const { return variables_.size(); }

  // Changes the constant of the constraint's expression and re-solves from
  // the current tableau. Throws unknownConstraint, or unsatisfiableConstraint
  // when the new value contradicts the required constraints (the old value
  // stays in force).
  void setConstant(const Constraint& constraint, double constant);

  // Edit variables: a non-required `variable == value` the caller moves with
  // suggestValue. Throws duplicateEditVariable, requiredEditVariable.
  void addEditVariable(const Variable& variable, Priority priority);
  void removeEditVariable(const Variable& variable);  // throws unknownEditVariable
  bool hasEditVariable(const Variable& variable) const;
  void suggestValue(const Variable& variable, double value);  // throws unknownEditVariable

  // Writes the current solution into every variable the solver knows.
  void updateVariables();
  // Calls `changed` for each variable whose value differs from the stored one
  // after writing it.
  void updateVariables(const std::function<void(const Variable&)>& changed);

  // Forgets everything.
  void reset();

 private:
  using Symbol = detail::Symbol;
  using Row = detail::Row;

  struct Tag {
    Symbol marker;
    Symbol other;
    double markerCoefficient = 0;  // in the row as first built
    double otherCoefficient = 0;
  };
  struct ConstraintInfo {
    Constraint constraint;
    Tag tag;
    std::vector<std::uint64_t> variables;  // distinct ids in the expression
  };
  struct EditInfo {
    Constraint constraint;
    double value = 0;
  };
  struct VariableInfo {
    Variable variable;
    Symbol symbol;
    int uses = 0;  // constraints that mention it
  };
  // The objective is lexicographic: one row per priority, highest first.
  using Objective = std::vector<Row*>;
  struct BasicRow {
    Symbol symbol;
    Row row;
  };
  using Rows = std::unordered_map<std::uint32_t, BasicRow>;

  Symbol makeSymbol(detail::SymbolType type);
  void addConstraintRow(const Constraint& constraint, const std::vector<std::uint64_t>& ids);
  Row createRow(const Constraint& constraint, Tag& tag);
  Symbol chooseSubject(const Row& row, const Tag& tag) const;
  bool addWithArtificialVariable(const Row& row);
  void substitute(Symbol symbol, const Row& row);
  void optimize(const Objective& objective);
  bool dualOptimize();
  Symbol enteringSymbol(const Objective& objective) const;
  Symbol dualEnteringSymbol(const Row& row) const;
  Symbol anyPivotableSymbol(const Row& row) const;
  Rows::iterator leavingRow(Symbol entering);
  Rows::iterator markerLeavingRow(Symbol marker);
  void removeConstraintEffects(const Constraint& constraint, const Tag& tag);
  void removeMarkerEffects(Symbol marker, Priority priority);
  bool applyConstantDelta(const Tag& tag, double delta);
  void pivot(Rows::iterator leavingIt, Symbol entering);
  Symbol variableSymbol(const Variable& variable);
  [[noreturn]] static void fail(SolverErrorCode code, const std::string& text);
  Objective mainObjective();
  Row& objectiveRow(Priority priority);
  void releaseVariables(const std::vector<std::uint64_t>& ids);
  static std::vector<std::uint64_t> distinctVariables(const Constraint& constraint);

  std::uint32_t nextSymbolId_ = 1;
  std::unordered_map<std::uint64_t, ConstraintInfo> constraints_;
  std::unordered_map<std::uint64_t, VariableInfo> variables_;
  std::unordered_map<std::uint64_t, EditInfo> edits_;
  Rows rows_;
  std::map<Priority, Row, std::greater<Priority>> objective_;
  std::map<Priority, int> levelUse_;
  Row* artificial_ = nullptr;
  std::vector<Symbol> infeasibleRows_;
};

}  // namespace tz::layout
