#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <vector>

#include "graphics/color.h"
#include "swiftui/view.h"
#include "uikit/transitioning.h"
#include "uikit/view_controller.h"
#include "utils/core/soft_assertion.h"

namespace tz {

// What present() needs of the hosting controller it makes: made from
// a root view, it holds its transitioning delegate strongly, takes the
// modal-in-presentation flag and safe-area regions, and hands out its sheet
// presentation controller for the sheet styles only. BaseHostingController
// is such a host.
template <typename Host>
concept PresentationHost = std::derived_from<Host, UIViewController> &&
    std::constructible_from<Host, ui::View> &&
    requires(Host& host, bool flag, typename Host::SafeAreaRegions regions,
             std::shared_ptr<UIViewControllerTransitioningDelegate> delegate) {
  host.setModalInPresentation(flag);
  host.setStrongTransitioningDelegate(delegate);
  host.setSafeAreaRegions(regions);
  {
    host.sheetPresentationController()
    } -> std::convertible_to<typename Host::SheetPresentationController*>;
  typename Host::SheetPresentationController::Detent;
  {Host::SheetPresentationController::Detent::large()};
};

// The nine arguments of present(), in order, with the values the
// program's callers pass as defaults.
template <PresentationHost Host>
struct PresentArguments {
  using Sheet = typename Host::SheetPresentationController;

  std::shared_ptr<UIViewController> parent;
  bool animated = true;
  UIModalPresentationStyle modalPresentationStyle = UIModalPresentationStyle::fullScreen;
  std::shared_ptr<UIViewControllerTransitioningDelegate> transitioningDelegate;
  Color backgroundColor = Color::clear();
  bool isModalInPresentation = false;
  typename Host::SafeAreaRegions safeAreaRegions = Host::SafeAreaRegions::all();
  std::function<void(Sheet&)> sheetSetup = [](Sheet&) {};
  std::function<void()> completion = [] {};
};

// Presents `view` modally in a new hosting controller and returns it:
// modal-in-presentation flag, transitioning delegate (held by the
// controller), cover-vertical transition, presentation style, background
// colour of its view, safe-area regions; a sheet gets no grabber, no
// expansion on scrolling and only the large detent before `sheetSetup` has
// the last word. Without a parent it reports a soft assertion and presents
// nothing.
template <PresentationHost Host>
std::shared_ptr<Host> present(const ui::View& view, PresentArguments<Host> arguments) {
  auto controller = std::make_shared<Host>(view);
  controller->setModalInPresentation(arguments.isModalInPresentation);
  controller->setStrongTransitioningDelegate(arguments.transitioningDelegate);
  controller->modalTransitionStyle = UIModalTransitionStyle::coverVertical;
  controller->modalPresentationStyle = arguments.modalPresentationStyle;
  controller->view()->setBackgroundColor(arguments.backgroundColor);
  controller->setSafeAreaRegions(arguments.safeAreaRegions);
  if (auto* sheet = controller->sheetPresentationController()) {
    sheet->prefersGrabberVisible = false;
    sheet->prefersScrollingExpandsWhenScrolledToEdge = false;
    sheet->detents = {Host::SheetPresentationController::Detent::large()};
    if (arguments.sheetSetup) arguments.sheetSetup(*sheet);
  }
  if (arguments.parent) {
    arguments.parent->present(controller, arguments.animated, arguments.completion);
  } else {
    softAssertionFailure("no parent to present view from");
  }
  return controller;
}

}  // namespace tz
