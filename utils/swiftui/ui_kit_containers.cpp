/*
 * Wraps a UIKit object made by caller-supplied callbacks as a declarative view. On each build, the
 * object is taken from the storage of the view's identity, with make as its factory, and then
 * updated. A HostedNode is made around the UIView that viewOf returns. HostedNode sizes itself
 * from the layout offer and the view's intrinsic size, honouring required hugging and compression
 * resistance, and sets the view's frame when it is placed.
 */
#include "utils/swiftui/ui_kit_containers.h"

#include <cmath>

#include "swiftui/detail/graph_core.h"

namespace tz::detail {

namespace {

// Keeps the UIKit object of a container in its identity's storage.
constexpr int kHostedObject = 0x5549;

class HostedNode : public ui::Node {
 public:
  explicit HostedNode(std::string name, std::shared_ptr<UIView> view)
      : ui::Node(std::move(name)), view_(std::move(view)) {}

 protected:
  Size computeSize(const ui::ProposedSize& proposal) override {
    const Size intrinsic = view_ ? view_->intrinsicContentSize()
                                 : Size{UIView::noIntrinsicMetric, UIView::noIntrinsicMetric};
    return {length(proposal.width, intrinsic.width, UILayoutConstraintAxis::horizontal),
            length(proposal.height, intrinsic.height, UILayoutConstraintAxis::vertical)};
  }

  void placeChildren(const Rect& frame, const EdgeInsets&) override {
    if (view_) view_->setFrame(frame);
  }

 private:
  // Example: offered 200 with intrinsic 120 gives 120 under required hugging; offered 80 with
  // intrinsic 120 gives 120 under required compression resistance. With no offer, or a non-finite
  // one, it uses the intrinsic length, or 0 when there is none.
  double length(std::optional<double> offered, double intrinsic,
                UILayoutConstraintAxis axis) const {
    const bool hasIntrinsic = intrinsic != UIView::noIntrinsicMetric;
    if (!offered || !std::isfinite(*offered)) return hasIntrinsic ? intrinsic : 0;
    double value = *offered;
    if (!hasIntrinsic) return value;
    if (view_->contentHuggingPriority(axis) >= UILayoutPriorityRequired)
      value = std::min(value, intrinsic);
    if (view_->contentCompressionResistancePriority(axis) >= UILayoutPriorityRequired)
      value = std::max(value, intrinsic);
    return value;
  }

  std::shared_ptr<UIView> view_;
};

}  // namespace

ui::View hostedUIKitObject(
    std::string typeName, std::function<std::shared_ptr<void>()> make,
    std::function<void(const std::shared_ptr<void>&)> update,
    std::function<std::shared_ptr<UIView>(const std::shared_ptr<void>&)> viewOf) {
  return ui::View(typeName, [=](ui::detail::Builder& builder, std::uint64_t identity,
                                std::vector<ui::NodePtr>& out) {
    ui::detail::NodeStorage& storage = builder.storage(identity);
    auto holder = storage.shared<std::shared_ptr<void>>(kHostedObject, [&] { return make(); });
    // A null object skips both update and viewOf, so the node has no view and sizes to the offer,
    // or to 0 when the offer is missing or infinite.
    if (*holder && update) update(*holder);
    std::shared_ptr<UIView> view = *holder ? viewOf(*holder) : nullptr;
    auto node = builder.make<HostedNode>(identity, typeName, view);
    node->draw = ui::DrawKind::hosted;
    // The node keeps the object itself, not just its view, alongside the hosted draw kind.
    node->hostedObject = *holder;
    out.push_back(node);
  });
}

}  // namespace tz::detail
