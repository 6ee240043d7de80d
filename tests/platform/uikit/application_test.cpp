/*
 * Exercises the application layer under the test fixture: which window counts as key as a scene
 * connects, activates and goes to the background, and how a window joins its scene before its root
 * controller loads. It also covers the fixed main-screen metrics, URL opening through a recording
 * opener and through a desktop opener that runs a child process, alert and action-sheet actions,
 * and haptic and pasteboard records. Answers that arrive later, such as URL results and alert
 * handlers, come through the main queue, so the tests drive MainQueue with runUntilIdle or advance
 * before checking them. Shared singletons such as the pasteboard and the haptic log are cleared at
 * the start of the tests that read them.
 */
#include "uikit/application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/diagnostics.h"
#include "uikit/alert_controller.h"
#include "uikit/feedback_generator.h"
#include "uikit/pasteboard.h"
#include "uikit/touch_driver.h"
#include "uikit/window_scene.h"
#include "uikit_fixture.h"

namespace tz {
namespace {

// Adds nothing to the shared UIKit fixture; each test below relies on that fixture's setup.
class ApplicationTest : public testing::UIKitTest {};

TEST_F(ApplicationTest, KeyWindowNeedsAForegroundActiveScene) {
  auto& app = UIApplication::shared();
  auto scene = std::make_shared<UIWindowScene>();
  auto window = std::make_shared<UIWindow>(scene);
  auto controller = std::make_shared<UIViewController>();
  window->setRootViewController(controller);
  // Asking for key status while the scene is not connected does not make the window the
  // application's key window, but the request is kept and takes effect once the scene is connected
  // and foreground-active.
  window->makeKeyAndVisible();
  EXPECT_EQ(app.keyWindow(), nullptr);  // not connected
  // Connecting puts the scene in foregroundInactive, which is still not enough for a key window.
  app.connect(scene);
  EXPECT_EQ(scene->activationState(), UISceneActivationState::foregroundInactive);
  EXPECT_EQ(app.keyWindow(), nullptr);
  scene->setActivationState(UISceneActivationState::foregroundActive);
  EXPECT_EQ(app.keyWindow(), window);
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_EQ(scene->windows().size(), 1u);

  // A second window made key in the same scene takes key status from the first, so only one of
  // them is key.
  auto other = std::make_shared<UIWindow>(scene);
  other->makeKeyAndVisible();
  EXPECT_FALSE(window->isKeyWindow());
  EXPECT_EQ(app.keyWindow(), other);
  // Sending the scene to the background clears the application's key window even though the scene
  // still holds its windows.
  scene->setActivationState(UISceneActivationState::background);
  EXPECT_EQ(app.keyWindow(), nullptr);
  app.disconnect(scene.get());
  EXPECT_TRUE(app.connectedScenes().empty());
}

// A window made for a scene joins its windows no later than when it gets its
// root controller, so the root can reach it while it loads.
TEST_F(ApplicationTest, AWindowForASceneIsAmongItsWindowsWhileItsRootLoads) {
  // Touches every window of its scene in viewDidLoad; had the window not yet joined the scene when
  // its root loaded, the loop would find nothing and the style checks below would fail.
  class StyleOnLoad : public UIViewController {
   public:
    explicit StyleOnLoad(std::weak_ptr<UIWindowScene> scene) : scene_(std::move(scene)) {}
    void viewDidLoad() override {
      for (const auto& window : scene_.lock()->windows()) {
        window->setOverrideUserInterfaceStyle(UIUserInterfaceStyle::dark);
      }
    }

   private:
    // Held weakly, so the controller does not keep the scene alive.
    std::weak_ptr<UIWindowScene> scene_;
  };
  auto scene = std::make_shared<UIWindowScene>();
  auto window = std::make_shared<UIWindow>(scene);
  window->setRootViewController(std::make_shared<StyleOnLoad>(scene));
  ASSERT_EQ(scene->windows().size(), 1u);
  EXPECT_EQ(window->overrideUserInterfaceStyle(), UIUserInterfaceStyle::dark);
  window->makeKeyAndVisible();
  EXPECT_EQ(scene->windows().size(), 1u) << "joined once";
  EXPECT_EQ(window->traitCollection().userInterfaceStyle, UIUserInterfaceStyle::dark);
  // A later root keeps the window where it is, key.
  window->setRootViewController(std::make_shared<UIViewController>());
  EXPECT_EQ(scene->windows().size(), 1u);
  EXPECT_EQ(scene->keyWindow(), window);
}

TEST_F(ApplicationTest, ScreenDefaults) {
  auto& screen = UIScreen::main();
  // These are the metrics the layout tests compute their frames from: 390 x 844 points, with a
  // safe area inset 47 at the top and 34 at the bottom.
  EXPECT_EQ(screen.bounds(), (Rect{0, 0, 390, 844}));
  EXPECT_DOUBLE_EQ(screen.scale(), 3);
  EXPECT_EQ(screen.safeAreaInsets(), (EdgeInsets{47, 0, 34, 0}));
}

TEST_F(ApplicationTest, OpeningURLsIsRecordedUnderTests) {
  auto& app = UIApplication::shared();
  // Under the fixture the application's opener is a RecordingURLOpener, which keeps each URL it is
  // asked to open and answered true for both below.
  auto recorder = std::dynamic_pointer_cast<RecordingURLOpener>(app.urlOpener());
  ASSERT_NE(recorder, nullptr);
  auto settings = URL::parse(UIApplicationOpenSettingsURLString);
  ASSERT_TRUE(settings.has_value());
  std::vector<bool> results;
  app.open(*settings, {}, [&](bool ok) { results.push_back(ok); });
  app.open(*URL::parse("https://example.com/a?b=c"), {}, [&](bool ok) { results.push_back(ok); });
  EXPECT_TRUE(results.empty());  // reported on the main queue
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(results, (std::vector<bool>{true, true}));
  ASSERT_EQ(recorder->opened.size(), 2u);
  // The settings constant parses to app-settings:, a scheme the desktop opener also accepts in the
  // next test.
  EXPECT_EQ(recorder->opened[0].absoluteString(), "app-settings:");
  // canOpenURL follows the recorder's canOpenResult flag, so clearing it makes the same settings
  // URL unopenable.
  recorder->canOpenResult = false;
  EXPECT_FALSE(app.canOpenURL(*settings));
}

TEST_F(ApplicationTest, DesktopOpenerAcceptsOnlyKnownSchemes) {
  DesktopURLOpener opener;
  struct Case {
    const char* url;
    bool accepted;
  };
  // Web, mail and the settings scheme are accepted; the script and file-share schemes are refused
  // even though they parse.
  for (const Case& c : std::vector<Case>{{"https://example.com", true},
                                         {"mailto:someone@example.com", true},
                                         {"app-settings:", true},
                                         {"javascript:alert(1)", false},
                                         {"smb://host/share", false}}) {
    auto url = URL::parse(c.url);
    ASSERT_TRUE(url.has_value()) << c.url;
    EXPECT_EQ(opener.canOpen(*url), c.accepted) << c.url;
  }
}

// The opener runs as a child process with the URL as its one argument; its
// exit status decides the answer. A program that cannot start is reported.
TEST_F(ApplicationTest, DesktopOpenerReportsTheChildsExitStatus) {
  struct Case {
    const char* program;
    bool expected;
    std::vector<FailureReport> reported;
  };
  auto url = URL::parse("https://example.com/a;b$(c)");
  ASSERT_TRUE(url.has_value());
  // true and false exit with status 0 and 1 and map to true and false; a program that cannot start
  // answers false and also files one failure report under UIApplication.
  for (const Case& c :
       std::vector<Case>{{"true", true, {}},
                         {"false", false, {}},
                         {"no-such-program-for-tezmo",
                          false,
                          {{"UIApplication", "could not start no-such-program-for-tezmo"}}}}) {
    // Cleared for each case so the comparison sees only the reports of that case.
    clearRecordedFailures();
    DesktopURLOpener opener(c.program);
    std::optional<bool> result;
    opener.open(*url, [&](bool ok) { result = ok; });
    // Wait for the child to exit; its answer arrives through the main queue.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls with a 10-second cap so a child that never exits fails the ASSERT below instead of
    // hanging; yield gives other threads time between drains.
    while (!result && std::chrono::steady_clock::now() < deadline) {
      MainQueue::shared().runUntilIdle();
      std::this_thread::yield();
    }
    ASSERT_TRUE(result.has_value()) << c.program;
    EXPECT_EQ(*result, c.expected) << c.program;
    EXPECT_EQ(recordedFailures(), c.reported) << c.program;
  }
  // Leaves no failure report from the last case behind.
  clearRecordedFailures();
}

TEST_F(ApplicationTest, AlertActionsCanBeTapped) {
  auto root = std::make_shared<UIViewController>();
  auto window = showInWindow(root);
  std::vector<std::string> handled;
  auto alert = std::make_shared<UIAlertController>("Restart?", "The chat will be cleared.",
                                                   UIAlertControllerStyle::alert);
  auto cancel = std::make_shared<UIAlertAction>(
      "Cancel", UIAlertActionStyle::cancel, [&](UIAlertAction&) { handled.push_back("cancel"); });
  auto restart = std::make_shared<UIAlertAction>(
      "Restart", UIAlertActionStyle::defaultStyle,
      [&](UIAlertAction& action) { handled.push_back(*action.title()); });
  alert->addAction(cancel);
  alert->addAction(restart);
  // A second cancel-style action is ignored, because an alert keeps at most one cancel action, so
  // the count stays 2.
  alert->addAction(std::make_shared<UIAlertAction>("Second cancel", UIAlertActionStyle::cancel));
  EXPECT_EQ(alert->actions().size(), 2u);  // one cancel action only
  // An action that was never added cannot become the preferred action; the call leaves it unset.
  alert->setPreferredAction(
      std::make_shared<UIAlertAction>("Stranger", UIAlertActionStyle::cancel));
  EXPECT_EQ(alert->preferredAction(), nullptr);
  alert->setPreferredAction(restart);
  EXPECT_EQ(alert->preferredAction(), restart);

  root->present(alert, true);
  // Half a second lets the presentation finish, so the alert's labels are in the window for the
  // touch driver to find.
  MainQueue::shared().advance(0.5);
  TouchDriver driver(window);
  ASSERT_NE(driver.findByLabel("Restart?"), nullptr);
  // A non-null result means a view labelled Restart was found and tapped.
  EXPECT_NE(driver.tapLabel("Restart"), nullptr);
  EXPECT_TRUE(handled.empty());  // after the dismissal
  MainQueue::shared().advance(0.5);
  // The handler receives the action that was tapped, so it records that action's own title.
  EXPECT_EQ(handled, std::vector<std::string>{"Restart"});
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_FALSE(alert->tapAction(cancel));  // an alert is answered once

  auto sheet = std::make_shared<UIAlertController>(std::nullopt, std::nullopt,
                                                   UIAlertControllerStyle::actionSheet);
  sheet->addAction(std::make_shared<UIAlertAction>(
      "Delete", UIAlertActionStyle::destructive, [&](UIAlertAction&) { handled.push_back("d"); }));
  // Looking up a title that the sheet lacks returns false and runs nothing.
  EXPECT_FALSE(sheet->tapAction("Missing"));
  EXPECT_TRUE(sheet->tapAction("Delete"));  // not presented: runs at once
  EXPECT_EQ(handled.back(), "d");
}

TEST_F(ApplicationTest, HapticsAreRecorded) {
  auto& log = HapticLog::shared();
  log.clear();
  // The 1.7 intensity is recorded as 1, and the generators that take no intensity also record 1.
  UIImpactFeedbackGenerator(UIImpactFeedbackGenerator::Style::heavy).impactOccurred(1.7);
  UINotificationFeedbackGenerator().notificationOccurred(
      UINotificationFeedbackGenerator::FeedbackType::warning);
  UISelectionFeedbackGenerator().selectionChanged();
  EXPECT_EQ(log.records(),
            (std::vector<HapticRecord>{{HapticRecord::Kind::impact, "heavy", 1},
                                       {HapticRecord::Kind::notification, "warning", 1},
                                       {HapticRecord::Kind::selection, "", 1}}));
}

TEST_F(ApplicationTest, PasteboardKeepsOneKindOfItem) {
  auto& pasteboard = UIPasteboard::general();
  // Cleared before changeCount is read, so the +3 below counts only this test's three writes:
  // setString, setURL and setString(nullopt).
  pasteboard.clear();
  int count = pasteboard.changeCount();
  pasteboard.setString("hello");
  EXPECT_EQ(pasteboard.string(), "hello");
  EXPECT_FALSE(pasteboard.hasURLs());  // plain text is not a URL
  // Setting a URL replaces the string item, and string() then reads the URL's absolute text, so
  // the pasteboard holds one kind of item at a time.
  pasteboard.setURL(URL::parse("https://example.com/x"));
  EXPECT_EQ(pasteboard.url()->absoluteString(), "https://example.com/x");
  EXPECT_EQ(pasteboard.string(), "https://example.com/x");
  // A null string leaves the pasteboard with no strings at all.
  pasteboard.setString(std::nullopt);
  EXPECT_FALSE(pasteboard.hasStrings());
  EXPECT_EQ(pasteboard.changeCount(), count + 3);
}

}  // namespace
}  // namespace tz
