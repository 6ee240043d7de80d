#pragma once

#include <memory>
#include <vector>

#include "foundation/locked_list.h"
#include "utils/core/soft_assertion.h"

namespace tz {

// An error tracker that keeps every error it is given, for tests and tools
// that need to see what was reported.
class RecordingErrorTracker : public ErrorTracker {
 public:
  void logError(const Error& error) override { errors_.append(error); }
  std::vector<Error> errors() const { return errors_.items(); }
  void clear() { errors_.clear(); }

 private:
  LockedList<Error> errors_;
};

// Installs a recording tracker in the global slot for its lifetime and puts
// the previous tracker back afterwards.
class ScopedRecordingTracker {
 public:
  ScopedRecordingTracker()
      : tracker_(std::make_shared<RecordingErrorTracker>()), previous_(errorTracker.get()) {
    errorTracker.set(tracker_);
  }
  ~ScopedRecordingTracker() { errorTracker.set(previous_); }
  ScopedRecordingTracker(const ScopedRecordingTracker&) = delete;
  ScopedRecordingTracker& operator=(const ScopedRecordingTracker&) = delete;

  std::vector<Error> errors() const { return tracker_->errors(); }
  // The domains of the recorded errors, in order.
  std::vector<std::string> domains() const {
    std::vector<std::string> result;
    for (const auto& error : tracker_->errors()) result.push_back(error.domain());
    return result;
  }
  void clear() { tracker_->clear(); }

 private:
  std::shared_ptr<RecordingErrorTracker> tracker_;
  std::shared_ptr<ErrorTracker> previous_;
};

}  // namespace tz
