#include "app/pickers/photo_picker_view.h"

#include <exception>
#include <string>
#include <utility>

#include "app/pickers/no_access_alert.h"
#include "app/resources/generated_strings.h"
#include "dispatch/main_queue.h"
#include "dispatch/worker_pool.h"
#include "media/picked_image.h"
#include "swiftui/representable.h"
#include "uikit/application.h"
#include "utils/swiftui/presentation.h"
#include "utils/uikit/alerts.h"
#include "utils/uikit/application_helpers.h"
#include "utils/uikit/base_hosting_controller.h"

namespace tz {
namespace {

// Closes the picker's own sheet. A dismissal asked of a sheet with an alert
// over it would close that alert instead and leave the sheet up, so an alert
// that came up meanwhile goes with the sheet and is shown again over what
// lay beneath.
void closePicker(UIViewController& picker, UIViewController::Completion closed) {
  std::shared_ptr<UIViewController> sheet = picker.shared_from_this();
  while (auto parent = sheet->parent()) sheet = parent;
  auto over = sheet->presentedViewController();
  auto beneath = sheet->presentingViewController();
  if (!over || !beneath) {
    picker.dismiss(true, std::move(closed));
    return;
  }
  beneath->dismiss(false, [over, closed = std::move(closed)] {
    presentOnTop(over, false);
    if (closed) closed();
  });
}

}  // namespace

void PhotoPickerView::Coordinator::didFinishPicking(PhotoPickerController& picker,
                                                    std::vector<PhotoPickerResult> results) {
  if (results.empty()) {
    closePicker(picker, {});
    return;
  }
  // The picker closes at once: a large photo takes a while to read, and
  // the screen under it shows that wait.
  auto closed = std::make_shared<bool>(false);
  auto read = std::make_shared<std::optional<std::function<void()>>>();
  // Hands on the read photo once both the reading and the closing are done.
  auto deliverWhenReady = [closed, read] {
    if (*closed && *read) (**read)();
  };
  closePicker(picker, [closed, deliverWhenReady] {
    *closed = true;
    deliverWhenReady();
  });
  const auto loading = parent.loading;
  if (loading) loading(true);
  const auto file = results.front().file;
  WorkerPool::shared().async([file, results = std::move(results), completion = parent.completion,
                              loading, read, deliverWhenReady]() mutable {
    std::optional<Image> image;
    std::string failure;
    try {
      image = loadPickedImage(file);
    } catch (const std::exception& error) {
      failure = error.what();
    }
    MainQueue::shared().async([results = std::move(results), completion, loading, read,
                               deliverWhenReady, image = std::move(image),
                               failure = std::move(failure)] {
      *read = [results, completion, loading, image, failure] {
        if (!image) {
          if (loading) loading(false);
          presentOnTop(singleActionAlert(kPhotoUnreadableTitle, failure,
                                         GeneratedStrings::General::ok(), true),
                       true);
          return;
        }
        if (completion) completion(results, *image);
      };
      deliverWhenReady();
    });
  });
}

std::shared_ptr<PhotoPickerController> PhotoPickerView::makeController() const {
  auto picker = std::make_shared<PhotoPickerController>(configuration,
                                                        chooser ? chooser : FileChooser::shared());
  picker->delegate = std::make_shared<Coordinator>(*this);
  return picker;
}

ui::View PhotoPickerView::body(ui::Context&) const {
  auto self = *this;
  return ui::UIViewControllerRepresentable<PhotoPickerController>(
             [self] { return self.makeController(); })
      .ignoresSafeArea();
}

void PhotoPickerView::present(std::function<void(Image)> completion) {
  present(std::move(completion), PickerServices::live());
}

void PhotoPickerView::present(std::function<void(Image)> completion, PickerServices services,
                              std::function<void(bool loading)> loading) {
  auto chooser = services.fileChooser;
  auto show = [completion = std::move(completion), chooser, loading](PermissionStatus status) {
    if (status != PermissionStatus::authorized && status != PermissionStatus::limited) {
      presentNoAccessAlert(GeneratedStrings::General::noPhotoLibraryAccessImportMessage());
      return;
    }
    PhotoPickerConfiguration configuration;
    configuration.filter = PhotoPickerFilter::images;
    configuration.selectionLimit = 1;
    PhotoPickerView picker{configuration,
                           [completion](std::vector<PhotoPickerResult>, Image image) {
                             if (completion) completion(std::move(image));
                           },
                           chooser, loading};
    PresentArguments<BaseHostingController> arguments;
    arguments.parent = topViewController(UIApplication::shared());
    arguments.modalPresentationStyle = UIModalPresentationStyle::formSheet;
    tz::present<BaseHostingController>(ui::View(picker), std::move(arguments));
  };
  services.permissions.requestPhotoLibraryAccess([show](PermissionStatus status) {
    // The answer may come from another thread; the picker is shown on the main queue.
    if (MainQueue::shared().isCurrent()) {
      show(status);
    } else {
      MainQueue::shared().async([show, status] { show(status); });
    }
  });
}

}  // namespace tz
