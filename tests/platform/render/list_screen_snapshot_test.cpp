/*
 * Builds a scrolling list screen with a header, fifty rows that each count their own button taps,
 * and a bound note editor. The test taps one button, renders the graph to a PNG at scale 2 and
 * checks pixels at node frames found by identifier or text. It can also save the PNG when a folder
 * is given in the environment. The rendering must match the layout the graph reports, including
 * the tap's new count.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/file_manager.h"
#include "render/node_snapshot.h"
#include "render_fixture.h"
#include "swiftui/inspection.h"
#include "swiftui/view.h"
#include "swiftui/view_graph.h"

namespace tz::testing {
namespace {

namespace ui = tz::ui;

const Color kHeader = Color(0.1, 0.3, 0.8);
const Color kWhite = Color::white();

// A header, 50 rows with a button each in a scroll view, and a note editor.
struct ListScreen {
  // Both pieces of state are made through the context. Each row's button closure captures `taps`
  // and changes only its own index.
  ui::View body(ui::Context& context) const {
    auto taps = context.state(std::vector<int>(50, 0));
    auto note = context.state(std::string("draft"));
    // The title stretches to the full width with leading alignment and gets 20 points of padding
    // on each side. It sits in a 60-point-tall band that carries the header colour, so the band's
    // edges lie beyond the text.
    ui::View header = ui::Text("Inbox")
                          .font(Font::systemFont(24, FontWeight::heavy))
                          .foregroundColor(kWhite)
                          .frame(ui::FlexibleFrame{.maxWidth = ui::infinity,
                                                   .alignment = ui::Alignment::leading()})
                          .padding(ui::Edges::horizontal(), 20)
                          .frame(std::nullopt, 60)
                          .background(ui::View(kHeader))
                          .accessibilityIdentifier("header");
    std::vector<int> indices(50);
    for (int i = 0; i < 50; ++i) indices[i] = i;
    // Row indices are their own identities. Each row's label reads the current count, so a tap
    // changes only that row's button text.
    ui::View rows = ui::ForEach(
        indices, [](int i) { return i; },
        [taps](int i) {
          return ui::HStack(
                     {ui::Text("Row " + std::to_string(i)), ui::Spacer(),
                      ui::Button("Tap " + std::to_string(taps->at(i)),
                                 [taps, i] { taps.modify([i](std::vector<int>& c) { ++c[i]; }); })
                          .accessibilityIdentifier("tap-" + std::to_string(i))})
              .padding(ui::Edges::horizontal(), 16)
              .frame(std::nullopt, 44);
        });
    // The white background ignores the safe area. The stack places the header, a divider, the
    // scroll view, another divider and a 120-point editor padded by 16 points.
    return ui::ZStack(
        {ui::View(kWhite).ignoresSafeArea(),
         ui::VStack(0, {header, ui::Divider(),
                        ui::ScrollView(ui::LazyVStack(ui::HorizontalAlignment::leading, 0, {rows})),
                        ui::Divider(),
                        ui::TextEditor(note.binding())
                            .accessibilityIdentifier("note")
                            .frame(std::nullopt, 120)
                            .padding(16)})});
  }
};

TEST_F(RenderTest, ListScreenSnapshotShowsHeaderRowsAndEditor) {
  ListScreen screen;
  // The last argument gives the screen's edge insets. Only the background, which ignores the safe
  // area, is drawn past them.
  ui::ViewGraph graph(screen, {390, 844}, {47, 0, 34, 0});
  ui::TouchDriver driver(graph);
  // The tap finds its target by identifier. update must run before rendering, or the new count
  // would not be in the graph.
  driver.tap(*ui::findIdentifier(graph, "tap-2"));
  graph.update();

  const Data png = renderGraphToPNG(graph, 2);
  // Setting TEZMO_SNAPSHOT_DIR also writes the PNG there for inspection. The checks use the PNG
  // decoded again, so encoding is tested too.
  if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR")) {
    FileManager::writeAtomically(std::filesystem::path(folder) / "list_screen.png", png);
  }
  const Image image = Image::decode(png, 2);
  // 390 x 844 points at scale 2 gives 780 x 1688 pixels.
  ASSERT_EQ(image.pixelWidth(), 780);
  ASSERT_EQ(image.pixelHeight(), 1688);

  // The header band is drawn in its colour, with the white title on it.
  const ui::Node& header = *ui::findIdentifier(graph, "header");
  // Four points in from the header's right edge lies past the title's text but inside the coloured
  // band. Four points left of the title lies in its 20-point padding.
  EXPECT_TRUE(colorNear(colorAt(image, header.frame.maxX() - 4, header.frame.midY()), kHeader));
  const ui::Node& title = *ui::findText(graph, "Inbox");
  EXPECT_TRUE(colorNear(colorAt(image, title.frame.minX() - 4, title.frame.midY()), kHeader));
  // Rows show their labels in dark text on white, and the tapped row its new count.
  for (const char* text : {"Row 0", "Row 5", "Tap 1"}) {
    const ui::Node* node = ui::findText(graph, text);
    // "Tap 1" is found only if the tap reached row 2's state.
    ASSERT_NE(node, nullptr) << text;
    EXPECT_GT(darkPixels(image, node->frame), 20) << text;
  }
  const ui::Node& row0 = *ui::findText(graph, "Row 0");
  // x = 200 on row 0 falls between the label and the button, in the Spacer, which stays white.
  EXPECT_TRUE(colorNear(colorAt(image, 200, row0.frame.midY()), kWhite));
  // The editor holds the bound text inside its frame.
  const ui::Node& editor = *ui::findIdentifier(graph, "note");
  EXPECT_GT(darkPixels(image, editor.frame), 20);
  // Nothing is drawn in the gap between the last visible row and the editor's padding.
  EXPECT_EQ(darkPixels(image, {0, editor.frame.maxY() + 2, 390, 10}), 0);
}

}  // namespace
}  // namespace tz::testing
