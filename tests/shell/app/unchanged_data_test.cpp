// Nothing unchanged is written again: on a full disk, leaving an empty home
// chat or an unchanged chat, or starting a new chat, tries no write and
// alerts nothing about data the user did not touch.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "app/analytics/analytics.h"
#include "save_failure_fixture.h"
#include "shell/home/home_chat_scene_view.h"
#include "shell/home/home_scene.h"
#include "swiftui/hosting_controller.h"
#include "swiftui/inspection.h"

namespace tz {
namespace {

using testing::chatWith;

// The three user steps, each run as its own case; the first starts with no saved home chat, the
// other two with a saved one.
enum class UserStep { leaveEmptyHomeChat, leaveUnchangedChat, startNewChat };

class UnchangedDataTest : public testing::SaveFailureTest,
                          public ::testing::WithParamInterface<UserStep> {
 protected:
  // The home scene on the chat tab, whose home chat is the app's.
  void showHome() {
    // The screen's services and its view model's services share the fixture's analytics and
    // history, so the chat screen and every model it makes work on the same store as the home
    // chat.
    auto screen = std::make_shared<ChatScreenServices>();
    screen->analytics = analytics_;
    screen->history = history;
    screen->viewModel.analytics = analytics_;
    screen->viewModel.history = history;
    // The factory captures `screen` by shared pointer, so those services live as long as the view
    // does; each call makes a new model over a chat dated now.
    HomeChatServices services{analytics_, history,
                              [screen] {
                                return ChatViewModel::make(Chat::make([] { return Date::now(); }),
                                                           screen->viewModel);
                              },
                              screen};
    // `chatTab_` is kept so `startANewChat` can search its graph, and the chat tab closure below
    // hands back this same controller instead of building another.
    chatTab_ = std::make_shared<UIHostingController>(ui::View(HomeChatSceneView{[] {}, services}));
    RemoteSettings remote;
    // Opening on the chat tab makes the scene show the home chat right away, so its first load
    // happens inside `showHome`.
    remote.startTab = HomeTab::chat;
    HomeScreens screens;
    screens.chatTab = [this](std::function<void()>) { return chatTab_; };
    // The scan and settings tabs are empty controllers; this test needs them only as tabs to
    // switch to.
    screens.scanTab = [](std::function<void(Chat)>) {
      return std::make_shared<UIViewController>();
    };
    screens.settingsTab = [] { return std::make_shared<UIViewController>(); };
    scene_ = std::make_shared<HomeScene>(
        std::move(screens),
        HomeSceneServices{analytics_, RemoteSettingsClient<RemoteSettings>::constant(remote)});
    show(scene_);
    // Everything the first showing starts runs here, before the disk fills and before the attempts
    // are counted.
    settleAll();
  }

  void leaveTheChatTab() {
    // Switching to the scan tab without animation leaves the chat tab; for an unchanged chat this
    // is expected to write nothing.
    scene_->tabsController()->selectTabWithID("scan", false);
    settleAll();
  }

  void startANewChat() {
    // The restart button is found by its identifier, and its centre is converted from the hosting
    // view into window coordinates, because touches are delivered to the window.
    const ui::Node* button = ui::findIdentifier(chatTab_->graph(), "home-chat-restart");
    ASSERT_NE(button, nullptr);
    const Point centre =
        chatTab_->hostingView()->convertPointTo(button->frame.center(), window_.get());
    auto touch = window_->touchDown(centre, MainQueue::shared().now());
    window_->touchUp(touch, centre, MainQueue::shared().now());
    settleAll();
    // Restarting asks first; only the OK answer starts the new chat.
    ASSERT_NE(alertOnScreen(), nullptr);
    EXPECT_EQ(alertOnScreen()->alertTitle(), "Start New Chat?");
    answer("OK");
  }

  std::shared_ptr<Analytics> analytics_ = std::make_shared<Analytics>(
      UserDefaults::inMemory(), std::vector<std::shared_ptr<AnalyticsDrain>>{});
  std::shared_ptr<UIHostingController> chatTab_;
  std::shared_ptr<HomeScene> scene_;
};

TEST_P(UnchangedDataTest, NoWriteAndNoAlertOnAFullDisk) {
  // The empty-home-chat case runs on this first start alone; the others save a home chat and start
  // again so the store reads it back.
  start();
  if (GetParam() != UserStep::leaveEmptyHomeChat) {
    // A home chat with an exchange, saved before the disk filled up.
    Chat home = chatWith(1);
    // Marking the chat's source and storing its id under the home chat key makes it the home chat
    // on the second start.
    home.meta.source = Chat::Source::chat();
    save(home);
    defaults->set(ChatHistory::kHomeChatIdKey, home.meta.id);
    start();
  }
  showHome();
  // From here every write fails as on a full disk (ENOSPC).
  disk.fill("", ENOSPC);
  // Attempts made so far are noted so that only those caused by the user's step are checked.
  const std::size_t tried = disk.attempts().size();

  if (GetParam() == UserStep::startNewChat) {
    startANewChat();
  } else {
    leaveTheChatTab();
  }
  // The main queue's clock moves one unit on, so work it holds until then also runs before the
  // checks.
  MainQueue::shared().advance(1);
  settleAll();

  std::vector<std::string> written;
  for (const auto& attempt : disk.attempts()) written.push_back(attempt.path);
  // The earlier attempts are dropped: with `tried` at 3 and 3 attempts in all, the list is empty,
  // and any later path would show up in the failure message.
  written.erase(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(tried));
  EXPECT_EQ(written, std::vector<std::string>{});
  // No failure is reported and no alert is up, so nothing reaches the user about data they did not
  // change.
  EXPECT_EQ(failures->report().value(), std::nullopt);
  EXPECT_EQ(alertOnScreen(), nullptr);
}

// Gives each case a readable name, e.g.
// `UserSteps/UnchangedDataTest.NoWriteAndNoAlertOnAFullDisk/StartNewChat`.
std::string stepName(const ::testing::TestParamInfo<UserStep>& info) {
  switch (info.param) {
    case UserStep::leaveEmptyHomeChat:
      return "LeaveEmptyHomeChat";
    case UserStep::leaveUnchangedChat:
      return "LeaveUnchangedChat";
    case UserStep::startNewChat:
      return "StartNewChat";
  }
  // Reached only for a value outside the enum; it keeps every path returning a name.
  return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(UserSteps, UnchangedDataTest,
                         ::testing::Values(UserStep::leaveEmptyHomeChat,
                                           UserStep::leaveUnchangedChat, UserStep::startNewChat),
                         stepName);

}  // namespace
}  // namespace tz
