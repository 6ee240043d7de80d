/*
 * Tests HomeScene by giving it screen factories that build named FakeScreens and keep the
 * callbacks the scene hands in, so a test drives navigation by calling those callbacks itself.
 * TabAnalytics records each event as text together with the tab shown at the moment of logging. It
 * reads that tab through a weak pointer to the scene, which shows whether an event is logged
 * before or after a switch. The stack and shownTab helpers identify screens by name.
 * finishTransitions lets queued transition work fall due and then settles, so a push or pop has
 * finished before the test checks the navigator.
 */
#include "shell/home/home_scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/user_defaults.h"
#include "home_test_support.h"
#include "uikit/touch_driver.h"

namespace tz {
namespace {

// A screen that says what it is.
class FakeScreen : public UIViewController {
 public:
  // The name is how stack, shownTab and the analytics suffix identify a screen, so each factory
  // gives a distinct one.
  explicit FakeScreen(std::string name) : name(std::move(name)) {}
  std::string name;
  // Counts viewDidAppear calls; the scan-chat test uses it to check that the tab appears exactly
  // once more after a chat is popped.
  int appearances = 0;
  void viewDidAppear(bool animated) override {
    // The base implementation runs first, so the base class's own appearance handling is kept.
    UIViewController::viewDidAppear(animated);
    ++appearances;
  }
};

// Keeps every event with the tab shown when it was logged.
class TabAnalytics : public Analytics {
 public:
  // In-memory defaults with no extra setup, so nothing logged in one test is stored for the next.
  TabAnalytics() : Analytics(UserDefaults::inMemory(), {}) {}
  void log(const AnalyticsEvent& event) override {
    const auto* plain = event.asPlain();
    // Non-plain events are recorded as "error", so a test expecting exact event texts fails on
    // them.
    std::string text = plain ? plain->name : "error";
    if (plain) {
      // For example, an event named "Home Tab Selected" with Value=settings becomes "Home Tab
      // Selected Value=settings".
      for (const auto& [key, value] : plain->params) text += " " + key + "=" + value;
    }
    // The suffix is added only when shownTab is set; makeScene sets it, giving texts such as "...
    // while scan tab".
    if (shownTab) text += " while " + shownTab();
    events.push_back(text);
  }
  std::function<std::string()> shownTab;
  std::vector<std::string> events;
};

class HomeSceneTest : public testing::HomeTest {
 protected:
  // With no start tab the remote settings keep their default; the first test shows that this opens
  // the scan tab.
  std::shared_ptr<HomeScene> makeScene(std::optional<HomeTab> startTab = std::nullopt) {
    RemoteSettings remote;
    if (startTab) remote.startTab = *startTab;
    HomeScreens screens;
    // Each factory stores the callback it receives in a fixture member for the test to call later;
    // building the screen again overwrites the stored callback.
    screens.chatTab = [this](std::function<void()> onHistoryOpen) {
      openHistory_ = std::move(onHistoryOpen);
      return make("chat tab");
    };
    screens.scanTab = [this](std::function<void(Chat)> onChatStart) {
      startChat_ = std::move(onChatStart);
      return make("scan tab");
    };
    screens.settingsTab = [this] { return make("settings tab"); };
    screens.history = [this](std::function<void(Chat)> onSelect, std::function<void()> onClose) {
      selectChat_ = std::move(onSelect);
      closeHistory_ = std::move(onClose);
      return make("history");
    };
    screens.chat = [this](Chat chat, std::function<void()> onClose) {
      closeChat_ = std::move(onClose);
      // The screen is named after the chat id, so chatWithId("saved") yields "chat saved".
      return make("chat " + chat.meta.id);
    };
    auto scene = std::make_shared<HomeScene>(
        std::move(screens),
        HomeSceneServices{analytics_, RemoteSettingsClient<RemoteSettings>::constant(remote)});
    // The analytics object belongs to the fixture, so the lambda holds only a weak pointer; a
    // strong one would keep the scene alive, and the last test needs the scene destroyed when its
    // scope ends.
    std::weak_ptr<HomeScene> weak = scene;
    analytics_->shownTab = [weak]() -> std::string {
      auto home = weak.lock();
      auto shown = home ? home->tabsController()->showedController() : nullptr;
      // The static cast relies on every tab factory here returning a FakeScreen; "nothing" covers
      // a dead scene or no shown tab.
      return shown ? std::static_pointer_cast<FakeScreen>(shown)->name : "nothing";
    };
    return scene;
  }

  // made_ holds a strong reference to every screen built, so a test that checks whether a screen
  // was released must first drop its entry here.
  std::shared_ptr<FakeScreen> make(std::string name) {
    auto screen = std::make_shared<FakeScreen>(std::move(name));
    made_.push_back(screen);
    return screen;
  }

  // The names of the navigator's screens, bottom first ("tabs" for the container).
  static std::vector<std::string> stack(const HomeScene& scene) {
    std::vector<std::string> names;
    for (const auto& controller : scene.navigator()->viewControllers()) {
      // The tabs container is not a FakeScreen, so the dynamic cast fails and it is listed as
      // "tabs".
      auto screen = std::dynamic_pointer_cast<FakeScreen>(controller);
      names.push_back(screen ? screen->name : "tabs");
    }
    return names;
  }

  std::string shownTab(HomeScene& scene) {
    auto shown = scene.tabsController()->showedController();
    return shown ? std::static_pointer_cast<FakeScreen>(shown)->name : "nothing";
  }

  void finishTransitions() {
    // One second of virtual time lets the transition's scheduled work fall due; settle then runs
    // layout and any work that follows.
    MainQueue::shared().advance(1);
    settle();
  }

  std::shared_ptr<TabAnalytics> analytics_ = std::make_shared<TabAnalytics>();
  std::vector<std::shared_ptr<FakeScreen>> made_;
  std::function<void()> openHistory_, closeHistory_, closeChat_;
  std::function<void(Chat)> startChat_, selectChat_;
};

Chat chatWithId(std::string id) {
  Chat chat;
  chat.meta.id = std::move(id);
  return chat;
}

TEST_F(HomeSceneTest, OpensOnTheRemoteStartTabWithoutAnEvent) {
  struct Case {
    std::optional<HomeTab> startTab;
    std::string shown;
    int selected;
    std::vector<std::string> assertions;
  };
  // The unknown art tab falls back to index 0 and records one soft assertion; the other cases
  // select their own tab with no assertion.
  const Case cases[] = {
      {std::nullopt, "scan tab", 1, {}},
      {HomeTab::settings, "settings tab", 2, {}},
      {HomeTab::chat, "chat tab", 0, {}},
      {HomeTab::art, "chat tab", 0, {"[Assertion]: Failed To Select Tab With Id"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    // Tracker and events are cleared so each case sees only what its own scene produced.
    tracker_.clear();
    analytics_->events.clear();
    auto scene = makeScene(c.startTab);
    showInKeyWindow(scene);
    auto tabs = scene->tabsController();
    EXPECT_EQ(shownTab(*scene), c.shown);
    EXPECT_EQ(tabs->selectedIndex(), c.selected);
    // The bar item at selectedIndex must also show as selected, so the controller and the bar
    // agree.
    EXPECT_EQ(tabs->tabBarView()->items()[static_cast<std::size_t>(c.selected)]->state(),
              TabBarItemState::selected);
    EXPECT_EQ(tracker_.domains(), c.assertions);
    if (!c.assertions.empty()) {
      EXPECT_EQ(tracker_.errors()[0].userInfo().at("message"), "unknown tab id: art");
    }
    // Opening on the start tab is not a user selection, so no event is expected.
    EXPECT_TRUE(analytics_->events.empty());
    EXPECT_EQ(stack(*scene), std::vector<std::string>{"tabs"});
    EXPECT_TRUE(scene->navigator()->isNavigationBarHidden());
    EXPECT_FALSE(scene->navigator()->swipeToPopEnabled);
    // The bar is 60 high, and the shown tab's bottom safe-area inset matches it so tab content
    // ends above the bar.
    EXPECT_EQ(tabs->tabBarView()->height(), 60);
    EXPECT_EQ(tabs->showedController()->additionalSafeAreaInsets().bottom, 60);
  }
}

TEST_F(HomeSceneTest, TappingAnotherTabLogsItBeforeTheSwitchAndReselectingLogsNothing) {
  auto scene = makeScene();
  showInKeyWindow(scene);
  TouchDriver driver(window_);
  auto items = scene->tabsController()->tabBarView()->items();

  // Tapping the tab that is already shown must not log.
  driver.tap(items[1]);  // the scan tab is already shown
  EXPECT_TRUE(analytics_->events.empty());
  driver.tap(items[2]);
  driver.tap(items[0]);
  // The second tap on the chat tab is a reselection and adds no event.
  driver.tap(items[0]);
  // Each event names the tab shown while it was logged, the one being left, which proves that
  // logging comes before the switch.
  EXPECT_EQ(analytics_->events,
            (std::vector<std::string>{"Home Tab Selected Value=settings while scan tab",
                                      "Home Tab Selected Value=chat while settings tab"}));
  EXPECT_EQ(shownTab(*scene), "chat tab");
  EXPECT_EQ(items[0]->state(), TabBarItemState::selected);
  EXPECT_EQ(items[1]->state(), TabBarItemState::normal);
}

TEST_F(HomeSceneTest, HistoryAndChatArePushedOverTheTabsAndClosedOneByOne) {
  auto scene = makeScene(HomeTab::chat);
  showInKeyWindow(scene);
  // Switching to settings first shows that closing history returns to whichever tab was
  // underneath, not to the start tab.
  TouchDriver(window_).tap(scene->tabsController()->tabBarView()->items()[2]);

  openHistory_();
  finishTransitions();
  EXPECT_EQ(stack(*scene), (std::vector<std::string>{"tabs", "history"}));
  selectChat_(chatWithId("saved"));
  finishTransitions();
  EXPECT_EQ(stack(*scene), (std::vector<std::string>{"tabs", "history", "chat saved"}));
  // The pushed chat's view must clip to its bounds.
  EXPECT_TRUE(scene->navigator()->topViewController()->view()->clipsToBounds());

  closeChat_();
  finishTransitions();
  EXPECT_EQ(stack(*scene), (std::vector<std::string>{"tabs", "history"}));
  closeHistory_();
  finishTransitions();
  EXPECT_EQ(stack(*scene), std::vector<std::string>{"tabs"});
  EXPECT_EQ(shownTab(*scene), "settings tab");

  // Pushed screens are released when popped; the tab screens live on.
  std::vector<std::weak_ptr<FakeScreen>> pushed;
  for (const auto& screen : made_) {
    if (screen->name == "history" || screen->name == "chat saved") pushed.push_back(screen);
  }
  // Every screen without "tab" in its name is dropped, so after this only the weak pointers in
  // pushed can keep history or chat alive.
  made_.erase(
      std::remove_if(made_.begin(), made_.end(),
                     [](const auto& s) { return s->name.find("tab") == std::string::npos; }),
      made_.end());
  // Both popped screens have been destroyed, so the navigator kept no references to them.
  for (const auto& weak : pushed) EXPECT_EQ(weak.lock(), nullptr);
  // Three screens remain: the chat, scan and settings tabs.
  EXPECT_EQ(made_.size(), 3u);
}

TEST_F(HomeSceneTest, AScanChatGoesOverTheScanTabAndClosingShowsTheScanTabAgain) {
  auto scene = makeScene();
  showInKeyWindow(scene);
  // The scan tab is taken before the push so its appearance count can be compared after the pop.
  auto scanTab = std::static_pointer_cast<FakeScreen>(scene->tabsController()->showedController());
  const int appearances = scanTab->appearances;
  startChat_(chatWithId("scanned"));
  finishTransitions();
  EXPECT_EQ(stack(*scene), (std::vector<std::string>{"tabs", "chat scanned"}));
  closeChat_();
  finishTransitions();
  EXPECT_EQ(stack(*scene), std::vector<std::string>{"tabs"});
  EXPECT_EQ(shownTab(*scene), "scan tab");
  // Popping the chat makes the tab underneath appear again exactly once.
  EXPECT_EQ(scanTab->appearances, appearances + 1);
}

TEST_F(HomeSceneTest, ClosuresDoNothingOnceTheSceneIsGone) {
  {
    auto scene = makeScene();
    // Loading the view builds the tab screens, which stores openHistory_ and startChat_; the scope
    // ending then destroys the scene.
    scene->loadViewIfNeeded();
  }
  openHistory_();
  startChat_(chatWithId("late"));
  // Calling the stored callbacks after the scene is gone built no history or chat screen.
  for (const auto& screen : made_) {
    EXPECT_TRUE(screen->name.find("tab") != std::string::npos) << screen->name;
  }
}

}  // namespace
}  // namespace tz
