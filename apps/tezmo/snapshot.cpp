#include "snapshot.h"

#include <limits>
#include <random>

#include "app/resources/asset_symbols.h"
#include "app_window.h"
#include "dispatch/main_queue.h"
#include "foundation/data_root.h"
#include "render/view_snapshot.h"
#include "scan/song/song_live_services.h"
#include "scan/song_view/scan_song_search_view.h"
#include "shell/app/app_scene_view.h"
#include "shell/app/app_scene_view_model.h"
#include "shell/home/home_scene.h"
#include "shell/settings/settings_actions.h"
#include "shell/settings/settings_scene_view.h"
#include "shell/startup/app_world.h"
#include "shell/startup/window_settling.h"
#include "swiftui/hosting_controller.h"
#include "system/permission_center.h"
#include "utils/uikit/application_helpers.h"

namespace tz {

namespace {

namespace fs = std::filesystem;

// A new folder under the system's temporary folder, removed with this.
class ScratchDataRoot {
 public:
  ScratchDataRoot() {
    std::random_device random;
    path_ = fs::temp_directory_path() /
            ("tezmo-snapshot-" + std::to_string(random()) + "-" + std::to_string(random()));
    fs::create_directories(path_);
    fs::permissions(path_, fs::perms::owner_all);
    setDataRootOverride(path_);
  }
  ~ScratchDataRoot() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchDataRoot(const ScratchDataRoot&) = delete;
  ScratchDataRoot& operator=(const ScratchDataRoot&) = delete;

 private:
  fs::path path_;
};

// Brings the window to rest, the saved chats' file reads answered.
void settle(UIWindow& window) {
  settleWindow(window, [] { AppWorld::shared().history->waitForFileWork(); });
}

// The settings screen's actions, kept to open the appearance sheet.
std::shared_ptr<SettingsActions>& settingsActions() {
  static std::shared_ptr<SettingsActions> actions;
  return actions;
}

// The song mode's face, as the scan tab shows it, with the microphone allowed.
std::shared_ptr<UIViewController> songSearchScreen() {
  PermissionCenter::shared()->setStatus(PermissionKind::microphone, PermissionStatus::authorized);
  auto model = SongSearchViewModel::make(liveSongSearchServices());
  ScanSongSearchServices searchServices = ScanSongSearchServices::live();
  searchServices.requestMicrophoneAccess = [](std::function<void(bool)> answer) { answer(true); };
  constexpr double kFill = std::numeric_limits<double>::infinity();
  return std::make_shared<UIHostingController>(ui::ZStack({
      ui::View(AssetSymbols::backgroundPrimary().color()).ignoresSafeArea(),
      ui::View(ScanSongSearchView(std::move(model), std::move(searchServices)))
          .frame(ui::FlexibleFrame{.maxWidth = kFill, .maxHeight = kFill}),
  }));
}

HomeTab startTabFor(const std::string& screen) {
  if (screen == "scan") return HomeTab::scan;
  if (screen == "settings" || screen == "appearance") return HomeTab::settings;
  return HomeTab::chat;
}

std::shared_ptr<UIViewController> rootFor(const std::string& screen) {
  if (screen == "onboarding") {
    return std::make_shared<UIHostingController>(ui::View(AppSceneView::live()));
  }
  if (screen == "song") return songSearchScreen();
  HomeScreens screens = HomeScreens::live();
  screens.settingsTab = []() -> std::shared_ptr<UIViewController> {
    SettingsSceneView settings;
    settingsActions() = settings.actions;
    return std::make_shared<UIHostingController>(ui::View(settings));
  };
  // The home scene opens on the asked tab, so no other tab is made on the way
  // (the scan tab would set up the camera and microphone).
  HomeSceneServices services = HomeSceneServices::shared();
  RemoteSettings remote = services.remoteSettings.value();
  remote.startTab = startTabFor(screen);
  services.remoteSettings = RemoteSettingsClient<RemoteSettings>::constant(remote);
  return std::make_shared<HomeScene>(std::move(screens), std::move(services));
}

// Brings the home scene to the screen asked for.
void showHomeScreen(HomeScene& home, const std::string& screen) {
  auto tabs = home.tabsController();
  if (screen == "chat" || screen == "history") tabs->selectTabWithID("chat", false);
  if (screen == "scan") tabs->selectTabWithID("scan", false);
  if (screen == "settings" || screen == "appearance") tabs->selectTabWithID("settings", false);
  if (screen == "history") home.pushHistory();
  if (screen == "appearance" && settingsActions())
    settingsActions()->handlePress(SettingsRow::appearance);
}

}  // namespace

void writeScreenSnapshot(const fs::path& file, const std::string& screen,
                         const std::optional<std::string>& appearance) {
  ScratchDataRoot dataRoot;
  // Time moves only as far as the screens need to come to rest.
  MainQueue::shared().useVirtualClock();
  installUnattendedPrompts();
  AppWorld& world = AppWorld::shared();
  world.settings->onboard = screen != "onboarding";

  auto root = rootFor(screen);
  AppWindow appWindow(root);
  const auto style = appearance == std::optional<std::string>("dark") ? UIUserInterfaceStyle::dark
                                                                      : UIUserInterfaceStyle::light;
  overrideUserInterfaceStyle(UIApplication::shared(), style);
  appWindow.window()->layoutIfNeeded();
  if (auto home = std::dynamic_pointer_cast<HomeScene>(root)) {
    settle(*appWindow.window());
    showHomeScreen(*home, screen);
  }
  settle(*appWindow.window());
  // What the screens set on the way (a start theme) gives way to the asked one.
  overrideUserInterfaceStyle(UIApplication::shared(), style);
  settle(*appWindow.window());
  renderWindowToFile(*appWindow.window(), file);
}

}  // namespace tz
