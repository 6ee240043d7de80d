#include "app/network/network_status.h"

namespace tz {

std::string_view rawValue(NetworkInterface interface) {
  switch (interface) {
    case NetworkInterface::wifi:
      return "wifi";
    case NetworkInterface::cellular:
      return "cellular";
    case NetworkInterface::other:
      return "other";
  }
  return "other";
}

std::optional<NetworkInterface> networkInterfaceFromRawValue(std::string_view raw) {
  for (auto interface :
       {NetworkInterface::wifi, NetworkInterface::cellular, NetworkInterface::other}) {
    if (rawValue(interface) == raw) return interface;
  }
  return std::nullopt;
}

std::string NetworkStatus::description() const {
  return interface_ ? std::string(rawValue(*interface_)) : "disconnected";
}

}  // namespace tz
