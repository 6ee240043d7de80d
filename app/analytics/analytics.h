#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "app/analytics/analytics_drain.h"
#include "app/analytics/analytics_event.h"
#include "foundation/locked_list.h"
#include "foundation/user_defaults.h"
#include "utils/core/soft_assertion.h"

namespace tz {

// Keeps the once-only flags and is the lock of their check-and-send.
class AnalyticsDispatcher {
 public:
  explicit AnalyticsDispatcher(std::shared_ptr<UserDefaults> storage)
      : storage_(std::move(storage)) {}
  const std::shared_ptr<UserDefaults>& storage() const { return storage_; }
  // Recursive, so a drain may log another once-only event on the same thread.
  std::recursive_mutex& lock() { return lock_; }

 private:
  std::shared_ptr<UserDefaults> storage_;
  std::recursive_mutex lock_;
};

// The one road of usage events and errors. Drops everything until enabled,
// lets a unique event through once per installation, and passes the rest to
// its drains. Safe to call from any thread; it is the app's error tracker.
class Analytics : public AnalyticsDrain, public ErrorTracker {
 public:
  Analytics(std::shared_ptr<UserDefaults> storage,
            std::vector<std::shared_ptr<AnalyticsDrain>> drains);
  ~Analytics() override = default;
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  // The app's instance over the standard user defaults with the drains of the
  // outside services, in order: Firebase, Facebook, Tenjin, AppMetrica, trace.
  static std::shared_ptr<Analytics> shared();

  virtual bool isEnabled() const { return enabled_.load(std::memory_order_acquire); }
  virtual void setEnabled(bool enabled) { enabled_.store(enabled, std::memory_order_release); }

  virtual void log(const AnalyticsEvent& event);
  // Logs an error event (through log, so a subclass's log receives it).
  void logError(const Error& error) override;
  void send(const AnalyticsEvent& event) override { log(event); }

  AnalyticsDispatcher& dispatcher() { return dispatcher_; }
  const std::shared_ptr<CompositeAnalytics>& drain() const { return drain_; }

 private:
  std::atomic<bool> enabled_{false};
  AnalyticsDispatcher dispatcher_;
  std::shared_ptr<CompositeAnalytics> drain_;
};

// Records every event, enabled or not, without once-only handling or drains.
class HistoryAnalytics : public Analytics {
 public:
  explicit HistoryAnalytics(std::shared_ptr<UserDefaults> storage)
      : Analytics(std::move(storage), {}) {}

  void log(const AnalyticsEvent& event) override { events_.append(event); }
  std::vector<AnalyticsEvent> events() const { return events_.items(); }

 private:
  LockedList<AnalyticsEvent> events_;
};

}  // namespace tz
