#include "app/resources/symbol_weight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/resources/app_image_drawing.h"
#include "app/resources/icon_rendering.h"
#include "app/resources/image_assets.h"
#include "app/resources/resource_folder.h"
#include "foundation/file_manager.h"
#include "graphics/bitmap.h"

namespace tz {
namespace {

// The symbol at `weight`, drawn 22 points high at 2x in one tint.
Image drawn(const VectorIcon& symbol, FontWeight weight) {
  return renderIcon(symbolAtWeight(symbol, weight), Size{22, 22}, 2, IconPalette{});
}

// The covered area, in pixels: the alpha of every pixel summed.
double ink(const Image& image) {
  double sum = 0;
  const auto& bytes = image.bitmap()->bytes;
  for (std::size_t i = 3; i < bytes.size(); i += 4) sum += bytes[i] / 255.0;
  return sum;
}

std::vector<std::string> allSymbols() {
  std::vector<std::string> names;
  for (const auto& file :
       FileManager::contentsOfDirectory(appResourceFolder() / "icons" / "symbols")) {
    names.push_back(file.substr(0, file.size() - std::string(".json").size()));
  }
  return names;
}

// The area left clear within 9 points (of 24) of the symbol's centre, in
// pixels.
double clearNearCentre(const Image& image) {
  const Bitmap& bitmap = *image.bitmap();
  const double radius = 9.0 * bitmap.width / 24, centre = bitmap.width / 2.0;
  double clear = 0;
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
      if (dx * dx + dy * dy < radius * radius) clear += 1 - bitmap.pixel(x, y).a / 255.0;
    }
  }
  return clear;
}

bool hasCutOutLines(const VectorIcon& symbol) {
  for (const auto& layer : symbol.layers) {
    if (layer.knockout && !layer.stroke.isNone()) return true;
  }
  return false;
}

// Each heavier weight draws every symbol heavier: more ink, or, where lines
// are cut out of a filled circle, wider cuts.
TEST(SymbolWeightTest, HeavierWeightsDrawEverySymbolHeavier) {
  const std::vector<std::string> names = allSymbols();
  ASSERT_GT(names.size(), 20u);
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const VectorIcon symbol = *symbolImage(name);
    const Image regular = drawn(symbol, FontWeight::regular);
    EXPECT_EQ(regular.bitmap()->bytes,
              renderIcon(symbol, Size{22, 22}, 2, IconPalette{}).bitmap()->bytes)
        << "regular is the symbol as drawn";
    const bool cut = hasCutOutLines(symbol);
    double lighter = cut ? clearNearCentre(regular) : ink(regular);
    for (FontWeight weight : {FontWeight::medium, FontWeight::semibold, FontWeight::bold,
                              FontWeight::heavy, FontWeight::black}) {
      const Image image = drawn(symbol, weight);
      const double heavier = cut ? clearNearCentre(image) : ink(image);
      EXPECT_GT(heavier, lighter * 1.02) << static_cast<int>(weight);
      lighter = heavier;
    }
  }
}

TEST(SymbolWeightTest, LighterWeightsThinTheLines) {
  for (const char* name : {"doc.on.doc", "viewfinder", "ellipsis.message", "xmark"}) {
    SCOPED_TRACE(name);
    const VectorIcon symbol = *symbolImage(name);
    double heavier = ink(drawn(symbol, FontWeight::regular));
    for (FontWeight weight : {FontWeight::light, FontWeight::thin, FontWeight::ultraLight}) {
      const double lighter = ink(drawn(symbol, weight));
      EXPECT_LT(lighter, heavier * 0.95) << static_cast<int>(weight);
      heavier = lighter;
    }
  }
}

// The cut-outs of filled symbols stay open at the heaviest weight: the gear's
// hole and the three dots of the filled message.
TEST(SymbolWeightTest, CutOutsStayOpen) {
  struct Case {
    const char* name;
    std::vector<Point> holes;  // in the symbol's 24-point space
  };
  const Case cases[] = {
      {"gearshape.fill", {{12, 12}}},
      {"ellipsis.message.fill", {{7.5, 11}, {12, 11}, {16.5, 11}}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const Image image = drawn(*symbolImage(testCase.name), FontWeight::black);
    for (const Point& hole : testCase.holes) {
      const auto px = static_cast<int>(hole.x * 44 / 24);
      const auto py = static_cast<int>(hole.y * 44 / 24);
      EXPECT_EQ(image.bitmap()->pixel(px, py).a, 0) << hole.x << ", " << hole.y;
      EXPECT_EQ(image.bitmap()->pixel(px, py - 9).a, 255) << "filled around " << hole.x;
    }
  }
}

// The runs of cut-out pixels (nearly clear) along one row or column of a
// picture that solid pixels (nearly opaque) close on both sides: a run that
// only faintly shaded pixels part from the next is one with it.
int cutRuns(const Bitmap& bitmap, bool row, int at) {
  const int length = row ? bitmap.width : bitmap.height;
  enum class Seen { nothing, solid, cutAfterSolid } seen = Seen::nothing;
  int runs = 0;
  for (int i = 0; i < length; ++i) {
    const int alpha = row ? bitmap.pixel(i, at).a : bitmap.pixel(at, i).a;
    if (alpha > 200) {
      if (seen == Seen::cutAfterSolid) ++runs;
      seen = Seen::solid;
    } else if (alpha < 60 && seen == Seen::solid) {
      seen = Seen::cutAfterSolid;
    }
  }
  return runs;
}

// Lines cut out of a filled circle stay apart at the heaviest weight, drawn
// 32 points at 1x as the song screen's share button is: solid stays between
// the box's sides and the arrow's shaft, the shaft and the box's bottom, and
// the ends of the arrow's head and the box.
TEST(SymbolWeightTest, CutOutLinesStayApartAtTheHeaviestWeight) {
  struct Case {
    const char* name;
    bool row;   // a row at `at`, else a column
    double at;  // in the symbol's 24-point space
    int runs;
  };
  const Case cases[] = {
      {"square.and.arrow.up.circle.fill", true, 13, 3},     // side, shaft, side
      {"square.and.arrow.up.circle.fill", false, 12, 2},    // shaft, bottom
      {"square.and.arrow.up.circle.fill", false, 9.5, 2},   // a head's end, bottom
      {"square.and.arrow.up.circle.fill", false, 14.5, 2},  // the other end, bottom
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(std::string(testCase.name) + (testCase.row ? " row " : " column ") +
                 std::to_string(testCase.at));
    const Image image = renderIcon(symbolAtWeight(*symbolImage(testCase.name), FontWeight::black),
                                   Size{32, 32}, 1, IconPalette{});
    const auto at = static_cast<int>(testCase.at * 32 / 24);
    EXPECT_EQ(cutRuns(*image.bitmap(), testCase.row, at), testCase.runs);
  }
}

// The renderers' pictures: a symbol at the weight asked for, a catalogue
// image whatever the weight.
TEST(SymbolWeightTest, AppImagesDrawSymbolsAtTheWeightAskedFor) {
  auto request = [](const char* name, bool symbol, FontWeight weight) {
    return NamedImageRequest{name, symbol, Size{22, 22}, 2, Color::black(), weight};
  };
  const double regular = ink(*drawAppImage(request("chevron.right", true, FontWeight::regular)));
  EXPECT_GT(ink(*drawAppImage(request("chevron.right", true, FontWeight::black))), regular * 1.5);
  EXPECT_LT(ink(*drawAppImage(request("chevron.right", true, FontWeight::thin))), regular * 0.8);
  EXPECT_EQ(
      drawAppImage(request("tab-bar-blue-circle-blur", false, FontWeight::black))->bitmap()->bytes,
      drawAppImage(request("tab-bar-blue-circle-blur", false, FontWeight::regular))
          ->bitmap()
          ->bytes);
  EXPECT_FALSE(drawAppImage(request("no.such.symbol", true, FontWeight::bold)));
}

}  // namespace
}  // namespace tz
