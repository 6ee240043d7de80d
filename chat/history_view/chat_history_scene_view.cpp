/*
 * Draws the history screen and turns its gestures into ChatHistory calls. The body observes the
 * shared ChatHistory and lists historyMetas() as cells keyed by chat id, marking each row whose id
 * has an open failure. A tapped row posts openChat to the main queue, which loads the chat and
 * either passes it to onSelect or shows an alert built by chatOpenFailureMessage. Swipes go to
 * deleteChats, which posts one deleteChat per row. The opening_ set, shared by all copies of the
 * view, lets only one load per chat id run at a time.
 */
#include "chat/history_view/chat_history_scene_view.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include "app/kit/asset_image.h"
#include "app/kit/bar_view.h"
#include "app/kit/placeholder_view.h"
#include "app/kit/responsive_button.h"
#include "app/resources/asset_symbols.h"
#include "app/resources/generated_strings.h"
#include "chat/history_view/chat_history_cell_view.h"
#include "dispatch/main_queue.h"
#include "uikit/label.h"
#include "utils/uikit/alerts.h"
#include "utils/uikit/application_helpers.h"

namespace tz {
namespace {

namespace Strings = GeneratedStrings::Project;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

ui::View headerBar(const std::function<void()>& onClose) {
  ui::View back = ui::Button(ui::Image::systemName("chevron.left")
                                 .font(Font::systemFont(19, FontWeight::bold))
                                 .foregroundColor(labelColor()),
                             onClose)
                      .buttonStyle(std::make_shared<const ResponsiveButtonStyle>())
                      .accessibilityIdentifier("history-back-button");
  // The title takes its room before the spacer: one line, shrunk rather
  // than broken where the bar is narrow.
  ui::View title = ui::Text(GeneratedStrings::Project::history())
                       .font(Font::systemFont(24, FontWeight::heavy))
                       .foregroundColor(labelColor())
                       .lineLimit(1)
                       .minimumScaleFactor(0.5)
                       .layoutPriority(1);
  // The ornament sits behind the row with hit testing off, so it never takes the back button's
  // taps.
  ui::View ornament =
      ui::HStack({ui::Spacer(), naturalSizeImage(AssetSymbols::blueGreenOvalsBlurWide())
                                    .opacity(0.5)
                                    .frame(60, 60)
                                    .padding(ui::Edge::bottom, 60)})
          .allowsHitTesting(false);
  ui::View row = ui::HStack(ui::VerticalAlignment::center, 15, {back, title, ui::Spacer()})
                     .background(ornament);
  return BarView(60, AssetSymbols::backgroundPrimary().color().withAlphaComponent(0.65), 15, 1,
                 BarViewSeparator::none, EdgeInsets{0, 20, 0, 20}, row);
}

ui::View emptyState() {
  ui::View icon = ui::Image::systemName("clock.arrow.circlepath")
                      .font(Font::systemFont(46, FontWeight::regular))
                      .foregroundColor(AssetSymbols::foregroundSecondaryMeadow().color())
                      .padding(ui::Edge::bottom, 10);
  return ui::View(PlaceholderView{icon, GeneratedStrings::Project::chatHistoryPlaceholderTitle(),
                                  GeneratedStrings::Project::chatHistoryPlaceholderMessage(), 10})
      .multilineTextAlignment(ui::TextAlignmentMode::center)
      .padding(EdgeInsets{0, 35, 50, 35});
}

}  // namespace

std::string chatOpenFailureMessage(const ChatOpenFailure& failure) {
  std::string why;
  switch (failure.kind) {
    case ChatOpenFailure::Kind::missing:
      why = Strings::openFailedMissing();
      break;
    case ChatOpenFailure::Kind::damaged:
      why = Strings::openFailedDamaged();
      break;
    case ChatOpenFailure::Kind::unreadable: {
      // With no error recorded the code is 0, which falls through to the generic unreadable text.
      const int code = failure.error ? static_cast<int>(failure.error->code()) : 0;
      // ELOOP comes from symbolic links, whether there are too many or one may not be followed.
      // EACCES and EPERM come from refused permission, and any other code gets the plain
      // unreadable text.
      why = code == ELOOP                     ? Strings::openFailedLink()
            : code == EACCES || code == EPERM ? Strings::openFailedNoPermission()
                                              : Strings::openFailedUnreadable();
      break;
    }
  }
  std::string message = Strings::openFailedChat() + ": " + why + ".";
  if (failure.keptAside) {
    message += "\n" + Strings::openFailedKeptAside() + " " + failure.keptAside->string() + ".";
  }
  return message;
}

ChatHistorySceneView::ChatHistorySceneView(std::shared_ptr<ChatHistory> history,
                                           std::function<void(Chat)> onSelect,
                                           std::function<void()> onClose,
                                           std::shared_ptr<Analytics> analytics)
    : history(std::move(history)),
      onSelect(std::move(onSelect)),
      onClose(std::move(onClose)),
      analytics(std::move(analytics)) {}

ui::View ChatHistorySceneView::body(ui::Context& context) const {
  // Observing the history makes this body rebuild when its published metas or home chat id change.
  context.observe(history);
  const ChatHistorySceneView self = *this;

  // This is also true before the first load, while metas are still empty, so the empty state shows
  // until they arrive.
  const bool empty = history->hasOnlyHomeChat();
  ui::View list;
  if (!empty) {
    ui::View rows =
        ui::ForEach(
            history->historyMetas(), [](const Chat::Meta& meta) { return meta.id; },
            [self](const Chat::Meta& meta) {
              return ui::View(ChatHistoryCellView{meta,
                                                  [self, meta] {
                                                    // The open runs in a later turn of the main queue,
                                                    // with the meta this row was built from.
                                                    MainQueue::shared().async(
                                                        [self, meta] { self.openChat(meta); });
                                                  },
                                                  self.history->openFailure(meta.id).has_value()})
                  .listRowSeparator(ui::Visibility::hidden)
                  .listRowBackground(ui::View(Color::clear()))
                  .listRowInsets(EdgeInsets{0, 22, 0, 22});
            })
            .onDelete([self](const std::vector<int>& offsets) { self.deleteChats(offsets); });
    list = ui::List({rows})
               .listStyle(ui::ListStyle::plain)
               .environment<ui::ListRowSpacingKey>(16)
               .environment<ui::DefaultMinListRowHeightKey>(0);
  }
  // When the list is empty, `list` stays a default view and only the placeholder is used. The
  // frame fills the screen, so the header inset and the background cover all of it.
  return ui::ZStack(ui::Alignment::center(), {ui::If(empty, emptyState(), list)})
      .frame(ui::FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity})
      .safeAreaInset(ui::Edge::top, 16, headerBar(onClose))
      .background(ui::View(AssetSymbols::backgroundPrimary().color()).ignoresSafeArea());
}

void ChatHistorySceneView::openChat(const Chat::Meta& meta) const {
  // insert returns false while a load of this id is still running, so a repeated tap stops here
  // and starts no second load.
  if (!opening_->insert(meta.id).second) return;
  const ChatHistorySceneView self = *this;
  history->loadChat(meta.id, [self, id = meta.id](std::optional<Chat> chat) {
    // The id is erased before the result is looked at, so a chat that failed can be tried again by
    // a later tap.
    self.opening_->erase(id);
    if (!chat) {
      // When no failure is recorded for the id, the open fails without an alert.
      if (auto why = self.history->openFailure(id)) {
        presentOnTop(singleActionAlert(Strings::openFailedTitle(), chatOpenFailureMessage(*why),
                                       GeneratedStrings::General::ok(), true),
                     true);
      }
      return;
    }
    if (self.analytics) self.analytics->log(AnalyticsEvent::plain(kChatOpenedEvent));
    if (self.onSelect) self.onSelect(std::move(*chat));
  });
}

void ChatHistorySceneView::deleteChats(const std::vector<int>& offsets) const {
  // The metas are read once, before any deletion is posted. Every offset therefore refers to this
  // list and is not shifted by the deletes before it.
  const std::vector<Chat::Meta> metas = history->historyMetas();
  // The event is logged once per call, even when no offset is in range.
  if (analytics) analytics->log(AnalyticsEvent::plain(kChatDeletedEvent));
  std::vector<int> sorted = offsets;
  std::sort(sorted.begin(), sorted.end());
  for (int offset : sorted) {
    // Offsets outside the list are skipped; a repeated offset posts its delete twice.
    if (offset < 0 || static_cast<std::size_t>(offset) >= metas.size()) continue;
    // Each delete is posted on its own with the shared history and a copy of its meta, so it runs
    // in a later main-queue turn even after this view is gone.
    MainQueue::shared().async([history = history, meta = metas[static_cast<std::size_t>(offset)]] {
      history->deleteChat(meta);
    });
  }
}

}  // namespace tz
