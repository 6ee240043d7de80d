/*
 * Tests openWebPage and openAppSettings against the shared UIApplication with a RecordingURLOpener
 * that records opened URLs and can be told it cannot open them. Each test resets the application
 * and installs the opener, and TearDown drains the main queue before resetting so queued work runs
 * against this test's opener. Completions arrive through the main queue, so each test drains it
 * before checking results.
 */
#include "app/permissions/system_actions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dispatch/main_queue.h"
#include "uikit/application.h"

namespace tz {
namespace {

class SystemActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UIApplication::shared().reset();
    UIApplication::shared().setURLOpener(opener_);
  }
  void TearDown() override {
    MainQueue::shared().runUntilIdle();
    UIApplication::shared().reset();
  }
  MainQueueTestScope queue_;
  std::shared_ptr<RecordingURLOpener> opener_ = std::make_shared<RecordingURLOpener>();
};

TEST_F(SystemActionsTest, OnlyWebPagesOpenInTheBrowser) {
  struct Case {
    const char* url;
    bool opened;
  };
  // Only http and https URLs are opened; the other schemes report false to the completion and
  // never reach the opener, so exactly two URLs are recorded.
  const Case cases[] = {{"https://tezmo.example/privacy", true},
                        {"http://tezmo.example/terms", true},
                        {"file:///etc/passwd", false},
                        {"mailto:support@tezmo.example", false},
                        {"ftp://tezmo.example/file", false}};
  std::vector<bool> results;
  for (const auto& c : cases) {
    auto url = URL::parse(c.url);
    ASSERT_TRUE(url) << c.url;
    // Results are compared with the cases by index, so completions must run in the order the calls
    // were made.
    openWebPage(UIApplication::shared(), *url,
                [&results](bool opened) { results.push_back(opened); });
  }
  MainQueue::shared().runUntilIdle();
  ASSERT_EQ(results.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(results[i], cases[i].opened) << cases[i].url;
  }
  ASSERT_EQ(opener_->opened.size(), 2u);
  EXPECT_EQ(opener_->opened[0].absoluteString(), "https://tezmo.example/privacy");
}

TEST_F(SystemActionsTest, SettingsOpenOnlyWhenTheApplicationCan) {
  openAppSettings(UIApplication::shared());
  MainQueue::shared().runUntilIdle();
  ASSERT_EQ(opener_->opened.size(), 1u);
  EXPECT_EQ(opener_->opened[0].absoluteString(), UIApplicationOpenSettingsURLString);
  // Once canOpenResult is false, a second call opens nothing and the count stays at one.
  opener_->canOpenResult = false;
  openAppSettings(UIApplication::shared());
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(opener_->opened.size(), 1u);
}

}  // namespace
}  // namespace tz
