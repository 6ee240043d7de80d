#pragma once

#include <memory>
#include <optional>
#include <string>

#include "graphics/font.h"
#include "uikit/label.h"
#include "uikit/scroll_view.h"

namespace tz::detail {

// A centred label of an alert's or action sheet's header, wrapping lines.
std::shared_ptr<UILabel> alertHeaderLabel(const std::string& text, const Font& font,
                                          const Color& color);

// An alert's title and message, centred within margins. It asks for the
// height of the whole text at its width and, given less, scrolls it (by the
// wheel or a drag), so a long message never pushes the buttons off screen.
class AlertHeaderView : public UIScrollView {
 public:
  struct Look {
    EdgeInsets margins;
    Font titleFont;
    Font messageFont;
    Color color;
  };
  static std::shared_ptr<AlertHeaderView> make(const std::optional<std::string>& title,
                                               const std::optional<std::string>& message,
                                               const Look& look);
  explicit AlertHeaderView(const Look& look);

  Size intrinsicContentSize() const override;
  void layoutSubviews() override;

 private:
  // The heights of the labels at a width, measured once per width.
  struct Heights {
    double width = -1;
    double title = 0;
    double message = 0;
    double content = 0;  // both with the margins and the spacing between
  };
  const Heights& heights(double width) const;

  Look look_;
  std::shared_ptr<UILabel> title_;
  std::shared_ptr<UILabel> message_;
  double laidOutWidth_ = 0;
  mutable Heights heights_;
};

}  // namespace tz::detail
