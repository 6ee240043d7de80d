/*
 * Builds the home chat tab. Its body keeps one model per screen and shows nothing until the home
 * chat arrives from the history on first appearance. After that it shows the conversation under a
 * header with history and restart buttons. Callbacks copy the view and hold the model weakly, so
 * one that arrives after the model is gone does nothing. Restart asks for confirmation first, then
 * replaces the model's chat with a new one from the history.
 */
#include "shell/home/home_chat_scene_view.h"

#include <algorithm>

#include "app/kit/responsive_button.h"
#include "app/resources/asset_symbols.h"
#include "app/resources/generated_strings.h"
#include "shell/home/app_chat_model.h"
#include "shell/home/home_chat_conversation.h"
#include "shell/startup/app_world.h"
#include "uikit/label.h"
#include "utils/core/environment.h"
#include "utils/swiftui/first_appear.h"
#include "utils/uikit/alerts.h"
#include "utils/uikit/application_helpers.h"

namespace tz {

HomeChatServices HomeChatServices::shared() {
  AppWorld& world = AppWorld::shared();
  auto screen = appChatScreenServices();
  return HomeChatServices{
      world.analytics,
      world.history,
      [screen] {
        // The world's clock is read each time a model is made, not when shared() runs.
        return ChatViewModel::make(Chat::empty(AppWorld::shared().date), screen->viewModel);
      },
      screen,
  };
}

namespace {

ui::View headerButton(const AssetSymbol& icon, const std::string& identifier,
                      std::function<void()> action) {
  // The button takes the image's own size.
  const Size size = icon.image().size;
  // The long press has an empty action. It exists only for its pressing callback, which plays the
  // selection haptic while the button is held.
  return ui::Button(ui::Image(icon.name)
                        .resizable()
                        .frame(size.width, size.height)
                        .foregroundColor(AssetSymbols::foregroundSecondaryMeadow().color()),
                    std::move(action))
      .onLongPressGesture(
          0, 10, [] {}, [](bool pressing) { playOnPress(pressing, HapticEvent::selection()); })
      .accessibilityIdentifier(identifier);
}

}  // namespace

ui::View HomeChatSceneView::body(ui::Context& context) const {
  // Made once per screen; later bodies get the same model.
  auto model = context.stateObject([this] { return services.makeModel(); });
  auto headerOpacity = context.state(0.0);
  auto loaded = context.state(false);
  // The closures below capture this copy instead of `this`, so they don't rely on the struct
  // outliving the body call.
  const HomeChatSceneView self = *this;

  ui::View header =
      ui::HStack(ui::VerticalAlignment::center,
                 {
                     // One line, offered the row's width before the spacer.
                     ui::Text(Target::main().displayName())
                         .font(Font::systemFont(24, FontWeight::heavy))
                         .foregroundColor(labelColor())
                         .lineLimit(1)
                         .layoutPriority(1),
                     ui::Spacer(),
                     headerButton(AssetSymbols::chatHistoryIcon(), "home-chat-history",
                                  [self] { self.openHistory(); }),
                     headerButton(AssetSymbols::editChatIcon(), "home-chat-restart",
                                  [self, model] { self.confirmRestart(model); }),
                 });

  // Until loading finishes, the empty placeholder chat from makeModel is never shown.
  ui::View conversation = loaded.get()
                              ? homeChatConversation(model, services.screen, header, headerOpacity)
                              : ui::EmptyView();
  ui::View screen = ui::ZStack({
      ui::View(AssetSymbols::backgroundPrimary().color()).ignoresSafeArea(),
      conversation,
  });
  // The load runs on the first appearance only, not each time the tab reappears.
  return onFirstAppear(
      screen, [self, model, loaded] { self.loadHomeChat(model, [loaded] { loaded.set(true); }); });
}

void HomeChatSceneView::loadHomeChat(const std::shared_ptr<ChatViewModel>& model,
                                     std::function<void()> onLoaded) const {
  // Weak, so a slow history load doesn't keep the screen's model alive.
  std::weak_ptr<ChatViewModel> weak = model;
  services.history->homeChat([weak, onLoaded = std::move(onLoaded)](Chat chat) {
    auto current = weak.lock();
    // If the model is gone, the chat is dropped and onLoaded is not called, so loaded stays false.
    if (!current) return;
    current->setChat(std::move(chat));
    if (onLoaded) onLoaded();
  });
}

void HomeChatSceneView::openHistory() const {
  // Without analytics the event is skipped, but the callback still runs.
  if (services.analytics) services.analytics->log(AnalyticsEvent::plain(kHistoryOpenedEvent));
  if (onHistoryOpen) onHistoryOpen();
}

void HomeChatSceneView::confirmRestart(const std::shared_ptr<ChatViewModel>& model) const {
  const HomeChatSceneView self = *this;
  std::weak_ptr<ChatViewModel> weak = model;
  auto alert = confirmationAlert(kRestartTitle, kRestartMessage, GeneratedStrings::General::ok(),
                                 GeneratedStrings::General::cancel(), [self, weak](bool confirmed) {
                                   auto current = weak.lock();
                                   // Cancelling, or a model freed while the alert was up, leaves
                                   // the chat as it is.
                                   if (confirmed && current) self.restart(*current);
                                 });
  presentOnTop(alert, true);
}

void HomeChatSceneView::restart(ChatViewModel& model) const {
  // The chat is replaced before the event is logged.
  model.setChat(services.history->newHomeChat());
  if (services.analytics) services.analytics->log(AnalyticsEvent::plain(kRestartedEvent));
}

}  // namespace tz
