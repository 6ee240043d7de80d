#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uikit/alert_controller.h"
#include "uikit/button.h"
#include "uikit/view.h"

namespace tz::detail {

// The pieces alerts and action sheets are made of, in the platform's look.
namespace alert_look {
inline constexpr double kHairline = 0.5;
inline constexpr double kCornerRadius = 14;
inline constexpr double kAlertWidth = 270;
// The least room kept between an alert and the window's edges.
inline constexpr double kAlertMargin = 16;
inline constexpr double kAlertButtonHeight = 44;
inline constexpr double kAlertButtonTitleInset = 8;  // each side of a title in a row of two
inline constexpr double kSheetRowHeight = 57;
inline constexpr double kSheetMargin = 8;
}  // namespace alert_look

// Makes the button of one action (title, colour, what a tap does); the
// layout gives it its font and size.
using AlertButtonFactory =
    std::function<std::shared_ptr<UIButton>(const std::shared_ptr<UIAlertAction>&)>;

// An alert's panel: title and message (scrolling when the panel is given
// less height than they need), then its buttons below a hairline, side by
// side for two whose titles fit half the width (hairline between, the cancel
// action first), else stacked with hairlines (the cancel action last).
std::shared_ptr<UIView> makeAlertPanel(const std::optional<std::string>& title,
                                       const std::optional<std::string>& message,
                                       const std::vector<std::shared_ptr<UIAlertAction>>& actions,
                                       const std::shared_ptr<UIAlertAction>& preferred,
                                       const AlertButtonFactory& makeButton);

// An action sheet's column: a rounded panel of the header and the actions,
// rows parted by hairlines, and the cancel action alone in a panel below in
// bold.
std::shared_ptr<UIView> makeActionSheetColumn(
    const std::optional<std::string>& title, const std::optional<std::string>& message,
    const std::vector<std::shared_ptr<UIAlertAction>>& actions,
    const std::shared_ptr<UIAlertAction>& preferred, const AlertButtonFactory& makeButton);

}  // namespace tz::detail
