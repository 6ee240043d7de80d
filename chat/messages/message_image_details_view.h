#pragma once

#include <functional>
#include <memory>

#include "app/analytics/analytics.h"
#include "app/sharing/share_content.h"
#include "app/sharing/share_service.h"
#include "chat/model/image_attachment.h"
#include "swiftui/view.h"

namespace tz {

// A message's image over the whole screen, fitted to it, under a translucent
// bar with a close and a share button. A tap anywhere else hides or shows the
// bar. Closes through the environment's dismiss action.
struct MessageImageDetailsView {
  // Presents the share sheet for the content and reports how it ended.
  using ShareHandler =
      std::function<void(const ShareContent& content, ShareService::ShareCompletion completion)>;

  static constexpr double kBarHeight = 60;
  static constexpr double kBarFade = 0.15;
  static constexpr const char* kSharedEvent = "Message Image Shared";

  ImageAttachment image;
  // Where the share event goes; Analytics::shared() when none.
  std::shared_ptr<Analytics> analytics;
  // How sharing is presented; the share sheet over the application's top
  // controller when none.
  ShareHandler share;

  // The attachment's file as an image, with no caption or subject.
  static ShareContent shareContent(const ImageAttachment& image);

  ui::View body(ui::Context& context) const;
};

}  // namespace tz
