#pragma once

#include <memory>
#include <string>

#include "app/kit/toast_view.h"
#include "graphics/image.h"
#include "uikit/image_view.h"
#include "uikit/label.h"

namespace tz {

// A toast with a symbol on its left and a one-line title.
class SymbolToastView : public ToastView {
 public:
  SymbolToastView(const Image& image, const std::string& title);

  // The shared toast shown after something was copied, made on first use.
  static const std::shared_ptr<SymbolToastView>& copied();

  const std::shared_ptr<UIImageView>& iconView() const { return iconView_; }
  const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<UIImageView> iconView_;
  std::shared_ptr<UILabel> titleLabel_;
};

}  // namespace tz
