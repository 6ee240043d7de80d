#include "system/network_path_monitor.h"

#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <linux/nexthop.h>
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
#include <future>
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

struct Attribute {
  std::uint16_t type;
  std::uint32_t value;
};

// Sends one request to the kernel; returns the acknowledged error (0 for
// success, a negative errno otherwise).
template <typename Body>
int netlinkRequest(std::uint16_t type, std::uint16_t flags, const Body& body,
                   std::initializer_list<Attribute> attributes) {
  alignas(nlmsghdr) char request[256] = {};
  auto* header = reinterpret_cast<nlmsghdr*>(request);
  header->nlmsg_type = type;
  header->nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK | flags;
  header->nlmsg_seq = 7;
  std::memcpy(NLMSG_DATA(header), &body, sizeof body);
  header->nlmsg_len = NLMSG_LENGTH(sizeof body);
  for (const auto& [attributeType, value] : attributes) {
    auto* attribute = reinterpret_cast<rtattr*>(request + NLMSG_ALIGN(header->nlmsg_len));
    attribute->rta_type = attributeType;
    attribute->rta_len = RTA_LENGTH(sizeof value);
    std::memcpy(RTA_DATA(attribute), &value, sizeof value);
    header->nlmsg_len = NLMSG_ALIGN(header->nlmsg_len) + attribute->rta_len;
  }
  int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd < 0) return -errno;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  ssize_t sent = ::sendto(fd, request, header->nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
                          sizeof kernel);
  alignas(nlmsghdr) char answer[4096];
  ssize_t received = sent > 0 ? ::recv(fd, answer, sizeof answer, 0) : -1;
  int code = errno;
  ::close(fd);
  if (received <= 0) return -code;
  auto* reply = reinterpret_cast<nlmsghdr*>(answer);
  if (reply->nlmsg_type != NLMSG_ERROR) return -EPROTO;
  return static_cast<nlmsgerr*>(NLMSG_DATA(reply))->error;
}

std::uint32_t loopbackIndex() { return if_nametoindex("lo"); }

// Adds or deletes a default route in the main table: over lo, or through
// the next-hop object `nexthopId` when it is not 0.
void changeDefaultRoute(bool add, std::uint32_t nexthopId = 0) {
  rtmsg route{};
  route.rtm_family = AF_INET;
  route.rtm_table = RT_TABLE_MAIN;
  route.rtm_protocol = RTPROT_BOOT;
  route.rtm_scope = RT_SCOPE_LINK;
  route.rtm_type = RTN_UNICAST;
  Attribute target =
      nexthopId != 0 ? Attribute{RTA_NH_ID, nexthopId} : Attribute{RTA_OIF, loopbackIndex()};
  EXPECT_EQ(netlinkRequest(add ? RTM_NEWROUTE : RTM_DELROUTE, add ? NLM_F_CREATE | NLM_F_EXCL : 0,
                           route, {target}),
            0);
}

// False when the kernel has no next-hop objects.
bool addNexthopOverLoopback(std::uint32_t id) {
  nhmsg nexthop{};
  nexthop.nh_family = AF_INET;
  return netlinkRequest(RTM_NEWNEXTHOP, NLM_F_CREATE | NLM_F_EXCL, nexthop,
                        {{NHA_ID, id}, {NHA_OIF, loopbackIndex()}}) == 0;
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
    changeDefaultRoute(true);
    // Bringing the link up and adding the route may arrive as one or two
    // changes; wait until the route shows.
    while (delivered.empty() || delivered.back().status != NetworkPath::Status::satisfied) {
      ASSERT_TRUE(inbox.runNext()) << "no update for the new default route";
    }
    ASSERT_EQ(delivered.back().interfaces.size(), 1u);
    EXPECT_EQ(delivered.back().interfaces[0].name, "lo");
    EXPECT_EQ(delivered.back().interfaces[0].type, NetworkInterfaceType::loopback);
    EXPECT_EQ(monitor.currentPath(), delivered.back());

    changeDefaultRoute(false);
    while (delivered.back().status != NetworkPath::Status::unsatisfied) {
      ASSERT_TRUE(inbox.runNext()) << "no update for the removed default route";
    }
    EXPECT_TRUE(delivered.back().interfaces.empty());

    // A default route through a next-hop object, where the kernel has them.
    if (addNexthopOverLoopback(5)) {
      changeDefaultRoute(true, 5);
      while (delivered.back().status != NetworkPath::Status::satisfied) {
        ASSERT_TRUE(inbox.runNext()) << "no update for the route through a next hop";
      }
      ASSERT_EQ(delivered.back().interfaces.size(), 1u);
      EXPECT_EQ(delivered.back().interfaces[0].name, "lo");
      changeDefaultRoute(false, 5);
      while (delivered.back().status != NetworkPath::Status::unsatisfied) {
        ASSERT_TRUE(inbox.runNext()) << "no update for the removed route";
      }
    }

    // After cancel nothing more is delivered, also work already queued.
    changeDefaultRoute(true);
    monitor.cancel();
    std::size_t count = delivered.size();
    while (inbox.pending() > 0) inbox.runNext();
    EXPECT_EQ(delivered.size(), count);

    // An update may cancel its own monitor from the worker thread.
    NetworkPathMonitor selfCancelling;
    selfCancelling.currentPath();
    std::promise<void> handled;
    selfCancelling.setUpdateHandler([&](const NetworkPath&) {
      selfCancelling.cancel();
      handled.set_value();
    });
    selfCancelling.start([](std::function<void()> work) { work(); });
    changeDefaultRoute(false);
    EXPECT_EQ(handled.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  });
  if (!permitted) GTEST_SKIP() << "a new network namespace is not permitted here";
}

}  // namespace
}  // namespace tz
