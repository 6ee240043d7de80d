#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/attributed_string.h"
#include "graphics/color.h"
#include "graphics/font.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "graphics/path.h"
#include "graphics/text_layout.h"
#include "swiftui/types.h"

namespace tz {
class Canvas;
}

namespace tz::ui {

class Node;
struct NodeDrawingCache;

struct GradientStop {
  Color color;
  double location = 0;  // 0..1 along the gradient
  friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

// How a shape or colour is painted: one colour, or a linear gradient from
// `start` to `end` (unit points of the node's frame).
struct Fill {
  enum class Kind { color, linearGradient };
  Kind kind = Kind::color;
  Color color;
  std::vector<GradientStop> stops;
  UnitPoint start = UnitPoint::top();
  UnitPoint end = UnitPoint::bottom();
  friend bool operator==(const Fill&, const Fill&) = default;
};

struct Stroke {
  Fill fill;
  double lineWidth = 1;
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

// What a node paints itself (its children are painted after it, each over
// the previous ones) and where a touch lands on it. A node without content
// paints nothing. Each kind draws itself in root coordinates, in the frame of
// the node that holds it.
class NodeContent {
 public:
  NodeContent() = default;
  virtual ~NodeContent() = default;
  NodeContent(const NodeContent&) = delete;
  NodeContent& operator=(const NodeContent&) = delete;

  virtual void draw(Canvas& canvas, const Node& node, UserInterfaceStyle style) const = 0;
  // Whether a touch at `p` lands on what the content paints.
  virtual bool takesTouch(const Node& node, Point p) const;
  // Whether the content paints nothing in any colour scheme.
  virtual bool paintsNothing() const { return false; }
  // How far a stroke reaches past the frame (0 without one).
  virtual double strokeWidth() const { return 0; }
  // Where the content paints; none when it cannot be told beforehand.
  virtual std::optional<Rect> drawnArea(const Node& node) const;
  // Whether `other` paints exactly the same in the same frame.
  virtual bool sameAs(const NodeContent& other) const = 0;
  // Whether `other` looks the same once moved: what it shows, not where.
  virtual bool looksAlike(const NodeContent& other) const { return sameAs(other); }
  // Moves what the content keeps in root coordinates, with its node.
  virtual void moveBy(double dx, double dy) {
    (void)dx;
    (void)dy;
  }
  // Where the content paints otherwise than `before` did in the same frame
  // (root coordinates), when it can tell; none: anywhere in its frame.
  virtual std::optional<std::vector<Rect>> changedAreas(const NodeContent& before,
                                                        const Node& node) const {
    (void)before;
    (void)node;
    return std::nullopt;
  }

  // The content as the kind `T`, or null when it is of another kind.
  template <typename T>
  const T* as() const {
    return ofKind(T::kind()) ? static_cast<const T*>(this) : nullptr;
  }
  template <typename T>
  T* as() {
    return ofKind(T::kind()) ? static_cast<T*>(this) : nullptr;
  }

  // What drawing worked out (fitted text, resolved pictures), kept until the
  // next update rebuilds the node.
  mutable std::shared_ptr<NodeDrawingCache> drawingCache;

 protected:
  using Kind = const void*;
  virtual bool ofKind(Kind kind) const = 0;
};

// Whether two contents (null: none) paint exactly the same in the same frame,
// and whether they look the same once moved.
bool sameContent(const NodeContent* a, const NodeContent* b);
bool contentLooksAlike(const NodeContent* a, const NodeContent* b);

// Gives a content kind its tag for NodeContent::as().
template <typename Self, typename Base = NodeContent>
class ContentKind : public Base {
 public:
  static typename Base::Kind kind() {
    static const char tag = 0;
    return &tag;
  }

 protected:
  bool ofKind(typename Base::Kind tag) const override { return tag == kind(); }
};

// A blinking caret's phase, shared by a text input and what it draws: a
// flip changes it in place and redraws the caret's area.
struct CaretBlink {
  bool shown = true;
};

// Text: plain (fitted to its frame, shrunk down to its minimum scale) or laid
// out (rich and selectable text, with a selection and a caret).
class TextContent : public ContentKind<TextContent> {
 public:
  std::string text;
  std::optional<AttributedString> attributedText;  // a Text made from attributed text
  Font font;
  Color foregroundColor;
  TextAlignmentMode textAlignment = TextAlignmentMode::leading;
  std::optional<int> lineLimit;
  double minimumScaleFactor = 1;  // the text may shrink its font down to this part
  double textScale = 1;           // the part of its font the text is shown at, once placed
  bool selectable = false;
  std::shared_ptr<const TextLayout> textLayout;  // the shown text, laid out when placed
  Point textOrigin;                              // the layout's top-left, root coordinates
  std::optional<std::pair<std::size_t, std::size_t>> selectedRange;  // highlighted bytes
  std::optional<std::size_t> caretOffset;                            // where the caret is
  // Whether the caret shows now (none: always); read when drawn.
  std::shared_ptr<const CaretBlink> caretBlink;

  // Where the caret shows at this moment, if it does.
  std::optional<std::size_t> shownCaret() const {
    return caretBlink && !caretBlink->shown ? std::nullopt : caretOffset;
  }

  void draw(Canvas& canvas, const Node& node, UserInterfaceStyle style) const override;
  bool sameAs(const NodeContent& other) const override;
  bool looksAlike(const NodeContent& other) const override;
  std::optional<std::vector<Rect>> changedAreas(const NodeContent& before,
                                                const Node& node) const override;
  void moveBy(double dx, double dy) override { textOrigin = textOrigin.offsetBy(dx, dy); }

 protected:
  bool sameText(const TextContent& other) const;
  // Laid-out text that changed only in some lines, its caret or its
  // selection: the bands of those lines across the frame.
  std::optional<std::vector<Rect>> changedLines(const TextContent& before, const Node& node) const;
  bool textLooksAlike(const TextContent& other) const;
  // The laid-out text with its selection and caret; `placeholder` in place
  // of an empty text.
  void drawLaidOut(Canvas& canvas, const Node& node, UserInterfaceStyle style,
                   const std::string* placeholder) const;
};

// A text field or editor: its text, or the placeholder while it is empty,
// and the caret while focused.
class TextInputContent : public ContentKind<TextInputContent, TextContent> {
 public:
  std::string placeholder;
  bool isFocused = false;
  std::function<void(std::string)> setText;  // writes the bound text

  void draw(Canvas& canvas, const Node& node, UserInterfaceStyle style) const override;
  bool sameAs(const NodeContent& other) const override;
  bool looksAlike(const NodeContent& other) const override;
  std::optional<std::vector<Rect>> changedAreas(const NodeContent& before,
                                                const Node& node) const override;
};

// A picture, or a named asset or symbol resolved at its drawn size.
class ImageContent : public ContentKind<ImageContent> {
 public:
  std::optional<tz::Image> image;
  std::string imageName;  // asset or symbol name
  bool isSymbol = false;
  bool resizable = false;
  Font font;              // a symbol takes its weight
  Color foregroundColor;  // a symbol's tint

  void draw(Canvas& canvas, const Node& node, UserInterfaceStyle style) const override;
  std::optional<Rect> drawnArea(const Node& node) const override;
  bool sameAs(const NodeContent& other) const override;
  bool looksAlike(const NodeContent& other) const override;
};

// The outline a shape takes touches in.
enum class ShapeOutline { frame, roundedRectangle, capsule, circle, ellipse };

// A filled or stroked outline: a colour, a divider, a built-in or custom shape.
class ShapeContent : public ContentKind<ShapeContent> {
 public:
  ShapeOutline outline = ShapeOutline::frame;
  Path path;  // the outline in root coordinates; a rounded frame when empty
  std::optional<Fill> fill;
  std::optional<Stroke> stroke;
  double cornerRadius = 0;

  void draw(Canvas& canvas, const Node& node, UserInterfaceStyle style) const override;
  bool takesTouch(const Node& node, Point p) const override;
  bool paintsNothing() const override;
  double strokeWidth() const override { return stroke ? stroke->lineWidth : 0; }
  void moveBy(double dx, double dy) override { path = path.translated(dx, dy); }
  std::optional<Rect> drawnArea(const Node& node) const override;
  bool sameAs(const NodeContent& other) const override;
  bool looksAlike(const NodeContent& other) const override;
};

// A switch: its track in `fill` and the knob at the end `isOn` names.
class ToggleContent : public ContentKind<ToggleContent> {
 public:
  bool isOn = false;
  std::optional<Fill> fill;

  void draw(Canvas& canvas, const Node& node, UserInterfaceStyle style) const override;
  bool sameAs(const NodeContent& other) const override;
};

// A bar filled to `progress`, or the spinning wheel without one.
class ProgressContent : public ContentKind<ProgressContent> {
 public:
  std::optional<double> progress;  // determinate progress 0..1
  Color tint;

  void draw(Canvas& canvas, const Node& node, UserInterfaceStyle style) const override;
  bool sameAs(const NodeContent& other) const override;
};

}  // namespace tz::ui
