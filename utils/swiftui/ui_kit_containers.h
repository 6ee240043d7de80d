#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "swiftui/view.h"
#include "uikit/layout_constraint.h"
#include "uikit/view.h"
#include "uikit/view_controller.h"

namespace tz {

namespace detail {

// A declarative view that shows a UIKit view: `make` runs once for the
// view's identity and the object it returns is kept while the identity
// lives; `update` runs with it on every evaluation; `viewOf` gives the UIKit
// view to lay out and draw. The node takes the UIKit view's intrinsic size
// where its required priorities ask for it, else the size offered.
ui::View hostedUIKitObject(
    std::string typeName, std::function<std::shared_ptr<void>()> make,
    std::function<void(const std::shared_ptr<void>&)> update,
    std::function<std::shared_ptr<UIView>(const std::shared_ptr<void>&)> viewOf);

}  // namespace detail

// Shows a UIKit view of type V inside declarative views. `builder` makes it
// once; `updates` runs on every update of the declarative view.
template <std::derived_from<UIView> V>
struct UIViewContainer {
  std::function<void(V&)> updates = [](V&) {};
  std::function<std::shared_ptr<V>()> builder;

  // Calls builder; the container keeps no reference to what it returns.
  std::shared_ptr<V> makeUIView() const { return builder(); }

  // Required hugging and compression resistance on both axes, then updates.
  void updateUIView(V& view) const {
    view.setContentHuggingPriority(UILayoutPriorityRequired, UILayoutConstraintAxis::horizontal);
    view.setContentHuggingPriority(UILayoutPriorityRequired, UILayoutConstraintAxis::vertical);
    view.setContentCompressionResistancePriority(UILayoutPriorityRequired,
                                                 UILayoutConstraintAxis::horizontal);
    view.setContentCompressionResistancePriority(UILayoutPriorityRequired,
                                                 UILayoutConstraintAxis::vertical);
    if (updates) updates(view);
  }

  // A copy whose updates are `action` (the old ones are dropped).
  UIViewContainer onUpdate(std::function<void(V&)> action) const {
    UIViewContainer copy = *this;
    copy.updates = std::move(action);
    return copy;
  }

  operator ui::View() const { return view(); }
  ui::View view() const {
    const UIViewContainer self = *this;
    return detail::hostedUIKitObject(
        "UIViewContainer", [self] { return std::static_pointer_cast<void>(self.makeUIView()); },
        [self](const std::shared_ptr<void>& object) {
          self.updateUIView(*std::static_pointer_cast<V>(object));
        },
        [](const std::shared_ptr<void>& object) {
          return std::static_pointer_cast<UIView>(std::static_pointer_cast<V>(object));
        });
  }
};

// Shows a UIKit view controller of type VC inside declarative views.
template <std::derived_from<UIViewController> VC>
struct UIViewControllerContainer {
  std::function<void(VC&)> updates = [](VC&) {};
  std::function<std::shared_ptr<VC>()> builder;

  std::shared_ptr<VC> makeUIViewController() const { return builder(); }
  // Calls updates and nothing else.
  void updateUIViewController(VC& controller) const {
    if (updates) updates(controller);
  }
  UIViewControllerContainer onUpdate(std::function<void(VC&)> action) const {
    UIViewControllerContainer copy = *this;
    copy.updates = std::move(action);
    return copy;
  }

  operator ui::View() const { return view(); }
  ui::View view() const {
    const UIViewControllerContainer self = *this;
    return detail::hostedUIKitObject(
        "UIViewControllerContainer",
        [self] { return std::static_pointer_cast<void>(self.makeUIViewController()); },
        [self](const std::shared_ptr<void>& object) {
          self.updateUIViewController(*std::static_pointer_cast<VC>(object));
        },
        [](const std::shared_ptr<void>& object) {
          return std::static_pointer_cast<VC>(object)->view();
        });
  }
};

// A container whose builder returns that very view (held by the container)
// and whose updates do nothing.
template <std::derived_from<UIView> V>
UIViewContainer<V> swiftUIView(std::shared_ptr<V> view) {
  return UIViewContainer<V>{[](V&) {}, [view] { return view; }};
}

// A container whose builder returns that very controller.
template <std::derived_from<UIViewController> VC>
UIViewControllerContainer<VC> swiftUIView(std::shared_ptr<VC> controller) {
  return UIViewControllerContainer<VC>{[](VC&) {}, [controller] { return controller; }};
}

}  // namespace tz
