#include "chat/history_view/chat_history_scene_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/resources/generated_strings.h"
#include "chat/history_view/chat_history_cell_view.h"
#include "chat/history_view/history_date_text.h"
#include "history_screen_fixture.h"

namespace tz::testing {
namespace {

namespace Strings = GeneratedStrings::Project;

// The previews of the rows, top to bottom.
std::vector<std::string> rowPreviews(const ui::ViewGraph& graph,
                                     const std::vector<std::string>& candidates) {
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
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].messages, chat.messages);
  EXPECT_EQ(count(ChatHistorySceneView::kChatOpenedEvent), 1u);
  EXPECT_EQ(HapticLog::shared().records().size(), 2u) << "one selection haptic per tap";

  tapText("Open me");
  EXPECT_EQ(selected.size(), 2u) << "once the first has opened, a new tap opens again";
}

TEST_F(HistoryScreenTest, ARowWhoseFileIsGoneOpensNothing) {
  const Chat chat = saveChat("Gone", 700000100);
  std::filesystem::remove(chatFile(chat.id()));
  show();
  tapText("Gone");
  EXPECT_TRUE(selected.empty());
  EXPECT_EQ(count(ChatHistorySceneView::kChatOpenedEvent), 0u);
  EXPECT_NE(ui::findText(*graph, "Gone"), nullptr) << "the row stays";
}

TEST_F(HistoryScreenTest, SwipingARowDeletesItsChatWithOneEvent) {
  const Chat keep = saveChat("Keep", 700000200);
  const Chat drop = saveChat("Drop", 700000100);
  show();
  const Rect row = ui::ancestorOfType(*ui::findText(*graph, "Drop"), "ListRow")->frame;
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
  screen().deleteChats({2, 0});
  settle();
  EXPECT_EQ(count(ChatHistorySceneView::kChatDeletedEvent), 1u);
  ASSERT_EQ(history->metas().value().size(), 1u);
  EXPECT_EQ(history->metas().value()[0].id, b.id());
  EXPECT_FALSE(std::filesystem::exists(chatFile(a.id())));
  EXPECT_FALSE(std::filesystem::exists(chatFile(c.id())));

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
  MainQueue::shared().runUntilIdle();
  MainQueue::shared().advance(0.5);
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
  for (const Case& c : {Case{{Order::monthDayYear, true, "Mar", "PM"}, "Mar 5, 2026, 2:07 PM"},
                        Case{{Order::dayMonthYear, false, "mars", ""}, "5 mars 2026, 14:07"},
                        Case{{Order::yearMonthDay, false, "3月", ""}, "2026 3月 5, 14:07"}}) {
    EXPECT_EQ(historyDateText(date, c.conventions), c.text);
  }
  const HistoryDateConventions posix = historyDateConventions(date, "C");
  EXPECT_EQ(posix.monthAbbreviation, "Mar");
  EXPECT_FALSE(posix.twelveHour);
  EXPECT_EQ(historyDateText(date, "C"), "Mar 5, 2026, 14:07");
  EXPECT_EQ(historyDateText(date, "no_SUCH.locale"), "Mar 5, 2026, 14:07") << "falls back to C";
}

}  // namespace
}  // namespace tz::testing
