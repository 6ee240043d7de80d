/*
 * Wraps a UIKit view or view controller as a view-graph node. The builder closure makes the
 * HostedContent once per identity through the builder's storage, calls update on every build, and
 * emits a RepresentableNode that sizes itself from the embedded view. When the stored
 * HostedContent is released, its destructor runs dismantle and detaches the view and the
 * controller.
 */
#include "swiftui/representable.h"

#include "swiftui/detail/graph_core.h"
#include "uikit/layout_constraint.h"

namespace tz::ui {

namespace {

class RepresentableNode : public Node {
 public:
  RepresentableNode(std::string name, std::shared_ptr<HostedContent> content)
      : Node(std::move(name)), content_(std::move(content)) {
    setContent<HostedViewContent>().hosted = content_;
  }

 protected:
  Size computeSize(const ProposedSize& proposal) override {
    const UIView& view = *content_->view;
    const Size intrinsic = view.intrinsicContentSize();
    // A negative intrinsic length means there is none: the offer is taken if it is finite, else
    // 10. Otherwise, with an intrinsic width of 80, an offer of 200 gives 80 only when the hugging
    // priority reaches UILayoutPriorityDefaultHigh (else 200), and an offer of 50 gives 80 only
    // when the compression resistance does.
    auto length = [&view](double own, std::optional<double> offered, UILayoutConstraintAxis axis) {
      if (own < 0) return offered && std::isfinite(*offered) ? *offered : 10.0;
      if (!offered || !std::isfinite(*offered)) return own;
      if (*offered > own && view.contentHuggingPriority(axis) >= UILayoutPriorityDefaultHigh)
        return own;
      if (*offered < own &&
          view.contentCompressionResistancePriority(axis) >= UILayoutPriorityDefaultHigh)
        return own;
      return *offered;
    };
    return {length(intrinsic.width, proposal.width, UILayoutConstraintAxis::horizontal),
            length(intrinsic.height, proposal.height, UILayoutConstraintAxis::vertical)};
  }

 private:
  std::shared_ptr<HostedContent> content_;
};

// The slot in the identity's storage that holds the shared HostedContent; both kinds of
// representable use the same slot.
constexpr int kHostedContent = 100;

}  // namespace

// Dismantle runs first, while the view is still in place; a controller is told it is leaving its
// parent before its view and the controller itself are removed.
HostedContent::~HostedContent() {
  if (dismantle) dismantle();
  if (controller) {
    controller->willMoveToParent(nullptr);
    if (view) view->removeFromSuperview();
    controller->removeFromParent();
  } else if (view) {
    view->removeFromSuperview();
  }
}

View makeUIViewRepresentable(std::function<std::shared_ptr<UIView>()> make,
                             std::function<void(UIView&)> update,
                             std::function<void(UIView&)> dismantle) {
  return View(
      "UIViewRepresentable", [=](detail::Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
        auto content = b.storage(id).shared<std::shared_ptr<HostedContent>>(kHostedContent, [&] {
          auto made = std::make_shared<HostedContent>();
          made->view = make();
          // Captured weakly, so dismantle is skipped if the view is already gone when it runs.
          std::weak_ptr<UIView> weak = made->view;
          made->dismantle = [dismantle, weak] {
            if (auto view = weak.lock(); view && dismantle) dismantle(*view);
          };
          return made;
        });
        // Update runs on every build, including the first one, right after make.
        if (update) update(*(*content)->view);
        out.push_back(b.make<RepresentableNode>(id, "UIViewRepresentable", *content));
      });
}

View makeUIViewControllerRepresentable(std::function<std::shared_ptr<UIViewController>()> make,
                                       std::function<void(UIViewController&)> update,
                                       std::function<void(UIViewController&)> dismantle) {
  return View("UIViewControllerRepresentable", [=](detail::Builder& b, std::uint64_t id,
                                                   std::vector<NodePtr>& out) {
    auto content = b.storage(id).shared<std::shared_ptr<HostedContent>>(kHostedContent, [&] {
      auto made = std::make_shared<HostedContent>();
      made->controller = make();
      made->view = made->controller->view();
      std::weak_ptr<UIViewController> weak = made->controller;
      made->dismantle = [dismantle, weak] {
        if (auto controller = weak.lock(); controller && dismantle) dismantle(*controller);
      };
      return made;
    });
    if (update) update(*(*content)->controller);
    out.push_back(b.make<RepresentableNode>(id, "UIViewControllerRepresentable", *content));
  });
}

}  // namespace tz::ui
