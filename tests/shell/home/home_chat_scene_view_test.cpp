/*
 * Tests the home chat screen over a temporary data folder: first launch, a stored home chat id
 * with no file, opening the history, the header buttons, restarting, and layout at several window
 * sizes. `startHistory` opens the store over a defaults file in that folder with a clock that
 * ticks up by one each time it is read. `makeView` wires the view's services and its history
 * callback so that analytics event names and callback calls land, in order, in the one shared
 * `log_`. The model factory also keeps each model it makes in `model_`, so tests read the chat the
 * screen shows. `show` and `settleFiles` run file work and the main queue until both are done.
 */
#include "shell/home/home_chat_scene_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/analytics/analytics.h"
#include "foundation/data_root.h"
#include "foundation/user_defaults.h"
#include "foundation/uuid.h"
#include "home_test_support.h"
#include "render/window_host.h"
#include "swiftui/hosting_controller.h"
#include "swiftui/inspection.h"
#include "temporary_folder.h"
#include "uikit/alert_controller.h"
#include "uikit/screen.h"
#include "utils/core/environment.h"

namespace tz {
namespace {

// Names of the plain events, in order, with what the test noted between them.
class NamedAnalytics : public Analytics {
 public:
  // The base gets in-memory defaults and no drains, so events go nowhere but the log.
  explicit NamedAnalytics(std::shared_ptr<std::vector<std::string>> log)
      : Analytics(UserDefaults::inMemory(), {}), log_(std::move(log)) {}
  // Only plain events are recorded, by name; any other kind is ignored.
  void log(const AnalyticsEvent& event) override {
    if (const auto* plain = event.asPlain()) log_->push_back(plain->name);
  }

 private:
  std::shared_ptr<std::vector<std::string>> log_;
};

class HomeChatSceneViewTest : public testing::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    setDataRootOverride(root_.path());
  }
  void TearDown() override {
    // `history_` exists only once `startHistory` has run.
    if (history_) history_->waitForFileWork();
    HomeTest::TearDown();
    setDataRootOverride(std::nullopt);
  }

  // The history store over this test's data folder, read afresh.
  void startHistory() {
    // Defaults live in a file in the folder, so a `UserDefaults` opened on the same path, or a
    // later `startHistory`, sees values written earlier.
    defaults_ = std::make_shared<UserDefaults>(root_.path() / "defaults.json");
    ChatHistory::Services historyServices;
    historyServices.files = Files::live();
    historyServices.defaults = defaults_;
    // Each read moves the clock one on, 101, 102 and so on, so the store's dates differ; `clock_`
    // is never reset, so it keeps counting across passes within a test.
    historyServices.date = [this] { return Date::fromReferenceDate(clock_ += 1); };
    history_ = std::make_shared<ChatHistory>(FilePath::chatMetas(), historyServices);
  }

  HomeChatSceneView makeView() {
    HomeChatSceneView view;
    // The callback writes into the same log as the analytics, so the test can check which came
    // first.
    view.onHistoryOpen = [log = log_] { log->push_back("onHistoryOpen"); };
    auto screen = std::make_shared<ChatScreenServices>();
    screen->analytics = analytics_;
    screen->history = history_;
    screen->viewModel.analytics = analytics_;
    screen->viewModel.history = history_;
    view.services = HomeChatServices{
        analytics_, history_,
        [this, screen] {
          model_ = ChatViewModel::make(Chat::make([] { return Date::now(); }), screen->viewModel);
          return model_;
        },
        screen};
    return view;
  }

  // Shows the screen in a window and lets the first load finish.
  void show(const HomeChatSceneView& view) {
    showInKeyWindow(std::make_shared<UIHostingController>(ui::View(view)));
    settleFiles();
  }

  // Until the store's file work has posted its results and the main queue
  // has nothing left to run (a result may start more work).
  void settleFiles() {
    // A posted result may queue more work, e.g. a finished load that starts a save, so the loop
    // repeats until `runUntilIdle` reports that it ran nothing.
    do {
      settle();
      history_->waitForFileWork();
    } while (MainQueue::shared().runUntilIdle() > 0);
  }

  // Null when nothing is presented over the root or when what is presented is not an alert.
  std::shared_ptr<UIAlertController> presentedAlert() const {
    return std::dynamic_pointer_cast<UIAlertController>(
        window_->rootViewController()->presentedViewController());
  }

  testing::TemporaryFolder root_;
  double clock_ = 100;
  std::shared_ptr<UserDefaults> defaults_;
  std::shared_ptr<ChatHistory> history_;
  std::shared_ptr<std::vector<std::string>> log_ = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<NamedAnalytics> analytics_ = std::make_shared<NamedAnalytics>(log_);
  std::shared_ptr<ChatViewModel> model_;
};

TEST_F(HomeChatSceneViewTest, FirstLaunchShowsAGreetingAndStoresItsId) {
  startHistory();
  const HomeChatSceneView view = makeView();
  show(view);
  ASSERT_TRUE(model_);
  // The first launch shows a greeting, stores the new chat's id in both the store and the defaults
  // file, and logs no event.
  EXPECT_FALSE(model_->messages.value().empty());
  EXPECT_EQ(history_->homeChatId().value(), model_->chat().meta.id);
  EXPECT_EQ(defaults_->string(ChatHistory::kHomeChatIdKey), model_->chat().meta.id);
  EXPECT_TRUE(log_->empty());
}

TEST_F(HomeChatSceneViewTest, AHomeChatIdWithoutItsFileGivesANewConversationWithThatId) {
  // A random id is stored in the defaults file, and the block ends that `UserDefaults` before the
  // store opens the same file.
  const std::string id = UUID::random().uuidString();
  {
    UserDefaults stored(root_.path() / "defaults.json");
    stored.set(ChatHistory::kHomeChatIdKey, id);
  }
  startHistory();
  show(makeView());
  ASSERT_TRUE(model_);
  EXPECT_EQ(model_->chat().meta.id, id);
  EXPECT_FALSE(model_->messages.value().empty());
}

TEST_F(HomeChatSceneViewTest, HistoryOpenedIsLoggedBeforeTheHistoryOpens) {
  startHistory();
  const HomeChatSceneView view = makeView();
  // The view is never shown; `openHistory` alone logs the event and then calls the callback.
  view.openHistory();
  EXPECT_EQ(*log_, (std::vector<std::string>{"History Opened", "onHistoryOpen"}));
}

// A finger on either header button plays the selection haptic as it goes
// down, once; lifted, the button acts.
TEST_F(HomeChatSceneViewTest, HeaderButtonsPlayTheirHapticOnTouchDownAndActOnRelease) {
  startHistory();
  show(makeView());
  auto controller = std::dynamic_pointer_cast<UIHostingController>(window_->rootViewController());
  ASSERT_TRUE(controller);
  // Both buttons take the same touch path; the log and the haptic log are cleared for each, so the
  // counts belong to one button.
  for (const char* identifier : {"home-chat-history", "home-chat-restart"}) {
    SCOPED_TRACE(identifier);
    log_->clear();
    HapticLog::shared().clear();
    const ui::Node* button = ui::findIdentifier(controller->graph(), identifier);
    ASSERT_NE(button, nullptr);
    const Point centre =
        controller->hostingView()->convertPointTo(button->frame.center(), window_.get());
    auto touch = window_->touchDown(centre, MainQueue::shared().now());
    settle();
    // On touch down exactly one selection haptic plays, and the button has not yet acted: no event
    // and no alert.
    EXPECT_EQ(selectionHaptics(), 1) << "played as the finger goes down";
    EXPECT_TRUE(log_->empty());
    EXPECT_FALSE(presentedAlert());
    window_->touchUp(touch, centre, MainQueue::shared().now());
    settle();
    EXPECT_EQ(selectionHaptics(), 1) << "not again on release";
    if (std::string(identifier) == "home-chat-history") {
      EXPECT_EQ(*log_, (std::vector<std::string>{"History Opened", "onHistoryOpen"}));
    } else {
      auto alert = presentedAlert();
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->alertTitle(), "Start New Chat?");
      // The restart alert is cancelled, and the clock is moved on so the cancel takes effect.
      ASSERT_TRUE(alert->tapAction("Cancel"));
      MainQueue::shared().advance(1);
      settle();
    }
  }
}

TEST_F(HomeChatSceneViewTest, RestartAsksFirstAndOnlyAConfirmationStartsANewHomeChat) {
  startHistory();
  const HomeChatSceneView view = makeView();
  show(view);
  const std::string first = model_->chat().meta.id;

  // Asking to restart only presents the alert; `settle` lets it appear.
  view.confirmRestart(model_);
  settle();
  auto alert = presentedAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle(), "Start New Chat?");
  EXPECT_EQ(alert->message(), "This chat will move to history");
  ASSERT_EQ(alert->actions().size(), 2u);
  EXPECT_EQ(alert->actions()[0]->title(), "Cancel");
  EXPECT_EQ(alert->actions()[1]->title(), "OK");
  // OK, the second action, is the preferred one.
  EXPECT_EQ(alert->preferredAction(), alert->actions()[1]);

  // Cancel: nothing logged, the same conversation.
  ASSERT_TRUE(alert->tapAction("Cancel"));
  MainQueue::shared().advance(1);
  settle();
  EXPECT_TRUE(log_->empty());
  EXPECT_EQ(model_->chat().meta.id, first);

  // OK: a new home chat whose id is stored; the former one, never saved, is
  // not listed.
  view.confirmRestart(model_);
  // The clock is moved on before the alert is read again, so the cancelled alert's follow-up has
  // run.
  MainQueue::shared().advance(1);
  settle();
  alert = presentedAlert();
  ASSERT_TRUE(alert);
  ASSERT_TRUE(alert->tapAction("OK"));
  MainQueue::shared().advance(1);
  settleFiles();
  EXPECT_EQ(*log_, std::vector<std::string>{"Home Chat Restarted"});
  EXPECT_NE(model_->chat().meta.id, first);
  EXPECT_EQ(history_->homeChatId().value(), model_->chat().meta.id);
  EXPECT_FALSE(model_->messages.value().empty());
  // The first home chat was never saved, so after the restart the history lists nothing.
  EXPECT_TRUE(history_->metas().value().empty());
}

TEST_F(HomeChatSceneViewTest, ASavedHomeChatMovesToTheHistoryOnRestart) {
  startHistory();
  const HomeChatSceneView view = makeView();
  show(view);
  // A copy of the shown chat gets a user question and a model answer, and is saved through the
  // store so it exists on disk before the restart.
  Chat saved = model_->chat();
  saved.messages.push_back(Message{UUID::random().uuidString(), Message::Role::user, std::nullopt,
                                   "question", std::nullopt, Message::Type::generated});
  saved.messages.push_back(Message{UUID::random().uuidString(), Message::Role::model, std::nullopt,
                                   "answer", std::nullopt, Message::Type::generated});
  saved.updateMetaMessage();
  history_->save(saved);
  settleFiles();

  // `restart` is called directly, without the confirmation alert.
  view.restart(*model_);
  settleFiles();
  // Only the saved chat is listed; the new home chat is not.
  ASSERT_EQ(history_->metas().value().size(), 1u);
  EXPECT_EQ(history_->metas().value()[0].id, saved.meta.id);
  EXPECT_NE(model_->chat().meta.id, saved.meta.id);
}

}  // namespace
}  // namespace tz

namespace tz {
namespace {

// From the window's declared minimum size up, the chat between its header and
// input bar shows its last message (here the greeting), whole or its part
// that fits, with the screen's insets and the home tab bar (60 points).
TEST_F(HomeChatSceneViewTest, TheLastMessageShowsFromTheMinimumWindowSizeUp) {
  const Size minimum = WindowHostOptions{}.minimumSize;
  // Two passes: the window host's declared minimum size and 390 × 844.
  for (const Size size : {minimum, Size{390, 844}}) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    // Scale 3, a top inset of 47 and a bottom inset of 94, which is 34 plus the 60-point tab bar.
    UIScreen::main().configure(size, 3, EdgeInsets{47, 0, 34 + 60, 0});
    // Each pass builds a fresh store and view; the second reads the defaults file the first left
    // behind.
    startHistory();
    show(makeView());
    auto* hosting = dynamic_cast<UIHostingController*>(window_->rootViewController().get());
    ASSERT_NE(hosting, nullptr);
    const ui::Node* list = ui::findType(hosting->graph(), "ScrollView");
    const ui::Node* greeting = ui::findNode(hosting->graph(), [](const ui::Node& node) {
      return ui::textOf(node).find("How can I help") != std::string::npos;
    });
    ASSERT_NE(list, nullptr);
    ASSERT_NE(greeting, nullptr) << "the greeting is built";
    const ui::Node* bar = ui::findIdentifier(hosting->graph(), "input-text-area");
    ASSERT_NE(bar, nullptr);
    // The list's room runs from its top down to the higher of its own bottom and the input bar's
    // top, never below zero: a list from 100 to 700 with the bar at 650 gives a height of 550.
    const Rect viewport{
        list->frame.minX(), list->frame.minY(), list->frame.width(),
        std::max(0.0, std::min(list->frame.maxY(), bar->frame.minY()) - list->frame.minY())};
    const Rect shown = viewport.intersection(greeting->frame);
    // At least 20 points of the greeting must show, or all of it when it is shorter: a 15-point
    // greeting must be whole, while a 300-point one needs 20.
    EXPECT_GE(shown.height(), std::min(greeting->frame.height(), 20.0))
        << "the greeting at " << greeting->frame.minY() << " to " << greeting->frame.maxY()
        << ", the list's room " << viewport.minY() << " to " << viewport.maxY();
    // File work, the window and the queue are cleared so the next pass starts afresh.
    history_->waitForFileWork();
    window_.reset();
    MainQueue::shared().runUntilIdle();
  }
  // The screen is reset so later tests get its default configuration.
  UIScreen::main().reset();
}

// The app's name heads the chat tab on one line at every window width: whole
// while it fits, else cut with an ellipsis, never broken inside the word.
TEST_F(HomeChatSceneViewTest, TheHeaderTitleStaysOnOneLineAtEveryWidth) {
  const std::string name = Target::main().displayName();
  double oneLine = 0;
  // At 390 and 260 the whole name must show; at 200 and 150 it may be cut.
  for (const double width : {390.0, 260.0, 200.0, 150.0}) {
    SCOPED_TRACE(width);
    UIScreen::main().configure({width, 844}, 3, EdgeInsets{47, 0, 34, 0});
    startHistory();
    show(makeView());
    auto* hosting = dynamic_cast<UIHostingController*>(window_->rootViewController().get());
    ASSERT_NE(hosting, nullptr);
    const ui::Node* title = ui::findNode(
        hosting->graph(), [&](const ui::Node& node) { return ui::textOf(node) == name; });
    ASSERT_NE(title, nullptr);
    // The height at the first width is the one-line reference, and every width must match it
    // within half a point.
    if (oneLine == 0) oneLine = title->frame.height();
    EXPECT_NEAR(title->frame.height(), oneLine, 0.5) << "one line";
    const std::string shown = ui::shownTextOf(*title);
    if (shown != name) {
      const std::string ellipsis = "\u2026";
      ASSERT_GE(shown.size(), ellipsis.size()) << shown;
      EXPECT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis) << shown;
      // The text before the ellipsis must begin the name: for a name "Abcdef", "Abc…" passes,
      // since `rfind` at position 0 returns 0.
      EXPECT_EQ(name.rfind(shown.substr(0, shown.size() - ellipsis.size()), 0), 0u) << shown;
    }
    if (width >= 260) {
      EXPECT_EQ(shown, name) << "room enough for the whole name";
    }
    history_->waitForFileWork();
    window_.reset();
    MainQueue::shared().runUntilIdle();
  }
  UIScreen::main().reset();
}

}  // namespace
}  // namespace tz
