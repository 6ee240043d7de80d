/*
 * Checks view lifecycle hooks: appear and disappear callbacks as a conditional subtree or the
 * whole screen comes and goes, a state-guarded first-appearance action, `onChange` reporting old
 * and new values, `onReceive` subscriptions living as long as their view, sheets and alerts
 * presented as extra layers, and `ScrollViewReader` scrolling to identities. Each test declares a
 * local `Screen` whose closures share a log or flag through `shared_ptr`, so the test can read or
 * change them after the view is copied into the graph. Tests drive the graph with `update`,
 * `setAppeared` or `TouchDriver` taps, then drain or advance the main queue before checking
 * results.
 */
#include <memory>
#include <string>
#include <vector>

#include "combine/subject.h"
#include "swiftui/inspection.h"
#include "test_support.h"

namespace tz::ui {
namespace {

using testing::require;

class LifecycleTest : public testing::UiTest {};

TEST_F(LifecycleTest, AppearAndDisappearFollowTheTreeAndTheScreen) {
  // `body` reads `*shown` each time it is evaluated, so flipping it and calling `update` adds or
  // removes the "maybe" subtree.
  auto log = std::make_shared<std::vector<std::string>>();
  auto shown = std::make_shared<bool>(true);
  struct Screen {
    std::shared_ptr<std::vector<std::string>> log;
    std::shared_ptr<bool> shown;
    View body(Context&) const {
      auto sink = log;
      return VStack({Text("always").onAppear([sink] { sink->push_back("appear always"); }),
                     If(*shown, Text("maybe")
                                    .onAppear([sink] { sink->push_back("appear maybe"); })
                                    .onDisappear([sink] { sink->push_back("disappear maybe"); }))});
    }
  };
  ViewGraph graph(Screen{log, shown});
  EXPECT_EQ(*log, (std::vector<std::string>{"appear always", "appear maybe"}));
  graph.update();
  EXPECT_EQ(log->size(), 2u) << "an update is not an appearance";
  *shown = false;
  graph.update();
  EXPECT_EQ(log->back(), "disappear maybe");
  *shown = true;
  graph.update();
  EXPECT_EQ(log->back(), "appear maybe");
  log->clear();
  // Only "maybe" has an `onDisappear`, so hiding the screen logs just one entry. Appearing again
  // is checked only after draining the main queue.
  graph.setAppeared(false);
  EXPECT_EQ(*log, std::vector<std::string>{"disappear maybe"});
  graph.setAppeared(true);
  drain();
  EXPECT_EQ(*log, (std::vector<std::string>{"disappear maybe", "appear always", "appear maybe"}));
}

// The first-appearance pattern: a state flag set before the action runs.
TEST_F(LifecycleTest, StateKeptWhileOffScreenRunsAFirstAppearanceActionOnce) {
  auto calls = std::make_shared<int>(0);
  struct Screen {
    std::shared_ptr<int> calls;
    View body(Context& context) const {
      // The flag lives in view state, which survives the screen hiding and showing. It is set
      // before the count is incremented, so the later appearances return early and the count ends
      // at 1 after three appearances.
      auto appeared = context.state(false);
      auto count = calls;
      return Text("x").onAppear([appeared, count] {
        if (*appeared) return;
        appeared.set(true);
        ++*count;
      });
    }
  };
  ViewGraph graph(Screen{calls});
  graph.setAppeared(false);
  graph.setAppeared(true);
  drain();
  graph.setAppeared(false);
  graph.setAppeared(true);
  drain();
  EXPECT_EQ(*calls, 1);
}

TEST_F(LifecycleTest, OnChangeGetsOldAndNewAfterTheUpdate) {
  struct Screen {
    std::shared_ptr<std::vector<std::string>> log;
    View body(Context& context) const {
      // Both `onChange` hooks watch the same value. The log shows them running in the order they
      // are attached, once per change, and never for the initial value 1.
      auto value = context.state(1);
      auto sink = log;
      return Button("next", [value] { value.set(*value + 1); })
          .accessibilityIdentifier("next")
          .onChange(*value,
                    [sink](const int& old, const int& now) {
                      sink->push_back(std::to_string(old) + "->" + std::to_string(now));
                    })
          .onChange(*value,
                    [sink](const int& now) { sink->push_back("now " + std::to_string(now)); });
    }
  };
  auto log = std::make_shared<std::vector<std::string>>();
  ViewGraph graph(Screen{log});
  EXPECT_TRUE(log->empty()) << "no call for the first value";
  TouchDriver driver(graph);
  driver.tap(require(findIdentifier(graph, "next"), "next"));
  driver.tap(require(findIdentifier(graph, "next"), "next"));
  EXPECT_EQ(*log, (std::vector<std::string>{"1->2", "now 2", "2->3", "now 3"}));
}

TEST_F(LifecycleTest, OnReceiveDeliversWhileTheViewLives) {
  // The subject stays in the test and the screen holds only its publisher, so `subscriberCount`
  // shows how many live subscriptions the view holds.
  PassthroughSubject<std::string> messages;
  auto shown = std::make_shared<bool>(true);
  struct Screen {
    Publisher<std::string> messages;
    std::shared_ptr<bool> shown;
    View body(Context& context) const {
      auto last = context.state(std::string("none"));
      return VStack({Text(*last),
                     If(*shown, Text("listener").onReceive(messages, [last](const std::string& m) {
                       last.set(m);
                     }))});
    }
  };
  ViewGraph graph(Screen{messages.publisher(), shown});
  EXPECT_EQ(messages.subscriberCount(), 1u);
  graph.update();
  EXPECT_EQ(messages.subscriberCount(), 1u) << "one subscription for the view's life";
  // Delivery reaches the state only once the queue is drained.
  messages.send("hello");
  drain();
  EXPECT_NE(findText(graph, "hello"), nullptr);
  *shown = false;
  // Hiding the listener ends its subscription, taking the count from 1 to 0.
  graph.update();
  EXPECT_EQ(messages.subscriberCount(), 0u);
}

TEST_F(LifecycleTest, SheetsAndAlertsArePresentedOverTheScreen) {
  struct Screen {
    std::shared_ptr<std::vector<std::string>> log;
    View body(Context& context) const {
      auto sheet = context.state(false);
      auto alert = context.state(false);
      auto sink = log;
      struct SheetBody {
        View body(Context& context) const {
          // `Close` calls the environment's `dismiss`, which closes the sheet from inside it.
          auto dismiss = context.environment().dismiss;
          return VStack(
              {Text("In the sheet"), Button("Close", dismiss).accessibilityIdentifier("close")});
        }
      };
      return VStack({Button("Open", [sheet] { sheet.set(true); }).accessibilityIdentifier("open"),
                     Button("Ask", [alert] { alert.set(true); }).accessibilityIdentifier("ask")})
          .sheet(
              sheet.binding(), [] { return View(SheetBody{}); },
              [sink] { sink->push_back("sheet dismissed"); })
          .alert("Delete?", alert.binding(),
                 {AlertButton{"Cancel", AlertButton::Role::cancel,
                              [sink] { sink->push_back("cancel"); }},
                  AlertButton{"Delete", AlertButton::Role::destructive,
                              [sink] { sink->push_back("delete"); }}},
                 "It cannot be undone.");
    }
  };
  auto log = std::make_shared<std::vector<std::string>>();
  ViewGraph graph(Screen{log});
  TouchDriver driver(graph);
  driver.tap(require(findIdentifier(graph, "open"), "open"));
  // Advancing half a second lets the sheet finish moving in before its frame is checked.
  MainQueue::shared().advance(0.5);
  ASSERT_EQ(graph.layers().size(), 2u);
  EXPECT_EQ(graph.layers()[1]->frame.minY(), 47 + 10)
      << "a sheet leaves a strip of the screen above it";
  // The sheet takes the touches: the screen below is out of reach.
  const Node* hit = graph.hitTest(require(findIdentifier(graph, "ask"), "ask").frame.center());
  ASSERT_NE(hit, nullptr);
  // Walking up the parents shows which layer the hit belongs to.
  const Node* root = hit;
  while (root->parent) root = root->parent;
  EXPECT_EQ(root, graph.layers()[1].get());
  driver.tap(require(findIdentifier(graph, "close"), "close"));
  // The dismiss callback runs synchronously on the tap, with no drain needed.
  EXPECT_EQ(*log, std::vector<std::string>{"sheet dismissed"});
  // The sheet moves down and out on the clock; the screen takes touches at once.
  ASSERT_EQ(graph.layers().size(), 2u);
  const Node& leaving = *graph.layers()[1];
  // The model frame is already off-screen at 844, while the presented frame is still above it. The
  // layer stays until the animation clock passes, then is removed.
  EXPECT_EQ(leaving.frame.minY(), 844);
  EXPECT_LT(leaving.presentationFrame(MainQueue::shared().now()).minY(), 844);
  const Node* onScreen = graph.hitTest(require(findIdentifier(graph, "ask"), "ask").frame.center());
  ASSERT_NE(onScreen, nullptr);
  while (onScreen->parent) onScreen = onScreen->parent;
  EXPECT_EQ(onScreen, graph.layers()[0].get());
  MainQueue::shared().advance(0.5);
  EXPECT_EQ(graph.layers().size(), 1u);

  driver.tap(require(findIdentifier(graph, "ask"), "ask"));
  ASSERT_EQ(graph.layers().size(), 2u);
  EXPECT_NE(findText(graph, "It cannot be undone."), nullptr);
  // The alert fills the 763-point area below y = 47. Tapping Delete removes its layer at once and
  // runs the Delete action.
  EXPECT_EQ(require(findIdentifier(graph, "alert"), "alert").frame, Rect(0, 47, 390, 763));
  driver.tap(require(findIdentifier(graph, "alert-button-Delete"), "delete"));
  EXPECT_EQ(graph.layers().size(), 1u);
  EXPECT_EQ(log->back(), "delete");
}

TEST_F(LifecycleTest, ScrollViewReaderScrollsToAnIdentity) {
  struct Screen {
    View body(Context&) const {
      return ScrollViewReader([](ScrollViewProxy proxy) {
        // Rows are keyed by the integers 0 to 29. The top button passes the string "0", and the
        // test expects it to reach row 0.
        std::vector<int> rows(30);
        for (int i = 0; i < 30; ++i) rows[i] = i;
        return VStack(
            0, {Button("bottom", [proxy] { proxy.scrollTo(29, UnitPoint::bottom()); })
                    .accessibilityIdentifier("bottom"),
                Button("show 15", [proxy] { proxy.scrollTo(15); }).accessibilityIdentifier("show"),
                Button("top", [proxy] { proxy.scrollTo("0", UnitPoint::top()); })
                    .accessibilityIdentifier("top"),
                ScrollView(
                    VStack(0, {ForEach(
                                  rows, [](int i) { return i; },
                                  [](int i) {
                                    return Text("row " + std::to_string(i)).frame(std::nullopt, 40);
                                  })}))
                    .accessibilityIdentifier("scroll")});
      });
    }
  };
  ViewGraph graph(Screen{}, {200, 300}, {});
  TouchDriver driver(graph);
  const Rect viewport = require(findIdentifier(graph, "scroll"), "scroll").frame;
  // The scroll view starts below the three buttons and is 249 points high.
  EXPECT_EQ(viewport, Rect(0, 51, 200, 249));
  driver.tap(require(findIdentifier(graph, "bottom"), "bottom"));
  // Text sits inside a 40-high frame node, so the row's edge is read from that ancestor.
  EXPECT_DOUBLE_EQ(ancestorOfType(require(findText(graph, "row 29"), "row"), "frame")->frame.maxY(),
                   viewport.maxY());
  driver.tap(require(findIdentifier(graph, "top"), "top"));
  EXPECT_DOUBLE_EQ(ancestorOfType(require(findText(graph, "row 0"), "row"), "frame")->frame.minY(),
                   viewport.minY());
  // Without an anchor it moves as little as shows the row: row 15 ends at the bottom edge.
  driver.tap(require(findIdentifier(graph, "show"), "show"));
  EXPECT_DOUBLE_EQ(ancestorOfType(require(findText(graph, "row 15"), "row"), "frame")->frame.maxY(),
                   viewport.maxY());
  driver.tap(require(findIdentifier(graph, "show"), "show"));
  EXPECT_DOUBLE_EQ(ancestorOfType(require(findText(graph, "row 15"), "row"), "frame")->frame.maxY(),
                   viewport.maxY())
      << "already visible: no move";
}

}  // namespace
}  // namespace tz::ui
