#pragma once

#include "chat/model/image_attachment.h"
#include "graphics/geometry.h"
#include "swiftui/view.h"

namespace tz {

// Where a thumbnail's image goes: the frame (at least 250 wide, as high as
// the fitted image) and the image fitted inside the frame's width by 400.
struct ThumbnailGeometry {
  static constexpr double kMinimumWidth = 250;
  static constexpr double kMaximumHeight = 400;

  Size frame;
  Size fitted;

  static ThumbnailGeometry of(Size imageSize, double preferredWidth);
  friend bool operator==(const ThumbnailGeometry&, const ThumbnailGeometry&) = default;
};

// The thumbnail of a message's image: a spinner until the file is loaded
// (and for good when it cannot be), then the image fitted in the frame over a
// blurred copy that fills it.
struct MessageImageAttachmentView {
  ImageAttachment attachment;
  double preferredWidth = 0;

  ui::View body(ui::Context& context) const;
};

}  // namespace tz
