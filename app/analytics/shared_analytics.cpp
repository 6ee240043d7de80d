/*
 * Builds the app's single Analytics instance lazily, on the first call to shared.
 */
#include "app/analytics/analytics.h"
#include "app/analytics/service_drains.h"

namespace tz {

std::shared_ptr<Analytics> Analytics::shared() {
  // A function-local static is initialised once, even under concurrent first calls. The instance
  // starts disabled and calls its drains in this listed order.
  static const std::shared_ptr<Analytics> instance = std::make_shared<Analytics>(
      UserDefaults::standard(), std::vector<std::shared_ptr<AnalyticsDrain>>{
                                    std::make_shared<FirebaseAnalyticsDrain>(),
                                    std::make_shared<FacebookAnalyticsDrain>(),
                                    std::make_shared<TenjinAnalyticsDrain>(),
                                    std::make_shared<AppMetricaAnalyticsDrain>(),
                                    std::make_shared<TraceAnalytics>(),
                                });
  return instance;
}

}  // namespace tz
