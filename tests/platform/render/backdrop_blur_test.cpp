// The reduced backdrop blur looks like the full-size blur it replaces, and a
// layer blur of a small drawing in a large layer is the whole-layer blur.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/path.h"
#include "render/detail/canvas.h"
#include "render/detail/qt_canvas.h"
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

// Pixels that differ between two pictures inside `rect`.
int differingPixels(const QImage& a, const QImage& b, const QRect& rect) {
  int differing = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
  }
  return differing;
}

// Bright noise everywhere except inside `keep`.
QImage spoiledOutside(const QImage& image, const QRect& keep) {
  QImage spoiled = image.copy();
  for (int y = 0; y < spoiled.height(); ++y) {
    for (int x = 0; x < spoiled.width(); ++x) {
      if (!keep.contains(x, y)) spoiled.setPixel(x, y, qRgb((x * 97) % 256, 255, (y * 53) % 256));
    }
  }
  return spoiled;
}

// A part of the blur, worked out alone, has the pixels of the whole blur
// there, reads nothing beyond its reach (noise there changes nothing) and
// reads no more than that reach (and a reduced block each way) around it.
// The area starts off the reduced picture's grid and its size is not a
// multiple of it.
TEST(BackdropBlurTest, APartOfTheBlurEqualsTheWholeBlurThereAndReadsOnlyItsReach) {
  const QRect area(13, 7, 397, 203);
  const QRect parts[] = {
      {13, 7, 397, 30},    // a band along the top edge
      {150, 95, 24, 17},   // a spot in the middle
      {40, 190, 60, 20},   // by the bottom edge
      {13, 60, 5, 140},    // a sliver on the left edge
      {300, 0, 200, 300},  // reaching out of the area
      {13, 7, 397, 203},   // the whole area
  };
  const QImage source = stripes(430, 240);
  for (const double radius : {8.0, 20.0, 40.0, 60.0, 90.0}) {
    const int reach = render_support::backdropBlurReach(radius);
    QImage whole = source.copy(area);
    render_support::backdropBlur(whole, radius);
    for (const QRect& part : parts) {
      SCOPED_TRACE(std::to_string(radius) + " at " + std::to_string(part.x()) + "," +
                   std::to_string(part.y()));
      const QRect wanted = part.intersected(area);
      const QRect reached = wanted.adjusted(-reach, -reach, reach, reach).intersected(area);
      QRect read;
      const QImage blurred = render_support::backdropBlurPart(spoiledOutside(source, reached), area,
                                                              part, radius, &read);
      ASSERT_EQ(blurred.size(), wanted.size());
      EXPECT_EQ(
          differingPixels(blurred, whole.copy(wanted.translated(-area.topLeft())), blurred.rect()),
          0);
      EXPECT_TRUE(area.contains(read));
      const int block = 4;  // the largest reduction
      EXPECT_TRUE(reached.adjusted(-block, -block, block, block).contains(read));
    }
  }
}

// A canvas redrawing a band of a frosted bar (at twice the points) blurs
// only around the band, and the band shows what a whole draw shows.
TEST(BackdropBlurTest, ACanvasBlursOnlyAroundWhatItRedraws) {
  const double ratio = 2;
  const Rect bar{0, 500, 390, 200};  // points
  const QRect barPixels(0, 1000, 780, 400);
  const QRect band(0, 1180, 780, 60);
  // Squares, so that the blur differs wherever it reads, both ways.
  QImage source(780, 1400, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < source.height(); ++y) {
    for (int x = 0; x < source.width(); ++x) {
      source.setPixel(x, y, (x / 9 + y / 7) % 2 ? qRgb(230, 40, 90) : qRgb(20, 200, 160));
    }
  }
  for (const double radius : {5.0, 20.0}) {
    SCOPED_TRACE(radius);
    QImage whole = source.copy();
    {
      render_support::QtCanvas canvas(whole, AffineTransform::scale(ratio, ratio));
      canvas.drawBackdropBlur(Path::rect(bar), radius);
    }
    const int reach = render_support::backdropBlurReach(radius * ratio);
    const QRect reached = band.adjusted(-reach, -reach, reach, reach).intersected(barPixels);
    QImage banded = spoiledOutside(source, reached);
    double read = 0;
    {
      render_support::QtCanvas canvas(banded, AffineTransform::scale(ratio, ratio), QRegion(band));
      canvas.drawBackdropBlur(Path::rect(bar), radius);
      read = canvas.backdropPixelsRead();
    }
    EXPECT_EQ(differingPixels(banded, whole, band), 0);
    EXPECT_GT(read, double(band.width()) * band.height());
    EXPECT_LT(read, double(band.width()) * (band.height() + 2 * reach + 8));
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
