#include "app/analytics/analytics.h"

namespace tz {

Analytics::Analytics(std::shared_ptr<UserDefaults> storage,
                     std::vector<std::shared_ptr<AnalyticsDrain>> drains)
    : dispatcher_(std::move(storage)),
      drain_(std::make_shared<CompositeAnalytics>(std::move(drains))) {}

void Analytics::log(const AnalyticsEvent& event) {
  if (!isEnabled()) return;
  if (!event.isUnique()) {
    drain_->send(event);
    return;
  }
  // Check, flag and send under one lock, so two threads logging the same
  // unique event send it once.
  std::string key = event.oneShotKey();
  std::lock_guard lock(dispatcher_.lock());
  const auto& storage = dispatcher_.storage();
  if (storage->boolean(key).value_or(false)) return;
  storage->set(key, true);
  drain_->send(event);
}

void Analytics::logError(const Error& error) { log(AnalyticsEvent::error(error)); }

}  // namespace tz
