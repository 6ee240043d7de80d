/*
 * Two analytics drains for tests. RecordingDrain stores each event under a mutex and then runs its
 * optional hook. CountingDrain counts each event atomically before passing it to the drain it
 * wraps, so the two can be stacked to both count and record.
 */
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/analytics/analytics_drain.h"

namespace tz::testing {

// Keeps every event it receives; optionally runs a hook on each.
class RecordingDrain : public AnalyticsDrain {
 public:
  explicit RecordingDrain(std::function<void(const AnalyticsEvent&)> hook = {})
      : hook_(std::move(hook)) {}
  void send(const AnalyticsEvent& event) override {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(event);
    }
    // The hook runs after the lock is released, so it may call events() or names() without
    // deadlocking.
    if (hook_) hook_(event);
  }
  // Returns a copy taken under the lock, so callers can iterate it while other threads keep
  // sending.
  std::vector<AnalyticsEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& event : events()) {
      // Plain events give their name; any other event is read as an error event and gives its
      // error's domain.
      result.push_back(event.asPlain() ? event.asPlain()->name : event.asError()->error.domain());
    }
    return result;
  }

 private:
  std::function<void(const AnalyticsEvent&)> hook_;
  mutable std::mutex mutex_;
  std::vector<AnalyticsEvent> events_;
};

// Counts what passes and hands it on to the drain it wraps.
class CountingDrain : public AnalyticsDrain {
 public:
  explicit CountingDrain(std::shared_ptr<AnalyticsDrain> inner) : inner_(std::move(inner)) {}
  void send(const AnalyticsEvent& event) override {
    // The count rises before forwarding, so count() includes an event whose inner send is still
    // running or has thrown.
    count_.fetch_add(1);
    inner_->send(event);
  }
  int count() const { return count_.load(); }

 private:
  std::shared_ptr<AnalyticsDrain> inner_;
  std::atomic<int> count_{0};
};

}  // namespace tz::testing
