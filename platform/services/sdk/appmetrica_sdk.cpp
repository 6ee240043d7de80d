/*
 * Accepts activation only through a configuration whose API key is in UUID form, and records
 * activations and events in the client's log, reporting failures to an optional handler.
 */
#include "services/sdk/appmetrica_sdk.h"

#include "foundation/uuid.h"

namespace tz {

AppMetricaSdk& AppMetricaSdk::shared() {
  static AppMetricaSdk instance(AnalyticsSdkLog::inDataFolder("appmetrica.jsonl"));
  return instance;
}

std::optional<AppMetricaSdk::Configuration> AppMetricaSdk::makeConfiguration(
    const std::string& apiKey) {
  if (!UUID::fromString(apiKey)) return std::nullopt;
  return Configuration(apiKey);
}

void AppMetricaSdk::activate(const Configuration& configuration) {
  (void)configuration;
  markConfigured();
  record("activate");
}

void AppMetricaSdk::reportEvent(const std::string& name, const Parameters& parameters,
                                const FailureHandler& onFailure) {
  bool activated = isConfigured();
  // The event is recorded even before activation; the not-activated error then takes precedence
  // over a write failure, and nothing is reported without a handler.
  bool written = record("reportEvent", name, parameters);
  if (!onFailure) return;
  if (!activated) {
    onFailure(Error::described(kErrorDomain, 1, "The library is not activated."));
  } else if (!written) {
    onFailure(Error::described(kErrorDomain, 2, "The event could not be stored."));
  }
}

}  // namespace tz
