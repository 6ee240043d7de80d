#pragma once

#include <string>
#include <vector>

namespace tz {

// The kind of a network interface.
enum class NetworkInterfaceType { wifi, cellular, wiredEthernet, loopback, other };

// One interface a network path goes through.
struct NetworkPathInterface {
  std::string name;
  int index = 0;
  NetworkInterfaceType type = NetworkInterfaceType::other;

  friend bool operator==(const NetworkPathInterface&, const NetworkPathInterface&) = default;
};

// The machine's route to the outside: usable (satisfied) when a default route
// goes through an interface that is up.
struct NetworkPath {
  enum class Status { satisfied, unsatisfied, requiresConnection };

  Status status = Status::unsatisfied;
  // The interfaces that carry a usable default route, ordered by index.
  std::vector<NetworkPathInterface> interfaces;

  bool usesInterfaceType(NetworkInterfaceType type) const {
    for (const auto& interface : interfaces) {
      if (interface.type == type) return true;
    }
    return false;
  }

  friend bool operator==(const NetworkPath&, const NetworkPath&) = default;
};

}  // namespace tz
