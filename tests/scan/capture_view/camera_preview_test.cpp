/*
 * Checks that CameraPreview announces a change only when a shown frame differs in pixels, size or
 * scale, while still storing every frame it is shown.
 */
#include <gtest/gtest.h>

#include <memory>

#include "graphics/bitmap.h"
#include "scan/capture_view/camera_viewfinder_view.h"

namespace tz::testing {
namespace {

// Sets the first byte of each 4-byte pixel and makes it opaque; the other two colour bytes stay as
// Bitmap::make left them.
Image solidImage(int width, int height, std::uint8_t blue) {
  auto bitmap = Bitmap::make(width, height);
  for (std::size_t i = 0; i < bitmap->bytes.size(); i += 4) {
    bitmap->bytes[i] = blue;
    bitmap->bytes[i + 3] = 255;
  }
  return Image(bitmap);
}

// A still file source sends the same picture every 0.2 s: each one announced
// redrew the whole screen (the blurred viewfinder behind the song screens).
TEST(CameraPreviewTest, OnlyAFrameThatLooksDifferentIsAnnounced) {
  auto preview = CameraPreview::make(nullptr);
  int announced = 0;
  auto subscription = preview->objectWillChange().sink([&announced](Void) { ++announced; });
  struct Step {
    const char* name;
    Image frame;
    int announcedAfter;
  };
  // The last step reuses the previous bitmap at scale 2, so identical pixels at another scale
  // still count as a change.
  const Step steps[] = {
      {"the first frame", solidImage(8, 6, 200), 1},
      {"the same pixels in a new frame", solidImage(8, 6, 200), 1},
      {"other pixels", solidImage(8, 6, 10), 2},
      {"another size", solidImage(6, 8, 10), 3},
      {"the same pixels at another scale", Image(solidImage(6, 8, 10).bitmap(), 2), 4},
  };
  for (const Step& step : steps) {
    preview->show(step.frame);
    EXPECT_EQ(announced, step.announcedAfter) << step.name;
    // Even an unannounced frame is stored, as the width check shows.
    ASSERT_TRUE(preview->frame().has_value());
    EXPECT_EQ(preview->frame()->pixelWidth(), step.frame.pixelWidth()) << step.name;
  }
}

}  // namespace
}  // namespace tz::testing
