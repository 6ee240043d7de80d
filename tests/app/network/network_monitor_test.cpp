/*
 * Checks NetworkMonitor::live against the machine's real state and inside an empty network
 * namespace. It also covers the status override setting and the NetworkInterface raw values. Each
 * test opens a main-queue scope, and environment overrides are removed before the test ends so
 * later tests read the real environment.
 */
#include "app/network/network_monitor.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/network/live_network_monitor.h"
#include "dispatch/main_queue.h"
#include "foundation/process_info.h"

namespace tz {
namespace {

// The status /proc and sysfs give for the IPv4 default routes: an
// independent reading of the machine's state.
NetworkStatus statusFromProc() {
  std::vector<std::string> interfaces;
  std::ifstream routes("/proc/net/route");
  std::string line;
  // Skips the header row of the routing table.
  std::getline(routes, line);
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string name, destination, gateway, flags, refs, use, metric, mask;
    // The columns follow the /proc/net/route layout: interface, destination, gateway, flags,
    // reference count, use, metric and mask.
    fields >> name >> destination >> gateway >> flags >> refs >> use >> metric >> mask;
    std::ifstream carrier("/sys/class/net/" + name + "/carrier");
    int hasCarrier = 0;
    // A missing carrier file leaves hasCarrier at 0, so that interface is skipped.
    carrier >> hasCarrier;
    // A zero destination and a zero mask mark a default route. For example, an eth0 line with both
    // zero and carrier 1 adds eth0.
    if (destination == "00000000" && mask == "00000000" && hasCarrier == 1) {
      interfaces.push_back(name);
    }
  }
  if (interfaces.empty()) return NetworkStatus::disconnected();
  // Same precedence as the monitor: any wireless default interface wins, then a name starting with
  // wwan counts as cellular, and anything else is other.
  for (const auto& name : interfaces) {
    if (std::filesystem::exists("/sys/class/net/" + name + "/wireless")) {
      return NetworkStatus::connected(NetworkInterface::wifi);
    }
  }
  for (const auto& name : interfaces) {
    if (name.rfind("wwan", 0) == 0) return NetworkStatus::connected(NetworkInterface::cellular);
  }
  return NetworkStatus::connected(NetworkInterface::other);
}

TEST(NetworkMonitorTest, LiveReportsTheMachinesRealState) {
  MainQueueTestScope mainQueue;
  // Clears any override before live() reads it, so the monitor watches the real network.
  ProcessInfo::setEnvironmentOverride(NetworkMonitor::kStatusOverrideSetting, std::nullopt);
  NetworkMonitor monitor = NetworkMonitor::live();
  ProcessInfo::removeAllEnvironmentOverrides();
  NetworkStatus expected = statusFromProc();
  EXPECT_EQ(monitor.getStatus(), expected) << "expected " << expected.description();
  std::vector<NetworkStatus> received;
  auto subscription =
      monitor.getStatusPublisher().sink([&](const NetworkStatus& s) { received.push_back(s); });
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.front(), expected);
}

TEST(NetworkMonitorTest, DisconnectedInsideAnEmptyNetworkNamespace) {
  MainQueueTestScope mainQueue;
  bool permitted = false;
  std::optional<NetworkStatus> status;
  std::thread thread([&] {
    // unshare affects only this thread, so the empty namespace does not reach other tests. Without
    // the needed privilege it fails, and the test skips.
    if (::unshare(CLONE_NEWNET) != 0) return;
    permitted = true;
    // The monitor is built on this thread so that it sees the namespace's empty interface list.
    auto monitor = LiveNetworkMonitor::make(makeSystemNetworkPathSource());
    status = monitor->status.value();
  });
  thread.join();
  if (!permitted) GTEST_SKIP() << "a new network namespace is not permitted here";
  EXPECT_EQ(status, NetworkStatus::disconnected());
}

TEST(NetworkMonitorTest, TheOverrideSettingFixesTheLiveStatus) {
  MainQueueTestScope mainQueue;
  struct Case {
    std::string setting;
    std::optional<NetworkStatus> fixed;
  };
  // Only the four known raw strings fix the status. Unknown text and the empty string give no
  // override, so the real network is watched.
  std::vector<Case> cases = {
      {"disconnected", NetworkStatus::disconnected()},
      {"wifi", NetworkStatus::connected(NetworkInterface::wifi)},
      {"cellular", NetworkStatus::connected(NetworkInterface::cellular)},
      {"other", NetworkStatus::connected(NetworkInterface::other)},
      {"offline", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    ProcessInfo::setEnvironmentOverride(NetworkMonitor::kStatusOverrideSetting, c.setting);
    EXPECT_EQ(NetworkMonitor::statusOverride(), c.fixed) << c.setting;
    if (c.fixed) {
      NetworkMonitor monitor = NetworkMonitor::live();
      EXPECT_EQ(monitor.getStatus(), *c.fixed) << c.setting;
      std::vector<NetworkStatus> received;
      auto subscription =
          monitor.getStatusPublisher().sink([&](const NetworkStatus& s) { received.push_back(s); });
      EXPECT_EQ(received, std::vector{*c.fixed}) << c.setting;
    }
  }
  ProcessInfo::removeAllEnvironmentOverrides();
}

TEST(NetworkMonitorTest, InterfaceRawValues) {
  for (auto interface :
       {NetworkInterface::wifi, NetworkInterface::cellular, NetworkInterface::other}) {
    EXPECT_EQ(networkInterfaceFromRawValue(rawValue(interface)), interface);
  }
  EXPECT_EQ(rawValue(NetworkInterface::wifi), "wifi");
  // Raw-value matching is case-sensitive.
  EXPECT_EQ(networkInterfaceFromRawValue("Wifi"), std::nullopt);
  EXPECT_EQ(NetworkStatus::connected(NetworkInterface::cellular).description(), "cellular");
  EXPECT_NE(NetworkStatus::connected(NetworkInterface::wifi),
            NetworkStatus::connected(NetworkInterface::other));
}

}  // namespace
}  // namespace tz
