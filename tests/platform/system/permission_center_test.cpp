/*
 * Tests PermissionCenter, which keeps one status per permission kind in a JSON file, asks a
 * prompter about undecided kinds and hands each answer to every waiting completion and observer.
 * It also tests the AlertPermissionPrompter, which asks through an alert in the shared
 * application's key window. ScriptedPrompter holds each question until the test answers it, so the
 * centre can be checked at each stage: while a prompt is open, before a prompter exists, after the
 * centre is gone, and when nobody can answer. The AlertPromptTest cases build a foreground scene
 * and key window, then drive the alert by tapping, by layout and by keys sent through a Qt window
 * host.
 */
#include "system/permission_center.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dispatch/main_queue.h"
#include "graphics/text_measurer.h"
#include "render/window_host.h"
#include "system/alert_permission_prompter.h"
#include "temporary_folder.h"
#include "uikit/alert_controller.h"
#include "uikit/application.h"
#include "uikit/button.h"
#include "uikit/label.h"
#include "uikit/window.h"
#include "uikit/window_scene.h"

namespace tz {
namespace {

using testing::TemporaryFolder;

// Holds every question until the test answers it.
class ScriptedPrompter : public PermissionPrompter {
 public:
  // Answers nothing itself: the kind is recorded and the callback kept until answerNext.
  void ask(PermissionKind kind, std::function<void(std::optional<bool>)> answer) override {
    asked.push_back(kind);
    pending.push_back(std::move(answer));
  }
  // Answers the oldest open question first; it must only be called while one is pending.
  void answerNext(std::optional<bool> allowed) {
    auto answer = std::move(pending.front());
    pending.erase(pending.begin());
    answer(allowed);
  }
  std::vector<PermissionKind> asked;
  std::vector<std::function<void(std::optional<bool>)>> pending;
};

// Collects statuses from every completion it hands out; those completions point back at it, so it
// must outlive them.
struct Recorder {
  std::vector<PermissionStatus> answers;
  PermissionCenter::Completion completion() {
    return [this](PermissionStatus status) { answers.push_back(status); };
  }
};

TEST(PermissionCenterTest, AsksOnceSharesTheAnswerAndRemembersItAcrossRuns) {
  TemporaryFolder folder;
  auto prompter = std::make_shared<ScriptedPrompter>();
  Recorder recorder;
  {
    // Scoped so this centre is destroyed before restarted reads the same file.
    PermissionCenter center(folder / "permissions.json", prompter);
    EXPECT_EQ(center.status(PermissionKind::camera), PermissionStatus::notDetermined);
    center.request(PermissionKind::camera, recorder.completion());
    center.request(PermissionKind::camera, recorder.completion());  // while the prompt is open
    ASSERT_EQ(prompter->asked, std::vector<PermissionKind>{PermissionKind::camera});
    EXPECT_TRUE(recorder.answers.empty());
    // One answer settles both waiting requests, in the order they were made.
    prompter->answerNext(true);
    EXPECT_EQ(recorder.answers, (std::vector<PermissionStatus>{PermissionStatus::authorized,
                                                               PermissionStatus::authorized}));
    center.request(PermissionKind::camera, recorder.completion());  // decided: no prompt
    center.request(PermissionKind::microphone, recorder.completion());
    // Answers the microphone prompt, the only one pending, since the decided camera request asked
    // nothing.
    prompter->answerNext(false);
    EXPECT_EQ(center.promptCount(PermissionKind::camera), 1);
  }
  // A new centre on the same file gets the stored answers back without asking.
  PermissionCenter restarted(folder / "permissions.json", prompter);
  EXPECT_EQ(restarted.status(PermissionKind::camera), PermissionStatus::authorized);
  EXPECT_EQ(restarted.status(PermissionKind::microphone), PermissionStatus::denied);
  EXPECT_EQ(restarted.status(PermissionKind::photos), PermissionStatus::notDetermined);
  // Camera and microphone, each asked once across both centres.
  EXPECT_EQ(prompter->asked.size(), 2u);
  EXPECT_EQ(recorder.answers.back(), PermissionStatus::denied);
}

TEST(PermissionCenterTest, AnAnswerAfterTheCentreIsGoneChangesNothing) {
  TemporaryFolder folder;
  auto prompter = std::make_shared<ScriptedPrompter>();
  Recorder recorder;
  {
    PermissionCenter center(folder / "permissions.json", prompter);
    center.request(PermissionKind::camera, recorder.completion());
  }
  // The prompter still holds a callback from a centre that no longer exists; answering it reaches
  // no completion and writes no file.
  prompter->answerNext(true);
  EXPECT_TRUE(recorder.answers.empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "permissions.json"));
}

// Requests made before the window's prompter is set (the app's first screen
// is built before its window) wait for it, unanswered, and are asked then in
// the order they were made.
TEST(PermissionCenterTest, RequestsBeforeThePrompterAreHeldAndAskedOnceItIsSet) {
  TemporaryFolder folder;
  auto prompter = std::make_shared<ScriptedPrompter>();
  // No prompter yet, so requests can only wait.
  PermissionCenter center(folder / "permissions.json");
  Recorder recorder;
  center.request(PermissionKind::tracking, recorder.completion());
  center.request(PermissionKind::camera, recorder.completion());
  center.request(PermissionKind::tracking, recorder.completion());
  EXPECT_TRUE(recorder.answers.empty()) << "nothing is answered without asking";
  EXPECT_EQ(center.promptCount(PermissionKind::tracking), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "permissions.json"));

  center.setPrompter(prompter);
  // Asked in the order of first request, with tracking asked only once although it was requested
  // twice.
  EXPECT_EQ(prompter->asked,
            (std::vector<PermissionKind>{PermissionKind::tracking, PermissionKind::camera}));
  prompter->answerNext(true);
  prompter->answerNext(false);
  // The tracking answer settles both tracking requests before the camera answer comes.
  EXPECT_EQ(recorder.answers, (std::vector<PermissionStatus>{PermissionStatus::authorized,
                                                             PermissionStatus::authorized,
                                                             PermissionStatus::denied}));
  // A second centre reading the file sees both answers stored.
  PermissionCenter reread(folder / "permissions.json");
  EXPECT_EQ(reread.status(PermissionKind::tracking), PermissionStatus::authorized);
  EXPECT_EQ(reread.status(PermissionKind::camera), PermissionStatus::denied);
  // A new prompter asks nothing about kinds already decided.
  center.setPrompter(std::make_shared<ScriptedPrompter>());
  EXPECT_EQ(center.promptCount(PermissionKind::tracking), 1) << "asked once, not again";
}

TEST(PermissionCenterTest, APrompterWithNobodyToAskLeavesTheKindUndecided) {
  TemporaryFolder folder;
  auto prompter = std::make_shared<ScriptedPrompter>();
  PermissionCenter center(folder / "permissions.json", prompter);
  Recorder recorder;
  center.request(PermissionKind::tracking, recorder.completion());
  // nullopt means no answer at all: the completion gets notDetermined, nothing is stored, and the
  // next request prompts again.
  prompter->answerNext(std::nullopt);  // no window to ask in
  EXPECT_EQ(recorder.answers, std::vector<PermissionStatus>{PermissionStatus::notDetermined});
  EXPECT_EQ(center.status(PermissionKind::tracking), PermissionStatus::notDetermined);
  EXPECT_FALSE(std::filesystem::exists(folder / "permissions.json"));
  center.request(PermissionKind::tracking, recorder.completion());  // asked again later
  EXPECT_EQ(prompter->asked.size(), 2u);

  // A run with nobody at the window answers the same, at once.
  PermissionCenter unattended(folder / "unattended.json",
                              std::make_shared<UnattendedPermissionPrompter>());
  // This prompter answers at once, inside request, so answers grows by one without any queue being
  // drained.
  unattended.request(PermissionKind::camera, recorder.completion());
  EXPECT_EQ(recorder.answers.size(), 2u);
  EXPECT_EQ(recorder.answers.back(), PermissionStatus::notDetermined);
  EXPECT_FALSE(std::filesystem::exists(folder / "unattended.json"));
}

TEST(PermissionCenterTest, TheSettingsPageChangesAnAnswerAndObserversHearIt) {
  TemporaryFolder folder;
  auto prompter = std::make_shared<ScriptedPrompter>();
  PermissionCenter center(folder / "permissions.json", prompter);
  std::vector<std::pair<PermissionKind, PermissionStatus>> heard;
  // The token is what later unregisters this observer.
  int token = center.addObserver(
      [&](PermissionKind kind, PermissionStatus status) { heard.emplace_back(kind, status); });
  Recorder recorder;
  center.request(PermissionKind::photos, recorder.completion());
  prompter->answerNext(false);
  // Overrides the stored denial, as a settings page would, and observers hear it.
  center.setStatus(PermissionKind::photos, PermissionStatus::authorized);
  center.setStatus(PermissionKind::photos, PermissionStatus::authorized);  // no change
  // Already decided, so this completes with authorized without a second prompt.
  center.request(PermissionKind::photos, recorder.completion());
  center.removeObserver(token);
  center.setStatus(PermissionKind::photos, PermissionStatus::denied);
  // The denial from the prompt and the first change to authorized; the repeat and the change after
  // removeObserver are not heard.
  EXPECT_EQ(heard, (std::vector<std::pair<PermissionKind, PermissionStatus>>{
                       {PermissionKind::photos, PermissionStatus::denied},
                       {PermissionKind::photos, PermissionStatus::authorized}}));
  EXPECT_EQ(recorder.answers, (std::vector<PermissionStatus>{PermissionStatus::denied,
                                                             PermissionStatus::authorized}));
  EXPECT_EQ(prompter->asked.size(), 1u);
}

TEST(PermissionCenterTest, AnUnreadableFileIsKeptAsideAndUnknownEntriesIgnored) {
  TemporaryFolder folder;
  // Truncated JSON the centre cannot parse.
  folder.write("broken.json", "{\"camera\": ");
  PermissionCenter broken(folder / "broken.json");
  EXPECT_EQ(broken.status(PermissionKind::camera), PermissionStatus::notDetermined);
  // The unreadable file is set aside under a new name, and the kind starts undecided.
  EXPECT_TRUE(std::filesystem::exists(folder / "broken.json.unreadable"));
  broken.setStatus(PermissionKind::camera, PermissionStatus::denied);
  std::ifstream aside(folder / "broken.json.unreadable");
  // Writing a new status leaves the set-aside copy untouched.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), "{\"camera\": ");

  // An unknown kind, a number and an unknown status word are each ignored, while the valid camera
  // entry still loads.
  folder.write("odd.json", R"({"camera": "authorized", "teleport": "authorized",
                              "microphone": 7, "photos": "maybe"})");
  PermissionCenter odd(folder / "odd.json");
  EXPECT_EQ(odd.status(PermissionKind::camera), PermissionStatus::authorized);
  EXPECT_EQ(odd.status(PermissionKind::microphone), PermissionStatus::notDetermined);
  EXPECT_EQ(odd.status(PermissionKind::photos), PermissionStatus::notDetermined);
}

TEST(PermissionCenterTest, RawValuesRoundTrip) {
  for (auto kind : kAllPermissionKinds) {
    EXPECT_EQ(permissionKindFromRawValue(rawValue(kind)), kind);
    EXPECT_FALSE(displayName(kind).empty());
  }
  for (auto status :
       {PermissionStatus::notDetermined, PermissionStatus::restricted, PermissionStatus::denied,
        PermissionStatus::authorized, PermissionStatus::limited}) {
    // Every status survives the trip through its raw value.
    EXPECT_EQ(permissionStatusFromRawValue(rawValue(status)), status);
  }
  // Parsing is exact: a differently capitalised name is not a kind.
  EXPECT_EQ(permissionKindFromRawValue("Camera"), std::nullopt);
}

// Runs the window's event loop until `done` holds, within a real-time bound.
bool runUntil(const std::function<bool()>& done) {
  // A bound of 10 seconds of real time keeps a prompt that never appears from hanging the run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Runs Qt events for up to 50 ms per pass, then checks done again.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

// Returns a visible top-level Qt window with this title, or nullptr.
QWindow* hostWindow(const QString& title) {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->title() == title && window->isVisible()) return window;
  }
  return nullptr;
}

// The alert's buttons by title, with whether each is drawn bold.
std::vector<std::pair<std::string, bool>> buttonWeights(UIView& view) {
  std::vector<std::pair<std::string, bool>> found;
  // Only buttons marked alert-action are the alert's choices; any other button in the tree is
  // skipped.
  if (auto* button = dynamic_cast<UIButton*>(&view);
      button && view.accessibilityIdentifier == "alert-action") {
    const FontWeight weight = button->titleLabel()->font().weight;
    // A button without a title is listed as empty; semibold counts as bold.
    found.emplace_back(button->currentTitle().value_or(""), weight == FontWeight::semibold);
  }
  for (const auto& child : view.subviews()) {
    // Children follow their parent, so the order is that of a depth-first walk.
    for (auto& entry : buttonWeights(*child)) found.push_back(std::move(entry));
  }
  return found;
}

// The alert's buttons, in the order of the view tree.
std::vector<UIButton*> alertButtons(UIView& view) {
  std::vector<UIButton*> found;
  if (auto* button = dynamic_cast<UIButton*>(&view);
      button && view.accessibilityIdentifier == "alert-action") {
    found.push_back(button);
  }
  for (const auto& child : view.subviews()) {
    for (UIButton* button : alertButtons(*child)) found.push_back(button);
  }
  return found;
}

class AlertPromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixed text metrics make the widths in the layout test predictable.
    setTextMeasurer(std::make_shared<FixedTextMeasurer>());
    UIApplication::shared().reset();
  }
  void TearDown() override {
    MainQueue::shared().runUntilIdle();
    UIApplication::shared().reset();
    setTextMeasurer(nullptr);
  }
  // The key window of a foreground scene of the shared application, showing `root`.
  static std::shared_ptr<UIWindow> keyWindowShowing(const std::shared_ptr<UIViewController>& root) {
    auto scene = std::make_shared<UIWindowScene>();
    // A foreground-active scene connected to the shared application, so the prompter can find a
    // window in it.
    scene->setActivationState(UISceneActivationState::foregroundActive);
    UIApplication::shared().connect(scene);
    auto window = std::make_shared<UIWindow>(scene);
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    return window;
  }
  MainQueueTestScope queue_;
};

TEST_F(AlertPromptTest, TheAlertAsksOverTheTopControllerAndStoresTheTappedAnswer) {
  TemporaryFolder folder;
  auto center = std::make_shared<PermissionCenter>(
      folder / "permissions.json",
      std::make_shared<AlertPermissionPrompter>(UIApplication::shared()));
  Recorder recorder;
  // The alert prompter has no window to show in yet, so it answers at once and camera stays
  // undecided.
  center->request(PermissionKind::camera, recorder.completion());  // no window yet
  EXPECT_EQ(recorder.answers, std::vector<PermissionStatus>{PermissionStatus::notDetermined});

  auto root = std::make_shared<UIViewController>();
  auto window = keyWindowShowing(root);
  auto sheet = std::make_shared<UIViewController>();
  // The alert must go over this sheet, the topmost presented controller, not over root.
  root->present(sheet, false);
  MainQueue::shared().runUntilIdle();

  struct Case {
    PermissionKind kind;
    std::string refuse;
    std::string tap;
    PermissionStatus expected;
  };
  // The refusal's title depends on the kind, and tracking words it differently; tapping either
  // title yields the matching stored status.
  const Case cases[] = {
      {PermissionKind::camera, "Don\u2019t Allow", "Allow", PermissionStatus::authorized},
      {PermissionKind::microphone, "Don\u2019t Allow", "Don\u2019t Allow",
       PermissionStatus::denied},
      {PermissionKind::tracking, "Ask App Not to Track", "Ask App Not to Track",
       PermissionStatus::denied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rawValue(c.kind));
    center->request(c.kind, recorder.completion());
    MainQueue::shared().runUntilIdle();
    auto alert = std::dynamic_pointer_cast<UIAlertController>(sheet->presentedViewController());
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), c.refuse);
    // The refusal is the cancel action, first in the list, and Allow follows it.
    EXPECT_EQ(alert->actions()[0]->style(), UIAlertActionStyle::cancel);
    EXPECT_EQ(alert->actions()[1]->title(), "Allow");
    EXPECT_TRUE(alert->tapAction(c.tap));
    MainQueue::shared().runUntilIdle();
    // Moves the queue on by 1 after draining, so the dismissal finishes and the answer is
    // recorded.
    MainQueue::shared().advance(1);
    EXPECT_EQ(recorder.answers.back(), c.expected);
    EXPECT_EQ(center->status(c.kind), c.expected);
    EXPECT_EQ(sheet->presentedViewController(), nullptr);
  }
}

// Every prompt shows its buttons' titles whole: the tracking prompt's
// refusal, too long for half the alert, puts the two buttons one above the
// other.
TEST_F(AlertPromptTest, EveryPromptShowsItsButtonTitlesWhole) {
  for (const PermissionKind kind : kAllPermissionKinds) {
    SCOPED_TRACE(rawValue(kind));
    auto root = std::make_shared<UIViewController>();
    auto window = keyWindowShowing(root);
    // Built directly, with a callback that ignores the answer, so only the layout is tested.
    auto alert = AlertPermissionPrompter::makeAlert(kind, [](std::optional<bool>) {});
    root->present(alert, false);
    window->layoutIfNeeded();
    const std::vector<UIButton*> buttons = alertButtons(*alert->view());
    ASSERT_EQ(buttons.size(), 2u);
    for (UIButton* button : buttons) {
      const auto& label = button->titleLabel();
      // The label is at least as wide as its text needs, allowing 0.5 for rounding, and it does
      // not start left of its button.
      EXPECT_GE(label->frame().width() + 0.5, label->intrinsicContentSize().width)
          << button->currentTitle().value_or("") << " is cut";
      EXPECT_GE(label->frame().minX(), 0) << button->currentTitle().value_or("");
    }
    // Buttons side by side share a top edge, so different tops mean they are stacked.
    const bool stacked = buttons[0]->frame().minY() != buttons[1]->frame().minY();
    EXPECT_EQ(stacked, kind == PermissionKind::tracking);
    // Each kind gets a fresh application, so earlier alerts and windows are gone.
    UIApplication::shared().reset();
  }
}

// Each system prompt in the app's window, answered with a key as the user
// presses it on the desktop: Return takes the bold "Allow", Escape refuses.
TEST_F(AlertPromptTest, InTheWindowReturnAllowsAndEscapeRefuses) {
  struct Key {
    const char* name;
    Qt::Key code;
    const char* text;
    PermissionStatus answer;
  };
  // Each key carries the text it types along with its code: a carriage return or an escape
  // character.
  const Key keys[] = {{"Return", Qt::Key_Return, "\r", PermissionStatus::authorized},
                      {"Escape", Qt::Key_Escape, "\x1b", PermissionStatus::denied}};
  // The prompts a user meets first, and tracking, whose refusal is worded
  // apart.
  const PermissionKind prompts[] = {PermissionKind::notifications, PermissionKind::camera,
                                    PermissionKind::photos, PermissionKind::tracking};
  for (const PermissionKind kind : prompts) {
    for (const Key& key : keys) {
      SCOPED_TRACE(rawValue(kind) + " answered with " + key.name);
      // A fresh folder and centre for each key, because a stored answer from the first key would
      // stop the second from prompting.
      TemporaryFolder folder;
      auto center = std::make_shared<PermissionCenter>(
          folder / "permissions.json",
          std::make_shared<AlertPermissionPrompter>(UIApplication::shared()));
      auto root = std::make_shared<UIViewController>();
      auto window = keyWindowShowing(root);
      // Shows the window through a Qt host titled "prompt keys" at 390 by 844, so key events can
      // go to a real surface.
      WindowHost host(window, {"prompt keys", {390, 844}});
      host.show();
      QWindow* surface = hostWindow("prompt keys");
      ASSERT_NE(surface, nullptr);

      std::optional<PermissionStatus> answered;
      center->request(kind, [&answered](PermissionStatus status) { answered = status; });
      // Processes Qt events until the alert has been presented; the assertion below catches a
      // timeout.
      runUntil([&] { return root->presentedViewController() != nullptr; });
      auto alert = std::dynamic_pointer_cast<UIAlertController>(root->presentedViewController());
      ASSERT_TRUE(alert) << "the prompt is shown";
      const auto weights = buttonWeights(*alert->view());
      ASSERT_EQ(weights.size(), 2u);
      for (const auto& [title, bold] : weights) {
        // Only Allow is bold, marking it as the choice that Return takes.
        EXPECT_EQ(bold, title == "Allow") << title << (bold ? " is" : " is not") << " bold";
      }

      QKeyEvent press(QEvent::KeyPress, key.code, Qt::NoModifier, key.text);
      // Delivered straight to the host's surface, as a key pressed on the desktop would be.
      QCoreApplication::sendEvent(surface, &press);
      // Dismissal has already begun by the time sendEvent returns, before any further events run.
      EXPECT_TRUE(alert->isBeingDismissed()) << "the key answers the prompt";
      // The host's loop plays the dismissal to its end, then runs the action.
      EXPECT_TRUE(runUntil([&] { return !root->presentedViewController() && answered; }))
          << "the prompt closes with an answer";
      EXPECT_EQ(answered, key.answer);
      EXPECT_EQ(center->status(kind), key.answer) << "and the answer is kept";
      // Closed, and the application reset, so the next kind and key start from nothing.
      host.close();
      UIApplication::shared().reset();
    }
  }
}

}  // namespace
}  // namespace tz
