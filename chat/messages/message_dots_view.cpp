#include "chat/messages/message_dots_view.h"

#include "chat/messages/message_bubble_view.h"

namespace tz {
namespace {

// One dot; it starts bouncing once on screen, after its delay.
struct DotView {
  Color color;
  double delay = 0;

  ui::View body(ui::Context& context) const {
    auto offset = context.state(BouncingDotsView::kRestOffset);
    // Each dot carries its own animation, so the three start apart even when
    // they appear in one update.
    const ui::Animation bounce =
        ui::Animation::easeInOut(BouncingDotsView::kHalfPeriod).repeatForever(true).delayed(delay);
    return ui::Circle()
        .fill(color)
        .frame(BouncingDotsView::kDotSize, BouncingDotsView::kDotSize)
        .offset(0, offset.get())
        .animation(bounce, offset.get())
        .onAppear([offset] { offset.set(-BouncingDotsView::kRestOffset); });
  }
};

}  // namespace

ui::View BouncingDotsView::body(ui::Context&) const {
  std::vector<ui::View> dots;
  for (int i = 0; i < 3; ++i) {
    dots.push_back(ui::View(DotView{color, kDelays[i]})
                       .accessibilityIdentifier("typing-dot-" + std::to_string(i)));
  }
  return ui::HStack(ui::VerticalAlignment::center, kSpacing, std::move(dots))
      .frame(std::nullopt, kDotSize);
}

ui::View MessageDotsView::body(ui::Context&) const {
  const ui::View bubble = MessageBubbleView{
      side, 1, ui::View(background), ui::View(BouncingDotsView{Color::white()}).padding(12), 16, 2};
  return messageRow(side, bubble);
}

}  // namespace tz
