#pragma once

#include <functional>
#include <memory>

#include "system/network_path.h"
#include "system/routing_table.h"

namespace tz {

// Watches the machine's network path: a worker thread listens to the kernel's
// link and route changes (netlink) and, whenever the path changes, hands the
// new path to the update handler through the executor given to start().
class NetworkPathMonitor {
 public:
  using UpdateHandler = std::function<void(const NetworkPath&)>;
  // Runs a piece of work somewhere (the app passes the main queue).
  using Executor = std::function<void(std::function<void()>)>;

  explicit NetworkPathMonitor(InterfaceClassifier classifier = InterfaceClassifier());
  ~NetworkPathMonitor();  // cancels
  NetworkPathMonitor(const NetworkPathMonitor&) = delete;
  NetworkPathMonitor& operator=(const NetworkPathMonitor&) = delete;

  // Reads the path now, on the calling thread. When the kernel cannot be
  // asked, the path is unsatisfied.
  NetworkPath currentPath();

  // Set before start().
  void setUpdateHandler(UpdateHandler handler);
  // Starts the worker; a path read since the last currentPath() that differs
  // from it is delivered at once. Calling it again does nothing.
  void start(Executor executor);
  // Stops the worker; no update is delivered after it returns, also none
  // already handed to the executor. May be called from an update.
  void cancel();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace tz
