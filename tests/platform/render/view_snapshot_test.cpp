#include "render/view_snapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "foundation/error.h"
#include "foundation/file_manager.h"
#include "render_fixture.h"
#include "temporary_folder.h"
#include "uikit/label.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"

namespace tz::testing {
namespace {

const Color kRed = Color(1, 0, 0);
const Color kBlue = Color(0, 0, 1);
const Color kWhite = Color::white();

// A small screen: a grey container with a red and a blue rounded child and a
// label under them, in a key window of the default screen.
struct SmallScreen {
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIView> container;
  std::shared_ptr<UIView> red;
  std::shared_ptr<UIView> blue;
  std::shared_ptr<UILabel> label;

  SmallScreen() {
    auto controller = std::make_shared<UIViewController>();
    window = std::make_shared<UIWindow>();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    controller->view()->setBackgroundColor(kWhite);
    container = std::make_shared<UIView>(Rect(20, 100, 350, 400));
    container->setBackgroundColor(Color::white(0.9));
    red = std::make_shared<UIView>(Rect(20, 20, 140, 140));
    red->setBackgroundColor(kRed);
    red->layer().cornerRadius = 20;
    blue = std::make_shared<UIView>(Rect(190, 20, 140, 140));
    blue->setBackgroundColor(kBlue);
    blue->layer().cornerRadius = 20;
    label = std::make_shared<UILabel>(Rect(20, 200, 310, 60));
    label->setText("Hello, Tezmo");
    label->setFont(Font::boldSystemFont(32));
    label->textAlignment = TextAlignment::center;
    container->addSubview(red);
    container->addSubview(blue);
    container->addSubview(label);
    controller->view()->addSubview(container);
    window->layoutIfNeeded();
  }
};

// Where a snapshot is kept for looking at by eye, when TEZMO_SNAPSHOT_DIR says.
void keepForInspection(const Data& png, const std::string& name) {
  if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR")) {
    FileManager::writeAtomically(std::filesystem::path(folder) / name, png);
  }
}

TEST_F(RenderTest, SmallScreenShowsChildrenLabelAndRoundedCorners) {
  SmallScreen screen;
  const Data png = renderViewToPNG(*screen.window, 2);
  keepForInspection(png, "small_screen.png");
  const Image image = Image::decode(png, 2);
  ASSERT_EQ(image.pixelWidth(), 780);
  ASSERT_EQ(image.pixelHeight(), 1688);

  // Window coordinates: the container starts at (20, 100).
  EXPECT_TRUE(colorNear(colorAt(image, 110, 190), kRed));              // red child's centre
  EXPECT_TRUE(colorNear(colorAt(image, 300, 190), kBlue));             // blue child's centre
  EXPECT_TRUE(colorNear(colorAt(image, 5, 5), kWhite));                // controller view
  EXPECT_TRUE(colorNear(colorAt(image, 30, 110), Color::white(0.9)));  // container
  // The children's outer corners are rounded off: the container shows there.
  EXPECT_TRUE(colorNear(colorAt(image, 41, 121), Color::white(0.9)));
  EXPECT_TRUE(colorNear(colorAt(image, 348.5, 258.5), Color::white(0.9)));
  // Just inside the corner's curve the child's colour begins.
  EXPECT_TRUE(colorNear(colorAt(image, 50, 130), kRed));

  // The label draws dark text inside its frame, centred, and nothing outside.
  const Rect labelFrame{40, 300, 310, 60};
  EXPECT_GT(darkPixels(image, labelFrame), 400);
  // The whole text, not an ellipsis: ink at both ends of its centred line.
  EXPECT_GT(darkPixels(image, {90, 300, 50, 60}), 50);
  EXPECT_GT(darkPixels(image, {250, 300, 50, 60}), 50);
  EXPECT_EQ(darkPixels(image, {40, 300, 40, 60}), 0);   // left margin of centred text
  EXPECT_EQ(darkPixels(image, {310, 300, 40, 60}), 0);  // right margin
  EXPECT_EQ(darkPixels(image, {20, 270, 350, 28}), 0);  // between children and label
}

TEST_F(RenderTest, DarkAppearanceResolvesDynamicColours) {
  SmallScreen screen;
  const Color surface = Color::dynamic(Color(0.3, 0.5, 0.3), Color(0, 0.8, 0));
  screen.container->setBackgroundColor(surface);
  struct Case {
    UIUserInterfaceStyle style;
    Color expected;
    bool lightText;
  };
  for (const Case& c : {Case{UIUserInterfaceStyle::light, Color(0, 0.8, 0), false},
                        Case{UIUserInterfaceStyle::dark, Color(0.3, 0.5, 0.3), true}}) {
    screen.window->setOverrideUserInterfaceStyle(c.style);
    const Image image = renderViewToImage(*screen.window, 1);
    EXPECT_TRUE(colorNear(colorAt(image, 30, 110), c.expected));
    // The label colour is black in light appearance and white in dark.
    const int dark = darkPixels(image, {40, 300, 310, 60}, 0.1);
    if (c.lightText) {
      EXPECT_EQ(dark, 0);
    } else {
      EXPECT_GT(dark, 50);
    }
  }
}

TEST_F(RenderTest, ViewItselfIsDrawnWithoutItsPositionAndHiddenFlag) {
  auto view = std::make_shared<UIView>(Rect(500, 500, 10, 20));
  view->setBackgroundColor(kBlue);
  view->setHidden(true);
  const Image image = renderViewToImage(*view, 3);
  EXPECT_EQ(image.pixelWidth(), 30);
  EXPECT_EQ(image.pixelHeight(), 60);
  EXPECT_TRUE(colorNear(colorAt(image, 5, 10), kBlue));
}

TEST_F(RenderTest, BadScaleOrEmptyViewIsAnError) {
  auto view = std::make_shared<UIView>(Rect(0, 0, 10, 10));
  for (double scale : {0.0, -1.0, std::nan(""), double(INFINITY)}) {
    EXPECT_THROW(renderViewToPNG(*view, scale), Error) << scale;
  }
  auto empty = std::make_shared<UIView>(Rect(0, 0, 0, 10));
  EXPECT_THROW(renderViewToPNG(*empty, 1), Error);
  auto huge = std::make_shared<UIView>(Rect(0, 0, 1e6, 10));
  EXPECT_THROW(renderViewToPNG(*huge, 1), Error);
}

TEST_F(RenderTest, SubviewsWithBrokenGeometryAreLeftOutNotFatal) {
  auto root = std::make_shared<UIView>(Rect(0, 0, 20, 20));
  root->setBackgroundColor(kWhite);
  auto notANumber = std::make_shared<UIView>(Rect(std::nan(""), 0, 10, 10));
  notANumber->setBackgroundColor(kRed);
  auto infinite = std::make_shared<UIView>(Rect(0, 0, 10, 10));
  infinite->setBackgroundColor(kRed);
  infinite->setTransform(AffineTransform::scale(INFINITY, 1));
  auto flat = std::make_shared<UIView>(Rect(0, 0, 10, 10));
  flat->setBackgroundColor(kRed);
  flat->setTransform(AffineTransform::scale(0, 0));
  auto label = std::make_shared<UILabel>(Rect(0, 0, std::nan(""), 10));
  label->setText("text");
  for (const auto& view : {notANumber, infinite, flat, std::shared_ptr<UIView>(label)}) {
    root->addSubview(view);
  }
  const Image image = renderViewToImage(*root, 2);
  EXPECT_TRUE(colorNear(colorAt(image, 15, 15), kWhite));
}

TEST_F(RenderTest, WindowIsWrittenAsPNGFileAtItsDisplayScale) {
  SmallScreen screen;
  const TemporaryFolder folder;
  const auto path = folder.path() / "window.png";
  renderWindowToFile(*screen.window, path);
  const Image image = Image::decode(FileManager::readData(path));
  EXPECT_EQ(image.pixelWidth(), 390 * 3);
  EXPECT_EQ(image.pixelHeight(), 844 * 3);
}

// The file holds exactly the pixels drawn, whether the window covers every
// pixel (written without alpha) or leaves some transparent.
TEST_F(RenderTest, WindowFileKeepsEveryPixelOpaqueOrNot) {
  struct Case {
    const char* name;
    bool opaque;
  };
  for (const Case& c : {Case{"opaque", true}, Case{"transparent corners", false}}) {
    SCOPED_TRACE(c.name);
    SmallScreen screen;
    if (!c.opaque) {
      screen.window->setBackgroundColor(Color::clear());
      screen.window->rootViewController()->view()->setBackgroundColor(Color::clear());
    }
    const Image drawn = renderViewToImage(*screen.window, 1);
    // A folder of its own: other runs of these tests may be going on.
    const TemporaryFolder folder;
    const auto path = folder.path() / "window.png";
    renderWindowToFile(*screen.window, path, 1);
    const Image written = Image::decode(FileManager::readData(path));
    ASSERT_EQ(written.pixelWidth(), drawn.pixelWidth());
    ASSERT_EQ(written.pixelHeight(), drawn.pixelHeight());
    EXPECT_EQ(drawn.bitmap()->pixel(2, 2).a, c.opaque ? 255 : 0);
    int differing = 0;
    for (int y = 0; y < drawn.pixelHeight(); ++y) {
      for (int x = 0; x < drawn.pixelWidth(); ++x) {
        differing += written.bitmap()->pixel(x, y) == drawn.bitmap()->pixel(x, y) ? 0 : 1;
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
}  // namespace tz::testing
