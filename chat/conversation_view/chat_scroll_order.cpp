#include "chat/conversation_view/chat_scroll_order.h"

#include "dispatch/main_queue.h"
#include "dispatch/weak_guard.h"
#include "swiftui/view.h"

namespace tz {

void ChatScroller::setScrollOrder(ChatScrollOrder order) {
  if (order == order_) return;
  order_ = order;
  perform(order);
}

void ChatScroller::perform(const ChatScrollOrder& order) {
  if (order.isNone()) return;
  if (order.delay > 0) {
    MainQueue::shared().asyncAfter(
        order.delay, guardWeak(*this, [animated = order.animated](ChatScroller& self) {
          self.order_ = ChatScrollOrder::none();
          self.scroll(animated);
        }));
    return;
  }
  order_ = ChatScrollOrder::none();
  scroll(order.animated);
}

void ChatScroller::scroll(bool animated) {
  if (!scrollToEnd_) return;
  if (animated) {
    ui::withAnimation(ui::Animation::defaultAnimation(), scrollToEnd_);
  } else {
    scrollToEnd_();
  }
}

double chatDistanceToEnd(const ScrollViewState& state) { return state.distanceToEnd().height; }

ChatScrollStateChange chatScrollStateChange(const ScrollViewState& old, const ScrollViewState& now,
                                            const ChatScrollOrder& pending) {
  ChatScrollStateChange change;
  // A narrower or wider window wraps the messages anew, which moves the end.
  const bool resized = now.size.height < old.size.height || now.size.width != old.size.width;
  // So does content that grows under a list left at its end. Growth by more
  // than a screen is followed at once; smaller growth too, unless a scroll
  // to the end is on its way (the messages changed, and it animates).
  // A long answer's whole Markdown and its whole layout arrive so, with no
  // change of the messages.
  const double growth = now.contentSize.height - old.contentSize.height;
  const bool grew = growth > 0 && now.contentOffset == old.contentOffset &&
                    (growth > now.size.height || pending.isNone());
  if ((resized || grew) && chatDistanceToEnd(old) < 10) {
    change.order = ChatScrollOrder::scrollBottom(false, 0);
  }
  // While the end is brought back at once, the button would only flash.
  change.showScrollBottomButton = !change.order && chatDistanceToEnd(now) > 100;
  return change;
}

double chatHeaderOpacity(const Rect& listFrame) { return (listFrame.minY() + 10) / -20; }

}  // namespace tz
