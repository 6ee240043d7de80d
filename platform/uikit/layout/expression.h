#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tz::layout {

// A value the solver chooses. Copies share the same value; identity is the
// shared data, so a variable can be a map key through id().
class Variable {
 public:
  explicit Variable(std::string name = {});

  const std::string& name() const { return data_->name; }
  double value() const { return data_->value; }
  void setValue(double value) const { data_->value = value; }
  std::uint64_t id() const { return data_->id; }

  // Identity; `==` between variables builds a constraint.
  bool isSame(const Variable& other) const { return data_ == other.data_; }

 private:
  struct Data {
    std::string name;
    double value = 0;
    std::uint64_t id = 0;
  };
  std::shared_ptr<Data> data_;
};

struct Term {
  Variable variable;
  double coefficient = 1;
};

// A linear expression: sum of coefficient * variable, plus a constant.
struct Expression {
  std::vector<Term> terms;
  double constant = 0;

  Expression() = default;
  Expression(double value) : constant(value) {}                   // NOLINT: implicit by design
  Expression(const Variable& variable) : terms{{variable, 1}} {}  // NOLINT
  Expression(const Term& term) : terms{term} {}                   // NOLINT

  // The value with the variables' current values.
  double value() const;
};

Expression operator+(Expression a, const Expression& b);
Expression operator-(Expression a, const Expression& b);
Expression operator*(Expression a, double factor);
Expression operator*(double factor, Expression a);
Expression operator/(Expression a, double divisor);
Expression operator-(Expression a);

enum class Relation { lessThanOrEqual, equal, greaterThanOrEqual };

// Priorities run from 1 to 1000; 1000 is required. Constraints of a higher
// priority are satisfied before any of a lower one is considered.
using Priority = float;
inline constexpr Priority kRequired = 1000;

// `expression relation 0` at a priority. Copies share identity.
class Constraint {
 public:
  Constraint(Expression expression, Relation relation, Priority priority = kRequired);

  const Expression& expression() const { return data_->expression; }
  Relation relation() const { return data_->relation; }
  Priority priority() const { return data_->priority; }
  bool isRequired() const { return data_->priority >= kRequired; }
  std::uint64_t id() const { return reinterpret_cast<std::uintptr_t>(data_.get()); }

  friend bool operator==(const Constraint& a, const Constraint& b) { return a.data_ == b.data_; }

 private:
  friend class Solver;
  struct Data {
    Expression expression;
    Relation relation;
    Priority priority;
  };
  std::shared_ptr<Data> data_;
};

// Builders: lhs relation rhs becomes (lhs - rhs) relation 0.
Constraint operator==(const Expression& lhs, const Expression& rhs);
Constraint operator<=(const Expression& lhs, const Expression& rhs);
Constraint operator>=(const Expression& lhs, const Expression& rhs);
Constraint withPriority(const Constraint& constraint, Priority priority);

}  // namespace tz::layout
