/*
 * Checks openStoreApp end to end, using a fake URLOpener installed on the shared UIApplication
 * that records every URL it is asked to open. The main queue is drained before the record is read,
 * so queued work has finished. Opening tries the app's own scheme first, then its install link,
 * and opens nothing when neither is openable.
 */
#include "app/model/store_app_opening.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "dispatch/main_queue.h"

namespace tz {
namespace {

// Opens the URLs whose scheme it is told it can, and keeps what it opened.
class SchemeURLOpener : public URLOpener {
 public:
  explicit SchemeURLOpener(std::set<std::string> schemes) : schemes_(std::move(schemes)) {}
  bool canOpen(const URL& url) const override { return schemes_.contains(url.scheme()); }
  void open(const URL& url, std::function<void(bool)> completion) override {
    opened.push_back(url.absoluteString());
    // Reports success only for the schemes it was given, yet records the URL either way, so a
    // failed attempt still shows up in opened.
    if (completion) completion(canOpen(url));
  }
  std::vector<std::string> opened;

 private:
  std::set<std::string> schemes_;
};

class OpenStoreAppTest : public ::testing::Test {
 protected:
  // Drains leftover queued work and resets the shared application, so one test's opener does not
  // carry over into the next.
  void TearDown() override {
    MainQueue::shared().runUntilIdle();
    UIApplication::shared().reset();
  }
  std::vector<std::string> open(const StoreApp& app, std::set<std::string> schemes) {
    auto opener = std::make_shared<SchemeURLOpener>(std::move(schemes));
    UIApplication::shared().setURLOpener(opener);
    openStoreApp(UIApplication::shared(), app);
    // The record is read only after the queue runs dry, because opening may finish on the main
    // queue.
    MainQueue::shared().runUntilIdle();
    return opener->opened;
  }
};

TEST_F(OpenStoreAppTest, OpensTheAppWhenItsSchemeCanBeOpened) {
  EXPECT_EQ(open(StoreApp::current(), {"tezmo", "https"}), std::vector<std::string>{"tezmo://"});
}

TEST_F(OpenStoreAppTest, FallsBackToTheStorePage) {
  EXPECT_EQ(
      open(StoreApp::instagramApp(), {"https"}),
      std::vector<std::string>{"https://apps.apple.com/app/id389801252?pt=fixme&ct=tezmo&mt=8"});
}

TEST_F(OpenStoreAppTest, ProfileOpensInTheAppOrTheBrowser) {
  EXPECT_EQ(open(StoreApp::instagram("maker"), {"instagram", "https"}),
            std::vector<std::string>{"instagram://user?username=maker"});
  EXPECT_EQ(open(StoreApp::instagram("maker"), {"https"}),
            std::vector<std::string>{"https://www.instagram.com/maker"});
}

TEST_F(OpenStoreAppTest, NothingToOpenDoesNothing) {
  // A name that builds no URL, and an opener that accepts nothing, both leave the record empty.
  EXPECT_TRUE(open(StoreApp::instagram("bad name"), {"instagram", "https"}).empty());
  EXPECT_TRUE(open(StoreApp::instagramApp(), {}).empty());
}

}  // namespace
}  // namespace tz
