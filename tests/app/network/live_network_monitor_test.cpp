/*
 * Checks how LiveNetworkMonitor turns a NetworkPath into a NetworkStatus and how it delivers
 * updates. A scripted path source replaces the system one; its state lives in a shared,
 * mutex-guarded record that the fixture keeps. Through that record the test reaches the handler
 * the monitor registers and calls it from worker threads. Updates must be applied only when the
 * main queue runs, and dropped once the monitor is destroyed.
 */
#include "app/network/live_network_monitor.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "dispatch/main_queue.h"

namespace tz {
namespace {

// Builds a satisfied path whose interfaces get the names if1, if2, … and indices 1, 2, … in the
// order given. For example, {cellular, wifi} gives if1 as cellular and if2 as wifi.
NetworkPath satisfied(std::vector<NetworkInterfaceType> types) {
  NetworkPath path{NetworkPath::Status::satisfied, {}};
  int index = 1;
  for (auto type : types) path.interfaces.push_back({"if" + std::to_string(index), index++, type});
  return path;
}

TEST(LiveNetworkMonitorTest, StatusForAPath) {
  using T = NetworkInterfaceType;
  struct Case {
    const char* what;
    NetworkPath path;
    NetworkStatus expected;
  };
  // The cases fix a priority: wifi beats cellular and cellular beats wired, whatever their order
  // in the path. Wired, loopback and other all report as other. requiresConnection reports
  // disconnected even with an interface, and so does a default-built path.
  std::vector<Case> cases = {
      {"wifi and cellular", satisfied({T::cellular, T::wifi}),
       NetworkStatus::connected(NetworkInterface::wifi)},
      {"cellular", satisfied({T::cellular}), NetworkStatus::connected(NetworkInterface::cellular)},
      {"cellular and wired", satisfied({T::wiredEthernet, T::cellular}),
       NetworkStatus::connected(NetworkInterface::cellular)},
      {"wired", satisfied({T::wiredEthernet}), NetworkStatus::connected(NetworkInterface::other)},
      {"loopback", satisfied({T::loopback}), NetworkStatus::connected(NetworkInterface::other)},
      {"other", satisfied({T::other}), NetworkStatus::connected(NetworkInterface::other)},
      {"needs a connection first",
       {NetworkPath::Status::requiresConnection, {{"ppp0", 3, T::other}}},
       NetworkStatus::disconnected()},
      {"unsatisfied", {}, NetworkStatus::disconnected()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LiveNetworkMonitor::statusFor(c.path), c.expected) << c.what;
  }
}

// A path source the test drives; updates may come from any thread.
class ScriptedPathSource : public NetworkPathSource {
 public:
  struct Shared {
    std::mutex mutex;
    NetworkPath current;
    UpdateHandler onUpdate;
  };
  explicit ScriptedPathSource(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  NetworkPath currentPath() override {
    // Locked because the monitor may read the path from another thread.
    std::lock_guard lock(shared_->mutex);
    return shared_->current;
  }
  void start(UpdateHandler onUpdate) override {
    std::lock_guard lock(shared_->mutex);
    // Keeps the monitor's handler in the shared record, where sendFromWorker calls it directly.
    shared_->onUpdate = std::move(onUpdate);
  }

 private:
  std::shared_ptr<Shared> shared_;
};

class LiveNetworkMonitorScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script->current = satisfied({NetworkInterfaceType::wiredEthernet});
    // The path is set before make, so the monitor knows its first status at construction, as the
    // next test expects.
    monitor = LiveNetworkMonitor::make(std::make_unique<ScriptedPathSource>(script));
  }
  // Sends a path from a worker thread, as the machine's monitor does.
  void sendFromWorker(const NetworkPath& path) {
    // join returns only after the handler has run, so the update is already queued when the caller
    // continues.
    std::thread([&] { script->onUpdate(path); }).join();
  }

  MainQueueTestScope mainQueue;
  std::shared_ptr<ScriptedPathSource::Shared> script =
      std::make_shared<ScriptedPathSource::Shared>();
  std::shared_ptr<LiveNetworkMonitor> monitor;
};

TEST_F(LiveNetworkMonitorScriptTest, KnowsTheStatusAtOnceAndTellsNewSubscribers) {
  EXPECT_EQ(monitor->status.value(), NetworkStatus::connected(NetworkInterface::other));
  std::vector<NetworkStatus> received;
  auto subscription = monitor->status.publisher().sink(
      [&](const NetworkStatus& status) { received.push_back(status); });
  // A new subscriber receives the current value at once, before any update arrives.
  EXPECT_EQ(received, std::vector{NetworkStatus::connected(NetworkInterface::other)});
}

TEST_F(LiveNetworkMonitorScriptTest, AppliesUpdatesOnTheMainQueueOnlyAndRepeatsEqualOnes) {
  std::vector<NetworkStatus> received;
  std::vector<NetworkStatus> readDuringDelivery;
  std::vector<bool> onMain;
  auto subscription = monitor->status.publisher().sink([&](const NetworkStatus& status) {
    received.push_back(status);
    // Reads the stored value inside the callback to show whether it is written before or after
    // delivery.
    readDuringDelivery.push_back(monitor->status.value());
    onMain.push_back(MainQueue::shared().isCurrent());
  });

  sendFromWorker(satisfied({NetworkInterfaceType::wifi}));
  sendFromWorker({});
  // Two identical updates are both queued and both delivered; equal values are not filtered out.
  sendFromWorker({});
  EXPECT_EQ(received.size(), 1u) << "nothing is applied before the main queue runs";
  // One queued task for each of the three updates.
  EXPECT_EQ(MainQueue::shared().runUntilIdle(), 3u);

  auto wifi = NetworkStatus::connected(NetworkInterface::wifi);
  auto other = NetworkStatus::connected(NetworkInterface::other);
  auto off = NetworkStatus::disconnected();
  EXPECT_EQ(received, (std::vector{other, wifi, off, off}));
  // During a delivery the stored status is still the previous one.
  EXPECT_EQ(readDuringDelivery, (std::vector{other, other, wifi, off}));
  EXPECT_EQ(onMain, (std::vector{true, true, true, true}));
  EXPECT_EQ(monitor->status.value(), off);
}

TEST_F(LiveNetworkMonitorScriptTest, UpdatesAfterTheMonitorIsGoneAreDropped) {
  std::weak_ptr<LiveNetworkMonitor> weak = monitor;
  sendFromWorker({});
  monitor.reset();
  EXPECT_TRUE(weak.expired());
  // The queued task still runs and is counted, but finds no monitor to update.
  EXPECT_EQ(MainQueue::shared().runUntilIdle(), 1u);  // runs and does nothing
}

}  // namespace
}  // namespace tz
