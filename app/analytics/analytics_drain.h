#pragma once

#include <memory>
#include <vector>

#include "app/analytics/analytics_event.h"

namespace tz {

// Delivers events somewhere. Drains are called on the caller's thread, from
// any thread.
class AnalyticsDrain {
 public:
  virtual ~AnalyticsDrain() = default;
  virtual void send(const AnalyticsEvent& event) = 0;
};

// Hands every event to each of its drains, in order, on the caller's thread.
class CompositeAnalytics : public AnalyticsDrain {
 public:
  explicit CompositeAnalytics(std::vector<std::shared_ptr<AnalyticsDrain>> drains)
      : drains_(std::move(drains)) {}
  void send(const AnalyticsEvent& event) override {
    for (const auto& drain : drains_) drain->send(event);
  }
  const std::vector<std::shared_ptr<AnalyticsDrain>>& drains() const { return drains_; }

 private:
  std::vector<std::shared_ptr<AnalyticsDrain>> drains_;
};

// The last drain of the app's chain; it sends nothing.
class TraceAnalytics : public AnalyticsDrain {
 public:
  void send(const AnalyticsEvent&) override {}
};

}  // namespace tz
