/*
 * Builds the button and toggle controls and the two shared button styles. Button has two paths.
 * When a primitive button style is in the environment, that style's body gets the label and action
 * and is the whole button. Otherwise the button keeps a pressed flag in its node storage and adds
 * a button gesture that updates the flag and rebuilds the node. It then builds the environment's
 * button style, or the default one, from the label and the flag. Toggle adds a gesture that flips
 * its binding and lays out the label, a spacer and a fixed-size switch in a row.
 */
#include <algorithm>

#include "swiftui/button_style.h"
#include "swiftui/detail/graph_core.h"
#include "swiftui/detail/layout_nodes.h"
#include "swiftui/view.h"

namespace tz::ui {

using detail::adopt;
using detail::Builder;
using detail::combine;

View PlainButtonStyle::makeBody(const ButtonStyleConfiguration& configuration) const {
  return configuration.label;
}

std::shared_ptr<const ButtonStyle> PlainButtonStyle::shared() {
  // A function-local static, so every call returns the same style object, made on first use.
  static const auto style = std::make_shared<const PlainButtonStyle>();
  return style;
}

View DefaultButtonStyle::makeBody(const ButtonStyleConfiguration& configuration) const {
  return configuration.label
      .transformEnvironment([](EnvironmentValues& env) {
        // A disabled button is dimmed to translucent grey whatever its colour; an enabled one with
        // no foreground colour of its own takes the accent colour.
        if (!env.isEnabled) {
          env.foregroundColor = Color::white(0.5, 0.6);
        } else if (!env.foregroundColor) {
          env.foregroundColor = env.accentColor;
        }
      })
      .opacity(configuration.isPressed ? 0.2 : 1);
}

std::shared_ptr<const ButtonStyle> DefaultButtonStyle::shared() {
  static const auto style = std::make_shared<const DefaultButtonStyle>();
  return style;
}

View Button(View label, std::function<void()> action) {
  return View("Button", [label = std::move(label), action = std::move(action)](
                            Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
    auto node = b.make<Node>(id, "Button");
    if (const auto primitive = b.environment.primitiveButtonStyle) {
      const View body = primitive->makeBody(PrimitiveButtonStyleConfiguration{label, action});
      // The primitive style's body is built under salt 2 and the styled body under salt 1, so the
      // two paths give their child different identities.
      adopt(*node, b.buildSingle(body, combine(id, 2)));
      out.push_back(node);
      return;
    }
    // The flag lives in the button's storage, so it survives rebuilds; it starts false.
    auto pressed = b.storage(id).shared<bool>(detail::kButtonPressed, [] { return false; });
    std::weak_ptr<detail::GraphCore> graph = b.graph.shared_from_this();
    GestureHandler gesture;
    gesture.kind = GestureHandler::Kind::button;
    gesture.action = action;
    gesture.pressingChanged = [pressed, graph, id](bool isPressed) {
      // A repeated report of the same state does nothing. A change rebuilds only this component,
      // without evaluating bodies, and the style then reads the new flag.
      if (*pressed == isPressed) return;
      *pressed = isPressed;
      if (auto alive = graph.lock()) alive->invalidateNode(id);
    };
    node->mutableInteraction().gestures.push_back(std::move(gesture));
    const auto style =
        b.environment.buttonStyle ? b.environment.buttonStyle : DefaultButtonStyle::shared();
    const View body = style->makeBody(ButtonStyleConfiguration{label, *pressed});
    adopt(*node, b.buildSingle(body, combine(id, 1)));
    out.push_back(node);
  });
}

View Button(std::string title, std::function<void()> action) {
  return Button(Text(std::move(title)), std::move(action));
}

View Toggle(View label, Binding<bool> isOn) {
  return View("Toggle", [label = std::move(label), isOn](Builder& b, std::uint64_t id,
                                                         std::vector<NodePtr>& out) {
    auto node = b.make<Node>(id, "Toggle");
    GestureHandler gesture;
    gesture.kind = GestureHandler::Kind::toggle;
    // The binding is read when the gesture fires, not at build time, so each tap flips the current
    // value.
    gesture.action = [isOn] { isOn.set(!isOn.get()); };
    node->mutableInteraction().gestures.push_back(std::move(gesture));
    const bool on = isOn.get();
    const View knob("Switch", [on](Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
      auto sw = b.make<detail::FixedSizeLeafNode>(id, "Switch", Size{51, 31}, false);
      ToggleContent& look = sw->setContent<ToggleContent>();
      look.isOn = on;
      look.fill =
          Fill{Fill::Kind::color,
               on ? Color::fromRGB(0x34C759) : Color(120 / 255.0, 120 / 255.0, 128 / 255.0, 0.16),
               {},
               {},
               {}};
      out.push_back(sw);
    });
    // The spacer pushes the switch to the trailing edge of the row.
    adopt(*node, b.buildSingle(HStack({label, Spacer(), knob}), combine(id, 1)));
    out.push_back(node);
  });
}

View Toggle(std::string title, Binding<bool> isOn) {
  return Toggle(Text(std::move(title)), std::move(isOn));
}

}  // namespace tz::ui
