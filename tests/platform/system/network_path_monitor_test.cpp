#include "system/network_path_monitor.h"

#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace tz {
namespace {

// Default-route interfaces as /proc tells them, with the interface up and
// with carrier: an independent reading of what the monitor must find.
std::set<std::string> defaultRouteInterfacesFromProc() {
  std::set<std::string> names;
  auto usable = [](const std::string& name) {
    std::ifstream carrier("/sys/class/net/" + name + "/carrier");
    std::ifstream flags("/sys/class/net/" + name + "/flags");
    int hasCarrier = 0;
    unsigned long value = 0;
    carrier >> hasCarrier;
    flags >> std::hex >> value;
    return hasCarrier == 1 && (value & IFF_UP) != 0;
  };
  std::ifstream ipv4("/proc/net/route");
  std::string line;
  std::getline(ipv4, line);  // header
  while (std::getline(ipv4, line)) {
    std::istringstream fields(line);
    std::string name, destination, gateway, flags, refs, use, metric, mask;
    fields >> name >> destination >> gateway >> flags >> refs >> use >> metric >> mask;
    unsigned long routeFlags = std::stoul(flags, nullptr, 16);
    if (destination == "00000000" && mask == "00000000" && (routeFlags & 0x1) != 0 &&
        usable(name)) {
      names.insert(name);
    }
  }
  std::ifstream ipv6("/proc/net/ipv6_route");
  while (std::getline(ipv6, line)) {
    std::istringstream fields(line);
    std::string destination, prefix, source, sourcePrefix, nextHop, metric, refs, use, flags, name;
    fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refs >> use >>
        flags >> name;
    unsigned long routeFlags = std::stoul(flags, nullptr, 16);
    bool reject = (routeFlags & 0x0200) != 0;
    if (destination == std::string(32, '0') && prefix == "00" && !reject && usable(name)) {
      names.insert(name);
    }
  }
  return names;
}

TEST(NetworkPathMonitorTest, ReportsTheMachinesRealState) {
  NetworkPathMonitor monitor;
  NetworkPath path = monitor.currentPath();
  std::set<std::string> expected = defaultRouteInterfacesFromProc();
  std::set<std::string> found;
  for (const auto& interface : path.interfaces) found.insert(interface.name);
  EXPECT_EQ(found, expected);
  EXPECT_EQ(path.status,
            expected.empty() ? NetworkPath::Status::unsatisfied : NetworkPath::Status::satisfied);
}

// Collects work handed to the monitor's executor and runs it on request.
class WorkInbox {
 public:
  NetworkPathMonitor::Executor executor() {
    return [this](std::function<void()> work) {
      std::lock_guard lock(mutex_);
      work_.push_back(std::move(work));
      arrived_.notify_all();
    };
  }
  // Waits for the next piece of work (a real kernel event, so a real wait).
  bool runNext(std::chrono::seconds limit = std::chrono::seconds(10)) {
    std::function<void()> work;
    {
      std::unique_lock lock(mutex_);
      if (!arrived_.wait_for(lock, limit, [&] { return !work_.empty(); })) return false;
      work = std::move(work_.front());
      work_.pop_front();
    }
    work();
    return true;
  }
  std::size_t pending() {
    std::lock_guard lock(mutex_);
    return work_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> work_;
};

void setLoopbackUp() {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  ASSERT_EQ(::ioctl(fd, SIOCGIFFLAGS, &request), 0);
  request.ifr_flags |= IFF_UP;
  ASSERT_EQ(::ioctl(fd, SIOCSIFFLAGS, &request), 0);
  ::close(fd);
}

// Adds or deletes "default dev lo" in the main table, and waits for the ack.
void changeDefaultRouteOverLoopback(bool add) {
  int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  ASSERT_GE(fd, 0);
  struct {
    nlmsghdr header;
    rtmsg route;
    char attributes[64];
  } request{};
  request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
  request.header.nlmsg_type = add ? RTM_NEWROUTE : RTM_DELROUTE;
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK | (add ? NLM_F_CREATE | NLM_F_EXCL : 0);
  request.header.nlmsg_seq = 7;
  request.route.rtm_family = AF_INET;
  request.route.rtm_table = RT_TABLE_MAIN;
  request.route.rtm_protocol = RTPROT_BOOT;
  request.route.rtm_scope = RT_SCOPE_LINK;
  request.route.rtm_type = RTN_UNICAST;
  auto* attribute = reinterpret_cast<rtattr*>(reinterpret_cast<char*>(&request) +
                                              NLMSG_ALIGN(request.header.nlmsg_len));
  attribute->rta_type = RTA_OIF;
  attribute->rta_len = RTA_LENGTH(sizeof(int));
  int loopback = static_cast<int>(if_nametoindex("lo"));
  std::memcpy(RTA_DATA(attribute), &loopback, sizeof loopback);
  request.header.nlmsg_len = NLMSG_ALIGN(request.header.nlmsg_len) + attribute->rta_len;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  ASSERT_GT(::sendto(fd, &request, request.header.nlmsg_len, 0,
                     reinterpret_cast<sockaddr*>(&kernel), sizeof kernel),
            0);
  char answer[4096];
  ssize_t received = ::recv(fd, answer, sizeof answer, 0);
  ::close(fd);
  ASSERT_GT(received, 0);
  auto* header = reinterpret_cast<nlmsghdr*>(answer);
  ASSERT_EQ(header->nlmsg_type, NLMSG_ERROR);
  EXPECT_EQ(static_cast<nlmsgerr*>(NLMSG_DATA(header))->error, 0);
}

// Runs `body` on a thread of its own inside a new, empty network namespace;
// false when the machine does not allow one.
bool runInEmptyNetworkNamespace(const std::function<void()>& body) {
  bool permitted = false;
  std::thread thread([&] {
    if (::unshare(CLONE_NEWNET) != 0) return;
    permitted = true;
    body();
  });
  thread.join();
  return permitted;
}

TEST(NetworkPathMonitorTest, FollowsRouteChangesInAnEmptyNetworkNamespace) {
  bool permitted = runInEmptyNetworkNamespace([] {
    NetworkPathMonitor monitor;
    EXPECT_EQ(monitor.currentPath(), NetworkPath{});  // only a loopback that is down

    WorkInbox inbox;
    std::vector<NetworkPath> delivered;
    monitor.setUpdateHandler([&](const NetworkPath& path) { delivered.push_back(path); });
    monitor.start(inbox.executor());
    EXPECT_EQ(inbox.pending(), 0u) << "nothing changed since the first reading";

    setLoopbackUp();
    changeDefaultRouteOverLoopback(true);
    // Bringing the link up and adding the route may arrive as one or two
    // changes; wait until the route shows.
    while (delivered.empty() || delivered.back().status != NetworkPath::Status::satisfied) {
      ASSERT_TRUE(inbox.runNext()) << "no update for the new default route";
    }
    ASSERT_EQ(delivered.back().interfaces.size(), 1u);
    EXPECT_EQ(delivered.back().interfaces[0].name, "lo");
    EXPECT_EQ(delivered.back().interfaces[0].type, NetworkInterfaceType::loopback);
    EXPECT_EQ(monitor.currentPath(), delivered.back());

    changeDefaultRouteOverLoopback(false);
    while (delivered.back().status != NetworkPath::Status::unsatisfied) {
      ASSERT_TRUE(inbox.runNext()) << "no update for the removed default route";
    }
    EXPECT_TRUE(delivered.back().interfaces.empty());

    // After cancel nothing more is delivered, also work already queued.
    changeDefaultRouteOverLoopback(true);
    monitor.cancel();
    std::size_t count = delivered.size();
    while (inbox.pending() > 0) inbox.runNext();
    EXPECT_EQ(delivered.size(), count);
  });
  if (!permitted) GTEST_SKIP() << "a new network namespace is not permitted here";
}

}  // namespace
}  // namespace tz
