/*
 * Runs the home scene: a navigation controller whose root is the tab container, built lazily from
 * the injected screens. Tab closures and pushed screens reach the scene through weak references,
 * so they don't keep it alive and do nothing once it's gone. The scene must be owned by a
 * shared_ptr before viewDidLoad, because viewDidLoad and the builders call shared_from_this.
 * viewDidLoad installs the tabs, embeds the navigator, becomes the tab delegate and selects the
 * remote start tab.
 */
#include "shell/home/home_scene.h"

#include "shell/home/home_tab_bar_item_view.h"
#include "shell/home/home_tab_bar_view.h"
#include "shell/startup/app_world.h"
#include "utils/uikit/child_embedding.h"
#include "utils/uikit/navigation_completion.h"

namespace tz {

HomeSceneServices HomeSceneServices::shared() {
  AppWorld& world = AppWorld::shared();
  return HomeSceneServices{world.analytics, world.remoteSettings};
}

// Uses the live screens and the app's shared services.
HomeScene::HomeScene() : HomeScene(HomeScreens::live(), HomeSceneServices::shared()) {}

HomeScene::HomeScene(HomeScreens screens, HomeSceneServices services)
    : screens_(std::move(screens)),
      services_(std::move(services)),
      navigator_(
          std::make_shared<BaseNavigationController>(std::make_shared<BaseViewController>())) {
  navigator_->swipeToPopEnabled = false;
}

std::weak_ptr<HomeScene> HomeScene::weakSelf() {
  return std::static_pointer_cast<HomeScene>(shared_from_this());
}

std::shared_ptr<TabBarViewController> HomeScene::tabsController() {
  // Built once; later calls, including the two in viewDidLoad, return the same container.
  if (tabsController_) return tabsController_;
  auto weak = weakSelf();
  auto bar = HomeTabBarView::make(false, {0}, kTabBarHeight);
  // The order here is the bar's order. The ids are what selectTabWithID matches and what the
  // analytics event reports.
  std::vector<TabBarItem> tabs{
      {"chat", screens_.chatTab([weak] {
         if (auto self = weak.lock()) self->pushHistory();
       }),
       HomeTabBarItemView::chatItem()},
      {"scan", screens_.scanTab([weak](Chat chat) {
         if (auto self = weak.lock()) self->pushChat(std::move(chat));
       }),
       HomeTabBarItemView::scanItem()},
      {"settings", screens_.settingsTab(), HomeTabBarItemView::settingsItem()},
  };
  tabsController_ = std::make_shared<TabBarViewController>(
      TabBarViewController::ChildLayout::fullHeight(), true, TabBarViewController::TabPivot::bottom,
      std::move(bar), std::move(tabs));
  return tabsController_;
}

void HomeScene::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The tabs become the navigator's root before the navigator is embedded.
  navigator_->setViewControllers({tabsController()}, false);
  embed(*this, navigator_);
  auto tabs = tabsController();
  tabs->delegate = std::static_pointer_cast<HomeScene>(shared_from_this());
  // The start tab is read from the remote settings' current value each time the view loads.
  const HomeTab startTab = services_.remoteSettings.value().startTab;
  tabs->selectTabWithID(std::string(rawValue(startTab)), false);
}

void HomeScene::pushHistory() {
  auto weak = weakSelf();
  auto screen = screens_.history(
      [weak](Chat chat) {
        if (auto self = weak.lock()) self->pushChat(std::move(chat));
      },
      [weak] {
        if (auto self = weak.lock()) self->pop();
      });
  // The history gets callbacks to push a chosen chat over itself or to pop itself.
  push(*navigator_, screen, true);
}

void HomeScene::pushChat(Chat chat) {
  auto weak = weakSelf();
  auto screen = screens_.chat(std::move(chat), [weak] {
    if (auto self = weak.lock()) self->pop();
  });
  // Clips the pushed chat's view to its bounds.
  screen->view()->setClipsToBounds(true);
  push(*navigator_, screen, true);
}

void HomeScene::pop() { tz::pop(*navigator_, true); }

void HomeScene::didSelectTab(TabBarViewController& controller, const TabBarItem& tab) {
  (void)controller;
  if (services_.analytics) {
    // Each selection logs the tab's id, for example "scan", under "Value".
    services_.analytics->log(AnalyticsEvent::plain(kTabSelectedEvent, {{"Value", tab.id}}));
  }
}

// Reselecting a tab does nothing.
void HomeScene::didReselectTab(TabBarViewController& controller, const TabBarItem& tab) {
  (void)controller;
  (void)tab;
}

}  // namespace tz
