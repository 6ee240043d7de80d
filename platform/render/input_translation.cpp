/*
 * Turns Qt key and wheel events into the library's KeyEvent and ScrollWheelEvent. A key is tried
 * in order: a named key code, then printable text, then a bare letter or digit for control
 * combinations, and anything else becomes KeyCode::other. Wheel events use touchpad pixel deltas
 * when present and otherwise turn angle deltas into points.
 */
#include "render/detail/input_translation.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace tz::render_support {
namespace {

KeyModifiers modifiersOf(Qt::KeyboardModifiers modifiers) {
  KeyModifiers result;
  if (modifiers & Qt::ShiftModifier) result = result | KeyModifiers::shift();
  if (modifiers & Qt::ControlModifier) result = result | KeyModifiers::control();
  if (modifiers & Qt::AltModifier) result = result | KeyModifiers::alt();
  if (modifiers & Qt::MetaModifier) result = result | KeyModifiers::meta();
  return result;
}

std::optional<KeyCode> namedKey(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return KeyCode::enter;
    case Qt::Key_Tab:
    // Shift+Tab arrives as Backtab and becomes tab; the Shift modifier stays in the modifiers if
    // Qt reports it.
    case Qt::Key_Backtab:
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
      return std::nullopt;
  }
}

// Empty text, or text holding any control character (as Ctrl+letter usually produces), counts as
// not printable, so that event falls through to the letter check.
bool isPrintable(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text) {
    if (c.category() == QChar::Other_Control) return false;
  }
  return true;
}

}  // namespace

KeyEvent translateKey(const QKeyEvent& event) {
  KeyEvent result;
  result.modifiers = modifiersOf(event.modifiers());
  if (auto named = namedKey(event.key())) {
    result.key = *named;
    return result;
  }
  if (isPrintable(event.text())) {
    result.key = KeyCode::character;
    result.text = event.text().toStdString();
    return result;
  }
  // Control combinations type no text; they pass on their letter or digit.
  const int key = event.key();
  // Qt's codes for A–Z and 0–9 equal their ASCII upper-case characters, so QChar(key) is that
  // character. For example, Ctrl+C gives Qt::Key_C, which is lowered to "c".
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
    result.key = KeyCode::character;
    result.text = QString(QChar(key)).toLower().toStdString();
    return result;
  }
  result.key = KeyCode::other;
  return result;
}

std::optional<ScrollWheelEvent> translateWheel(const QWheelEvent& event, const Point& location,
                                               double timestamp) {
  ScrollWheelEvent result;
  result.location = location;
  result.timestamp = timestamp;
  const QPoint pixels = event.pixelDelta();
  if (!pixels.isNull()) {
    result.precise = true;
    result.dx = -pixels.x();
    result.dy = -pixels.y();
  } else {
    // Eighths of a degree; one notch is 15 degrees.
    const QPoint angle = event.angleDelta();
    // 120 eighths of a degree make one notch. For example, an angle y of 120 gives dy = −1 × 48 =
    // −48 points.
    result.dx = -angle.x() / 120.0 * kPointsPerWheelNotch;
    result.dy = -angle.y() / 120.0 * kPointsPerWheelNotch;
  }
  // Zero on both axes returns none, so callers never receive a scroll that moves nothing.
  if (result.dx == 0 && result.dy == 0) return std::nullopt;
  return result;
}

}  // namespace tz::render_support
