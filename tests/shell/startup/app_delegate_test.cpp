/*
 * Checks that the app delegate builds its service container lazily through the factory it is
 * given, only when launch arrives, and what that launch does: normally it ends with an opt-out
 * followed by handing the launch URL on, and enables analytics; under a test configuration it
 * builds the container yet logs nothing but construction calls.
 */
#include <gtest/gtest.h>

#include "dispatch/main_queue.h"
#include "recording_world.h"
#include "shell/startup/tezmo_app.h"

namespace tz {
namespace {

using testing::LaunchEnvironment;
using testing::RecordingWorld;

class AppDelegateTest : public ::testing::Test {
 protected:
  MainQueueTestScope queue;
  RecordingWorld fakes;
  std::unique_ptr<AppWorld> world;
  int built = 0;

  std::shared_ptr<AppDelegate> delegate() {
    // Builds on first call only and counts builds, so built shows how many containers the launch
    // asked for.
    return std::make_shared<AppDelegate>([this]() -> AppWorld& {
      if (!world) {
        ++built;
        world = std::make_unique<AppWorld>(fakes.makers());
      }
      return *world;
    });
  }
};

TEST_F(AppDelegateTest, LaunchStartsTheWorldThenHandsTheLaunchToFacebook) {
  LaunchEnvironment launch;
  TezmoApp app(delegate());
  EXPECT_EQ(built, 0) << "nothing is built before the launch";
  EXPECT_TRUE(app.launch({{"url", "tezmo://chat"}}));
  EXPECT_EQ(built, 1);
  ASSERT_GE(fakes.log->size(), 2u);
  EXPECT_EQ(fakes.log->back(), "facebook.finishLaunching url=tezmo://chat");
  EXPECT_EQ((*fakes.log)[fakes.log->size() - 2], "tenjin.optOut");
  EXPECT_TRUE(world->analytics->isEnabled());
}

TEST_F(AppDelegateTest, UnderTestsBuildsTheWorldButStartsNothing) {
  LaunchEnvironment launch;
  ProcessInfo::setEnvironmentOverride("XCTestConfigurationFilePath",
                                      "/tmp/session.xctestconfiguration");
  TezmoApp app(delegate());
  EXPECT_TRUE(app.launch());
  EXPECT_EQ(built, 1);
  // rfind at position 0 tests for a "make " prefix, so every logged call must be a construction
  // call.
  for (const auto& call : *fakes.log) EXPECT_EQ(call.rfind("make ", 0), 0u) << call;
  EXPECT_FALSE(world->analytics->isEnabled());
  EXPECT_FALSE(errorTracker);
}

}  // namespace
}  // namespace tz
