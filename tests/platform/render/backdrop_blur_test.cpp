// The reduced backdrop blur looks like the full-size blur it replaces.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "render/detail/canvas.h"
#include "render_fixture.h"

namespace tz::testing {
namespace {

// Sharp stripes and a diagonal edge, the hardest case for a reduced picture.
QImage stripes(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool band = (x / 9) % 2 == 0;
      const bool below = y > x / 3;
      image.setPixel(x, y, qRgb(band ? 230 : 20, below ? 200 : 40, (x * 255) / width));
    }
  }
  return image;
}

TEST(BackdropBlurTest, TheReducedBlurStaysCloseToTheFullSizeOne) {
  for (const double radius : {12.0, 30.0, 60.0, 90.0}) {
    SCOPED_TRACE(radius);
    const QImage source = stripes(600, 240);
    QImage reduced = source.copy();
    QImage full = source.copy();
    render_support::backdropBlur(reduced, radius);
    render_support::blur(full, radius);
    ASSERT_EQ(reduced.size(), full.size());
    double total = 0;
    int worst = 0;
    for (int y = 0; y < full.height(); ++y) {
      const QRgb* a = reinterpret_cast<const QRgb*>(reduced.constScanLine(y));
      const QRgb* b = reinterpret_cast<const QRgb*>(full.constScanLine(y));
      for (int x = 0; x < full.width(); ++x) {
        for (int shift : {0, 8, 16, 24}) {
          const int difference =
              std::abs(int((a[x] >> shift) & 0xFF) - int((b[x] >> shift) & 0xFF));
          total += difference;
          worst = std::max(worst, difference);
        }
      }
    }
    const double mean = total / (4.0 * full.width() * full.height());
    EXPECT_LT(mean, 2.0);
    EXPECT_LT(worst, 24);
    if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR"); folder && radius == 60.0) {
      reduced.save(QString::fromStdString(
          (std::filesystem::path(folder) / "backdrop_blur_reduced.png").string()));
      full.save(QString::fromStdString(
          (std::filesystem::path(folder) / "backdrop_blur_full.png").string()));
    }
  }
}

}  // namespace
}  // namespace tz::testing
