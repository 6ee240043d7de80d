#pragma once

#include <string>
#include <vector>

namespace tz {

// What the feedback generators played, in order. This machine has no haptic
// engine, so the record is what there is to observe.
struct HapticRecord {
  enum class Kind { impact, notification, selection };
  Kind kind;
  std::string detail;  // the impact style or notification type
  double intensity = 1;

  friend bool operator==(const HapticRecord&, const HapticRecord&) = default;
};

class HapticLog {
 public:
  static HapticLog& shared();
  const std::vector<HapticRecord>& records() const { return records_; }
  void append(HapticRecord record) { records_.push_back(std::move(record)); }
  void clear() { records_.clear(); }

 private:
  std::vector<HapticRecord> records_;
};

class UIFeedbackGenerator {
 public:
  virtual ~UIFeedbackGenerator() = default;
  // Readies the engine; here it only counts.
  void prepare() { ++prepared_; }
  int preparedCount() const { return prepared_; }

 private:
  int prepared_ = 0;
};

class UIImpactFeedbackGenerator : public UIFeedbackGenerator {
 public:
  enum class Style { light, medium, heavy, soft, rigid };
  explicit UIImpactFeedbackGenerator(Style style = Style::medium) : style_(style) {}
  Style style() const { return style_; }
  // Intensity is kept within 0...1.
  void impactOccurred(double intensity = 1);

 private:
  Style style_;
};

class UINotificationFeedbackGenerator : public UIFeedbackGenerator {
 public:
  enum class FeedbackType { success, warning, error };
  void notificationOccurred(FeedbackType type);
};

class UISelectionFeedbackGenerator : public UIFeedbackGenerator {
 public:
  void selectionChanged();
};

const char* rawValue(UIImpactFeedbackGenerator::Style style);
const char* rawValue(UINotificationFeedbackGenerator::FeedbackType type);

}  // namespace tz
