/*
 * Reads the kernel's links, default routes and next-hop objects over rtnetlink into a
 * RoutingSnapshot, and provides a socket subscribed to their changes. readRoutingSnapshot sends up
 * to three dump requests on one socket, links then routes then next hops, the last only when some
 * default route names a next-hop id; each dump reply is parsed by a type-specific function that
 * adds entries to the snapshot. RouteChangeSocket only reports that something arrived, leaving the
 * caller to read the whole snapshot again. Every system failure becomes a tz::Error carrying
 * errno.
 */
#include "system/netlink_route.h"

#include <linux/netlink.h>
#include <linux/nexthop.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/file_descriptor.h"

namespace tz {
namespace {

constexpr const char* kDomain = "NetlinkErrorDomain";

// The message joins the step and the errno text, e.g. "netlink bind: " followed by strerror of the
// code.
Error systemError(const std::string& what, int code) {
  return Error::described(kDomain, code, what + ": " + std::strerror(code));
}

// groups 0 joins no multicast group, as for dumps. errno is saved before close, which may
// overwrite it, and the socket is closed on a bind failure so it is not leaked.
int openRouteSocket(unsigned groups, int extraFlags) {
  int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | extraFlags, NETLINK_ROUTE);
  if (fd < 0) throw systemError("netlink socket", errno);
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  address.nl_groups = groups;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int code = errno;
    ::close(fd);
    throw systemError("netlink bind", code);
  }
  return fd;
}

// Messages too short for ifinfomsg are skipped. A link is stored even without a name, and a later
// message for the same index replaces it. The name length is capped by the attribute payload, so a
// missing terminator cannot be read past.
void parseLink(const nlmsghdr* header, RoutingSnapshot& snapshot) {
  if (header->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg))) return;
  const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(header));
  RoutingSnapshot::Link link;
  link.flags = info->ifi_flags;
  link.hardwareType = info->ifi_type;
  int length = static_cast<int>(IFLA_PAYLOAD(header));
  for (const rtattr* attribute = IFLA_RTA(info); RTA_OK(attribute, length);
       attribute = RTA_NEXT(attribute, length)) {
    if (attribute->rta_type == IFLA_IFNAME) {
      const char* name = static_cast<const char*>(RTA_DATA(attribute));
      link.name.assign(name, strnlen(name, RTA_PAYLOAD(attribute)));
    }
  }
  snapshot.links[info->ifi_index] = std::move(link);
}

// Keeps only default routes: prefix length 0 and unicast type. rtm_table is only 8 bits, so
// RTA_TABLE, when present, overrides it. The local table is rejected only after the attributes,
// since the real table is known only then.
void parseRoute(const nlmsghdr* header, RoutingSnapshot& snapshot) {
  if (header->nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg))) return;
  const auto* route = static_cast<const rtmsg*>(NLMSG_DATA(header));
  if (route->rtm_dst_len != 0 || route->rtm_type != RTN_UNICAST) return;
  unsigned table = route->rtm_table;
  int outputInterface = 0;
  std::uint32_t nexthopId = 0;
  std::vector<RoutingSnapshot::DefaultRoute> hops;
  int length = static_cast<int>(RTM_PAYLOAD(header));
  for (const rtattr* attribute = RTM_RTA(route); RTA_OK(attribute, length);
       attribute = RTA_NEXT(attribute, length)) {
    if (attribute->rta_type == RTA_TABLE && RTA_PAYLOAD(attribute) >= sizeof(std::uint32_t)) {
      std::uint32_t value;
      std::memcpy(&value, RTA_DATA(attribute), sizeof value);
      table = value;
    } else if (attribute->rta_type == RTA_OIF && RTA_PAYLOAD(attribute) >= sizeof(int)) {
      std::memcpy(&outputInterface, RTA_DATA(attribute), sizeof outputInterface);
    } else if (attribute->rta_type == RTA_NH_ID &&
               RTA_PAYLOAD(attribute) >= sizeof(std::uint32_t)) {
      std::memcpy(&nexthopId, RTA_DATA(attribute), sizeof nexthopId);
    } else if (attribute->rta_type == RTA_MULTIPATH) {
      // left is signed so that subtracting an aligned hop length can drop below zero and end the
      // loop; each hop must be at least a header long and fit in what remains.
      auto left = static_cast<long>(RTA_PAYLOAD(attribute));
      const auto* hop = static_cast<const rtnexthop*>(RTA_DATA(attribute));
      while (left >= static_cast<long>(sizeof(rtnexthop)) && hop->rtnh_len >= sizeof(rtnexthop) &&
             static_cast<long>(hop->rtnh_len) <= left) {
        // Either a link-down or a dead flag marks the hop down.
        bool down = (hop->rtnh_flags & (RTNH_F_LINKDOWN | RTNH_F_DEAD)) != 0;
        hops.push_back({hop->rtnh_ifindex, down});
        left -= RTNH_ALIGN(hop->rtnh_len);
        hop = RTNH_NEXT(hop);
      }
    }
  }
  if (table == RT_TABLE_LOCAL) return;
  bool down = (route->rtm_flags & (RTNH_F_LINKDOWN | RTNH_F_DEAD)) != 0;
  // A route naming a next-hop object yields one entry with interface 0 and that id; its output
  // interface and multipath hops are then not used.
  if (nexthopId != 0) {
    snapshot.defaultRoutes.push_back({0, down, nexthopId});
    return;
  }
  // Otherwise a route with both an output interface and multipath hops adds an entry for each, the
  // interface first.
  if (outputInterface != 0) snapshot.defaultRoutes.push_back({outputInterface, down});
  for (auto& hop : hops) snapshot.defaultRoutes.push_back(hop);
}

void parseNexthop(const nlmsghdr* header, RoutingSnapshot& snapshot) {
  if (header->nlmsg_len < NLMSG_LENGTH(sizeof(nhmsg))) return;
  const auto* message = static_cast<const nhmsg*>(NLMSG_DATA(header));
  RoutingSnapshot::Nexthop nexthop;
  nexthop.linkDown = (message->nh_flags & (RTNH_F_LINKDOWN | RTNH_F_DEAD)) != 0;
  std::uint32_t id = 0;
  bool blackhole = false;
  // The attribute area starts after the aligned nhmsg and is computed by hand here rather than by
  // an RTM-style macro.
  int length = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof(nhmsg)));
  const auto* attribute = reinterpret_cast<const rtattr*>(reinterpret_cast<const char*>(message) +
                                                          NLMSG_ALIGN(sizeof(nhmsg)));
  for (; RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
    std::size_t size = RTA_PAYLOAD(attribute);
    if (attribute->rta_type == NHA_ID && size >= sizeof id) {
      std::memcpy(&id, RTA_DATA(attribute), sizeof id);
    } else if (attribute->rta_type == NHA_OIF && size >= sizeof(std::uint32_t)) {
      std::uint32_t oif;
      std::memcpy(&oif, RTA_DATA(attribute), sizeof oif);
      nexthop.interfaceIndex = static_cast<int>(oif);
    } else if (attribute->rta_type == NHA_BLACKHOLE) {
      blackhole = true;
    } else if (attribute->rta_type == NHA_GROUP) {
      // Only each group member's id is kept; a trailing partial member is ignored.
      for (std::size_t offset = 0; offset + sizeof(nexthop_grp) <= size;
           offset += sizeof(nexthop_grp)) {
        nexthop_grp member;
        std::memcpy(&member, static_cast<const char*>(RTA_DATA(attribute)) + offset, sizeof member);
        nexthop.group.push_back(member.id);
      }
    }
  }
  // Next hops without an id and blackholes are left out of the snapshot.
  if (id != 0 && !blackhole) snapshot.nexthops[id] = std::move(nexthop);
}

// Sends one dump request and parses every answer until the dump is done.
void dump(int fd, std::uint16_t type, std::uint32_t sequence, RoutingSnapshot& snapshot) {
  struct {
    nlmsghdr header;
    union {
      ifinfomsg link;
      rtmsg route;
      nhmsg nexthop;
    } body;
  } request{};
  request.header.nlmsg_type = type;
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.header.nlmsg_seq = sequence;
  // Every body starts with its family, AF_UNSPEC (0) here: all families.
  std::size_t bodySize = type == RTM_GETLINK    ? sizeof(ifinfomsg)
                         : type == RTM_GETROUTE ? sizeof(rtmsg)
                                                : sizeof(nhmsg);
  // The length covers the header plus only the body matching the type, not the union's largest
  // member.
  request.header.nlmsg_len = NLMSG_LENGTH(bodySize);
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  // A zero port id addresses the kernel.
  if (::sendto(fd, &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
               sizeof kernel) < 0) {
    throw systemError("netlink request", errno);
  }
  // A dump may span several reads, so reading repeats until NLMSG_DONE or an error message ends
  // it.
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    ssize_t received = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (received < 0) {
      if (errno == EINTR) continue;
      throw systemError("netlink receive", errno);
    }
    auto length = static_cast<unsigned>(received);
    for (auto* header = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(header, length);
         header = NLMSG_NEXT(header, length)) {
      // Replies carrying another sequence number, such as leftovers of an earlier dump on the same
      // socket, are skipped; each dump therefore uses its own number.
      if (header->nlmsg_seq != sequence) continue;
      if (header->nlmsg_type == NLMSG_DONE) return;
      if (header->nlmsg_type == NLMSG_ERROR) {
        const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
        // The kernel reports a negative errno, negated here; an error value of 0 is an
        // acknowledgement and just ends the dump.
        if (header->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr)) && error->error != 0) {
          throw systemError("netlink dump", -error->error);
        }
        return;
      }
      if (header->nlmsg_type == RTM_NEWLINK) parseLink(header, snapshot);
      if (header->nlmsg_type == RTM_NEWROUTE) parseRoute(header, snapshot);
      if (header->nlmsg_type == RTM_NEWNEXTHOP) parseNexthop(header, snapshot);
    }
  }
}

}  // namespace

RoutingSnapshot readRoutingSnapshot() {
  // FileDescriptor closes the socket whether the dumps return or throw.
  FileDescriptor socket(openRouteSocket(0, 0));
  RoutingSnapshot snapshot;
  dump(socket.get(), RTM_GETLINK, 1, snapshot);
  dump(socket.get(), RTM_GETROUTE, 2, snapshot);
  bool namesNexthops = false;
  for (const auto& route : snapshot.defaultRoutes) namesNexthops |= route.nexthopId != 0;
  // Only needed when a route names a next-hop object; older kernels refuse it.
  if (namesNexthops) {
    // On a refusal the snapshot is returned without next hops, so the ids named by routes stay
    // unresolved.
    try {
      dump(socket.get(), RTM_GETNEXTHOP, 3, snapshot);
    } catch (const Error&) {
    }
  }
  return snapshot;
}

// The group bitmask is passed to bind; the socket is non-blocking so drain can stop when it is
// empty.
RouteChangeSocket::RouteChangeSocket()
    : fd_(openRouteSocket(RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE, SOCK_NONBLOCK)) {
  // Next-hop objects have no legacy group bit; kernels without them refuse this.
  int group = RTNLGRP_NEXTHOP;
  (void)::setsockopt(fd_, SOL_NETLINK, NETLINK_ADD_MEMBERSHIP, &group, sizeof group);
}

RouteChangeSocket::~RouteChangeSocket() {
  if (fd_ >= 0) ::close(fd_);
}

// Message contents are thrown away. A read of zero, EAGAIN or any other error ends the loop with
// whatever was seen so far; ENOBUFS marks lost messages, so it counts as a change.
bool RouteChangeSocket::drain() {
  std::vector<char> buffer(64 * 1024);
  bool any = false;
  for (;;) {
    ssize_t received = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (received > 0) {
      any = true;
      continue;
    }
    if (received < 0 && errno == EINTR) continue;
    if (received < 0 && errno == ENOBUFS) {
      any = true;
      continue;
    }
    return any;
  }
}

}  // namespace tz
