/*
 * Gives home scene tests a chat tab backed by a real `ChatHistory` whose files go to a fresh
 * temporary folder. SetUp points the data root at that folder and then builds the store over live
 * files, in-memory defaults and a fixed date. TearDown waits for the store's file work before the
 * base fixture tears down and the override is lifted. `chatTab` builds a new hosting controller
 * for the home chat, and `makeScene` opens a scene on it beside the scan tab that the test passes
 * in.
 */
#pragma once

// A home scene whose chat tab is the real home chat over a temporary data
// folder, with the other tabs given by each test.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/analytics/analytics.h"
#include "foundation/data_root.h"
#include "foundation/user_defaults.h"
#include "home_test_support.h"
#include "shell/home/home_chat_scene_view.h"
#include "shell/home/home_scene.h"
#include "swiftui/hosting_controller.h"
#include "temporary_folder.h"

namespace tz::testing {

class HomeChatTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    // The override is set before the store is built, because the store's path comes from
    // `FilePath::chatMetas()`.
    setDataRootOverride(root_.path());
    ChatHistory::Services historyServices;
    historyServices.files = Files::live();
    historyServices.defaults = UserDefaults::inMemory();
    // Every date the store asks for is the same, reference date plus 100.
    historyServices.date = [] { return Date::fromReferenceDate(100); };
    history_ = std::make_shared<ChatHistory>(FilePath::chatMetas(), historyServices);
  }
  void TearDown() override {
    // Pending file work finishes while the data root still points at the temporary folder.
    history_->waitForFileWork();
    HomeTest::TearDown();
    setDataRootOverride(std::nullopt);
  }

  // The home chat as the app shows it, over this test's data folder.
  std::shared_ptr<UIViewController> chatTab() {
    auto screen = std::make_shared<ChatScreenServices>();
    screen->analytics = analytics_;
    screen->history = history_;
    screen->viewModel.analytics = analytics_;
    screen->viewModel.history = history_;
    HomeChatServices services{analytics_, history_,
                              [screen] {
                                return ChatViewModel::make(Chat::make([] { return Date::now(); }),
                                                           screen->viewModel);
                              },
                              screen};
    return std::make_shared<UIHostingController>(ui::View(HomeChatSceneView{[] {}, services}));
  }

  // Opens on the chat tab; `scanTab` makes the scan tab.
  std::shared_ptr<HomeScene> makeScene(std::function<std::shared_ptr<UIViewController>()> scanTab) {
    RemoteSettings remote;
    remote.startTab = HomeTab::chat;
    HomeScreens screens;
    // Each time the scene asks for the chat tab, a new controller is built over the same store.
    screens.chatTab = [this](std::function<void()>) { return chatTab(); };
    // The caller's `scanTab` is moved into the closure and called each time the scene asks for the
    // scan tab.
    screens.scanTab = [scanTab = std::move(scanTab)](std::function<void(Chat)>) {
      return scanTab();
    };
    screens.settingsTab = [] { return std::make_shared<UIViewController>(); };
    return std::make_shared<HomeScene>(
        std::move(screens),
        HomeSceneServices{analytics_, RemoteSettingsClient<RemoteSettings>::constant(remote)});
  }

  TemporaryFolder root_;
  std::shared_ptr<Analytics> analytics_ = std::make_shared<Analytics>(
      UserDefaults::inMemory(), std::vector<std::shared_ptr<AnalyticsDrain>>{});
  std::shared_ptr<ChatHistory> history_;
};

}  // namespace tz::testing
