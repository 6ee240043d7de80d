/*
 * Tests loadPickedImage on JPEG files written with QImageWriter. The checks cover the error
 * domain, codes and messages for a missing, empty, non-image and truncated file, and show that a
 * stored orientation is turned into the pixels, leaving orientation up. A large JPEG must be
 * shrunk to a pixel limit while QImageReader's allocation limit is too small for a full decode.
 */
#include "media/picked_image.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include "media/media_error.h"
#include "temporary_folder.h"

namespace tz {
namespace {

// Writes a JPEG of the given size, optionally marked as turned.
std::filesystem::path writeJpeg(const std::filesystem::path& file, int width, int height,
                                QImageIOHandler::Transformations turn = {},
                                QImage::Format format = QImage::Format_RGB888) {
  // A flat grey fill at quality 40 keeps even the huge file small. The transformation is stored in
  // the file as its orientation.
  QImage image(width, height, format);
  image.fill(Qt::gray);
  QImageWriter writer(QString::fromStdString(file.string()), "jpeg");
  writer.setQuality(40);
  writer.setTransformation(turn);
  // EXPECT rather than ASSERT, because this helper returns a value.
  EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
  return file;
}

TEST(PickedImageTest, BadFilesGiveAClearError) {
  testing::TemporaryFolder folder;
  const auto full = writeJpeg(folder / "full.jpg", 64, 48);
  // The whole JPEG as bytes; the cut case keeps its first third.
  std::string jpeg = testing::readText(full);
  struct Case {
    std::string name;
    std::optional<std::string> contents;  // nothing: no file
    MediaError::Code code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"missing.jpg", std::nullopt, MediaError::unreadableFile,
       "The file \"missing.jpg\" was not found."},
      {"empty.png", "", MediaError::emptyFile, "The file \"empty.png\" is empty."},
      {"notes.jpg", "shopping list: milk, bread", MediaError::notAnImage,
       "The file \"notes.jpg\" is not an image."},
      {"cut.jpg", jpeg.substr(0, jpeg.size() / 3), MediaError::notAnImage, ""},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // With no contents, no file is written, which gives the missing case.
    if (testCase.contents) folder.write(testCase.name, *testCase.contents);
    try {
      const Image image = loadPickedImage(folder / testCase.name);
      // A cut JPEG may still decode (the missing rows are grey); it is then whole-sized.
      EXPECT_EQ(testCase.name, "cut.jpg");
      EXPECT_EQ(image.pixelWidth(), 64);
    } catch (const Error& error) {
      EXPECT_EQ(error.domain(), MediaError::kDomain);
      EXPECT_EQ(error.code(), testCase.code);
      // An empty message means only the code is checked, as a cut file's message is not fixed.
      if (!testCase.message.empty()) {
        EXPECT_EQ(error.localizedDescription(), testCase.message);
      }
    }
  }
}

TEST(PickedImageTest, TheStoredOrientationIsApplied) {
  testing::TemporaryFolder folder;
  struct Case {
    QImageIOHandler::Transformations turn;
    int width;
    int height;
  };
  // A 40 by 20 image turned 90 or 270 degrees must come back 20 by 40; 180 keeps the size.
  for (const Case& testCase : {Case{QImageIOHandler::TransformationNone, 40, 20},
                               Case{QImageIOHandler::TransformationRotate90, 20, 40},
                               Case{QImageIOHandler::TransformationRotate180, 40, 20},
                               Case{QImageIOHandler::TransformationRotate270, 20, 40}}) {
    SCOPED_TRACE(static_cast<int>(testCase.turn));
    const Image image = loadPickedImage(writeJpeg(folder / "turned.jpg", 40, 20, testCase.turn));
    EXPECT_EQ(image.pixelWidth(), testCase.width);
    EXPECT_EQ(image.pixelHeight(), testCase.height);
    EXPECT_EQ(image.orientation(), ImageOrientation::up);
  }
}

TEST(PickedImageTest, AFiftyMegapixelJpegIsDecodedSmallWithinAMemoryBound) {
  testing::TemporaryFolder folder;
  const auto file = writeJpeg(folder / "huge.jpg", 8660, 5774, {}, QImage::Format_Grayscale8);
  // A full decode would need 8660 x 5774 x 4 bytes (200 MB); allow 100 MB.
  const int previous = QImageReader::allocationLimit();
  // The limit is in megabytes, so a 100 MB cap rules out a full 200 MB decode.
  QImageReader::setAllocationLimit(100);
  std::optional<Image> image;
  // The full image is 8660 x 5774 = 50,002,840 pixels. Fitting 12 million means a scale of about
  // 0.49 per side, keeping the 1.4998 aspect ratio.
  EXPECT_NO_THROW(image = loadPickedImage(file, {.maxPixels = 12'000'000}));
  // Restored before the ASSERT below, so a failure cannot leave the smaller limit for later tests.
  QImageReader::setAllocationLimit(previous);
  ASSERT_TRUE(image);
  const double pixels = static_cast<double>(image->pixelWidth()) * image->pixelHeight();
  EXPECT_LE(pixels, 12'000'000);
  EXPECT_GE(pixels, 11'000'000);
  EXPECT_NEAR(static_cast<double>(image->pixelWidth()) / image->pixelHeight(), 8660.0 / 5774.0,
              0.01);
}

}  // namespace
}  // namespace tz
