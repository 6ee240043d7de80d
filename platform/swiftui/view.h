#pragma once

#include <any>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "combine/publisher.h"
#include "graphics/color.h"
#include "graphics/font.h"
#include "graphics/path.h"
#include "swiftui/context.h"
#include "swiftui/environment.h"
#include "swiftui/node.h"
#include "swiftui/preference.h"
#include "swiftui/state.h"
#include "swiftui/types.h"

namespace tz::ui {

namespace detail {
class Builder;
std::string readableTypeName(const std::type_info& type);
std::uint64_t hashText(std::string_view text);
}  // namespace detail

class View;
class ButtonStyle;

// The space between the rows of a List inside (environment).
struct ListRowSpacingKey {
  using Value = double;
  static Value defaultValue() { return 0; }
};
// The least height of a List row inside (environment).
struct DefaultMinListRowHeightKey {
  using Value = double;
  static Value defaultValue() { return 44; }
};
class PrimitiveButtonStyle;

// The rows of a ForEach: keys known up front, views made on demand, so that
// lazy stacks and lists make only the rows they show. Each key is read through
// `keyAt`, so rows whose items hold their keys give them without copies (the
// texts must live as long as the list).
struct RowList {
  std::size_t count = 0;
  std::function<std::string_view(std::size_t)> keyAt;
  std::function<View(std::size_t)> make;
  // Set by onDelete(): removes the rows at these offsets.
  std::function<void(const std::vector<int>&)> onDelete;

  std::size_t size() const { return count; }
  std::string_view key(std::size_t row) const { return keyAt(row); }
  // Keys held by the list itself.
  void holdKeys(std::vector<std::string> keys);
};

// A view type with its own body: `View body(Context&) const`.
template <typename C>
concept Component = requires(const C& component, Context& context) {
  { component.body(context) } -> std::convertible_to<View>;
};

// An outline that fills a rectangle: clip and content shapes, and a view when
// filled or stroked.
class Shape {
 public:
  using PathFn = std::function<Path(const Rect&)>;
  Shape(std::string name, PathFn path, double cornerRadius = 0,
        ShapeOutline outline = ShapeOutline::frame)
      : name_(std::move(name)),
        path_(std::move(path)),
        cornerRadius_(cornerRadius),
        outline_(outline) {}

  Path path(const Rect& rect) const { return path_(rect); }
  const std::string& name() const { return name_; }
  double cornerRadius() const { return cornerRadius_; }
  // Where the shape takes touches.
  ShapeOutline outline() const { return outline_; }

  View fill(const Color& color) const;
  View fill(const Fill& fill) const;
  View stroke(const Color& color, double lineWidth = 1) const;

 private:
  std::string name_;
  PathFn path_;
  double cornerRadius_;
  ShapeOutline outline_;
};

Shape Rectangle();
Shape RoundedRectangle(double cornerRadius,
                       RoundedCornerStyle style = RoundedCornerStyle::circular);
Shape Capsule();
Shape Circle();
Shape Ellipse();
// A shape drawn by `path` in the rectangle it is given.
Shape CustomShape(std::string name, Shape::PathFn path);

// A linear gradient, as a view or as a fill.
struct LinearGradient {
  std::vector<GradientStop> stops;
  UnitPoint startPoint = UnitPoint::top();
  UnitPoint endPoint = UnitPoint::bottom();

  // Colours spread evenly from 0 to 1.
  LinearGradient(std::vector<Color> colors, UnitPoint start, UnitPoint end);
  LinearGradient(std::vector<GradientStop> stops, UnitPoint start, UnitPoint end);
  Fill asFill() const;
};

struct FlexibleFrame {
  std::optional<double> minWidth = std::nullopt;
  std::optional<double> idealWidth = std::nullopt;
  std::optional<double> maxWidth = std::nullopt;
  std::optional<double> minHeight = std::nullopt;
  std::optional<double> idealHeight = std::nullopt;
  std::optional<double> maxHeight = std::nullopt;
  Alignment alignment = Alignment::center();
};

struct DragGesture {
  double minimumDistance = 10;
  std::function<void(const DragValue&)> changed;
  std::function<void(const DragValue&)> ended;

  DragGesture onChanged(std::function<void(const DragValue&)> action) const {
    DragGesture copy = *this;
    copy.changed = std::move(action);
    return copy;
  }
  DragGesture onEnded(std::function<void(const DragValue&)> action) const {
    DragGesture copy = *this;
    copy.ended = std::move(action);
    return copy;
  }
};

struct AlertButton {
  enum class Role { normal, cancel, destructive };
  std::string title;
  Role role = Role::normal;
  std::function<void()> action = [] {};
};

// Geometry handed to a GeometryReader's content.
class GeometryProxy {
 public:
  GeometryProxy(const Node* node, Size size, EdgeInsets safeAreaInsets)
      : node_(node), size_(size), safeAreaInsets_(safeAreaInsets) {}
  Size size() const { return size_; }
  EdgeInsets safeAreaInsets() const { return safeAreaInsets_; }
  // The reader's frame in its own space (origin zero), in the root's space
  // ("global"), or in the named coordinate space of an ancestor.
  Rect frameInLocal() const { return Rect(Point{}, size_); }
  Rect frameInGlobal() const;
  Rect frameIn(const std::string& coordinateSpace) const;

 private:
  const Node* node_;
  Size size_;
  EdgeInsets safeAreaInsets_;
};

// Scrolls the scroll views inside a ScrollViewReader.
class ScrollViewProxy {
 public:
  ScrollViewProxy(std::weak_ptr<detail::GraphCore> graph, std::uint64_t readerIdentity)
      : graph_(std::move(graph)), readerIdentity_(readerIdentity) {}
  // Scrolls the scroll view holding the view with explicit identity `id` so
  // that the view's `anchor` point meets the same point of the visible area
  // (as little as needed to show it when no anchor is given).
  void scrollTo(const std::string& id, std::optional<UnitPoint> anchor = std::nullopt) const;
  template <typename Id>
  requires(!std::convertible_to<Id, std::string>) void scrollTo(
      const Id& id, std::optional<UnitPoint> anchor = std::nullopt) const;

 private:
  std::weak_ptr<detail::GraphCore> graph_;
  std::uint64_t readerIdentity_;
};

// A description of interface: a value, cheap to copy, turned into nodes by
// the view graph. Modifiers return a new view that wraps this one.
class View {
 public:
  using BuildFn =
      std::function<void(detail::Builder&, std::uint64_t identity, std::vector<NodePtr>& out)>;

  // An empty view: no node, no space.
  View();
  View(const Color& color);
  View(const Shape& shape);
  View(const LinearGradient& gradient);
  template <Component C>
  View(C component) : View(componentName<C>(), makeComponentBuild(std::move(component))) {}
  View(std::string typeName, BuildFn build);

  const std::string& typeName() const { return desc_->typeName; }
  void build(detail::Builder& builder, std::uint64_t identity, std::vector<NodePtr>& out) const {
    desc_->build(builder, identity, out);
  }
  // Whether this is the empty view (or a copy of it), whatever its name.
  bool isEmpty() const { return desc_->empty; }
  // Whether both are copies of one view value.
  bool sameAs(const View& other) const { return desc_ == other.desc_; }
  // The rows of a ForEach, or nothing for other views.
  const std::shared_ptr<const RowList>& rows() const { return desc_->rows; }
  // The explicit identity given by id(), also when modifiers follow it: a
  // lazy stack finds a row by it before the row is built.
  const std::optional<std::string>& explicitId() const { return desc_->explicitId; }
  // This view carrying the explicit identity of `content`, which it modifies.
  View carryingExplicitId(const View& content) const;
  // A view over `rows`, built row by row.
  static View fromRows(std::shared_ptr<const RowList> rows);

  // Layout.
  View padding(double length = 16) const;
  View padding(Edges edges, double length = 16) const;
  View padding(EdgeInsets insets) const;
  View frame(std::optional<double> width, std::optional<double> height,
             Alignment alignment = Alignment::center()) const;
  View frame(const FlexibleFrame& frame) const;
  View offset(double x, double y) const;
  View layoutPriority(double priority) const;
  View ignoresSafeArea(Edges edges = Edges::all()) const;
  // Lays `inset` along `edge` and shrinks this view's safe area by its size
  // plus `spacing`.
  View safeAreaInset(Edge edge, double spacing, View inset) const;
  View aspectRatio(std::optional<double> ratio, ContentMode mode) const;
  View scaledToFit() const { return aspectRatio(std::nullopt, ContentMode::fit); }
  View scaledToFill() const { return aspectRatio(std::nullopt, ContentMode::fill); }
  View fixedSize(bool horizontal = true, bool vertical = true) const;

  // Layers and effects.
  View background(View background, Alignment alignment = Alignment::center()) const;
  View overlay(View overlay, Alignment alignment = Alignment::center()) const;
  // Keeps this view where `mask` paints; the mask is offered this view's size
  // and placed at `alignment` within its frame.
  View mask(View mask) const;
  View mask(Alignment alignment, View mask) const;
  View clipShape(const Shape& shape) const;
  View clipped() const;
  View cornerRadius(double radius) const;
  View opacity(double value) const;
  View scaleEffect(double scale, UnitPoint anchor = UnitPoint::center()) const;
  View scaleEffect(Size scale, UnitPoint anchor = UnitPoint::center()) const;
  // Turns the drawing by `radians` (clockwise on screen) about `anchor`;
  // layout keeps the unturned frame.
  View rotationEffect(double radians, UnitPoint anchor = UnitPoint::center()) const;
  View blur(double radius, bool opaque = false) const;
  // Composites this view, drawn as one layer, onto what lies below it.
  View blendMode(BlendMode mode) const;
  View hidden() const;
  View animation(std::optional<Animation> animation) const;
  template <typename T>
  View animation(std::optional<Animation> anim, const T& value) const {
    return animationErased(anim, std::any(value), &anyEqual<T>);
  }
  View transition(Transition transition) const;

  // Environment.
  View foregroundColor(const Color& color) const;
  View font(const Font& font) const;
  View lineLimit(std::optional<int> lines) const;
  // Lets Text that does not fit its room (within its line limit) shrink its
  // font, down to `factor` (0 to 1) of it.
  View minimumScaleFactor(double factor) const;
  View multilineTextAlignment(TextAlignmentMode alignment) const;
  View disabled(bool disabled = true) const;
  View colorScheme(ColorScheme scheme) const;
  View buttonStyle(std::shared_ptr<const ButtonStyle> style) const;
  View buttonStyle(std::shared_ptr<const PrimitiveButtonStyle> style) const;
  View transformEnvironment(std::function<void(EnvironmentValues&)> change) const;
  template <typename K>
  View environment(typename K::Value value) const {
    return transformEnvironment([value](EnvironmentValues& env) { env.set<K>(value); });
  }

  // Input.
  View allowsHitTesting(bool enabled) const;
  View contentShape(const Shape& shape) const;
  View onTapGesture(std::function<void()> action) const {
    return onTapGesture(1, std::move(action));
  }
  View onTapGesture(int count, std::function<void()> action) const;
  View onLongPressGesture(double minimumDuration, double maximumDistance,
                          std::function<void()> perform,
                          std::function<void(bool)> onPressingChanged = {}) const;
  View onLongPressGesture(std::function<void()> perform) const {
    return onLongPressGesture(0.5, 10, std::move(perform));
  }
  View gesture(DragGesture drag) const;
  // Attaches raw gesture handlers to the view's own node: the extension
  // point for gestures built outside this library.
  View gestureHandlers(std::vector<GestureHandler> handlers) const;
  // Follows and sets whether the text field or editor inside has the focus.
  View focused(Binding<bool> isFocused) const;
  // Lets the user select the text inside by dragging (Ctrl+A selects all) and
  // copy it (Ctrl+C).
  View textSelection(bool enabled) const;
  // Receives taps on links in the text inside; nothing is opened otherwise.
  View onOpenURL(std::function<void(const std::string& url)> action) const;
  // Sees the keys of the focused text field or editor inside before it does;
  // returning true consumes the key.
  View onKeyPress(std::function<bool(const KeyEvent&)> action) const;
  // Enter in a text field inside; in an editor inside, Enter submits and
  // Shift+Enter breaks the line.
  View onSubmit(std::function<void()> action) const;

  // Identity and inspection.
  View id(const std::string& id) const;
  template <typename T>
  requires(!std::convertible_to<T, std::string>) View id(const T& value)
  const { return id(idText(value)); }
  View tag(const std::string& tag) const;
  template <typename T>
  requires(!std::convertible_to<T, std::string>) View tag(const T& value)
  const { return tag(idText(value)); }
  View accessibilityIdentifier(const std::string& identifier) const;

  // Life cycle and events.
  View onAppear(std::function<void()> action) const;
  View onDisappear(std::function<void()> action) const;
  // Calls `action` after an update in which `value` differs from the last
  // update's; `action` takes the new value, or the old and the new.
  template <typename T, typename F>
  View onChange(const T& value, F action) const {
    std::function<void(const std::any&, const std::any&)> erased;
    if constexpr (std::is_invocable_v<F&, const T&, const T&>) {
      erased = [action](const std::any& old, const std::any& now) mutable {
        action(std::any_cast<const T&>(old), std::any_cast<const T&>(now));
      };
    } else {
      erased = [action](const std::any&, const std::any& now) mutable {
        action(std::any_cast<const T&>(now));
      };
    }
    return onChangeErased(std::any(value), &anyEqual<T>, std::move(erased));
  }
  // Calls `action` on the main queue for each value of `publisher` while the
  // view is in the tree. `action` takes the value or nothing.
  template <typename T, typename F>
  View onReceive(const Publisher<T>& publisher, F action) const {
    auto handler = std::make_shared<std::function<void(const T&)>>(
        tz::detail::makeReceiver<T>(std::move(action)));
    auto subscribe = [publisher](std::shared_ptr<std::shared_ptr<void>> current) {
      return publisher.sink([current](const T& value) {
        auto handler = std::static_pointer_cast<std::function<void(const T&)>>(*current);
        if (handler && *handler) (*handler)(value);
      });
    };
    return onReceiveErased(std::move(subscribe), handler);
  }

  // Presentation.
  View sheet(Binding<bool> isPresented, std::function<View()> content,
             std::function<void()> onDismiss = {}) const;
  View fullScreenCover(Binding<bool> isPresented, std::function<View()> content,
                       std::function<void()> onDismiss = {}) const;
  View alert(std::string title, Binding<bool> isPresented, std::vector<AlertButton> buttons,
             std::string message = {}) const;
  // For the content of a sheet: the heights it may rest at (large only by
  // default); it opens at the smallest.
  View presentationDetents(std::vector<PresentationDetent> detents) const;
  // For the content of a sheet: whether the grabber shows (automatic: when
  // there is more than one detent).
  View presentationDragIndicator(Visibility visibility) const;

  // Lists.
  // On a ForEach inside a List: rows can be deleted by swiping them left.
  View onDelete(std::function<void(const std::vector<int>&)> action) const;
  View listStyle(ListStyle style) const;
  // The padding of a List row's content (default 11 x 16 / 20).
  View listRowInsets(std::optional<EdgeInsets> insets) const;
  View listRowSeparator(Visibility visibility) const;
  // What a List row is drawn on (the cell colour when none).
  View listRowBackground(std::optional<View> background) const;

  // Coordinate spaces and preferences.
  View coordinateSpace(const std::string& name) const;
  template <PreferenceKey K>
  View preference(typename K::Value value) const {
    PreferenceValues values;
    values.set<K>(std::move(value));
    return preferenceErased(std::move(values));
  }
  // Calls `action` after an update whose combined value of K inside this view
  // differs from the last one (the first value is compared with the default).
  template <PreferenceKey K, typename F>
  View onPreferenceChange(F action) const {
    return onPreferenceChangeErased(
        std::type_index(typeid(K)), std::any(typename K::Value(K::defaultValue())),
        &anyEqual<typename K::Value>, [action](const std::any& value) mutable {
          action(std::any_cast<const typename K::Value&>(value));
        });
  }

  // Helpers of the erased modifiers above.
  View animationErased(std::optional<Animation> animation, std::any value,
                       bool (*equal)(const std::any&, const std::any&)) const;
  View onChangeErased(std::any value, bool (*equal)(const std::any&, const std::any&),
                      std::function<void(const std::any&, const std::any&)> action) const;
  View onReceiveErased(
      std::function<AnyCancellable(std::shared_ptr<std::shared_ptr<void>>)> subscribe,
      std::shared_ptr<void> handler) const;
  View preferenceErased(PreferenceValues values) const;
  View onPreferenceChangeErased(std::type_index key, std::any defaultValue,
                                bool (*equal)(const std::any&, const std::any&),
                                std::function<void(const std::any&)> action) const;

  template <typename T>
  static bool anyEqual(const std::any& a, const std::any& b) {
    if constexpr (std::equality_comparable<T>) {
      return std::any_cast<const T&>(a) == std::any_cast<const T&>(b);
    } else {
      return false;
    }
  }

  template <typename T>
  static std::string idText(const T& value) {
    if constexpr (std::convertible_to<T, std::string>) {
      return std::string(value);
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
      if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<long long>(value));
      } else {
        return std::to_string(value);
      }
    } else if constexpr (requires { value.uuidString(); }) {
      return value.uuidString();
    } else {
      return std::to_string(std::hash<T>{}(value));
    }
  }

 private:
  struct Desc {
    std::string typeName;
    BuildFn build;
    std::shared_ptr<const RowList> rows;
    std::optional<std::string> explicitId;
    bool empty = false;  // set by the empty view's constructor alone
  };

  template <typename C>
  static const std::string& componentName() {
    static const std::string name = detail::readableTypeName(typeid(C));
    return name;
  }
  template <typename C>
  static BuildFn makeComponentBuild(C component);

  std::shared_ptr<const Desc> desc_;
};

// Builds a component's node: the graph evaluates `body` with a context bound
// to the component's identity.
namespace detail {
void buildComponent(Builder& builder, std::uint64_t identity, const std::string& typeName,
                    const std::function<View(Context&)>& body, std::vector<NodePtr>& out);
}

template <typename C>
View::BuildFn View::makeComponentBuild(C component) {
  auto shared = std::make_shared<const C>(std::move(component));
  return [shared](detail::Builder& builder, std::uint64_t identity, std::vector<NodePtr>& out) {
    detail::buildComponent(
        builder, identity, componentName<C>(),
        [&shared](Context& context) { return View(shared->body(context)); }, out);
  };
}

template <typename Id>
requires(!std::convertible_to<Id, std::string>) void ScrollViewProxy::scrollTo(
    const Id& id, std::optional<UnitPoint> anchor) const {
  scrollTo(View::idText(id), anchor);
}

// Runs `body` so that the state changes it makes animate: the frames and
// opacities they change move to their new values with `animation`, and views
// they insert enter by their transition.
void withAnimation(std::optional<Animation> animation, const std::function<void()>& body);

// Primitive views.
View EmptyView();
View Text(std::string text);
// Text with runs of its own fonts, colours, backgrounds, links, decorations
// and images; what a run leaves unset comes from the environment.
View Text(AttributedString text);
View Spacer(std::optional<double> minLength = std::nullopt);
View Divider();
View ProgressView();
View ProgressView(double value);

// An image by asset name, by symbol name, or from pixels.
class Image : public View {
 public:
  explicit Image(std::string assetName);
  explicit Image(tz::Image image);
  static Image systemName(std::string symbolName);

  // Stretches to the proposed size instead of keeping its own.
  Image resizable() const;

 private:
  struct Spec {
    std::string name;
    bool symbol = false;
    std::optional<tz::Image> image;
    bool resizable = false;
  };
  explicit Image(Spec spec);
  static View makeView(const Spec& spec);
  Spec spec_;
};

// Where asset and symbol images come from; nothing by default (an image
// without pixels keeps its name for the renderer and has zero size).
void setImageProvider(
    std::function<std::optional<tz::Image>(const std::string& assetName)> provider);

// Stacks.
View VStack(std::vector<View> children);
View VStack(HorizontalAlignment alignment, std::vector<View> children);
View VStack(double spacing, std::vector<View> children);
View VStack(HorizontalAlignment alignment, std::optional<double> spacing,
            std::vector<View> children);
View HStack(std::vector<View> children);
View HStack(VerticalAlignment alignment, std::vector<View> children);
View HStack(double spacing, std::vector<View> children);
View HStack(VerticalAlignment alignment, std::optional<double> spacing, std::vector<View> children);
View ZStack(std::vector<View> children);
View ZStack(Alignment alignment, std::vector<View> children);
// A vertical stack as wide as it is offered, for the content of a scroll
// view: only the rows in and near the visible area are built and laid out
// (the rows of a ForEach inside count one by one); the heights of the others
// are the ones last measured, or estimated.
View LazyVStack(HorizontalAlignment alignment, std::optional<double> spacing,
                std::vector<View> children);
View LazyVStack(std::vector<View> children);
// Children laid out by the parent as if they were its own.
View Group(std::vector<View> children);

// Children identified by their keys instead of their positions.
View KeyedGroup(std::vector<std::pair<std::string, View>> children);

// One of two views, each with its own identity.
View If(bool condition, View then, View otherwise = EmptyView());

// One view per element, identified by `idOf(element)`.
// The keys are taken at once; a row's view is made when the row is built.
template <typename Collection, typename IdFn, typename ContentFn>
View ForEach(const Collection& items, IdFn idOf, ContentFn content) {
  using Item = std::decay_t<decltype(*std::begin(items))>;
  auto shared = std::make_shared<const std::vector<Item>>(std::begin(items), std::end(items));
  auto rows = std::make_shared<RowList>();
  std::vector<std::string> keys;
  keys.reserve(shared->size());
  for (const Item& item : *shared) keys.push_back(View::idText(idOf(item)));
  rows->holdKeys(std::move(keys));
  rows->make = [shared, content](std::size_t index) { return View(content((*shared)[index])); };
  return View::fromRows(std::move(rows));
}
// One view per index 0..count-1, identified by the index.
View ForEach(int count, const std::function<View(int)>& content);

// Controls.
View Button(View label, std::function<void()> action);
View Button(std::string title, std::function<void()> action);
View Toggle(View label, Binding<bool> isOn);
View Toggle(std::string title, Binding<bool> isOn);
View TextField(std::string placeholder, Binding<std::string> text);
View TextEditor(Binding<std::string> text);

// Containers.
View ScrollView(View content, Axis axis = Axis::vertical, bool showsIndicators = true);
View ScrollViewReader(std::function<View(ScrollViewProxy)> content);
// A scrolling, lazily built list of rows (a ForEach inside gives one row per
// element) with separators, in the style set by listStyle() (insetGrouped:
// the rows form one rounded card on the grouped background).
View List(std::vector<View> rows);
View GeometryReader(std::function<View(const GeometryProxy&)> content);

}  // namespace tz::ui
