#pragma once

#include <functional>
#include <memory>

#include "swiftui/view.h"
#include "uikit/view.h"
#include "uikit/view_controller.h"

namespace tz::ui {

// What a representable node carries (see HostedViewContent): the UIKit view
// shown in the node's frame, and its controller for a controller
// representable. The hosting view adds the view as its subview.
struct HostedContent {
  std::shared_ptr<UIView> view;
  std::shared_ptr<UIViewController> controller;
  std::function<void()> dismantle;
  ~HostedContent();
};

// A representable node's content: the hosting view places and draws the
// embedded view itself; touches in the frame go to it.
class HostedViewContent : public ContentKind<HostedViewContent> {
 public:
  std::shared_ptr<HostedContent> hosted;

  void draw(Canvas&, const Node&, UserInterfaceStyle) const override {}
  std::optional<Rect> drawnArea(const Node&) const override { return Rect::null(); }
  bool sameAs(const NodeContent& other) const override {
    const auto* o = other.as<HostedViewContent>();
    return o && hosted == o->hosted;
  }
};

// A UIKit view in the declarative tree: `make` runs once per identity,
// `update` at every update of the graph that builds it, `dismantle` when the
// identity leaves the tree. Sizing per axis: a view without an intrinsic size
// takes what it is offered; one with an intrinsic size keeps it against a
// larger offer when its hugging priority is at least 750 and against a
// smaller one when its compression resistance is.
View makeUIViewRepresentable(std::function<std::shared_ptr<UIView>()> make,
                             std::function<void(UIView&)> update,
                             std::function<void(UIView&)> dismantle);
View makeUIViewControllerRepresentable(std::function<std::shared_ptr<UIViewController>()> make,
                                       std::function<void(UIViewController&)> update,
                                       std::function<void(UIViewController&)> dismantle);

template <typename V>
View UIViewRepresentable(std::function<std::shared_ptr<V>()> make,
                         std::function<void(V&)> update = {},
                         std::function<void(V&)> dismantle = {}) {
  static_assert(std::is_base_of_v<UIView, V>, "a UIView type");
  return makeUIViewRepresentable([make] { return std::static_pointer_cast<UIView>(make()); },
                                 [update](UIView& view) {
                                   if (update) update(static_cast<V&>(view));
                                 },
                                 [dismantle](UIView& view) {
                                   if (dismantle) dismantle(static_cast<V&>(view));
                                 });
}

template <typename VC>
View UIViewControllerRepresentable(std::function<std::shared_ptr<VC>()> make,
                                   std::function<void(VC&)> update = {},
                                   std::function<void(VC&)> dismantle = {}) {
  static_assert(std::is_base_of_v<UIViewController, VC>, "a UIViewController type");
  return makeUIViewControllerRepresentable(
      [make] { return std::static_pointer_cast<UIViewController>(make()); },
      [update](UIViewController& controller) {
        if (update) update(static_cast<VC&>(controller));
      },
      [dismantle](UIViewController& controller) {
        if (dismantle) dismantle(static_cast<VC&>(controller));
      });
}

}  // namespace tz::ui
