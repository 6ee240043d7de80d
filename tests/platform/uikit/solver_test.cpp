/*
 * Tests a constraint solver in which constraints are required unless withPriority gives them a
 * lower priority. It covers how priorities override one another, how required conflicts are
 * refused with the solver left as it was, the error codes for misuse, edit variables that follow
 * suggested values, and changing constants on constraints already added. Constraints are built
 * from Variable and Expression with ==, >= and <=, added with addConstraint, and values only reach
 * the Variable objects when updateVariables runs. Failures are thrown as Error with a domain and
 * an integer code, which thrownCode turns into a SolverErrorCode for comparison.
 */
#include "uikit/layout/solver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tz::layout {
namespace {

// Casts the error's integer code back to the enum so it can be compared with SolverErrorCode
// values.
SolverErrorCode codeOf(const Error& error) { return static_cast<SolverErrorCode>(error.code()); }

// Runs the body and returns the code of the Error it throws, also checking that the domain is the
// solver's. If nothing is thrown, it records a failure and returns internal, so the caller's
// comparison fails too; exceptions of other types pass through.
template <typename Body>
SolverErrorCode thrownCode(Body body) {
  try {
    body();
  } catch (const Error& error) {
    EXPECT_EQ(error.domain(), kSolverErrorDomain);
    return codeOf(error);
  }
  ADD_FAILURE() << "nothing thrown";
  return SolverErrorCode::internal;
}

TEST(SolverTest, RequiredEqualitiesAndInequalities) {
  Solver solver;
  Variable left("left"), width("width"), right("right");
  solver.addConstraint(left == 10);
  solver.addConstraint(width >= 50);
  solver.addConstraint(right == left + width);
  solver.addConstraint(right <= 100);
  solver.addConstraint(withPriority(width == 200, 500));  // wants more than fits
  solver.updateVariables();
  EXPECT_DOUBLE_EQ(left.value(), 10);
  // Required constraints keep the width at most 100 - 10 = 90, so the priority-500 wish for 200
  // stretches it to exactly 90.
  EXPECT_DOUBLE_EQ(width.value(), 90);
  EXPECT_DOUBLE_EQ(right.value(), 100);
}

// Higher priorities win outright, whatever the sizes of the errors.
TEST(SolverTest, PrioritiesAreLexicographic) {
  struct Case {
    Priority first;
    Priority second;
    double expected;
  };
  const std::vector<Case> cases = {
      {750, 250, 100}, {250, 750, 300}, {999, 1, 100}, {2, 1, 100}, {1, 2, 300}};
  // With {2, 1}, priority 2 still beats three priority-1 constraints, so x stays 100; only the
  // order of the priorities decides.
  for (const auto& c : cases) {
    Solver solver;
    Variable x("x");
    // Three units of the lower priority's error must not buy one of the higher's.
    solver.addConstraint(withPriority(x == 100, c.first));
    solver.addConstraint(withPriority(x == 300, c.second));
    solver.addConstraint(withPriority(x >= 300, c.second));
    solver.addConstraint(withPriority(x <= 300, c.second));
    solver.updateVariables();
    EXPECT_DOUBLE_EQ(x.value(), c.expected) << c.first << " vs " << c.second;
  }
}

TEST(SolverTest, WeakerConstraintsFillWhatTheStrongerLeaveOpen) {
  Solver solver;
  Variable a("a"), b("b");
  solver.addConstraint(a + b == 100);
  solver.addConstraint(withPriority(a == 30, 250));
  solver.addConstraint(withPriority(b == 10, 250));
  solver.addConstraint(withPriority(b >= 80, 500));  // beats both wishes of 250
  // b's floor of 80 at priority 500 overrides both priority-250 wishes. Both wishes pull b down,
  // since a = 100 - b, so b stops at the floor and a is 20.
  solver.updateVariables();
  EXPECT_DOUBLE_EQ(a.value(), 20);
  EXPECT_DOUBLE_EQ(b.value(), 80);
}

TEST(SolverTest, ConflictingRequiredConstraintIsRefusedAndStateKept) {
  Solver solver;
  Variable x("x"), y("y");
  solver.addConstraint(x == 10);
  solver.addConstraint(y == x + 5);
  EXPECT_EQ(thrownCode([&] { solver.addConstraint(y == 20); }),
            SolverErrorCode::unsatisfiableConstraint);
  EXPECT_EQ(thrownCode([&] { solver.addConstraint(x >= 11); }),
            SolverErrorCode::unsatisfiableConstraint);
  // A constraint with no variables that is always false is refused like any other conflict.
  EXPECT_EQ(thrownCode([&] { solver.addConstraint(Expression(3) == 4); }),
            SolverErrorCode::unsatisfiableConstraint);
  solver.addConstraint(y <= 15);  // redundant but consistent
  solver.updateVariables();
  EXPECT_DOUBLE_EQ(x.value(), 10);
  EXPECT_DOUBLE_EQ(y.value(), 15);
  // Refused constraints leave no trace: only the three that were accepted are counted.
  EXPECT_EQ(solver.constraintCount(), 3u);
}

TEST(SolverTest, ErrorsForMisuse) {
  Solver solver;
  Variable x("x");
  // The constraint is kept in a variable so the very same object can be added twice.
  Constraint c = x == 1;
  solver.addConstraint(c);
  EXPECT_EQ(thrownCode([&] { solver.addConstraint(c); }), SolverErrorCode::duplicateConstraint);
  // A newly built x == 1 is a different constraint from c, so removing it is an unknown-constraint
  // error even though it reads the same.
  EXPECT_EQ(thrownCode([&] { solver.removeConstraint(x == 1); }),
            SolverErrorCode::unknownConstraint);
  EXPECT_EQ(thrownCode([&] { solver.setConstant(x == 2, 3); }), SolverErrorCode::unknownConstraint);
  // Edit variables must have a priority below required.
  EXPECT_EQ(thrownCode([&] { solver.addEditVariable(x, kRequired); }),
            SolverErrorCode::requiredEditVariable);
  EXPECT_EQ(thrownCode([&] { solver.suggestValue(x, 3); }), SolverErrorCode::unknownEditVariable);
  solver.addEditVariable(x, 500);
  EXPECT_EQ(thrownCode([&] { solver.addEditVariable(x, 400); }),
            SolverErrorCode::duplicateEditVariable);
  // Removing an edit variable twice is refused, like suggesting a value for one that was never
  // added.
  solver.removeEditVariable(x);
  EXPECT_EQ(thrownCode([&] { solver.removeEditVariable(x); }),
            SolverErrorCode::unknownEditVariable);
}

TEST(SolverTest, RemovingAConstraintReleasesItsEffect) {
  Solver solver;
  Variable x("x");
  Constraint strong = withPriority(x == 50, 750);
  Constraint floor = x >= 20;
  solver.addConstraint(withPriority(x == 10, 250));
  solver.addConstraint(strong);
  solver.addConstraint(floor);
  solver.updateVariables();
  EXPECT_DOUBLE_EQ(x.value(), 50);
  solver.removeConstraint(strong);
  solver.updateVariables();
  // Without the priority-750 wish, the required floor of 20 beats the priority-250 wish for 10.
  EXPECT_DOUBLE_EQ(x.value(), 20);
  solver.removeConstraint(floor);
  solver.updateVariables();
  EXPECT_DOUBLE_EQ(x.value(), 10);
  EXPECT_FALSE(solver.hasConstraint(floor));
}

TEST(SolverTest, EditVariablesFollowSuggestions) {
  Solver solver;
  Variable left("left"), right("right"), mid("mid");
  solver.addConstraint(mid * 2 == left + right);
  solver.addConstraint(left + 10 <= right);
  solver.addConstraint(left >= 0);
  solver.addConstraint(right <= 100);
  // The edit variable's priority, 900, is below required, so the four required constraints can
  // hold mid back.
  solver.addEditVariable(mid, 900);
  struct Step {
    double suggested;
    double mid;
  };
  // Beyond 95 the required constraints hold mid back; below 5 as well.
  for (const Step& step : std::vector<Step>{{50, 50}, {95, 95}, {99, 95}, {2, 5}, {30, 30}}) {
    solver.suggestValue(mid, step.suggested);
    solver.updateVariables();
    EXPECT_NEAR(mid.value(), step.mid, 1e-9) << step.suggested;
    EXPECT_GE(right.value() - left.value(), 10 - 1e-9);
    EXPECT_GE(left.value(), -1e-9);
    EXPECT_LE(right.value(), 100 + 1e-9);
  }
}

TEST(SolverTest, ConstantChangesMatchAFreshSolve) {
  // A chain of boxes; changing constants incrementally must land where a
  // solver built from scratch with the final constants lands.
  auto build = [](Solver& solver, std::vector<Variable>& xs, std::vector<Constraint>& gaps,
                  double gap, double limit) {
    xs.clear();
    gaps.clear();
    for (int i = 0; i < 6; ++i) xs.emplace_back("x" + std::to_string(i));
    solver.addConstraint(xs[0] == 0);
    for (int i = 1; i < 6; ++i) {
      gaps.push_back(xs[i] >= xs[i - 1] + gap);
      solver.addConstraint(gaps.back());
      solver.addConstraint(withPriority(xs[i] == xs[i - 1], 250));
    }
    gaps.push_back(withPriority(xs[5] <= limit, 750));
    solver.addConstraint(gaps.back());
  };
  Solver incremental;
  std::vector<Variable> xs;
  std::vector<Constraint> gaps;
  build(incremental, xs, gaps, 10, 100);
  // A constraint's constant is the negative of its bound, as the -50 check in a later test shows:
  // -30 makes gaps[2], between x2 and x3, 30 points.
  incremental.setConstant(gaps[2], -30);  // that gap becomes 30
  incremental.setConstant(gaps[5], -20);  // limit 20 loses against the gaps
  incremental.setConstant(gaps[0], -5);   // first gap 5
  incremental.updateVariables();

  Solver fresh;
  std::vector<Variable> ys;
  std::vector<Constraint> freshGaps;
  build(fresh, ys, freshGaps, 10, 20);
  fresh.setConstant(freshGaps[2], -30);
  fresh.setConstant(freshGaps[0], -5);
  fresh.updateVariables();
  // With gaps of 5, 10, 30, 10 and 10, x5 must be at least 65, so the limit of 20 gives way; the
  // priority-250 wishes keep every gap at its minimum.
  const std::vector<double> expected = {0, 5, 15, 45, 55, 65};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(xs[i].value(), expected[i], 1e-9) << i;
    EXPECT_NEAR(ys[i].value(), expected[i], 1e-9) << i;
  }
}

TEST(SolverTest, ConstantChangeThatBreaksRequiredConstraintsIsUndone) {
  Solver solver;
  Variable x("x"), y("y");
  Constraint upper = x <= 50;
  Constraint pin = y == 10;
  solver.addConstraint(x >= 20);
  solver.addConstraint(upper);
  solver.addConstraint(pin);
  solver.addConstraint(y + 5 <= x);
  solver.addConstraint(withPriority(x == 100, 500));
  solver.updateVariables();
  EXPECT_DOUBLE_EQ(x.value(), 50);
  EXPECT_EQ(thrownCode([&] { solver.setConstant(upper, -10); }),  // x <= 10
            SolverErrorCode::unsatisfiableConstraint);
  // The refused change is undone: upper keeps its old constant, -50, the form of x <= 50.
  EXPECT_DOUBLE_EQ(upper.expression().constant, -50);
  solver.updateVariables();
  EXPECT_DOUBLE_EQ(x.value(), 50);
  // y == 40 needs x >= 45, which the current x of 50 already meets.
  solver.setConstant(pin, -40);  // y == 40 still fits below x
  solver.updateVariables();
  EXPECT_DOUBLE_EQ(y.value(), 40);
  EXPECT_DOUBLE_EQ(x.value(), 50);
}

TEST(SolverTest, RedundantRequiredEqualityTakesAConsistentNewConstant) {
  Solver solver;
  Variable a("a"), b("b");
  Constraint first = a == 10;
  Constraint second = b == 10;
  Constraint link = a == b;  // redundant with the two above
  solver.addConstraint(first);
  solver.addConstraint(second);
  solver.addConstraint(link);
  // The new constant means b == a + 5, which cannot hold while both a and b are pinned at 10.
  EXPECT_EQ(thrownCode([&] { solver.setConstant(link, 5); }),
            SolverErrorCode::unsatisfiableConstraint);
  solver.removeConstraint(second);
  solver.setConstant(link, 5);  // a - b + 5 == 0
  solver.updateVariables();
  EXPECT_DOUBLE_EQ(a.value(), 10);
  EXPECT_DOUBLE_EQ(b.value(), 15);
}

TEST(SolverTest, UpdateReportsOnlyChangedVariables) {
  Solver solver;
  Variable x("x"), y("y");
  Constraint cx = x == 1;
  solver.addConstraint(cx);
  solver.addConstraint(y == 2);
  std::vector<std::string> changed;
  solver.updateVariables([&](const Variable& v) { changed.push_back(v.name()); });
  // The first update reports both variables, since both get values for the first time.
  EXPECT_EQ(changed.size(), 2u);
  changed.clear();
  solver.setConstant(cx, -7);
  solver.updateVariables([&](const Variable& v) { changed.push_back(v.name()); });
  // Changing cx's constant to -7 moves only x, from 1 to 7, so only x is reported.
  EXPECT_EQ(changed, std::vector<std::string>{"x"});
  EXPECT_DOUBLE_EQ(x.value(), 7);
}

}  // namespace
}  // namespace tz::layout

namespace tz::layout {
namespace {

// variableCount counts only variables used by constraints currently in the solver.
TEST(SolverTest, VariablesAreForgottenWithTheirLastConstraint) {
  Solver solver;
  Variable x("x"), y("y");
  Constraint a = x == 5;
  Constraint b = y == x + 1;
  solver.addConstraint(a);
  solver.addConstraint(b);
  EXPECT_EQ(solver.variableCount(), 2u);
  solver.removeConstraint(b);
  EXPECT_EQ(solver.variableCount(), 1u);
  // y cancels out, leaving 0 == 1; the refused constraint adds no variable.
  EXPECT_THROW(solver.addConstraint(Expression(y) == 1 + Expression(y)), Error);
  EXPECT_EQ(solver.variableCount(), 1u);
  solver.removeConstraint(a);
  EXPECT_EQ(solver.variableCount(), 0u);
  // Once every constraint using x is gone, x can be constrained again and solved from scratch.
  solver.addConstraint(x == 9);
  solver.updateVariables();
  EXPECT_DOUBLE_EQ(x.value(), 9);
}

}  // namespace
}  // namespace tz::layout
