#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/sharing/share_content.h"
#include "foundation/error.h"
#include "graphics/geometry.h"
#include "system/activity_view_controller.h"
#include "system/photo_library.h"

namespace tz {

class UIViewController;
class UIApplication;

// The share sheet destination.
struct ShareActivityProvider {
  // The sheet's items: the item's elements, then the caption.
  static std::vector<ActivityItem> activityItems(const ShareContent& content);
  static void share(const ShareContent& content, UIViewController& presenter,
                    UIActivityViewController::Completion completion);
};

// The message composer destination. This desktop cannot send text messages,
// so a send completes with false and presents nothing.
class ShareMessagesProvider {
 public:
  void send(const ShareContent& content, UIViewController& presenter,
            std::function<void(bool)> completion);
  // The attachments a composer would get: (file name, type identifier).
  static std::vector<std::pair<std::string, std::string>> attachmentNames(
      const ShareContent& content);
  std::function<void(bool)> completion;
};

// The photo-library destination.
class SharePhotosProvider {
 public:
  using Completion =
      std::function<void(bool success, std::vector<PhotoAsset> assets, std::optional<Error>)>;
  explicit SharePhotosProvider(PhotoLibrary& library) : library_(library) {}

  std::optional<PhotoAlbum> findAlbum(const std::string& title) const;
  void albumNamed(const std::string& title,
                  std::function<void(std::optional<PhotoAlbum>)> completion);
  void save(const ShareContent& content, const std::string& albumTitle, Completion completion);
  void save(const ShareContent& content, std::optional<PhotoAlbum> album, Completion completion);

 private:
  PhotoLibrary& library_;
};

// Hands content to the share sheet, the message composer or the photo
// library. Called on the main queue; completions arrive there.
class ShareService {
 public:
  using ShareCompletion = UIActivityViewController::Completion;

  explicit ShareService(PhotoLibrary& library = PhotoLibrary::shared());
  static ShareService& shared();

  void share(const ShareContent& content, UIViewController& presenter, const Rect& sourceRect,
             ShareCompletion completion);
  // The share sheet over the application's top controller; without one a
  // soft assertion is reported and the completion is not called.
  void shareFromTop(const ShareContent& content, const Rect& sourceRect, ShareCompletion completion,
                    UIApplication& application);
  void sendMessage(const ShareContent& content, UIViewController& presenter,
                   std::function<void(bool)> completion);
  void saveToPhotos(const ShareContent& content, SharePhotosProvider::Completion completion);
  void saveToPhotos(const ShareContent& content, const std::string& albumTitle,
                    SharePhotosProvider::Completion completion);

 private:
  ShareMessagesProvider& messagesProvider();

  PhotoLibrary& library_;
  std::unique_ptr<ShareMessagesProvider> messagesProvider_;
};

}  // namespace tz
