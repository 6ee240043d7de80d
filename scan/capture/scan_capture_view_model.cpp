/*
 * Builds the scan capture model and the chat a scan photo starts. make() creates the model and
 * forwards each camera change notification as the model's own, holding the model only weakly.
 * takePhoto logs the mode and asks the camera for one photo; the camera's callback crops it to the
 * screen's aspect ratio and sends it as a captured event. makeChat wraps a photo attachment in a
 * new chat with one user message, built from the mode's prompt and the stored translate language.
 */
#include "scan/capture/scan_capture_view_model.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "app/images/image_processing.h"
#include "app/model/language.h"
#include "foundation/uuid.h"
#include "scan/capture/scan_prompt.h"
#include "uikit/screen.h"
#include "utils/core/published_storage.h"

namespace tz {

double screenAspectRatio(const Size& screen) {
  // Guards the division: a 390 x 0 screen gives 1 rather than an infinite ratio, and a 0 x 800
  // screen gives 1 rather than 0.
  if (std::min(screen.width, screen.height) < std::numeric_limits<double>::epsilon()) return 1;
  return screen.width / screen.height;
}

ScanCaptureViewModel::Services ScanCaptureViewModel::Services::live(
    std::shared_ptr<Analytics> analytics, std::function<Date()> date) {
  return {UserDefaults::standard(), std::move(analytics), std::move(date),
          [] { return UIScreen::main().bounds().size; }};
}

std::shared_ptr<ScanCaptureViewModel> ScanCaptureViewModel::make(std::shared_ptr<Camera> camera,
                                                                 Services services) {
  auto model =
      std::make_shared<ScanCaptureViewModel>(Passkey{}, std::move(camera), std::move(services));
  // The sink captures the model weakly, since its subscription is stored with the model itself; a
  // strong capture would keep the model alive through its own subscription.
  std::weak_ptr<ScanCaptureViewModel> weak = model;
  store(model->camera_->objectWillChange().sink([weak] {
    if (auto self = weak.lock()) self->objectWillChange().send();
  }),
        *model);
  return model;
}

ScanCaptureViewModel::ScanCaptureViewModel(Passkey, std::shared_ptr<Camera> camera,
                                           Services services)
    : translateLanguageIdentifier(publishedWithStorage<std::string>(
          kDefaultTranslateLanguage, kTranslateLanguageKey, services.defaults, this)),
      services_(std::move(services)),
      events_(eventsSubject_.publisher().receiveOnMain()),
      camera_(std::move(camera)) {}

void ScanCaptureViewModel::takePhoto(ScanMode mode) {
  services_.analytics->log(
      AnalyticsEvent::plain("Scan Vantle", {{"Mode", std::string(rawValue(mode))}}));
  // Capturing shared_from_this keeps the model alive until the camera answers. It needs the model
  // to be owned by a shared_ptr, which make() ensures.
  camera_->capture(
      [self = shared_from_this()](const Image& image) { self->handleCapturedImage(image); });
}

void ScanCaptureViewModel::handleCapturedImage(const Image& image) {
  // The screen size is read when the photo arrives, not when it was requested.
  const double ratio = screenAspectRatio(services_.screenSize());
  eventsSubject_.send(Event::captured(croppedToAspectRatio(image, ratio)));
}

Chat ScanCaptureViewModel::makeChat(const ImageAttachment& attachment, ScanMode mode) const {
  const ScanPrompt prompt =
      scanPrompt(mode, Language::fromIdentifier(translateLanguageIdentifier.value()));
  Message message;
  // The message and the chat each get their own random id.
  message.id = UUID::random().uuidString();
  message.role = Message::Role::user;
  message.context = prompt.context;
  message.text = prompt.text;
  message.image = attachment;
  message.type = Message::Type::generated;

  Chat chat;
  chat.meta.id = UUID::random().uuidString();
  chat.meta.createdDate = services_.date();
  chat.meta.modifiedDate = services_.date();
  chat.meta.source = Chat::Source::scan(mode);
  chat.messages.push_back(std::move(message));
  chat.updateMetaMessage();
  return chat;
}

}  // namespace tz
