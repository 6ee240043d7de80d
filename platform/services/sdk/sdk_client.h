#pragma once

#include <atomic>
#include <string_view>
#include <utility>

#include "services/sdk/analytics_sdk_log.h"

namespace tz {

// What every SDK stand-in shares: its log and whether it has been set up.
// Calls made before set-up are recorded as such and otherwise carried out.
class SdkClient {
 public:
  using Parameters = AnalyticsSdkLog::Parameters;

  explicit SdkClient(AnalyticsSdkLog log) : log_(std::move(log)) {}
  SdkClient(const SdkClient&) = delete;
  SdkClient& operator=(const SdkClient&) = delete;

  bool isConfigured() const { return configured_.load(); }
  const AnalyticsSdkLog& log() const { return log_; }

 protected:
  void markConfigured() { configured_.store(true); }
  bool record(std::string_view operation, std::string_view name = {},
              const Parameters& parameters = {},
              const nlohmann::json& extra = nlohmann::json::object()) {
    return log_.append(operation, name, parameters, isConfigured(), extra);
  }

 private:
  AnalyticsSdkLog log_;
  std::atomic<bool> configured_{false};
};

}  // namespace tz
