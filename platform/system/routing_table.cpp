/*
 * Turns a snapshot of the kernel's links, default routes and next-hop objects into a NetworkPath.
 * pathFromSnapshot resolves each default route to the interfaces it sends through and keeps the
 * links that are up and running. It then asks InterfaceClassifier for each link's kind, which is
 * read from the link's flags and hardware type and from files under the sysfs root.
 */
#include "system/routing_table.h"

#include <net/if.h>
#include <net/if_arp.h>

#include <fstream>
#include <set>
#include <system_error>

namespace tz {

InterfaceClassifier::InterfaceClassifier(std::filesystem::path sysfsNetRoot)
    : root_(std::move(sysfsNetRoot)) {}

NetworkInterfaceType InterfaceClassifier::classify(const RoutingSnapshot::Link& link) const {
  // Loopback is decided from the flag or the type alone, before any file is read.
  if ((link.flags & IFF_LOOPBACK) != 0 || link.hardwareType == ARPHRD_LOOPBACK) {
    return NetworkInterfaceType::loopback;
  }
  // Interface names come from the kernel; still, never leave the sysfs folder.
  bool plainName = !link.name.empty() && link.name != "." && link.name != ".." &&
                   link.name.find('/') == std::string::npos;
  if (plainName) {
    std::error_code ignored;
    auto folder = root_ / link.name;
    // The sysfs checks come before the hardware type, since Wi-Fi and cellular links may also
    // report ARPHRD_ETHER.
    if (std::filesystem::exists(folder / "wireless", ignored) ||
        std::filesystem::exists(folder / "phy80211", ignored)) {
      return NetworkInterfaceType::wifi;
    }
    if (link.name.rfind("wwan", 0) == 0) return NetworkInterfaceType::cellular;
    // A missing uevent file fails to open, so the loop reads nothing.
    std::ifstream uevent(folder / "uevent");
    std::string line;
    while (std::getline(uevent, line)) {
      if (line == "DEVTYPE=wwan") return NetworkInterfaceType::cellular;
    }
  }
  if (link.hardwareType == ARPHRD_ETHER) return NetworkInterfaceType::wiredEthernet;
  return NetworkInterfaceType::other;
}

NetworkPath pathFromSnapshot(const RoutingSnapshot& snapshot,
                             const InterfaceClassifier& classifier) {
  std::set<int> usable;
  // usable is a set, so a link reached by several routes is listed once, and links come out in
  // ascending index order.
  auto consider = [&](int interfaceIndex, bool linkDown) {
    if (linkDown) return;
    auto link = snapshot.links.find(interfaceIndex);
    if (link == snapshot.links.end()) return;
    unsigned flags = link->second.flags;
    // A link must be both UP and RUNNING; UP alone does not count.
    if ((flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0) usable.insert(interfaceIndex);
  };
  for (const auto& route : snapshot.defaultRoutes) {
    // A nexthop id of 0 means the route names its interface directly.
    if (route.nexthopId == 0) {
      consider(route.interfaceIndex, route.linkDown);
      continue;
    }
    auto nexthop = snapshot.nexthops.find(route.nexthopId);
    // A route whose next-hop id is unknown is skipped.
    if (nexthop == snapshot.nexthops.end()) continue;
    if (nexthop->second.group.empty()) {
      consider(nexthop->second.interfaceIndex, route.linkDown || nexthop->second.linkDown);
    }
    // Groups hold plain next hops only.
    for (std::uint32_t member : nexthop->second.group) {
      auto hop = snapshot.nexthops.find(member);
      if (hop != snapshot.nexthops.end() && hop->second.group.empty()) {
        consider(hop->second.interfaceIndex, route.linkDown || hop->second.linkDown);
      }
    }
  }
  NetworkPath path;
  for (int index : usable) {
    // at() finds the link, since consider only inserts indices found in links.
    const auto& link = snapshot.links.at(index);
    path.interfaces.push_back({link.name, index, classifier.classify(link)});
  }
  path.status =
      path.interfaces.empty() ? NetworkPath::Status::unsatisfied : NetworkPath::Status::satisfied;
  return path;
}

}  // namespace tz
