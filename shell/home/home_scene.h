#pragma once

#include <functional>
#include <memory>

#include "app/analytics/analytics.h"
#include "app/kit/base_navigation_controller.h"
#include "app/kit/base_view_controller.h"
#include "app/remote_settings/remote_settings.h"
#include "chat/model/chat.h"
#include "utils/uikit/tab_bar_view_controller.h"

namespace tz {

// The screens the home scene shows, each made by a closure. live() makes the
// app's own screens in plain hosting controllers; tests pass simple ones.
struct HomeScreens {
  // The chat tab; its history button calls onHistoryOpen.
  std::function<std::shared_ptr<UIViewController>(std::function<void()> onHistoryOpen)> chatTab;
  // The scan tab; a scan that ends in a new chat calls onChatStart.
  std::function<std::shared_ptr<UIViewController>(std::function<void(Chat)> onChatStart)> scanTab;
  std::function<std::shared_ptr<UIViewController>()> settingsTab;
  // The chat history, pushed over the tabs.
  std::function<std::shared_ptr<UIViewController>(std::function<void(Chat)> onSelect,
                                                  std::function<void()> onClose)>
      history;
  // A chat screen for the chat, pushed over the tabs or the history.
  std::function<std::shared_ptr<UIViewController>(Chat chat, std::function<void()> onClose)> chat;

  static HomeScreens live();
};

// What the home scene reads and logs to; shared() takes the app's services.
struct HomeSceneServices {
  std::shared_ptr<Analytics> analytics;
  RemoteSettingsClient<RemoteSettings> remoteSettings;

  static HomeSceneServices shared();
};

// The app's shell after onboarding: a navigator (bar hidden, no swipe back)
// whose root is a tab container with the chat, scan and settings tabs and
// the home tab bar. It opens on the remote start tab, logs each tab change
// and pushes the history and chat screens, each closed by popping it.
class HomeScene : public BaseViewController, public TabBarViewControllerDelegate {
 public:
  static constexpr const char* kTabSelectedEvent = "Home Tab Selected";
  static constexpr double kTabBarHeight = 60;

  // The app's screens and services.
  HomeScene();
  HomeScene(HomeScreens screens, HomeSceneServices services);

  const std::shared_ptr<BaseNavigationController>& navigator() const { return navigator_; }
  // The tab container, built on first use and kept.
  std::shared_ptr<TabBarViewController> tabsController();

  void pushHistory();
  void pushChat(Chat chat);
  void pop();

  void viewDidLoad() override;

  void didSelectTab(TabBarViewController& controller, const TabBarItem& tab) override;
  void didReselectTab(TabBarViewController& controller, const TabBarItem& tab) override;

 private:
  std::weak_ptr<HomeScene> weakSelf();

  HomeScreens screens_;
  HomeSceneServices services_;
  std::shared_ptr<BaseNavigationController> navigator_;
  std::shared_ptr<TabBarViewController> tabsController_;
};

}  // namespace tz
