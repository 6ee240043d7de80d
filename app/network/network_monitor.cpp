/*
 * Builds NetworkMonitor closures over the shared live monitor or over a fixed status, chosen by
 * the override setting.
 */
#include "app/network/network_monitor.h"

#include "app/network/live_network_monitor.h"
#include "combine/just.h"
#include "foundation/process_info.h"

namespace tz {

NetworkMonitor NetworkMonitor::live() {
  // The setting is read once per call to live, not at each status read.
  if (auto fixed = statusOverride()) return constant(*fixed);
  return NetworkMonitor{
      .getStatus = [] { return LiveNetworkMonitor::shared()->status.value(); },
      .getStatusPublisher = [] { return LiveNetworkMonitor::shared()->status.publisher(); },
  };
}

NetworkMonitor NetworkMonitor::constant(NetworkStatus status) {
  return NetworkMonitor{
      .getStatus = [status] { return status; },
      .getStatusPublisher = [status] { return Just(status); },
  };
}

std::optional<NetworkStatus> NetworkMonitor::statusOverride() {
  auto value = ProcessInfo::environment(kStatusOverrideSetting);
  if (!value) return std::nullopt;
  // Checked first because "disconnected" is no interface name; any other unknown text, such as
  // "offline", gives nullopt and the live monitor.
  if (*value == "disconnected") return NetworkStatus::disconnected();
  if (auto interface = networkInterfaceFromRawValue(*value)) {
    return NetworkStatus::connected(*interface);
  }
  return std::nullopt;
}

}  // namespace tz
