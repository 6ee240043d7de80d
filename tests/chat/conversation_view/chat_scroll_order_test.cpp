/*
 * Checks ChatScroller, which turns scroll orders into calls of its scroll-to-end callback on the
 * main queue, and the pure rules chatScrollStateChange and chatDistanceToEnd, which compare an old
 * and a new ScrollViewState to decide whether the scroll-to-end button shows and whether to order
 * an immediate scroll to the bottom. The scroller cases run on the virtual clock of
 * MainQueueTestScope and read each scroll's time from that clock, so delays are checked by
 * advancing it. The rule cases feed hand-built states of a 390-point-wide list and inspect only
 * the returned change, plus the header opacity computed from the list's top.
 */
#include "chat/conversation_view/chat_scroll_order.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chat/conversation_view/chat_scene_view.h"
#include "dispatch/main_queue.h"

namespace tz::testing {
namespace {

// Each case gets its own queue scope and a fresh scroller whose callback stamps every scroll with
// the queue's clock.
class ChatScrollerTest : public ::testing::Test {
 protected:
  ChatScrollerTest() {
    // Recording now() when the callback fires shows when a delayed order ran: an order set at 0
    // with a delay of 0.05 is stamped 0.05, even if it is set again later.
    scroller->setScrollToEnd([this] { scrolls.push_back(MainQueue::shared().now()); });
  }

  // Declared before the scroller, so the queue scope exists when the scroller is built and is torn
  // down only after the scroller is destroyed.
  MainQueueTestScope queue_;
  // Held by shared_ptr so that one case can release it while a delayed order is still queued.
  std::shared_ptr<ChatScroller> scroller = std::make_shared<ChatScroller>();
  std::vector<double> scrolls;  // clock times of the scrolls
};

// With no animation and no delay, the scroll runs inside setScrollOrder at clock 0. The stored
// order goes back to none, so an equal order counts as new.
TEST_F(ChatScrollerTest, AnImmediateOrderScrollsAtOnceAndResetsItself) {
  scroller->setScrollOrder(ChatScrollOrder::scrollBottom(false, 0));
  EXPECT_EQ(scrolls, std::vector<double>{0});
  EXPECT_TRUE(scroller->scrollOrder().isNone());

  // Reset, the same order is new again.
  scroller->setScrollOrder(ChatScrollOrder::scrollBottom(false, 0));
  EXPECT_EQ(scrolls.size(), 2u);
}

TEST_F(ChatScrollerTest, EqualDelayedOrdersCoalesceWhileTheyWait) {
  const ChatScrollOrder order = ChatScrollOrder::scrollBottom(true, 0.05);
  scroller->setScrollOrder(order);
  MainQueue::shared().advance(0.02);
  scroller->setScrollOrder(order);
  scroller->setScrollOrder(order);
  EXPECT_TRUE(scrolls.empty());
  EXPECT_EQ(scroller->scrollOrder(), order) << "pending until its delay has passed";

  // The clock moves from 0.02 to 0.12, past the first deadline of 0.05. The single scroll is
  // stamped 0.05, so the two repeats at 0.02 neither restarted the wait nor queued a second
  // scroll.
  MainQueue::shared().advance(0.1);
  ASSERT_EQ(scrolls.size(), 1u) << "one scroll for three equal orders";
  EXPECT_DOUBLE_EQ(scrolls[0], 0.05);
  EXPECT_TRUE(scroller->scrollOrder().isNone());

  // Set at 0.12 with a delay of 0.05, it fires at 0.17, inside the advance.
  scroller->setScrollOrder(order);
  MainQueue::shared().advance(0.05);
  EXPECT_EQ(scrolls.size(), 2u) << "after the reset the same order scrolls again";
}

// Unequal orders do not cancel each other. The immediate one fires at 0, and the delayed ones keep
// their own deadlines, 0.05 and then 0.1, in deadline order.
TEST_F(ChatScrollerTest, ADifferentOrderIsHandledOnItsOwn) {
  scroller->setScrollOrder(ChatScrollOrder::scrollBottom(true, 0.1));
  scroller->setScrollOrder(ChatScrollOrder::scrollBottom(true, 0.05));
  scroller->setScrollOrder(ChatScrollOrder::scrollBottom(false, 0));
  EXPECT_EQ(scrolls, std::vector<double>{0});
  MainQueue::shared().advance(0.2);
  EXPECT_EQ(scrolls, (std::vector<double>{0, 0.05, 0.1}));
}

TEST_F(ChatScrollerTest, ADelayedOrderOutlivingItsViewDoesNothing) {
  scroller->setScrollOrder(ChatScrollOrder::scrollBottom(true, 0.05));
  scroller.reset();
  MainQueue::shared().advance(0.1);
  EXPECT_TRUE(scrolls.empty());
}

// The origin at the end is viewport minus content, for example 700 - 2000 = -1300; 0 is the top.
ScrollViewState scrollState(double viewport, double content, double originY) {
  return ScrollViewState{{390, viewport}, {390, content}, {0, originY}};
}

// The distance to the end is origin minus (viewport minus content): at -1000 it is 300. The button
// needs more than 100, so at -1200 (exactly 100) it stays hidden, at -1199.5 (100.5) it shows, and
// at -1350, past the end by 50, it stays hidden.
TEST(ChatScrollRulesTest, TheButtonShowsFromMoreThanAHundredPointsAboveTheEnd) {
  struct Case {
    double originY;
    bool shown;
  };
  // 2,000 points of content in a 700-point viewport: the end is at -1,300.
  for (const Case& c : {Case{-1300, false}, Case{-1200, false}, Case{-1199.5, true}, Case{0, true},
                        Case{-1350, false}}) {
    const ChatScrollStateChange change = chatScrollStateChange(
        scrollState(700, 2000, -1300), scrollState(700, 2000, c.originY), ChatScrollOrder::none());
    EXPECT_EQ(change.showScrollBottomButton, c.shown) << "origin " << c.originY;
    EXPECT_FALSE(change.order) << "the viewport kept its height";
  }
  EXPECT_DOUBLE_EQ(chatDistanceToEnd(scrollState(700, 2000, -1000)), 300);
}

// The end is kept only when the old distance was under 10 points: at -1291 (9) it is kept, at
// -1290 (10) it is not. A viewport of the same height or a taller one orders nothing.
TEST(ChatScrollRulesTest, AShrinkingViewportKeepsTheEndInViewOnlyWhenItWasThere) {
  struct Case {
    double oldOriginY;
    double newViewport;
    bool keepsEnd;
  };
  // Old viewport 700 over 2,000 points; at the end the origin is -1,300.
  for (const Case& c : {Case{-1300, 400, true}, Case{-1291, 400, true}, Case{-1290, 400, false},
                        Case{-1300, 700, false}, Case{-1300, 800, false}}) {
    const ChatScrollStateChange change = chatScrollStateChange(
        scrollState(700, 2000, c.oldOriginY), scrollState(c.newViewport, 2000, c.oldOriginY),
        ChatScrollOrder::none());
    EXPECT_EQ(change.order.has_value(), c.keepsEnd)
        << "from " << c.oldOriginY << " to a viewport of " << c.newViewport;
    if (change.order) {
      EXPECT_EQ(*change.order, ChatScrollOrder::scrollBottom(false, 0));
    }
  }
}

// A change of width, with the content rewrapped, orders the scroll when the list was at the end. A
// gain in height alone, at the same width, does not.
TEST(ChatScrollRulesTest, AWindowOfAnotherWidthKeepsTheEndInViewOnlyWhenItWasThere) {
  struct Case {
    const char* what;
    double oldOriginY;
    Size newViewport;
    double newContent;  // the messages wrapped at the new width
    bool keepsEnd;
  };
  // Old viewport 390 x 700 over 2,000 points; at the end the origin is -1,300.
  const Case cases[] = {
      {"narrower and taller, at the end", -1300, {280, 800}, 2600, true},
      {"wider, at the end", -1300, {700, 700}, 1500, true},
      {"narrower, away from the end", -1000, {280, 700}, 2600, false},
      {"only taller, at the end", -1300, {390, 800}, 2000, false},
  };
  for (const Case& c : cases) {
    const ChatScrollStateChange change = chatScrollStateChange(
        scrollState(700, 2000, c.oldOriginY),
        ScrollViewState{c.newViewport, {c.newViewport.width, c.newContent}, {0, c.oldOriginY}},
        ChatScrollOrder::none());
    EXPECT_EQ(change.order.has_value(), c.keepsEnd) << c.what;
    if (change.order) {
      EXPECT_EQ(*change.order, ChatScrollOrder::scrollBottom(false, 0)) << c.what;
    }
  }
}

TEST(ChatScrollRulesTest, GrowingContentKeepsTheEndInViewOnlyWhenItWasThere) {
  struct Case {
    const char* what;
    double oldOriginY;
    double newOriginY;
    double newContent;
    ChatScrollOrder pending;
    bool keepsEnd;
  };
  const ChatScrollOrder none = ChatScrollOrder::none();
  // The scroll that a change of the messages orders.
  const ChatScrollOrder ordered = ChatScrollOrder::scrollBottom(true, 0.05);
  // 2,000 points of content in a 700-point viewport: the end is at -1,300.
  const Case cases[] = {
      {"grown by screens, at the end", -1300, -1300, 9000, none, true},
      {"grown by screens, at the end, a scroll on its way", -1300, -1300, 9000, ordered, true},
      {"grown by screens, away from the end", -1000, -1000, 9000, none, false},
      {"grown by a line, at the end", -1300, -1300, 2019, none, true},
      {"grown by a line, within 10 points of the end", -1291, -1291, 2019, none, true},
      {"grown by a line, at the end, a scroll on its way", -1300, -1300, 2019, ordered, false},
      {"grown by a line, away from the end", -1290, -1290, 2019, none, false},
      {"the same, at the end", -1300, -1300, 2000, none, false},
      {"shrunk, at the end", -1300, -1300, 1900, none, false},
      {"grown by screens while scrolled to the top", -1300, 0, 9000, none, false},
  };
  // The scroll is ordered when the list was within 10 points of the end and the content grew.
  // There are two exceptions. A 19-point growth with an animated order already pending orders
  // nothing more, while growth by screens orders even then. A new origin of 0 at the top orders
  // nothing.
  for (const Case& c : cases) {
    const ChatScrollStateChange change =
        chatScrollStateChange(scrollState(700, 2000, c.oldOriginY),
                              scrollState(700, c.newContent, c.newOriginY), c.pending);
    EXPECT_EQ(change.order.has_value(), c.keepsEnd) << c.what;
    if (change.order) {
      EXPECT_EQ(*change.order, ChatScrollOrder::scrollBottom(false, 0)) << c.what;
    }
    // Brought back to the end at once, the list does not flash the button.
    const bool farFromEnd = chatDistanceToEnd(scrollState(700, c.newContent, c.newOriginY)) > 100;
    EXPECT_EQ(change.showScrollBottomButton, farFromEnd && !c.keepsEnd) << c.what;
  }
}

// The expected values fit (-minY - 10) / 20, with no clamping: minY 20 gives -1.5, -10 gives 0,
// -30 gives 1 and -130 gives 6.
TEST(ChatScrollRulesTest, HeaderOpacityFollowsTheListTop) {
  struct Case {
    double minY;
    double opacity;
  };
  for (const Case& c :
       {Case{20, -1.5}, Case{-10, 0}, Case{-20, 0.5}, Case{-30, 1}, Case{-130, 6}}) {
    EXPECT_DOUBLE_EQ(ChatSceneView::headerOpacity(Rect(0, c.minY, 390, 900)), c.opacity)
        << "minY " << c.minY;
  }
}

}  // namespace
}  // namespace tz::testing
