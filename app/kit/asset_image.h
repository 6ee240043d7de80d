#pragma once

#include "app/resources/asset_symbol.h"
#include "swiftui/view.h"

namespace tz {

// An image of the catalogue at its own size, not resized to its frame.
ui::View naturalSizeImage(const AssetSymbol& asset);

}  // namespace tz
