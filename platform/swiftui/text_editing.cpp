/*
 * Keeps the text, the selection and the undo history of a text input and turns key events into
 * edits or caret moves. Offsets are byte positions kept on UTF-8 boundaries by snapping back after
 * each change. Every edit goes through replaceSelection, which first takes an undo snapshot; typed
 * characters in a row share one snapshot until another action clears typing_. goalX_ keeps the
 * caret's x across up and down moves and is dropped by other moves and edits. handleKey sends each
 * key to typing, erasing, a shortcut or a caret move, and tells whether it was ignored, moved the
 * selection or edited the text.
 */
#include "swiftui/detail/text_editing.h"

#include <algorithm>
#include <cctype>

#include "graphics/utf8.h"
#include "uikit/pasteboard.h"

namespace tz::ui::detail {
namespace {

constexpr std::size_t kUndoLimit = 100;

// The letter of a shortcut: Ctrl+A arrives as "a" (or "A", or the control
// character 0x01 some keyboards produce).
char shortcutLetter(const KeyEvent& event) {
  if (event.text.size() != 1) return 0;
  const auto c = static_cast<unsigned char>(event.text[0]);
  // Control characters 1 to 26 map to letters in order, so 0x03 gives 'c' and 0x1A gives 'z'.
  if (c >= 1 && c <= 26) return static_cast<char>('a' + c - 1);
  return static_cast<char>(std::tolower(c));
}

std::string cleaned(std::string text, bool multiline) {
  text = utf8::repaired(text);
  std::erase(text, '\r');
  // A pasted "a\r\nb" becomes "a b" in a one-line input and "a\nb" in a multiline one.
  if (!multiline) std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

}  // namespace

void TextEditingState::sync(const std::string& text) {
  // The same text keeps the selection, the typing run and the goal x; new text clamps both ends to
  // its length and snaps them to character boundaries.
  if (text == text_) return;
  text_ = utf8::repaired(text);
  selection_.anchor = utf8::snapBack(text_, std::min(selection_.anchor, text_.size()));
  selection_.caret = utf8::snapBack(text_, std::min(selection_.caret, text_.size()));
  typing_ = false;
  goalX_.reset();
}

void TextEditingState::placeCaret(std::size_t offset, bool extend) {
  typing_ = false;
  goalX_.reset();
  moveTo(offset, extend);
}

void TextEditingState::select(TextSelection selection) {
  // Offsets here are snapped but not clamped to the text's length.
  selection_.anchor = utf8::snapBack(text_, selection.anchor);
  selection_.caret = utf8::snapBack(text_, selection.caret);
  typing_ = false;
}

void TextEditingState::selectAll() { select({0, text_.size()}); }

std::string TextEditingState::selectedText() const {
  // start() and end() order the two ends, so a backward selection reads the same text.
  return text_.substr(selection_.start(), selection_.end() - selection_.start());
}

void TextEditingState::moveTo(std::size_t offset, bool extend) {
  selection_.caret = utf8::snapBack(text_, std::min(offset, text_.size()));
  if (!extend) selection_.anchor = selection_.caret;
}

void TextEditingState::remember(bool typing) {
  // Letters typed one after another are taken back together.
  if (typing && typing_) return;
  // The snapshot holds the text and the selection from before the change, so undo restores both.
  undo_.push_back({text_, selection_});
  // Past 100 snapshots the oldest is dropped.
  if (undo_.size() > kUndoLimit) undo_.erase(undo_.begin());
  typing_ = typing;
}

void TextEditingState::replaceSelection(const std::string& replacement, bool typing) {
  remember(typing);
  const std::size_t start = selection_.start();
  text_.replace(start, selection_.end() - start, replacement);
  // The caret lands after the inserted text: replacing 2..5 with "xy" puts it at 4.
  selection_.anchor = selection_.caret = start + replacement.size();
  goalX_.reset();
}

void TextEditingState::insert(std::string text, bool multiline) {
  text = cleaned(std::move(text), multiline);
  // Nothing to insert and nothing selected changes nothing and takes no snapshot; empty text over
  // a selection deletes it.
  if (text.empty() && selection_.isEmpty()) return;
  replaceSelection(text, false);
}

bool TextEditingState::undo() {
  if (undo_.empty()) return false;
  text_ = std::move(undo_.back().text);
  selection_ = undo_.back().selection;
  undo_.pop_back();
  typing_ = false;
  goalX_.reset();
  return true;
}

std::size_t TextEditingState::verticalTarget(const TextLayout& layout, int direction) {
  const std::size_t line = layout.lineIndexAt(selection_.caret);
  const Rect caret = layout.caretRect(selection_.caret);
  // Kept from the first of several up or down moves, so passing a short line does not pull the
  // caret left for good.
  if (!goalX_) goalX_ = caret.minX();
  // Up from the first line goes to the text's start, and down from the last goes to its end.
  if (direction < 0 && line == 0) return 0;
  if (direction > 0 && line + 1 >= layout.lines().size()) return text_.size();
  const Rect target = layout.lines()[direction < 0 ? line - 1 : line + 1].frame;
  return std::min(layout.offsetAt({*goalX_, target.midY()}), text_.size());
}

TextEditingState::Outcome TextEditingState::handleShortcut(const KeyEvent& event, bool multiline) {
  switch (shortcutLetter(event)) {
    case 'a': {
      const TextSelection before = selection_;
      selectAll();
      // Select all when everything is already selected reports ignored.
      return selection_ == before ? Outcome::ignored : Outcome::moved;
    }
    case 'c':
      if (selection_.isEmpty()) return Outcome::ignored;
      UIPasteboard::general().setString(selectedText());
      return Outcome::moved;
    case 'x':
      if (selection_.isEmpty()) return Outcome::ignored;
      UIPasteboard::general().setString(selectedText());
      replaceSelection("", false);
      return Outcome::edited;
    case 'v': {
      const auto pasted = UIPasteboard::general().string();
      // An empty or missing clipboard string changes nothing.
      if (!pasted || pasted->empty()) return Outcome::ignored;
      insert(*pasted, multiline);
      return Outcome::edited;
    }
    case 'z':
      return undo() ? Outcome::edited : Outcome::ignored;
    default:
      return Outcome::ignored;
  }
}

TextEditingState::Outcome TextEditingState::erase(bool back, bool byWord) {
  if (selection_.isEmpty()) {
    const std::size_t caret = selection_.caret;
    const std::size_t other =
        back ? (byWord ? utf8::wordStartBefore(text_, caret) : utf8::previous(text_, caret))
             : (byWord ? utf8::wordEndAfter(text_, caret) : utf8::next(text_, caret));
    // At the text's start (back) or end (forward) there is nothing to erase.
    if (other == caret) return Outcome::ignored;
    // Setting only the anchor makes a selection from the caret to the other end, which
    // replaceSelection then deletes.
    selection_.anchor = other;
  }
  replaceSelection("", false);
  return Outcome::edited;
}

std::size_t TextEditingState::lineEdgeTarget(const TextLayout* layout, bool home,
                                             bool byWord) const {
  std::size_t target = home ? 0 : text_.size();
  // Without a layout, or with Control held, Home and End go to the start and end of the whole
  // text.
  if (layout && !byWord && !layout->lines().empty()) {
    const TextLine& line = layout->lines()[layout->lineIndexAt(selection_.caret)];
    target = home ? line.start : line.end;
    // The end of a line stops before its line break.
    if (!home && target > line.start && target <= text_.size() && text_[target - 1] == '\n')
      --target;
  }
  return target;
}

TextEditingState::Outcome TextEditingState::typeCharacter(const KeyEvent& event, bool multiline) {
  // Control or Meta turns a key into a shortcut, so these letters are never typed.
  if (event.control() || event.modifiers.contains(KeyModifiers::meta()))
    return handleShortcut(event, multiline);
  const std::string typed = cleaned(event.text, multiline);
  if (typed.empty()) return Outcome::ignored;
  replaceSelection(typed, true);
  return Outcome::edited;
}

TextEditingState::Outcome TextEditingState::handleKey(const KeyEvent& event,
                                                      const TextLayout* layout, bool multiline) {
  const bool extend = event.shift();
  // Control steps by word on arrows and erase, and by the whole text on Home and End.
  const bool byWord = event.control();
  const TextSelection before = selection_;
  const auto moved = [&] { return selection_ == before ? Outcome::ignored : Outcome::moved; };
  // Without Shift, an arrow over a selection only collapses it to its near edge: with 2..6
  // selected, Left puts the caret at 2.
  const auto horizontal = [&](std::size_t target, std::size_t collapsed) {
    typing_ = false;
    goalX_.reset();
    moveTo(!extend && !selection_.isEmpty() ? collapsed : target, extend);
    return moved();
  };
  switch (event.key) {
    case KeyCode::character:
      return typeCharacter(event, multiline);
    case KeyCode::enter:
      // A one-line input ignores Enter and leaves it to other handlers.
      if (!multiline) return Outcome::ignored;
      replaceSelection("\n", false);
      return Outcome::edited;
    case KeyCode::backspace:
    case KeyCode::deleteForward:
      return erase(event.key == KeyCode::backspace, byWord);
    case KeyCode::left:
      return horizontal(byWord ? utf8::wordStartBefore(text_, selection_.caret)
                               : utf8::previous(text_, selection_.caret),
                        selection_.start());
    case KeyCode::right:
      return horizontal(byWord ? utf8::wordEndAfter(text_, selection_.caret)
                               : utf8::next(text_, selection_.caret),
                        selection_.end());
    case KeyCode::up:
    case KeyCode::down: {
      const int direction = event.key == KeyCode::up ? -1 : 1;
      // goalX_ is kept here, unlike other moves, so repeated up and down moves hold the same
      // column.
      typing_ = false;
      std::size_t target = direction < 0 ? 0 : text_.size();
      // Without a layout, or in a one-line input, Up goes to the start and Down to the end.
      if (layout && multiline) target = verticalTarget(*layout, direction);
      moveTo(target, extend);
      return moved();
    }
    case KeyCode::home:
    case KeyCode::end:
      typing_ = false;
      goalX_.reset();
      moveTo(lineEdgeTarget(layout, event.key == KeyCode::home, byWord), extend);
      return moved();
    case KeyCode::tab:
    case KeyCode::escape:
    case KeyCode::pageUp:
    case KeyCode::pageDown:
    case KeyCode::other:
      break;
  }
  return Outcome::ignored;
}

}  // namespace tz::ui::detail
