/*
 * Tests the history screen against a live chat history from HistoryScreenTest. It covers the empty
 * state when only the home chat exists, row order and previews, opening a chat by tapping, and the
 * alert and row marker for a chat whose file cannot be read. It also covers deletion by swipe and
 * by index set, the dimming while a row is held, and the back button. Most tests drive the view
 * graph with touches and then settle, so the history's file work and the main queue finish before
 * the graph, the selected chats, the counted events and the files are checked. A separate test
 * checks historyDateText for three date conventions and for locale fallback.
 */
#include "chat/history_view/chat_history_scene_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/resources/generated_strings.h"
#include "chat/history_view/chat_history_cell_view.h"
#include "chat/history_view/history_date_text.h"
#include "foundation/file_manager.h"
#include "history_screen_fixture.h"
#include "render/view_snapshot.h"
#include "snapshot_support.h"
#include "swiftui/hosting_controller.h"
#include "uikit/alert_controller.h"

namespace tz::testing {
namespace {

namespace Strings = GeneratedStrings::Project;

// The previews of the rows, top to bottom.
std::vector<std::string> rowPreviews(const ui::ViewGraph& graph,
                                     const std::vector<std::string>& candidates) {
  // Each candidate found in the graph is paired with its frame's top edge. Sorting the pairs
  // orders them top to bottom, and candidates with no node are dropped.
  std::vector<std::pair<double, std::string>> found;
  for (const auto& text : candidates) {
    if (const ui::Node* node = ui::findText(graph, text))
      found.emplace_back(node->frame.minY(), text);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> texts;
  for (const auto& [y, text] : found) texts.push_back(text);
  return texts;
}

TEST_F(HistoryScreenTest, ShowsTheEmptyStateWithNothingButTheHomeChat) {
  show();
  EXPECT_NE(ui::findText(*graph, Strings::chatHistoryPlaceholderTitle()), nullptr);
  EXPECT_NE(ui::findText(*graph, Strings::history()), nullptr);

  // A saved home chat with an exchange still leaves the placeholder showing, because the home chat
  // is never a row.
  Chat home = history->newHomeChat();
  home.messages.push_back(userMessage("Home question"));
  home.messages.push_back(modelMessage("Home answer"));
  history->save(home);
  settle();
  graph->updateIfNeeded();
  EXPECT_NE(ui::findText(*graph, Strings::chatHistoryPlaceholderTitle()), nullptr);
  EXPECT_EQ(ui::findText(*graph, "Home question"), nullptr);

  saveChat("Other question", 700000100);
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(ui::findText(*graph, Strings::chatHistoryPlaceholderTitle()), nullptr);
  EXPECT_NE(ui::findText(*graph, "Other question"), nullptr);
  EXPECT_EQ(ui::findText(*graph, "Home question"), nullptr) << "the home chat is never listed";
}

TEST_F(HistoryScreenTest, ListsTheChatsNewestFirstWithGreetingForAMissingPreview) {
  saveChat("Old", 700000100);
  saveChat("Newest", 700000300);
  saveChat("Middle", 700000200);
  // The chat is saved again with no meta preview, so its row must fall back to the model greeting.
  Chat noPreview = saveChat("Hidden", 700000050);
  noPreview.meta.message.reset();
  history->save(noPreview);
  settle();
  show();
  EXPECT_EQ(rowPreviews(*graph, {"Old", "Newest", "Middle", Strings::chatModelGreeting()}),
            (std::vector<std::string>{"Newest", "Middle", "Old", Strings::chatModelGreeting()}));
  EXPECT_NE(ui::findText(*graph, historyDateText(Date::fromReferenceDate(700000300))), nullptr);
}

TEST_F(HistoryScreenTest, TappingARowPlaysTheHapticAndHandsOverTheLoadedChatOnce) {
  const Chat chat = saveChat("Open me", 700000100);
  show();
  const ui::Node* row = ui::findText(*graph, "Open me");
  ASSERT_NE(row, nullptr);
  const Point where = row->frame.center();
  for (int tap = 0; tap < 2; ++tap) {  // a double tap: the second before the chat has loaded
    graph->touchBegan(where);
    graph->touchEnded(where);
  }
  settle();
  // Two taps, two selection haptics, but only one chat handed over and one opened event, because
  // the second tap came while the first load was pending.
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].messages, chat.messages);
  EXPECT_EQ(count(ChatHistorySceneView::kChatOpenedEvent), 1u);
  EXPECT_EQ(HapticLog::shared().records().size(), 2u) << "one selection haptic per tap";

  // Once the first chat has been handed over, a later tap opens it again.
  tapText("Open me");
  EXPECT_EQ(selected.size(), 2u) << "once the first has opened, a new tap opens again";
}

// A chat whose file cannot be read: the tap opens nothing and says why, in
// an alert over the history, every time; its row then says that it could not
// be opened. A damaged file names where it was kept aside, also after a
// restart, when the file itself is gone.
TEST_F(HistoryScreenTest, AChatThatCannotBeReadSaysWhyAtEveryTapAndInItsRow) {
  ScopedAppDrawing drawing;
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& file)> damage;
    const char* why;
    bool keptAside;
  };
  const std::vector<Case> cases = {
      {"missing", [](const auto& file) { std::filesystem::remove(file); }, "its file is missing",
       false},
      {"truncated",
       [](const auto& file) {
         const std::string text = stringFromData(FileManager::readData(file));
         FileManager::write(file, dataFromString(text.substr(0, text.size() / 2)));
       },
       "its file is damaged", true},
      {"a link",
       [this](const auto& file) {
         const auto elsewhere = root / "elsewhere.json";
         std::filesystem::rename(file, elsewhere);
         std::filesystem::create_symlink(elsewhere, file);
       },
       "its file is a symbolic link, which Tezmo does not follow", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Chat chat = saveChat(std::string("Damaged ") + c.name, 700000100);
    c.damage(chatFile(chat.id()));
    // Cases that keep the damaged file aside run twice, the second time on a restarted store,
    // which must still name the copy kept earlier.
    for (int start = 0; start < (c.keptAside ? 2 : 1); ++start) {
      if (start == 1) history = startHistory();  // a restart: the file was kept aside before
      auto host = std::make_shared<UIHostingController>(ui::View(screen()));
      auto window = showInWindow(host);
      const std::string preview = std::string("Damaged ") + c.name;
      EXPECT_EQ(ui::findIdentifier(host->graph(), "history-cannot-open"), nullptr);
      for (int tap = 0; tap < 2; ++tap) {
        const Image before = picture(*window, "history_before_tap.png");
        const ui::Node* row = ui::findText(host->graph(), preview);
        ASSERT_NE(row, nullptr);
        ui::TouchDriver(host->graph()).tap(*row);
        settle();
        // The alert's entrance is timed, so the clock is advanced one second before looking for
        // the presented controller.
        MainQueue::shared().advance(1);  // the alert's entrance
        settle();
        auto alert = std::dynamic_pointer_cast<UIAlertController>(host->presentedViewController());
        ASSERT_NE(alert, nullptr) << "tap " << tap << " says why";
        EXPECT_EQ(alert->alertTitle(), "Couldn\u2019t Open");
        const std::string message = alert->message().value_or("");
        EXPECT_EQ(message.substr(0, message.find('\n')),
                  std::string("This chat could not be opened: ") + c.why + ".");
        if (c.keptAside) {
          // "kept as " is 8 characters, so the substring starts at the path of the copy.
          const auto aside = message.substr(message.find("kept as ") + 8);
          EXPECT_TRUE(aside.starts_with(chatFile(chat.id()).string() + ".unreadable-")) << aside;
          // The message's final character after the path is dropped before checking that the copy
          // exists.
          EXPECT_TRUE(std::filesystem::exists(aside.substr(0, aside.size() - 1))) << aside;
        } else {
          EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
        const Image shown = picture(*window, "history_cannot_open.png");
        // At least 1500 points must change inside the central rectangle, which shows the alert was
        // drawn over the list.
        EXPECT_GT(pointsChanged(before, shown, Rect(60, 360, 270, 120)), 1500)
            << "the alert is drawn over the list";
        ASSERT_TRUE(alert->tapAction("OK"));
        MainQueue::shared().advance(1);
        settle();
        host->graph().updateIfNeeded();
        EXPECT_NE(ui::findIdentifier(host->graph(), "history-cannot-open"), nullptr)
            << "the row says it could not be opened";
      }
      EXPECT_TRUE(selected.empty());
      EXPECT_EQ(count(ChatHistorySceneView::kChatOpenedEvent), 0u);
      // Replacing the root controller tears down this host before the restart or the next case.
      window->setRootViewController(std::make_shared<UIViewController>());
      settle();
    }
    // The damaged chat is deleted so that the next case's list holds only its own row.
    history->deleteChat(chat.meta);
    settle();
  }
}

TEST_F(HistoryScreenTest, SwipingARowDeletesItsChatWithOneEvent) {
  const Chat keep = saveChat("Keep", 700000200);
  const Chat drop = saveChat("Drop", 700000100);
  show();
  const Rect row = ui::ancestorOfType(*ui::findText(*graph, "Drop"), "ListRow")->frame;
  // A leftward drag from x 350 to x 50 in ten steps across the row's middle swipes it to delete.
  ui::TouchDriver(*graph).drag({350, row.midY()}, {50, row.midY()}, 10);
  settle();
  EXPECT_EQ(count(ChatHistorySceneView::kChatDeletedEvent), 1u);
  EXPECT_EQ(ui::findText(*graph, "Drop"), nullptr);
  EXPECT_NE(ui::findText(*graph, "Keep"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(chatFile(drop.id())));
  EXPECT_TRUE(std::filesystem::exists(chatFile(keep.id())));
}

TEST_F(HistoryScreenTest, DeletingSeveralRowsTakesThemInOrderAndLogsOnce) {
  const Chat a = saveChat("A", 700000300);
  const Chat b = saveChat("B", 700000200);
  const Chat c = saveChat("C", 700000100);
  // Indexes refer to the listing, which runs newest first (A, B, C), so {2, 0} deletes C and A and
  // leaves B.
  screen().deleteChats({2, 0});
  settle();
  EXPECT_EQ(count(ChatHistorySceneView::kChatDeletedEvent), 1u);
  ASSERT_EQ(history->metas().value().size(), 1u);
  EXPECT_EQ(history->metas().value()[0].id, b.id());
  EXPECT_FALSE(std::filesystem::exists(chatFile(a.id())));
  EXPECT_FALSE(std::filesystem::exists(chatFile(c.id())));

  // An empty set and an out-of-range index delete nothing, yet each call still logs one event,
  // bringing the count to three.
  screen().deleteChats({});
  screen().deleteChats({5});
  settle();
  EXPECT_EQ(count(ChatHistorySceneView::kChatDeletedEvent), 3u) << "one per action";
  EXPECT_EQ(history->metas().value().size(), 1u);
}

TEST_F(HistoryScreenTest, HoldingARowDimsItUntilTwoSecondsPass) {
  saveChat("Hold", 700000100);
  show();
  auto rowOpacity = [&] {
    const ui::Node* text = ui::findText(*graph, "Hold");
    for (const ui::Node* node = text; node; node = node->parent) {
      if (node->effects.opacity != 1) return node->effects.opacity;
    }
    return 1.0;
  };
  const Point where = ui::findText(*graph, "Hold")->frame.center();
  graph->touchBegan(where);
  // Running the queue once starts the press handling before the clock moves.
  MainQueue::shared().runUntilIdle();
  MainQueue::shared().advance(0.5);
  // Half a second into the hold the row is drawn at 0.75 opacity; 2.5 seconds in it is back to
  // full.
  EXPECT_DOUBLE_EQ(rowOpacity(), 0.75);
  MainQueue::shared().advance(2);
  EXPECT_DOUBLE_EQ(rowOpacity(), 1.0);
  graph->touchEnded(where);
  settle();
}

TEST_F(HistoryScreenTest, TheBackButtonCloses) {
  show();
  ui::TouchDriver(*graph).tap(*ui::findIdentifier(*graph, "history-back-button"));
  EXPECT_EQ(closes, 1);
}

TEST(HistoryDateTextTest, WritesAnAbbreviatedDateAndAShortTimeByTheLocale) {
  // 2026-03-05 14:07 in local time.
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 2 mean 2026 and March. tm_isdst of -1
  // lets mktime decide daylight saving.
  local.tm_year = 126;
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = 14;
  local.tm_min = 7;
  local.tm_isdst = -1;
  const Date date = Date::fromUnixTime(static_cast<double>(std::mktime(&local)));
  using Order = HistoryDateConventions::Order;
  struct Case {
    HistoryDateConventions conventions;
    std::string text;
  };
  // The same instant is written three ways. The order, the 12- or 24-hour clock, the month name
  // and the PM marker all come from the conventions passed in.
  for (const Case& c : {Case{{Order::monthDayYear, true, "Mar", "PM"}, "Mar 5, 2026, 2:07 PM"},
                        Case{{Order::dayMonthYear, false, "mars", ""}, "5 mars 2026, 14:07"},
                        Case{{Order::yearMonthDay, false, "3月", ""}, "2026 3月 5, 14:07"}}) {
    EXPECT_EQ(historyDateText(date, c.conventions), c.text);
  }
  // The "C" locale gives an English month abbreviation and a 24-hour clock.
  const HistoryDateConventions posix = historyDateConventions(date, "C");
  EXPECT_EQ(posix.monthAbbreviation, "Mar");
  EXPECT_FALSE(posix.twelveHour);
  EXPECT_EQ(historyDateText(date, "C"), "Mar 5, 2026, 14:07");
  EXPECT_EQ(historyDateText(date, "no_SUCH.locale"), "Mar 5, 2026, 14:07") << "falls back to C";
}

}  // namespace
}  // namespace tz::testing
