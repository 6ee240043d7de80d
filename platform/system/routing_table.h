#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "system/network_path.h"

namespace tz {

// What the kernel's routing tables say, reduced to what a network path needs.
struct RoutingSnapshot {
  struct Link {
    std::string name;
    unsigned flags = 0;               // IFF_* flags
    unsigned short hardwareType = 0;  // ARPHRD_* type
  };
  struct DefaultRoute {
    int interfaceIndex = 0;  // 0 when the route names a next-hop object instead
    bool linkDown = false;   // the kernel marks the next hop as unusable
    std::uint32_t nexthopId = 0;
  };
  // A next-hop object: one interface, or a group of other next hops.
  struct Nexthop {
    int interfaceIndex = 0;
    bool linkDown = false;
    std::vector<std::uint32_t> group;
  };

  std::map<int, Link> links;  // by interface index
  std::vector<DefaultRoute> defaultRoutes;
  std::map<std::uint32_t, Nexthop> nexthops;  // by id
};

// Tells the kind of an interface from its flags and from sysfs (by default
// /sys/class/net): "wireless" or "phy80211" in its folder means Wi-Fi, a
// "wwan" name or DEVTYPE=wwan in its uevent means cellular.
class InterfaceClassifier {
 public:
  explicit InterfaceClassifier(std::filesystem::path sysfsNetRoot = "/sys/class/net");
  NetworkInterfaceType classify(const RoutingSnapshot::Link& link) const;

 private:
  std::filesystem::path root_;
};

// The path a snapshot gives: satisfied when at least one default route goes
// through a link that is up and running, with those links as its interfaces.
NetworkPath pathFromSnapshot(const RoutingSnapshot& snapshot,
                             const InterfaceClassifier& classifier);

}  // namespace tz
