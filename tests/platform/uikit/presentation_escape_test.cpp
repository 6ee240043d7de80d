#include "uikit/presentation_escape.h"

#include <gtest/gtest.h>

#include "uikit/alert_controller.h"
#include "uikit_fixture.h"

namespace tz::testing {
namespace {

class PresentationEscapeTest : public UIKitTest {};

TEST_F(PresentationEscapeTest, EscapeCancelsTheTopAlertOrDismissesTheTopSheetOrCover) {
  enum class Shown {
    nothing,
    alertWithCancel,
    alertWithoutCancel,
    sheet,
    lockedSheet,
    fullScreen,
    cover,
    lockedCover
  };
  struct Case {
    const char* what;
    Shown shown;
    bool handled;
    bool stillPresented;
  };
  const Case cases[] = {
      {"nothing presented", Shown::nothing, false, false},
      {"alert with a cancel action", Shown::alertWithCancel, true, false},
      {"alert without one", Shown::alertWithoutCancel, false, true},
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
    if (c.shown == Shown::alertWithCancel || c.shown == Shown::alertWithoutCancel) {
      auto alert =
          std::make_shared<UIAlertController>("Title", "Message", UIAlertControllerStyle::alert);
      alert->addAction(std::make_shared<UIAlertAction>("OK", UIAlertActionStyle::defaultStyle,
                                                       [&](UIAlertAction&) { ran = "OK"; }));
      if (c.shown == Shown::alertWithCancel) {
        alert->addAction(std::make_shared<UIAlertAction>("Cancel", UIAlertActionStyle::cancel,
                                                         [&](UIAlertAction&) { ran = "Cancel"; }));
      }
      shown = alert;
    } else if (c.shown != Shown::nothing) {
      shown = std::make_shared<UIViewController>();
      if (c.shown == Shown::fullScreen) {
        shown->modalPresentationStyle = UIModalPresentationStyle::fullScreen;
      }
      if (c.shown == Shown::cover || c.shown == Shown::lockedCover) {
        shown->modalPresentationStyle = UIModalPresentationStyle::overFullScreen;
      }
      if (c.shown == Shown::lockedSheet || c.shown == Shown::lockedCover) {
        shown->setModalInPresentation(true);
      }
    }
    if (shown) root->present(shown, false);
    MainQueue::shared().runUntilIdle();

    EXPECT_EQ(cancelTopPresentation(*window), c.handled) << c.what;
    MainQueue::shared().advance(2);  // the dismissal's animation
    EXPECT_EQ(root->presentedViewController() != nullptr, c.stillPresented) << c.what;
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
      auto ok = std::make_shared<UIAlertAction>("OK", UIAlertActionStyle::defaultStyle,
                                                [&](UIAlertAction&) { ran = "OK"; });
      alert->addAction(std::make_shared<UIAlertAction>("Cancel", UIAlertActionStyle::cancel,
                                                       [&](UIAlertAction&) { ran = "Cancel"; }));
      alert->addAction(ok);
      if (c.shown != Shown::alertWithout) alert->setPreferredAction(ok);
      if (c.shown == Shown::alertWithDisabledPreferred) ok->isEnabled = false;
      shown = alert;
    }
    if (shown) root->present(shown, false);
    MainQueue::shared().runUntilIdle();

    EXPECT_EQ(confirmTopAlert(*window), c.handled) << c.what;
    MainQueue::shared().advance(2);  // the dismissal's animation
    EXPECT_EQ(root->presentedViewController() != nullptr, shown && !c.handled) << c.what;
    EXPECT_EQ(ran, c.handled ? "OK" : "") << c.what;
  }
}

}  // namespace
}  // namespace tz::testing
