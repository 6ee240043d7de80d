/*
 * Carries SIGINT and SIGTERM from an async-signal context to the main queue through a self-pipe.
 * The handler writes one byte, the watcher thread reads it and posts the callback, and the
 * destructor stops the watcher by writing a zero byte.
 */
#include "termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

#include "dispatch/main_queue.h"

namespace tz {

namespace {

// Signal numbers are nonzero, so this byte is never mistaken for one.
constexpr unsigned char kStopWatching = 0;
constexpr int kSignals[] = {SIGINT, SIGTERM};

// Global because the handler receives only the signal number; at -1 the handler writes nothing.
std::atomic<int> writeEnd{-1};

void onTerminationSignal(int signal) {
  // write may change errno under the interrupted code.
  int savedErrno = errno;
  unsigned char byte = static_cast<unsigned char>(signal);
  int fd = writeEnd.load();
  if (fd >= 0) [[maybe_unused]]
    auto written = ::write(fd, &byte, 1);
  errno = savedErrno;
}

void setHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // SA_RESTART resumes system calls that the signal interrupts instead of failing them with EINTR.
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal)
    : onSignal_(std::move(onSignal)) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("cannot make the signal pipe: ") + std::strerror(errno));
  }
  // The handler must never block on a full pipe.
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  readEnd_ = fds[0];
  // The pipe and watcher exist before the handlers are installed, so no signal is caught without
  // somewhere to go.
  writeEnd.store(fds[1]);
  watcher_ = std::thread([this] { watch(); });
  for (int signal : kSignals) setHandler(signal, onTerminationSignal);
}

TerminationSignals::~TerminationSignals() {
  for (int signal : kSignals) setHandler(signal, SIG_DFL);
  // Handlers are reset first and the fd is swapped to -1, so a late handler cannot write into a
  // closing pipe.
  int fd = writeEnd.exchange(-1);
  unsigned char stop = kStopWatching;
  while (::write(fd, &stop, 1) < 0 && errno == EINTR) {
  }
  watcher_.join();
  ::close(fd);
  ::close(readEnd_);
}

void TerminationSignals::watch() {
  for (;;) {
    unsigned char byte = 0;
    ssize_t count = ::read(readEnd_, &byte, 1);
    if (count < 0 && errno == EINTR) continue;
    // Zero bytes read means end of file; either way the thread ends.
    if (count <= 0 || byte == kStopWatching) return;
    MainQueue::shared().async([onSignal = onSignal_, signal = int(byte)] { onSignal(signal); });
  }
}

}  // namespace tz
