/*
 * Turns pairs of anchors into constraint objects, and constraint objects into solver terms over
 * each item's four frame variables (minX, minY, width, height), which are in root coordinates.
 * Items stay weakly held from anchor to constraint, so a constraint never keeps a view or guide
 * alive. Changes to a constraint's constant, priority or activity are handed to LayoutEngine,
 * which owns the solver side, and destruction goes through it too. A guide's solved frame is read
 * back through the engine and moved into its owning view's bounds space.
 */
#include "uikit/layout_constraint.h"

#include <sstream>

#include "foundation/diagnostics.h"
#include "uikit/layout_engine.h"
#include "uikit/view.h"

namespace tz {

std::shared_ptr<NSLayoutConstraint> NSLayoutAnchorBase::make(NSLayoutRelation relation,
                                                             const NSLayoutAnchorBase* other,
                                                             double multiplier,
                                                             double constant) const {
  // With no other anchor the second item is empty and the attribute is notAnAttribute, so
  // buildSolverConstraint ignores the multiplier of 0 that the constant variants pass.
  return std::make_shared<NSLayoutConstraint>(
      item_, attribute_, relation, other ? other->item_ : std::weak_ptr<LayoutItem>{},
      other ? other->attribute_ : NSLayoutAttribute::notAnAttribute, multiplier, constant);
}

LayoutItem::~LayoutItem() = default;

LayoutItem::Variables& LayoutItem::layoutVariables() {
  // Made on first call, so hasLayoutVariables reports whether this has ever run for the item.
  if (!variables_) variables_ = std::make_unique<Variables>();
  return *variables_;
}

layout::Expression LayoutItem::expressionFor(NSLayoutAttribute attribute) {
  auto& v = layoutVariables();
  using layout::Expression;
  // Leading and trailing map straight to left and right. For centerX, minX 10 and width 40 give 10
  // + 40 * 0.5 = 30.
  switch (attribute) {
    case NSLayoutAttribute::left:
    case NSLayoutAttribute::leading:
      return Expression(v.minX);
    case NSLayoutAttribute::right:
    case NSLayoutAttribute::trailing:
      return Expression(v.minX) + Expression(v.width);
    case NSLayoutAttribute::top:
      return Expression(v.minY);
    case NSLayoutAttribute::bottom:
      return Expression(v.minY) + Expression(v.height);
    case NSLayoutAttribute::width:
      return Expression(v.width);
    case NSLayoutAttribute::height:
      return Expression(v.height);
    case NSLayoutAttribute::centerX:
      return Expression(v.minX) + Expression(v.width) * 0.5;
    case NSLayoutAttribute::centerY:
      return Expression(v.minY) + Expression(v.height) * 0.5;
    case NSLayoutAttribute::notAnAttribute:
      break;
  }
  // notAnAttribute gives the constant expression 0.
  return Expression(0.0);
}

Rect UILayoutGuide::layoutFrame() const {
  auto owner = owningView();
  // An unowned guide, a guide with no variables yet or an owner with no engine all read as a zero
  // rect.
  if (!owner || !hasLayoutVariables()) return Rect::zero();
  auto engine = LayoutEngine::of(*owner);
  if (!engine) return Rect::zero();
  // solvedFrame takes a non-const item.
  auto* self = const_cast<UILayoutGuide*>(this);
  Rect guide = engine->solvedFrame(*self);
  Rect view = engine->solvedFrame(*owner);
  Rect bounds = owner->bounds();
  // Root to owner coordinates: a guide solved at (30, 50) in a view solved at (10, 20) with bounds
  // origin (0, 0) gives (20, 30).
  return {guide.origin.x - view.origin.x + bounds.origin.x,
          guide.origin.y - view.origin.y + bounds.origin.y, guide.size.width, guide.size.height};
}

NSLayoutConstraint::NSLayoutConstraint(std::weak_ptr<LayoutItem> firstItem,
                                       NSLayoutAttribute firstAttribute, NSLayoutRelation relation,
                                       std::weak_ptr<LayoutItem> secondItem,
                                       NSLayoutAttribute secondAttribute, double multiplier,
                                       double constant)
    : firstItem_(std::move(firstItem)),
      firstAttribute_(firstAttribute),
      relation_(relation),
      secondItem_(std::move(secondItem)),
      secondAttribute_(secondAttribute),
      multiplier_(multiplier),
      constant_(constant) {}

// Lets the engine drop any solver state tied to this constraint before it goes away.
NSLayoutConstraint::~NSLayoutConstraint() { LayoutEngine::releaseConstraint(*this); }

// Builds first - multiplier * second - constant, so a.width == 2 * b.width + 10 becomes a.width -
// 2 * b.width - 10 with relation equal. Any relation other than equal or lessThanOrEqual maps to
// greaterThanOrEqual.
layout::Constraint NSLayoutConstraint::buildSolverConstraint() {
  auto first = firstItem();
  auto second = secondItem();
  layout::Expression expression = first->expressionFor(firstAttribute_);
  if (second && secondAttribute_ != NSLayoutAttribute::notAnAttribute) {
    expression = expression - second->expressionFor(secondAttribute_) * multiplier_;
  }
  expression = expression - constant_;
  layout::Relation relation = relation_ == NSLayoutRelation::equal ? layout::Relation::equal
                              : relation_ == NSLayoutRelation::lessThanOrEqual
                                  ? layout::Relation::lessThanOrEqual
                                  : layout::Relation::greaterThanOrEqual;
  return layout::Constraint(expression, relation, priority_);
}

void NSLayoutConstraint::setConstant(double constant) {
  // Equal values skip the engine; otherwise constant_ already holds the new value when the engine
  // gets the old one.
  if (constant == constant_) return;
  double old = constant_;
  constant_ = constant;
  LayoutEngine::constantChanged(*this, old);
}

void NSLayoutConstraint::setPriority(UILayoutPriority priority) {
  // Clamps into [1, 1000]: 0 becomes 1 and 1200 becomes 1000. Required means exactly 1000 after
  // clamping.
  priority = std::clamp<UILayoutPriority>(priority, 1, UILayoutPriorityRequired);
  if (priority == priority_) return;
  bool wasRequired = priority_ >= UILayoutPriorityRequired;
  bool isRequired = priority >= UILayoutPriorityRequired;
  // A refused change leaves priority_ untouched.
  if (active_ && wasRequired != isRequired) {
    reportMisuse("Layout",
                 "the priority of an active constraint cannot change between required and "
                 "optional; deactivate it first");
    return;
  }
  priority_ = priority;
  // Re-adds the active constraint so the solver sees the new priority.
  if (active_) {
    LayoutEngine::deactivate(*this);
    LayoutEngine::activate(*this);
  }
}

void NSLayoutConstraint::setActive(bool active) {
  // active_ is not written here; LayoutEngine, a friend, sets it, and may leave it false when
  // activation fails.
  if (active == active_) return;
  if (active) {
    LayoutEngine::activate(*this);
  } else {
    LayoutEngine::deactivate(*this);
  }
}

void NSLayoutConstraint::activate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& list) {
  for (const auto& constraint : list) {
    // Null entries are skipped.
    if (constraint) constraint->setActive(true);
  }
}

void NSLayoutConstraint::deactivate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& list) {
  for (const auto& constraint : list) {
    if (constraint) constraint->setActive(false);
  }
}

namespace {
const char* attributeName(NSLayoutAttribute attribute) {
  switch (attribute) {
    case NSLayoutAttribute::left:
      return "left";
    case NSLayoutAttribute::right:
      return "right";
    case NSLayoutAttribute::top:
      return "top";
    case NSLayoutAttribute::bottom:
      return "bottom";
    case NSLayoutAttribute::leading:
      return "leading";
    case NSLayoutAttribute::trailing:
      return "trailing";
    case NSLayoutAttribute::width:
      return "width";
    case NSLayoutAttribute::height:
      return "height";
    case NSLayoutAttribute::centerX:
      return "centerX";
    case NSLayoutAttribute::centerY:
      return "centerY";
    case NSLayoutAttribute::notAnAttribute:
      break;
  }
  return "";
}

// Views are named by accessibility identifier, else "view"; any item that is not a UIView is
// treated as a UILayoutGuide.
std::string itemName(const std::shared_ptr<LayoutItem>& item) {
  if (!item) return "nothing";
  if (auto* view = dynamic_cast<UIView*>(item.get())) {
    if (!view->accessibilityIdentifier.empty()) return view->accessibilityIdentifier;
    return "view";
  }
  auto* guide = static_cast<UILayoutGuide*>(item.get());
  return guide->identifier.empty() ? "guide" : guide->identifier;
}
}  // namespace

std::string NSLayoutConstraint::debugDescription() const {
  std::ostringstream text;
  // Gives, e.g., 'id' a.width == 2 * b.height + 10 @1000; a multiplier of 1 is left out, and a
  // constant-only constraint reads a.width == 40 @750.
  if (!identifier.empty()) text << "'" << identifier << "' ";
  text << itemName(firstItem()) << "." << attributeName(firstAttribute_)
       << (relation_ == NSLayoutRelation::equal             ? " == "
           : relation_ == NSLayoutRelation::lessThanOrEqual ? " <= "
                                                            : " >= ");
  if (secondAttribute_ != NSLayoutAttribute::notAnAttribute) {
    if (multiplier_ != 1) text << multiplier_ << " * ";
    text << itemName(secondItem()) << "." << attributeName(secondAttribute_) << " + ";
  }
  text << constant_ << " @" << priority_;
  return text.str();
}

}  // namespace tz
