/*
 * Supplies the live screens for the home scene. Each closure wraps a scene view in a new hosting
 * controller and takes its services from the app world when it is called. The scene calls the tab
 * closures while building its tabs, and calls history and chat for each push, so every pushed
 * screen is a new view.
 */
#include "chat/conversation_view/chat_scene_view.h"
#include "chat/history_view/chat_history_scene_view.h"
#include "scan/scene/scan_scene_view.h"
#include "shell/home/app_chat_model.h"
#include "shell/home/home_chat_scene_view.h"
#include "shell/home/home_scene.h"
#include "shell/settings/settings_scene_view.h"
#include "shell/startup/app_world.h"
#include "swiftui/hosting_controller.h"

namespace tz {

HomeScreens HomeScreens::live() {
  HomeScreens screens;
  screens.chatTab = [](std::function<void()> onHistoryOpen) -> std::shared_ptr<UIViewController> {
    return std::make_shared<UIHostingController>(
        ui::View(HomeChatSceneView{std::move(onHistoryOpen), HomeChatServices::shared()}));
  };
  // Scan services are built anew from the world's dependencies on each call; they aren't shared.
  screens.scanTab = [](std::function<void(Chat)> onChatStart) -> std::shared_ptr<UIViewController> {
    AppWorld& world = AppWorld::shared();
    ScanSceneServices::Dependencies dependencies;
    dependencies.analytics = world.analytics;
    dependencies.date = world.date;
    dependencies.settings = world.settings;
    dependencies.haptics = world.haptics;
    dependencies.files = world.files;
    auto services =
        std::make_shared<const ScanSceneServices>(ScanSceneServices::live(std::move(dependencies)));
    // The lambda turns the scan view's const Chat& callback into the by-value onChatStart.
    return std::make_shared<UIHostingController>(ui::View(ScanSceneView{
        [onChatStart = std::move(onChatStart)](const Chat& chat) { onChatStart(chat); },
        services}));
  };
  screens.settingsTab = []() -> std::shared_ptr<UIViewController> {
    return std::make_shared<UIHostingController>(ui::View(SettingsSceneView()));
  };
  screens.history = [](std::function<void(Chat)> onSelect,
                       std::function<void()> onClose) -> std::shared_ptr<UIViewController> {
    AppWorld& world = AppWorld::shared();
    return std::make_shared<UIHostingController>(ui::View(ChatHistorySceneView(
        world.history, std::move(onSelect), std::move(onClose), world.analytics)));
  };
  // Pushed chats share the one services object from appChatScreenServices with the home chat.
  screens.chat = [](Chat chat, std::function<void()> onClose) -> std::shared_ptr<UIViewController> {
    return std::make_shared<UIHostingController>(
        ui::View(ChatSceneView(std::move(chat), std::move(onClose), appChatScreenServices())));
  };
  return screens;
}

}  // namespace tz
