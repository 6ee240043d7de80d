// The reduced backdrop blur looks like the full-size blur it replaces, and a
// layer blur of a small drawing in a large layer is the whole-layer blur.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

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

// A change to a few pixels alters the backdrop blur only within its reach,
// whatever the change's place against the reduced picture's grid.
TEST(BackdropBlurTest, AChangeAltersTheBlurOnlyWithinItsReach) {
  for (const double radius : {4.0, 10.0, 12.0, 20.0, 40.0, 60.0, 90.0}) {
    const int reach = render_support::backdropBlurReach(radius);
    for (const int shift : {0, 1, 2, 3}) {
      SCOPED_TRACE(std::to_string(radius) + " shifted " + std::to_string(shift));
      const QImage source = stripes(420, 300);
      QImage changed = source.copy();
      const QRect spot(200 + shift, 140 + shift, 5, 3);
      for (int y = spot.top(); y <= spot.bottom(); ++y) {
        for (int x = spot.left(); x <= spot.right(); ++x) changed.setPixel(x, y, qRgb(0, 255, 0));
      }
      QImage before = source.copy();
      render_support::backdropBlur(before, radius);
      render_support::backdropBlur(changed, radius);
      const QRect within = spot.adjusted(-reach, -reach, reach, reach);
      int outside = 0;
      int altered = 0;
      for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
          if (before.pixel(x, y) == changed.pixel(x, y)) continue;
          ++altered;
          outside += !within.contains(x, y);
        }
      }
      EXPECT_EQ(outside, 0);
      EXPECT_GT(altered, spot.width() * spot.height());  // the change did spread
    }
  }
}

// A glow in a large transparent layer: blurring only around what is drawn
// gives exactly the pixels of blurring the whole layer (forced here by one
// faint pixel in the far corner, too far away to reach the glow).
TEST(LayerBlurTest, BlurringAroundTheDrawingEqualsBlurringTheWholeLayer) {
  for (const double radius : {3.0, 40.0, 120.0}) {
    SCOPED_TRACE(radius);
    QImage glow(900, 1200, QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    for (int y = 500; y < 560; ++y) {
      for (int x = 300; x < 420; ++x) glow.setPixel(x, y, qRgba(40, 90, 220, 255));
    }
    QImage whole = glow.copy();
    whole.setPixel(899, 1199, qRgba(1, 1, 1, 1));
    render_support::blur(glow, radius);
    render_support::blur(whole, radius);
    int differing = 0;
    int reached = 0;
    for (int y = 0; y < 900; ++y) {
      for (int x = 0; x < 600; ++x) {
        differing += glow.pixel(x, y) != whole.pixel(x, y);
        reached += qAlpha(glow.pixel(x, y)) > 0;
      }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(reached, 120 * 60);  // the blur did spread the glow
  }
}

}  // namespace
}  // namespace tz::testing
