#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "graphics/text_layout.h"
#include "uikit/input_event.h"

namespace tz::ui::detail {

// A selection in byte offsets: the caret moves, the anchor stays where the
// selection began. Equal offsets are a plain caret.
struct TextSelection {
  std::size_t anchor = 0;
  std::size_t caret = 0;

  std::size_t start() const { return anchor < caret ? anchor : caret; }
  std::size_t end() const { return anchor < caret ? caret : anchor; }
  bool isEmpty() const { return anchor == caret; }
  friend bool operator==(const TextSelection&, const TextSelection&) = default;
};

// The editing of one text field or editor: text, selection, undo and the
// keys that change them. Offsets are bytes, always on character starts.
class TextEditingState {
 public:
  enum class Outcome { ignored, moved, edited };

  const std::string& text() const { return text_; }
  const TextSelection& selection() const { return selection_; }

  // Takes text that changed outside the editor; the selection is kept inside it.
  void sync(const std::string& text);
  // A key press. `layout` is the text as shown (for up, down, home and end);
  // single-line editors take no line breaks.
  Outcome handleKey(const KeyEvent& event, const TextLayout* layout, bool multiline);
  // Puts the caret at `offset`, or extends the selection to it.
  void placeCaret(std::size_t offset, bool extend);
  void select(TextSelection selection);
  void selectAll();
  std::string selectedText() const;
  // Replaces the selection with `text` as one step that undo() takes back.
  void insert(std::string text, bool multiline);
  bool undo();

 private:
  struct Snapshot {
    std::string text;
    TextSelection selection;
  };
  void replaceSelection(const std::string& replacement, bool typing);
  void remember(bool typing);
  void moveTo(std::size_t offset, bool extend);
  // A character key: typed text, or with Ctrl or Meta a shortcut.
  Outcome typeCharacter(const KeyEvent& event, bool multiline);
  std::size_t verticalTarget(const TextLayout& layout, int direction);
  // Where home (or end) takes the caret: the start (end) of its line, or of
  // the text with Ctrl or without a layout.
  std::size_t lineEdgeTarget(const TextLayout* layout, bool home, bool byWord) const;
  // Ctrl or Meta with a letter: select all, copy, cut, paste, undo.
  Outcome handleShortcut(const KeyEvent& event, bool multiline);
  // Backspace (`back`) or delete: the selection, or the character or word
  // beside the caret.
  Outcome erase(bool back, bool byWord);

  std::string text_;
  TextSelection selection_;
  std::vector<Snapshot> undo_;
  bool typing_ = false;
  std::optional<double> goalX_;
};

}  // namespace tz::ui::detail
