/*
 * Checks that each system permission prompt, shown in a real desktop window, can be answered from
 * the keyboard. For every pairing of four permission kinds with the Return and Escape keys, it
 * builds a fresh permission center that prompts through an alert, a foreground scene and a key
 * window shown by a WindowHost. It requests the permission, waits for the alert, checks which
 * button is bold and sends the key press to the host's QWindow. It then runs the event loop until
 * the alert is gone and the callback has fired, and checks both the reported and the stored
 * answer. Each pass closes its host and disconnects its scene before the next one starts.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/window_host.h"
#include "render_fixture.h"
#include "system/alert_permission_prompter.h"
#include "system/permission_center.h"
#include "temporary_folder.h"
#include "uikit/alert_controller.h"
#include "uikit/button.h"
#include "uikit/label.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"
#include "uikit/window_scene.h"

namespace tz::testing {
namespace {

// Runs the window's event loop until `done` holds, within a real-time bound.
bool runUntil(const std::function<bool()>& done) {
  // A timeout returns false instead of failing, so each caller decides whether to assert on it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Each pass handles pending events for at most 50 ms before `done` is checked again.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

// Only visible top-level windows count, and the first one with a matching title wins. Returns null
// if the host has not been shown yet.
QWindow* hostWindow(const QString& title) {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->title() == title && window->isVisible()) return window;
  }
  return nullptr;
}

// The alert's buttons by title, with whether each is drawn bold.
std::vector<std::pair<std::string, bool>> buttonWeights(UIView& view) {
  std::vector<std::pair<std::string, bool>> found;
  // Only buttons tagged "alert-action" count. The walk visits a parent before its children, so the
  // result follows the on-screen tree order.
  if (auto* button = dynamic_cast<UIButton*>(&view);
      button && view.accessibilityIdentifier == "alert-action") {
    const FontWeight weight = button->titleLabel()->font().weight;
    // A button with no title is recorded as "". Only semibold counts as bold.
    found.emplace_back(button->currentTitle().value_or(""), weight == FontWeight::semibold);
  }
  for (const auto& child : view.subviews()) {
    for (auto& entry : buttonWeights(*child)) found.push_back(std::move(entry));
  }
  return found;
}

class PermissionPromptKeysTest : public RenderTest {};

// Each system prompt in the app's window, answered with a key as the user
// presses it on the desktop: Return takes the bold "Allow", Escape refuses.
TEST_F(PermissionPromptKeysTest, ReturnAllowsAndEscapeRefusesEveryPrompt) {
  struct Key {
    const char* name;
    Qt::Key code;
    const char* text;
    PermissionStatus answer;
  };
  // Each key carries the text it would type, so the event looks like a real key press.
  const Key keys[] = {{"Return", Qt::Key_Return, "\r", PermissionStatus::authorized},
                      {"Escape", Qt::Key_Escape, "\x1b", PermissionStatus::denied}};
  // The prompts a user meets first, and tracking, whose refusal is worded
  // apart.
  const PermissionKind prompts[] = {PermissionKind::notifications, PermissionKind::camera,
                                    PermissionKind::photos, PermissionKind::tracking};
  for (const PermissionKind kind : prompts) {
    for (const Key& key : keys) {
      SCOPED_TRACE(rawValue(kind) + " answered with " + key.name);
      // A fresh folder per pass means no answer stored by an earlier pass is on disk when the
      // center starts.
      TemporaryFolder folder;
      auto center = std::make_shared<PermissionCenter>(
          folder / "permissions.json",
          std::make_shared<AlertPermissionPrompter>(UIApplication::shared()));
      auto root = std::make_shared<UIViewController>();
      auto scene = std::make_shared<UIWindowScene>();
      scene->setActivationState(UISceneActivationState::foregroundActive);
      UIApplication::shared().connect(scene);
      auto window = std::make_shared<UIWindow>(scene);
      window->setRootViewController(root);
      window->makeKeyAndVisible();
      // The title given here is the one hostWindow searches for.
      WindowHost host(window, {"prompt keys", {390, 844}});
      host.show();
      QWindow* surface = hostWindow("prompt keys");
      ASSERT_NE(surface, nullptr);

      std::optional<PermissionStatus> answered;
      // `answered` stays empty until the callback runs. The lambda captures by reference, so it
      // must run within this pass.
      center->request(kind, [&answered](PermissionStatus status) { answered = status; });
      // A timeout here is caught by the assertion below.
      runUntil([&] { return root->presentedViewController() != nullptr; });
      auto alert = std::dynamic_pointer_cast<UIAlertController>(root->presentedViewController());
      ASSERT_TRUE(alert) << "the prompt is shown";
      const auto weights = buttonWeights(*alert->view());
      // The alert has exactly two buttons: the refusal first and not bold, then the bold "Allow".
      ASSERT_EQ(weights.size(), 2u);
      EXPECT_FALSE(weights[0].second) << weights[0].first << " is not bold";
      EXPECT_EQ(weights[1], std::make_pair(std::string("Allow"), true)) << "Allow is bold";

      QKeyEvent press(QEvent::KeyPress, key.code, Qt::NoModifier, key.text);
      // sendEvent delivers the event synchronously, so the dismissal must already be under way
      // when the next line runs.
      QCoreApplication::sendEvent(surface, &press);
      EXPECT_TRUE(alert->isBeingDismissed()) << "the key answers the prompt";
      // The host's loop plays the dismissal to its end, then runs the action.
      EXPECT_TRUE(runUntil([&] { return !root->presentedViewController() && answered; }))
          << "the prompt closes with an answer";
      // Comparing the optional with a status fails if the callback never ran.
      EXPECT_EQ(answered, key.answer);
      EXPECT_EQ(center->status(kind), key.answer) << "and the answer is kept";
      // Closing the host stops hostWindow from finding this pass's window again. Disconnecting the
      // scene leaves the shared application as it was before the pass.
      host.close();
      UIApplication::shared().disconnect(scene.get());
    }
  }
}

}  // namespace
}  // namespace tz::testing
