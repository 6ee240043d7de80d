#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tz {

// The kind of interface a connection goes through.
enum class NetworkInterface { wifi, cellular, other };

std::string_view rawValue(NetworkInterface interface);
std::optional<NetworkInterface> networkInterfaceFromRawValue(std::string_view raw);

// Whether the device has a usable network path, and over which interface.
class NetworkStatus {
 public:
  static NetworkStatus disconnected() { return NetworkStatus(std::nullopt); }
  static NetworkStatus connected(NetworkInterface interface) { return NetworkStatus(interface); }

  bool isConnected() const { return interface_.has_value(); }
  // The interface when connected.
  std::optional<NetworkInterface> interface() const { return interface_; }

  // "disconnected", or the interface's raw value.
  std::string description() const;

  friend bool operator==(const NetworkStatus&, const NetworkStatus&) = default;

 private:
  explicit NetworkStatus(std::optional<NetworkInterface> interface) : interface_(interface) {}
  std::optional<NetworkInterface> interface_;
};

}  // namespace tz
