#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/geometry.h"
#include "graphics/path.h"
#include "swiftui/node_content.h"
#include "swiftui/preference.h"
#include "swiftui/types.h"
#include "uikit/input_event.h"

namespace tz::ui {

namespace detail {
class GraphCore;
class LazyStackNode;
class ScrollNode;
}  // namespace detail

// Values of a drag while it lasts.
struct DragValue {
  Point startLocation;
  Point location;
  Size translation;
};

// A gesture attached to a node. The touch driver gives a touch to the
// innermost node under it that has gestures; see touch handling in the graph.
struct GestureHandler {
  // A press is pressed (`pressingChanged`) from touch-down until the touch
  // ends or `minimumDuration` passes, whatever the finger does; `action` runs
  // when a touch ends before that within `maximumDistance` of where it began.
  enum class Kind { tap, longPress, drag, button, toggle, textInput, scroll, press };
  Kind kind = Kind::tap;
  int count = 1;                              // tap
  double minimumDuration = 0.5;               // long press
  double maximumDistance = 10;                // long press
  double minimumDistance = 10;                // drag
  bool measuresEachAxis = false;              // drag: starts once either axis moves that far
  std::optional<Axis> dragAxis;               // drag: only along this axis
  std::function<void()> action;               // tap, long press, button, toggle, text input (focus)
  std::function<void(bool)> pressingChanged;  // long press, button
  std::function<void(const DragValue&)> dragChanged;
  std::function<void(const DragValue&)> dragEnded;
  // Text input and selectable text: the touch going down and moving (before
  // any scroll or drag takes it over).
  std::function<void(const DragValue&)> textTouch;
  // Selectable text: a touch that starts on it selects whichever way it
  // moves; the scroll views around scroll only once it reaches their edges.
  bool selectsAlongDrag = false;
};

// How a node is drawn over its content and children: one picture of the
// subtree, faded, blurred, blended, scaled, turned, clipped and masked.
struct NodeEffects {
  double opacity = 1;
  double blurRadius = 0;
  BlendMode blendMode = BlendMode::normal;
  Size scale{1, 1};
  UnitPoint scaleAnchor = UnitPoint::center();
  double rotation = 0;  // radians, clockwise on screen
  UnitPoint rotationAnchor = UnitPoint::center();
  bool clipsToBounds = false;
  std::optional<Path> clipPath;  // root coordinates
  std::shared_ptr<Node> mask;    // drawn content is kept where the mask paints
  bool hidden = false;
};

// What a node takes from touches and keys.
struct NodeInteraction {
  bool allowsHitTesting = true;
  bool isEnabled = true;
  std::optional<Path> contentShape;  // root coordinates
  std::vector<GestureHandler> gestures;
  // Keys for a focused input or a text with a selection; true when handled.
  std::function<bool(const KeyEvent&)> keyHandler;
  std::uint64_t keyOrder = 0;         // the latest focus or selection takes keys first
  std::function<void()> resignFocus;  // another text took the focus or selection
  std::function<void()> showCaret;    // a focused input's caret shows at once, blinking anew
};

// A change of frame or opacity in flight: what is on screen moves from
// these values to the node's frame and effects on the main queue's clock.
struct NodeTrack {
  Rect fromFrame;
  double fromOpacity = 1;
  double start = 0;
  Animation animation;
  Size fromScale{1, 1};
  double fromRotation = 0;
};

struct NodeMotion {
  // The animation a change below this node uses (set in the update where the
  // value of animation(_, value) changed, or for every change without a value).
  std::optional<Animation> animation;
  std::optional<Transition> transition;
  std::optional<NodeTrack> track;
};

// What the layout reads from a node besides its kind, and what it keeps.
class NodeLayout {
 public:
  double priority = 0;
  // The frame grew into the unsafe area (ignoresSafeArea); the modifiers
  // around it take the grown frame.
  bool extendsIntoUnsafeArea = false;
  // The name the node gives its coordinate space, if any.
  std::string coordinateSpaceName;

 private:
  friend class Node;
  struct CacheEntry {
    ProposedSize proposal;
    Size size;
  };
  CacheEntry cache_[4];
  int cacheCount_ = 0;
  int cacheNext_ = 0;
  bool placed_ = false;
  Rect placedFrame_;
  EdgeInsets placedSafeArea_;
};

// One node of the laid-out tree: what a view became after its body was
// evaluated and the layout pass ran. Frames are in the root's coordinates.
// Each update builds the tree again, reusing the nodes of components in which
// nothing changed; a node held from before an update may be reused by it.
class Node {
 public:
  using Track = NodeTrack;

  Node() = default;
  explicit Node(std::string typeName) : typeName(std::move(typeName)) {}
  virtual ~Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // What the view was ("Text", "VStack", "Button", "padding", a component's
  // own type name ...).
  std::string typeName;
  std::uint64_t identity = 0;
  // The explicit identity given by id() or ForEach, as text.
  std::optional<std::string> explicitId;
  std::string accessibilityIdentifier;
  std::optional<std::string> tag;
  Node* parent = nullptr;
  // Children in drawing order (a background before its content, an overlay after).
  std::vector<std::shared_ptr<Node>> children;
  Rect frame;
  detail::GraphCore* graph = nullptr;

  // What the node paints itself and where touches land on it; null for
  // nodes that only arrange their children.
  std::unique_ptr<NodeContent> content;

  NodeEffects effects;
  NodeMotion motion;
  NodeLayout layout;
  // The values this node reports itself (preference()); the graph combines
  // them with the children's after layout.
  PreferenceValues ownPreferences;

  // The content as the kind `T`, or null.
  template <typename T>
  const T* contentAs() const {
    return content ? content->as<T>() : nullptr;
  }
  template <typename T>
  T* contentAs() {
    return content ? content->as<T>() : nullptr;
  }
  // Gives the node a new content of the kind `T`.
  template <typename T>
  T& setContent() {
    auto made = std::make_unique<T>();
    T& result = *made;
    content = std::move(made);
    return result;
  }

  // Gestures, keys and hit flags; the defaults for a node that has none.
  const NodeInteraction& interaction() const;
  NodeInteraction& mutableInteraction();

  // What is on screen at `now` (the main queue's clock): the laid-out values
  // once no animation runs.
  Rect presentationFrame(double now) const;
  double presentationOpacity(double now) const;
  Size presentationScale(double now) const;
  double presentationRotation(double now) const;
  bool isAnimating(double now) const;

  // The node's size for a proposal. Cached per layout pass.
  Size sizeThatFits(const ProposedSize& proposal);
  // Sets the frame (and the children's); `safeArea` is how far each edge of
  // `frame` reaches into the screen's unsafe area. A node placed again where
  // it was, with nothing changed inside, keeps its children's frames; one
  // placed elsewhere at the same size moves with them, laid out as it was.
  void place(const Rect& frame, const EdgeInsets& safeArea);
  // The next place() lays the children out again.
  void setNeedsPlacement() { layout.placed_ = false; }
  // Forgets the sizes measured for proposals (the content changed).
  void invalidateSize() {
    layout.cacheCount_ = 0;
    layout.cacheNext_ = 0;
  }

  // Whether the node stretches along an axis in a stack (spacers do).
  virtual bool isSpacer() const { return false; }
  // The scroll view this node is, or null.
  virtual detail::ScrollNode* scrollView() { return nullptr; }
  virtual const detail::ScrollNode* scrollView() const { return nullptr; }
  // The lazy stack this node is, or null.
  virtual const detail::LazyStackNode* lazyStack() const { return nullptr; }

  // The frame of this node in the nearest ancestor (or itself) that names the
  // coordinate space; in the root's space when no ancestor does.
  Rect frameIn(const std::string& coordinateSpace) const;
  // The first ancestor (this one included) that names `coordinateSpace`.
  const Node* coordinateSpace(const std::string& name) const;

 protected:
  virtual Size computeSize(const ProposedSize& proposal);
  virtual void placeChildren(const Rect& frame, const EdgeInsets& safeArea);
  // Whether what the node places depends on where it is on the screen, not
  // only on its size (what a lazy stack builds, what a geometry reader
  // reads): such a node is placed again when it moves.
  virtual bool placesByPosition() const { return false; }
  // Moves the node and what it placed by (dx, dy), as placing it there would
  // with nothing changed inside.
  virtual void moveBy(double dx, double dy);

 private:
  // Whether every child (and the mask) is placed as it was last time.
  bool childrenPlaced() const;
  std::unique_ptr<NodeInteraction> interaction_;
};

using NodePtr = std::shared_ptr<Node>;

// Visits a node and everything below it, parents first, in drawing order.
void forEachNode(const Node& root, const std::function<void(const Node&)>& visit);

// The safe-area insets of a child at `child` inside a parent at `parent`
// whose edges reach `insets` into the unsafe area.
EdgeInsets childSafeArea(const Rect& parent, const EdgeInsets& insets, const Rect& child);

}  // namespace tz::ui
