/*
 * Drives the activity sheet end to end. Each test presents it with presentSheet over a root
 * controller in a key window, with a scripted file chooser installed as the shared chooser, and
 * every completion report is collected in reports_. Work the sheet posts to the main queue runs
 * only when settle drains it, so tests call settle after each step whose effects they check. The
 * tests cover saving through the chooser, cancelling while the chooser is open, a mail program
 * that refuses the draft, and where the sheet sits when it first appears.
 */
#include "system/activity_view_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dispatch/main_queue.h"
#include "graphics/text_measurer.h"
#include "system/desktop_mail.h"
#include "system/file_chooser.h"
#include "temporary_folder.h"
#include "uikit/alert_controller.h"
#include "uikit/application.h"
#include "uikit/window.h"

namespace tz {
namespace {

using testing::TemporaryFolder;

class ActivityViewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed before any view is built so text sizes are fixed for layout; TearDown removes it
    // again last.
    setTextMeasurer(std::make_shared<FixedTextMeasurer>());
    // Drops windows and presentations left by an earlier test; TearDown resets again after the
    // queue is drained.
    UIApplication::shared().reset();
    root_ = std::make_shared<UIViewController>();
    window_ = std::make_shared<UIWindow>();
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
    // From here on the sheet's save activity asks chooser_, which answers only from what the test
    // has queued.
    FileChooser::setShared(chooser_);
  }
  void TearDown() override {
    // Drained while the scripted chooser is still the shared one, so pending work still finds it
    // installed.
    settle();
    FileChooser::setShared(nullptr);
    UIApplication::shared().reset();
    setTextMeasurer(nullptr);
  }
  // Runs every ready item on the main queue, then moves the queue on by 1 so work delayed by up to
  // that amount also runs.
  static void settle() {
    MainQueue::shared().runUntilIdle();
    MainQueue::shared().advance(1);
  }
  std::shared_ptr<UIActivityViewController> presentSheet(std::vector<ActivityItem> items) {
    auto sheet = std::make_shared<UIActivityViewController>(std::move(items));
    // Records each report as a pair: the activity type, or nullopt when the sheet was cancelled
    // without one, and whether the activity completed.
    sheet->completionWithItemsHandler = [this](std::optional<std::string> type, bool completed) {
      reports_.emplace_back(std::move(type), completed);
    };
    root_->present(sheet, true);
    settle();
    return sheet;
  }

  // Declared first, so it is built before and destroyed after every other member.
  MainQueueTestScope queue_;
  TemporaryFolder folder_;
  std::shared_ptr<ScriptedFileChooser> chooser_ = std::make_shared<ScriptedFileChooser>();
  std::shared_ptr<UIViewController> root_;
  std::shared_ptr<UIWindow> window_;
  std::vector<std::pair<std::optional<std::string>, bool>> reports_;
};

TEST_F(ActivityViewControllerTest, SavingAsksTheDesktopChooserAndWritesWhereTheUserChose) {
  auto sheet = presentSheet({std::string("first"), std::string("second")});
  ASSERT_TRUE(sheet->perform(UIActivityType::saveToFile));
  ASSERT_EQ(chooser_->requests().size(), 1u);
  EXPECT_EQ(chooser_->requests()[0].mode, FileChooserMode::save);
  EXPECT_EQ(chooser_->requests()[0].suggestedName, "Text.txt");
  // While the dialog is open the sheet takes no other activity.
  EXPECT_FALSE(sheet->perform(UIActivityType::copyToPasteboard));
  EXPECT_EQ(root_->presentedViewController(), sheet);

  // Queued only after the chooser was asked, so it stays in the queue unused and answers the next
  // sheet's request below.
  chooser_->enqueueAnswer(folder_ / "chosen.txt");
  settle();
  // The scripted chooser was asked before an answer was queued: it cancelled.
  EXPECT_EQ(reports_, (decltype(reports_){{UIActivityType::saveToFile, false}}));
  EXPECT_EQ(root_->presentedViewController(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "chosen.txt"));

  // A fresh sheet is needed because the first one dismissed itself after reporting.
  auto again = presentSheet({std::string("first"), std::string("second")});
  ASSERT_TRUE(again->perform(UIActivityType::saveToFile));
  settle();
  EXPECT_EQ(reports_.back(),
            std::make_pair(std::optional<std::string>(UIActivityType::saveToFile), true));
  // The two text items are written joined by one blank line.
  EXPECT_EQ(testing::readText(folder_ / "chosen.txt"), "first\n\nsecond");
  EXPECT_EQ(root_->presentedViewController(), nullptr);
}

TEST_F(ActivityViewControllerTest, ACancelWhileTheChooserIsOpenIgnoresItsLateAnswer) {
  auto sheet = presentSheet({std::string("text")});
  // Queued before the save starts, so the chooser has an answer, but it reaches the sheet through
  // the main queue only at settle, after the cancel.
  chooser_->enqueueAnswer(folder_ / "late.txt");
  ASSERT_TRUE(sheet->perform(UIActivityType::saveToFile));
  sheet->cancel();
  settle();
  // The cancel is the only report: no save report follows the late answer.
  EXPECT_EQ(reports_, (decltype(reports_){{std::nullopt, false}}));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "late.txt"));
}

// Waits, without sleeping, for work that another thread posts to the main
// queue, then runs it.
void runWorkPostedElsewhere() {
  std::mutex mutex;
  std::condition_variable posted;
  bool woken = false;
  // Called when work is posted, from whatever thread posts it; setting the flag under the lock
  // keeps a wake-up that comes before the wait from being missed.
  MainQueue::shared().setWakeUpHandler([&] {
    std::lock_guard lock(mutex);
    woken = true;
    posted.notify_all();
  });
  {
    std::unique_lock lock(mutex);
    // Gives up after 20 seconds; the test's expectations then show that nothing arrived.
    posted.wait_for(lock, std::chrono::seconds(20), [&] { return woken; });
  }
  // Cleared before the locals the handler captures by reference go out of scope.
  MainQueue::shared().setWakeUpHandler({});
  MainQueue::shared().runUntilIdle();
}

TEST_F(ActivityViewControllerTest, AMailProgramThatRefusesTheDraftIsReportedOnceTheSheetHasGone) {
  struct Case {
    const char* program;  // stands in for the mail program
    bool refused;
  };
  // The programs false and true exit with failure and success, so one refuses the draft and the
  // other accepts it.
  for (const Case& c : {Case{"false", true}, Case{"true", false}}) {
    SCOPED_TRACE(c.program);
    UIActivityViewController::setMail(std::make_shared<DesktopMail>(c.program));
    auto sheet = presentSheet({std::string("An answer")});
    ASSERT_TRUE(sheet->perform(UIActivityType::mail));
    // A refusal is known only once the program has exited, and it is posted to the main queue from
    // another thread, so the test waits for it instead of settling at once.
    if (c.refused) runWorkPostedElsewhere();
    settle();
    // Either way the sheet reports mail as completed; the refusal shows up only as the alert.
    EXPECT_EQ(reports_.back(),
              std::make_pair(std::optional<std::string>(UIActivityType::mail), true));
    auto alert = std::dynamic_pointer_cast<UIAlertController>(root_->presentedViewController());
    EXPECT_EQ(alert != nullptr, c.refused);
    if (alert) {
      EXPECT_EQ(alert->alertTitle(), "Mail Not Opened");
      // Dismissed so the next case's sheet can be presented on root_.
      root_->dismiss(false);
      settle();
    }
  }
  // Puts back a default mail, so later tests do not run true or false.
  UIActivityViewController::setMail(std::make_shared<DesktopMail>());
}

TEST_F(ActivityViewControllerTest, TheSheetOpensAtItsMediumDetent) {
  auto sheet = presentSheet({std::string("text")});
  // The sheet's bounds in window coordinates, so they can be compared with the window's height.
  const Rect frame = sheet->view()->convertRectTo(sheet->view()->bounds(), window_.get());
  const double height = window_->bounds().height();
  // At the medium detent the top sits at half the window height and the bottom at its bottom,
  // within 1 point: for a height of 800, the top must lie between 399 and 401.
  EXPECT_NEAR(frame.minY(), height / 2, 1);
  EXPECT_NEAR(frame.maxY(), height, 1);
  ASSERT_NE(sheet->sheetPresentationController(), nullptr);
  EXPECT_TRUE(sheet->sheetPresentationController()->prefersGrabberVisible);
}

}  // namespace
}  // namespace tz
