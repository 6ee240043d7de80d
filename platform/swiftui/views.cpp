/*
 * Defines the basic views. Each View pairs a type name with a build function that, given a
 * Builder, an identity and an output list, creates nodes styled from the Builder's environment at
 * build time. Shapes, colors and gradients go through shapeView, and stacks go through stack and
 * adoptChildren, which build children under a scoped stack axis. Group and If add no node of their
 * own and build into their parent's list. Named images are looked up through a process-wide
 * provider guarded by a mutex, and helpers turn type info into short names and hash text.
 */
#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "graphics/text_measurer.h"
#include "swiftui/button_style.h"
#include "swiftui/detail/graph_core.h"
#include "swiftui/detail/layout_nodes.h"
#include "swiftui/detail/text_nodes.h"
#include "swiftui/view.h"
#include "uikit/system_colors.h"

namespace tz::ui {

using detail::adopt;
using detail::Builder;
using detail::combine;
using detail::hashText;

namespace detail {

std::string readableTypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // If demangling fails, the raw name is used; free accepts the null result.
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  // The last component of a qualified name, template arguments kept.
  const std::size_t angle = name.find('<');
  // Searching backward from the first '<' ignores colons inside template arguments, so
  // "tz::ui::Foo<tz::Bar>" finds the colons at 6 and keeps "Foo<tz::Bar>". With no '<', the last
  // "::" in the whole name is used.
  const std::size_t colons = name.rfind("::", angle);
  if (colons != std::string::npos) name = name.substr(colons + 2);
  return name;
}

std::uint64_t hashText(std::string_view text) {
  std::uint64_t hash = 1469598103934665603ULL;
  // Each byte is xored in and then multiplied by a constant; unsigned arithmetic wraps modulo
  // 2^64.
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  return hash;
}

}  // namespace detail

namespace {

std::mutex& providerMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<std::optional<tz::Image>(const std::string&)>& imageProvider() {
  static std::function<std::optional<tz::Image>(const std::string&)> provider;
  return provider;
}

std::optional<tz::Image> lookUpImage(const std::string& name) {
  std::function<std::optional<tz::Image>(const std::string&)> provider;
  {
    std::lock_guard lock(providerMutex());
    // The provider is copied under the lock and called outside it, so a slow provider never holds
    // the mutex, and a replacement made meanwhile does not affect the call already under way.
    provider = imageProvider();
  }
  if (!provider) return std::nullopt;
  return provider(name);
}

Color separatorColor(const EnvironmentValues& env) {
  // Every scheme other than dark resolves the separator with the light style.
  return tz::separatorColor().resolved(
      env.colorScheme == ColorScheme::dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light);
}

View shapeView(const Shape& shape, std::optional<Fill> fill, std::optional<Stroke> stroke) {
  // The shape, fill and stroke are captured by value, and their colors are resolved against the
  // environment on each build, not when the view is made.
  return View(shape.name(),
              [shape, fill, stroke](Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
                auto node = b.make<detail::ShapeNode>(
                    id, shape.name(), [shape](const Rect& r) { return shape.path(r); });
                ShapeContent& content = node->shape();
                content.outline = shape.outline();
                content.cornerRadius = shape.cornerRadius();
                if (fill) {
                  Fill resolved = *fill;
                  resolved.color = b.environment.resolve(resolved.color);
                  for (GradientStop& stop : resolved.stops)
                    stop.color = b.environment.resolve(stop.color);
                  content.fill = resolved;
                } else if (!stroke) {
                  content.fill = Fill{Fill::Kind::color, b.environment.primaryColor(), {}, {}, {}};
                }
                if (stroke) {
                  Stroke resolved = *stroke;
                  resolved.fill.color = b.environment.resolve(resolved.fill.color);
                  content.stroke = resolved;
                }
                out.push_back(node);
              });
}

// Builds `children` into the stack `node`, each told the axis it stands
// along (none in a ZStack).
void adoptChildren(Builder& b, std::uint64_t id, std::optional<Axis> axis,
                   const std::vector<View>& children, Node& node) {
  std::vector<NodePtr> built;
  {
    // The scope limits stackAxis to this stack's children, so Spacers and Dividers inside see the
    // axis and later siblings of the stack do not.
    Builder::Scope scope(b);
    b.stackAxis = axis;
    b.buildList(children, id, built);
  }
  // Children are built into a local list and attached to the node only after the scope has ended.
  for (const NodePtr& child : built) adopt(node, child);
}

View stack(const char* name, Axis axis, Alignment alignment, std::optional<double> spacing,
           bool fills, std::vector<View> children) {
  return View(name, [=, children = std::move(children)](Builder& b, std::uint64_t id,
                                                        std::vector<NodePtr>& out) {
    // A missing spacing becomes 8.
    auto node = b.make<detail::StackNode>(id, name, axis, alignment, spacing.value_or(8), fills);
    adoptChildren(b, id, axis, children, *node);
    out.push_back(node);
  });
}

}  // namespace

void setImageProvider(std::function<std::optional<tz::Image>(const std::string&)> provider) {
  std::lock_guard lock(providerMutex());
  imageProvider() = std::move(provider);
}

View::View()
    : desc_(std::make_shared<const Desc>(Desc{"EmptyView",
                                              [](Builder&, std::uint64_t, std::vector<NodePtr>&) {},
                                              nullptr, std::nullopt, true})) {}

View::View(std::string typeName, BuildFn build)
    : desc_(std::make_shared<const Desc>(
          Desc{std::move(typeName), std::move(build), nullptr, std::nullopt})) {}

View::View(const Color& color)
    : View("Color", [color](Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
        auto node =
            b.make<detail::ShapeNode>(id, "Color", [](const Rect& r) { return Path::rect(r); });
        node->shape().fill = Fill{Fill::Kind::color, b.environment.resolve(color), {}, {}, {}};
        out.push_back(node);
      }) {}

View::View(const Shape& shape) : View(shapeView(shape, std::nullopt, std::nullopt)) {}

View::View(const LinearGradient& gradient)
    : View(shapeView(Rectangle(), gradient.asFill(), std::nullopt)) {
  // shapeView names the view after its shape, "Rectangle", so the description is replaced to carry
  // the gradient's name while keeping the same build function.
  desc_ = std::make_shared<const Desc>(Desc{"LinearGradient", desc_->build, nullptr, std::nullopt});
}

View Shape::fill(const Color& color) const {
  return shapeView(*this, Fill{Fill::Kind::color, color, {}, {}, {}}, std::nullopt);
}
View Shape::fill(const Fill& fill) const { return shapeView(*this, fill, std::nullopt); }
View Shape::stroke(const Color& color, double lineWidth) const {
  // Stroke-only, so the shape gets no default fill.
  return shapeView(*this, std::nullopt,
                   Stroke{Fill{Fill::Kind::color, color, {}, {}, {}}, lineWidth});
}

Shape Rectangle() {
  return Shape("Rectangle", [](const Rect& r) { return Path::rect(r); });
}
Shape RoundedRectangle(double cornerRadius, RoundedCornerStyle) {
  return Shape(
      "RoundedRectangle",
      [cornerRadius](const Rect& r) { return Path::roundedRect(r, cornerRadius); }, cornerRadius,
      ShapeOutline::roundedRectangle);
}
Shape Capsule() {
  return Shape(
      "Capsule",
      [](const Rect& r) { return Path::roundedRect(r, std::min(r.width(), r.height()) / 2); }, 0,
      ShapeOutline::capsule);
}
Shape Circle() {
  return Shape(
      "Circle",
      [](const Rect& r) {
        // A square of the shorter side is centered in the rectangle: (0,0,100,40) gives
        // (30,0,40,40).
        const double side = std::min(r.width(), r.height());
        return Path::ellipse(Rect(r.midX() - side / 2, r.midY() - side / 2, side, side));
      },
      0, ShapeOutline::circle);
}
Shape Ellipse() {
  return Shape(
      "Ellipse", [](const Rect& r) { return Path::ellipse(r); }, 0, ShapeOutline::ellipse);
}
Shape CustomShape(std::string name, Shape::PathFn path) {
  return Shape(std::move(name), std::move(path));
}

LinearGradient::LinearGradient(std::vector<Color> colors, UnitPoint start, UnitPoint end)
    : startPoint(start), endPoint(end) {
  for (std::size_t i = 0; i < colors.size(); ++i) {
    // Colors are spaced evenly from 0 to 1: three colors sit at 0, 0.5 and 1, and a single color
    // sits at 0. An empty list gives no stops.
    const double location =
        colors.size() > 1 ? static_cast<double>(i) / static_cast<double>(colors.size() - 1) : 0;
    stops.push_back({colors[i], location});
  }
}
LinearGradient::LinearGradient(std::vector<GradientStop> stops, UnitPoint start, UnitPoint end)
    : stops(std::move(stops)), startPoint(start), endPoint(end) {}
Fill LinearGradient::asFill() const {
  // The color is clear because the stops carry the gradient's colors.
  return Fill{Fill::Kind::linearGradient, Color::clear(), stops, startPoint, endPoint};
}

View EmptyView() { return View(); }

View Text(std::string text) {
  return View("Text",
              [text = std::move(text)](Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
                // When the environment calls for rich text, the plain string is built as
                // attributed text instead of a TextNode.
                if (detail::wantsRichText(b.environment))
                  return detail::buildRichText(b, id, AttributedString(text), out);
                auto node = b.make<detail::TextNode>(id);
                TextContent& content = node->text();
                content.text = text;
                content.font = b.environment.resolvedFont();
                content.foregroundColor = b.environment.primaryColor();
                content.lineLimit = b.environment.lineLimit;
                content.minimumScaleFactor = b.environment.minimumScaleFactor;
                content.textAlignment = b.environment.multilineTextAlignment;
                out.push_back(node);
              });
}

View Spacer(std::optional<double> minLength) {
  return View("Spacer", [minLength](Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
    // The axis comes from the enclosing stack through the Builder, and a missing minimum length
    // becomes 0.
    out.push_back(b.make<detail::SpacerNode>(id, b.stackAxis, minLength.value_or(0)));
  });
}

View Divider() {
  return View("Divider", [](Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
    auto node = b.make<detail::DividerNode>(id, b.stackAxis);
    node->shape().fill = Fill{Fill::Kind::color, separatorColor(b.environment), {}, {}, {}};
    out.push_back(node);
  });
}

View ProgressView() {
  return View("ProgressView", [](Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
    auto node = b.make<detail::FixedSizeLeafNode>(id, "ProgressView", Size{20, 20}, false);
    node->setContent<ProgressContent>().tint =
        b.environment.foregroundColor ? b.environment.primaryColor() : Color::white(0.55);
    out.push_back(node);
  });
}

View ProgressView(double value) {
  return View("ProgressView", [value](Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
    // Zero width and a height of 4, so the bar's width comes from layout.
    auto node = b.make<detail::FixedSizeLeafNode>(id, "ProgressView", Size{0, 4}, true);
    ProgressContent& content = node->setContent<ProgressContent>();
    // The value is clamped, so 1.4 shows as 1 and -0.2 as 0.
    content.progress = std::clamp(value, 0.0, 1.0);
    content.tint = b.environment.resolve(b.environment.accentColor);
    out.push_back(node);
  });
}

Image::Image(std::string assetName)
    : Image(Spec{std::move(assetName), false, std::nullopt, false}) {}
Image::Image(tz::Image image) : Image(Spec{"", false, std::move(image), false}) {}
Image Image::systemName(std::string symbolName) {
  return Image(Spec{std::move(symbolName), true, std::nullopt, false});
}
// The View base is initialized before spec_, so makeView reads spec before it is moved from.
Image::Image(Spec spec) : View(makeView(spec)), spec_(std::move(spec)) {}

Image Image::resizable() const {
  // Returns a new Image built from a modified copy of the spec; this image is unchanged.
  Spec spec = spec_;
  spec.resizable = true;
  return Image(std::move(spec));
}

View Image::makeView(const Spec& spec) {
  return View("Image", [spec](Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
    auto node = b.make<detail::ImageNode>(id);
    ImageContent& content = node->image();
    content.imageName = spec.name;
    content.isSymbol = spec.symbol;
    content.resizable = spec.resizable;
    content.font = b.environment.resolvedFont();
    content.foregroundColor = b.environment.primaryColor();
    // An image given directly wins. Otherwise only asset names are looked up, and symbols never go
    // to the provider.
    if (spec.image) {
      content.image = spec.image;
    } else if (!spec.symbol) {
      content.image = lookUpImage(spec.name);
    }
    if (content.image) {
      node->intrinsicSize = content.image->size();
    } else if (spec.symbol) {
      // A symbol with no image gets a square of the font's line height rounded up: 20.3 gives 21
      // by 21. An asset that is not found keeps the node's own intrinsic size.
      const double side = std::ceil(textMeasurer()->metrics(content.font).lineHeight());
      node->intrinsicSize = {side, side};
    }
    out.push_back(node);
  });
}

View VStack(std::vector<View> children) {
  // Center alignment and a missing spacing, which stack turns into 8.
  return VStack(HorizontalAlignment::center, std::nullopt, std::move(children));
}
View VStack(HorizontalAlignment alignment, std::vector<View> children) {
  return VStack(alignment, std::nullopt, std::move(children));
}
View VStack(double spacing, std::vector<View> children) {
  return VStack(HorizontalAlignment::center, spacing, std::move(children));
}
View VStack(HorizontalAlignment alignment, std::optional<double> spacing,
            std::vector<View> children) {
  return stack("VStack", Axis::vertical, Alignment{alignment, VerticalAlignment::center}, spacing,
               false, std::move(children));
}
View HStack(std::vector<View> children) {
  return HStack(VerticalAlignment::center, std::nullopt, std::move(children));
}
View HStack(VerticalAlignment alignment, std::vector<View> children) {
  return HStack(alignment, std::nullopt, std::move(children));
}
View HStack(double spacing, std::vector<View> children) {
  return HStack(VerticalAlignment::center, spacing, std::move(children));
}
View HStack(VerticalAlignment alignment, std::optional<double> spacing,
            std::vector<View> children) {
  return stack("HStack", Axis::horizontal, Alignment{HorizontalAlignment::center, alignment},
               spacing, false, std::move(children));
}
View ZStack(std::vector<View> children) { return ZStack(Alignment::center(), std::move(children)); }
View ZStack(Alignment alignment, std::vector<View> children) {
  return View("ZStack", [alignment, children = std::move(children)](Builder& b, std::uint64_t id,
                                                                    std::vector<NodePtr>& out) {
    auto node = b.make<detail::ZStackNode>(id, "ZStack", alignment);
    // No axis is passed, so Spacers and Dividers in a ZStack see none.
    adoptChildren(b, id, std::nullopt, children, *node);
    out.push_back(node);
  });
}

View Group(std::vector<View> children) {
  return View("Group", [children = std::move(children)](Builder& b, std::uint64_t id,
                                                        std::vector<NodePtr>& out) {
    // Children go straight into the parent's output under the group's identity, so no node stands
    // for the group.
    b.buildList(children, id, out);
  });
}

View If(bool condition, View then, View otherwise) {
  return View("If", [condition, then = std::move(then), otherwise = std::move(otherwise)](
                        Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
    // Each branch is built under its own identity, derived from 1 or 2, so the two branches never
    // share an identity.
    b.build(condition ? then : otherwise, combine(id, condition ? 1 : 2), out);
  });
}

}  // namespace tz::ui
