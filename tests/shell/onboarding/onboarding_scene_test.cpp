/*
 * Renders OnboardingSceneView into a ViewGraph with the default screen size and a safe area of 47
 * at the top and 34 at the bottom, then drives it with touches. The pages sit side by side, so the
 * visible page is found by looking for the title or Continue button whose horizontal centre lies
 * within the screen. Tests cover how remote settings set the number of pages, finishing that sets
 * the onboard setting and calls the finish closure once, pages not moving on a swipe, when the
 * tracking prompt is asked, and how the title gives way in short windows with both the default and
 * the app's fonts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "combine/application_notifications.h"
#include "graphics/font_families.h"
#include "graphics/text_measurer.h"
#include "onboarding_fixture.h"
#include "shell/onboarding/onboarding_scene_view.h"
#include "swiftui/inspection.h"
#include "swiftui/view_graph.h"

namespace tz::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr Size kScreen{390, 844};

class OnboardingSceneTest : public OnboardingFixture {
 protected:
  OnboardingSceneTest() { setTextMeasurer(nullptr); }

  // After the first update the queue is run, so work started on appearance, such as the tracking
  // prompt, has happened before the test checks anything.
  std::unique_ptr<ui::ViewGraph> show(bool appeared = true, Size screen = kScreen) {
    auto graph = std::make_unique<ui::ViewGraph>(
        ui::View(OnboardingSceneView(services(), [this] { ++finishCalls; })), screen,
        EdgeInsets{47, 0, 34, 0}, appeared);
    graph->update();
    MainQueue::shared().runUntilIdle();
    return graph;
  }

  // The Continue button of the page on screen.
  static const ui::Node& visibleContinue(const ui::ViewGraph& graph) {
    for (const ui::Node* node :
         ui::findAllNodes(graph, [](const ui::Node& n) { return ui::textOf(n) == "Continue"; })) {
      // A button whose centre lies between 0 and the screen width is on the page shown; buttons of
      // the other pages lie outside.
      if (node->frame.midX() > 0 && node->frame.midX() < kScreen.width) return *node;
    }
    throw std::runtime_error("no Continue button on screen");
  }
  // The title of the page on screen.
  static std::string visibleTitle(const ui::ViewGraph& graph) {
    for (const char* title : {"Welcome to\nTezmo", "Homework\nHelper"}) {
      const ui::Node* node = ui::findText(graph, title);
      if (node && node->frame.midX() > 0 && node->frame.midX() < kScreen.width) return title;
    }
    // An empty result means neither title is on screen.
    return "";
  }
  void tapContinue(ui::ViewGraph& graph) {
    ui::TouchDriver(graph).tap(visibleContinue(graph));
    // One second of virtual time lets the slide to the next page finish before the graph is
    // updated.
    MainQueue::shared().advance(1);  // the page slide
    graph.updateIfNeeded();
  }
  std::vector<std::string> pageEvents() const {
    std::vector<std::string> result;
    for (const std::string& event : events()) {
      // rfind with position 0 matches only a prefix, keeping only events that begin with
      // "Onboarding".
      if (event.rfind("Onboarding", 0) == 0) result.push_back(event);
    }
    return result;
  }

  int finishCalls = 0;
};

TEST_F(OnboardingSceneTest, TwoPagesByDefaultThenFinishing) {
  auto graph = show();
  EXPECT_EQ(visibleTitle(*graph), "Welcome to\nTezmo");

  tapContinue(*graph);
  EXPECT_EQ(visibleTitle(*graph), "Homework\nHelper");
  EXPECT_THAT(pageEvents(), ElementsAre("Onboarding Page Completed Value=0"));
  // The onboard setting stays false until the last page is finished.
  EXPECT_FALSE(settings->onboard.value());

  tapContinue(*graph);
  EXPECT_THAT(pageEvents(),
              ElementsAre("Onboarding Page Completed Value=0", "Onboarding Completed"));
  EXPECT_TRUE(settings->onboard.value());
  EXPECT_EQ(finishCalls, 1);
}

TEST_F(OnboardingSceneTest, OnePageWithoutTheSecondPageSetting) {
  RemoteSettings settingsOff;
  settingsOff.showOnboarding = false;
  // The value is sent before the scene is shown, so the scene starts from it and builds only the
  // first page.
  remote.send(settingsOff);
  auto graph = show();
  EXPECT_EQ(ui::findText(*graph, "Homework\nHelper"), nullptr);

  tapContinue(*graph);
  EXPECT_THAT(pageEvents(), ElementsAre("Onboarding Completed"));
  EXPECT_TRUE(settings->onboard.value());
}

// A remote configuration arriving while the first page shows decides
// whether its button finishes.
TEST_F(OnboardingSceneTest, TheSecondPageFollowsTheRemoteSettingsOfThePress) {
  auto graph = show();
  RemoteSettings settingsOff;
  settingsOff.showOnboarding = false;
  remote.send(settingsOff);
  // Running the queue delivers the value the publisher sent, and updating the graph applies it to
  // the pages.
  MainQueue::shared().runUntilIdle();
  graph->updateIfNeeded();
  EXPECT_EQ(ui::findText(*graph, "Homework\nHelper"), nullptr);

  tapContinue(*graph);
  EXPECT_THAT(pageEvents(), ElementsAre("Onboarding Completed"));
}

TEST_F(OnboardingSceneTest, PagesDoNotMoveBySwiping) {
  auto graph = show();
  // Drags from x 350 to x 20 in 8 steps, a full-width swipe, which must neither turn the page nor
  // log an event.
  ui::TouchDriver(*graph).drag({350, 400}, {20, 400}, 8);
  MainQueue::shared().advance(1);
  graph->updateIfNeeded();
  EXPECT_EQ(visibleTitle(*graph), "Welcome to\nTezmo");
  EXPECT_THAT(pageEvents(), IsEmpty());
}

TEST_F(OnboardingSceneTest, TheSequenceStartsOnScreenWhileTheAppIsActive) {
  auto graph = show();
  EXPECT_THAT(steps, ElementsAre("tracking"));
  // Becoming active again after the prompt was asked must not ask a second time.
  center.post(kApplicationDidBecomeActiveNotification);
  MainQueue::shared().runUntilIdle();
  EXPECT_THAT(steps, ElementsAre("tracking")) << "coming back does not ask again";
}

TEST_F(OnboardingSceneTest, AnInactiveAppAsksWhenItBecomesActive) {
  // While the app is inactive the sequence waits, and the becomes-active notification starts it.
  appActive = false;
  auto graph = show();
  EXPECT_THAT(steps, IsEmpty());
  appActive = true;
  center.post(kApplicationDidBecomeActiveNotification);
  MainQueue::shared().runUntilIdle();
  EXPECT_THAT(steps, ElementsAre("tracking"));
}

// The window's fonts instead of the desktop's, measured afresh.
class AppFontsScope {
 public:
  // Keeps the current families, installs Inter and DejaVu Sans Mono with a Qt text measurer; the
  // destructor restores the families and resets the measurer.
  AppFontsScope() : previous_(fontFamilies()) {
    setFontFamilies(FontFamilies{{"Inter"}, {"DejaVu Sans Mono"}});
    setTextMeasurer(makeQtTextMeasurer());
  }
  ~AppFontsScope() {
    setFontFamilies(previous_);
    setTextMeasurer(nullptr);
  }
  // Copying is deleted so the previous fonts are restored only once.
  AppFontsScope(const AppFontsScope&) = delete;
  AppFontsScope& operator=(const AppFontsScope&) = delete;

 private:
  FontFamilies previous_;
};

// In a short window the space above the texts gives way first: the title
// keeps both its lines while the texts have room; a window too short for them
// cuts it to a line ending with an ellipsis. The button stays in its place.
TEST_F(OnboardingSceneTest, AShortWindowKeepsTheTitleLinesWhileTheTextsHaveRoom) {
  const std::string title = "Welcome to\nTezmo";
  struct Case {
    std::string name;
    double height;
    bool cut;
  };
  const std::vector<Case> cases{
      {"the starting size", 844, false},
      {"568 high", 568, false},
      {"560 high", 560, false},
      {"500 high", 500, false},
      {"too short for the texts", 360, true},
  };
  for (const bool appFonts : {false, true}) {
    // The scope is created only for the app-font pass and ends with that loop iteration, restoring
    // the fonts before the next pass.
    std::optional<AppFontsScope> fonts;
    if (appFonts) fonts.emplace();
    // Both lines, measured alone.
    TextAttributes attributes;
    attributes.font = Font::systemFont(40, FontWeight::heavy);
    // The height of both title lines at 40 points, heavy, rounded up, is the reference for whether
    // the title was cut.
    const double twoLines =
        std::ceil(textMeasurer()->measure(AttributedString(title, attributes)).height);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(appFonts ? "the window's fonts: " : "the desktop's fonts: ") +
                   c.name);
      auto graph = show(true, {kScreen.width, c.height});
      const ui::Node* titleNode = ui::findText(*graph, title);
      ASSERT_NE(titleNode, nullptr);
      const ui::Node* subtitle = ui::findText(*graph, "Ask anything you want");
      ASSERT_NE(subtitle, nullptr);
      const ui::Node* button = ui::ancestorOfType(visibleContinue(*graph), "Button");
      ASSERT_NE(button, nullptr);
      // The button is 340 wide with 25 on each side and 60 high, with its bottom 34 + 40 above the
      // window's bottom; at 844 high it starts at y 710.
      EXPECT_EQ(button->frame, Rect(25, c.height - 34 - 40 - 60, 340, 60));
      EXPECT_LE(subtitle->frame.maxY(), button->frame.minY()) << "the texts stay above the button";
      EXPECT_EQ(ui::shownTextOf(*subtitle), "Ask anything you want");
      if (c.cut) {
        // A cut title must be at least 10 points shorter than its two lines and show only its
        // first line ending in an ellipsis.
        EXPECT_LT(titleNode->frame.height(), twoLines - 10);
        EXPECT_EQ(ui::shownTextOf(*titleNode), "Welcome to\u2026");
      } else {
        // An uncut title keeps its two-line height within 1.5 points.
        EXPECT_NEAR(titleNode->frame.height(), twoLines, 1.5);
        EXPECT_EQ(ui::shownTextOf(*titleNode), title);
      }
    }
  }
}

}  // namespace
}  // namespace tz::testing
