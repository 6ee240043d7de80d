#pragma once

#include "app/resources/asset_symbol.h"
#include "graphics/color.h"
#include "swiftui/view.h"

namespace tz {

// A catalogue image at its own size, drawn in `tint`.
ui::View assetIcon(const AssetSymbol& asset, const Color& tint);

}  // namespace tz
