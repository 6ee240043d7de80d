/*
 * Tests the two pure steps behind the network path. InterfaceClassifier tells an interface's kind
 * from its flags, its hardware type and its folder under a sysfs-like root. pathFromSnapshot turns
 * a routing snapshot's links, default routes and next-hop objects into a status and an ordered
 * list of interfaces. FakeSysfs builds that root in a temporary folder, so no test reads the
 * machine's own state. In these cases a link counts only with both kUpRunning flags, and a route
 * must reach it through an interface index or a next hop.
 */
#include <gtest/gtest.h>
#include <net/if.h>
#include <net/if_arp.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "system/routing_table.h"

namespace tz {
namespace {

// Both flags are needed: the cases below with only IFF_UP or only IFF_RUNNING leave the path
// unsatisfied.
constexpr unsigned kUpRunning = IFF_UP | IFF_RUNNING;

// A throwaway folder that mimics the per-interface layout; it is removed with all its contents
// when the object goes.
class FakeSysfs {
 public:
  FakeSysfs() {
    std::random_device random;
    // Two random numbers in the name keep separate runs from sharing a folder.
    root_ = std::filesystem::temp_directory_path() /
            ("tz-sysfs-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(root_);
  }
  ~FakeSysfs() { std::filesystem::remove_all(root_); }
  // Creates the interface's folder, an optional entry folder inside it, and a uevent file that
  // always starts with an INTERFACE line followed by any extra lines.
  void add(const std::string& name, const std::string& entry = {}, const std::string& uevent = {}) {
    std::filesystem::create_directories(root_ / name);
    if (!entry.empty()) std::filesystem::create_directories(root_ / name / entry);
    std::ofstream(root_ / name / "uevent") << "INTERFACE=" << name << "\n" << uevent;
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

TEST(InterfaceClassifierTest, TellsKindsFromFlagsAndSysfs) {
  FakeSysfs sysfs;
  sysfs.add("wlp2s0", "wireless");
  sysfs.add("wlan1", "phy80211");
  sysfs.add("wwan0");
  sysfs.add("usb0", {}, "DEVTYPE=wwan\n");
  sysfs.add("enp3s0", {}, "DEVTYPE=ethernet\n");
  sysfs.add("tun0");
  InterfaceClassifier classifier(sysfs.root());
  struct Case {
    RoutingSnapshot::Link link;
    NetworkInterfaceType expected;
  };
  // Sysfs evidence outweighs the hardware type: usb0 is Ethernet hardware, but its DEVTYPE=wwan
  // makes it cellular, and a wireless or phy80211 entry means Wi-Fi. wwan0 and tun0 differ only in
  // name, yet only wwan0 is cellular.
  std::vector<Case> cases = {
      {{"lo", IFF_LOOPBACK | kUpRunning, ARPHRD_LOOPBACK}, NetworkInterfaceType::loopback},
      {{"wlp2s0", kUpRunning, ARPHRD_ETHER}, NetworkInterfaceType::wifi},
      {{"wlan1", kUpRunning, ARPHRD_ETHER}, NetworkInterfaceType::wifi},
      {{"wwan0", kUpRunning, ARPHRD_NONE}, NetworkInterfaceType::cellular},
      {{"usb0", kUpRunning, ARPHRD_ETHER}, NetworkInterfaceType::cellular},
      {{"enp3s0", kUpRunning, ARPHRD_ETHER}, NetworkInterfaceType::wiredEthernet},
      {{"tun0", kUpRunning, ARPHRD_NONE}, NetworkInterfaceType::other},
      // Not in sysfs at all: only the hardware type is known.
      {{"eth9", kUpRunning, ARPHRD_ETHER}, NetworkInterfaceType::wiredEthernet},
      {{"ppp0", kUpRunning, ARPHRD_PPP}, NetworkInterfaceType::other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classifier.classify(c.link), c.expected) << c.link.name;
  }
}

TEST(InterfaceClassifierTest, NeverLooksOutsideItsFolder) {
  FakeSysfs sysfs;
  // A "wireless" entry one level up must not make ".." look like Wi-Fi.
  std::filesystem::create_directories(sysfs.root() / "wireless");
  // The classifier's folder is root/net, so the name ".." would lead back to root and its wireless
  // entry.
  InterfaceClassifier classifier(sysfs.root() / "net");
  std::filesystem::create_directories(sysfs.root() / "net");
  // ".." falls back to its hardware type, and "../x" to other, as if neither had a folder.
  EXPECT_EQ(classifier.classify({"..", kUpRunning, ARPHRD_ETHER}),
            NetworkInterfaceType::wiredEthernet);
  EXPECT_EQ(classifier.classify({"../x", kUpRunning, ARPHRD_NONE}), NetworkInterfaceType::other);
}

TEST(PathFromSnapshotTest, SatisfiedOnlyThroughALinkThatIsUpAndRunning) {
  FakeSysfs sysfs;
  sysfs.add("wlan0", "wireless");
  InterfaceClassifier classifier(sysfs.root());
  RoutingSnapshot::Link eth{"eth0", kUpRunning, ARPHRD_ETHER};
  RoutingSnapshot::Link wifi{"wlan0", kUpRunning, ARPHRD_ETHER};
  RoutingSnapshot::Link wwan{"wwan0", kUpRunning, ARPHRD_NONE};
  RoutingSnapshot::Link upNoCarrier{"eth1", IFF_UP, ARPHRD_ETHER};
  RoutingSnapshot::Link down{"eth2", IFF_RUNNING, ARPHRD_ETHER};

  struct Case {
    const char* what;
    std::map<int, RoutingSnapshot::Link> links;
    std::vector<std::pair<int, bool>> routes;  // interface index, link down
    NetworkPath::Status status;
    std::vector<std::string> interfaces;
  };
  // Routes to an unknown index, to a link missing a flag, or marked link-down add nothing, and a
  // link reached twice is listed once. In the last case routes go to 5, 3 and 4; index 4 lacks
  // IFF_UP, and the rest come out ordered by index, wlan0 (3) before wwan0 (5), not in route
  // order.
  std::vector<Case> cases = {
      {"no routes", {{2, eth}}, {}, NetworkPath::Status::unsatisfied, {}},
      {"default over a running link",
       {{2, eth}},
       {{2, false}},
       NetworkPath::Status::satisfied,
       {"eth0"}},
      {"default over a link without carrier",
       {{3, upNoCarrier}},
       {{3, false}},
       NetworkPath::Status::unsatisfied,
       {}},
      {"default over a link that is down",
       {{4, down}},
       {{4, false}},
       NetworkPath::Status::unsatisfied,
       {}},
      {"next hop marked link-down", {{2, eth}}, {{2, true}}, NetworkPath::Status::unsatisfied, {}},
      {"route to an unknown link", {{2, eth}}, {{7, false}}, NetworkPath::Status::unsatisfied, {}},
      {"two routes, one link listed once",
       {{2, eth}},
       {{2, false}, {2, false}},
       NetworkPath::Status::satisfied,
       {"eth0"}},
      {"wifi and cellular, ordered by index",
       {{5, wwan}, {3, wifi}, {4, down}},
       {{5, false}, {3, false}, {4, false}},
       NetworkPath::Status::satisfied,
       {"wlan0", "wwan0"}},
  };
  // Each route sets only an interface index and the link-down mark; its other fields keep their
  // defaults.
  auto snapshotOf = [](const Case& c) {
    RoutingSnapshot snapshot;
    snapshot.links = c.links;
    for (auto [index, linkDown] : c.routes) {
      RoutingSnapshot::DefaultRoute route;
      route.interfaceIndex = index;
      route.linkDown = linkDown;
      snapshot.defaultRoutes.push_back(route);
    }
    return snapshot;
  };
  for (const auto& c : cases) {
    NetworkPath path = pathFromSnapshot(snapshotOf(c), classifier);
    EXPECT_EQ(path.status, c.status) << c.what;
    std::vector<std::string> names;
    for (const auto& interface : path.interfaces) names.push_back(interface.name);
    EXPECT_EQ(names, c.interfaces) << c.what;
  }

  // The last case again, reused to check usesInterfaceType against the kinds found.
  NetworkPath both = pathFromSnapshot(snapshotOf(cases.back()), classifier);
  EXPECT_TRUE(both.usesInterfaceType(NetworkInterfaceType::wifi));
  EXPECT_TRUE(both.usesInterfaceType(NetworkInterfaceType::cellular));
  EXPECT_FALSE(both.usesInterfaceType(NetworkInterfaceType::wiredEthernet));
}

TEST(PathFromSnapshotTest, RoutesThroughNextHopObjects) {
  // A folder that does not exist, so no interface gets a kind from sysfs; only names are compared
  // here.
  InterfaceClassifier classifier("/nonexistent");
  RoutingSnapshot::Link eth{"eth0", kUpRunning, ARPHRD_ETHER};
  RoutingSnapshot::Link eth1{"eth1", kUpRunning, ARPHRD_ETHER};
  RoutingSnapshot::Link down{"eth2", IFF_UP, ARPHRD_ETHER};
  std::map<int, RoutingSnapshot::Link> links{{2, eth}, {3, eth1}, {4, down}};
  // As the cases read them, each next hop gives an interface index, a down mark and a list of
  // group members: 10 to 12 are single hops over eth0, eth1 and eth2, and 20 to 22 are groups.
  std::map<std::uint32_t, RoutingSnapshot::Nexthop> nexthops{
      {10, {2, false, {}}},       {11, {3, true, {}}},        {12, {4, false, {}}},
      {20, {0, false, {11, 12}}}, {21, {0, false, {10, 11}}}, {22, {0, false, {20}}},
  };
  struct Case {
    const char* what;
    std::uint32_t nexthop;
    std::vector<std::string> interfaces;
  };
  // A group yields its usable members: 21 holds 10 and 11, and only 10 reaches a running link, so
  // the result is eth0. 22 holds group 20, which is not followed, and the unknown id 99 yields
  // nothing.
  std::vector<Case> cases = {
      {"single next hop", 10, {"eth0"}},
      {"next hop marked down", 11, {}},
      {"next hop over a link without carrier", 12, {}},
      {"group with no usable member", 20, {}},
      {"group with one usable member", 21, {"eth0"}},
      {"groups do not nest", 22, {}},
      {"unknown next hop", 99, {}},
  };
  for (const auto& c : cases) {
    RoutingSnapshot snapshot;
    snapshot.links = links;
    snapshot.nexthops = nexthops;
    RoutingSnapshot::DefaultRoute route;
    // The route names only a next hop; its interface index keeps its default.
    route.nexthopId = c.nexthop;
    snapshot.defaultRoutes.push_back(route);
    NetworkPath path = pathFromSnapshot(snapshot, classifier);
    std::vector<std::string> names;
    for (const auto& interface : path.interfaces) names.push_back(interface.name);
    EXPECT_EQ(names, c.interfaces) << c.what;
  }
}

}  // namespace
}  // namespace tz
