/*
 * Exercises ShareService and its helpers against the desktop share sheet. The tests cover building
 * activity items from ShareContent, choosing which activities the sheet offers, performing copy
 * and save through a presented sheet, naming message attachments, saving into photo library albums
 * and presenting from the topmost controller. The fixture gives every test a key window with a
 * plain root controller, and it sends saved files into a temporary folder. Presentations and
 * dismissals finish on the virtual main queue, so tests call settle between acting and checking.
 */
#include "app/sharing/share_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/main_queue.h"
#include "foundation/file_manager.h"
#include "graphics/bitmap.h"
#include "graphics/text_measurer.h"
#include "temporary_folder.h"
#include "uikit/application.h"
#include "uikit/pasteboard.h"
#include "uikit/window.h"
#include "uikit/window_scene.h"
#include "utils/core/recording_error_tracker.h"

namespace tz {
namespace {

using testing::TemporaryFolder;

// Builds a bitmap-backed image with every byte set to 0xC0, so it has real pixels to encode. It is
// 4 x 3 by default.
Image smallImage(int width = 4, int height = 3) {
  auto bitmap = Bitmap::make(width, height);
  for (auto& byte : bitmap->bytes) byte = 0xC0;
  return Image(std::shared_ptr<const Bitmap>(bitmap));
}

// Maps each ActivityItem by its variant index through a fixed table. The table assumes the
// alternatives run text, data, url, image, so index 2 is a URL.
std::vector<std::string> kinds(const std::vector<ActivityItem>& items) {
  std::vector<std::string> names;
  for (const auto& item : items) {
    const char* kinds[] = {"text", "data", "url", "image"};
    names.push_back(kinds[item.index()]);
  }
  return names;
}

URL fileURL(const std::filesystem::path& path) { return URL::fileURLWithPath(path.string()); }

class ShareServiceTest : public ::testing::Test {
 protected:
  // Fixed text measures and a freshly reset application keep layout repeatable. The chooser turns
  // a suggested name such as photo.png into saved-photo.png inside the temporary folder.
  void SetUp() override {
    setTextMeasurer(std::make_shared<FixedTextMeasurer>());
    UIApplication::shared().reset();
    root_ = std::make_shared<UIViewController>();
    window_ = std::make_shared<UIWindow>();
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
    UIActivityViewController::setSaveLocationChooser(
        [this](const std::string& name) { return folder_.path() / ("saved-" + name); });
    UIActivityViewController::setMail(std::make_shared<DesktopMail>("tezmo-no-such-mailer"));
  }
  // Settles first so that pending dismissals end while the fixture's hooks are still installed. It
  // then puts back a null chooser, a default DesktopMail, a reset application and no text
  // measurer.
  void TearDown() override {
    settle();
    UIActivityViewController::setSaveLocationChooser(nullptr);
    UIActivityViewController::setMail(std::make_shared<DesktopMail>());
    UIApplication::shared().reset();
    setTextMeasurer(nullptr);
  }

  // Lets presentations and dismissals run to their end on the clock.
  static void settle() {
    MainQueue::shared().runUntilIdle();
    // Advancing the virtual clock by one lets timed work, such as the end of an animated
    // presentation, fire after the already queued work has drained.
    MainQueue::shared().advance(1);
  }

  // Returns null when nothing is presented or when the presented controller is not an activity
  // controller.
  std::shared_ptr<UIActivityViewController> presentedSheet() const {
    return std::dynamic_pointer_cast<UIActivityViewController>(root_->presentedViewController());
  }

  // Members are built in declaration order. The queue scope comes first, then the folder, whose
  // path the library needs, and then the service, which needs the library.
  MainQueueTestScope queue_;
  TemporaryFolder folder_;
  PhotoLibrary library_{folder_.path() / "Pictures"};
  ShareService service_{library_};
  std::shared_ptr<UIViewController> root_;
  std::shared_ptr<UIWindow> window_;
};

TEST_F(ShareServiceTest, ActivityItemsFollowTheItemThenTheCaption) {
  auto a = folder_.write("a.png", "x"), b = folder_.write("b.mp4", "y"),
       c = folder_.write("c.pdf", "z");
  struct Case {
    ShareContent content;
    std::vector<std::string> kinds;
  };
  const Case cases[] = {
      {{ShareItem::text("hello"), "caption", std::nullopt}, {"text", "text"}},
      {{ShareItem::text("hello"), std::nullopt, std::nullopt}, {"text"}},
      {{ShareItem::files({{fileURL(a), UTType::png()},
                          {fileURL(b), UTType::mpeg4Movie()},
                          {fileURL(c), UTType::pdf()}}),
        "caption", std::nullopt},
       {"url", "url", "url", "text"}},
      {{ShareItem::data({1, 2, 3}, UTType::pdf()), std::nullopt, std::nullopt}, {"data"}},
      {{ShareItem::image(smallImage(), ShareImageCompression::png()), std::nullopt, std::nullopt},
       {"data"}},
      // An image the encoder cannot turn into bytes is shared as the image.
      {{ShareItem::image(Image(), ShareImageCompression::jpg(0.8)), std::nullopt, std::nullopt},
       {"image"}},
  };
  for (const auto& c : cases) {
    // The shared item's parts come first and the caption comes last. Three files give three URLs
    // and then one text.
    auto items = ShareActivityProvider::activityItems(c.content);
    EXPECT_EQ(kinds(items), c.kinds);
    if (c.content.caption) {
      EXPECT_EQ(std::get<std::string>(items.back()), "caption");
    }
  }
  // Case 2 is run again to confirm that the URLs keep the order of the files, not only their
  // kinds.
  auto files = ShareActivityProvider::activityItems(cases[2].content);
  EXPECT_EQ(std::get<URL>(files[0]), fileURL(a));
  EXPECT_EQ(std::get<URL>(files[2]), fileURL(c));
}

TEST_F(ShareServiceTest, TheSheetOffersWhatTheDesktopCanDoPerItem) {
  auto picture = folder_.write("picture.png", "not really a png");
  struct Case {
    std::vector<ActivityItem> items;
    std::vector<std::string> activities;
  };
  const std::string copy = UIActivityType::copyToPasteboard, save = UIActivityType::saveToFile,
                    open = UIActivityType::openWithDefaultApp;
  // Copy is offered only when one item can go on the pasteboard, so two file URLs offer copy
  // alone. Bytes that are not a picture lose copy, and a web URL can only be copied.
  const Case cases[] = {
      {{std::string("text"), std::string("caption")}, {copy, save}},
      {{fileURL(picture)}, {copy, save, open}},
      {{fileURL(picture), fileURL(picture)}, {copy}},
      {{Data{1, 2, 3}}, {save, open}},  // bytes that are no picture cannot be copied
      {{smallImage()}, {copy, save, open}},
      {{*URL::parse("https://example.com/song")}, {copy}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UIActivityViewController(c.items).availableActivities(), c.activities);
  }
}

TEST_F(ShareServiceTest, CopyAndSaveDoTheirJobAndReportTheActivity) {
  std::vector<std::pair<std::optional<std::string>, bool>> reports;
  auto record = [&](std::optional<std::string> type, bool completed) {
    reports.emplace_back(type, completed);
  };
  service_.share({ShareItem::text("The answer is 42."), std::nullopt, "Subject"}, *root_,
                 Rect::zero(), record);
  auto sheet = presentedSheet();
  ASSERT_TRUE(sheet);
  // The third ShareContent field reaches the sheet as its subject value.
  EXPECT_EQ(sheet->value("subject"), "Subject");
  EXPECT_TRUE(sheet->perform(UIActivityType::copyToPasteboard));
  EXPECT_FALSE(sheet->perform(UIActivityType::copyToPasteboard));  // finished
  settle();
  EXPECT_EQ(UIPasteboard::general().string(), "The answer is 42.");
  EXPECT_EQ(root_->presentedViewController(), nullptr);

  // Saving goes through the chooser installed in SetUp, so photo.png arrives as saved-photo.png
  // with its bytes unchanged.
  auto file = folder_.write("photo.png", "PNG bytes");
  service_.share({ShareItem::file(fileURL(file), UTType::png()), std::nullopt, std::nullopt},
                 *root_, Rect::zero(), record);
  settle();
  ASSERT_TRUE(presentedSheet());
  EXPECT_TRUE(presentedSheet()->perform(UIActivityType::saveToFile));
  settle();
  std::ifstream saved(folder_.path() / "saved-photo.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "PNG bytes");

  service_.share({ShareItem::text("x"), std::nullopt, std::nullopt}, *root_, Rect::zero(), record);
  settle();
  // Cancelling reports no activity type and false.
  presentedSheet()->cancel();
  settle();
  using Reports = std::vector<std::pair<std::optional<std::string>, bool>>;
  // Each share reports once, in the order shared: two completed activities, then the cancel.
  EXPECT_EQ(reports, (Reports{{UIActivityType::copyToPasteboard, true},
                              {UIActivityType::saveToFile, true},
                              {std::nullopt, false}}));
}

TEST_F(ShareServiceTest, MessagesCannotBeSentHereSoNothingIsPresented) {
  std::vector<bool> results;
  // sendMessage calls back once with false and presents nothing, because messages cannot be sent
  // here.
  service_.sendMessage({ShareItem::text("hi"), "caption", std::nullopt}, *root_,
                       [&](bool sent) { results.push_back(sent); });
  settle();
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(root_->presentedViewController(), nullptr);

  using Names = std::vector<std::pair<std::string, std::string>>;
  // Attachment names follow the type. A known type gives its extension and identifier, an unknown
  // identifier falls back to file.data, and images are named by their compression together with a
  // MIME type.
  EXPECT_EQ(ShareMessagesProvider::attachmentNames(
                {ShareItem::data({1}, UTType::pdf()), std::nullopt, std::nullopt}),
            (Names{{"file.pdf", "com.adobe.pdf"}}));
  EXPECT_EQ(ShareMessagesProvider::attachmentNames(
                {ShareItem::data({1}, UTType("com.example.unknown")), std::nullopt, std::nullopt}),
            (Names{{"file.data", "com.example.unknown"}}));
  EXPECT_EQ(ShareMessagesProvider::attachmentNames(
                {ShareItem::image(smallImage(), ShareImageCompression::png()), {}, {}}),
            (Names{{"image.png", "image/png"}}));
  EXPECT_EQ(ShareMessagesProvider::attachmentNames(
                {ShareItem::image(smallImage(), ShareImageCompression::jpg(0.5)), {}, {}}),
            (Names{{"image.jpeg", "image/jpeg"}}));
}

TEST_F(ShareServiceTest, PhotosGoIntoTheirAlbumMadeOnceAndNonPicturesSaveNothing) {
  struct Result {
    bool success = false;
    std::vector<PhotoAsset> assets;
    std::optional<Error> error;
  };
  // Saves with or without an album, then polls the library up to 50 times until the completion
  // reports success or an error. If it times out, the result keeps its default: failure with no
  // error.
  auto save = [&](const ShareContent& content, std::optional<std::string> album) {
    Result result;
    auto completion = [&](bool success, std::vector<PhotoAsset> assets, std::optional<Error> e) {
      result = {success, std::move(assets), std::move(e)};
    };
    if (album) {
      service_.saveToPhotos(content, *album, completion);
    } else {
      service_.saveToPhotos(content, completion);
    }
    for (int turn = 0; turn < 50 && !result.success && !result.error; ++turn) {
      library_.waitForChanges();
      settle();
    }
    return result;
  };
  auto first = save({ShareItem::image(smallImage(), ShareImageCompression::png()), {}, {}},
                    std::string("Tezmo"));
  ASSERT_TRUE(first.success);
  ASSERT_EQ(first.assets.size(), 1u);
  // An asset saved into an album gets an identifier that starts with the album name and a slash,
  // and its file decodes as an image.
  EXPECT_EQ(first.assets[0].localIdentifier.rfind("Tezmo/", 0), 0u);
  EXPECT_TRUE(Image::decodeOrNil(*FileManager::contents(first.assets[0].file)));

  // Writes a real PNG, encoded from smallImage, so that the file is a picture by its content.
  auto picture = folder_.write(
      "in.png", std::string(reinterpret_cast<const char*>(smallImage().pngData().data()),
                            smallImage().pngData().size()));
  auto movie = folder_.write("in.mp4", "movie");
  auto pdf = folder_.write("in.pdf", "pdf");
  auto second = save({ShareItem::files({{fileURL(picture), UTType::png()},
                                        {fileURL(movie), UTType::mpeg4Movie()},
                                        {fileURL(pdf), UTType::pdf()}}),
                      {},
                      {}},
                     std::string("Tezmo"));
  ASSERT_TRUE(second.success);
  ASSERT_EQ(second.assets.size(), 2u);  // the PDF is neither picture nor video
  EXPECT_EQ(second.assets[1].file.extension(), ".mp4");
  // Saving twice into Tezmo still leaves a single album. fetchAssets resolves only the in-library
  // identifier and drops "../escape" and "/etc/passwd".
  EXPECT_EQ(library_.fetchAlbums("Tezmo").size(), 1u);
  EXPECT_EQ(
      library_.fetchAssets({first.assets[0].localIdentifier, "../escape", "/etc/passwd"}).size(),
      1u);

  // An empty album name saves the asset loose, so its identifier has no slash.
  auto loose =
      save({ShareItem::image(smallImage(), ShareImageCompression::png()), {}, {}}, std::string());
  ASSERT_TRUE(loose.success);
  EXPECT_EQ(loose.assets[0].localIdentifier.find('/'), std::string::npos);

  // Text, a PDF file and two bytes labeled PNG each fail with an error and produce no assets.
  for (const auto& content : {ShareContent{ShareItem::text("words"), {}, {}},
                              ShareContent{ShareItem::file(fileURL(pdf), UTType::pdf()), {}, {}},
                              ShareContent{ShareItem::data({1, 2}, UTType::png()), {}, {}}}) {
    auto nothing = save(content, std::nullopt);
    EXPECT_FALSE(nothing.success);
    EXPECT_TRUE(nothing.assets.empty());
    EXPECT_TRUE(nothing.error.has_value());
  }
  auto refused = save({ShareItem::image(smallImage(), ShareImageCompression::png()), {}, {}},
                      std::string("../outside"));
  EXPECT_TRUE(refused.success);  // an album that cannot be made: saved in no album
  // An album name that climbs out of the library creates no folder beside it.
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "outside"));
}

TEST_F(ShareServiceTest, SharingFromTheTopPresentsOverTheTopControllerOrReports) {
  // Collects reported errors. The count becomes one after the failed attempt and stays at one
  // after the successful share.
  ScopedRecordingTracker tracker;
  std::vector<std::optional<std::string>> reports;
  auto record = [&](std::optional<std::string> type, bool) { reports.push_back(type); };
  // No active window scene: nothing is shown and the completion never runs.
  service_.shareFromTop({ShareItem::text("x"), {}, {}}, Rect::zero(), record,
                        UIApplication::shared());
  settle();
  EXPECT_EQ(tracker.errors().size(), 1u);
  EXPECT_EQ(root_->presentedViewController(), nullptr);

  // Once an active foreground scene holds the key window, sharing presents over the topmost
  // controller, here sheet rather than root_.
  auto scene = std::make_shared<UIWindowScene>();
  scene->setActivationState(UISceneActivationState::foregroundActive);
  UIApplication::shared().connect(scene);
  window_->setWindowScene(scene);
  window_->makeKeyAndVisible();
  auto sheet = std::make_shared<UIViewController>();
  root_->present(sheet, false);
  settle();
  service_.shareFromTop({ShareItem::text("x"), {}, {}}, Rect::zero(), record,
                        UIApplication::shared());
  settle();
  auto shown =
      std::dynamic_pointer_cast<UIActivityViewController>(sheet->presentedViewController());
  ASSERT_TRUE(shown);
  shown->cancel();
  settle();
  // Only the second share reports, with nullopt from its cancel. The first attempt never called
  // the completion.
  EXPECT_EQ(reports, std::vector<std::optional<std::string>>{std::nullopt});
  EXPECT_EQ(tracker.errors().size(), 1u);
}

}  // namespace
}  // namespace tz
