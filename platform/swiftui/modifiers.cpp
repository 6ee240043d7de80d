/*
 * Implements View's modifier methods; each returns a new View whose build closure, run by a
 * Builder, turns the modified content into nodes. Three shapes recur: `wrapped` creates a fresh
 * node and adopts the content's single node as its child, `direct` builds the content's node and
 * edits it in place, and `environmentModifier` edits `b.environment` before building the content
 * with no node of its own. The content's id is always derived from the modifier's id with
 * `combine(id, kContent)`, so the content keeps stable per-id storage across rebuilds. Modifiers
 * that remember values between builds (appear, change, receive, presentation, one-shot animation)
 * keep them in `b.storage(id)`.
 */
#include <algorithm>
#include <cmath>

#include "swiftui/button_style.h"
#include "swiftui/detail/graph_core.h"
#include "swiftui/detail/layout_nodes.h"
#include "swiftui/view.h"

namespace tz::ui {

using detail::adopt;
using detail::Builder;
using detail::combine;

namespace {

// Salt combined with a modifier's id to derive its content's id; second children (inset,
// background or overlay layer, mask) use 2 and presentations use 7.
constexpr std::uint64_t kContent = 1;

// A modifier that wraps the content in a node of its own.
template <typename Make>
View wrapped(const View& content, const std::string& name, Make make) {
  // `carryingExplicitId` is applied so an explicit id set on the content with `id()` is still
  // visible on the wrapping view.
  return View(name,
              [content, make](Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
                // The wrapper node is made first, then the content is built and adopted as its
                // only child.
                NodePtr node = make(b, id);
                adopt(*node, b.buildSingle(content, combine(id, kContent)));
                out.push_back(node);
              })
      .carryingExplicitId(content);
}

// A modifier that changes the content's own node.
template <typename Change>
View direct(const View& content, const std::string& name, Change change) {
  return View(name,
              [content, change](Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
                // No node of its own is added: `change` edits the node the content produced, so
                // parents see the modified content node directly.
                NodePtr node = b.buildSingle(content, combine(id, kContent));
                change(b, id, *node);
                out.push_back(node);
              })
      .carryingExplicitId(content);
}

// A modifier that changes the environment of the content.
View environmentModifier(const View& content, std::function<void(EnvironmentValues&)> change) {
  return View("environment",
              [content, change = std::move(change)](Builder& b, std::uint64_t id,
                                                    std::vector<NodePtr>& out) {
                // The scope is held across the content's build, so the change below applies only
                // while this content is built.
                Builder::Scope scope(b);
                // A null change leaves the environment as it is; the content is still built.
                if (change) change(b.environment);
                // `build` rather than `buildSingle`, so content that yields several nodes passes
                // them all through to `out`.
                b.build(content, combine(id, kContent), out);
              })
      .carryingExplicitId(content);
}

std::shared_ptr<detail::EffectNode> effect(Builder& b, std::uint64_t id, const char* name) {
  return b.make<detail::EffectNode>(id, name);
}

// A modifier that wraps the content in an effect node that `setUp` fills in.
template <typename SetUp>
View withEffect(const View& content, const char* name, SetUp setUp) {
  // An effect modifier is a `wrapped` modifier whose node is an EffectNode named after the
  // modifier.
  return wrapped(content, name, [name, setUp](Builder& b, std::uint64_t id) {
    auto node = effect(b, id, name);
    setUp(*node);
    return node;
  });
}

// Builds the alert card: a centered title and optional message, then for each button a divider and
// a full-width row at least 44 high, all over a dimmed full-screen backdrop.
View alertView(const std::string& title, const std::string& message,
               const std::vector<AlertButton>& buttons, const std::function<void()>& dismiss) {
  std::vector<View> rows;
  std::vector<View> texts{Text(title).font(Font::systemFont(17, FontWeight::semibold))};
  // The message row is added only when the message is non-empty; the title always is.
  if (!message.empty()) texts.push_back(Text(message).font(Font::systemFont(13)));
  rows.push_back(
      VStack(4, std::move(texts)).multilineTextAlignment(TextAlignmentMode::center).padding(16));
  for (const AlertButton& button : buttons) {
    rows.push_back(Divider());
    // Cancel buttons are drawn semibold, all other roles regular.
    const Font font = Font::systemFont(
        17, button.role == AlertButton::Role::cancel ? FontWeight::semibold : FontWeight::regular);
    View label =
        Text(button.title).font(font).frame(FlexibleFrame{.maxWidth = infinity, .minHeight = 44});
    if (button.role == AlertButton::Role::destructive)
      label = label.foregroundColor(Color::fromRGB(0xFF3B30));
    auto action = button.action;
    // Tapping first dismisses the alert, then runs the button's own action if it has one.
    rows.push_back(Button(label, [action, dismiss] {
                     dismiss();
                     if (action) action();
                   }).accessibilityIdentifier("alert-button-" + button.title));
  }
  const Color surface = Color::dynamic(Color::fromRGB(0x2C2C2E), Color::fromRGB(0xF2F2F2));
  // The backdrop ignores the safe area so it covers the whole screen, while the card is fixed at
  // 270 wide.
  return ZStack({View(Color::white(0, 0.2)).ignoresSafeArea(),
                 VStack(0, std::move(rows))
                     .frame(270, std::nullopt)
                     .background(RoundedRectangle(14).fill(surface))})
      .accessibilityIdentifier("alert");
}

// Shared by sheet, fullScreenCover and alert: builds the content, then registers a presentation
// while the binding is true, and fires `onDismiss` when the binding goes from true to false.
View presentation(const View& content, detail::Presentation::Kind kind, Binding<bool> isPresented,
                  std::function<View()> makeContent, std::function<void()> onDismiss) {
  return View("presentation", [=](Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
    // The last seen state lives in this id's storage and starts false; e.g. builds with true then
    // false defer `onDismiss` once, and a further false build does nothing.
    auto wasPresented = b.storage(id).shared<bool>(detail::kPresented, [] { return false; });
    const bool presented = isPresented.get();
    // Deferred through the graph rather than called during the build.
    if (*wasPresented && !presented && onDismiss) b.graph.defer(onDismiss);
    *wasPresented = presented;
    // The content first: of two sheets asked for at once, the one written
    // first (innermost) is presented.
    b.build(content, combine(id, kContent), out);
    if (presented) {
      // The registered dismiss closure only sets the binding false; the current environment and
      // `ancestorEvaluated` travel with the presentation.
      b.addPresentation({kind, combine(id, 7), makeContent,
                         [isPresented] { isPresented.set(false); }, b.environment,
                         b.ancestorEvaluated});
    }
  });
}

}  // namespace

View View::padding(double length) const { return padding(EdgeInsets::all(length)); }

View View::padding(Edges edges, double length) const {
  // The length is turned into insets on the given edges only.
  return padding(detail::insetsOn(edges, length));
}

View View::padding(EdgeInsets insets) const {
  return wrapped(*this, "padding", [insets](Builder& b, std::uint64_t id) {
    return b.make<detail::PaddingNode>(id, insets);
  });
}

View View::frame(std::optional<double> width, std::optional<double> height,
                 Alignment alignment) const {
  return wrapped(*this, "frame", [=](Builder& b, std::uint64_t id) {
    return b.make<detail::FixedFrameNode>(id, width, height, alignment);
  });
}

View View::frame(const FlexibleFrame& spec) const {
  return wrapped(*this, "frame", [spec](Builder& b, std::uint64_t id) {
    return b.make<detail::FlexibleFrameNode>(id, spec);
  });
}

View View::offset(double x, double y) const {
  return wrapped(*this, "offset", [x, y](Builder& b, std::uint64_t id) {
    return b.make<detail::OffsetNode>(id, x, y);
  });
}

// Set on the content's own node, so an enclosing stack reads the priority without an extra node in
// between.
View View::layoutPriority(double priority) const {
  return direct(*this, "layoutPriority", [priority](Builder&, std::uint64_t, Node& node) {
    node.layout.priority = priority;
  });
}

View View::ignoresSafeArea(Edges edges) const {
  return wrapped(*this, "ignoresSafeArea", [edges](Builder& b, std::uint64_t id) {
    return b.make<detail::IgnoresSafeAreaNode>(id, edges);
  });
}

// Builds a node with two children: the content first (salt `kContent`) and the inset second (salt
// 2).
View View::safeAreaInset(Edge edge, double spacing, View inset) const {
  View content = *this;
  return View("safeAreaInset", [content, edge, spacing, inset = std::move(inset)](
                                   Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
    auto node = b.make<detail::SafeAreaInsetNode>(id, edge, spacing);
    adopt(*node, b.buildSingle(content, combine(id, kContent)));
    adopt(*node, b.buildSingle(inset, combine(id, 2)));
    out.push_back(node);
  });
}

View View::aspectRatio(std::optional<double> ratio, ContentMode mode) const {
  return wrapped(*this, "aspectRatio", [ratio, mode](Builder& b, std::uint64_t id) {
    return b.make<detail::AspectRatioNode>(id, ratio, mode);
  });
}

View View::fixedSize(bool horizontal, bool vertical) const {
  return wrapped(*this, "fixedSize", [horizontal, vertical](Builder& b, std::uint64_t id) {
    return b.make<detail::FixedSizeNode>(id, horizontal, vertical);
  });
}

namespace {

// Builds a two-child node for background and overlay; `contentIndex` records which child is the
// main content.
View layered(const View& content, const View& layer, Alignment alignment, bool behind) {
  return View(behind ? "background" : "overlay",
              [=](Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
                auto node = b.make<detail::LayeredNode>(id, behind ? "background" : "overlay");
                NodePtr main = b.buildSingle(content, combine(id, kContent));
                NodePtr extra;
                {
                  Builder::Scope scope(b);
                  b.stackAxis.reset();
                  extra = b.buildSingle(layer, combine(id, 2));
                }
                // A background is adopted before the content, giving child order [layer, content]
                // and contentIndex 1; an overlay gives [content, layer] and 0.
                if (behind) {
                  adopt(*node, extra);
                  adopt(*node, main);
                  node->contentIndex = 1;
                } else {
                  adopt(*node, main);
                  adopt(*node, extra);
                  node->contentIndex = 0;
                }
                node->alignments = {alignment, alignment};
                out.push_back(node);
              });
}

}  // namespace

View View::background(View background, Alignment alignment) const {
  return layered(*this, background, alignment, true);
}
View View::overlay(View overlay, Alignment alignment) const {
  return layered(*this, overlay, alignment, false);
}

// Defaults the mask alignment to center.
View View::mask(View mask) const { return this->mask(Alignment::center(), std::move(mask)); }

View View::mask(Alignment alignment, View mask) const {
  View content = *this;
  return View("mask", [content, alignment, mask = std::move(mask)](Builder& b, std::uint64_t id,
                                                                   std::vector<NodePtr>& out) {
    auto node = effect(b, id, "mask");
    node->maskAlignment = alignment;
    adopt(*node, b.buildSingle(content, combine(id, kContent)));
    {
      Builder::Scope scope(b);
      b.stackAxis.reset();
      // The mask is held in `effects.mask` instead of being a child, so it is not adopted.
      node->effects.mask = b.buildSingle(mask, combine(id, 2));
    }
    // The parent link is set by hand because `adopt` is not used; parent walks such as
    // `Node::coordinateSpace` need it.
    node->effects.mask->parent = node.get();
    out.push_back(node);
  });
}

View View::clipShape(const Shape& shape) const {
  return withEffect(*this, "clipShape", [shape](detail::EffectNode& node) {
    // The shape is stored as a function of a rect and evaluated later with the frame it is given.
    node.clipShapeFn = [shape](const Rect& r) { return shape.path(r); };
  });
}

View View::clipped() const {
  return withEffect(*this, "clipped",
                    [](detail::EffectNode& node) { node.effects.clipsToBounds = true; });
}

View View::cornerRadius(double radius) const { return clipShape(RoundedRectangle(radius)); }

View View::opacity(double value) const {
  return withEffect(*this, "opacity", [value](detail::EffectNode& node) {
    // Clamped into 0 to 1, e.g. 1.5 becomes 1 and -0.2 becomes 0.
    node.effects.opacity = std::clamp(value, 0.0, 1.0);
  });
}

View View::scaleEffect(double scale, UnitPoint anchor) const {
  // A single factor scales both axes equally.
  return scaleEffect(Size{scale, scale}, anchor);
}

View View::scaleEffect(Size scale, UnitPoint anchor) const {
  return withEffect(*this, "scaleEffect", [scale, anchor](detail::EffectNode& node) {
    node.effects.scale = scale;
    node.effects.scaleAnchor = anchor;
  });
}

View View::rotationEffect(double radians, UnitPoint anchor) const {
  return withEffect(*this, "rotationEffect", [radians, anchor](detail::EffectNode& node) {
    node.effects.rotation = radians;
    node.effects.rotationAnchor = anchor;
  });
}

View View::blur(double radius, bool opaque) const {
  return withEffect(*this, "blur", [radius, opaque](detail::EffectNode& node) {
    // A negative radius becomes 0; `opaque` also turns on clipping to bounds.
    node.effects.blurRadius = std::max(0.0, radius);
    node.effects.clipsToBounds = opaque;
  });
}

View View::blendMode(BlendMode mode) const {
  return withEffect(*this, "blendMode",
                    [mode](detail::EffectNode& node) { node.effects.blendMode = mode; });
}

View View::hidden() const {
  return withEffect(*this, "hidden", [](detail::EffectNode& node) { node.effects.hidden = true; });
}

View View::animation(std::optional<Animation> anim) const {
  // Stored on the content's node; passing nullopt stores no animation.
  return direct(*this, "animation",
                [anim](Builder&, std::uint64_t, Node& node) { node.motion.animation = anim; });
}

View View::animationErased(std::optional<Animation> anim, std::any value,
                           bool (*equal)(const std::any&, const std::any&)) const {
  // Sets the animation only on builds where `value` differs from the value stored for this id.
  return direct(*this, "animation", [anim, value, equal](Builder& b, std::uint64_t id, Node& node) {
    // The first build stores the current value, so nothing animates then; e.g. values 1 then 2
    // leave the first build alone and on the second set the animation, queue the node in
    // `oneShotAnimations` and store 2.
    auto last = b.storage(id).shared<std::any>(detail::kOnChangeValue, [&] { return value; });
    if (!equal(*last, value)) {
      node.motion.animation = anim;
      b.graph.oneShotAnimations.push_back(&node);
      *last = value;
    }
  });
}

View View::transition(Transition transition) const {
  return direct(*this, "transition", [transition](Builder&, std::uint64_t, Node& node) {
    node.motion.transition = transition;
  });
}

View View::foregroundColor(const Color& color) const {
  return environmentModifier(*this,
                             [color](EnvironmentValues& env) { env.foregroundColor = color; });
}
View View::font(const Font& font) const {
  return environmentModifier(*this, [font](EnvironmentValues& env) { env.font = font; });
}
View View::lineLimit(std::optional<int> lines) const {
  return environmentModifier(*this, [lines](EnvironmentValues& env) { env.lineLimit = lines; });
}
View View::minimumScaleFactor(double factor) const {
  // A non-finite factor becomes 1; a finite one is clamped into 0.01 to 1, e.g. 0 becomes 0.01 and
  // 3 becomes 1.
  const double clamped = std::isfinite(factor) ? std::clamp(factor, 0.01, 1.0) : 1.0;
  return environmentModifier(
      *this, [clamped](EnvironmentValues& env) { env.minimumScaleFactor = clamped; });
}
View View::multilineTextAlignment(TextAlignmentMode alignment) const {
  return environmentModifier(
      *this, [alignment](EnvironmentValues& env) { env.multilineTextAlignment = alignment; });
}
View View::disabled(bool disabled) const {
  return environmentModifier(*this, [disabled](EnvironmentValues& env) {
    // Only ever turns `isEnabled` off, so `disabled(false)` inside a disabled subtree leaves it
    // disabled.
    if (disabled) env.isEnabled = false;
  });
}
View View::colorScheme(ColorScheme scheme) const {
  return environmentModifier(*this, [scheme](EnvironmentValues& env) { env.colorScheme = scheme; });
}
View View::buttonStyle(std::shared_ptr<const ButtonStyle> style) const {
  return environmentModifier(*this, [style](EnvironmentValues& env) {
    env.buttonStyle = style;
    // Choosing a ButtonStyle clears any primitive style; the primitive overload below does not
    // clear `buttonStyle`.
    env.primitiveButtonStyle = nullptr;
  });
}

View View::buttonStyle(std::shared_ptr<const PrimitiveButtonStyle> style) const {
  return environmentModifier(*this,
                             [style](EnvironmentValues& env) { env.primitiveButtonStyle = style; });
}
View View::transformEnvironment(std::function<void(EnvironmentValues&)> change) const {
  return environmentModifier(*this, std::move(change));
}

View View::allowsHitTesting(bool enabled) const {
  return direct(*this, "allowsHitTesting", [enabled](Builder&, std::uint64_t, Node& node) {
    // Passing true does nothing: it neither re-enables hit testing nor allocates the interaction
    // record.
    if (!enabled) node.mutableInteraction().allowsHitTesting = false;
  });
}

View View::contentShape(const Shape& shape) const {
  return withEffect(*this, "contentShape", [shape](detail::EffectNode& node) {
    node.contentShapeFn = [shape](const Rect& r) { return shape.path(r); };
  });
}

View View::onTapGesture(int count, std::function<void()> action) const {
  return direct(*this, "onTapGesture", [count, action](Builder&, std::uint64_t, Node& node) {
    GestureHandler gesture;
    gesture.kind = GestureHandler::Kind::tap;
    // Counts below 1 are raised to 1.
    gesture.count = std::max(1, count);
    gesture.action = action;
    // Appended, so several gesture modifiers on one view all stay on the content's node, in the
    // order applied.
    node.mutableInteraction().gestures.push_back(std::move(gesture));
  });
}

View View::onLongPressGesture(double minimumDuration, double maximumDistance,
                              std::function<void()> perform,
                              std::function<void(bool)> onPressingChanged) const {
  return direct(*this, "onLongPressGesture", [=](Builder&, std::uint64_t, Node& node) {
    GestureHandler gesture;
    gesture.kind = GestureHandler::Kind::longPress;
    gesture.minimumDuration = minimumDuration;
    gesture.maximumDistance = maximumDistance;
    gesture.action = perform;
    gesture.pressingChanged = onPressingChanged;
    node.mutableInteraction().gestures.push_back(std::move(gesture));
  });
}

View View::gesture(DragGesture drag) const {
  return direct(*this, "gesture", [drag](Builder&, std::uint64_t, Node& node) {
    GestureHandler gesture;
    gesture.kind = GestureHandler::Kind::drag;
    gesture.minimumDistance = drag.minimumDistance;
    gesture.dragChanged = drag.changed;
    gesture.dragEnded = drag.ended;
    node.mutableInteraction().gestures.push_back(std::move(gesture));
  });
}

View View::gestureHandlers(std::vector<GestureHandler> handlers) const {
  return direct(*this, "gestureHandlers", [handlers](Builder&, std::uint64_t, Node& node) {
    std::vector<GestureHandler>& gestures = node.mutableInteraction().gestures;
    gestures.insert(gestures.end(), handlers.begin(), handlers.end());
  });
}

// Gives the content an explicit id and derives its child id from a hash of "#" + value, so a new
// value yields a new content id with fresh storage while the same value keeps it.
View View::id(const std::string& value) const {
  View content = *this;
  View view("id", [content, value](Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
    NodePtr node = b.buildSingle(content, combine(id, detail::hashText("#" + value)));
    node->explicitId = value;
    out.push_back(node);
  });
  // The descriptor is copied before `explicitId` is set, leaving any other View that shares the
  // old descriptor unchanged.
  auto desc = std::make_shared<Desc>(*view.desc_);
  desc->explicitId = value;
  view.desc_ = std::move(desc);
  return view;
}

View View::carryingExplicitId(const View& content) const {
  // Returns this view as is when the content has no explicit id or both already match; otherwise
  // copies the descriptor with the content's id.
  if (!content.explicitId() || explicitId() == content.explicitId()) return *this;
  View view = *this;
  auto desc = std::make_shared<Desc>(*desc_);
  desc->explicitId = content.explicitId();
  view.desc_ = std::move(desc);
  return view;
}

View View::tag(const std::string& value) const {
  return direct(*this, "tag", [value](Builder&, std::uint64_t, Node& node) { node.tag = value; });
}

View View::accessibilityIdentifier(const std::string& identifier) const {
  return direct(*this, "accessibilityIdentifier",
                [identifier](Builder&, std::uint64_t, Node& node) {
                  node.accessibilityIdentifier = identifier;
                });
}

// Defers the action when this id has not appeared and the graph is visible, then records the
// current visibility.
View View::onAppear(std::function<void()> action) const {
  View content = *this;
  return View("onAppear",
              [content, action = std::move(action)](Builder& b, std::uint64_t id,
                                                    std::vector<NodePtr>& out) {
                detail::NodeStorage& storage = b.storage(id);
                // E.g. builds while visible, visible, hidden, visible run the action on the first
                // and last only.
                if (!storage.appeared && b.graph.visible && action) b.graph.defer(action);
                storage.appeared = b.graph.visible;
                b.build(content, combine(id, kContent), out);
              })
      .carryingExplicitId(content);
}

View View::onDisappear(std::function<void()> action) const {
  View content = *this;
  return View("onDisappear",
              [content, action = std::move(action)](Builder& b, std::uint64_t id,
                                                    std::vector<NodePtr>& out) {
                detail::NodeStorage& storage = b.storage(id);
                // The latest action is stored each build and is not called here.
                storage.onDisappear = action;
                storage.appeared = b.graph.visible;
                b.build(content, combine(id, kContent), out);
              })
      .carryingExplicitId(content);
}

// The content first, so that several onChange of one view run in the order
// they were written.
View View::onChangeErased(std::any value, bool (*equal)(const std::any&, const std::any&),
                          std::function<void(const std::any&, const std::any&)> action) const {
  View content = *this;
  return View("onChange",
              [content, value, equal, action](Builder& b, std::uint64_t id,
                                              std::vector<NodePtr>& out) {
                b.build(content, combine(id, kContent), out);
                auto last =
                    b.storage(id).shared<std::any>(detail::kOnChangeValue, [&] { return value; });
                if (!equal(*last, value)) {
                  // The old value is copied before being overwritten, so the action receives (old,
                  // new); e.g. stored 3, new 5 defers action(3, 5) and stores 5.
                  std::any old = *last;
                  *last = value;
                  b.graph.defer([action, old, value] { action(old, value); });
                }
              })
      .carryingExplicitId(content);
}

View View::onReceiveErased(
    std::function<AnyCancellable(std::shared_ptr<std::shared_ptr<void>>)> subscribe,
    std::shared_ptr<void> handler) const {
  View content = *this;
  return View("onReceive",
              [content, subscribe, handler](Builder& b, std::uint64_t id,
                                            std::vector<NodePtr>& out) {
                detail::NodeStorage& storage = b.storage(id);
                // The handler slot is shared and refreshed on every build, so the subscription,
                // which holds the slot, reaches the latest handler.
                auto current = storage.shared<std::shared_ptr<void>>(
                    detail::kReceiveHandler, [] { return std::shared_ptr<void>(); });
                *current = handler;
                // The subscription is made only on the first build for this id and kept in storage
                // for later builds.
                if (storage.internal.find(detail::kReceiveSubscription) == storage.internal.end()) {
                  storage.internal[detail::kReceiveSubscription] =
                      std::make_shared<AnyCancellable>(subscribe(current));
                }
                b.build(content, combine(id, kContent), out);
              })
      .carryingExplicitId(content);
}

View View::sheet(Binding<bool> isPresented, std::function<View()> content,
                 std::function<void()> onDismiss) const {
  return presentation(*this, detail::Presentation::Kind::sheet, std::move(isPresented),
                      std::move(content), std::move(onDismiss));
}

View View::fullScreenCover(Binding<bool> isPresented, std::function<View()> content,
                           std::function<void()> onDismiss) const {
  return presentation(*this, detail::Presentation::Kind::fullScreenCover, std::move(isPresented),
                      std::move(content), std::move(onDismiss));
}

View View::alert(std::string title, Binding<bool> isPresented, std::vector<AlertButton> buttons,
                 std::string message) const {
  // With no buttons given, one cancel button titled "OK" with an empty action is added.
  if (buttons.empty()) buttons.push_back(AlertButton{"OK", AlertButton::Role::cancel, [] {}});
  auto makeContent = [title, message, buttons, isPresented] {
    // Every alert button dismisses by setting the binding false.
    return alertView(title, message, buttons, [isPresented] { isPresented.set(false); });
  };
  // Alerts pass no `onDismiss`.
  return presentation(*this, detail::Presentation::Kind::alert, isPresented, makeContent, {});
}

View View::coordinateSpace(const std::string& name) const {
  return wrapped(*this, "coordinateSpace", [name](Builder& b, std::uint64_t id) {
    // A plain Node carrying the name; `Node::coordinateSpace` finds it by walking up parents.
    auto node = b.make<Node>(id, "coordinateSpace");
    node->layout.coordinateSpaceName = name;
    return node;
  });
}

View View::preferenceErased(PreferenceValues values) const {
  return wrapped(*this, "preference", [values](Builder& b, std::uint64_t id) {
    auto node = b.make<Node>(id, "preference");
    node->ownPreferences = values;
    return node;
  });
}

View View::onPreferenceChangeErased(std::type_index key, std::any defaultValue,
                                    bool (*equal)(const std::any&, const std::any&),
                                    std::function<void(const std::any&)> action) const {
  return direct(*this, "onPreferenceChange",
                [key, defaultValue, equal, action](Builder& b, std::uint64_t id, Node& node) {
                  // Called only for its effect on the builder; the returned storage is not used.
                  b.storage(id);
                  // The handler keeps a pointer to the content's own node and this modifier's id.
                  b.addPreferenceHandler(
                      detail::PreferenceHandler{&node, id, key, defaultValue, equal, action});
                });
}

}  // namespace tz::ui
