#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "swiftui/representable.h"
#include "swiftui/view.h"
#include "uikit/layout_constraint.h"
#include "uikit/view.h"
#include "uikit/view_controller.h"

namespace tz {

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
  // Declarative view of the container: the UIKit view is made once for the
  // view's identity and updated on every update.
  ui::View view() const {
    const UIViewContainer self = *this;
    return ui::UIViewRepresentable<V>([self] { return self.makeUIView(); },
                                      [self](V& view) { self.updateUIView(view); });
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
    return ui::UIViewControllerRepresentable<VC>(
        [self] { return self.makeUIViewController(); },
        [self](VC& controller) { self.updateUIViewController(controller); });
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
