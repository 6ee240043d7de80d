/*
 * Builds the pushed chat screen: the conversation view with a header set into its top edge. The
 * header's background opacity follows how far the message list has scrolled. The scroll-frame
 * callback writes the clamped value into view state, and the header reads it on the next
 * evaluation. The header's content stays fully opaque; only the bar behind it fades.
 */
#include "chat/conversation_view/chat_scene_view.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "app/kit/asset_image.h"
#include "app/kit/bar_view.h"
#include "app/kit/responsive_button.h"
#include "app/resources/asset_symbols.h"
#include "chat/conversation_view/chat_scroll_order.h"
#include "chat/conversation_view/chat_view.h"
#include "uikit/label.h"
#include "utils/core/environment.h"
#include "utils/swiftui/frame_reading.h"

namespace tz {

ui::View ChatSceneHeaderView::body(ui::Context&) const {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // The back button and the title sit in one row stretched to full width and pinned to the leading
  // edge, so the ornament behind it anchors at the left.
  ui::View row =
      ui::HStack(ui::VerticalAlignment::center, 12, {content})
          .frame(ui::FlexibleFrame{.maxWidth = kInfinity, .alignment = ui::Alignment::leading()});
  // The decorative blur ignores touches, so taps reach the back button it sits behind.
  ui::View ornament = ui::HStack({naturalSizeImage(AssetSymbols::blueGreenCirclesBlur())
                                      .opacity(0.5)
                                      .frame(60, 60)
                                      .padding(ui::Edges(ui::Edge::bottom) | ui::Edge::leading, 20)
                                      .allowsHitTesting(false),
                                  ui::Spacer()});
  // The row goes in as the bar's content, so it does not fade with the bar's tint and separator.
  return BarView(60, AssetSymbols::backgroundPrimary().color().withAlphaComponent(0.65), 15,
                 opacity, BarViewSeparator::bottom, EdgeInsets{0, 20, 0, 20},
                 row.background(ornament));
}

ChatSceneView::ChatSceneView(Chat chat, std::function<void()> onClose,
                             std::shared_ptr<const ChatScreenServices> services)
    : onClose(std::move(onClose)), chat(std::move(chat)), services(std::move(services)) {}

double ChatSceneView::headerOpacity(const Rect& listFrame) { return chatHeaderOpacity(listFrame); }

ui::View ChatSceneView::body(ui::Context& context) const {
  // Asked of the open chats, so a second screen on the same chat gets the same view model;
  // stateObject keeps it across re-evaluations.
  std::shared_ptr<ChatViewModel> model = context.stateObject(
      [this] { return services->openChats->viewModel(chat, services->viewModel); });
  // Starts at 0, so the bar's background stays hidden until the first scroll frame arrives.
  ui::State<double> opacity = context.state(0.0);

  ui::View back = ui::Button(ui::Image::systemName("chevron.left")
                                 .font(Font::systemFont(19, FontWeight::bold))
                                 .foregroundColor(labelColor()),
                             onClose)
                      .buttonStyle(std::make_shared<const ResponsiveButtonStyle>())
                      .accessibilityIdentifier("chat-back-button");
  ui::View title = ui::Text(Target::main().displayName())
                       .font(Font::systemFont(24, FontWeight::heavy))
                       .foregroundColor(labelColor())
                       .lineLimit(1);
  ui::View header = ChatSceneHeaderView{*opacity, ui::Group({back, title})};

  ui::View screen = ui::View(ChatView(model, services)).safeAreaInset(ui::Edge::top, 20, header);
  // The bar shows 0 to 1; kept within that, the value stops changing (and
  // the screen stops being evaluated again) once the list is scrolled away.
  return onScrollFrameChange(screen, [opacity](const Rect& frame) {
    opacity.set(std::clamp(ChatSceneView::headerOpacity(frame), 0.0, 1.0));
  });
}

}  // namespace tz
