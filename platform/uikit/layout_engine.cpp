/*
 * Keeps one constraint solver per view tree in step with the views and their constraints. A view
 * joins lazily and inherits its superview's engine, then gets position pins, size pins or
 * intrinsic-size bounds, and guide pins, all as solver constraints. The static hooks find a view's
 * engine through its EngineState and forward each edit there. Each accepted edit bumps a
 * process-wide counter and marks the engine dirty; solvedFrame then solves through updateIfNeeded
 * before reading the variables. Constraints the solver rejects are counted and reported, not
 * thrown, and paired constant edits go through setConstants so that a pair that contradicts midway
 * is re-added once the pair has moved.
 */
#include "uikit/layout_engine.h"

#include <algorithm>

#include "foundation/diagnostics.h"
#include "uikit/detail/view_engine_state.h"
#include "uikit/view.h"

namespace tz {

namespace {

using layout::Constraint;
using layout::Expression;

// Walks up from a; the first view that is b or an ancestor of b is the nearest common ancestor.
// Example: a under c and b under d, with c and d both under root, gives root. The result is
// nullptr when the views sit in separate trees.
UIView* commonAncestor(UIView* a, UIView* b) {
  for (UIView* candidate = a; candidate != nullptr; candidate = candidate->superview().get()) {
    if (b == candidate || b->isDescendantOf(candidate)) return candidate;
  }
  return nullptr;
}

// True when the item's owning view is root itself or lies inside root's subtree; an item without
// an owner counts as outside.
bool ownedWithin(LayoutItem* item, const UIView* root) {
  if (item == nullptr) return false;
  UIView* owner = item->layoutOwner();
  return owner != nullptr && (owner == root || owner->isDescendantOf(root));
}

// Process-wide, so generations of different engines never coincide.
std::uint64_t lastChange = 0;

// The engine of a participating view; the view keeps it alive.
LayoutEngine* engineOf(const UIView* view) { return LayoutEngine::of(*view).get(); }

}  // namespace

// Each engine starts from a fresh value of the shared counter, so generations read from two
// engines are never equal.
LayoutEngine::LayoutEngine() : generation_(++lastChange) {}

// Returns null both when the view has no EngineState and when it has one but is not participating.
std::shared_ptr<LayoutEngine> LayoutEngine::of(const UIView& view) {
  return view.engine_ && view.engine_->participating ? view.engine_->engine : nullptr;
}

std::uint64_t LayoutEngine::changeCount() { return lastChange; }

// Called after each change the solver accepted; the dirty flag defers the solve until
// updateIfNeeded.
void LayoutEngine::bump() {
  generation_ = ++lastChange;
  dirty_ = true;
}

// Solves first when needed, then reads the four variables. The result is root-relative because
// pinPosition holds the tree's root at 0,0.
Rect LayoutEngine::solvedFrame(LayoutItem& item) {
  updateIfNeeded();
  auto& vars = item.layoutVariables();
  return {vars.minX.value(), vars.minY.value(), vars.width.value(), vars.height.value()};
}

void LayoutEngine::updateIfNeeded() {
  if (!dirty_) return;
  dirty_ = false;
  solver_.updateVariables();
}

// Returns whether the solver took the constraint. A rejected one is counted, reported and left
// out, with no bump because the solver's input did not change.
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

// Removing a constraint the solver does not hold does nothing, so callers may unpin constraints
// that were rejected on adding.
void LayoutEngine::remove(const Constraint& constraint) {
  if (!solver_.hasConstraint(constraint)) return;
  solver_.removeConstraint(constraint);
  bump();
}

// The constant is that of the solver expression with the value moved to the left: width == 100 is
// held as width - 100 with constant -100, so callers pass negated values. An absent or unchanged
// constraint costs nothing and does not bump.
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
      // The solver is called directly here, not through setConstant, so its Error reaches the
      // catch below and the change waits for the second pass.
      solver_.setConstant(constraint, change.constant);
      bump();
    } catch (const Error&) {
      deferred.push_back(change);
    }
  }
  // All deferred constraints leave before any returns, so a re-added one never meets its partner's
  // old constant.
  for (const auto& change : deferred) remove(*change.constraint);
  for (const auto& change : deferred) {
    Constraint& constraint = *change.constraint;
    Expression expression = constraint.expression();
    expression.constant = change.constant;
    // The caller's stored constraint is replaced in place through the pointer, so pin vectors and
    // intrinsic slots hold the re-added one. If add rejects it, the solver lacks it and later
    // updates skip it through hasConstraint.
    constraint = Constraint(expression, constraint.relation(), constraint.priority());
    add(constraint);
  }
}

void LayoutEngine::unpin(std::vector<Constraint>& pins) {
  for (const auto& pin : pins) remove(pin);
  // The vector is emptied even of pins the solver never held.
  pins.clear();
}

bool LayoutEngine::participates(const UIView* view) {
  // Having an EngineState is not enough; only the participating flag counts.
  return view->engine_ && view->engine_->participating;
}

void LayoutEngine::ensureParticipating(UIView* view) { join(view, nullptr); }

// A view joins its superview's engine; a root without one starts
// `rootEngine` when given, else a new engine.
void LayoutEngine::join(UIView* view, const std::shared_ptr<LayoutEngine>& rootEngine) {
  if (participates(view)) return;
  std::shared_ptr<LayoutEngine> engine;
  if (auto superview = view->superview()) {
    // Ancestors join first, up to the root, so the superview's engine is set before this view
    // reads it.
    join(superview.get(), rootEngine);
    engine = superview->engine_->engine;
  } else {
    // A root takes the given engine, so a subtree that already has one can hand it to a tree that
    // has none (see superviewDidChange).
    engine = rootEngine ? rootEngine : std::make_shared<LayoutEngine>();
  }
  if (!view->engine_) view->engine_ = std::make_unique<UIView::EngineState>();
  view->engine_->participating = true;
  view->engine_->engine = engine;
  view->layoutVariables();
  // Position is always pinned; size comes from frame pins for frame-driven views and from
  // intrinsic-size bounds for constraint-driven ones.
  engine->pinPosition(view);
  if (view->translatesMask_) {
    engine->pinSize(view);
  } else {
    engine->buildIntrinsic(view);
  }
  engine->bump();
}

// Takes the constraints of the subtree's views (their pins and the ones
// they hold) out of their engine and into `target`.
void LayoutEngine::moveSubtree(UIView* root, const std::shared_ptr<LayoutEngine>& target) {
  // Depth-first with an explicit stack. join makes every ancestor of a participating view
  // participate, so a non-participating view is skipped along with its subviews.
  std::vector<UIView*> pending{root};
  while (!pending.empty()) {
    UIView* view = pending.back();
    pending.pop_back();
    if (!participates(view)) continue;
    // Subviews are queued before the source check, so children are still visited when this view
    // already uses target.
    for (const auto& subview : view->subviews_) pending.push_back(subview.get());
    auto& state = *view->engine_;
    auto source = state.engine;
    if (source == target) continue;
    // Moves only what the source solver holds. The result is whether target accepted it, which can
    // differ from before because target holds other required constraints.
    auto move = [&](const Constraint& constraint) {
      if (!source || !source->solver_.hasConstraint(constraint)) return false;
      source->remove(constraint);
      return target->add(constraint);
    };
    for (auto* pins :
         {&state.positionPins, &state.sizePins, &state.safeAreaPins, &state.marginPins}) {
      for (const auto& pin : *pins) move(pin);
    }
    for (auto& axis : state.intrinsic) {
      if (axis.hugging) move(*axis.hugging);
      if (axis.compression) move(*axis.compression);
    }
    // Only enforced constraints move. Broken ones stay out of both solvers but still get target as
    // their engine, so a later constantChanged retries them there.
    for (const auto& constraint : view->constraints_) {
      if (constraint->solver_ && constraint->enforced_) {
        constraint->enforced_ = move(*constraint->solver_);
      }
      constraint->engine_ = target;
    }
    state.engine = target;
  }
}

// The root is pinned at the origin, which makes every solved frame root-relative. A frame-driven
// view is pinned to its superview's minX and minY plus its frame's offset within the parent's
// bounds: center (60,40), size 100x50 and parent bounds origin (0,0) give x = 10 and y = 15. Other
// views get no position pins, so their constraints must place them.
void LayoutEngine::pinPosition(UIView* view) {
  auto& vars = view->layoutVariables();
  auto& pins = view->engine_->positionPins;
  // Old pins go first, so a re-pin never leaves pins that refer to a previous superview.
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

// Holds a frame-driven view's width and height at its current bounds size; updatePins later moves
// these constants.
void LayoutEngine::pinSize(UIView* view) {
  auto& vars = view->layoutVariables();
  auto& pins = view->engine_->sizePins;
  pins = {vars.width == view->bounds_.size.width, vars.height == view->bounds_.size.height};
  for (const auto& pin : pins) add(pin);
}

// Only frame-driven views have pins to move, and only pin sets that exist (two pins each) change.
// Constants are negated as described at setConstant, and setConstants re-adds a pair that
// contradicts midway.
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

// Also refreshes direct participating subviews, because their position pins depend on this view's
// bounds origin.
void LayoutEngine::geometryChanged(UIView* view) {
  LayoutEngine* engine = engineOf(view);
  if (engine == nullptr) return;
  engine->updatePins(view);
  for (const auto& subview : view->subviews_) {
    if (participates(subview.get())) engine->updatePins(subview.get());
  }
}

// Both axes' bounds are removed first, so a rebuild never duplicates them; frame-driven views stop
// afterwards with empty slots.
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
    // Size and priorities are recorded even for a negative size, so intrinsicSizeChanged can tell
    // when an axis gains or loses an intrinsic size.
    slot.size = values[axis];
    slot.huggingPriority = view->hugging_[axis];
    slot.compressionPriority = view->compression_[axis];
    // A negative value means the axis has no intrinsic size and gets no bounds.
    if (values[axis] < 0) continue;
    // Hugging caps the dimension at the content size and compression resistance floors it, each at
    // the view's own priority for that axis.
    slot.hugging = layout::withPriority(*dimensions[axis] <= values[axis], slot.huggingPriority);
    slot.compression =
        layout::withPriority(*dimensions[axis] >= values[axis], slot.compressionPriority);
    add(*slot.hugging);
    add(*slot.compression);
  }
}

void LayoutEngine::intrinsicSizeChanged(UIView* view) {
  LayoutEngine* engine = engineOf(view);
  if (engine == nullptr || view->translatesMask_) return;
  auto& state = *view->engine_;
  Size size = view->intrinsicContentSize();
  const double values[2] = {size.width, size.height};
  // The shape holds when each axis still has, or still lacks, an intrinsic size and both
  // priorities are unchanged; then only constants move, otherwise the bounds are rebuilt.
  bool sameShape = true;
  for (int axis = 0; axis < 2; ++axis) {
    const auto& slot = state.intrinsic[axis];
    sameShape = sameShape && (slot.size < 0) == (values[axis] < 0) &&
                slot.huggingPriority == view->hugging_[axis] &&
                slot.compressionPriority == view->compression_[axis];
  }
  if (!sameShape) {
    engine->buildIntrinsic(view);
    return;
  }
  // The bound that loosens moves first (compression resistance when the
  // content shrinks, hugging when it grows), so both never contradict.
  std::vector<ConstantChange> changes;
  for (int axis = 0; axis < 2; ++axis) {
    auto& slot = state.intrinsic[axis];
    // Example: width 100 to 80 shrinks, so width >= 100 becomes width >= 80 before width <= 100
    // becomes width <= 80. The other order would ask for width <= 80 and width >= 100 at once.
    const bool shrinks = values[axis] < slot.size;
    slot.size = values[axis];
    if (values[axis] < 0) continue;
    // Both bounds exist here, because the same shape with a non-negative value means
    // buildIntrinsic made them.
    auto* first = shrinks ? &*slot.compression : &*slot.hugging;
    auto* second = shrinks ? &*slot.hugging : &*slot.compression;
    changes.push_back({first, -values[axis]});
    changes.push_back({second, -values[axis]});
  }
  engine->setConstants(changes);
}

// Runs when a view switches between frame-driven and constraint-driven layout. Both pin sets are
// dropped and position is re-pinned for the current mode. Size is pinned only for frame-driven
// views, and buildIntrinsic leaves the intrinsic slots empty for them.
void LayoutEngine::translatesChanged(UIView* view) {
  LayoutEngine* engine = engineOf(view);
  if (engine == nullptr) return;
  auto& state = *view->engine_;
  engine->unpin(state.positionPins);
  engine->unpin(state.sizePins);
  engine->pinPosition(view);
  if (view->translatesMask_) engine->pinSize(view);
  engine->buildIntrinsic(view);
  engine->bump();
}

void LayoutEngine::superviewWillChange(UIView* view) {
  // Constraints held above this view that reach into its subtree go.
  for (auto ancestor = view->superview(); ancestor; ancestor = ancestor->superview()) {
    // Works on a copy, so the holder's list may change while constraints are deactivated.
    auto held = ancestor->constraints_;
    for (const auto& constraint : held) {
      if (ownedWithin(constraint->firstItem().get(), view) ||
          ownedWithin(constraint->secondItem().get(), view)) {
        constraint->setActive(false);
      }
    }
  }
  // Position pins refer to the old superview, so they go now; superviewDidChange adds new ones.
  if (LayoutEngine* engine = engineOf(view)) engine->unpin(view->engine_->positionPins);
}

void LayoutEngine::superviewDidChange(UIView* view) {
  // A view that never joined layout has nothing to carry over.
  if (!participates(view)) return;
  if (auto superview = view->superview()) {
    // A tree without an engine takes the subtree's; otherwise the subtree
    // moves into the tree's engine.
    join(superview.get(), view->engine_->engine);
    moveSubtree(view, superview->engine_->engine);
  }
  // Without a superview the view keeps its engine and becomes a root, pinned at 0,0.
  auto engine = view->engine_->engine;
  engine->pinPosition(view);
  engine->bump();
}

// The guide matches the owner's rect inset by insets, so minX = owner.minX + left and width =
// owner.width - left - right. The stored constants are -left, -top, +horizontal and +vertical,
// which guideInsetsChanged reuses.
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
  auto& engine = *state.engine;
  // Each guide kind is pinned once per view; an existing pin set stays, and guideInsetsChanged
  // keeps it current.
  if (guide->kind() == UILayoutGuide::Kind::safeArea && state.safeAreaPins.empty()) {
    engine.pinGuide(owner.get(), *guide, state.safeAreaPins, owner->safeAreaInsets_);
  } else if (guide->kind() == UILayoutGuide::Kind::layoutMargins && state.marginPins.empty()) {
    engine.pinGuide(owner.get(), *guide, state.marginPins, owner->effectiveLayoutMargins());
  }
}

void LayoutEngine::guideInsetsChanged(UIView* view) {
  LayoutEngine* engine = engineOf(view);
  if (engine == nullptr) return;
  auto update = [&](std::vector<Constraint>& pins, const EdgeInsets& insets) {
    // Only pin sets that ensureGuide built, with four pins, are updated.
    if (pins.size() != 4) return;
    engine->setConstants({{&pins[0], -insets.left},
                          {&pins[1], -insets.top},
                          {&pins[2], insets.horizontal()},
                          {&pins[3], insets.vertical()}});
  };
  update(view->engine_->safeAreaPins, view->safeAreaInsets_);
  update(view->engine_->marginPins, view->effectiveLayoutMargins());
}

void LayoutEngine::viewDestroyed(UIView* view) {
  // Works on a copy because deactivating can change the held list; afterwards every pin and
  // intrinsic bound leaves the engine before the state is dropped.
  auto held = view->constraints_;
  for (const auto& constraint : held) constraint->setActive(false);
  if (!view->engine_) return;
  auto& state = *view->engine_;
  if (auto engine = state.engine) {
    engine->unpin(state.positionPins);
    engine->unpin(state.sizePins);
    engine->unpin(state.safeAreaPins);
    engine->unpin(state.marginPins);
    for (auto& axis : state.intrinsic) {
      if (axis.hugging) engine->remove(*axis.hugging);
      if (axis.compression) engine->remove(*axis.compression);
    }
  }
  view->engine_.reset();
}

bool LayoutEngine::activate(NSLayoutConstraint& constraint) {
  auto first = constraint.firstItem();
  auto second = constraint.secondItem();
  UIView* firstOwner = first ? first->layoutOwner() : nullptr;
  // Without a second item the constraint relates the first item to a constant, so the first owner
  // also serves as the second when the holder is chosen.
  UIView* secondOwner = second ? second->layoutOwner() : firstOwner;
  // A second attribute without a live second item means that item is gone.
  bool secondMissing = constraint.secondAttribute() != NSLayoutAttribute::notAnAttribute && !second;
  if (firstOwner == nullptr || secondOwner == nullptr || secondMissing) {
    reportMisuse("Layout",
                 "cannot activate " + constraint.debugDescription() + ": an item is gone");
    return false;
  }
  // The nearest common ancestor of both owners holds the constraint, and its engine covers both.
  UIView* holder = commonAncestor(firstOwner, secondOwner);
  if (holder == nullptr) {
    reportMisuse("Layout", "cannot activate " + constraint.debugDescription() +
                               ": the items have no common ancestor");
    return false;
  }
  // Both items join before the engine is read, and joining makes every ancestor participate, so
  // the holder has engine state afterwards.
  for (const auto& item : {first, second}) {
    if (!item) continue;
    if (auto* guide = dynamic_cast<UILayoutGuide*>(item.get())) {
      ensureGuide(guide);
    } else {
      ensureParticipating(item->layoutOwner());
    }
  }
  auto engine = holder->engine_->engine;
  constraint.solver_ = std::make_unique<Constraint>(constraint.buildSolverConstraint());
  // A rejected constraint still becomes active and held, with enforced_ false, so a later constant
  // change can retry it.
  constraint.enforced_ = engine->add(*constraint.solver_);
  constraint.engine_ = engine;
  constraint.holder_ = holder->sharedView();
  constraint.active_ = true;
  // shared_from_this requires the constraint to be owned by a shared_ptr.
  holder->constraints_.push_back(constraint.shared_from_this());
  holder->setNeedsLayout();
  return true;
}

void LayoutEngine::deactivate(NSLayoutConstraint& constraint) {
  releaseConstraint(constraint);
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

void LayoutEngine::releaseConstraint(NSLayoutConstraint& constraint) {
  // When the engine is already gone only the references are dropped.
  auto engine = constraint.engine_.lock();
  if (constraint.solver_ && engine) engine->remove(*constraint.solver_);
  constraint.solver_.reset();
  constraint.engine_.reset();
}

void LayoutEngine::constantChanged(NSLayoutConstraint& constraint, double oldConstant) {
  if (!constraint.active_ || !constraint.solver_) return;
  auto engine = constraint.engine_.lock();
  if (!engine) return;
  // Adding back the old constant gives the fixed part, and subtracting the new one gives the
  // target. Example: if first = second + 10 is held as first - second - 10, then base = -10 + 10 =
  // 0, and a new constant of 20 gives -20.
  double base = constraint.solver_->expression().constant + oldConstant;
  double target = base - constraint.constant();
  if (!constraint.enforced_) {
    // A broken constraint gets another chance with its new constant.
    *constraint.solver_ = constraint.buildSolverConstraint();
    constraint.enforced_ = engine->add(*constraint.solver_);
    return;
  }
  try {
    // engine->setConstant lets the solver's Error through, unlike setConstants; the constraint
    // then leaves the solver and counts as broken.
    engine->setConstant(*constraint.solver_, target);
  } catch (const Error&) {
    engine->remove(*constraint.solver_);
    constraint.enforced_ = false;
    ++engine->brokenCount_;
    reportMisuse("Layout", "the new constant of " + constraint.debugDescription() +
                               " contradicts the required constraints; it will not be enforced");
  }
}

}  // namespace tz
