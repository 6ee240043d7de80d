#pragma once

#include <memory>
#include <string>

#include "app/files/save_failures.h"
#include "swiftui/view.h"
#include "uikit/label.h"
#include "uikit/view.h"

namespace tz {

// A short red line in a capsule; it takes no touches.
class SaveFailureNoticeView : public UIView {
 public:
  SaveFailureNoticeView();
  // A notice with its label in place.
  static std::shared_ptr<SaveFailureNoticeView> make();

  const std::string& text() const { return label_->text(); }
  void setText(std::string text);

  Size intrinsicContentSize() const override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<UILabel> label_;
};

// The line that stays at the top of the window while saves of the user's
// data are owed ("Not saved: no space left on the disk"): in the band above
// the safe area, where no screen draws, over the screens themselves (which
// are UIKit views).
ui::View saveFailureNotice(const OwedSaves& owed);

}  // namespace tz
