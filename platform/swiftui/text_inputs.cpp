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

void stopBlinking(TextInputSession& session);

Binding<bool> focusBinding(Builder& b, std::uint64_t id) {
  if (auto bound = b.environment.get<detail::FocusKey>()) return *bound;
  auto flag = b.storage(id).shared<bool>(detail::kFocus, [] { return false; });
  std::weak_ptr<detail::GraphCore> graph = b.graph.shared_from_this();
  return Binding<bool>([flag] { return *flag; },
                       [flag, graph, id](bool value) {
                         if (*flag == value) return;
                         *flag = value;
                         if (auto alive = graph.lock()) alive->invalidateNode(id);
                       });
}

// Focus newly given starts the caret's blinking; by code it also puts the
// caret at the end (a tap put it already). Focus lost stops it.
void noteFocus(TextInputSession& session, bool focused, std::size_t end) {
  if (focused && !session.wasFocused) {
    if (!session.focusedByTouch) session.editing.placeCaret(end, false);
    session.focusedByTouch = false;
    session.blinkStart = MainQueue::shared().now();
    session.keyOrder = detail::nextKeyOrder();
  }
  session.wasFocused = focused;
  if (!focused) stopBlinking(session);
}

void stopBlinking(TextInputSession& session) {
  session.blink.cancel();
  session.blinking = false;
  session.caret->shown = true;
}

// Marks the caret's area to be drawn again; a caret under a transform is
// drawn again by an update.
void redrawCaret(const TextInputSession& session, detail::GraphCore& graph) {
  if (!session.caretArea) {
    graph.setNeedsUpdate();
  } else if (graph.redrawArea) {
    graph.redrawArea(*session.caretArea);
  }
}

// Each flip turns the caret on or off in place and redraws its area: no
// update. A screen out of sight stops the blinking (the caret rests on);
// the update that shows it again starts it anew.
void flipCaret(const std::weak_ptr<TextInputSession>& weakSession,
               const std::weak_ptr<detail::GraphCore>& weakGraph) {
  const auto session = weakSession.lock();
  const auto graph = weakGraph.lock();
  if (!session || !graph) return;
  if (!graph->visible) {
    const bool wasShown = session->caret->shown;
    stopBlinking(*session);
    if (!wasShown) redrawCaret(*session, *graph);
    return;
  }
  session->caret->shown = !session->caret->shown;
  redrawCaret(*session, *graph);
  session->blink = MainQueue::shared().asyncAfter(
      detail::kCaretBlinkInterval, [weakSession, weakGraph] { flipCaret(weakSession, weakGraph); });
}

// The caret shows at once and blinks on from now, without an update; not
// behind a selection, nor on a screen out of sight.
void restartBlinking(const std::shared_ptr<TextInputSession>& session,
                     const std::weak_ptr<detail::GraphCore>& weakGraph) {
  const auto graph = weakGraph.lock();
  if (!graph || !session->blinking) return;
  session->blink.cancel();
  if (!session->caret->shown) {
    session->caret->shown = true;
    redrawCaret(*session, *graph);
  }
  std::weak_ptr<TextInputSession> weakSession = session;
  session->blink = MainQueue::shared().asyncAfter(
      detail::kCaretBlinkInterval, [weakSession, weakGraph] { flipCaret(weakSession, weakGraph); });
}

// Shows the selection, or the blinking caret (hidden behind a selection).
// The caret shows at once after a key or touch (a new blinkStart), then
// flips every blink interval; flips already under way go on.
void showSelection(TextInputContent& content, const std::shared_ptr<TextInputSession>& session,
                   detail::GraphCore& graph) {
  const detail::TextSelection& selection = session->editing.selection();
  if (!selection.isEmpty()) {
    content.selectedRange = {selection.start(), selection.end()};
    stopBlinking(*session);
    return;
  }
  content.caretOffset = selection.caret;
  content.caretBlink = session->caret;
  if (session->blinking && session->blinkingFrom == session->blinkStart) return;
  session->blink.cancel();
  if (!session->caret->shown) {
    // The caret shows again where it is once this update has placed it.
    session->caret->shown = true;
    std::weak_ptr<TextInputSession> weakSession = session;
    graph.defer([weakSession, weak = std::weak_ptr<detail::GraphCore>(graph.shared_from_this())] {
      const auto alive = weak.lock();
      if (const auto shown = weakSession.lock(); shown && alive) redrawCaret(*shown, *alive);
    });
  }
  session->blinking = graph.visible;
  session->blinkingFrom = session->blinkStart;
  if (!graph.visible) return;
  std::weak_ptr<TextInputSession> weakSession = session;
  std::weak_ptr<detail::GraphCore> weakGraph = graph.shared_from_this();
  session->blink = MainQueue::shared().asyncAfter(
      detail::kCaretBlinkInterval, [weakSession, weakGraph] { flipCaret(weakSession, weakGraph); });
}

// The keys of a focused input: the view's own handlers first, then editing.
// An edit or a caret move builds again only the input (and what its
// binding changes).
std::function<bool(const KeyEvent&)> editingKeys(const std::shared_ptr<TextInputSession>& session,
                                                 const Binding<std::string>& text, bool multiline,
                                                 const std::weak_ptr<detail::GraphCore>& graph,
                                                 std::uint64_t id,
                                                 const EnvironmentValues& environment) {
  const auto onKeyPress = environment.get<detail::KeyPressKey>();
  const auto onSubmit = environment.get<detail::SubmitKey>();
  return [session, text, multiline, graph, id, onKeyPress, onSubmit](const KeyEvent& event) {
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
    if (auto alive = graph.lock()) alive->invalidateNode(id);
    return true;
  };
}

// A touch puts the caret under it; moving it selects; a second touch soon
// after the first, near it, selects the word.
std::function<void(const DragValue&)> caretTouch(const std::shared_ptr<TextInputSession>& session,
                                                 const Binding<std::string>& text,
                                                 const std::weak_ptr<detail::GraphCore>& graph,
                                                 std::uint64_t id) {
  return [session, text, graph, id](const DragValue& value) {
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
    if (auto alive = graph.lock()) alive->invalidateNode(id);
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
    showSelection(content, session, b.graph);
    node->mutableInteraction().keyHandler =
        editingKeys(session, text, multiline, graph, id, b.environment);
    node->mutableInteraction().showCaret = [session, graph] { restartBlinking(session, graph); };
  }

  GestureHandler gesture;
  gesture.kind = GestureHandler::Kind::textInput;
  gesture.action = [focus, graph, id, session] {
    if (auto alive = graph.lock()) detail::resignOtherTexts(*alive, id);
    session->focusedByTouch = true;
    focus.set(true);
  };
  gesture.textTouch = caretTouch(session, text, graph, id);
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
