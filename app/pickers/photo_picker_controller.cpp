/*
 * Implements the picker screen. loadView builds a background with a centred note that wraps across
 * lines. The first viewDidAppear sends one open request to the file chooser. The chooser answers
 * with a path or with nothing, which becomes one result or none for the delegate.
 */
#include "app/pickers/photo_picker_controller.h"

#include <optional>
#include <utility>

#include "dispatch/weak_guard.h"
#include "uikit/label.h"
#include "uikit/layout_constraint.h"
#include "uikit/system_colors.h"

namespace tz {

PhotoPickerController::PhotoPickerController(PhotoPickerConfiguration configuration,
                                             std::shared_ptr<FileChooser> chooser)
    : configuration_(configuration), chooser_(std::move(chooser)) {}

void PhotoPickerController::loadView() {
  auto root = std::make_shared<UIView>();
  root->setBackgroundColor(sheetGroupedBackgroundColor());
  auto note = std::make_shared<UILabel>();
  note->setText("Choose a photo in the file dialog.");
  note->setFont(Font::systemFont(17));
  note->setTextColor(Color::dynamic(Color(1, 1, 1, 0.6), Color(0, 0, 0, 0.6)));
  note->textAlignment = TextAlignment::center;
  note->setNumberOfLines(0);
  note->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->addSubview(note);
  NSLayoutConstraint::activate({
      note->centerYAnchor().constraintEqualTo(root->centerYAnchor()),
      note->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 24),
      note->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -24),
  });
  setView(root);
}

void PhotoPickerController::viewDidAppear(bool animated) {
  UIViewController::viewDidAppear(animated);
  // viewDidAppear can run again whenever the screen reappears; asked_ makes the chooser open only
  // on the first appearance.
  if (asked_) return;
  asked_ = true;
  FileChooserRequest request;
  request.mode = FileChooserMode::open;
  // Only the images filter narrows the chooser; any other filter allows any file.
  request.kind = configuration_.filter == PhotoPickerFilter::images ? FileChooserKind::images
                                                                    : FileChooserKind::anyFile;
  request.title = "Choose a Photo";
  chooser_->choose(
      std::move(request),
      guardWeak(*this, [](PhotoPickerController& self, std::optional<std::filesystem::path> file) {
        std::vector<PhotoPickerResult> results;
        if (file) results.push_back({*file});
        // The delegate is copied into a local shared_ptr so it stays alive for the whole call even
        // if the call replaces self.delegate.
        if (auto keep = self.delegate) keep->didFinishPicking(self, std::move(results));
      }));
}

}  // namespace tz
