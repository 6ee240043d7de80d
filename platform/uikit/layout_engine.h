#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "uikit/layout/solver.h"
#include "uikit/layout_constraint.h"

namespace tz {

class UIView;

// The constraint solver of one view tree (main thread only); a window's
// tree has one, so each window lays out on its own. A tree gets its engine
// when its first view joins layout (a constraint, a guide or a descendant
// needs its frame); frames are solved in the coordinate space of the tree's
// root. A subtree moved into another tree brings its constraints over to
// that tree's engine; one taken out keeps its engine until it joins another
// tree.
class LayoutEngine {
 public:
  LayoutEngine();
  LayoutEngine(const LayoutEngine&) = delete;
  LayoutEngine& operator=(const LayoutEngine&) = delete;

  // The engine the view's constraints live in; none until the view takes
  // part in layout.
  static std::shared_ptr<LayoutEngine> of(const UIView& view);
  // Moves on with every change of any engine's input.
  static std::uint64_t changeCount();

  layout::Solver& solver() { return solver_; }
  // Moves on with every change of this solver's input; values are unique
  // across engines.
  std::uint64_t generation() const { return generation_; }
  // Writes the solution into the variables when something changed.
  void updateIfNeeded();
  // Constraints rejected as contradicting the required ones.
  std::size_t brokenConstraintCount() const { return brokenCount_; }
  // The solved frame of an item of this engine, in root coordinates.
  Rect solvedFrame(LayoutItem& item);

  // Hooks the views and constraints call; each finds the engine concerned.
  static bool participates(const UIView* view);
  static void ensureParticipating(UIView* view);
  static void ensureGuide(UILayoutGuide* guide);

  static bool activate(NSLayoutConstraint& constraint);
  static void deactivate(NSLayoutConstraint& constraint);
  static void constantChanged(NSLayoutConstraint& constraint, double oldConstant);
  static void releaseConstraint(NSLayoutConstraint& constraint);

  static void geometryChanged(UIView* view);
  static void superviewWillChange(UIView* view);
  static void superviewDidChange(UIView* view);
  static void translatesChanged(UIView* view);
  static void intrinsicSizeChanged(UIView* view);
  static void guideInsetsChanged(UIView* view);
  static void viewDestroyed(UIView* view);

 private:
  void bump();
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
  static void join(UIView* view, const std::shared_ptr<LayoutEngine>& rootEngine);
  static void moveSubtree(UIView* root, const std::shared_ptr<LayoutEngine>& target);

  layout::Solver solver_;
  std::uint64_t generation_ = 0;
  bool dirty_ = false;
  std::size_t brokenCount_ = 0;
};

}  // namespace tz
