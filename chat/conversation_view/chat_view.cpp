/*
 * Builds the conversation screen and routes its taps and input actions. body reads the view
 * model's shared message list and state once per update, takes the message rows from a per-screen
 * cache, and stacks them with the state bubble and an invisible end anchor in a lazy scroll view.
 * A per-screen ChatScroller holds the closure that jumps to that anchor and the scroll orders that
 * message changes, error states, input focus and the scroll-to-end button post. The handle methods
 * log an analytics event through the screen services when they are present, then call the view
 * model, the pasteboard, the share service or a full-screen presentation.
 */
#include "chat/conversation_view/chat_view.h"

#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/kit/cross_dissolve_transition.h"
#include "app/kit/symbol_toast_view.h"
#include "app/resources/asset_symbols.h"
#include "app/resources/generated_strings.h"
#include "app/sharing/share_service.h"
#include "chat/conversation_view/chat_scroll_bottom_button.h"
#include "chat/conversation_view/chat_view_parts.h"
#include "dispatch/main_queue.h"
#include "uikit/application.h"
#include "uikit/pasteboard.h"
#include "utils/swiftui/first_appear.h"
#include "utils/swiftui/frame_reading.h"
#include "utils/swiftui/presentation.h"
#include "utils/swiftui/scroll_view_state.h"
#include "utils/uikit/application_helpers.h"
#include "utils/uikit/base_hosting_controller.h"

namespace tz {
namespace {

// Used as the button frame's maximum width and height, so the frame spans the screen and its
// bottom-trailing alignment puts the button in the corner.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The shown messages as onChange compares them: the same shared list, or an
// equal one. Lists are compared from the end, where changes happen.
struct SameMessages {
  std::shared_ptr<const std::vector<Message>> list;
  friend bool operator==(const SameMessages& a, const SameMessages& b) {
    // The same shared list is equal without touching any message. Otherwise the lists are equal
    // only when the sizes match and every message matches. Two 200-message lists whose last
    // message grew during an answer differ at the first comparison.
    if (a.list == b.list) return true;
    return a.list->size() == b.list->size() &&
           std::equal(a.list->rbegin(), a.list->rend(), b.list->rbegin());
  }
};

}  // namespace

ChatView::ChatView(std::shared_ptr<ChatViewModel> model,
                   std::shared_ptr<const ChatScreenServices> services)
    : model(std::move(model)), services(std::move(services)) {}

ui::View ChatView::body(ui::Context& context) const {
  // Observing the model makes every change it publishes run body again.
  context.observe(model);
  ui::State<bool> showScrollBottomButton = context.state(false);
  // stateObject keeps one scroller, and below one rows cache, per screen across updates; the
  // closures run only when the screen first needs them.
  std::shared_ptr<ChatScroller> scroller =
      context.stateObject([] { return std::make_shared<ChatScroller>(); });
  ui::State<bool> inputFocused = context.state(false);
  std::shared_ptr<ChatMessageRowsCache> rowsCache =
      context.stateObject([] { return std::make_shared<ChatMessageRowsCache>(); });

  // The closures below outlive this call, so they capture this copy, which holds the two shared
  // pointers, rather than this.
  const ChatView self = *this;
  // Shared, not copied: the same list until the messages change.
  const std::shared_ptr<const std::vector<Message>> messages = model->sharedMessages();
  // A snapshot: the state row, the onChange of state and the input bar all see this one value
  // during the update.
  const ChatViewModelState state = model->state.value();

  // Worked out once here: rows are built as they scroll into view.
  const bool lastRegeneratable = !messages->empty() && model->isRegeneratable(messages->back());
  // The cache returns its previous rows when the list pointer, the model, the services and the
  // regenerate flag all match.
  const ui::View messageRows = rowsCache->rows(self, messages, lastRegeneratable);

  ui::View list = ui::ScrollViewReader([=](ui::ScrollViewProxy proxy) {
    // Set again on every build, so the scroller always jumps with the current proxy.
    scroller->setScrollToEnd(
        [proxy] { proxy.scrollTo(std::string(kScrollBottomId), ui::UnitPoint::bottom()); });

    std::vector<ui::View> rows;
    rows.push_back(messageRows);
    // Keyed by the state's case, so the lazy stack measures each bubble anew.
    if (!state.isNormal()) {
      // A one-element list keyed by the state's description: a different description gives a
      // different key, so the bubble is built and measured fresh instead of reusing the last one's
      // size.
      rows.push_back(ui::ForEach(
          std::vector<ChatViewModelState>{state},
          [](const ChatViewModelState& shown) { return describe(shown); },
          [model = self.model](const ChatViewModelState& shown) {
            return chatStateRow(*model, shown);
          }));
    }
    // A keyed row, so that the lazy stack knows it before building it.
    rows.push_back(ui::ForEach(
        std::vector<std::string>{kScrollBottomId}, [](const std::string& id) { return id; },
        [](const std::string& id) {
          // A 1-point-high empty text: the anchor that every scrollTo here targets, placed at the
          // end of the stack.
          return ui::Text("").frame(std::nullopt, 1).id(id).accessibilityIdentifier(id);
        }));
    ui::View stack =
        reportScrollFrame(ui::LazyVStack(ui::HorizontalAlignment::center, 15, std::move(rows)));

    ui::View scroll = ui::ScrollView(stack, ui::Axis::vertical, false);
    // Runs in a later main-queue turn after the first appearance: it hides the button and jumps to
    // the anchor outside any animation block.
    scroll = onFirstAppear(scroll, [showScrollBottomButton, proxy] {
      MainQueue::shared().async([showScrollBottomButton, proxy] {
        showScrollBottomButton.set(false);
        proxy.scrollTo(std::string(kScrollBottomId), ui::UnitPoint::bottom());
      });
    });
    scroll = readScrollViewState(
        scroll,
        [showScrollBottomButton, scroller](const ScrollViewState& old, const ScrollViewState& now) {
          // The change is worked out from the old and new scroll state and the pending order. Any
          // order it returns replaces the scroller's, and the button's visibility fades over 0.15
          // seconds.
          const ChatScrollStateChange change =
              chatScrollStateChange(old, now, scroller->scrollOrder());
          if (change.order) scroller->setScrollOrder(*change.order);
          ui::withAnimation(ui::Animation::linear(0.15),
                            [&] { showScrollBottomButton.set(change.showScrollBottomButton); });
        });
    return scroll
        .onChange(SameMessages{messages},
                  [scroller](const SameMessages&) {
                    // Any change of the list, whether by pointer or by content, orders a scroll to
                    // the bottom.
                    scroller->setScrollOrder(ChatScrollOrder::scrollBottom(true, 0.05));
                  })
        .onChange(state, [scroller](const ChatViewModelState& now) {
          // Of the state changes, only a change to an error scrolls, so the error bubble comes
          // into view.
          if (now.isError()) scroller->setScrollOrder(ChatScrollOrder::scrollBottom(true, 0.05));
        });
  });

  // Built only while the flag is set. The flexible frame spans the screen, so the padding and
  // alignment put the button 10 points from the bottom-trailing corner.
  ui::View button =
      ui::If(*showScrollBottomButton,
             ui::View(ChatScrollBottomButton{[scroller] {
               scroller->setScrollOrder(ChatScrollOrder::scrollBottom(true, 0));
             }})
                 .padding(10)
                 .frame(ui::FlexibleFrame{.maxWidth = kInfinity,
                                          .maxHeight = kInfinity,
                                          .alignment = ui::Alignment::bottomTrailing()}));

  ui::Binding<bool> focus([inputFocused] { return *inputFocused; },
                          [inputFocused, scroller](bool focused) {
                            // Computed before the state is set, because set replaces the old
                            // value. Setting true while already focused gives gained false and no
                            // scroll; only a change from false to true scrolls.
                            const bool gained = focused && !*inputFocused;
                            inputFocused.set(focused);
                            if (gained)
                              scroller->setScrollOrder(ChatScrollOrder::scrollBottom(true, 0.1));
                          });

  // The background ignores the safe area, while the input bar is a bottom inset, so the list ends
  // above the bar instead of running under it.
  ui::View screen =
      ui::ZStack(ui::Alignment::center(),
                 {ui::View(AssetSymbols::backgroundPrimary().color()).ignoresSafeArea(),
                  std::move(list), std::move(button)})
          .safeAreaInset(ui::Edge::bottom, 0, chatInputBar(self, state, focus));
  screen = onFirstAppear(screen, [model = model] {
    // A task that exists and has not finished is already answering. Otherwise the view model's
    // resendLastUser runs on the first appearance.
    if (model->task() && !model->task()->isFinished()) return;  // answering already
    model->resendLastUser();
  });
  // Every disappearance saves, so leaving the screen keeps or discards the chat.
  return screen.onDisappear([self] { self.saveChat(); });
}

bool ChatView::handleInputAction(const MessageInputAction& action) const {
  switch (action.kind) {
    case MessageInputAction::Kind::send:
      // Both handlers return true, so the bar always clears itself.
      return handleSend(action.text, action.image);
    case MessageInputAction::Kind::stopGenerating:
      return handleStopGenerating();
  }
  // Reached only for a kind value outside the listed cases.
  return true;
}

void ChatView::handleMessageAction(const MessageView::Action& action,
                                   const Message& message) const {
  std::visit(
      [&](const auto& tap) {
        using Tap = std::decay_t<decltype(tap)>;
        // Any alternative other than Open, Copy and Share goes to regenerate.
        if constexpr (std::is_same_v<Tap, MessageView::Action::Open>) {
          handleOpen(tap.image);
        } else if constexpr (std::is_same_v<Tap, MessageView::Action::Copy>) {
          handleCopy(message);
        } else if constexpr (std::is_same_v<Tap, MessageView::Action::Share>) {
          handleShare(message);
        } else {
          handleRegenerate();
        }
      },
      action.value);
}

bool ChatView::handleSend(std::string text, std::optional<ImageAttachment> image) const {
  log(kMessageSentEvent);
  model->send(std::move(text), std::move(image));
  return true;
}

bool ChatView::handleStopGenerating() const {
  log(kResponseStoppedEvent);
  model->stop();
  return true;
}

void ChatView::handleCopy(const Message& message) const {
  log(kMessageCopiedEvent);
  // The toast needs a window. Without an active key window the text is still copied, but no toast
  // appears.
  UIPasteboard::general().setString(message.text);
  if (std::shared_ptr<UIWindow> window = activeKeyWindow(UIApplication::shared())) {
    SymbolToastView::copied()->show(window, true, 3);
  }
}

void ChatView::handleShare(const Message& message) const {
  const ShareContent content{ShareItem::text(message.text), std::nullopt, std::nullopt};
  // Held weakly: a share sheet that completes after the services are released logs nothing.
  std::weak_ptr<const ChatScreenServices> weakServices = services;
  ShareService::shared().shareFromTop(
      content, Rect::zero(),
      [weakServices](std::optional<std::string> activityType, bool completed) {
        // A cancelled share logs nothing. A completed share with no activity type logs "Unknown"
        // as its destination.
        if (!completed) return;
        auto alive = weakServices.lock();
        if (!alive || !alive->analytics) return;
        alive->analytics->log(AnalyticsEvent::plain(
            kMessageSharedEvent, {{kDestinationParameter, activityType.value_or("Unknown")}}));
      },
      UIApplication::shared());
}

void ChatView::handleRegenerate() const {
  log(kMessageRegeneratedEvent);
  model->regenerate();
}

void ChatView::handleOpen(const ImageAttachment& image) const {
  log(kImageOpenedEvent);
  PresentArguments<BaseHostingController> arguments;
  arguments.parent = topViewController(UIApplication::shared());
  arguments.animated = true;
  // Over full screen, with a clear background and a 0.25-second cross-dissolve, so the chat stays
  // visible behind the image as it fades in.
  arguments.modalPresentationStyle = UIModalPresentationStyle::overFullScreen;
  arguments.transitioningDelegate = std::make_shared<CrossDissolveTransitioningDelegate>(0.25);
  arguments.backgroundColor = Color::clear();
  arguments.isModalInPresentation = false;
  arguments.sheetSetup = {};
  arguments.completion = {};
  // Without services, the details view gets a null analytics.
  present<BaseHostingController>(chatImageDetails(image, services ? services->analytics : nullptr),
                                 std::move(arguments));
}

void ChatView::saveChat() const {
  // Passes true, so an empty chat is removed from the history. Without services or a history,
  // nothing happens.
  if (services && services->history) services->history->saveOrDiscard(model->chat(), true);
}

void ChatView::log(const std::string& name, AnalyticsEvent::Parameters parameters) const {
  // Logging does nothing when either the services or their analytics are missing.
  if (services && services->analytics) {
    services->analytics->log(AnalyticsEvent::plain(name, std::move(parameters)));
  }
}

}  // namespace tz
