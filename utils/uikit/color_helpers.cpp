/*
 * Converts colours to and from hex text, decimal component text and packed 32-bit pixels, and
 * derives brightness, similarity, blends, opacity-adjusted colours and colour images. The
 * anonymous helpers feed the parsers and formatters: trimming, UTF-8 aware counting and hex
 * scanning serve colorWithHex, trimming serves colorWithComponents, and decimal formats
 * rgbaDescription. Components are doubles, turned into bytes by multiplying by 255 and truncating.
 */
#include "utils/uikit/color_helpers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/decimal_number.h"
#include "graphics/image_renderer.h"
#include "graphics/path.h"
#include "uikit/screen.h"
#include "utils/core/soft_assertion.h"

namespace tz {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string trimmed(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Characters, counting each UTF-8 sequence once.
std::size_t characterCount(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char c : text) {
    // Continuation bytes (10xxxxxx) are skipped, so a multi-byte character counts once.
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads hex digits from the start (an "0x" prefix allowed) up to the first
// other character; 0 when none.
std::uint64_t scanHex(const std::string& text) {
  std::size_t i = 0;
  // The prefix is skipped only when a digit follows it; for "0xZ" the loop reads the leading 0,
  // stops at 'x' and gives 0.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
      hexDigit(text[2]) >= 0) {
    i = 2;
  }
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    int digit = hexDigit(text[i]);
    if (digit < 0) break;
    // Each digit shifts in four bits; beyond 16 digits the oldest ones fall off the top.
    value = (value << 4) | static_cast<std::uint64_t>(digit);
  }
  return value;
}

std::string decimal(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // to_chars writes the shortest round-trip form, so 1.0 comes out as "1"; ".0" is appended to
  // keep it decimal-looking, while "1e+20", "inf" and "nan" are left as they are.
  if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// Truncates: 0.5 gives 127, 1 gives 255.
int byte(double component) { return static_cast<int>(component * 255); }

}  // namespace

RGBA rgba(const Color& color) { return {color.red(), color.green(), color.blue(), color.alpha()}; }

HSBA hsba(const Color& color) { return color.hsba(); }

double brightness(const Color& color) {
  return (color.red() * 299 + color.green() * 587 + color.blue() * 114) / 1000;
}

bool isLight(const Color& color) { return brightness(color) > 0.5; }

std::string hexString(const Color& color) {
  char buffer[16];
  if (color.alpha() >= 1) {
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", byte(color.red()), byte(color.green()),
                  byte(color.blue()));
  } else {
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X%02X", byte(color.red()), byte(color.green()),
                  byte(color.blue()), byte(color.alpha()));
  }
  return buffer;
}

std::string rgbaDescription(const Color& color) {
  return decimal(color.red()) + " " + decimal(color.green()) + " " + decimal(color.blue()) + " " +
         decimal(color.alpha());
}

std::optional<Color> colorWithHex(const std::string& text) {
  std::string hex = trimmed(text);
  for (char& c : hex) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (!hex.empty() && hex.front() == '#') hex.erase(0, 1);
  std::uint64_t value = scanHex(hex);
  auto component = [value](int shift) {
    return static_cast<double>((value >> shift) & 0xFF) / 255;
  };
  // The count is of the whole trimmed text without "#", not only of the digits scanned. For
  // "#FF8800" the text becomes "FF8800", six characters, and red is ((value >> 16) & 0xFF) / 255,
  // that is 1.
  switch (characterCount(hex)) {
    case 8:
      return Color(component(24), component(16), component(8), component(0));
    case 6:
      return Color(component(16), component(8), component(0), 1);
    default:
      softAssertionFailure("incorrect hex format");
      return std::nullopt;
  }
}

std::optional<Color> colorWithComponents(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  // With no separator the whole text is one part, so it yields one number and no colour.
  if (separator.empty()) {
    parts.push_back(text);
  } else {
    std::size_t start = 0;
    while (true) {
      std::size_t found = text.find(separator, start);
      if (found == std::string::npos) {
        parts.push_back(text.substr(start));
        break;
      }
      parts.push_back(text.substr(start, found - start));
      start = found + separator.size();
    }
  }
  std::vector<double> numbers;
  for (const auto& part : parts) {
    std::string number = trimmed(part);
    // Runs of the separator give empty parts: with the default " ", "1  0 0" splits into "1", "",
    // "0", "0" and fails here.
    if (number.empty()) return std::nullopt;
    auto value = decimalNumber(number);
    if (!value) return std::nullopt;
    numbers.push_back(*value);
  }
  if (numbers.size() == 3) return Color(numbers[0], numbers[1], numbers[2], 1);
  if (numbers.size() == 4) return Color(numbers[0], numbers[1], numbers[2], numbers[3]);
  return std::nullopt;
}

std::uint32_t pixelValue(const Color& color) {
  // Masking keeps each component in its own byte; an alpha of 1 gives 0xFF in the lowest byte.
  auto part = [](double component) { return static_cast<std::uint32_t>(component * 255) & 0xFF; };
  return part(color.alpha()) | part(color.red()) << 8 | part(color.green()) << 16 |
         part(color.blue()) << 24;
}

Color colorWithPixelValue(std::uint32_t value) {
  auto component = [value](int shift) {
    return static_cast<double>((value >> shift) & 0xFF) / 255;
  };
  // Reads the bytes in the order pixelValue writes them: alpha at bit 0, red at 8, green at 16,
  // blue at 24.
  return Color(component(8), component(16), component(24), component(0));
}

bool isSimilar(const Color& color, const std::optional<Color>& other, double tolerance) {
  if (!other) return false;
  double dr = color.red() - other->red();
  double dg = color.green() - other->green();
  double db = color.blue() - other->blue();
  double da = color.alpha() - other->alpha();
  // Euclidean distance over all four components: colours differing only by 0.1 in red count as
  // similar at tolerance 0.06, since 0.1 < 0.12.
  return std::sqrt(dr * dr + dg * dg + db * db + da * da) < 2 * tolerance;
}

Color blended(const Color& color, const Color& other, double fraction) {
  // A fraction of 1 gives `color` and 0 gives `other`; mixedWithWhite(c, 0.8) is 80% c and 20%
  // white.
  auto mix = [fraction](double a, double b) { return a * fraction + b * (1 - fraction); };
  return Color(mix(color.red(), other.red()), mix(color.green(), other.green()),
               mix(color.blue(), other.blue()), mix(color.alpha(), other.alpha()));
}

Color mixedWithWhite(const Color& color, double fraction) {
  return blended(color, Color::white(), fraction);
}

Color mixedWithBlack(const Color& color, double fraction) {
  return blended(color, Color::black(), fraction);
}

Color swiftUIColor(const Color& color, double opacity) {
  // A static colour gets its alpha scaled once; a dynamic one is resolved per interface style
  // inside the new dynamic colour, so the opacity applies to each style's own alpha.
  if (!color.isDynamic()) return color.withAlphaComponent(color.alpha() * opacity);
  return Color::dynamic([color, opacity](UserInterfaceStyle style) {
    Color resolved = color.resolved(style);
    return resolved.withAlphaComponent(resolved.alpha() * opacity);
  });
}

Image imageOfColor(const Color& color, const Size& size, double cornerRadius) {
  auto image = renderImage(size, UIScreen::main().scale(), [&](BitmapContext& context) {
    Rect bounds(0, 0, size.width, size.height);
    // Clearing first leaves the area outside the rounded rectangle transparent.
    context.clear(bounds);
    context.setFillColor(color);
    context.fill(Path::roundedRect(bounds, cornerRadius), false);
  });
  return image.value_or(Image());
}

}  // namespace tz
