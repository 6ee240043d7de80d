/*
 * Delivers share content to three destinations: the activity sheet, a message composer that cannot
 * send here, and the photo library. ShareService is the entry point: it presents the sheet over a
 * given controller or the top one, creates the messages provider on first use and keeps it, and
 * builds a fresh photos provider for each save over its library. A photo save turns the content
 * into creation requests, optionally finds or creates an album by title, then asks the library to
 * perform the changes. Completions from the library and from failed checks are posted to the main
 * queue.
 */
#include "app/sharing/share_service.h"

#include <utility>

#include "dispatch/main_queue.h"
#include "uikit/application.h"
#include "uikit/view_controller.h"
#include "utils/core/soft_assertion.h"
#include "utils/uikit/application_helpers.h"

namespace tz {
namespace {

// Domain of the errors made here; code 1 means the content held nothing the photo library can
// take.
constexpr const char* kErrorDomain = "tz.sharing";

template <typename... Arguments>
auto onMain(std::function<void(Arguments...)> completion) {
  // Wraps a completion so that each call, from any thread, runs it later on the main queue with
  // copies of the arguments; an empty function is skipped there.
  return [completion = std::move(completion)](Arguments... arguments) {
    MainQueue::shared().async([completion, arguments...] {
      if (completion) completion(arguments...);
    });
  };
}

// Keeps what the library can take: an image item as is, typed data only if its type is an image
// and it decodes, and each file that is an image or a movie, by its path. Text and other files
// give nothing.
std::vector<PhotoCreationRequest> creationRequests(const ShareContent& content) {
  std::vector<PhotoCreationRequest> requests;
  const auto& value = content.item.value;
  if (const auto* image = std::get_if<ShareItem::ImageItem>(&value)) {
    requests.push_back({image->image});
  } else if (const auto* data = std::get_if<ShareItem::DataItem>(&value)) {
    if (data->type.conforms(UTType::image())) {
      if (auto decoded = Image::decodeOrNil(data->data)) requests.push_back({*decoded});
    }
  } else if (const auto* files = std::get_if<std::vector<ShareFile>>(&value)) {
    for (const auto& file : *files) {
      if (file.type.conforms(UTType::image())) {
        requests.push_back({PhotoCreationRequest::ImageFile{file.url.path()}});
      } else if (file.type.conforms(UTType::movie())) {
        requests.push_back({PhotoCreationRequest::VideoFile{file.url.path()}});
      }
    }
  }
  return requests;
}

}  // namespace

// Share sheet.

std::vector<ActivityItem> ShareActivityProvider::activityItems(const ShareContent& content) {
  std::vector<ActivityItem> items;
  const auto& value = content.item.value;
  // An image is offered as encoded bytes when encoding works, else as the image object; data goes
  // without its type, and each file as its URL.
  if (const auto* image = std::get_if<ShareItem::ImageItem>(&value)) {
    if (auto data = imageData(image->image, image->compression)) {
      items.emplace_back(std::move(*data));
    } else {
      items.emplace_back(image->image);
    }
  } else if (const auto* data = std::get_if<ShareItem::DataItem>(&value)) {
    items.emplace_back(data->data);
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    items.emplace_back(*text);
  } else if (const auto* files = std::get_if<std::vector<ShareFile>>(&value)) {
    for (const auto& file : *files) items.emplace_back(file.url);
  }
  // A text item with a caption gives two separate strings to the sheet.
  if (content.caption) items.emplace_back(*content.caption);
  return items;
}

void ShareActivityProvider::share(const ShareContent& content, UIViewController& presenter,
                                  UIActivityViewController::Completion completion) {
  auto controller = std::make_shared<UIActivityViewController>(activityItems(content));
  if (content.subject) controller->setValue(*content.subject, "subject");
  // The completion goes straight to the sheet's handler, not through the main queue.
  controller->completionWithItemsHandler = std::move(completion);
  presenter.present(controller, true);
}

// Message composer.

void ShareMessagesProvider::send(const ShareContent& content, UIViewController& presenter,
                                 std::function<void(bool)> completion) {
  (void)content;
  (void)presenter;
  this->completion = nullptr;  // a completion of an earlier composer is dropped
  // When texts can't be sent, false is posted to the main queue rather than called inline, so the
  // caller sees it only after send returns.
  if (!MFMessageComposeViewController::canSendText()) {
    if (completion) MainQueue::shared().async([completion] { completion(false); });
    return;
  }
  this->completion = std::move(completion);
}

// Text gives no attachment, and an image whose encoding fails is left out.
std::vector<std::pair<std::string, std::string>> ShareMessagesProvider::attachmentNames(
    const ShareContent& content) {
  std::vector<std::pair<std::string, std::string>> names;
  const auto& value = content.item.value;
  if (const auto* data = std::get_if<ShareItem::DataItem>(&value)) {
    // Typed data is named "file." plus the type's preferred extension, or "file.data" when it has
    // none, with the type identifier as its type.
    names.emplace_back("file." + data->type.preferredFilenameExtension().value_or("data"),
                       data->type.identifier());
  } else if (const auto* image = std::get_if<ShareItem::ImageItem>(&value)) {
    if (imageData(image->image, image->compression)) {
      const auto extension = image->compression.fileExtension();
      // A PNG image gives ("image.png", "image/png") and a JPEG one ("image.jpeg", "image/jpeg");
      // the image is encoded only to check that it can be.
      names.emplace_back("image." + extension, "image/" + extension);
    }
  } else if (const auto* files = std::get_if<std::vector<ShareFile>>(&value)) {
    for (const auto& file : *files) {
      // Files keep only the last component of their path, so /tmp/a/clip.mov becomes clip.mov.
      names.emplace_back(std::filesystem::path(file.url.path()).filename().string(),
                         file.type.identifier());
    }
  }
  return names;
}

// Photo library.

std::optional<PhotoAlbum> SharePhotosProvider::findAlbum(const std::string& title) const {
  // When several albums are fetched for the title, the first one wins.
  auto albums = library_.fetchAlbums(title);
  if (albums.empty()) return std::nullopt;
  return albums.front();
}

void SharePhotosProvider::albumNamed(const std::string& title,
                                     std::function<void(std::optional<PhotoAlbum>)> completion) {
  // An empty title means no album, answered at once on the caller's thread.
  if (title.empty()) {
    completion(std::nullopt);
    return;
  }
  // An existing album is also answered synchronously; only creation is asynchronous and lands on
  // the main queue through onMain.
  if (auto album = findAlbum(title)) {
    completion(album);
    return;
  }
  library_.createAlbum(title, [completion = onMain(std::move(completion))](
                                  std::optional<PhotoAlbum> album, std::optional<Error>) {
    // The creation error is dropped, and the album optional is passed on as it comes.
    completion(std::move(album));
  });
}

void SharePhotosProvider::save(const ShareContent& content, const std::string& albumTitle,
                               Completion completion) {
  // No title means the save goes ahead without any album.
  if (albumTitle.empty()) {
    save(content, std::optional<PhotoAlbum>{}, std::move(completion));
    return;
  }
  if (auto album = findAlbum(albumTitle)) {
    save(content, album, std::move(completion));
    return;
  }
  // The provider may be gone by then; the library lives for the process.
  albumNamed(albumTitle, [library = &library_, content, completion = std::move(completion)](
                             std::optional<PhotoAlbum> album) mutable {
    // The content was copied into this callback, so the caller's content may go away before the
    // album is ready.
    SharePhotosProvider(*library).save(content, std::move(album), std::move(completion));
  });
}

void SharePhotosProvider::save(const ShareContent& content, std::optional<PhotoAlbum> album,
                               Completion completion) {
  auto requests = creationRequests(content);
  // Text, non-image data and files that are neither images nor movies all end here, failing on the
  // main queue without a library call.
  if (requests.empty()) {
    // Nothing in the content is a picture or a video: nothing was saved.
    MainQueue::shared().async([completion = std::move(completion)] {
      if (completion) {
        completion(false, {},
                   Error::described(kErrorDomain, 1,
                                    "Only pictures and videos can be saved to the photo library."));
      }
    });
    return;
  }
  // Whatever thread the library calls back on, the result is re-posted to the main queue with
  // success, assets and error copied.
  library_.performChanges(
      std::move(requests), std::move(album),
      [completion = std::move(completion)](bool success, std::vector<PhotoAsset> assets,
                                           std::optional<Error> error) {
        MainQueue::shared().async([completion, success, assets = std::move(assets), error] {
          if (completion) completion(success, assets, error);
        });
      });
}

// The service.

ShareService::ShareService(PhotoLibrary& library) : library_(library) {}

ShareService& ShareService::shared() {
  // Created on first use over the shared photo library, through the constructor's default
  // argument.
  static ShareService service;
  return service;
}

void ShareService::share(const ShareContent& content, UIViewController& presenter,
                         const Rect& sourceRect, ShareCompletion completion) {
  (void)sourceRect;  // the sheet is never a popover on this desktop
  ShareActivityProvider::share(content, presenter, std::move(completion));
}

void ShareService::shareFromTop(const ShareContent& content, const Rect& sourceRect,
                                ShareCompletion completion, UIApplication& application) {
  auto top = topViewController(application);
  if (!top) {
    softAssertionFailure("no application root view controller to share from");
    return;
  }
  share(content, *top, sourceRect, std::move(completion));
}

ShareMessagesProvider& ShareService::messagesProvider() {
  // Made on the first request and kept, so a completion stored by one send is replaced by the
  // next.
  if (!messagesProvider_) messagesProvider_ = std::make_unique<ShareMessagesProvider>();
  return *messagesProvider_;
}

void ShareService::sendMessage(const ShareContent& content, UIViewController& presenter,
                               std::function<void(bool)> completion) {
  messagesProvider().send(content, presenter, std::move(completion));
}

void ShareService::saveToPhotos(const ShareContent& content,
                                SharePhotosProvider::Completion completion) {
  // A temporary provider for each save; the album step is skipped entirely.
  SharePhotosProvider(library_).save(content, std::optional<PhotoAlbum>{}, std::move(completion));
}

void ShareService::saveToPhotos(const ShareContent& content, const std::string& albumTitle,
                                SharePhotosProvider::Completion completion) {
  // With a non-empty title, the album lookup or creation happens before the save.
  SharePhotosProvider(library_).save(content, albumTitle, std::move(completion));
}

}  // namespace tz
