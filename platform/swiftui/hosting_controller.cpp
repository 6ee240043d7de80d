#include "swiftui/hosting_controller.h"

#include <algorithm>

#include "swiftui/drawing.h"
#include "swiftui/representable.h"
#include "uikit/screen.h"
#include "uikit/window.h"

namespace tz {

UIHostingView::UIHostingView(ui::View root, const Rect& frame) : UIView(frame) {
  graph_ = std::make_unique<ui::ViewGraph>(std::move(root), frame.size, EdgeInsets{}, false);
  graph_->setDidUpdate([this] {
    placeEmbeddedViews();
    setNeedsLayout();
    setNeedsDisplay();
  });
}

UIHostingView::~UIHostingView() { graph_->setDidUpdate({}); }

void UIHostingView::setRootView(ui::View root) { graph_->setRoot(std::move(root)); }

void UIHostingView::syncGeometry() {
  if (!(graph_->screenSize() == bounds().size)) graph_->setScreenSize(bounds().size);
  if (!(graph_->safeAreaInsets() == safeAreaInsets())) graph_->setSafeAreaInsets(safeAreaInsets());
  const ui::ColorScheme scheme = traitCollection().userInterfaceStyle == UIUserInterfaceStyle::dark
                                     ? ui::ColorScheme::dark
                                     : ui::ColorScheme::light;
  if (graph_->environment().colorScheme != scheme) graph_->setColorScheme(scheme);
}

void UIHostingView::layoutSubviews() {
  UIView::layoutSubviews();
  syncGeometry();
  graph_->updateIfNeeded();
  placeEmbeddedViews();
}

void UIHostingView::safeAreaInsetsDidChange() { setNeedsLayout(); }

void UIHostingView::draw(Canvas& canvas, const Rect& rect) {
  (void)rect;
  ui::drawGraph(canvas, *graph_);
}

void UIHostingView::traitCollectionDidChange(const std::optional<UITraitCollection>& previous) {
  UIView::traitCollectionDidChange(previous);
  syncGeometry();
}

void UIHostingView::didMoveToWindow() {
  graph_->setAppeared(window() != nullptr);
  setNeedsLayout();
}

Size UIHostingView::sizeThatFits(const Size& size) const {
  return graph_->sizeThatFits(ui::ProposedSize::of(size));
}

void UIHostingView::placeEmbeddedViews() {
  std::vector<std::weak_ptr<UIView>> current;
  UIViewController* owner = viewController();
  for (const ui::NodePtr& layer : graph_->layers()) {
    ui::forEachNode(*layer, [&](const ui::Node& node) {
      if (node.draw != ui::DrawKind::hosted || !node.hostedObject) return;
      auto content = std::static_pointer_cast<ui::HostedContent>(node.hostedObject);
      if (!content->view) return;
      const bool adopting =
          content->controller && owner && content->controller->parent().get() != owner;
      if (adopting) owner->addChild(content->controller);
      if (content->view->superview().get() != this) addSubview(content->view);
      if (adopting) content->controller->didMoveToParent(owner);
      content->view->setFrame(node.frame);
      bool hidden = false;
      for (const ui::Node* n = &node; n; n = n->parent) hidden = hidden || n->hidden;
      content->view->setHidden(hidden);
      current.push_back(content->view);
    });
  }
  embedded_ = std::move(current);
}

std::shared_ptr<UIView> UIHostingView::hitTest(const Point& point, const UIEvent* event) {
  if (isHidden() || !isUserInteractionEnabled() || alpha() <= 0 || !pointInside(point, event))
    return nullptr;
  const ui::Node* node = graph_->hitTest(point);
  if (node && node->draw == ui::DrawKind::hosted && node->hostedObject) {
    auto content = std::static_pointer_cast<ui::HostedContent>(node->hostedObject);
    if (content->view && content->view->superview().get() == this) {
      if (auto hit = content->view->hitTest(content->view->convertPointFrom(point, this), event))
        return hit;
    }
  }
  if (node) return sharedView();
  if (backgroundColor() && backgroundColor()->alpha() > 0) return sharedView();
  return nullptr;
}

void UIHostingView::touchesBegan(const UITouchSet& touches, const UIEvent&) {
  if (tracked_ || touches.empty()) return;
  tracked_ = touches.front().get();
  graph_->touchBegan(touches.front()->locationIn(this));
}

void UIHostingView::touchesMoved(const UITouchSet& touches, const UIEvent&) {
  for (const auto& touch : touches) {
    if (touch.get() == tracked_) graph_->touchMoved(touch->locationIn(this));
  }
}

void UIHostingView::touchesEnded(const UITouchSet& touches, const UIEvent&) {
  for (const auto& touch : touches) {
    if (touch.get() != tracked_) continue;
    tracked_ = nullptr;
    graph_->touchEnded(touch->locationIn(this));
  }
}

void UIHostingView::touchesCancelled(const UITouchSet& touches, const UIEvent&) {
  for (const auto& touch : touches) {
    if (touch.get() != tracked_) continue;
    tracked_ = nullptr;
    graph_->touchCancelled();
  }
}

UIHostingController::UIHostingController(ui::View rootView) : rootView_(std::move(rootView)) {}

void UIHostingController::loadView() {
  setView(std::make_shared<UIHostingView>(rootView_, UIScreen::main().bounds()));
}

std::shared_ptr<UIHostingView> UIHostingController::hostingView() {
  return std::static_pointer_cast<UIHostingView>(view());
}

void UIHostingController::setRootView(ui::View rootView) {
  rootView_ = std::move(rootView);
  if (isViewLoaded()) hostingView()->setRootView(rootView_);
}

}  // namespace tz
