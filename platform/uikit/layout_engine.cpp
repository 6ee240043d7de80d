#include "uikit/layout_engine.h"

#include <algorithm>

#include "foundation/diagnostics.h"
#include "uikit/detail/view_engine_state.h"
#include "uikit/view.h"

namespace tz {

namespace {

using layout::Constraint;
using layout::Expression;

UIView* commonAncestor(UIView* a, UIView* b) {
  for (UIView* candidate = a; candidate != nullptr; candidate = candidate->superview().get()) {
    if (b == candidate || b->isDescendantOf(candidate)) return candidate;
  }
  return nullptr;
}

bool ownedWithin(LayoutItem* item, const UIView* root) {
  if (item == nullptr) return false;
  UIView* owner = item->layoutOwner();
  return owner != nullptr && (owner == root || owner->isDescendantOf(root));
}

}  // namespace

LayoutEngine& LayoutEngine::shared() {
  static LayoutEngine engine;
  return engine;
}

void LayoutEngine::updateIfNeeded() {
  if (!dirty_) return;
  dirty_ = false;
  solver_.updateVariables();
}

bool LayoutEngine::add(const Constraint& constraint) {
  try {
    solver_.addConstraint(constraint);
    bump();
    return true;
  } catch (const Error& error) {
    ++brokenCount_;
    reportMisuse("Layout", "unable to satisfy a constraint together with the required ones (" +
                               error.localizedDescription() + "); it will not be enforced");
    return false;
  }
}

void LayoutEngine::remove(const Constraint& constraint) {
  if (!solver_.hasConstraint(constraint)) return;
  solver_.removeConstraint(constraint);
  bump();
}

void LayoutEngine::setConstant(const Constraint& constraint, double constant) {
  if (!solver_.hasConstraint(constraint) || constraint.expression().constant == constant) return;
  solver_.setConstant(constraint, constant);
  bump();
}

// Two required constraints that move together (a view's hugging and
// compression resistance, a frame's width and an aspect ratio on it) may
// contradict each other halfway: those the intermediate state rejects are
// re-added with their new constants once the others have moved. One that
// still contradicts the required ones is left out, as on adding.
void LayoutEngine::setConstants(const std::vector<ConstantChange>& changes) {
  std::vector<ConstantChange> deferred;
  for (const auto& change : changes) {
    const Constraint& constraint = *change.constraint;
    if (!solver_.hasConstraint(constraint) || constraint.expression().constant == change.constant) {
      continue;
    }
    try {
      solver_.setConstant(constraint, change.constant);
      bump();
    } catch (const Error&) {
      deferred.push_back(change);
    }
  }
  for (const auto& change : deferred) remove(*change.constraint);
  for (const auto& change : deferred) {
    Constraint& constraint = *change.constraint;
    Expression expression = constraint.expression();
    expression.constant = change.constant;
    constraint = Constraint(expression, constraint.relation(), constraint.priority());
    add(constraint);
  }
}

void LayoutEngine::unpin(std::vector<Constraint>& pins) {
  for (const auto& pin : pins) remove(pin);
  pins.clear();
}

bool LayoutEngine::participates(const UIView* view) const {
  return view->engine_ && view->engine_->participating;
}

void LayoutEngine::ensureParticipating(UIView* view) {
  if (participates(view)) return;
  if (!view->engine_) view->engine_ = std::make_unique<UIView::EngineState>();
  view->engine_->participating = true;
  view->layoutVariables();
  if (auto superview = view->superview()) ensureParticipating(superview.get());
  pinPosition(view);
  if (view->translatesMask_) {
    pinSize(view);
  } else {
    buildIntrinsic(view);
  }
  bump();
}

void LayoutEngine::pinPosition(UIView* view) {
  auto& vars = view->layoutVariables();
  auto& pins = view->engine_->positionPins;
  unpin(pins);
  auto superview = view->superview();
  if (!superview) {
    pins = {vars.minX == 0, vars.minY == 0};
  } else if (view->translatesMask_) {
    auto& parent = superview->layoutVariables();
    Rect bounds = view->bounds_;
    Rect parentBounds = superview->bounds_;
    double x = view->center_.x - bounds.size.width / 2 - parentBounds.origin.x;
    double y = view->center_.y - bounds.size.height / 2 - parentBounds.origin.y;
    pins = {Expression(vars.minX) == Expression(parent.minX) + x,
            Expression(vars.minY) == Expression(parent.minY) + y};
  } else {
    pins.clear();
  }
  for (const auto& pin : pins) add(pin);
}

void LayoutEngine::pinSize(UIView* view) {
  auto& vars = view->layoutVariables();
  auto& pins = view->engine_->sizePins;
  pins = {vars.width == view->bounds_.size.width, vars.height == view->bounds_.size.height};
  for (const auto& pin : pins) add(pin);
}

void LayoutEngine::updatePins(UIView* view) {
  auto& state = *view->engine_;
  if (!view->translatesMask_) return;
  std::vector<ConstantChange> changes;
  auto superview = view->superview();
  if (superview && state.positionPins.size() == 2) {
    Rect parentBounds = superview->bounds_;
    changes.push_back({&state.positionPins[0],
                       -(view->center_.x - view->bounds_.size.width / 2 - parentBounds.origin.x)});
    changes.push_back({&state.positionPins[1],
                       -(view->center_.y - view->bounds_.size.height / 2 - parentBounds.origin.y)});
  }
  if (state.sizePins.size() == 2) {
    changes.push_back({&state.sizePins[0], -view->bounds_.size.width});
    changes.push_back({&state.sizePins[1], -view->bounds_.size.height});
  }
  setConstants(changes);
}

void LayoutEngine::geometryChanged(UIView* view) {
  if (!participates(view)) return;
  updatePins(view);
  for (const auto& subview : view->subviews_) {
    if (participates(subview.get())) updatePins(subview.get());
  }
}

void LayoutEngine::buildIntrinsic(UIView* view) {
  auto& state = *view->engine_;
  for (auto& axis : state.intrinsic) {
    if (axis.hugging) remove(*axis.hugging);
    if (axis.compression) remove(*axis.compression);
    axis = UIView::EngineState::Intrinsic{};
  }
  if (view->translatesMask_) return;
  Size size = view->intrinsicContentSize();
  auto& vars = view->layoutVariables();
  const double values[2] = {size.width, size.height};
  const layout::Variable* dimensions[2] = {&vars.width, &vars.height};
  for (int axis = 0; axis < 2; ++axis) {
    auto& slot = state.intrinsic[axis];
    slot.size = values[axis];
    slot.huggingPriority = view->hugging_[axis];
    slot.compressionPriority = view->compression_[axis];
    if (values[axis] < 0) continue;
    slot.hugging = layout::withPriority(*dimensions[axis] <= values[axis], slot.huggingPriority);
    slot.compression =
        layout::withPriority(*dimensions[axis] >= values[axis], slot.compressionPriority);
    add(*slot.hugging);
    add(*slot.compression);
  }
}

void LayoutEngine::intrinsicSizeChanged(UIView* view) {
  if (!participates(view) || view->translatesMask_) return;
  auto& state = *view->engine_;
  Size size = view->intrinsicContentSize();
  const double values[2] = {size.width, size.height};
  bool sameShape = true;
  for (int axis = 0; axis < 2; ++axis) {
    const auto& slot = state.intrinsic[axis];
    sameShape = sameShape && (slot.size < 0) == (values[axis] < 0) &&
                slot.huggingPriority == view->hugging_[axis] &&
                slot.compressionPriority == view->compression_[axis];
  }
  if (!sameShape) {
    buildIntrinsic(view);
    return;
  }
  // The bound that loosens moves first (compression resistance when the
  // content shrinks, hugging when it grows), so both never contradict.
  std::vector<ConstantChange> changes;
  for (int axis = 0; axis < 2; ++axis) {
    auto& slot = state.intrinsic[axis];
    const bool shrinks = values[axis] < slot.size;
    slot.size = values[axis];
    if (values[axis] < 0) continue;
    auto* first = shrinks ? &*slot.compression : &*slot.hugging;
    auto* second = shrinks ? &*slot.hugging : &*slot.compression;
    changes.push_back({first, -values[axis]});
    changes.push_back({second, -values[axis]});
  }
  setConstants(changes);
}

void LayoutEngine::translatesChanged(UIView* view) {
  if (!participates(view)) return;
  auto& state = *view->engine_;
  unpin(state.positionPins);
  unpin(state.sizePins);
  pinPosition(view);
  if (view->translatesMask_) pinSize(view);
  buildIntrinsic(view);
  bump();
}

void LayoutEngine::superviewWillChange(UIView* view) {
  // Constraints held above this view that reach into its subtree go.
  for (auto ancestor = view->superview(); ancestor; ancestor = ancestor->superview()) {
    auto held = ancestor->constraints_;
    for (const auto& constraint : held) {
      if (ownedWithin(constraint->firstItem().get(), view) ||
          ownedWithin(constraint->secondItem().get(), view)) {
        constraint->setActive(false);
      }
    }
  }
  if (participates(view)) unpin(view->engine_->positionPins);
}

void LayoutEngine::superviewDidChange(UIView* view) {
  if (!participates(view)) return;
  if (auto superview = view->superview()) ensureParticipating(superview.get());
  pinPosition(view);
  bump();
}

void LayoutEngine::pinGuide(UIView* view, UILayoutGuide& guide, std::vector<Constraint>& pins,
                            const EdgeInsets& insets) {
  auto& owner = view->layoutVariables();
  auto& vars = guide.layoutVariables();
  pins = {Expression(vars.minX) == Expression(owner.minX) + insets.left,
          Expression(vars.minY) == Expression(owner.minY) + insets.top,
          Expression(vars.width) == Expression(owner.width) - insets.horizontal(),
          Expression(vars.height) == Expression(owner.height) - insets.vertical()};
  for (const auto& pin : pins) add(pin);
}

void LayoutEngine::ensureGuide(UILayoutGuide* guide) {
  auto owner = guide->owningView();
  if (!owner) return;
  ensureParticipating(owner.get());
  guide->layoutVariables();
  auto& state = *owner->engine_;
  if (guide->kind() == UILayoutGuide::Kind::safeArea && state.safeAreaPins.empty()) {
    pinGuide(owner.get(), *guide, state.safeAreaPins, owner->safeAreaInsets_);
  } else if (guide->kind() == UILayoutGuide::Kind::layoutMargins && state.marginPins.empty()) {
    pinGuide(owner.get(), *guide, state.marginPins, owner->effectiveLayoutMargins());
  }
}

void LayoutEngine::guideInsetsChanged(UIView* view) {
  if (!participates(view)) return;
  auto update = [&](std::vector<Constraint>& pins, const EdgeInsets& insets) {
    if (pins.size() != 4) return;
    setConstants({{&pins[0], -insets.left},
                  {&pins[1], -insets.top},
                  {&pins[2], insets.horizontal()},
                  {&pins[3], insets.vertical()}});
  };
  update(view->engine_->safeAreaPins, view->safeAreaInsets_);
  update(view->engine_->marginPins, view->effectiveLayoutMargins());
}

void LayoutEngine::viewDestroyed(UIView* view) {
  auto held = view->constraints_;
  for (const auto& constraint : held) constraint->setActive(false);
  if (!view->engine_) return;
  auto& state = *view->engine_;
  unpin(state.positionPins);
  unpin(state.sizePins);
  unpin(state.safeAreaPins);
  unpin(state.marginPins);
  for (auto& axis : state.intrinsic) {
    if (axis.hugging) remove(*axis.hugging);
    if (axis.compression) remove(*axis.compression);
  }
  view->engine_.reset();
}

bool LayoutEngine::activate(NSLayoutConstraint& constraint) {
  auto first = constraint.firstItem();
  auto second = constraint.secondItem();
  UIView* firstOwner = first ? first->layoutOwner() : nullptr;
  UIView* secondOwner = second ? second->layoutOwner() : firstOwner;
  bool secondMissing = constraint.secondAttribute() != NSLayoutAttribute::notAnAttribute && !second;
  if (firstOwner == nullptr || secondOwner == nullptr || secondMissing) {
    reportMisuse("Layout",
                 "cannot activate " + constraint.debugDescription() + ": an item is gone");
    return false;
  }
  UIView* holder = commonAncestor(firstOwner, secondOwner);
  if (holder == nullptr) {
    reportMisuse("Layout", "cannot activate " + constraint.debugDescription() +
                               ": the items have no common ancestor");
    return false;
  }
  for (const auto& item : {first, second}) {
    if (!item) continue;
    if (auto* guide = dynamic_cast<UILayoutGuide*>(item.get())) {
      ensureGuide(guide);
    } else {
      ensureParticipating(item->layoutOwner());
    }
  }
  constraint.solver_ = std::make_unique<Constraint>(constraint.buildSolverConstraint());
  constraint.enforced_ = add(*constraint.solver_);
  constraint.holder_ = holder->sharedView();
  constraint.active_ = true;
  holder->constraints_.push_back(constraint.shared_from_this());
  holder->setNeedsLayout();
  return true;
}

void LayoutEngine::deactivate(NSLayoutConstraint& constraint) {
  if (constraint.solver_) remove(*constraint.solver_);
  constraint.solver_.reset();
  constraint.enforced_ = false;
  constraint.active_ = false;
  if (auto holder = constraint.holder_.lock()) {
    auto& list = holder->constraints_;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto& held) { return held.get() == &constraint; }),
               list.end());
    holder->setNeedsLayout();
  }
  constraint.holder_.reset();
}

void LayoutEngine::constantChanged(NSLayoutConstraint& constraint, double oldConstant) {
  if (!constraint.active_ || !constraint.solver_) return;
  double base = constraint.solver_->expression().constant + oldConstant;
  double target = base - constraint.constant();
  if (!constraint.enforced_) {
    // A broken constraint gets another chance with its new constant.
    *constraint.solver_ = constraint.buildSolverConstraint();
    constraint.enforced_ = add(*constraint.solver_);
    return;
  }
  try {
    setConstant(*constraint.solver_, target);
  } catch (const Error& error) {
    remove(*constraint.solver_);
    constraint.enforced_ = false;
    ++brokenCount_;
    reportMisuse("Layout", "the new constant of " + constraint.debugDescription() +
                               " contradicts the required constraints; it will not be enforced");
  }
}

Rect LayoutEngine::solvedFrame(LayoutItem& item) {
  updateIfNeeded();
  auto& vars = item.layoutVariables();
  return {vars.minX.value(), vars.minY.value(), vars.width.value(), vars.height.value()};
}

}  // namespace tz
