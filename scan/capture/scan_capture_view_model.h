#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/analytics/analytics.h"
#include "app/kit/progress_delay.h"
#include "app/model/scan_mode.h"
#include "chat/model/chat.h"
#include "chat/model/image_attachment.h"
#include "combine/observable_object.h"
#include "combine/published.h"
#include "combine/publisher.h"
#include "combine/subject.h"
#include "foundation/date.h"
#include "foundation/user_defaults.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "scan/capture/camera.h"
#include "utils/core/has_cancellables.h"

namespace tz {

// The photo side of the scan tab: owns the camera, takes photos and turns
// them into events, keeps the translate language, and builds the chat a
// cropped scan photo starts. Main queue only.
class ScanCaptureViewModel : public ObservableObject,
                             public HasCancellables,
                             public std::enable_shared_from_this<ScanCaptureViewModel> {
 public:
  static constexpr const char* kTranslateLanguageKey = "translate-language-identifier";
  static constexpr const char* kDefaultTranslateLanguage = "en_US";

  // A photo for the crop screen: taken by the camera (already cut to the
  // screen's aspect ratio) or imported from the library (as picked).
  struct Event {
    enum class Kind { captured, imported };
    Kind kind = Kind::captured;
    Image image;

    static Event captured(Image image) { return {Kind::captured, std::move(image)}; }
    static Event imported(Image image) { return {Kind::imported, std::move(image)}; }
  };

  struct Services {
    std::shared_ptr<UserDefaults> defaults;
    std::shared_ptr<Analytics> analytics;
    std::function<Date()> date;
    // The main screen's bounds in points.
    std::function<Size()> screenSize;

    // The standard user defaults and the main screen, with the app's
    // analytics and clock.
    static Services live(std::shared_ptr<Analytics> analytics, std::function<Date()> date);
  };

  // The model over `camera`; it relays the camera's changes as its own.
  static std::shared_ptr<ScanCaptureViewModel> make(std::shared_ptr<Camera> camera,
                                                    Services services);

  const std::shared_ptr<Camera>& camera() const { return camera_; }
  // Events arrive on a later turn of the main queue.
  Publisher<Event> events() const { return events_; }
  // Where the capture overlay sends its imported photos.
  const PassthroughSubject<Event>& eventsSubject() const { return eventsSubject_; }
  // The wait while a photo picked from the library is read; the overlay
  // shows a spinner when it runs long.
  const std::shared_ptr<ProgressDelay>& importProgress() const { return importProgress_; }

  // A language identifier, stored under kTranslateLanguageKey.
  Published<std::string> translateLanguageIdentifier;

  // Logs "Scan Vantle" with the mode, then asks the camera for one photo.
  void takePhoto(ScanMode mode);
  // Cuts the camera's photo to the screen's aspect ratio and sends it.
  void handleCapturedImage(const Image& image);
  // A new unsaved chat whose one user message holds the mode's prompt and
  // the photo.
  Chat makeChat(const ImageAttachment& attachment, ScanMode mode) const;

 private:
  struct Passkey {};

 public:
  // Through make() only.
  ScanCaptureViewModel(Passkey, std::shared_ptr<Camera> camera, Services services);

 private:
  Services services_;
  PassthroughSubject<Event> eventsSubject_;
  Publisher<Event> events_;
  std::shared_ptr<Camera> camera_;
  std::shared_ptr<ProgressDelay> importProgress_ = std::make_shared<ProgressDelay>();
};

// The width / height ratio of a screen; 1 when a side is practically zero.
double screenAspectRatio(const Size& screen);

}  // namespace tz
