/*
 * Lays out the settings row views alone in a ViewGraph, with the default text measurer and a test
 * main queue, and checks what they show. Groups get a header only when they have a title, expand
 * rows show a value and a divider only when given one, and a long title is limited to two lines.
 * count counts nodes by type name and is used here for dividers.
 */
#include "shell/settings/settings_row_views.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatch/main_queue.h"
#include "graphics/text_measurer.h"
#include "swiftui/inspection.h"
#include "swiftui/view_graph.h"

namespace tz::testing {
namespace {

class SettingsRowViewsTest : public ::testing::Test {
 protected:
  SettingsRowViewsTest() { setTextMeasurer(nullptr); }

  static std::size_t count(const ui::ViewGraph& graph, const std::string& typeName) {
    return ui::findAllNodes(graph, [&](const ui::Node& node) { return node.typeName == typeName; })
        .size();
  }

  MainQueueTestScope queue_;
};

TEST_F(SettingsRowViewsTest, AGroupHasAHeaderOnlyWithATitle) {
  // The same row goes into both groups, so only the title differs between them.
  const ui::View row = SettingsRowView{"Row", ui::EmptyView(), false, ui::EmptyView()};
  ui::ViewGraph untitled(ui::View(SettingsGroupView{std::nullopt, ui::EmptyView(), row}));
  untitled.update();
  EXPECT_EQ(count(untitled, "Divider"), 0u);
  EXPECT_EQ(ui::visibleTexts(untitled), std::vector<std::string>{"Row"});

  // A title is shown in upper case, above the row, with one divider.
  ui::ViewGraph titled(ui::View(SettingsGroupView{std::string("Social"), ui::EmptyView(), row}));
  titled.update();
  EXPECT_EQ(count(titled, "Divider"), 1u);
  EXPECT_EQ(ui::visibleTexts(titled), (std::vector<std::string>{"SOCIAL", "Row"}));
  const ui::Node* header = ui::findText(titled, "SOCIAL");
  ASSERT_NE(header, nullptr);
  EXPECT_LT(header->frame.maxY(), ui::findText(titled, "Row")->frame.minY());
}

TEST_F(SettingsRowViewsTest, AnExpandRowShowsItsValueOnlyWhenItHasOne) {
  ui::ViewGraph plain(
      ui::View(SettingsExpandRowView{"Share", ui::EmptyView(), false, std::nullopt, [] {}}));
  plain.update();
  EXPECT_EQ(ui::visibleTexts(plain), std::vector<std::string>{"Share"});
  // The chevron is drawn even without a value.
  EXPECT_NE(
      ui::findNode(plain, [](const ui::Node& n) { return ui::imageNameOf(n) == "chevron.right"; }),
      nullptr);
  EXPECT_EQ(count(plain, "Divider"), 0u) << "not underlined";

  // With the third argument true and a value given, the value text shows and one divider appears.
  ui::ViewGraph valued(ui::View(
      SettingsExpandRowView{"Appearance", ui::EmptyView(), true, std::string("Dark"), [] {}}));
  valued.update();
  EXPECT_EQ(ui::visibleTexts(valued), (std::vector<std::string>{"Appearance", "Dark"}));
  EXPECT_EQ(count(valued, "Divider"), 1u);
}

TEST_F(SettingsRowViewsTest, ALongTitleTakesTwoLinesAtMost) {
  ui::ViewGraph graph(ui::View(
      SettingsRowView{"Short words that wrap onto more lines than a row may show at all, really",
                      ui::EmptyView(), false, ui::EmptyView()}));
  graph.update();
  const ui::Node* text =
      ui::findNode(graph, [](const ui::Node& n) { return !ui::textOf(n).empty(); });
  ASSERT_NE(text, nullptr);
  // Line height of the 17-point system font. The bounds accept a height above 1.5 lines and up to
  // 2 lines plus one point; with a 20-point line that is more than 30 and at most 41.
  const double line = textMeasurer()->metrics(Font::systemFont(17)).lineHeight();
  EXPECT_GT(text->frame.height(), line * 1.5);
  EXPECT_LE(text->frame.height(), line * 2 + 1);
}

}  // namespace
}  // namespace tz::testing
