#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/weak_guard.h"
#include "graphics/geometry.h"
#include "uikit/layout/expression.h"

namespace tz {

class UIView;
class NSLayoutConstraint;
class LayoutItem;
class LayoutEngine;

using UILayoutPriority = float;
inline constexpr UILayoutPriority UILayoutPriorityRequired = 1000;
inline constexpr UILayoutPriority UILayoutPriorityDefaultHigh = 750;
inline constexpr UILayoutPriority UILayoutPriorityDefaultLow = 250;
inline constexpr UILayoutPriority UILayoutPriorityFittingSizeLevel = 50;

enum class NSLayoutAttribute {
  notAnAttribute,
  left,
  right,
  top,
  bottom,
  leading,
  trailing,
  width,
  height,
  centerX,
  centerY,
};

enum class NSLayoutRelation { lessThanOrEqual, equal, greaterThanOrEqual };
enum class UILayoutConstraintAxis { horizontal, vertical };

// An edge, centre or dimension of a view or layout guide. Anchors hold their
// item weakly; a constraint made from them holds the items weakly too.
class NSLayoutAnchorBase {
 public:
  NSLayoutAnchorBase(std::weak_ptr<LayoutItem> item, NSLayoutAttribute attribute)
      : item_(std::move(item)), attribute_(attribute) {}

  std::shared_ptr<LayoutItem> item() const { return item_.lock(); }
  NSLayoutAttribute attribute() const { return attribute_; }

 protected:
  std::shared_ptr<NSLayoutConstraint> make(NSLayoutRelation relation,
                                           const NSLayoutAnchorBase* other, double multiplier,
                                           double constant) const;

 private:
  std::weak_ptr<LayoutItem> item_;
  NSLayoutAttribute attribute_;
};

// Anchors relate only to anchors of the same kind.
template <typename Self>
class NSLayoutAnchor : public NSLayoutAnchorBase {
 public:
  using NSLayoutAnchorBase::NSLayoutAnchorBase;

  std::shared_ptr<NSLayoutConstraint> constraintEqualTo(const Self& other,
                                                        double constant = 0) const {
    return make(NSLayoutRelation::equal, &other, 1, constant);
  }
  std::shared_ptr<NSLayoutConstraint> constraintGreaterThanOrEqualTo(const Self& other,
                                                                     double constant = 0) const {
    return make(NSLayoutRelation::greaterThanOrEqual, &other, 1, constant);
  }
  std::shared_ptr<NSLayoutConstraint> constraintLessThanOrEqualTo(const Self& other,
                                                                  double constant = 0) const {
    return make(NSLayoutRelation::lessThanOrEqual, &other, 1, constant);
  }
};

class NSLayoutXAxisAnchor : public NSLayoutAnchor<NSLayoutXAxisAnchor> {
 public:
  using NSLayoutAnchor::NSLayoutAnchor;
};

class NSLayoutYAxisAnchor : public NSLayoutAnchor<NSLayoutYAxisAnchor> {
 public:
  using NSLayoutAnchor::NSLayoutAnchor;
};

class NSLayoutDimension : public NSLayoutAnchor<NSLayoutDimension> {
 public:
  using NSLayoutAnchor::NSLayoutAnchor;
  using NSLayoutAnchor::constraintEqualTo;
  using NSLayoutAnchor::constraintGreaterThanOrEqualTo;
  using NSLayoutAnchor::constraintLessThanOrEqualTo;

  // this = multiplier * other + constant
  std::shared_ptr<NSLayoutConstraint> constraintEqualTo(const NSLayoutDimension& other,
                                                        double multiplier, double constant) const {
    return make(NSLayoutRelation::equal, &other, multiplier, constant);
  }
  std::shared_ptr<NSLayoutConstraint> constraintGreaterThanOrEqualTo(const NSLayoutDimension& other,
                                                                     double multiplier,
                                                                     double constant) const {
    return make(NSLayoutRelation::greaterThanOrEqual, &other, multiplier, constant);
  }
  std::shared_ptr<NSLayoutConstraint> constraintLessThanOrEqualTo(const NSLayoutDimension& other,
                                                                  double multiplier,
                                                                  double constant) const {
    return make(NSLayoutRelation::lessThanOrEqual, &other, multiplier, constant);
  }
  std::shared_ptr<NSLayoutConstraint> constraintEqualToConstant(double constant) const {
    return make(NSLayoutRelation::equal, nullptr, 0, constant);
  }
  std::shared_ptr<NSLayoutConstraint> constraintGreaterThanOrEqualToConstant(
      double constant) const {
    return make(NSLayoutRelation::greaterThanOrEqual, nullptr, 0, constant);
  }
  std::shared_ptr<NSLayoutConstraint> constraintLessThanOrEqualToConstant(double constant) const {
    return make(NSLayoutRelation::lessThanOrEqual, nullptr, 0, constant);
  }
};

// Something constraints can place: a view or a layout guide. Its frame is
// solved in the coordinate space of the root of its view tree.
class LayoutItem : public std::enable_shared_from_this<LayoutItem> {
 public:
  virtual ~LayoutItem();

  NSLayoutXAxisAnchor leadingAnchor() { return {weakOf(*this), NSLayoutAttribute::leading}; }
  NSLayoutXAxisAnchor trailingAnchor() { return {weakOf(*this), NSLayoutAttribute::trailing}; }
  NSLayoutXAxisAnchor leftAnchor() { return {weakOf(*this), NSLayoutAttribute::left}; }
  NSLayoutXAxisAnchor rightAnchor() { return {weakOf(*this), NSLayoutAttribute::right}; }
  NSLayoutXAxisAnchor centerXAnchor() { return {weakOf(*this), NSLayoutAttribute::centerX}; }
  NSLayoutYAxisAnchor topAnchor() { return {weakOf(*this), NSLayoutAttribute::top}; }
  NSLayoutYAxisAnchor bottomAnchor() { return {weakOf(*this), NSLayoutAttribute::bottom}; }
  NSLayoutYAxisAnchor centerYAnchor() { return {weakOf(*this), NSLayoutAttribute::centerY}; }
  NSLayoutDimension widthAnchor() { return {weakOf(*this), NSLayoutAttribute::width}; }
  NSLayoutDimension heightAnchor() { return {weakOf(*this), NSLayoutAttribute::height}; }

  // The view whose coordinate space the item lives in: the view itself, or the
  // view that owns the guide.
  virtual UIView* layoutOwner() = 0;

  // Solver variables of the frame in root coordinates; made on first use.
  struct Variables {
    layout::Variable minX{"minX"};
    layout::Variable minY{"minY"};
    layout::Variable width{"width"};
    layout::Variable height{"height"};
  };
  Variables& layoutVariables();
  bool hasLayoutVariables() const { return variables_ != nullptr; }
  layout::Expression expressionFor(NSLayoutAttribute attribute);

 private:
  std::unique_ptr<Variables> variables_;
};

// A rectangle in a view's coordinate space that takes part in layout without
// being a view.
class UILayoutGuide : public LayoutItem {
 public:
  enum class Kind { custom, safeArea, layoutMargins };

  UILayoutGuide() = default;
  explicit UILayoutGuide(Kind kind) : kind_(kind) {}

  std::shared_ptr<UIView> owningView() const { return owningView_.lock(); }
  UIView* layoutOwner() override { return owningView_.lock().get(); }
  Kind kind() const { return kind_; }
  std::string identifier;

  // The guide's rectangle in the owning view's coordinates, as last solved.
  Rect layoutFrame() const;

 private:
  friend class UIView;
  std::weak_ptr<UIView> owningView_;
  Kind kind_ = Kind::custom;
};

class NSLayoutConstraint : public std::enable_shared_from_this<NSLayoutConstraint> {
 public:
  // firstItem.firstAttribute relation multiplier * secondItem.secondAttribute + constant
  NSLayoutConstraint(std::weak_ptr<LayoutItem> firstItem, NSLayoutAttribute firstAttribute,
                     NSLayoutRelation relation, std::weak_ptr<LayoutItem> secondItem,
                     NSLayoutAttribute secondAttribute, double multiplier, double constant);
  ~NSLayoutConstraint();

  std::shared_ptr<LayoutItem> firstItem() const { return firstItem_.lock(); }
  std::shared_ptr<LayoutItem> secondItem() const { return secondItem_.lock(); }
  NSLayoutAttribute firstAttribute() const { return firstAttribute_; }
  NSLayoutAttribute secondAttribute() const { return secondAttribute_; }
  NSLayoutRelation relation() const { return relation_; }
  double multiplier() const { return multiplier_; }

  double constant() const { return constant_; }
  // On an active constraint the layout is re-solved from where it stands.
  void setConstant(double constant);

  UILayoutPriority priority() const { return priority_; }
  // Between required and optional only while inactive (as the platform
  // demands); an invalid change is refused and reported on the misuse channel.
  void setPriority(UILayoutPriority priority);

  bool isActive() const { return active_; }
  // Activation needs both items in one view tree; otherwise the constraint
  // stays inactive and the fault is reported on the misuse channel.
  void setActive(bool active);
  // False for an active constraint that contradicts the required ones and is
  // therefore not enforced.
  bool isEnforced() const { return enforced_; }

  std::string identifier;

  static void activate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);
  static void deactivate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);

  // The constraint in the solver's terms (its expression moves with constant).
  const layout::Constraint* solverConstraint() const { return solver_.get(); }
  std::string debugDescription() const;

 private:
  friend class LayoutEngine;
  layout::Constraint buildSolverConstraint();

  std::weak_ptr<LayoutItem> firstItem_;
  NSLayoutAttribute firstAttribute_;
  NSLayoutRelation relation_;
  std::weak_ptr<LayoutItem> secondItem_;
  NSLayoutAttribute secondAttribute_;
  double multiplier_;
  double constant_;
  UILayoutPriority priority_ = UILayoutPriorityRequired;
  bool active_ = false;
  bool enforced_ = false;
  std::unique_ptr<layout::Constraint> solver_;
  std::weak_ptr<LayoutEngine> engine_;  // the engine `solver_` was added to
  std::weak_ptr<UIView> holder_;        // the common ancestor keeping it active
};

}  // namespace tz
