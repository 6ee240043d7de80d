/*
 * Checks cancelTopPresentation and confirmTopAlert on a window holding a root controller that may
 * be presenting something. Every case builds a fresh root in its own window and presents an alert
 * or plain controller without animation. It then runs the main queue until idle, calls the
 * function, and advances 2 s for any dismissal. Each case checks the returned flag, whether the
 * root still presents something, and which action handler ran. The last test drives both
 * functions, one per key, over a table of action layouts, and also checks that a handler runs only
 * after the dismissal.
 */
#include "uikit/presentation_escape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uikit/alert_controller.h"
#include "uikit_fixture.h"

namespace tz::testing {
namespace {

// The empty fixture supplies UIKitTest's window helper and main queue.
class PresentationEscapeTest : public UIKitTest {};

TEST_F(PresentationEscapeTest, EscapeCancelsTheTopAlertOrDismissesTheTopSheetOrCover) {
  enum class Shown { nothing, alertWithCancel, sheet, lockedSheet, fullScreen, cover, lockedCover };
  struct Case {
    const char* what;
    Shown shown;
    bool handled;
    bool stillPresented;
  };
  // "handled" is the function's return value. "stillPresented" is whether the root still has a
  // presented controller after the 2 s dismissal window.
  const Case cases[] = {
      {"nothing presented", Shown::nothing, false, false},
      {"alert with a cancel action", Shown::alertWithCancel, true, false},
      {"sheet", Shown::sheet, true, false},
      {"sheet the user may not dismiss", Shown::lockedSheet, false, true},
      {"full screen replacement", Shown::fullScreen, false, true},
      {"cover over the screen", Shown::cover, true, false},
      {"cover the user may not dismiss", Shown::lockedCover, false, true},
  };
  for (const Case& c : cases) {
    auto root = std::make_shared<UIViewController>();
    auto window = showInWindow(root);
    std::string ran;
    std::shared_ptr<UIViewController> shown;
    // An alert with an OK and a Cancel action, each setting ran. Only Cancel is expected to run.
    if (c.shown == Shown::alertWithCancel) {
      auto alert =
          std::make_shared<UIAlertController>("Title", "Message", UIAlertControllerStyle::alert);
      alert->addAction(std::make_shared<UIAlertAction>("OK", UIAlertActionStyle::defaultStyle,
                                                       [&](UIAlertAction&) { ran = "OK"; }));
      alert->addAction(std::make_shared<UIAlertAction>("Cancel", UIAlertActionStyle::cancel,
                                                       [&](UIAlertAction&) { ran = "Cancel"; }));
      shown = alert;
    } else if (c.shown != Shown::nothing) {
      // A plain controller left in its default presentation style is the "sheet" case, which the
      // table expects to be dismissed.
      shown = std::make_shared<UIViewController>();
      if (c.shown == Shown::fullScreen) {
        shown->modalPresentationStyle = UIModalPresentationStyle::fullScreen;
      }
      if (c.shown == Shown::cover || c.shown == Shown::lockedCover) {
        // Both cover cases use overFullScreen, and only the locked one is expected to stay.
        shown->modalPresentationStyle = UIModalPresentationStyle::overFullScreen;
      }
      if (c.shown == Shown::lockedSheet || c.shown == Shown::lockedCover) {
        // Marking the controller modal in presentation makes the table expect it unhandled and
        // still presented, for both the sheet and the cover.
        shown->setModalInPresentation(true);
      }
    }
    // The presentation is unanimated, so runUntilIdle settles it before the function is called.
    if (shown) root->present(shown, false);
    MainQueue::shared().runUntilIdle();

    EXPECT_EQ(cancelTopPresentation(*window), c.handled) << c.what;
    MainQueue::shared().advance(2);  // the dismissal's animation
    EXPECT_EQ(root->presentedViewController() != nullptr, c.stillPresented) << c.what;
    // Only the alert case has handlers, so ran stays empty in every other case.
    EXPECT_EQ(ran, c.shown == Shown::alertWithCancel ? "Cancel" : "") << c.what;
  }
}

TEST_F(PresentationEscapeTest, ReturnRunsThePreferredActionOfTheTopAlertOnly) {
  enum class Shown { nothing, alertWithPreferred, alertWithDisabledPreferred, alertWithout, sheet };
  struct Case {
    const char* what;
    Shown shown;
    bool handled;
  };
  const Case cases[] = {
      {"nothing presented", Shown::nothing, false},
      {"alert with a preferred action", Shown::alertWithPreferred, true},
      {"alert whose preferred action is disabled", Shown::alertWithDisabledPreferred, false},
      {"alert without one", Shown::alertWithout, false},
      {"sheet", Shown::sheet, false},
  };
  for (const Case& c : cases) {
    auto root = std::make_shared<UIViewController>();
    auto window = showInWindow(root);
    std::string ran;
    std::shared_ptr<UIViewController> shown;
    if (c.shown == Shown::sheet) {
      shown = std::make_shared<UIViewController>();
    } else if (c.shown != Shown::nothing) {
      auto alert =
          std::make_shared<UIAlertController>("Title", "Message", UIAlertControllerStyle::alert);
      // OK is kept in a local so it can be made preferred and disabled after it is added.
      auto ok = std::make_shared<UIAlertAction>("OK", UIAlertActionStyle::defaultStyle,
                                                [&](UIAlertAction&) { ran = "OK"; });
      // Cancel is added before OK, so confirmTopAlert has to pick OK by its preferred status, not
      // by its position.
      alert->addAction(std::make_shared<UIAlertAction>("Cancel", UIAlertActionStyle::cancel,
                                                       [&](UIAlertAction&) { ran = "Cancel"; }));
      alert->addAction(ok);
      // Without a preferred action the alert is not handled, even though OK is a default-style
      // action.
      if (c.shown != Shown::alertWithout) alert->setPreferredAction(ok);
      // The action is disabled after being made preferred, which the table expects to leave the
      // alert unhandled.
      if (c.shown == Shown::alertWithDisabledPreferred) ok->isEnabled = false;
      shown = alert;
    }
    if (shown) root->present(shown, false);
    MainQueue::shared().runUntilIdle();

    EXPECT_EQ(confirmTopAlert(*window), c.handled) << c.what;
    MainQueue::shared().advance(2);  // the dismissal's animation
    // The root keeps its presentation exactly when something was shown and not handled. A sheet is
    // never dismissed this way.
    EXPECT_EQ(root->presentedViewController() != nullptr, shown && !c.handled) << c.what;
    EXPECT_EQ(ran, c.handled ? "OK" : "") << c.what;
  }
}

// Which of an alert's own actions each key taps; "" for none, and the alert
// then stays. The action's handler runs after the dismissal, as for a tap.
TEST_F(PresentationEscapeTest, EscapeAndReturnTapOneOfTheAlertsOwnActions) {
  using Style = UIAlertActionStyle;
  // Describes one action to add. It is not preferred and is enabled unless the case says
  // otherwise.
  struct Action {
    const char* title;
    Style style;
    bool preferred = false;
    bool enabled = true;
  };
  struct Case {
    const char* what;
    UIAlertControllerStyle alertStyle;
    std::vector<Action> actions;
    // The title of the action each key is expected to run, or "" when the alert should stay.
    std::string onEscape;
    std::string onReturn;
  };
  const auto alert = UIAlertControllerStyle::alert;
  const auto sheet = UIAlertControllerStyle::actionSheet;
  // The expectations: a lone action answers both keys whatever its style. Escape takes a
  // cancel-style action, or else the only non-preferred action beside a preferred one. Return
  // takes the enabled preferred action, or a cancel-style action that is also preferred. Three
  // actions with no cancel style give Escape nothing, and a disabled action is never chosen.
  const Case cases[] = {
      {"cancel-style Cancel beside a preferred action",
       alert,
       {{"Cancel", Style::cancel}, {"OK", Style::defaultStyle, true}},
       "Cancel",
       "OK"},
      {"confirmation: default-style Cancel beside the preferred Start",
       alert,
       {{"Cancel", Style::defaultStyle}, {"Start", Style::defaultStyle, true}},
       "Cancel",
       "Start"},
      {"one button, not preferred", alert, {{"OK", Style::defaultStyle}}, "OK", "OK"},
      {"one button, preferred", alert, {{"OK", Style::defaultStyle, true}}, "OK", "OK"},
      {"one cancel-style button", alert, {{"OK", Style::cancel}}, "OK", "OK"},
      {"destructive sheet whose Cancel is preferred",
       sheet,
       {{"Delete", Style::destructive}, {"Keep", Style::cancel, true}},
       "Keep",
       "Keep"},
      {"sheet of choices with a cancel-style Cancel",
       sheet,
       {{"Cancel", Style::cancel},
        {"Library", Style::defaultStyle},
        {"Camera", Style::defaultStyle}},
       "Cancel",
       ""},
      {"two equal choices, none preferred",
       alert,
       {{"Left", Style::defaultStyle}, {"Right", Style::defaultStyle}},
       "",
       ""},
      {"two others beside the preferred one",
       alert,
       {{"Left", Style::defaultStyle},
        {"Right", Style::destructive},
        {"OK", Style::defaultStyle, true}},
       "",
       "OK"},
      {"the backing-out action disabled",
       alert,
       {{"Cancel", Style::defaultStyle, false, false}, {"Save", Style::defaultStyle, true}},
       "",
       "Save"},
      {"the preferred action disabled",
       alert,
       {{"Cancel", Style::defaultStyle}, {"Save", Style::defaultStyle, true, false}},
       "Cancel",
       ""},
      {"no actions", alert, {}, "", ""},
  };
  for (const Case& c : cases) {
    // Each case runs once per key, with a new root, window and alert each time, so one key's
    // dismissal cannot affect the other's.
    for (const KeyCode key : {KeyCode::escape, KeyCode::enter}) {
      const bool escape = key == KeyCode::escape;
      // Tags every failure in this iteration with the case name and the key.
      SCOPED_TRACE(std::string(c.what) + (escape ? ", Escape" : ", Return"));
      auto root = std::make_shared<UIViewController>();
      auto window = showInWindow(root);
      std::string ran;
      auto shown = std::make_shared<UIAlertController>("Title", "Message", c.alertStyle);
      for (const Action& a : c.actions) {
        auto action = std::make_shared<UIAlertAction>(
            a.title, a.style, [&ran, title = a.title](UIAlertAction&) { ran = title; });
        // The enabled flag is set before the action is added, and preferred after, through the
        // alert.
        action->isEnabled = a.enabled;
        shown->addAction(action);
        if (a.preferred) shown->setPreferredAction(action);
      }
      root->present(shown, false);
      MainQueue::shared().runUntilIdle();

      const std::string& expected = escape ? c.onEscape : c.onReturn;
      // A key is handled exactly when the table names an action for it.
      EXPECT_EQ(escape ? cancelTopPresentation(*window) : confirmTopAlert(*window),
                !expected.empty());
      // The handler must not run until the dismissal's animation has finished.
      EXPECT_EQ(ran, "") << "the handler waits for the dismissal";
      MainQueue::shared().advance(2);  // the dismissal's animation
      EXPECT_EQ(ran, expected);
      // The alert is still the presented controller only when no action was expected.
      EXPECT_EQ(root->presentedViewController() == shown, expected.empty());
    }
  }
}

}  // namespace
}  // namespace tz::testing
