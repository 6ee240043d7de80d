#pragma once

#include <functional>
#include <optional>
#include <string>

#include "foundation/error.h"
#include "services/sdk/sdk_client.h"

namespace tz {

// The AppMetrica client: activated with an API key, then reports events.
class AppMetricaSdk : public SdkClient {
 public:
  // An activation configuration; the key never leaves it.
  class Configuration {
   public:
    const std::string& apiKey() const { return apiKey_; }

   private:
    friend class AppMetricaSdk;
    explicit Configuration(std::string apiKey) : apiKey_(std::move(apiKey)) {}
    std::string apiKey_;
  };
  using FailureHandler = std::function<void(const Error&)>;

  static constexpr const char* kErrorDomain = "AppMetricaErrorDomain";

  using SdkClient::SdkClient;
  // Logs to "appmetrica.jsonl" in the app's data folder.
  static AppMetricaSdk& shared();

  // A configuration for `apiKey`, or none when the key is not in UUID form.
  static std::optional<Configuration> makeConfiguration(const std::string& apiKey);

  void activate(const Configuration& configuration);
  // Records the event; `onFailure` gets an error when the event cannot be
  // reported (not activated yet, or the log cannot be written).
  void reportEvent(const std::string& name, const Parameters& parameters,
                   const FailureHandler& onFailure = {});
};

}  // namespace tz
