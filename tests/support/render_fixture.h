#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "dispatch/main_queue.h"
#include "foundation/file_manager.h"
#include "graphics/image.h"
#include "graphics/text_measurer.h"
#include "misuse_channel.h"
#include "uikit/application.h"
#include "uikit/screen.h"

namespace tz::testing {

// A clean main queue, the default screen and the real (Qt) text measurer.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UIScreen::main().reset();
    UIApplication::shared().reset();
    setTextMeasurer(nullptr);
    clearRecordedMisuse();
  }
  void TearDown() override {
    MainQueue::shared().runUntilIdle();
    UIApplication::shared().reset();
    EXPECT_TRUE(noReportsIn(kRedrawCheckReports)) << "a window showed a stale picture";
    clearRecordedMisuse();
  }

  MainQueueTestScope queue_;
};

// The straight colour of the pixel under a point (in points) of an image.
inline Color colorAt(const Image& image, double x, double y) {
  const int px = static_cast<int>(std::floor(x * image.scale()));
  const int py = static_cast<int>(std::floor(y * image.scale()));
  return image.bitmap()->color(px, py);
}

inline ::testing::AssertionResult colorNear(const Color& actual, const Color& expected,
                                            double tolerance = 0.03) {
  const bool near = std::abs(actual.red() - expected.red()) <= tolerance &&
                    std::abs(actual.green() - expected.green()) <= tolerance &&
                    std::abs(actual.blue() - expected.blue()) <= tolerance &&
                    std::abs(actual.alpha() - expected.alpha()) <= tolerance;
  if (near) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got " << actual.hexString(true) << ", expected " << expected.hexString(true);
}

// How many pixels inside a rectangle (points) are darker than `threshold`
// and not transparent.
inline int darkPixels(const Image& image, const Rect& rect, double threshold = 0.5) {
  int count = 0;
  const double s = image.scale();
  for (int y = static_cast<int>(rect.minY() * s); y < static_cast<int>(rect.maxY() * s); ++y) {
    for (int x = static_cast<int>(rect.minX() * s); x < static_cast<int>(rect.maxX() * s); ++x) {
      const Color c = image.bitmap()->color(x, y);
      if (c.alpha() > 0.5 && (c.red() + c.green() + c.blue()) / 3 < threshold) ++count;
    }
  }
  return count;
}

// How many sampled points (one a point) of a rectangle are near `color`.
inline int pointsNear(const Image& image, const Rect& rect, const Color& color,
                      double tolerance = 0.08) {
  int count = 0;
  for (double y = rect.minY(); y < rect.maxY(); y += 1) {
    for (double x = rect.minX(); x < rect.maxX(); x += 1) {
      if (colorNear(colorAt(image, x, y), color, tolerance)) ++count;
    }
  }
  return count;
}

// How many pixels in a rectangle differ from the colour at its top-left
// corner by more than a little: what is drawn over the background.
inline int inkPixels(const Image& image, const Rect& rect) {
  const Color ground = colorAt(image, rect.minX(), rect.minY());
  const auto differs = [&ground](const Color& c) {
    return std::abs(c.red() - ground.red()) > 0.15 || std::abs(c.green() - ground.green()) > 0.15 ||
           std::abs(c.blue() - ground.blue()) > 0.15 || std::abs(c.alpha() - ground.alpha()) > 0.15;
  };
  int count = 0;
  for (double y = rect.minY(); y < rect.maxY(); y += 0.5) {
    for (double x = rect.minX(); x < rect.maxX(); x += 0.5) {
      if (differs(colorAt(image, x, y))) ++count;
    }
  }
  return count;
}

// How many sampled points (one a point) of a rectangle differ clearly between
// two pictures of the same size: what was drawn over, or taken away.
inline int pointsChanged(const Image& before, const Image& after, const Rect& rect,
                         double tolerance = 0.1) {
  int count = 0;
  for (double y = rect.minY(); y < rect.maxY(); y += 1) {
    for (double x = rect.minX(); x < rect.maxX(); x += 1) {
      if (!colorNear(colorAt(before, x, y), colorAt(after, x, y), tolerance)) ++count;
    }
  }
  return count;
}

// How many bands of rows (one every half point) of a rectangle hold points
// near `color`: the lines of text drawn there in that colour.
inline int inkBands(const Image& image, const Rect& rect, const Color& color,
                    double tolerance = 0.3) {
  int bands = 0;
  bool inBand = false;
  for (double y = rect.minY(); y < rect.maxY(); y += 0.5) {
    bool ink = false;
    for (double x = rect.minX(); x < rect.maxX() && !ink; x += 0.5)
      ink = colorNear(colorAt(image, x, y), color, tolerance);
    if (ink && !inBand) ++bands;
    inBand = ink;
  }
  return bands;
}

// A PNG snapshot at 2x, also written to $TEZMO_SNAPSHOT_DIR/`name` when set
// (to look at).
inline Image keep(const Data& png, const std::string& name) {
  if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR")) {
    FileManager::writeAtomically(std::filesystem::path(folder) / name, png);
  }
  return Image::decode(png, 2);
}

}  // namespace tz::testing
