/*
 * Renders a declarative sheet shown at its medium detent and checks by colour probes where the
 * screen, the sheet, its rounded top corners and its text land. The graph is updated, the main
 * queue clock advanced by one second, and the graph updated again so the sheet has settled before
 * it is rendered at scale 2. A second test feeds inline image attachments of zero, huge and
 * negative size through text layout and rendering, checking for finite sizes and a full-width
 * picture. keep writes a PNG only when TEZMO_SNAPSHOT_DIR is set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "foundation/file_manager.h"
#include "graphics/bitmap.h"
#include "graphics/text_layout.h"
#include "render/node_snapshot.h"
#include "render_fixture.h"
#include "swiftui/inspection.h"
#include "swiftui/view.h"
#include "swiftui/view_graph.h"

namespace tz::testing {
namespace {

// The probes tell these two apart by whether red exceeds blue, so the screen is still recognised
// under the sheet's dimming.
const Color kScreen = Color::fromRGB(0xE53935);
const Color kSheet = Color::fromRGB(0x1E88E5);

// Writes the image atomically as a PNG into TEZMO_SNAPSHOT_DIR under the given name; it does
// nothing when the variable is unset.
void keep(const Image& image, const char* name) {
  if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR")) {
    auto png = image.pngData();
    FileManager::writeAtomically(std::filesystem::path(folder) / name,
                                 Data(png.begin(), png.end()));
  }
}

class SheetSnapshotTest : public RenderTest {};

TEST_F(SheetSnapshotTest, ASheetAtItsMediumDetentCoversTheLowerHalfOfTheScreen) {
  // Infinite maximum width and height let the sheet content stretch to the whole sheet, so its
  // background fills it.
  const double infinity = std::numeric_limits<double>::infinity();
  ui::View screen = ui::ZStack({ui::View(kScreen).ignoresSafeArea(),
                                ui::Text("Chats").font(Font::systemFont(28))})
                        .sheet(ui::Binding<bool>::constant(true), [infinity] {
                          return ui::VStack({ui::Text("Appearance"), ui::Spacer()})
                              .padding(24)
                              .frame(ui::FlexibleFrame{.maxWidth = infinity, .maxHeight = infinity})
                              .background(ui::View(kSheet))
                              .presentationDetents({ui::PresentationDetent::medium(),
                                                    ui::PresentationDetent::large()});
                        });
  ui::ViewGraph graph(screen);
  graph.update();
  // The first update presents the sheet. Advancing the clock by a second and updating again brings
  // it to its resting frame before measuring.
  MainQueue::shared().advance(1);
  graph.update();
  ASSERT_EQ(graph.layers().size(), 2u);
  // Layer 1 is the sheet; its top is expected at 844 − 393.5 = 450.5.
  const double top = graph.layers().at(1)->frame.minY();
  EXPECT_DOUBLE_EQ(top, 844 - 393.5);

  const Image image = renderGraphToImage(graph, 2);
  keep(image, "sheet_medium.png");
  // Above the sheet the screen shows (dimmed or not, still red); below its
  // top the sheet's own colour.
  const Color above = colorAt(image, 30, 120);
  EXPECT_GT(above.red(), above.blue() + 0.2) << above.hexString(true);
  // top + 120 is 570.5, well inside the sheet, and (360, 800) lies near its lower right.
  EXPECT_TRUE(colorNear(colorAt(image, 30, top + 120), kSheet, 0.05));
  EXPECT_TRUE(colorNear(colorAt(image, 360, 800), kSheet, 0.05));
  // The content keeps out of the bottom safe area, where the sheet's own
  // background shows.
  EXPECT_TRUE(colorNear(colorAt(image, 195, 835), Color::white(), 0.05));
  // The top corners are rounded: the screen shows in their cut-outs, over
  // which the content is cut too. The bottom ones are square.
  for (double x : {0.5, 389.5}) {
    // Probes half a point below the top at each side edge fall in the rounded cut-outs. Twelve
    // points lower, at 462.5, the edge is past the curve and shows the sheet.
    const Color cutOut = colorAt(image, x, top + 0.5);
    EXPECT_GT(cutOut.red(), cutOut.blue() + 0.2) << x << ": " << cutOut.hexString(true);
    EXPECT_TRUE(colorNear(colorAt(image, x, top + 12), kSheet, 0.05)) << x;
    // At 843.5 the bottom corners lie in the safe area, which is white, so these corners are not
    // rounded away.
    EXPECT_TRUE(colorNear(colorAt(image, x, 843.5), Color::white(), 0.05)) << x;
  }
  EXPECT_TRUE(colorNear(colorAt(image, 195, top + 0.5), kSheet, 0.05));
  // The sheet's text is drawn inside it.
  const ui::Node& text = *ui::findText(graph, "Appearance");
  // The text must lie at or below the sheet's top. Its frame, grown by 2 points each way, must
  // hold more than 20 pixels darker than 0.6.
  EXPECT_GE(text.frame.minY(), top);
  EXPECT_GT(darkPixels(image, text.frame.insetBy(-2, -2), 0.6), 20);
}

TEST_F(SheetSnapshotTest, InlineImagesOfNoSizeOrHugeSizeAreLaidOutAndDrawnWithoutHarm) {
  // A 2×2 bitmap is the attachment image; only the size it is given changes between cases.
  auto pixels = Bitmap::make(2, 2);
  const Image image{std::shared_ptr<const Bitmap>(pixels)};
  // The sizes are zero, very large and negative width; the trace shows the width (0, 20000, −5) to
  // tell them apart.
  for (Size size : {Size{0, 0}, Size{20000, 20000}, Size{-5, 3}}) {
    SCOPED_TRACE(size.width);
    AttributedString text("before ");
    text.append(AttributedString::withAttachment({image, size, 0}));
    text.append(AttributedString(" after"));
    TextLayoutOptions options;
    options.width = 300;
    const auto layout = TextLayout::make(text, options);
    // Layout at a 300-point width must give finite width and height for each attachment size.
    EXPECT_TRUE(std::isfinite(layout->size().width));
    EXPECT_TRUE(std::isfinite(layout->size().height));
    ui::ViewGraph graph(ui::Text(text).frame(300, 200), {320, 240}, {});
    graph.update();
    const Image shot = renderGraphToImage(graph, 1);
    // A 320-pixel-wide result at scale 1 shows the whole 320×240 graph was drawn despite the odd
    // attachment.
    EXPECT_EQ(shot.bitmap()->width, 320);
  }
}

}  // namespace
}  // namespace tz::testing
