#include <cmath>

#include "dispatch/main_queue.h"
#include "graphics/utf8.h"
#include "swiftui/detail/graph_core.h"
#include "swiftui/detail/text_nodes.h"
#include "swiftui/view.h"

namespace tz::ui {

using detail::Builder;
using detail::TextInputSession;

namespace {

// The layout the keys work on: the one last shown, or a new one when the
// text changed since.
const TextLayout* currentLayout(TextInputSession& session) {
  if (!session.layout) return nullptr;
  if (session.layout->text().string() != session.editing.text()) {
    session.layout =
        TextLayout::make(AttributedString(session.editing.text()), session.layout->options());
  }
  return session.layout.get();
}

Binding<bool> focusBinding(Builder& b, std::uint64_t id) {
  if (auto bound = b.environment.get<detail::FocusKey>()) return *bound;
  auto flag = b.storage(id).shared<bool>(detail::kFocus, [] { return false; });
  std::weak_ptr<detail::GraphCore> graph = b.graph.shared_from_this();
  return Binding<bool>([flag] { return *flag; },
                       [flag, graph](bool value) {
                         if (*flag == value) return;
                         *flag = value;
                         if (auto alive = graph.lock()) alive->setNeedsUpdate();
                       });
}

// Focus newly given starts the caret's blinking; by code it also puts the
// caret at the end (a tap put it already).
void noteFocus(TextInputSession& session, bool focused, std::size_t end) {
  if (focused && !session.wasFocused) {
    if (!session.focusedByTouch) session.editing.placeCaret(end, false);
    session.focusedByTouch = false;
    session.blinkStart = MainQueue::shared().now();
    session.keyOrder = detail::nextKeyOrder();
  }
  session.wasFocused = focused;
  session.blink.cancel();
}

// Shows the selection, or the caret for the first half of each blink period
// (hidden behind a selection), and updates again when the caret flips.
void showSelection(TextInputContent& content, const std::shared_ptr<TextInputSession>& session,
                   const std::weak_ptr<detail::GraphCore>& graph) {
  MainQueue& queue = MainQueue::shared();
  const detail::TextSelection& selection = session->editing.selection();
  if (!selection.isEmpty()) content.selectedRange = {selection.start(), selection.end()};
  const double elapsed = std::max(0.0, queue.now() - session->blinkStart);
  const double phase = std::floor(elapsed / detail::kCaretBlinkInterval);
  if (selection.isEmpty() && std::fmod(phase, 2) == 0) content.caretOffset = selection.caret;
  const double untilFlip = (phase + 1) * detail::kCaretBlinkInterval - elapsed;
  session->blink = queue.asyncAfter(untilFlip, [graph] {
    if (auto alive = graph.lock()) alive->setNeedsUpdate();
  });
}

// The keys of a focused input: the view's own handlers first, then editing.
std::function<bool(const KeyEvent&)> editingKeys(const std::shared_ptr<TextInputSession>& session,
                                                 const Binding<std::string>& text, bool multiline,
                                                 const std::weak_ptr<detail::GraphCore>& graph,
                                                 const EnvironmentValues& environment) {
  const auto onKeyPress = environment.get<detail::KeyPressKey>();
  const auto onSubmit = environment.get<detail::SubmitKey>();
  return [session, text, multiline, graph, onKeyPress, onSubmit](const KeyEvent& event) {
    if (onKeyPress && onKeyPress(event)) return true;
    if (event.key == KeyCode::enter && onSubmit && (!multiline || !event.shift())) {
      onSubmit();
      return true;
    }
    session->editing.sync(text.get());
    const auto outcome = session->editing.handleKey(event, currentLayout(*session), multiline);
    if (outcome == detail::TextEditingState::Outcome::ignored) return false;
    session->blinkStart = MainQueue::shared().now();
    if (outcome == detail::TextEditingState::Outcome::edited) text.set(session->editing.text());
    if (auto alive = graph.lock()) alive->setNeedsUpdate();
    return true;
  };
}

// A touch puts the caret under it; moving it selects; a second touch soon
// after the first, near it, selects the word.
std::function<void(const DragValue&)> caretTouch(const std::shared_ptr<TextInputSession>& session,
                                                 const Binding<std::string>& text,
                                                 const std::weak_ptr<detail::GraphCore>& graph) {
  return [session, text, graph](const DragValue& value) {
    if (!session->layout) return;
    session->editing.sync(text.get());
    const Point local{value.location.x - session->origin.x, value.location.y - session->origin.y};
    const std::size_t offset = session->layout->offsetAt(local);
    const double now = MainQueue::shared().now();
    const bool began = value.location == value.startLocation;
    if (began) {
      session->selectingWord =
          session->lastTouchTime >= 0 &&
          now - session->lastTouchTime <= detail::kDoubleTapInterval &&
          std::hypot(value.location.x - session->lastTouchPoint.x,
                     value.location.y - session->lastTouchPoint.y) <= detail::kDoubleTapDistance;
      session->lastTouchTime = now;
      session->lastTouchPoint = value.location;
    }
    if (session->selectingWord) {
      const auto [start, end] = utf8::wordAround(session->editing.text(), offset);
      session->editing.select({start, end});
    } else {
      session->editing.placeCaret(offset, !began);
    }
    session->blinkStart = now;
    if (auto alive = graph.lock()) alive->setNeedsUpdate();
  };
}

void buildTextInput(Builder& b, std::uint64_t id, const char* name, bool multiline,
                    const std::string& placeholder, const Binding<std::string>& text,
                    std::vector<NodePtr>& out) {
  auto session = b.storage(id).shared<TextInputSession>(detail::kTextInputSession,
                                                        [] { return TextInputSession{}; });
  session->editing.sync(text.get());
  auto node = b.make<detail::TextInputNode>(id, name, multiline, session);
  TextInputContent& content = node->input();
  content.text = session->editing.text();
  content.placeholder = placeholder;
  content.font = b.environment.resolvedFont();
  content.foregroundColor = b.environment.primaryColor();
  content.textAlignment = b.environment.multilineTextAlignment;
  content.lineLimit = multiline ? b.environment.lineLimit : std::nullopt;
  content.setText = [text](std::string value) { text.set(std::move(value)); };
  const Binding<bool> focus = focusBinding(b, id);
  std::weak_ptr<detail::GraphCore> graph = b.graph.shared_from_this();

  const bool focused = focus.get();
  noteFocus(*session, focused, text.get().size());
  content.isFocused = focused;
  node->mutableInteraction().keyOrder = session->keyOrder;
  node->mutableInteraction().resignFocus = [focus] { focus.set(false); };
  if (focused) {
    showSelection(content, session, graph);
    node->mutableInteraction().keyHandler =
        editingKeys(session, text, multiline, graph, b.environment);
  }

  GestureHandler gesture;
  gesture.kind = GestureHandler::Kind::textInput;
  gesture.action = [focus, graph, id, session] {
    if (auto alive = graph.lock()) detail::resignOtherTexts(*alive, id);
    session->focusedByTouch = true;
    focus.set(true);
  };
  gesture.textTouch = caretTouch(session, text, graph);
  node->mutableInteraction().gestures.push_back(std::move(gesture));
  out.push_back(node);
}

View textInput(const char* name, bool multiline, std::string placeholder,
               Binding<std::string> text) {
  return View(name, [=](Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
    buildTextInput(b, id, name, multiline, placeholder, text, out);
  });
}

}  // namespace

View TextField(std::string placeholder, Binding<std::string> text) {
  return textInput("TextField", false, std::move(placeholder), std::move(text));
}

View TextEditor(Binding<std::string> text) {
  return textInput("TextEditor", true, "", std::move(text));
}

View View::focused(Binding<bool> isFocused) const {
  return environment<detail::FocusKey>(isFocused);
}

View View::onKeyPress(std::function<bool(const KeyEvent&)> action) const {
  return environment<detail::KeyPressKey>(std::move(action));
}

View View::onSubmit(std::function<void()> action) const {
  return environment<detail::SubmitKey>(std::move(action));
}

}  // namespace tz::ui
