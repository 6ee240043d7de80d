#pragma once

#include <functional>
#include <optional>

#include "app/network/network_status.h"
#include "combine/publisher.h"

namespace tz {

// Tells whether the device has a usable network path, and over what.
struct NetworkMonitor {
  // The setting that fixes the live monitor's status for demos:
  // "disconnected", "wifi", "cellular" or "other".
  static constexpr const char* kStatusOverrideSetting = "TEZMO_NETWORK_STATUS";

  std::function<NetworkStatus()> getStatus;
  // The status now, then at every later path update, on the main queue.
  std::function<Publisher<NetworkStatus>()> getStatusPublisher;

  // The process-wide monitor of the machine's network, or a fixed status when
  // the override setting holds a valid value.
  static NetworkMonitor live();
  // Always the same status (tests and demos).
  static NetworkMonitor constant(NetworkStatus status);

  // The status the override setting asks for, if any.
  static std::optional<NetworkStatus> statusOverride();
};

}  // namespace tz
