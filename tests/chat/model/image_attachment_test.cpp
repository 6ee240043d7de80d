/*
 * Checks that ImageAttachment::make stores an image as a file in the attachment folder of the
 * documents directory, and that stored paths resolve against whatever data root is current. The
 * fixture points the data root at a fresh temporary folder before each test and removes it
 * afterwards, so every test starts without an attachment folder. Tests use the live Files, except
 * one that replaces writeData to inject a failure.
 */
#include "chat/model/image_attachment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/data_root.h"
#include "foundation/error.h"
#include "graphics/bitmap.h"
#include "utils/core/optional_helpers.h"

namespace tz {
namespace {

namespace fs = std::filesystem;

// Points the app's data folder at a fresh temporary folder for one test.
class ImageAttachmentFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tezmo-attachment-XXXXXX").string();
    // mkdtemp replaces the trailing X characters in place, so the buffer must be writable; it
    // returns the path of the folder it created.
    root_ = mkdtemp(pattern.data());
    setDataRootOverride(root_);
  }
  void TearDown() override {
    // Clears the override before deleting the folder, so later tests no longer see this root.
    setDataRootOverride(std::nullopt);
    fs::remove_all(root_);
  }
  fs::path attachmentFolder() const { return rootPath(Directory::documents) / "attachment"; }

  fs::path root_;
};

Image photo(int width, int height, double scale = 1) {
  return Image(Bitmap::make(width, height), scale);
}

TEST_F(ImageAttachmentFileTest, WritesThePngUnderANewIdInTheAttachmentFolder) {
  ASSERT_FALSE(fs::exists(attachmentFolder()));
  Image image = photo(40, 30, 2);
  Files files = Files::live();

  ImageAttachment first = ImageAttachment::make(image, files);
  ImageAttachment second = ImageAttachment::make(image, files);

  EXPECT_NE(first.id, second.id);
  EXPECT_TRUE(UUID::fromString(first.id).has_value());
  // A 40x30 pixel bitmap at scale 2 gives 20x15 points, while the decoded file below keeps all
  // 40x30 pixels.
  EXPECT_EQ(first.size, (Size{20, 15}));  // points, not pixels
  EXPECT_EQ(first.path, ImageAttachment::pathFor(first.id));
  for (const auto& attachment : {first, second}) {
    fs::path file = attachmentFolder() / attachment.id;
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    Image decoded = Image::decode(files.readData(attachment.path));
    EXPECT_EQ(decoded.size(), (Size{40, 30}));
    EXPECT_EQ(attachment.path.url().path(), file.string());
  }
}

TEST_F(ImageAttachmentFileTest, ImageWithoutBitmapThrowsAndWritesNothing) {
  try {
    ImageAttachment::make(Image(), Files::live());
    FAIL() << "no error";
  } catch (const OptionalTypeError& error) {
    EXPECT_EQ(error.kind(), OptionalTypeError::Case::unexpectedNil);
  }
  // The missing bitmap is caught before any write, so not even the folder is created.
  EXPECT_FALSE(fs::exists(attachmentFolder()));
}

TEST_F(ImageAttachmentFileTest, WriteErrorReachesTheCaller) {
  Files files = Files::live();
  Error failure = Error::described("Disk", 28, "No space left on device");
  // Only the write is replaced, and the caller must receive that same Error, compared by equality.
  files.writeData = [&](const Data&, const URLRepresantable&) { throw failure; };
  try {
    ImageAttachment::make(photo(2, 2), files);
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error, failure);
  }
}

TEST_F(ImageAttachmentFileTest, StoredPathsResolveAgainstTheCurrentDocumentsFolder) {
  auto attachment = Json::parse(R"({"id":"0F8E2B4C-6A1D-4E3F-9B7A-2C5D8E1F4A6B","size":[1,1],
      "path":{"file":"attachment/0F8E2B4C-6A1D-4E3F-9B7A-2C5D8E1F4A6B","directory":"documents"}})")
                        .get<ImageAttachment>();
  EXPECT_EQ(attachment.path.url().path(),
            (attachmentFolder() / "0F8E2B4C-6A1D-4E3F-9B7A-2C5D8E1F4A6B").string());
}

}  // namespace
}  // namespace tz
