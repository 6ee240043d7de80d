#pragma once

#include <functional>
#include <memory>

#include "graphics/geometry.h"
#include "utils/swiftui/scroll_view_state.h"

namespace tz {

// A one-shot request to bring the end of the conversation into view.
struct ChatScrollOrder {
  enum class Kind { none, scrollBottom };

  Kind kind = Kind::none;
  bool animated = false;
  double delay = 0;  // seconds

  static ChatScrollOrder none() { return {}; }
  static ChatScrollOrder scrollBottom(bool animated, double delay) {
    return {Kind::scrollBottom, animated, delay};
  }
  bool isNone() const { return kind == Kind::none; }

  friend bool operator==(const ChatScrollOrder&, const ChatScrollOrder&) = default;
};

// Keeps the pending scroll order of one conversation view. An order that
// differs from the pending one runs: at once when it has no delay, else
// after its delay on the main queue; the pending order is reset to none
// right before the scroll. Asking for the pending order again while it
// waits changes nothing.
class ChatScroller : public std::enable_shared_from_this<ChatScroller> {
 public:
  // Brings the end into view; the scroller wraps it in the default
  // animation for animated orders.
  using ScrollToEnd = std::function<void()>;

  void setScrollToEnd(ScrollToEnd scrollToEnd) { scrollToEnd_ = std::move(scrollToEnd); }
  const ChatScrollOrder& scrollOrder() const { return order_; }
  void setScrollOrder(ChatScrollOrder order);

 private:
  void perform(const ChatScrollOrder& order);
  void scroll(bool animated);

  ChatScrollOrder order_;
  ScrollToEnd scrollToEnd_;
};

// How far the content can still scroll up before its end meets the bottom
// of the viewport: content height - viewport height + content origin y.
double chatDistanceToEnd(const ScrollViewState& state);

// What a change of the scroll view's state asks for.
struct ChatScrollStateChange {
  // Set when, with the end within 10 points, the viewport got shorter,
  // narrower or wider, or the content grew under an unmoved list (by more
  // than a screen, or by any amount while `pending` is none): keep the end
  // in view at once, without animation.
  std::optional<ChatScrollOrder> order;
  // Whether the scroll-to-end button shows: more than 100 points from the
  // end, and the end not being kept in view by `order`.
  bool showScrollBottomButton = false;
};
ChatScrollStateChange chatScrollStateChange(const ScrollViewState& old, const ScrollViewState& now,
                                            const ChatScrollOrder& pending);

// The opacity of the chat header's background for the message list's frame
// in the scroll view: 0 at minY -10 and above, 1 at minY -30 and below
// (the bar clamps), linear between.
double chatHeaderOpacity(const Rect& listFrame);

}  // namespace tz
