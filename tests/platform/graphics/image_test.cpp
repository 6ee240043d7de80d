/*
 * Checks how Image decodes, encodes and transforms small bitmaps built by the test_images helpers,
 * comparing pixels as 0xRRGGBB through colours(). An image carries a scale and an orientation next
 * to its stored bitmap: size() reports points after both are applied, while pixelWidth() and
 * pixelHeight() report the bitmap as stored. Byte-level helpers patch encoded data, putting an
 * orientation segment into a JPEG or a huge header into a PNG with its checksum redone, to reach
 * decoder paths that the encoders never produce.
 */
#include "graphics/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "foundation/error.h"
#include "test_images.h"

namespace tz {
namespace {

using testing_images::bitmapOf;
using testing_images::opaque;
using testing_images::solidBitmap;

// Four distinct colours, so each rotation or mirroring of a 2 x 2 bitmap yields a different
// sequence.
constexpr unsigned A = 0xFF0000, B = 0x00FF00, C = 0x0000FF, D = 0xFFFF00;

// The colours of an image's pixels, row by row, as 0xRRGGBB.
std::vector<unsigned> colours(const Image& image) {
  std::vector<unsigned> out;
  const Bitmap& b = *image.bitmap();
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      const PixelBGRA p = b.pixel(x, y);
      // Packed in the same layout as the constants above, so results compare directly with them.
      out.push_back((p.r << 16) | (p.g << 8) | p.b);
    }
  }
  return out;
}

// Puts an orientation tag into a JPEG, as a camera does.
std::vector<std::uint8_t> withExifOrientation(std::vector<std::uint8_t> jpeg, std::uint8_t value) {
  const std::vector<std::uint8_t> app1 = {0xFF, 0xE1, 0x00,  0x22, 'E',  'x',  'i',  'f',  0,
                                          0,    'M',  'M',   0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,
                                          0x00, 0x01, 0x01,  0x12, 0x00, 0x03, 0x00, 0x00, 0x00,
                                          0x01, 0x00, value, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  // Goes right after the two-byte start marker that the JPEG test checks, so it is the first
  // segment a reader meets.
  jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
  return jpeg;
}

TEST(ImageTest, BadDataGivesAClearErrorNeverACrash) {
  const std::vector<std::uint8_t> png = Image(solidBitmap(4, 4, A)).pngData();
  // Each input must be refused: no bytes, a few bytes, a real PNG cut after its first 24 bytes,
  // and plain text.
  const std::vector<std::vector<std::uint8_t>> bad = {
      {},
      {0x00, 0x01, 0x02},
      std::vector<std::uint8_t>(png.begin(), png.begin() + 24),  // header only
      {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
  };
  for (const auto& data : bad) {
    try {
      Image::decode(data);
      // ADD_FAILURE rather than FAIL, so the loop goes on to check decodeOrNil and the remaining
      // inputs.
      ADD_FAILURE() << "decoded " << data.size() << " bad bytes";
    } catch (const Error& e) {
      EXPECT_EQ(e.domain(), Image::kErrorDomain);
      EXPECT_EQ(e.code(), Image::decodeFailed);
      EXPECT_FALSE(e.localizedDescription().empty());
    }
    // The non-throwing variant must give an empty optional for the same inputs.
    EXPECT_FALSE(Image::decodeOrNil(data).has_value());
  }
}

// Bitwise CRC-32 of the kind PNG chunks carry; `0 - (crc & 1)` is all ones only when the low bit
// is set, so the polynomial is XORed in only then.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

TEST(ImageTest, DimensionsTooLargeToHoldAreRefused) {
  // A valid PNG whose header claims 60000 x 60000 pixels (14 GB of memory).
  std::vector<std::uint8_t> png = Image(solidBitmap(1, 1, A)).pngData();
  auto putWord = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  // The 8-byte signature, 4-byte length and 4-byte type come first: 8 + 4 + 4 = 16.
  putWord(16, 60000);  // IHDR data starts at byte 16: width, then height
  putWord(20, 60000);
  // 4 type bytes plus 13 IHDR data bytes give 17, and the CRC follows at 12 + 17 = 29; without it
  // the decoder would refuse the chunk for a bad checksum instead of for its size.
  putWord(29, crc32(png.data() + 12, 17));  // the chunk's CRC covers type and data
  try {
    Image::decode(png);
    ADD_FAILURE() << "decoded an image too large to hold";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), Image::decodeFailed);
  }
}

TEST(ImageTest, PngRoundTripKeepsEveryPixel) {
  auto bitmap = bitmapOf(2, 2, {A, B, C, D});
  bitmap->setPixel(1, 1, {0, 0, 0, 0});  // fully transparent
  // At scale 2 the 2 x 2 pixels make a 1 x 1 point image.
  const Image decoded = Image::decode(Image(bitmap).pngData(), 2);
  EXPECT_EQ(decoded.pixelWidth(), 2);
  EXPECT_EQ(decoded.scale(), 2);
  EXPECT_EQ(decoded.size(), (Size{1, 1}));
  // Comparing raw bytes checks that the transparent pixel is kept exactly, alpha included.
  EXPECT_EQ(decoded.bitmap()->bytes, bitmap->bytes);
}

TEST(ImageTest, JpegKeepsColoursCloselyAndReadsTheStoredOrientation) {
  // Colour 0x3366CC is compared channel by channel below, within 4 levels, as JPEG is lossy.
  const std::vector<std::uint8_t> jpeg = Image(solidBitmap(16, 8, 0x3366CC)).jpegData(0.9);
  ASSERT_GE(jpeg.size(), 4u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  const Image plain = Image::decode(jpeg);
  EXPECT_EQ(plain.orientation(), ImageOrientation::up);
  const PixelBGRA p = plain.bitmap()->pixel(8, 4);
  EXPECT_NEAR(p.r, 0x33, 4);
  EXPECT_NEAR(p.g, 0x66, 4);
  EXPECT_NEAR(p.b, 0xCC, 4);

  struct Case {
    std::uint8_t exif;
    ImageOrientation orientation;
  };
  const Case cases[] = {{3, ImageOrientation::down},
                        {6, ImageOrientation::right},
                        {8, ImageOrientation::left},
                        {2, ImageOrientation::upMirrored},
                        {5, ImageOrientation::leftMirrored}};
  for (const Case& c : cases) {
    const Image turned = Image::decode(withExifOrientation(jpeg, c.exif));
    EXPECT_EQ(turned.orientation(), c.orientation) << int(c.exif);
    // Orientation is only recorded, never applied to the stored pixels.
    EXPECT_EQ(turned.pixelWidth(), 16);  // the bitmap stays as stored
  }
  // Value 6 maps to right, which swaps the sides: 16 x 8 pixels at scale 1 give 8 x 16 points.
  EXPECT_EQ(Image::decode(withExifOrientation(jpeg, 6)).size(), (Size{8, 16}));
}

TEST(ImageTest, NormalizedTurnsEachOrientationUpright) {
  // Stored bitmap: A B / C D.
  struct Case {
    ImageOrientation orientation;
    std::vector<unsigned> upright;
  };
  // Each list is the upright result read row by row; for right, the stored A B / C D becomes C A /
  // D B.
  const Case cases[] = {
      {ImageOrientation::up, {A, B, C, D}},
      {ImageOrientation::upMirrored, {B, A, D, C}},
      {ImageOrientation::down, {D, C, B, A}},
      {ImageOrientation::downMirrored, {C, D, A, B}},
      {ImageOrientation::right, {C, A, D, B}},
      {ImageOrientation::left, {B, D, A, C}},
      {ImageOrientation::leftMirrored, {A, C, B, D}},
      {ImageOrientation::rightMirrored, {D, B, C, A}},
  };
  const auto bitmap = bitmapOf(2, 2, {A, B, C, D});
  for (const Case& c : cases) {
    // normalized() bakes the orientation into the pixels and resets it to up.
    const Image upright = Image(bitmap, 1, c.orientation).normalized();
    EXPECT_EQ(upright.orientation(), ImageOrientation::up);
    EXPECT_EQ(colours(upright), c.upright) << static_cast<int>(c.orientation);
  }
  // A wide bitmap turned on its side becomes tall, also in its encoded form.
  const Image side(solidBitmap(6, 2, A), 2, ImageOrientation::right);
  // 6 x 2 pixels turned on their side give 2 x 6, which at scale 2 is 1 x 3 points.
  EXPECT_EQ(side.size(), (Size{1, 3}));
  // The encoded PNG carries the upright pixels, so rereading it gives 2 x 6 with no orientation.
  const Image reread = Image::decode(side.pngData());
  EXPECT_EQ(reread.pixelWidth(), 2);
  EXPECT_EQ(reread.pixelHeight(), 6);
}

TEST(ImageTest, CroppingTheBitmap) {
  // The rect is in stored-bitmap pixels; scale 2 and orientation down do not affect it but must
  // carry over to the result. Rows are A B C / D A B.
  const Image image(bitmapOf(3, 2, {A, B, C, D, A, B}), 2, ImageOrientation::down);
  struct Case {
    Rect rect;
    std::optional<std::vector<unsigned>> expected;
  };
  // Rects are snapped outward and cut to the bitmap: 0.5..1.5 grows to 0..2 on each axis, giving A
  // B / D A; an infinite width cut to 3 keeps row 0 whole; NaN, null or disjoint rects give
  // nothing.
  const Case cases[] = {
      {{1, 0, 2, 1}, std::vector<unsigned>{B, C}},
      {{0.5, 0.5, 1, 1}, std::vector<unsigned>{A, B, D, A}},  // made integral
      {{2, 1, 10, 10}, std::vector<unsigned>{B}},             // cut to the bitmap
      {{-5, -5, 5, 5}, std::nullopt},                         // outside
      {Rect::null(), std::nullopt},
      {{std::nan(""), 0, 1, 1}, std::nullopt},
      {{0, 0, std::numeric_limits<double>::infinity(), 1}, std::vector<unsigned>{A, B, C}},
      {{0, 0, 1, std::nan("")}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto cropped = image.croppingBitmap(c.rect);
    // ASSERT stops before a missing result is dereferenced.
    ASSERT_EQ(cropped.has_value(), c.expected.has_value());
    if (!cropped) continue;
    EXPECT_EQ(colours(*cropped), *c.expected);
    EXPECT_EQ(cropped->scale(), 2);
    EXPECT_EQ(cropped->orientation(), ImageOrientation::down);
  }
}

TEST(ImageTest, ScalingToAPixelSize) {
  const Image image(solidBitmap(40, 20, C), 3);
  const auto scaled = image.scaledToPixelSize(10, 5);
  ASSERT_TRUE(scaled.has_value());
  EXPECT_EQ(scaled->pixelWidth(), 10);
  EXPECT_EQ(scaled->pixelHeight(), 5);
  EXPECT_EQ(scaled->scale(), 3);
  // The bitmap is a single colour, so any interior pixel must keep it exactly after scaling.
  EXPECT_EQ(scaled->bitmap()->pixel(5, 2), opaque(C));
  EXPECT_FALSE(image.scaledToPixelSize(0, 5).has_value());
  EXPECT_FALSE(image.scaledToPixelSize(-1, 5).has_value());
  // A 2^30 x 2^30 bitmap is too large to allocate, so it is refused rather than attempted.
  EXPECT_FALSE(image.scaledToPixelSize(1 << 30, 1 << 30).has_value());
  EXPECT_FALSE(Image().scaledToPixelSize(1, 1).has_value());
}

TEST(ImageTest, EmptyImageHasNoSizeAndCannotBeEncoded) {
  // A default-constructed Image has no bitmap.
  const Image empty;
  EXPECT_EQ(empty.size(), (Size{0, 0}));
  EXPECT_THROW(empty.pngData(), Error);
  EXPECT_THROW(empty.jpegData(0.5), Error);
  // A scale that is not a positive number is taken as 1.
  EXPECT_EQ(Image(solidBitmap(2, 2, A), 0).scale(), 1);
  EXPECT_EQ(Image(solidBitmap(2, 2, A), std::nan("")).scale(), 1);
}

}  // namespace
}  // namespace tz
