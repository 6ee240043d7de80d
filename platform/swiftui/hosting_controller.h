#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "swiftui/view.h"
#include "swiftui/view_graph.h"
#include "uikit/view.h"
#include "uikit/view_controller.h"

namespace tz {

// A UIKit view that shows declarative views: it runs a ViewGraph the size of
// its bounds with its safe area (none when its controller's safe-area
// regions leave out the container's) and colour scheme, hands its touches to the
// graph, and places the UIKit views of representables as its subviews. The
// renderer draws graph().layers() in its coordinates, then the subviews.
// The views count as on screen while the view is in a window.
class UIHostingView : public UIView {
 public:
  explicit UIHostingView(ui::View root, const Rect& frame = Rect::zero());
  ~UIHostingView() override;

  ui::ViewGraph& graph() { return *graph_; }
  const ui::ViewGraph& graph() const { return *graph_; }
  void setRootView(ui::View root);

  void layoutSubviews() override;
  void safeAreaInsetsDidChange() override;
  void traitCollectionDidChange(const std::optional<UITraitCollection>& previous) override;
  void didMoveToWindow() override;
  Size sizeThatFits(const Size& size) const override;
  // The graph's layers in the view's coordinates, under its subviews.
  void draw(Canvas& canvas, const Rect& rect) override;
  // Points on declarative content (or on the background colour, when one is
  // set) belong to this view; a representable's area to its UIKit view;
  // anything else passes through.
  std::shared_ptr<UIView> hitTest(const Point& point, const UIEvent* event = nullptr) override;
  void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
  void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
  void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
  void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;
  // Keys go to the focused text input (or selected text) of the graph; the
  // view is the window's first responder while one has the focus.
  bool canBecomeFirstResponder() const override { return true; }
  bool keyPressed(const KeyEvent& event) override;
  // The focused text input shows its caret at once.
  void keyFocusReturned() override;
  // Wheel and touchpad scrolling go to the innermost declarative scroll view
  // under the point that scrolls along a moved axis.
  bool scrollWheel(const ScrollWheelEvent& event) override;
  // Escape goes to the graph as any key does: its focused text first, else
  // it closes the graph's top sheet.
  bool escapeNotTaken(const KeyEvent& event) override;
  // Marks where the graph's animations were drawn at the last frame and
  // where they are now. A window host calls it as it starts each frame, so
  // that the marked areas are those of the moment the frame is drawn at
  // (the graph's own animation steps may run well before it).
  void markAnimationFrame() override;

 private:
  void syncGeometry();
  void updateFirstResponder();
  void placeEmbeddedViews();
  void markDamage();
  void scheduleLayout();

  std::unique_ptr<ui::ViewGraph> graph_;
  std::vector<std::weak_ptr<UIView>> embedded_;
  const UITouch* tracked_ = nullptr;
  bool layoutScheduled_ = false;
  std::optional<double> animationFrameTime_;
  std::vector<Rect> animationDrawn_;  // at animationFrameTime_
};

// A controller whose view is a UIHostingView of `rootView`. Bodies are
// evaluated again when state or observed objects change, coalesced on the
// main queue.
class UIHostingController : public UIViewController {
 public:
  explicit UIHostingController(ui::View rootView);

  void loadView() override;
  std::shared_ptr<UIHostingView> hostingView();
  ui::ViewGraph& graph() { return hostingView()->graph(); }
  void setRootView(ui::View rootView);
  const ui::View& rootView() const { return rootView_; }

 private:
  ui::View rootView_;
};

}  // namespace tz
