#pragma once

#include "chat/model/message.h"
#include "graphics/color.h"
#include "swiftui/view.h"

namespace tz {

// Three dots bouncing in a wave, each 5 points up and down once a second,
// the second and third 0.15 and 0.3 seconds after the first.
struct BouncingDotsView {
  static constexpr double kDotSize = 10;
  static constexpr double kSpacing = 8;
  static constexpr double kRestOffset = 2.5;
  static constexpr double kHalfPeriod = 0.5;
  static constexpr double kDelays[3] = {0, 0.15, 0.3};

  Color color = Color::white();

  ui::View body(ui::Context& context) const;
};

// The typing row shown while an answer is on its way: a bubble on `side`
// holding white bouncing dots.
struct MessageDotsView {
  Message::Side side = Message::Side::left;
  Color background;

  ui::View body(ui::Context& context) const;
};

}  // namespace tz
