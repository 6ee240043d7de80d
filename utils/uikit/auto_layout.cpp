/*
 * Adds a view to a superview and activates Auto Layout constraints for it, returning them so the
 * caller can change or deactivate them later. moveInto detaches the view, adds it to the new
 * superview and turns off autoresizing-mask translation before any constraint is made. activate
 * switches each constraint on as it is collected. addAnchored builds constraints only for the
 * anchors that are given, while the pinning functions always tie all four edges.
 */
#include "utils/uikit/auto_layout.h"

namespace tz {

namespace {

void moveInto(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& superview) {
  // Removing the view first lets these functions be called on a view that already sits in another
  // superview.
  view->removeFromSuperview();
  superview->addSubview(view);
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
}

void activate(Constraints& made, std::shared_ptr<NSLayoutConstraint> constraint) {
  // Each constraint is active as soon as it is made and is also returned to the caller.
  constraint->setActive(true);
  made.push_back(std::move(constraint));
}

}  // namespace

void addSubviews(UIView& view, const std::vector<std::shared_ptr<UIView>>& subviews) {
  for (const auto& subview : subviews) view.addSubview(subview);
}

Constraints addAnchored(const std::shared_ptr<UIView>& view,
                        const std::shared_ptr<UIView>& superview, const Anchors& anchors) {
  moveInto(view, superview);
  Constraints made;
  const EdgeInsets& in = anchors.insets;
  const EdgeInsets& off = anchors.offset;
  if (anchors.top)
    activate(made, view->topAnchor().constraintEqualTo(*anchors.top, in.top + off.top));
  if (anchors.left) {
    activate(made, view->leftAnchor().constraintEqualTo(*anchors.left, in.left + off.left));
  }
  if (anchors.bottom) {
    // Bottom and right constants are negated so that positive insets move the edge inward; for
    // example, bottom inset 8 plus offset 2 gives a constant of -10.
    activate(made,
             view->bottomAnchor().constraintEqualTo(*anchors.bottom, -(in.bottom + off.bottom)));
  }
  if (anchors.right) {
    activate(made, view->rightAnchor().constraintEqualTo(*anchors.right, -(in.right + off.right)));
  }
  if (anchors.width) activate(made, view->widthAnchor().constraintEqualTo(*anchors.width));
  if (anchors.height) activate(made, view->heightAnchor().constraintEqualTo(*anchors.height));
  // A width anchor and a width constant may both be given, and then both constraints are
  // activated.
  if (anchors.widthConstant) {
    activate(made, view->widthAnchor().constraintEqualToConstant(*anchors.widthConstant));
  }
  if (anchors.heightConstant) {
    activate(made, view->heightAnchor().constraintEqualToConstant(*anchors.heightConstant));
  }
  if (anchors.centerX) activate(made, view->centerXAnchor().constraintEqualTo(*anchors.centerX));
  if (anchors.centerY) activate(made, view->centerYAnchor().constraintEqualTo(*anchors.centerY));
  return made;
}

Constraints addPinned(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& superview,
                      const EdgeInsets& insets) {
  // The superview serves both as the new parent and as the view whose edges are pinned.
  return addPinnedToView(view, superview, superview, insets);
}

Constraints addPinnedToView(const std::shared_ptr<UIView>& view,
                            const std::shared_ptr<UIView>& superview,
                            const std::shared_ptr<UIView>& other, const EdgeInsets& insets) {
  moveInto(view, superview);
  Constraints made;
  activate(made, view->topAnchor().constraintEqualTo(other->topAnchor(), insets.top));
  activate(made, view->leftAnchor().constraintEqualTo(other->leftAnchor(), insets.left));
  activate(made, view->bottomAnchor().constraintEqualTo(other->bottomAnchor(), -insets.bottom));
  activate(made, view->rightAnchor().constraintEqualTo(other->rightAnchor(), -insets.right));
  return made;
}

}  // namespace tz
