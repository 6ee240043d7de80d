/*
 * Runs a NetworkPathMonitor with a Shared block owned by both the monitor and its worker thread,
 * holding the handler, executor, last published path and cancel flag under one mutex. start
 * subscribes to route changes, publishes a first read, then starts a thread that polls the netlink
 * socket and an eventfd. On each change the worker rereads the whole snapshot and publishes only a
 * path that differs from the last. cancel sets the flag, signals the eventfd and joins the worker,
 * or detaches it when called from the worker itself.
 */
#include "system/network_path_monitor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "foundation/diagnostics.h"
#include "foundation/error.h"
#include "system/netlink_route.h"

namespace tz {

struct NetworkPathMonitor::Shared {
  explicit Shared(InterfaceClassifier classifier) : classifier(std::move(classifier)) {}
  ~Shared() {
    if (wakeFd >= 0) ::close(wakeFd);
  }

  // On failure it reports and returns a default path: unsatisfied with no interfaces.
  NetworkPath read() {
    try {
      return pathFromSnapshot(readRoutingSnapshot(), classifier);
    } catch (const Error& error) {
      reportFailure("Network path monitor", error.localizedDescription());
      return NetworkPath{};
    }
  }

  // Delivers `path` through the executor unless it equals the last one.
  void publishIfChanged(const NetworkPath& path) {
    {
      std::lock_guard lock(mutex);
      if (last && *last == path) return;
      last = path;
    }
    // A weak pointer keeps queued work from keeping the state alive. cancelled is checked when the
    // work runs, so work queued before a cancel delivers nothing; the handler is called outside
    // the lock, so it may itself call cancel.
    std::weak_ptr<Shared> weak = self;
    executor([weak, path] {
      auto shared = weak.lock();
      if (!shared) return;
      UpdateHandler handler;
      {
        std::lock_guard lock(shared->mutex);
        if (shared->cancelled) return;
        handler = shared->handler;
      }
      if (handler) handler(path);
    });
  }

  void run(std::shared_ptr<RouteChangeSocket> socket) {
    // Slot 1 is the wake eventfd; any event on it ends the thread. A poll error other than EINTR
    // also ends the worker, silently.
    pollfd fds[2] = {{socket->fd(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
      int ready = ::poll(fds, 2, -1);
      if (ready < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
        // Overflow shows as POLLERR on a netlink socket; read it away and re-read.
        socket->drain();
        publishIfChanged(read());
        continue;
      }
      // When drain saw nothing, no reread is done.
      if (socket->drain()) publishIfChanged(read());
    }
  }

  InterfaceClassifier classifier;
  std::weak_ptr<Shared> self;
  std::mutex mutex;
  UpdateHandler handler;
  Executor executor;
  std::optional<NetworkPath> last;
  bool cancelled = false;
  int wakeFd = -1;
  std::thread worker;
};

NetworkPathMonitor::NetworkPathMonitor(InterfaceClassifier classifier)
    : shared_(std::make_shared<Shared>(std::move(classifier))) {
  // make_shared cannot give the block a pointer to itself during construction, so self is filled
  // in here.
  shared_->self = shared_;
}

NetworkPathMonitor::~NetworkPathMonitor() { cancel(); }

// Recording the path as last means start publishes its first read only when it differs from this
// one.
NetworkPath NetworkPathMonitor::currentPath() {
  NetworkPath path = shared_->read();
  std::lock_guard lock(shared_->mutex);
  shared_->last = path;
  return path;
}

void NetworkPathMonitor::setUpdateHandler(UpdateHandler handler) {
  std::lock_guard lock(shared_->mutex);
  shared_->handler = std::move(handler);
}

void NetworkPathMonitor::start(Executor executor) {
  {
    std::lock_guard lock(shared_->mutex);
    // A second start, or one after cancel, does nothing; a start that fails before the thread
    // exists leaves the monitor startable again.
    if (shared_->worker.joinable() || shared_->cancelled) return;
    shared_->executor = std::move(executor);
  }
  std::shared_ptr<RouteChangeSocket> socket;
  try {
    // Subscribe first, then read, so no change falls between the two.
    socket = std::make_shared<RouteChangeSocket>();
  } catch (const Error& error) {
    reportFailure("Network path monitor", error.localizedDescription());
    return;
  }
  shared_->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // On eventfd failure start returns without publishing and the socket is dropped.
  if (shared_->wakeFd < 0) return;
  shared_->publishIfChanged(shared_->read());
  std::lock_guard lock(shared_->mutex);
  // The worker keeps the shared state alive, so a cancel from inside an
  // update it runs can let it finish on its own.
  shared_->worker = std::thread([shared = shared_, socket] { shared->run(socket); });
}

void NetworkPathMonitor::cancel() {
  std::thread worker;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->cancelled = true;
    worker = std::move(shared_->worker);
  }
  // Without a worker there is nothing to wake or join.
  if (!worker.joinable()) return;
  std::uint64_t one = 1;
  (void)::write(shared_->wakeFd, &one, sizeof one);
  if (worker.get_id() == std::this_thread::get_id()) {
    worker.detach();  // called from an update on the worker itself
  } else {
    worker.join();
  }
}

}  // namespace tz
