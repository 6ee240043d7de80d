/*
 * Sizes and draws an image attachment's thumbnail. ThumbnailGeometry::of turns the image size and
 * a preferred width into a frame and a fitted size. The view loads the file into state when it
 * appears and is redrawn once the image arrives.
 */
#include "chat/messages/message_image_attachment_view.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "chat/messages/attachment_image_loader.h"
#include "uikit/label.h"

namespace tz {

ThumbnailGeometry ThumbnailGeometry::of(Size imageSize, double preferredWidth) {
  const double width = std::max(preferredWidth, kMinimumWidth);
  const double epsilon = std::numeric_limits<double>::epsilon();
  double scale = 1;
  // A zero-sized image keeps scale 1, so fitted stays 0×0.
  if (imageSize.width >= epsilon || imageSize.height >= epsilon) {
    // The scale fits the image to the frame's width or to 400 points high, whichever is smaller,
    // and may enlarge it. 1000×500 at width 300 gives 300×150. 500×2000 with a preferred width of
    // 100 gives width 250 and 100×400.
    scale = std::min(width / imageSize.width, kMaximumHeight / imageSize.height);
  }
  const Size fitted{imageSize.width * scale, imageSize.height * scale};
  return {Size{width, fitted.height}, fitted};
}

ui::View MessageImageAttachmentView::body(ui::Context& context) const {
  const ThumbnailGeometry geometry = ThumbnailGeometry::of(attachment.size, preferredWidth);
  auto image = context.state(std::optional<Image>());
  auto load = [image, path = attachment.path] {
    loadImageAsync(path, [image](std::optional<Image> loaded) {
      // State changes only on success, so a failed load leaves the spinner showing.
      if (loaded) image.set(std::move(loaded));
    });
  };

  ui::View content;
  if (image.get()) {
    const Image& loaded = *image.get();
    content = ui::ZStack(
        {ui::Image(loaded)
             .resizable()
             .scaledToFill()
             .frame(geometry.frame.width, geometry.frame.height)
             .clipped()
             .blur(20, true),
         ui::Image(loaded).resizable().frame(geometry.fitted.width, geometry.fitted.height)});
  } else {
    content = ui::ProgressView().foregroundColor(labelColor());
  }
  return content.frame(geometry.frame.width, geometry.frame.height).clipped().onAppear(load);
}

}  // namespace tz
