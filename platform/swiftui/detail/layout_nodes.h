#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "swiftui/detail/builder.h"
#include "swiftui/detail/scrolling.h"
#include "swiftui/environment.h"
#include "swiftui/node.h"
#include "swiftui/view.h"

namespace tz::ui::detail {

inline double along(Size size, Axis axis) {
  return axis == Axis::vertical ? size.height : size.width;
}
inline double across(Size size, Axis axis) {
  return axis == Axis::vertical ? size.width : size.height;
}
inline Size sizeOf(double alongValue, double acrossValue, Axis axis) {
  return axis == Axis::vertical ? Size{acrossValue, alongValue} : Size{alongValue, acrossValue};
}
inline std::optional<double> along(const ProposedSize& p, Axis axis) {
  return axis == Axis::vertical ? p.height : p.width;
}
inline std::optional<double> across(const ProposedSize& p, Axis axis) {
  return axis == Axis::vertical ? p.width : p.height;
}
inline ProposedSize proposalOf(std::optional<double> alongValue, std::optional<double> acrossValue,
                               Axis axis) {
  return axis == Axis::vertical ? ProposedSize{acrossValue, alongValue}
                                : ProposedSize{alongValue, acrossValue};
}

// `amount` on each of `edges`, zero elsewhere.
EdgeInsets insetsOn(Edges edges, double amount);

void adopt(Node& parent, const NodePtr& child);
// Sizes `child` for `area` and places it there by `alignment`.
void placeChild(Node& parent, Node& child, const Rect& area, Alignment alignment,
                const EdgeInsets& safeArea);

class StackNode : public Node {
 public:
  StackNode(std::string name, Axis axis, Alignment alignment, double spacing, bool fillsAcross)
      : Node(std::move(name)),
        axis_(axis),
        alignment_(alignment),
        spacing_(spacing),
        fillsAcross_(fillsAcross) {}

 protected:
  Size computeSize(const ProposedSize& proposal) override;
  void placeChildren(const Rect& frame, const EdgeInsets& safeArea) override;

 private:
  // Each child's size when the stack has `total` along its axis.
  std::vector<Size> allocate(double total, std::optional<double> acrossProposal);
  Axis axis_;
  Alignment alignment_;
  double spacing_;
  bool fillsAcross_;
};

class ZStackNode : public Node {
 public:
  ZStackNode(std::string name, Alignment alignment)
      : Node(std::move(name)), alignment_(alignment) {}

 protected:
  Size computeSize(const ProposedSize& proposal) override;
  void placeChildren(const Rect& frame, const EdgeInsets& safeArea) override;

 private:
  Alignment alignment_;
};

class SpacerNode : public Node {
 public:
  SpacerNode(std::optional<Axis> axis, double minLength)
      : Node("Spacer"), axis_(axis), minLength_(minLength) {}
  bool isSpacer() const override { return true; }

 protected:
  Size computeSize(const ProposedSize& proposal) override;

 private:
  std::optional<Axis> axis_;
  double minLength_;
};

class DividerNode : public Node {
 public:
  explicit DividerNode(std::optional<Axis> stackAxis) : Node("Divider"), stackAxis_(stackAxis) {
    setContent<ShapeContent>();
  }
  ShapeContent& shape() { return *contentAs<ShapeContent>(); }

 protected:
  Size computeSize(const ProposedSize& proposal) override;
  void placeChildren(const Rect& frame, const EdgeInsets& safeArea) override;

 private:
  std::optional<Axis> stackAxis_;
};

class TextNode : public Node {
 public:
  TextNode() : Node("Text") { setContent<TextContent>(); }
  TextContent& text() { return *contentAs<TextContent>(); }
  const TextContent& text() const { return *contentAs<TextContent>(); }

 protected:
  Size computeSize(const ProposedSize& proposal) override;
  void placeChildren(const Rect& frame, const EdgeInsets& safeArea) override;

 private:
  // The largest part of the font, down to the minimum scale factor, at which
  // the text fits the offer: its width, its height and the line limit.
  double fittingScale(const ProposedSize& proposal) const;
  // The size of the text in `shown` at most `maxWidth` wide, within its line limit.
  Size sizeAt(const Font& shown, double maxWidth) const;
};

class ImageNode : public Node {
 public:
  ImageNode() : Node("Image") { setContent<ImageContent>(); }
  ImageContent& image() { return *contentAs<ImageContent>(); }
  Size intrinsicSize;

 protected:
  Size computeSize(const ProposedSize& proposal) override;
};

// Colours, shapes and gradients: they take the size they are offered.
class ShapeNode : public Node {
 public:
  ShapeNode(std::string name, Shape::PathFn pathFn)
      : Node(std::move(name)), pathFn_(std::move(pathFn)) {
    setContent<ShapeContent>();
  }
  ShapeContent& shape() { return *contentAs<ShapeContent>(); }

 protected:
  Size computeSize(const ProposedSize& proposal) override;
  void placeChildren(const Rect& frame, const EdgeInsets& safeArea) override;

 private:
  Shape::PathFn pathFn_;
};

class PaddingNode : public Node {
 public:
  explicit PaddingNode(EdgeInsets insets) : Node("padding"), insets_(insets) {}

 protected:
  Size computeSize(const ProposedSize& proposal) override;
  void placeChildren(const Rect& frame, const EdgeInsets& safeArea) override;

 private:
  EdgeInsets insets_;
};

class FixedFrameNode : public Node {
 public:
  FixedFrameNode(std::optional<double> width, std::optional<double> height, Alignment alignment)
      : Node("frame"), width_(width), height_(height), alignment_(alignment) {}

 protected:
  Size computeSize(const ProposedSize& proposal) override;
  void placeChildren(const Rect& frame, const EdgeInsets& safeArea) override;

 private:
  std::optional<double> width_;
  std::optional<double> height_;
  Alignment alignment_;
};

class FlexibleFrameNode : public Node {
 public:
  explicit FlexibleFrameNode(FlexibleFrame spec) : Node("frame"), spec_(spec) {}

 protected:
  Size computeSize(const ProposedSize& proposal) override;
  void placeChildren(const Rect& frame, const EdgeInsets& safeArea) override;

 private:
  ProposedSize childProposal(const ProposedSize& proposal) const;
  FlexibleFrame spec_;
};

// A content with layers behind (background) and in front (overlay); children
// in drawing order, the content at `contentIndex`.
class LayeredNode : public Node {
 public:
  explicit LayeredNode(std::string name) : Node(std::move(name)) {}
  std::size_t contentIndex = 0;
  std::vector<Alignment> alignments;  // per child

 protected:
  Size computeSize(const ProposedSize& proposal) override;
  void placeChildren(const Rect& frame, const EdgeInsets& safeArea) override;
};

// A node that draws its one child with effects: opacity, blur, scale,
// clipping, a mask or a content shape for hit testing.
class EffectNode : public Node {
 public:
  explicit EffectNode(std::string name) : Node(std::move(name)) {}
  Shape::PathFn clipShapeFn;
  Shape::PathFn contentShapeFn;
  Alignment maskAlignment = Alignment::center();

 protected:
  void placeChildren(const Rect& frame, const EdgeInsets& safeArea) override;
};

class OffsetNode : public Node {
 public:
  OffsetNode(double dx, double dy) : Node("offset"), dx_(dx), dy_(dy) {}

 protected:
  void placeChildren(const Rect& frame, const EdgeInsets& safeArea) override;

 private:
  double dx_;
  double dy_;
};

class IgnoresSafeAreaNode : public Node {
 public:
  explicit IgnoresSafeAreaNode(Edges edges) : Node("ignoresSafeArea"), edges_(edges) {}

 protected:
  void placeChildren(const Rect& frame, const EdgeInsets& safeArea) override;

 private:
  Edges edges_;
};

// children: [content, inset]
class SafeAreaInsetNode : public Node {
 public:
  SafeAreaInsetNode(Edge edge, double spacing)
      : Node("safeAreaInset"), edge_(edge), spacing_(spacing) {}

 protected:
  Size computeSize(const ProposedSize& proposal) override;
  void placeChildren(const Rect& frame, const EdgeInsets& safeArea) override;

 private:
  Axis axis() const {
    return edge_ == Edge::top || edge_ == Edge::bottom ? Axis::vertical : Axis::horizontal;
  }
  Edge edge_;
  double spacing_;
};

// Offers its one child a changed proposal, takes the child's size and
// centres the child in its frame.
class ProposalAdjustingNode : public Node {
 public:
  using Node::Node;

 protected:
  Size computeSize(const ProposedSize& proposal) final;
  void placeChildren(const Rect& frame, const EdgeInsets& safeArea) final;
  // What the child is offered when this node is offered `proposal`.
  virtual ProposedSize childProposal(const ProposedSize& proposal) const = 0;
};

class AspectRatioNode : public ProposalAdjustingNode {
 public:
  AspectRatioNode(std::optional<double> ratio, ContentMode mode)
      : ProposalAdjustingNode("aspectRatio"), ratio_(ratio), mode_(mode) {}

 protected:
  ProposedSize childProposal(const ProposedSize& proposal) const override;

 private:
  std::optional<double> ratio_;
  ContentMode mode_;
};

// Offers the child no length along the fixed axes, so it takes its ideal one.
class FixedSizeNode : public ProposalAdjustingNode {
 public:
  FixedSizeNode(bool horizontal, bool vertical)
      : ProposalAdjustingNode("fixedSize"), horizontal_(horizontal), vertical_(vertical) {}

 protected:
  ProposedSize childProposal(const ProposedSize& proposal) const override;

 private:
  bool horizontal_;
  bool vertical_;
};

class ScrollNode : public Node {
 public:
  ScrollNode(Axis axis, std::shared_ptr<ScrollState> state, bool showsIndicators)
      : Node("ScrollView"), axis(axis), state(std::move(state)), showsIndicators(showsIndicators) {
    effects.clipsToBounds = true;
    this->state->axis = axis;
  }
  Axis axis;
  std::shared_ptr<ScrollState> state;
  bool showsIndicators;
  Size contentSize;
  // Set by lazy content whose size changed while it was placed, and how far
  // rows above the visible area grew.
  bool contentChanged = false;
  double pendingShift = 0;
  // The largest offset along the axis.
  double maxOffset() const;
  const Point& offset() const { return state->offset; }
  // The visible area, in root coordinates.
  Rect visibleRect() const { return frame; }
  ScrollNode* scrollView() override { return this; }
  const ScrollNode* scrollView() const override { return this; }
  // Whether `child` is the bar drawn while scrolling (not content).
  bool isIndicator(const Node& child) const { return child.identity == indicatorIdentity(); }

 protected:
  Size computeSize(const ProposedSize& proposal) override;
  void placeChildren(const Rect& frame, const EdgeInsets& safeArea) override;
  // Its content is placed afresh each time (lazy rows inside see the
  // visible area), and its indicator made anew.
  bool placesByPosition() const override { return true; }

 private:
  std::uint64_t indicatorIdentity() const;
  void placeContent(Node& content);
  // Moves to a pending scrollTo() target; true when the offset changed.
  bool seekTarget(Node& content);
  void placeIndicator();
};

class GeometryReaderNode : public Node {
 public:
  GeometryReaderNode(std::function<View(const GeometryProxy&)> content, BuildPoint point)
      : Node("GeometryReader"), content_(std::move(content)), point_(std::move(point)) {}

 protected:
  Size computeSize(const ProposedSize& proposal) override;
  void placeChildren(const Rect& frame, const EdgeInsets& safeArea) override;
  // The content reads the frame.
  bool placesByPosition() const override { return true; }

 private:
  std::function<View(const GeometryProxy&)> content_;
  BuildPoint point_;
};

class FixedSizeLeafNode : public Node {
 public:
  FixedSizeLeafNode(std::string name, Size size, bool stretchesHorizontally)
      : Node(std::move(name)), size_(size), stretches_(stretchesHorizontally) {}

 protected:
  Size computeSize(const ProposedSize& proposal) override;

 private:
  Size size_;
  bool stretches_;
};

}  // namespace tz::ui::detail
