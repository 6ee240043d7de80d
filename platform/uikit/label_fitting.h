#pragma once

#include <functional>

#include "graphics/attributed_string.h"
#include "uikit/label.h"

namespace tz {

// How a label's text is drawn inside its bounds.
struct FittedText {
  AttributedString text;
  Size size;           // the laid-out size, cut to the line limit
  bool wraps = false;  // laid out at the bounds' width (else on one line)
};

// The label's text fitted to `bounds`: on one line or wrapped at the width,
// at most `numberOfLines` lines (0: any), the font shrunk when the label
// allows it, and the text cut with an ellipsis where its line break mode asks.
FittedText fitLabelText(const UILabel& label, const Size& bounds);

// `text` cut so that `fits` holds, with an ellipsis at the tail, head or
// middle; the text itself when it fits. The ellipsis takes the attributes of
// the character next to it.
AttributedString truncated(const AttributedString& text, NSLineBreakMode mode,
                           const std::function<bool(const AttributedString&)>& fits);

}  // namespace tz
