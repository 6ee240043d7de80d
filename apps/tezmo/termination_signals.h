#pragma once

#include <functional>
#include <thread>

namespace tz {

// Turns SIGINT and SIGTERM into work on the main queue. The signal handler
// only writes the signal's number into a pipe; a watcher thread reads it and
// posts `onSignal` to the main queue. One instance per process.
class TerminationSignals {
 public:
  explicit TerminationSignals(std::function<void(int signal)> onSignal);
  // Puts the default handlers back and ends the watcher.
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void watch();

  std::function<void(int)> onSignal_;
  int readEnd_ = -1;
  std::thread watcher_;
};

}  // namespace tz
