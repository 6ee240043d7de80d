/*
 * Checks the message decorations: the thumbnail's frame and fitted sizes, and the attachment view,
 * which reads a PNG from under a temporary data root and draws it between blurred side bands. It
 * also checks the bubble's one sharp corner, the three typing dots' staggered bounce against the
 * main queue clock, and the error view's retry button size and tap. The rendered checks sample
 * colours at point positions in images made by renderGraphToImage.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/files/directory.h"
#include "chat/messages/message_bubble_view.h"
#include "chat/messages/message_dots_view.h"
#include "chat/messages/message_error_view.h"
#include "chat/messages/message_image_attachment_view.h"
#include "foundation/data_root.h"
#include "message_test_support.h"
#include "render/node_snapshot.h"
#include "temporary_folder.h"

namespace tz::testing {
namespace {

// Per the table, the frame takes the preferred width, or 250 when that is 0, and the image's
// height at that width capped at 400; the image is then fitted inside. For 512x1024 at 300, the
// height would be 600 and is capped to 400, and fitting scales by 400/1024 to 200x400. A zero or
// vanishingly small image keeps scale 1.
TEST(ThumbnailGeometryTest, FitsTheImageInTheFrameWidthBy400) {
  struct Case {
    Size image;
    double preferredWidth;
    Size frame;
    Size fitted;
  };
  const std::vector<Case> cases = {
      {{1024, 1024}, 300, {300, 300}, {300, 300}},
      {{512, 1024}, 300, {300, 400}, {200, 400}},
      {{1024, 1024}, 0, {250, 250}, {250, 250}},  // not measured yet
      {{1000, 100}, 250, {250, 25}, {250, 25}},   // wide: the width decides
      {{0, 0}, 300, {300, 0}, {0, 0}},            // zero size: scale 1
      {{1e-17, 1e-17}, 300, {300, 1e-17}, {1e-17, 1e-17}},
  };
  for (const Case& c : cases) {
    const ThumbnailGeometry geometry = ThumbnailGeometry::of(c.image, c.preferredWidth);
    EXPECT_NEAR(geometry.frame.width, c.frame.width, 1e-9)
        << c.image.width << "x" << c.image.height;
    EXPECT_NEAR(geometry.frame.height, c.frame.height, 1e-9) << c.image.width;
    EXPECT_NEAR(geometry.fitted.width, c.fitted.width, 1e-9) << c.image.width;
    EXPECT_NEAR(geometry.fitted.height, c.fitted.height, 1e-9) << c.image.width;
  }
}

// A picture whose top half is red and bottom half blue.
Image twoColourImage(int width, int height) {
  auto bitmap = Bitmap::make(width, height);
  // Rows above height/2 are red and the rest blue; PixelBGRA lists blue first, so {0, 0, 255, 255}
  // is red.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap->setPixel(x, y,
                       y < height / 2 ? PixelBGRA{0, 0, 255, 255} : PixelBGRA{255, 0, 0, 255});
  // Scale 1, so one pixel per point.
  return Image(bitmap, 1);
}

class ThumbnailTest : public RenderTest {
 protected:
  // Each test points the data root at a temporary folder and resets it in TearDown, so attachment
  // paths resolve inside the folder.
  void SetUp() override {
    RenderTest::SetUp();
    setDataRootOverride(folder_.path());
  }
  void TearDown() override {
    setDataRootOverride(std::nullopt);
    RenderTest::TearDown();
  }
  ImageAttachment write(const Image& image) {
    // A fixed id, with the image's size recorded in the attachment.
    const ImageAttachment attachment =
        ImageAttachment::withId("5C1D0B6E-1111-2222-3333-444455556666", image.size());
    // The confined path lies under the data root; its directories must exist before the atomic
    // write.
    const auto file = attachment.path.confinedPath();
    std::filesystem::create_directories(file.parent_path());
    FileManager::writeAtomically(file, image.pngData());
    return attachment;
  }
  TemporaryFolder folder_;
};

TEST_F(ThumbnailTest, PortraitImageIsFittedBetweenBlurredBands) {
  const ImageAttachment attachment = write(twoColourImage(512, 1024));
  ui::ViewGraph graph(ui::View(MessageImageAttachmentView{attachment, 300}).id("thumb"), {300, 400},
                      {});
  // The spinner stays until the file is read; settle lets the read finish.
  EXPECT_NE(ui::findType(graph, "ProgressView"), nullptr);  // until the file is read
  settle();
  EXPECT_EQ(ui::findType(graph, "ProgressView"), nullptr);
  const Image image = renderGraphToImage(graph, 1);
  keep(image, "thumbnail_portrait.png");
  const Color red(1, 0, 0), blue(0, 0, 1);
  // The fitted image, 200 x 400 in the middle.
  EXPECT_TRUE(colorNear(colorAt(image, 150, 100), red));
  EXPECT_TRUE(colorNear(colorAt(image, 150, 300), blue));
  EXPECT_TRUE(colorNear(colorAt(image, 51, 100), red));
  // The bands (50 points at each side) show the blurred copy: the same halves,
  // softened around the middle.
  for (double x : {10.0, 290.0}) {
    // x 10 and 290 lie in the bands, sampled near the top and bottom, away from the softened
    // middle.
    EXPECT_TRUE(colorNear(colorAt(image, x, 40), red, 0.1));
    EXPECT_TRUE(colorNear(colorAt(image, x, 360), blue, 0.1));
    // At the middle row the blur mixes both halves, so red and blue both exceed 0.2.
    const Color middle = colorAt(image, x, 200);
    EXPECT_GT(middle.red(), 0.2);
    EXPECT_GT(middle.blue(), 0.2);
  }
}

TEST_F(ThumbnailTest, UnreadableFileKeepsTheSpinner) {
  const ImageAttachment missing =
      ImageAttachment::withId("5C1D0B6E-1111-2222-3333-000000000000", {100, 100});
  // The same attachment, with a file name reaching outside its folder.
  ImageAttachment escaping = missing;
  escaping.path.file = "../outside.png";
  for (const ImageAttachment& attachment : {missing, escaping}) {
    ui::ViewGraph graph(MessageImageAttachmentView{attachment, 0}, {300, 400}, {});
    settle();
    EXPECT_NE(ui::findType(graph, "ProgressView"), nullptr) << attachment.path.file;
    // Neither file loads, so the spinner stays and the frame is 250x250, the size given for
    // preferred width 0.
    EXPECT_EQ(graph.root().frame.size, (Size{250, 250})) << attachment.path.file;
  }
}

// The 100x60 red content in a 102x62 frame leaves a one-point ring of blue background; samples
// near the corners at scale 2 tell a sharp corner from a rounded one.
TEST_F(RenderTest, BubbleSharpCornerIsOnTheMessagesSide) {
  for (auto side : {Message::Side::left, Message::Side::right}) {
    ui::ViewGraph graph(
        ui::ZStack({ui::View(Color::white()),
                    ui::View(MessageBubbleView{side, 1, ui::View(Color(0, 0, 1)),
                                               ui::View(Color(1, 0, 0)).frame(100, 60), 16, 2})
                        .frame(102, 62)}),
        {102, 62}, {});
    const Image image = renderGraphToImage(graph, 2);
    const bool right = side == Message::Side::right;
    // The sharp bottom corner is painted right up to the corner; the rounded
    // ones leave the background there.
    const Color bottomLeft = colorAt(image, 0.8, 61.2);
    const Color bottomRight = colorAt(image, 101.2, 61.2);
    const Color topLeft = colorAt(image, 0.3, 0.3);
    EXPECT_TRUE(colorNear(right ? bottomRight : bottomLeft, Color(0, 0, 1), 0.3));
    EXPECT_TRUE(colorNear(right ? bottomLeft : bottomRight, Color::white(), 0.05));
    EXPECT_TRUE(colorNear(topLeft, Color::white(), 0.05));
    // The ring of the background shows around the content.
    EXPECT_TRUE(colorNear(colorAt(image, 50, 0.5), Color(0, 0, 1)));
    EXPECT_TRUE(colorNear(colorAt(image, 50, 30), Color(1, 0, 0)));
  }
}

TEST_F(RenderTest, TypingDotsBounceInAWave) {
  ui::ViewGraph graph(MessageDotsView{Message::Side::left, Color(0.5, 0.5, 0.5)}, {390, 100}, {});
  settle();
  // Finds the dot by identifier and reads its shape's presentation frame at the queue's current
  // time, so the animated position is measured, not the layout one.
  auto dotY = [&](int index) {
    const ui::Node& dot = *ui::findIdentifier(graph, "typing-dot-" + std::to_string(index));
    // The dot's circle is the first shape under its node.
    const ui::Node* shape = nullptr;
    ui::forEachNode(dot, [&](const ui::Node& node) {
      if (!shape && node.contentAs<ui::ShapeContent>()) shape = &node;
    });
    return shape->presentationFrame(MainQueue::shared().now()).minY();
  };
  // Measured before any advance, while every dot is at rest.
  const double rest = dotY(0);  // 2.5 below the row's middle
  struct Step {
    double advance;
    std::vector<double> rise;  // how far above rest each dot is then
  };
  // Each dot takes half a second up and half a second down, starting 0, 0.15
  // and 0.3 seconds after appearing (-1: not checked).
  const std::vector<Step> steps = {
      {0.25, {2.5, -1, 0}},  // t = 0.25: first halfway up, third not started
      {0.25, {5, -1, -1}},   // t = 0.5: first at the top
      {0.15, {-1, 5, -1}},   // t = 0.65: second at the top
      {0.15, {-1, -1, 5}},   // t = 0.8: third at the top
      {0.2, {0, -1, -1}},    // t = 1.0: first back down
  };
  // The advances add up to 0.25, 0.5, 0.65, 0.8 and 1.0 seconds, the times given in each row.
  for (const Step& step : steps) {
    MainQueue::shared().advance(step.advance);
    for (int i = 0; i < 3; ++i) {
      // Negative rises mark dots that are not checked at that step.
      if (step.rise[i] < 0) continue;
      EXPECT_NEAR(rest - dotY(i), step.rise[i], 1e-6)
          << "dot " << i << " at " << MainQueue::shared().now();
    }
  }
}

TEST_F(RenderTest, RetryButtonIsAsWideAsTheTextAndAtMost400) {
  struct Case {
    const char* description;
    double screenWidth;
  };
  // The short text sits on a 390-wide screen. The long one gets 1000 points so its text is wider
  // than 400 and the cap applies.
  for (const Case& c : std::vector<Case>{{"Network down.", 390},
                                         {"The model could not answer because the connection "
                                          "was lost before the whole reply arrived; try again "
                                          "in a moment, or check your network settings.",
                                          1000}}) {
    int retries = 0;
    ui::ViewGraph graph(
        MessageErrorView{"Oops...", c.description, Color(0.9, 0.9, 0.9), [&] { ++retries; }},
        {c.screenWidth, 600}, {});
    settle();
    const ui::Node& button = *ui::findIdentifier(graph, "message-retry");
    const ui::Node& title = *findTextContaining(graph, "Oops...");
    const ui::Node& message = *findTextContaining(graph, c.description);
    // The button is as wide as the wider of the title and the message, capped at 400.
    const double textWidth = std::max(title.frame.width(), message.frame.width());
    EXPECT_NEAR(button.frame.width(), std::min(textWidth, 400.0), 0.5) << c.description;
    EXPECT_DOUBLE_EQ(button.frame.height(), 44);
    EXPECT_NEAR(button.frame.minY() - message.frame.maxY(), 16, 0.5);
    // The title starts 31 points in: 15 + 1 + 15.
    EXPECT_NEAR(title.frame.minX(), 15 + 1 + 15, 0.5);
    // One tap calls the retry closure exactly once.
    ui::TouchDriver(graph).tap(button);
    EXPECT_EQ(retries, 1);
  }
}

}  // namespace
}  // namespace tz::testing
