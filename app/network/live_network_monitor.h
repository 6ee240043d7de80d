#pragma once

#include <functional>
#include <memory>

#include "app/network/network_status.h"
#include "combine/published.h"
#include "system/network_path.h"

namespace tz {

// Where network paths come from: the machine's path monitor in the app, a
// scripted source in tests.
class NetworkPathSource {
 public:
  using UpdateHandler = std::function<void(const NetworkPath&)>;
  virtual ~NetworkPathSource() = default;
  virtual NetworkPath currentPath() = 0;
  // Starts sending each new path to `onUpdate`, on any thread.
  virtual void start(UpdateHandler onUpdate) = 0;
};

// The machine's path monitor (netlink) as a path source.
std::unique_ptr<NetworkPathSource> makeSystemNetworkPathSource();

// Follows the network path and publishes it as a status. The status is read
// from the source at construction; every later path is applied on the main
// queue, also when it gives the same status as before.
class LiveNetworkMonitor : public std::enable_shared_from_this<LiveNetworkMonitor> {
 public:
  // Reads the current path now and starts the source.
  static std::shared_ptr<LiveNetworkMonitor> make(std::unique_ptr<NetworkPathSource> source);
  // The process-wide monitor over the machine's path monitor, made on first use.
  static std::shared_ptr<LiveNetworkMonitor> shared();

  // Satisfied: wifi when the path uses Wi-Fi, else cellular when it uses a
  // cellular interface, else other. Anything else: disconnected.
  static NetworkStatus statusFor(const NetworkPath& path);

  void apply(const NetworkPath& path) { status.set(statusFor(path)); }

  Published<NetworkStatus> status{NetworkStatus::disconnected()};

 private:
  explicit LiveNetworkMonitor(std::unique_ptr<NetworkPathSource> source);
  std::unique_ptr<NetworkPathSource> source_;
};

}  // namespace tz
