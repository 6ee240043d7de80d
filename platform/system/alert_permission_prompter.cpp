/*
 * Turns a permission kind into a system-style alert and presents it over the top-most controller.
 * Its two buttons report false or true to one shared answer, which can fire at most once. When
 * there is no controller to present over, the answer is nullopt at once.
 */
#include "system/alert_permission_prompter.h"

#include <string>
#include <utility>

#include "system/detail/top_controller.h"
#include "uikit/alert_controller.h"
#include "uikit/application.h"
#include "uikit/window.h"

namespace tz {
namespace {

struct PromptText {
  std::string title;
  std::string message;
};

PromptText promptText(PermissionKind kind) {
  switch (kind) {
    case PermissionKind::camera:
      return {"\u201CTezmo\u201D Would Like to Access the Camera",
              "The camera takes the photos you scan and send in a chat."};
    case PermissionKind::microphone:
      return {"\u201CTezmo\u201D Would Like to Access the Microphone",
              "The microphone hears your dictated messages and the songs you search for."};
    case PermissionKind::photos:
      return {"\u201CTezmo\u201D Would Like Full Access to Your Photo Library",
              "Pick photos to send in a chat and save pictures you receive."};
    case PermissionKind::musicLibrary:
      return {"\u201CTezmo\u201D Would Like to Access Your Music",
              "Play the songs that Tezmo recognises."};
    case PermissionKind::speechRecognition:
      return {"\u201CTezmo\u201D Would Like to Access Speech Recognition",
              "Your dictated messages are turned into text on this computer."};
    case PermissionKind::tracking:
      return {
          "Allow \u201CTezmo\u201D to track your activity across other companies\u2019 apps "
          "and websites?",
          "Your data will be used to measure how well the app is advertised."};
    case PermissionKind::notifications:
      return {"\u201CTezmo\u201D Would Like to Send You Notifications",
              "Notifications may include alerts, sounds and icon badges."};
  }
  // Reached only for a value outside the listed kinds, which gets an empty title and message.
  return {};
}

}  // namespace

std::shared_ptr<UIAlertController> AlertPermissionPrompter::makeAlert(
    PermissionKind kind, std::function<void(std::optional<bool>)> answer) {
  auto text = promptText(kind);
  auto alert =
      std::make_shared<UIAlertController>(text.title, text.message, UIAlertControllerStyle::alert);
  // Both actions share this one callback. exchange empties it before calling, so a second tap or a
  // second action does nothing.
  auto shared = std::make_shared<std::function<void(std::optional<bool>)>>(std::move(answer));
  auto reply = [shared](bool allowed) {
    if (*shared) std::exchange(*shared, nullptr)(allowed);
  };
  // Tracking uses a different refusal label; the allow button is the same for every kind.
  const bool tracking = kind == PermissionKind::tracking;
  alert->addAction(std::make_shared<UIAlertAction>(
      tracking ? "Ask App Not to Track" : "Don\u2019t Allow", UIAlertActionStyle::cancel,
      [reply](UIAlertAction&) { reply(false); }));
  auto allow = std::make_shared<UIAlertAction>("Allow", UIAlertActionStyle::defaultStyle,
                                               [reply](UIAlertAction&) { reply(true); });
  alert->addAction(allow);
  // Return allows, as the bold button says; Escape refuses.
  alert->setPreferredAction(allow);
  return alert;
}

void AlertPermissionPrompter::ask(PermissionKind kind,
                                  std::function<void(std::optional<bool>)> answer) {
  // topMostController is searched from the application given at construction.
  auto presenter = detail::topMostController(application_);
  if (!presenter) {
    // nullopt means nobody was asked, unlike false, which means the user refused.
    answer(std::nullopt);
    return;
  }
  presenter->present(makeAlert(kind, std::move(answer)), true);
}

}  // namespace tz
