#include "swiftui/node_content.h"

#include <algorithm>
#include <cmath>

#include "swiftui/node.h"

namespace tz::ui {

namespace {

bool insideRoundedRect(const Rect& r, double radius, Point p) {
  if (!r.contains(p)) return false;
  radius = std::min({radius, r.width() / 2, r.height() / 2});
  if (radius <= 0) return true;
  const double cx = std::clamp(p.x, r.minX() + radius, r.maxX() - radius);
  const double cy = std::clamp(p.y, r.minY() + radius, r.maxY() - radius);
  return std::hypot(p.x - cx, p.y - cy) <= radius;
}

bool insideEllipse(const Rect& r, Point p) {
  if (r.width() <= 0 || r.height() <= 0) return false;
  const double dx = (p.x - r.midX()) / (r.width() / 2);
  const double dy = (p.y - r.midY()) / (r.height() / 2);
  return dx * dx + dy * dy <= 1;
}

// Pictures made again for a rebuilt node are compared by their pixels.
bool samePicture(const std::optional<tz::Image>& a, const std::optional<tz::Image>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a || *a == *b) return true;
  const auto& x = a->bitmap();
  const auto& y = b->bitmap();
  return x && y && a->scale() == b->scale() && a->orientation() == b->orientation() &&
         x->width == y->width && x->height == y->height && x->bytes == y->bytes;
}

}  // namespace

bool NodeContent::takesTouch(const Node& node, Point p) const { return node.frame.contains(p); }

std::optional<Rect> NodeContent::drawnArea(const Node& node) const {
  const double reach = 1 + std::max(0.0, strokeWidth());
  return node.frame.insetBy(-reach - 2, -reach - 2);
}

bool sameContent(const NodeContent* a, const NodeContent* b) {
  if (!a || !b) return a == b;
  return a->sameAs(*b);
}

bool contentLooksAlike(const NodeContent* a, const NodeContent* b) {
  if (!a || !b) return a == b;
  return a->looksAlike(*b);
}

bool TextContent::sameText(const TextContent& o) const {
  return text == o.text && font == o.font && foregroundColor == o.foregroundColor &&
         textAlignment == o.textAlignment && lineLimit == o.lineLimit && textScale == o.textScale &&
         attributedText == o.attributedText && selectedRange == o.selectedRange &&
         caretOffset == o.caretOffset && (textLayout == nullptr) == (o.textLayout == nullptr) &&
         textOrigin == o.textOrigin;
}

bool TextContent::textLooksAlike(const TextContent& o) const {
  return text == o.text && foregroundColor == o.foregroundColor &&
         attributedText == o.attributedText && selectedRange == o.selectedRange &&
         caretOffset == o.caretOffset;
}

bool TextContent::sameAs(const NodeContent& other) const {
  const auto* o = other.as<TextContent>();
  return o && sameText(*o);
}

bool TextContent::looksAlike(const NodeContent& other) const {
  const auto* o = other.as<TextContent>();
  return o && textLooksAlike(*o);
}

bool TextInputContent::sameAs(const NodeContent& other) const {
  const auto* o = other.as<TextInputContent>();
  return o && sameText(*o) && placeholder == o->placeholder && isFocused == o->isFocused;
}

bool TextInputContent::looksAlike(const NodeContent& other) const {
  const auto* o = other.as<TextInputContent>();
  return o && textLooksAlike(*o);
}

std::optional<Rect> ImageContent::drawnArea(const Node& node) const {
  if (resizable || isSymbol) return NodeContent::drawnArea(node);
  // A picture at its own size may reach past the frame.
  if (!image || !image->hasBitmap()) return std::nullopt;
  const Size natural = image->size();
  const Rect& frame = node.frame;
  return frame
      .unionWith({frame.midX() - natural.width / 2, frame.midY() - natural.height / 2,
                  natural.width, natural.height})
      .insetBy(-1, -1);
}

bool ImageContent::sameAs(const NodeContent& other) const {
  const auto* o = other.as<ImageContent>();
  return o && samePicture(image, o->image) && imageName == o->imageName &&
         isSymbol == o->isSymbol && resizable == o->resizable && font == o->font &&
         foregroundColor == o->foregroundColor;
}

bool ImageContent::looksAlike(const NodeContent& other) const {
  const auto* o = other.as<ImageContent>();
  return o && imageName == o->imageName && image.has_value() == o->image.has_value() &&
         foregroundColor == o->foregroundColor;
}

// Circles, ellipses, capsules and rounded rectangles take touches in their
// outline, everything else in its frame; a shape that paints nothing takes none.
bool ShapeContent::takesTouch(const Node& node, Point p) const {
  if (!stroke && (!fill || (fill->kind == Fill::Kind::color && fill->color.alpha() <= 0))) {
    return false;
  }
  const Rect& r = node.frame;
  switch (outline) {
    case ShapeOutline::circle:
      return std::hypot(p.x - r.midX(), p.y - r.midY()) <= std::min(r.width(), r.height()) / 2;
    case ShapeOutline::ellipse:
      return insideEllipse(r, p);
    case ShapeOutline::capsule:
      return insideRoundedRect(r, std::min(r.width(), r.height()) / 2, p);
    case ShapeOutline::roundedRectangle:
      return insideRoundedRect(r, cornerRadius, p);
    case ShapeOutline::frame:
      break;
  }
  return r.contains(p);
}

bool ShapeContent::paintsNothing() const {
  return !stroke && (!fill || (fill->kind == Fill::Kind::color && !fill->color.isDynamic() &&
                               fill->color.alpha() <= 0));
}

std::optional<Rect> ShapeContent::drawnArea(const Node& node) const {
  if (path.isEmpty()) return NodeContent::drawnArea(node);
  const double spread = 1 + (stroke ? std::max(0.0, stroke->lineWidth) : 0);
  return path.boundingBox().insetBy(-spread, -spread);
}

bool ShapeContent::sameAs(const NodeContent& other) const {
  const auto* o = other.as<ShapeContent>();
  return o && path == o->path && fill == o->fill && stroke == o->stroke &&
         cornerRadius == o->cornerRadius;
}

bool ShapeContent::looksAlike(const NodeContent& other) const {
  const auto* o = other.as<ShapeContent>();
  return o && fill == o->fill && stroke == o->stroke && cornerRadius == o->cornerRadius;
}

bool ToggleContent::sameAs(const NodeContent& other) const {
  const auto* o = other.as<ToggleContent>();
  return o && isOn == o->isOn && fill == o->fill;
}

bool ProgressContent::sameAs(const NodeContent& other) const {
  const auto* o = other.as<ProgressContent>();
  return o && progress == o->progress && tint == o->tint;
}

}  // namespace tz::ui
