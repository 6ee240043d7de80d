#pragma once

#include <optional>

#include <memory>

#include "graphics/color.h"
#include "graphics/geometry.h"
#include "swiftui/view.h"
#include "uikit/view.h"

namespace tz {

// The view in a fixed frame of `size`, content centred; unchanged without a size.
ui::View frame(const ui::View& view, const std::optional<Size>& size);
// The view in a fixed frame of `size` with `alignment`.
ui::View frame(const ui::View& view, Size size, ui::Alignment alignment);
// The view in a frame with no minimum or ideal size that grows without bound.
ui::View frameFilling(const ui::View& view, ui::Alignment alignment = ui::Alignment::center());
// The view in a fixed frame of `size`, its centre at `position` in its
// parent's space. Like a positioned view, it takes all the space offered.
ui::View frame(const ui::View& view, Size size, Point position);
// Hidden (keeping its space) when `hidden`, else unchanged.
ui::View hidden(const ui::View& view, bool hidden);
// The view as a plain UIKit view: the view of a new hosting controller, with
// `background` as its background colour. Only the view is kept.
std::shared_ptr<UIView> hostedView(const ui::View& view, const Color& background);

}  // namespace tz
