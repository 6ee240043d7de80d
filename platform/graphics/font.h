#pragma once

namespace tz {

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };
enum class FontDesign { standard, serif, rounded, monospaced };

struct FontMetrics {
  double ascender = 0;   // above the baseline, positive
  double descender = 0;  // below the baseline, negative
  double leading = 0;
  double capHeight = 0;
  double xHeight = 0;
  // ascender - descender + leading
  double lineHeight() const { return ascender - descender + leading; }

  friend bool operator==(const FontMetrics&, const FontMetrics&) = default;
};

// The system font described by size (points), weight and design. Metrics
// come from the current text measurer (see text_measurer.h).
struct Font {
  double pointSize = 17;
  FontWeight weight = FontWeight::regular;
  FontDesign design = FontDesign::standard;
  bool italic = false;

  static Font systemFont(double size, FontWeight weight = FontWeight::regular,
                         FontDesign design = FontDesign::standard) {
    return {size, weight, design, false};
  }
  static Font boldSystemFont(double size) { return systemFont(size, FontWeight::bold); }
  static Font monospacedSystemFont(double size, FontWeight weight = FontWeight::regular) {
    return {size, weight, FontDesign::monospaced, false};
  }

  Font withSize(double size) const {
    Font copy = *this;
    copy.pointSize = size;
    return copy;
  }

  FontMetrics metrics() const;
  double capHeight() const { return metrics().capHeight; }
  double ascender() const { return metrics().ascender; }
  double descender() const { return metrics().descender; }
  double lineHeight() const { return metrics().lineHeight(); }

  friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace tz
