#include "shell/home/home_chat_scene_view.h"
#include "shell/home/home_scene.h"
#include "shell/home/placeholder_screen.h"
#include "swiftui/hosting_controller.h"

namespace tz {

HomeScreens HomeScreens::live() {
  HomeScreens screens;
  screens.chatTab = [](std::function<void()> onHistoryOpen) -> std::shared_ptr<UIViewController> {
    return std::make_shared<UIHostingController>(
        ui::View(HomeChatSceneView{std::move(onHistoryOpen), HomeChatServices::shared()}));
  };
  screens.scanTab = [](std::function<void(Chat)>) { return makeUnavailableScreen("Scan"); };
  screens.settingsTab = [] { return makeUnavailableScreen("Settings"); };
  screens.history = [](std::function<void(Chat)>, std::function<void()>) {
    return makeUnavailableScreen("History");
  };
  screens.chat = [](Chat, std::function<void()>) { return makeUnavailableScreen("Chat"); };
  return screens;
}

}  // namespace tz
