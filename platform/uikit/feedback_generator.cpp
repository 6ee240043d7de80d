/*
 * Feedback generators here record what they played in a shared in-memory HapticLog rather than
 * driving hardware. Each call appends one record holding a kind, a detail string and an intensity.
 * rawValue supplies the detail string for a style or feedback type.
 */
#include "uikit/feedback_generator.h"

#include <algorithm>
#include <cmath>

namespace tz {

HapticLog& HapticLog::shared() {
  // A function-local static is built on first use, once per process, and C++ makes that
  // initialization thread-safe.
  static HapticLog log;
  return log;
}

const char* rawValue(UIImpactFeedbackGenerator::Style style) {
  switch (style) {
    case UIImpactFeedbackGenerator::Style::light:
      return "light";
    case UIImpactFeedbackGenerator::Style::medium:
      return "medium";
    case UIImpactFeedbackGenerator::Style::heavy:
      return "heavy";
    case UIImpactFeedbackGenerator::Style::soft:
      return "soft";
    case UIImpactFeedbackGenerator::Style::rigid:
      return "rigid";
  }
  // Reached only for a value outside the named cases, which gives an empty detail.
  return "";
}

const char* rawValue(UINotificationFeedbackGenerator::FeedbackType type) {
  switch (type) {
    case UINotificationFeedbackGenerator::FeedbackType::success:
      return "success";
    case UINotificationFeedbackGenerator::FeedbackType::warning:
      return "warning";
    case UINotificationFeedbackGenerator::FeedbackType::error:
      return "error";
  }
  return "";
}

void UIImpactFeedbackGenerator::impactOccurred(double intensity) {
  // NaN becomes 0, and other values are clamped. Example: 2.5 is stored as 1 and -1 as 0.
  double kept = std::isnan(intensity) ? 0.0 : std::clamp(intensity, 0.0, 1.0);
  HapticLog::shared().append({HapticRecord::Kind::impact, rawValue(style_), kept});
}

void UINotificationFeedbackGenerator::notificationOccurred(FeedbackType type) {
  HapticLog::shared().append({HapticRecord::Kind::notification, rawValue(type), 1});
}

void UISelectionFeedbackGenerator::selectionChanged() {
  // Selection records carry an empty detail and a fixed intensity of 1, the same intensity
  // notifications get.
  HapticLog::shared().append({HapticRecord::Kind::selection, "", 1});
}

}  // namespace tz
