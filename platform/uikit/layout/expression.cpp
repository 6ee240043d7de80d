/*
 * Builds linear expressions over variables that share their values, and the constraints made from
 * them. The arithmetic operators rescale and concatenate term lists without combining repeated
 * variables.
 */
#include "uikit/layout/expression.h"

#include <algorithm>
#include <atomic>

namespace tz::layout {

namespace {
// Atomic and starting at 1, so every constructed variable gets a distinct id and none gets 0.
std::atomic<std::uint64_t> nextVariableId{1};
}

Variable::Variable(std::string name) : data_(std::make_shared<Data>()) {
  data_->name = std::move(name);
  data_->id = nextVariableId++;
}

double Expression::value() const {
  double result = constant;
  for (const auto& term : terms) result += term.coefficient * term.variable.value();
  return result;
}

Expression operator+(Expression a, const Expression& b) {
  // Terms are appended, not merged: x + x keeps two terms of coefficient 1, and value() still sums
  // them to 2x.
  a.terms.insert(a.terms.end(), b.terms.begin(), b.terms.end());
  a.constant += b.constant;
  return a;
}

Expression operator*(Expression a, double factor) {
  // Example: (2x + 3) * 4 gives 8x + 12.
  for (auto& term : a.terms) term.coefficient *= factor;
  a.constant *= factor;
  return a;
}

Expression operator*(double factor, Expression a) { return std::move(a) * factor; }
Expression operator/(Expression a, double divisor) { return std::move(a) * (1.0 / divisor); }
Expression operator-(Expression a) { return std::move(a) * -1.0; }
Expression operator-(Expression a, const Expression& b) { return std::move(a) + (-b); }

Constraint::Constraint(Expression expression, Relation relation, Priority priority)
    : data_(std::make_shared<Data>(
          Data{std::move(expression), relation, std::clamp<Priority>(priority, 1, kRequired)})) {}

Constraint operator==(const Expression& lhs, const Expression& rhs) {
  return Constraint(lhs - rhs, Relation::equal);
}
Constraint operator<=(const Expression& lhs, const Expression& rhs) {
  return Constraint(lhs - rhs, Relation::lessThanOrEqual);
}
Constraint operator>=(const Expression& lhs, const Expression& rhs) {
  return Constraint(lhs - rhs, Relation::greaterThanOrEqual);
}
Constraint withPriority(const Constraint& constraint, Priority priority) {
  // The result gets new shared data, so under == it differs from the constraint passed in.
  return Constraint(constraint.expression(), constraint.relation(), priority);
}

}  // namespace tz::layout
