#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../shell_test_images.h"
#include "foundation/file_manager.h"
#include "graphics/text_measurer.h"
#include "onboarding_fixture.h"
#include "render/node_snapshot.h"
#include "render_fixture.h"
#include "shell/onboarding/onboarding_scene_view.h"
#include "swiftui/inspection.h"
#include "swiftui/view_graph.h"
#include "uikit/screen.h"

namespace tz::testing {
namespace {

constexpr Size kScreen{390, 844};

class OnboardingSnapshotTest : public OnboardingFixture {
 protected:
  OnboardingSnapshotTest() {
    UIScreen::main().reset();
    setTextMeasurer(nullptr);
  }

  AppImagesScope images_;
};

// Both pages in both appearances: the picture across the top, the white
// title and subtitle low on the dark page, the blue Continue button above the
// bottom safe area.
TEST_F(OnboardingSnapshotTest, PagesInLightAndDark) {
  for (ui::ColorScheme scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
    const bool dark = scheme == ui::ColorScheme::dark;
    ui::ViewGraph graph(ui::View(OnboardingSceneView(services())), kScreen, {47, 0, 34, 0});
    graph.setColorScheme(scheme);
    graph.update();
    MainQueue::shared().runUntilIdle();

    for (int page = 0; page < 2; ++page) {
      const std::string name = std::string("onboarding_page") + std::to_string(page + 1) + "_" +
                               (dark ? "dark" : "light") + ".png";
      const Image image = keep(renderGraphToPNG(graph, 2), name);
      SCOPED_TRACE(name);

      const char* title = page == 0 ? "Welcome to\nTezmo" : "Homework\nHelper";
      const ui::Node* titleNode = ui::findText(graph, title);
      ASSERT_NE(titleNode, nullptr);
      ASSERT_GT(titleNode->frame.midX(), 0);
      ASSERT_LT(titleNode->frame.midX(), kScreen.width);
      EXPECT_GT(pointsNear(image, titleNode->frame, Color::white()), 150) << "white title";

      const ui::Node* button = nullptr;
      for (const ui::Node* node :
           ui::findAllNodes(graph, [](const ui::Node& n) { return n.typeName == "Button"; })) {
        if (node->frame.midX() > 0 && node->frame.midX() < kScreen.width) button = node;
      }
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->frame, Rect(25, 844 - 34 - 40 - 60, 340, 60));
      const Color accent = dark ? Color::fromRGB(0x4C8DFF) : Color::fromRGB(0x2E6FF2);
      EXPECT_TRUE(
          colorNear(colorAt(image, button->frame.minX() + 30, button->frame.midY()), accent, 0.05));
      EXPECT_GT(
          pointsNear(image, button->frame.insetBy(EdgeInsets{15, 120, 15, 120}), Color::white()),
          40)
          << "the white caption";

      const Color background = Color::fromRGB(0x0E1116);
      EXPECT_TRUE(colorNear(colorAt(image, 8, 836), background, 0.05))
          << "the dark background at the bottom corner, in both appearances";
      EXPECT_GT(pointsNear(image, Rect(0, 0, 390, 340), Color::white(), 0.12), 5000)
          << "the picture's white card across the top";

      if (page == 0) {
        ui::TouchDriver(graph).tap(*ui::findText(graph, "Continue"));
        MainQueue::shared().advance(1);
        graph.updateIfNeeded();
      }
    }
  }
}

// Each picture fills its whole page, proportions kept: as high as the page,
// its top on the page's top, its sides cut evenly by the page's edges, and
// clipped to the page, so nothing spills onto the next one. A window taller
// than the pictures' proportions shows the difference from a picture fitted
// to the width.
TEST_F(OnboardingSnapshotTest, PicturesFillTheirPageClippedToIt) {
  const Size page{390, 1000};
  ui::ViewGraph graph(ui::View(OnboardingSceneView(services())), page, {47, 0, 34, 0});
  graph.setColorScheme(ui::ColorScheme::dark);
  graph.update();
  MainQueue::shared().runUntilIdle();
  const double scale = page.height / 844;  // the pictures are 390 x 844
  const char* names[] = {"onboarding_ask_ai", "onboarding_math"};
  for (int index = 0; index < 2; ++index) {
    SCOPED_TRACE(names[index]);
    const auto pictures = ui::findAllNodes(
        graph, [&](const ui::Node& n) { return ui::imageNameOf(n) == names[index]; });
    ASSERT_EQ(pictures.size(), 1u);
    const ui::Node& picture = *pictures.front();
    // The pages lie side by side: page 1 starts where page 0 ends.
    const double pageLeft = page.width * index;
    EXPECT_NEAR(picture.frame.minX(), pageLeft + (page.width - 390 * scale) / 2, 1e-6);
    EXPECT_NEAR(picture.frame.minY(), 0, 1e-6);
    EXPECT_NEAR(picture.frame.width(), 390 * scale, 1e-6);
    EXPECT_NEAR(picture.frame.height(), page.height, 1e-6);
    const ui::Node* clip = picture.parent;
    while (clip && !clip->effects.clipsToBounds) clip = clip->parent;
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->frame, Rect(pageLeft, 0, page.width, page.height));
  }

  const Image image = keep(renderGraphToPNG(graph, 2), "onboarding_picture_fill_tall.png");
  // The blue answer bubble, grown with the picture: its lower part lies where
  // a picture fitted to the width would have left the page's background.
  EXPECT_TRUE(colorNear(colorAt(image, 240, 400), Color::fromRGB(0x3C7BFF), 0.05));
  EXPECT_TRUE(colorNear(colorAt(image, 8, page.height - 8), Color::fromRGB(0x0E1116), 0.05))
      << "the dark background under the texts";
}

}  // namespace
}  // namespace tz::testing
