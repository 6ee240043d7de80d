#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "combine/application_notifications.h"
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

  std::unique_ptr<ui::ViewGraph> show(bool appeared = true) {
    auto graph = std::make_unique<ui::ViewGraph>(
        ui::View(OnboardingSceneView(services(), [this] { ++finishCalls; })), kScreen,
        EdgeInsets{47, 0, 34, 0}, appeared);
    graph->update();
    MainQueue::shared().runUntilIdle();
    return graph;
  }

  // The Continue button of the page on screen.
  static const ui::Node& visibleContinue(const ui::ViewGraph& graph) {
    for (const ui::Node* node :
         ui::findAllNodes(graph, [](const ui::Node& n) { return ui::textOf(n) == "Continue"; })) {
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
    return "";
  }
  void tapContinue(ui::ViewGraph& graph) {
    ui::TouchDriver(graph).tap(visibleContinue(graph));
    MainQueue::shared().advance(1);  // the page slide
    graph.updateIfNeeded();
  }
  std::vector<std::string> pageEvents() const {
    std::vector<std::string> result;
    for (const std::string& event : events()) {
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
  MainQueue::shared().runUntilIdle();
  graph->updateIfNeeded();
  EXPECT_EQ(ui::findText(*graph, "Homework\nHelper"), nullptr);

  tapContinue(*graph);
  EXPECT_THAT(pageEvents(), ElementsAre("Onboarding Completed"));
}

TEST_F(OnboardingSceneTest, PagesDoNotMoveBySwiping) {
  auto graph = show();
  ui::TouchDriver(*graph).drag({350, 400}, {20, 400}, 8);
  MainQueue::shared().advance(1);
  graph->updateIfNeeded();
  EXPECT_EQ(visibleTitle(*graph), "Welcome to\nTezmo");
  EXPECT_THAT(pageEvents(), IsEmpty());
}

TEST_F(OnboardingSceneTest, TheSequenceStartsOnScreenWhileTheAppIsActive) {
  auto graph = show();
  EXPECT_THAT(steps, ElementsAre("tracking"));
  center.post(kApplicationDidBecomeActiveNotification);
  MainQueue::shared().runUntilIdle();
  EXPECT_THAT(steps, ElementsAre("tracking")) << "coming back does not ask again";
}

TEST_F(OnboardingSceneTest, AnInactiveAppAsksWhenItBecomesActive) {
  appActive = false;
  auto graph = show();
  EXPECT_THAT(steps, IsEmpty());
  appActive = true;
  center.post(kApplicationDidBecomeActiveNotification);
  MainQueue::shared().runUntilIdle();
  EXPECT_THAT(steps, ElementsAre("tracking"));
}

}  // namespace
}  // namespace tz::testing
