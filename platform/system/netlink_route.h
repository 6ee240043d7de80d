#pragma once

#include "system/routing_table.h"

namespace tz {

// Reads the links and default routes from the kernel over a NETLINK_ROUTE
// socket (in the calling thread's network namespace). Throws tz::Error with
// the domain "NetlinkErrorDomain" and the errno as code on failure.
RoutingSnapshot readRoutingSnapshot();

// A NETLINK_ROUTE socket subscribed to link and IPv4/IPv6 route changes.
class RouteChangeSocket {
 public:
  // Throws tz::Error like readRoutingSnapshot().
  RouteChangeSocket();
  ~RouteChangeSocket();
  RouteChangeSocket(const RouteChangeSocket&) = delete;
  RouteChangeSocket& operator=(const RouteChangeSocket&) = delete;

  int fd() const { return fd_; }
  // Reads every waiting message without blocking; true when anything arrived
  // (a lost-message overflow counts, since the state must be read again).
  bool drain();

 private:
  int fd_ = -1;
};

}  // namespace tz
