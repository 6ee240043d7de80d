/*
 * Builds the input bar's dictation button and runs the permission steps behind it. body reads the
 * services from the environment and keeps the microphone status, the speech authorization status
 * and a pressed flag as view state. It shows the hold-to-record form only when both permissions
 * are granted and the locale has a model. Otherwise it shows a pressable form whose touch-down
 * runs requestSpeechPermissions. That function asks for audio capture, then on the main queue
 * checks speech authorization and may request it or show an alert. The speech state follows the
 * authorization publisher, and the microphone state is re-read on appear and set by the press's
 * answer.
 */
#include "chat/input/message_speech_button.h"

#include <limits>
#include <utility>

#include "app/haptics/haptic_event.h"
#include "app/kit/responsive_button.h"
#include "app/permissions/system_actions.h"
#include "app/resources/generated_strings.h"
#include "chat/input/hold_to_record.h"
#include "chat/input/message_speech_record_button.h"
#include "chat/input/speech_recording.h"
#include "dispatch/main_queue.h"
#include "media/speech_recognizer.h"
#include "uikit/application.h"
#include "utils/uikit/alerts.h"
#include "utils/uikit/application_helpers.h"

namespace tz {
namespace {

namespace Strings = GeneratedStrings;

// A missing permissions service counts as not authorized.
bool microphoneAuthorized(const ChatInputServices& services) {
  return services.permissions &&
         services.permissions->status(PermissionKind::microphone) == PermissionStatus::authorized;
}

// A missing speech-authorization service reads as notDetermined, which keeps the button in its
// not-ready form.
SpeechRecognizerAuthorizationStatus speechStatus(const ChatInputServices& services) {
  return services.speechAuthorization ? services.speechAuthorization->authorizationStatus()
                                      : SpeechRecognizerAuthorizationStatus::notDetermined;
}

// Whether the recogniser has a model for the user's current language.
bool dictationAvailable() {
  // Builds a recogniser for the current locale on every call; body reaches this only when both
  // permissions are already granted, because the && short-circuits.
  return SpeechRecognizer(currentSpeechLocaleIdentifier()).isAvailable();
}

// No model for the language: "Oops..." says so, "OK" closes it.
void presentUnavailableAlert() {
  presentOnTop(
      singleActionAlert(Strings::General::oops(), Strings::Project::speechUnavailableMessage(),
                        Strings::General::ok(), true),
      true);
}

// "No Access" with the message; "Settings" opens the app's permission settings.
void presentNoAccessAlert(std::string message) {
  presentOnTop(confirmationAlert(Strings::General::noAccess(), std::move(message),
                                 Strings::General::settings(), Strings::General::cancel(),
                                 [](bool confirmed) {
                                   if (confirmed) openAppSettings(UIApplication::shared());
                                 }),
               true);
}

}  // namespace

void requestSpeechPermissions(const std::shared_ptr<const ChatInputServices>& services,
                              std::function<void(bool)> micAuthorized) {
  // Both answer paths below call this on the main queue. The microphone answer goes to the caller
  // before any alert, so the caller's state updates even when an alert follows.
  auto answered = [services, micAuthorized = std::move(micAuthorized)](bool granted) {
    if (micAuthorized) micAuthorized(granted);
    if (!granted) {
      presentNoAccessAlert(Strings::General::noMicAccessMessage());
      return;
    }
    // Speech recognition is looked at only once the microphone is granted. Example: microphone
    // granted and speech notDetermined sends a request with an empty handler; the new status
    // reaches body through statusPublisher, not through this call.
    switch (speechStatus(*services)) {
      case SpeechRecognizerAuthorizationStatus::notDetermined:
        if (services->speechAuthorization) services->speechAuthorization->requestAuthorization({});
        break;
      case SpeechRecognizerAuthorizationStatus::denied:
        presentNoAccessAlert("Please allow access to Speech Recognition");
        break;
      case SpeechRecognizerAuthorizationStatus::restricted:
        // Restricted shows no alert; the button simply stays not ready.
        break;
      case SpeechRecognizerAuthorizationStatus::authorized:
        if (!dictationAvailable()) presentUnavailableAlert();
        break;
    }
  };
  // Without a request service the answer is a refusal, still delivered later on the main queue, as
  // a real reply would be.
  if (!services->permissionRequests) {
    MainQueue::shared().async([answered] { answered(false); });
    return;
  }
  services->permissionRequests->requestCaptureAccess(
      CaptureMediaType::audio, [answered](bool granted) {
        // The capture reply is moved onto the main queue before it touches alerts or the caller's
        // state.
        MainQueue::shared().async([answered, granted] { answered(granted); });
      });
}

ui::View MessageSpeechButton::body(ui::Context& context) const {
  // Dereferenced below without a check, so the environment has to supply the services.
  const auto services = context.environment().get<ChatInputServicesKey>();
  // These initial values are read only when the state is created; later changes come from the
  // publisher, onAppear and the press's answer.
  const ui::State<SpeechRecognizerAuthorizationStatus> speechAuthStatus =
      context.state(speechStatus(*services));
  const ui::State<bool> micAuthorized = context.state(microphoneAuthorized(*services));
  const ui::State<bool> pressed = context.state(false);

  // Without a model for the language the button stays in its pressable form,
  // whose press explains that dictation is unavailable.
  const bool ready = *micAuthorized &&
                     *speechAuthStatus == SpeechRecognizerAuthorizationStatus::authorized &&
                     dictationAvailable();
  ui::View readyForm;
  ui::View notReadyForm;
  if (ready) {
    readyForm = holdToRecord(ui::View(MessageSpeechRecordButton{}),
                             SpeechRecordingConfiguration::dictation(), ui::Animation::spring(0.15),
                             kDistanceToCancel)
                    .accessibilityIdentifier("speech-ready");
  } else {
    // pressing is true on touch-down and false on release; the animated flag drives the 0.9
    // press-down scale.
    const auto handlePress = [services, micAuthorized, pressed](bool pressing) {
      ui::withAnimation(ui::Animation::easeInOut(0.15), [&] { pressed.set(pressing); });
      // Only the start of a press asks for permissions; the release only restores the scale.
      if (!pressing) return;
      MainQueue::shared().async([services, micAuthorized] {
        requestSpeechPermissions(services,
                                 [micAuthorized](bool granted) { micAuthorized.set(granted); });
      });
      playOnPress(true, HapticEvent::selection());
    };
    // A one-second minimum with unlimited distance leaves the empty perform action nearly unused;
    // all feedback comes through handlePress on touch-down and release.
    notReadyForm = ui::View(MessageSpeechRecordButton{})
                       .scaleEffect(*pressed ? 0.9 : 1)
                       .onLongPressGesture(
                           1, std::numeric_limits<double>::infinity(), [] {}, handlePress)
                       .accessibilityIdentifier("speech-not-ready");
  }

  ui::View stack =
      ui::ZStack({ui::If(ready, readyForm, notReadyForm)}).onAppear([services, micAuthorized] {
        micAuthorized.set(microphoneAuthorized(*services));
      });
  // Without the authorization service there is no subscription, and the speech state stays at the
  // notDetermined it started with.
  if (services->speechAuthorization) {
    stack = stack.onReceive(services->speechAuthorization->statusPublisher().receiveOnMain(),
                            [speechAuthStatus](SpeechRecognizerAuthorizationStatus status) {
                              speechAuthStatus.set(status);
                            });
  }
  return stack;
}

}  // namespace tz
