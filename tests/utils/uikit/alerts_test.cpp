/*
 * Checks the alert builders in four ways: each builder's controller style, its actions in order,
 * and which action is preferred; that tapping a button answers the completion with true or false;
 * that Escape and Return on a presented alert answer as one of its buttons; and that the settings
 * alert opens the settings URL through opener_. Alerts are built directly and tapped by title with
 * tapAction. The main queue is drained before answers are compared wherever a test awaits one.
 */
#include "utils/uikit/alerts.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/utils/uikit/uikit_test_fixture.h"
#include "uikit/presentation_escape.h"

namespace tz {
namespace {

using testing::UIKitHelpersTest;

// One action reduced to its title and style, so expected and actual actions compare by value.
struct ActionShape {
  std::string title;
  UIAlertActionStyle style;
};

// Copies the alert's actions into title/style pairs in the alert's own order; an action without a
// title gets an empty title.
std::vector<ActionShape> shapes(const UIAlertController& alert) {
  std::vector<ActionShape> result;
  for (const auto& action : alert.actions()) {
    result.push_back({action->title().value_or(""), action->style()});
  }
  return result;
}

class AlertsTest : public UIKitHelpersTest {};

// The confirmation and settings alerts list the negative button first yet prefer the positive one.
// The destructive sheet lists Delete first and prefers Keep, its cancel-style action.
TEST_F(AlertsTest, BuildersMakeTheirActionsInOrderWithThePreferredOne) {
  struct Case {
    const char* name;
    std::shared_ptr<UIAlertController> alert;
    UIAlertControllerStyle style;
    std::vector<ActionShape> actions;
    std::optional<std::string> preferred;
  };
  // A completion that ignores its answer, for builders whose answers this test does not inspect.
  auto none = [](bool) {};
  const Case cases[] = {
      {"single preferred",
       singleActionAlert("T", "M", "OK", true),
       UIAlertControllerStyle::alert,
       {{"OK", UIAlertActionStyle::defaultStyle}},
       "OK"},
      {"single plain",
       singleActionAlert(std::nullopt, std::nullopt, "OK", false),
       UIAlertControllerStyle::alert,
       {{"OK", UIAlertActionStyle::defaultStyle}},
       std::nullopt},
      {"confirmation",
       confirmationAlert("T", "M", "Yes", "No", none),
       UIAlertControllerStyle::alert,
       {{"No", UIAlertActionStyle::defaultStyle}, {"Yes", UIAlertActionStyle::defaultStyle}},
       "Yes"},
      {"settings",
       settingsAlert("T", "M", "Settings", "Cancel"),
       UIAlertControllerStyle::alert,
       {{"Cancel", UIAlertActionStyle::defaultStyle},
        {"Settings", UIAlertActionStyle::defaultStyle}},
       "Settings"},
      {"destructive",
       destructiveActionSheet("T", "M", "Delete", "Keep", none),
       UIAlertControllerStyle::actionSheet,
       {{"Delete", UIAlertActionStyle::destructive}, {"Keep", UIAlertActionStyle::cancel}},
       "Keep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.alert->preferredStyle(), c.style);
    auto actual = shapes(*c.alert);
    // A size mismatch ends the test here, before the loop below can index past the end of the
    // shorter vector.
    ASSERT_EQ(actual.size(), c.actions.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
      EXPECT_EQ(actual[i].title, c.actions[i].title);
      EXPECT_EQ(actual[i].style, c.actions[i].style);
    }
    auto preferred = c.alert->preferredAction();
    // Compares the preferred action's title, or nullopt when there is none; "single plain" expects
    // none.
    EXPECT_EQ(preferred ? preferred->title() : std::nullopt, c.preferred);
  }
  // The table checks only style and actions, so title and message are checked once here on a plain
  // alert.
  auto titled = singleActionAlert("Title", "Message", "OK", false);
  EXPECT_EQ(titled->alertTitle(), "Title");
  EXPECT_EQ(titled->message(), "Message");
}

// For each two-button builder, the positive button must answer true and the other false, exactly
// once per tap.
TEST_F(AlertsTest, ButtonsAnswerTheirCompletions) {
  struct Case {
    const char* button;
    bool expected;
  };
  using Builder = std::shared_ptr<UIAlertController> (*)(std::function<void(bool)>);
  struct Form {
    const char* name;
    Builder build;
    Case cases[2];
  };
  const Form forms[] = {
      {"confirmation",
       [](std::function<void(bool)> done) {
         return confirmationAlert("T", "M", "Yes", "No", done);
       },
       {{"Yes", true}, {"No", false}}},
      {"destructive",
       [](std::function<void(bool)> done) {
         return destructiveActionSheet("T", "M", "Delete", "Keep", done);
       },
       {{"Delete", true}, {"Keep", false}}},
      {"settings",
       [](std::function<void(bool)> done) {
         return settingsAlert("T", "M", "Settings", "Cancel", done);
       },
       {{"Settings", true}, {"Cancel", false}}},
  };
  for (const auto& form : forms) {
    for (const auto& c : form.cases) {
      SCOPED_TRACE(std::string(form.name) + " " + c.button);
      std::vector<bool> answers;
      // A fresh alert for every tap, so answers holds only the answer from this one tap.
      auto alert = form.build([&](bool answer) { answers.push_back(answer); });
      ASSERT_TRUE(alert->tapAction(c.button));
      MainQueue::shared().runUntilIdle();
      // Comparing with a one-element vector also fails if the completion ran twice or not at all.
      EXPECT_EQ(answers, std::vector<bool>{c.expected});
    }
  }
}

// Escape and Return on each built alert answer as one of its buttons would.
TEST_F(AlertsTest, EscapeAndReturnAnswerAsTheirButtonsWould) {
  using Builder = std::shared_ptr<UIAlertController> (*)(std::function<void(std::string)>);
  // onEscape and onReturn hold the answer expected from each key. Every builder turns its bool or
  // action callback into a string, so all forms compare the same way.
  struct Form {
    const char* name;
    Builder build;
    const char* onEscape;
    const char* onReturn;
  };
  const Form forms[] = {
      {"confirmation",
       [](std::function<void(std::string)> done) {
         return confirmationAlert("Start New Chat?", "M", "Yes", "No",
                                  [done](bool yes) { done(yes ? "yes" : "no"); });
       },
       "no", "yes"},
      {"settings",
       [](std::function<void(std::string)> done) {
         return settingsAlert("T", "M", "Settings", "Cancel",
                              [done](bool yes) { done(yes ? "settings" : "cancel"); });
       },
       "cancel", "settings"},
      {"destructive",
       [](std::function<void(std::string)> done) {
         // The destructive sheet answers "keep" to both keys, so Return picks Keep rather than the
         // destructive Delete.
         return destructiveActionSheet("T", "M", "Delete", "Keep",
                                       [done](bool yes) { done(yes ? "delete" : "keep"); });
       },
       "keep", "keep"},
      {"single plain",
       [](std::function<void(std::string)> done) {
         // This alert has no preferred action (see the table above), yet both keys still answer
         // through its only button.
         return singleActionAlert("Oops...", "M", "OK", false,
                                  [done](UIAlertAction&) { done("ok"); });
       },
       "ok", "ok"},
  };
  for (const auto& form : forms) {
    for (const bool escape : {true, false}) {
      SCOPED_TRACE(std::string(form.name) + (escape ? ", Escape" : ", Return"));
      // Each key press gets its own root and key window, so the alert is the top presentation the
      // key helpers look for.
      auto root = std::make_shared<UIViewController>();
      auto window = showInKeyWindow(root);
      std::vector<std::string> answers;
      auto alert = form.build([&](std::string answer) { answers.push_back(std::move(answer)); });
      root->present(alert, false);
      // Lets the presentation finish before the key is sent.
      MainQueue::shared().runUntilIdle();
      // Each helper returns whether it handled the key; for every form both must.
      EXPECT_TRUE(escape ? cancelTopPresentation(*window) : confirmTopAlert(*window));
      MainQueue::shared().advance(2);  // the dismissal's animation
      EXPECT_FALSE(root->presentedViewController()) << "the alert is gone";
      EXPECT_EQ(answers, std::vector<std::string>{escape ? form.onEscape : form.onReturn});
    }
  }
  // Only Return on the settings alert opened the settings.
  EXPECT_EQ(opener_->opened.size(), 1u);
}

// The single-action handler receives the tapped action itself, so it can read the action's title.
TEST_F(AlertsTest, SingleActionHandlerReceivesItsAction) {
  std::optional<std::string> tapped;
  auto alert = singleActionAlert("T", std::nullopt, "Got it", false,
                                 [&](UIAlertAction& action) { tapped = action.title(); });
  ASSERT_TRUE(alert->tapAction("Got it"));
  EXPECT_EQ(tapped, "Got it");
  // Without a handler the tap still works.
  EXPECT_TRUE(singleActionAlert("T", std::nullopt, "OK", true)->tapAction("OK"));
}

// Even without a completion, tapping Settings opens exactly one URL, the platform's settings URL
// string.
TEST_F(AlertsTest, SettingsButtonOpensSettingsAlsoWithoutCompletion) {
  auto alert = settingsAlert("No access", "Allow it in Settings", "Settings", "Cancel");
  ASSERT_TRUE(alert->tapAction("Settings"));
  ASSERT_EQ(opener_->opened.size(), 1u);
  EXPECT_EQ(opener_->opened[0].absoluteString(), UIApplicationOpenSettingsURLString);
}

// The completion records how many URLs were opened at the moment it runs. "opened 0" shows it runs
// before the settings open, and the count of 1 afterwards shows the open still follows.
TEST_F(AlertsTest, SettingsButtonCallsTheCompletionBeforeOpening) {
  std::vector<std::string> order;
  auto alert = settingsAlert("T", "M", "Settings", "Cancel", [&](bool answer) {
    order.push_back(answer ? "completion true" : "completion false");
    order.push_back("opened " + std::to_string(opener_->opened.size()));
  });
  ASSERT_TRUE(alert->tapAction("Settings"));
  EXPECT_EQ(order, (std::vector<std::string>{"completion true", "opened 0"}));
  EXPECT_EQ(opener_->opened.size(), 1u);
}

TEST_F(AlertsTest, SettingsCancelAndRefusedOpenerOpenNothing) {
  auto cancelled = settingsAlert("T", "M", "Settings", "Cancel");
  ASSERT_TRUE(cancelled->tapAction("Cancel"));
  // Cancel answers without opening anything.
  EXPECT_TRUE(opener_->opened.empty());

  // When opener_ reports that it cannot open, tapping Settings must still call the completion but
  // open nothing.
  opener_->canOpenResult = false;
  bool answered = false;
  auto refused = settingsAlert("T", "M", "Settings", "Cancel", [&](bool) { answered = true; });
  ASSERT_TRUE(refused->tapAction("Settings"));
  EXPECT_TRUE(answered);
  EXPECT_TRUE(opener_->opened.empty());
}

}  // namespace
}  // namespace tz
