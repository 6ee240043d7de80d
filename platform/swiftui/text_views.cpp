/*
 * Builds the nodes behind Text views and routes keys to texts that hold focus or a selection.
 * buildRichText makes a RichTextNode. If the text is selectable or has links, it also attaches a
 * TextSelectionSession kept in per-identity storage, so the session outlives each rebuild. It adds
 * a touch handler that places or extends the selection, a tap action that opens links or clears
 * the selection, and a resign hook. Starting a selection gives the text a fresh key order and
 * resigns other texts. keyTargets sorts texts that take keys newest first, and
 * ViewGraph::keyPressed offers each key to them in that order.
 */
#include <algorithm>
#include <cctype>
#include <cmath>

#include "graphics/utf8.h"
#include "swiftui/detail/graph_core.h"
#include "swiftui/detail/text_nodes.h"
#include "swiftui/view.h"
#include "swiftui/view_graph.h"
#include "uikit/pasteboard.h"

namespace tz::ui {

using detail::Builder;
using detail::TextSelectionSession;

namespace detail {

// Whether the node is a focused input or a text with a selection.
static bool holdsFocusOrSelection(const Node& node) {
  if (const auto* input = node.contentAs<TextInputContent>()) {
    return input->isFocused || input->selectedRange;
  }
  const auto* text = node.contentAs<TextContent>();
  return text && text->selectedRange;
}

// Visits every node of every layer and calls resignFocus on each node, other than `keep`, that is
// focused or shows a selection. The hook buildRichText installs only clears the session's flag and
// asks for an update, so the nodes change on the next update.
void resignOtherTexts(GraphCore& graph, std::uint64_t keep) {
  for (const NodePtr& layer : graph.layers) {
    forEachNode(*layer, [keep](const Node& node) {
      const NodeInteraction& input = node.interaction();
      if (node.identity != keep && input.resignFocus && holdsFocusOrSelection(node))
        input.resignFocus();
    });
  }
}

bool wantsRichText(const EnvironmentValues& environment) {
  return environment.get<TextSelectionKey>();
}

namespace {

// A text that is not selectable still needs a session and a gesture when any run carries a link,
// so that a tap can open it.
bool hasLinks(const AttributedString& text) {
  return std::any_of(text.runs().begin(), text.runs().end(),
                     [](const AttributedString::Run& run) { return run.attributes.link; });
}

// Turns a root-coordinate point into layout coordinates using the origin the node last placed its
// text at; a touch at (120, 40) with origin (100, 30) gives (20, 10).
Point inLayout(const TextSelectionSession& session, Point location) {
  return {location.x - session.origin.x, location.y - session.origin.y};
}

// Ctrl+A selects everything, Ctrl+C copies the selection, Escape clears it.
bool selectionKey(TextSelectionSession& session, GraphCore* graph, const KeyEvent& event) {
  // Binding the temporary empty string to the reference keeps it alive for the whole call.
  const std::string& text = session.layout ? session.layout->text().string() : std::string();
  if (event.key == KeyCode::escape) {
    session.active = false;
    if (graph) graph->setNeedsUpdate();
    return true;
  }
  if (event.key != KeyCode::character || !event.control() || event.text.empty()) return false;
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(event.text[0])));
  // The control character that Ctrl with the letter can produce is accepted as well as the letter
  // itself.
  if (letter == 'a' || event.text[0] == '\x01') {
    // The selection runs to the layout's visible length, not to the text's size.
    session.selection = {0, session.layout ? session.layout->visibleLength() : 0};
    if (graph) graph->setNeedsUpdate();
    return true;
  }
  if ((letter == 'c' || event.text[0] == '\x03') && !session.selection.isEmpty()) {
    // The end is clamped to the text's size; for example, a selection of 5..40 on a 30-byte text
    // copies bytes 5 through 29.
    const std::size_t end = std::min(session.selection.end(), text.size());
    UIPasteboard::general().setString(
        text.substr(session.selection.start(), end - session.selection.start()));
    return true;
  }
  return false;
}

// A touch on the text: where it started goes to `start` (for the tap); on
// selectable text it places the selection or moves its end.
std::function<void(const DragValue&)> selectionTouch(
    const std::shared_ptr<TextSelectionSession>& session, const std::weak_ptr<GraphCore>& graph,
    bool selectable, const std::shared_ptr<Point>& start, std::uint64_t id) {
  // Called when the touch goes down and on each move. The start point is recorded even when the
  // text is not selectable, because the tap action reads it to find a link.
  return [session, graph, selectable, start, id](const DragValue& value) {
    if (!session->layout) return;
    *start = value.startLocation;
    if (!selectable) return;
    const std::size_t offset = session->layout->offsetAt(inLayout(*session, value.location));
    // A value whose location equals its start is the touch going down, as the tracker reports it.
    if (value.location == value.startLocation) {
      // A second touch soon after the first, near it, selects the word.
      const double now = MainQueue::shared().now();
      // A negative last time means no earlier touch has been recorded.
      session->selectingWord =
          session->lastTouchTime >= 0 && now - session->lastTouchTime <= kDoubleTapInterval &&
          std::hypot(value.location.x - session->lastTouchPoint.x,
                     value.location.y - session->lastTouchPoint.y) <= kDoubleTapDistance;
      session->lastTouchTime = now;
      session->lastTouchPoint = value.location;
      // A plain touch down only places an empty selection and returns before activating the
      // session. A tap therefore leaves `dragged` false in the tap action.
      if (!session->selectingWord) {
        session->selection = {offset, offset};
        return;
      }
      const auto [wordStart, wordEnd] = utf8::wordAround(session->layout->text().string(), offset);
      // The word's end is cut to the visible length, like Ctrl+A.
      session->selection = {wordStart, std::min(wordEnd, session->layout->visibleLength())};
    } else if (session->selectingWord) {
      return;
    } else {
      // Moving only the caret end keeps the anchor, so the selection grows or shrinks from where
      // the touch went down.
      session->selection.caret = offset;
    }
    // On the first change, the session takes a new key order. This puts the text ahead of earlier
    // texts in keyTargets, and the other texts give up their focus or selection.
    if (!session->active) {
      session->active = true;
      session->keyOrder = nextKeyOrder();
      if (auto alive = graph.lock()) resignOtherTexts(*alive, id);
    }
    if (auto alive = graph.lock()) alive->setNeedsUpdate();
  };
}

}  // namespace

void buildRichText(Builder& b, std::uint64_t id, AttributedString text, std::vector<NodePtr>& out) {
  auto node = b.make<RichTextNode>(id);
  TextContent& content = node->text();
  content.text = text.string();
  content.font = b.environment.resolvedFont();
  content.foregroundColor = b.environment.primaryColor();
  content.lineLimit = b.environment.lineLimit;
  content.textAlignment = b.environment.multilineTextAlignment;
  content.selectable = b.environment.get<TextSelectionKey>();
  const bool links = hasLinks(text);
  content.attributedText = std::move(text);
  // Long texts keep their held layouts in storage, keyed by identity, so that
  // RichTextNode::layoutAt can reuse them across rebuilds.
  if (content.attributedText->length() >= TextLayout::kBackgroundMinimum) {
    node->longText =
        b.storage(id).shared<LongTextLayouts>(kLongTextLayouts, [] { return LongTextLayouts{}; });
  }
  // Without selection or links, no session, hooks or gestures are attached.
  if (!content.selectable && !links) {
    out.push_back(node);
    return;
  }
  auto session = b.storage(id).shared<TextSelectionSession>(kTextSelectionSession,
                                                            [] { return TextSelectionSession{}; });
  node->session = session;
  std::weak_ptr<GraphCore> graph = b.graph.shared_from_this();
  const bool selectable = content.selectable;
  // Keys are handled only while a selection is shown. keyTargets also needs the selectedRange set
  // here, so an empty or inactive selection lets keys pass on.
  if (selectable && session->active && !session->selection.isEmpty()) {
    content.selectedRange = {session->selection.start(), session->selection.end()};
    node->mutableInteraction().keyOrder = session->keyOrder;
    node->mutableInteraction().keyHandler = [session, graph](const KeyEvent& event) {
      auto alive = graph.lock();
      return selectionKey(*session, alive.get(), event);
    };
  }
  node->mutableInteraction().resignFocus = [session, graph] {
    session->active = false;
    if (auto alive = graph.lock()) alive->setNeedsUpdate();
  };
  GestureHandler gesture;
  gesture.kind = GestureHandler::Kind::textInput;
  // Shared by the touch handler, which writes the start point, and the tap action, which reads it.
  auto start = std::make_shared<Point>();
  gesture.textTouch = selectionTouch(session, graph, selectable, start, id);
  gesture.selectsAlongDrag = selectable;
  // A tap opens the link under it, or clears the selection.
  const auto openURL = b.environment.get<OpenURLKey>();
  // Runs when the touch ends. If the touch left an active, non-empty selection, nothing happens.
  // Otherwise the link under the start point opens, and any active selection is cleared.
  gesture.action = [session, graph, start, openURL] {
    if (!session->layout) return;
    const bool dragged = session->active && !session->selection.isEmpty();
    if (dragged) return;
    if (auto link = session->layout->linkAt(inLayout(*session, *start)); link && openURL) {
      openURL(*link);
    }
    if (session->active) {
      session->active = false;
      if (auto alive = graph.lock()) alive->setNeedsUpdate();
    }
  };
  node->mutableInteraction().gestures.push_back(std::move(gesture));
  out.push_back(node);
}

}  // namespace detail

View Text(AttributedString text) {
  return View("Text",
              [text = std::move(text)](Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
                detail::buildRichText(b, id, text, out);
              });
}

View View::textSelection(bool enabled) const {
  return environment<detail::TextSelectionKey>(enabled);
}

View View::onOpenURL(std::function<void(const std::string& url)> action) const {
  return environment<detail::OpenURLKey>(std::move(action));
}

namespace {

// Texts that take keys, newest focus or selection first.
std::vector<const Node*> keyTargets(const std::vector<NodePtr>& layers) {
  std::vector<const Node*> targets;
  for (const NodePtr& layer : layers) {
    forEachNode(*layer, [&targets](const Node& node) {
      if (node.interaction().keyHandler && detail::holdsFocusOrSelection(node))
        targets.push_back(&node);
    });
  }
  // Newest key order first; nodes with equal orders keep the order in which the layers were
  // walked.
  std::stable_sort(targets.begin(), targets.end(), [](const Node* a, const Node* b) {
    return a->interaction().keyOrder > b->interaction().keyOrder;
  });
  return targets;
}

}  // namespace

// Offers the key to each target in turn, and the first handler that returns true consumes it.
bool ViewGraph::keyPressed(const KeyEvent& event) {
  // The key goes where the focus is now, also when it moved since the last update.
  updateIfNeeded();
  // Handlers may update the graph; the nodes of this update stay alive meanwhile.
  const std::vector<NodePtr> layers = core_->layers;
  for (const Node* node : keyTargets(layers)) {
    const auto handler = node->interaction().keyHandler;
    if (handler(event)) return true;
  }
  // Escape that no text takes closes the top sheet, as a swipe down would.
  if (event.key == KeyCode::escape) return core_->dismissFrontSheet();
  return false;
}

// Calls the showCaret hook of each text that takes keys, where one is set.
void ViewGraph::showCaret() {
  for (const Node* node : keyTargets(core_->layers)) {
    if (node->interaction().showCaret) node->interaction().showCaret();
  }
}

// True while at least one node has a key handler and holds focus or a selection.
bool ViewGraph::wantsKeyboard() const { return !keyTargets(core_->layers).empty(); }

}  // namespace tz::ui
