#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/main_queue.h"
#include "graphics/text_layout.h"
#include "swiftui/detail/text_editing.h"
#include "swiftui/environment.h"
#include "swiftui/node.h"
#include "swiftui/state.h"

namespace tz::ui::detail {

// The layout alignment of a declarative text alignment.
TextAlignment toTextAlignment(TextAlignmentMode mode);

// Environment keys of text views.
struct FocusKey {  // set by View::focused() for the inputs inside
  using Value = std::optional<Binding<bool>>;
  static Value defaultValue() { return std::nullopt; }
};
struct TextSelectionKey {
  using Value = bool;
  static Value defaultValue() { return false; }
};
struct OpenURLKey {
  using Value = std::function<void(const std::string&)>;
  static Value defaultValue() { return {}; }
};
struct KeyPressKey {
  using Value = std::function<bool(const KeyEvent&)>;
  static Value defaultValue() { return {}; }
};
struct SubmitKey {
  using Value = std::function<void()>;
  static Value defaultValue() { return {}; }
};

// Keys of NodeStorage::internal used by text views.
enum TextStorageKey : int { kTextInputSession = 1000, kTextSelectionSession, kLongTextLayouts };

// A counter that orders focus and selection changes: the newest takes keys.
std::uint64_t nextKeyOrder();

// The caret blinks on and off every half second of the main queue's clock.
constexpr double kCaretBlinkInterval = 0.5;

// How soon and how near a second touch counts as a double tap.
constexpr double kDoubleTapInterval = 0.3;
constexpr double kDoubleTapDistance = 10;

// What a text field or editor keeps between updates.
struct TextInputSession {
  TextEditingState editing;
  std::shared_ptr<const TextLayout> layout;  // as last placed
  Point origin;                              // the layout's top-left, root coordinates
  Point scroll;                              // how far the text is scrolled inside
  // The caret blinks from `blinkStart` (a key or a touch starts it again):
  // each flip of `caret` redraws only `caretArea`, without an update.
  double blinkStart = 0;
  std::shared_ptr<CaretBlink> caret = std::make_shared<CaretBlink>();
  std::optional<Rect> caretArea;  // root coordinates, as last placed; none when transformed
  ScheduledWork blink;
  bool blinking = false;    // a flip is pending
  double blinkingFrom = 0;  // the blinkStart of the pending flips
  bool wasFocused = false;
  bool focusedByTouch = false;
  std::uint64_t keyOrder = 0;
  // A second touch soon after the first, near it, selects the word under it.
  double lastTouchTime = -1;
  Point lastTouchPoint;
  bool selectingWord = false;
};

// What a text view of a long text keeps between updates: the layouts asked
// for at the last few widths (the worker keeps whole layouts while they are
// held, and lays out a text while the layout of its beginning is held), and
// the last whole layout shown, which stands in while the text is laid out
// again.
struct LongTextLayouts {
  std::vector<std::shared_ptr<const TextLayout>> held;
  std::shared_ptr<const TextLayout> lastWhole;
};

// What selectable text keeps between updates.
struct TextSelectionSession {
  TextSelection selection;
  bool active = false;  // a selection was made and not dismissed
  std::shared_ptr<const TextLayout> layout;
  Point origin;
  std::uint64_t keyOrder = 0;
  double lastTouchTime = -1;
  Point lastTouchPoint;
  bool selectingWord = false;
};

class GraphCore;
class Builder;

// Clears the focus and selection of every text in the graph but `keep`.
void resignOtherTexts(GraphCore& graph, std::uint64_t keep);

// Whether Text must be laid out as rich text (selection is on).
bool wantsRichText(const EnvironmentValues& environment);
// Builds a Text node for attributed text: selectable when the environment
// says so, and reporting taps on its links.
void buildRichText(Builder& b, std::uint64_t id, AttributedString text, std::vector<NodePtr>& out);

// The layout options of a text at a width: its font and colour as
// defaults, its line limit and alignment.
TextLayoutOptions textLayoutOptions(const TextContent& text, double width);

// The whole lines of text in `font` that `height` holds, one at least
// (infinity for an infinite height). A line counts by the lower of the font's
// line height and the height of a measured line, so that heights laid out
// from either hold all their lines.
double wholeLinesIn(double height, const Font& font);

// What a Text draws in `frame`: the laid-out text of rich text; plain text at
// the scale it was placed at, cut at the tail with an ellipsis to its line
// limit and to the whole lines the frame's height holds (one at least).
std::string shownText(const TextContent& text, const Rect& frame);

// Text made from attributed text, or selectable text: measured and laid out
// with TextLayout, centred vertically in its frame.
class RichTextNode : public Node {
 public:
  RichTextNode() : Node("Text") { setContent<TextContent>(); }
  TextContent& text() { return *contentAs<TextContent>(); }
  std::shared_ptr<TextSelectionSession> session;
  std::shared_ptr<LongTextLayouts> longText;  // for texts laid out on the worker
  // Whether a long text was sized or placed with another layout (its last
  // whole one, or its beginning) while its own is made on the worker.
  bool awaitsItsLayout() const { return awaitsLayout_; }

 protected:
  Size computeSize(const ProposedSize& proposal) override;
  void placeChildren(const Rect& frame, const EdgeInsets& safeArea) override;
  void moveBy(double dx, double dy) override;

 private:
  // The layout of the text at a width; while a long text is laid out on the
  // worker, the last whole layout shown stands in for it.
  std::shared_ptr<const TextLayout> layoutAt(double width);
  bool awaitsLayout_ = false;
};

// Whether the node is a long text that shows another layout while its own
// is made.
bool awaitsItsLayout(const Node& node);

// A text field (one line, scrolled sideways) or an editor (wrapped lines,
// growing up to its line limit, then scrolled to keep the caret in view).
class TextInputNode : public Node {
 public:
  TextInputNode(std::string name, bool multiline, std::shared_ptr<TextInputSession> session)
      : Node(std::move(name)), session(std::move(session)), multiline_(multiline) {
    setContent<TextInputContent>();
  }
  TextInputContent& input() { return *contentAs<TextInputContent>(); }
  std::shared_ptr<TextInputSession> session;

 protected:
  Size computeSize(const ProposedSize& proposal) override;
  void placeChildren(const Rect& frame, const EdgeInsets& safeArea) override;
  void moveBy(double dx, double dy) override;

 private:
  bool multiline_;
};

}  // namespace tz::ui::detail
