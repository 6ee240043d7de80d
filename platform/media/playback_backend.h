#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/error.h"
#include "foundation/locked_list.h"

namespace tz {

enum class MusicPlaybackStatus { stopped, playing, paused, interrupted };

// What actually plays a file. Events may arrive on any thread.
class PlaybackBackend {
 public:
  struct Events {
    std::function<void(MusicPlaybackStatus)> statusChanged;
    std::function<void(const Error&)> failed;
  };

  virtual ~PlaybackBackend() = default;
  virtual void setEvents(Events events) = 0;
  virtual void load(const std::filesystem::path& file) = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;
};

// Qt Multimedia's player with the default audio output. Without a sound
// output a load fails with MediaError::noDevice.
std::shared_ptr<PlaybackBackend> makeQtPlaybackBackend();
// Whether the system has a sound output to play to.
bool hasSoundOutput();

// A scripted back-end for tests: it records the calls; the test reports the
// status changes and failures the real one would.
class FakePlaybackBackend : public PlaybackBackend {
 public:
  void setEvents(Events events) override;
  void load(const std::filesystem::path& file) override;
  void play() override;
  void pause() override;
  void stop() override;

  std::vector<std::string> calls() const;
  void report(MusicPlaybackStatus status);
  void fail(const Error& error);

 private:
  mutable std::mutex mutex_;
  Events events_;
  LockedList<std::string> calls_;
};

}  // namespace tz
