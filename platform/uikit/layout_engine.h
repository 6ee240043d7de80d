#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "uikit/layout/solver.h"
#include "uikit/layout_constraint.h"

namespace tz {

class UIView;

// The one constraint solver of the interface (main thread only). Views join
// it when a constraint, a guide or a descendant needs their frame; their
// frames are solved in the coordinate space of their tree's root.
class LayoutEngine {
 public:
  static LayoutEngine& shared();

  layout::Solver& solver() { return solver_; }
  // Moves on with every change of the solver's input.
  std::uint64_t generation() const { return generation_; }
  // Writes the solution into the variables when something changed.
  void updateIfNeeded();

  bool participates(const UIView* view) const;
  void ensureParticipating(UIView* view);
  void ensureGuide(UILayoutGuide* guide);

  bool activate(NSLayoutConstraint& constraint);
  void deactivate(NSLayoutConstraint& constraint);
  void constantChanged(NSLayoutConstraint& constraint, double oldConstant);

  void geometryChanged(UIView* view);
  void superviewWillChange(UIView* view);
  void superviewDidChange(UIView* view);
  void translatesChanged(UIView* view);
  void intrinsicSizeChanged(UIView* view);
  void guideInsetsChanged(UIView* view);
  void viewDestroyed(UIView* view);

  // The solved frame of an item in root coordinates.
  Rect solvedFrame(LayoutItem& item);

  // Constraints rejected as contradicting the required ones, most recent last.
  std::size_t brokenConstraintCount() const { return brokenCount_; }

 private:
  void bump() {
    ++generation_;
    dirty_ = true;
  }
  bool add(const layout::Constraint& constraint);
  void remove(const layout::Constraint& constraint);
  void setConstant(const layout::Constraint& constraint, double constant);
  struct ConstantChange {
    layout::Constraint* constraint;
    double constant;
  };
  void setConstants(const std::vector<ConstantChange>& changes);
  void pinPosition(UIView* view);
  void pinSize(UIView* view);
  void unpin(std::vector<layout::Constraint>& pins);
  void updatePins(UIView* view);
  void buildIntrinsic(UIView* view);
  void pinGuide(UIView* view, UILayoutGuide& guide, std::vector<layout::Constraint>& pins,
                const EdgeInsets& insets);

  layout::Solver solver_;
  std::uint64_t generation_ = 1;
  bool dirty_ = false;
  std::size_t brokenCount_ = 0;
};

}  // namespace tz
