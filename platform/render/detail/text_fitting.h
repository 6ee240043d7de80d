#pragma once

// Label text fitting moved to the interface layer, where labels draw.
#include "uikit/label_fitting.h"

namespace tz::render_support {
using tz::fitLabelText;
using tz::FittedText;
using tz::truncated;
}  // namespace tz::render_support
