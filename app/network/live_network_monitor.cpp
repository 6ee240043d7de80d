/*
 * Turns the machine's network path into a published status: a path source feeds paths, and the
 * monitor sets its status from the path read at creation and then from each update, moved onto the
 * main queue.
 */
#include "app/network/live_network_monitor.h"

#include "dispatch/main_queue.h"
#include "dispatch/weak_guard.h"
#include "system/network_path_monitor.h"

namespace tz {
namespace {

class SystemNetworkPathSource : public NetworkPathSource {
 public:
  NetworkPath currentPath() override { return monitor_.currentPath(); }
  void start(UpdateHandler onUpdate) override {
    // The handler is set before start, so no update sent at start is lost.
    monitor_.setUpdateHandler(std::move(onUpdate));
    // The handler posts to the main queue itself; run it on the worker.
    monitor_.start([](std::function<void()> work) { work(); });
  }

 private:
  NetworkPathMonitor monitor_;
};

}  // namespace

std::unique_ptr<NetworkPathSource> makeSystemNetworkPathSource() {
  return std::make_unique<SystemNetworkPathSource>();
}

LiveNetworkMonitor::LiveNetworkMonitor(std::unique_ptr<NetworkPathSource> source)
    : source_(std::move(source)) {}

std::shared_ptr<LiveNetworkMonitor> LiveNetworkMonitor::make(
    std::unique_ptr<NetworkPathSource> source) {
  // Plain new because the constructor is private, which make_shared cannot reach.
  std::shared_ptr<LiveNetworkMonitor> monitor(new LiveNetworkMonitor(std::move(source)));
  // Read before the source starts, so the status reflects the present path instead of the default
  // disconnected.
  monitor->apply(monitor->source_->currentPath());
  auto apply = guardWeak(
      monitor, [](LiveNetworkMonitor& self, const NetworkPath& path) { self.apply(path); });
  monitor->source_->start([apply](const NetworkPath& path) {
    MainQueue::shared().async([apply, path]() mutable { apply(path); });
  });
  return monitor;
}

std::shared_ptr<LiveNetworkMonitor> LiveNetworkMonitor::shared() {
  static const std::shared_ptr<LiveNetworkMonitor> instance = make(makeSystemNetworkPathSource());
  return instance;
}

NetworkStatus LiveNetworkMonitor::statusFor(const NetworkPath& path) {
  // Wi-Fi is checked first, so a path using both Wi-Fi and cellular reports wifi.
  if (path.status != NetworkPath::Status::satisfied) return NetworkStatus::disconnected();
  if (path.usesInterfaceType(NetworkInterfaceType::wifi)) {
    return NetworkStatus::connected(NetworkInterface::wifi);
  }
  if (path.usesInterfaceType(NetworkInterfaceType::cellular)) {
    return NetworkStatus::connected(NetworkInterface::cellular);
  }
  return NetworkStatus::connected(NetworkInterface::other);
}

}  // namespace tz
