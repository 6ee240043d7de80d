/*
 * Builds the window's KeyEvent from a Qt key press using one key-code table. Named keys come
 * first. Next, Control or Meta with A–Z gives a lower-case letter. Last, the typed text is used
 * when its first character is printable. Backtab and digits get no special case here, unlike
 * translateKey.
 */
#include "render/detail/key_input.h"

#include <QKeyEvent>

namespace tz::render_support {
namespace {

KeyCode keyCodeOf(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return KeyCode::enter;
    case Qt::Key_Tab:
      return KeyCode::tab;
    case Qt::Key_Backspace:
      return KeyCode::backspace;
    case Qt::Key_Delete:
      return KeyCode::deleteForward;
    case Qt::Key_Escape:
      return KeyCode::escape;
    case Qt::Key_Left:
      return KeyCode::left;
    case Qt::Key_Right:
      return KeyCode::right;
    case Qt::Key_Up:
      return KeyCode::up;
    case Qt::Key_Down:
      return KeyCode::down;
    case Qt::Key_Home:
      return KeyCode::home;
    case Qt::Key_End:
      return KeyCode::end;
    case Qt::Key_PageUp:
      return KeyCode::pageUp;
    case Qt::Key_PageDown:
      return KeyCode::pageDown;
    default:
      return KeyCode::other;
  }
}

}  // namespace

KeyEvent keyEventFrom(const QKeyEvent& event) {
  KeyEvent result;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if (modifiers & Qt::ShiftModifier) result.modifiers |= keyModifierShift;
  if (modifiers & Qt::ControlModifier) result.modifiers |= keyModifierControl;
  if (modifiers & Qt::AltModifier) result.modifiers |= keyModifierAlt;
  if (modifiers & Qt::MetaModifier) result.modifiers |= keyModifierMeta;
  result.key = keyCodeOf(event.key());
  // A named key carries no text, even when modifiers are held.
  if (result.key != KeyCode::other) return result;
  const int key = event.key();
  // This is checked before the text because Ctrl+A types a control character. The letter comes
  // from the key code: Qt::Key_C − Qt::Key_A = 2 gives 'c'.
  if ((result.modifiers & (keyModifierControl | keyModifierMeta)) != 0 && key >= Qt::Key_A &&
      key <= Qt::Key_Z) {
    result.key = KeyCode::character;
    result.text = std::string(1, static_cast<char>('a' + (key - Qt::Key_A)));
    return result;
  }
  const QString text = event.text();
  // Control characters are not text.
  if (!text.isEmpty() && text.at(0).isPrint()) {
    result.key = KeyCode::character;
    result.text = text.toStdString();
  }
  return result;
}

}  // namespace tz::render_support
