#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combine/observable_object.h"
#include "combine/published.h"
#include "media/playback_backend.h"

namespace tz {

// A song the player can play: a local audio file and what to show for it.
struct PlayableSong {
  std::string id;
  std::string title;
  std::string artist;
  std::filesystem::path file;
  friend bool operator==(const PlayableSong&, const PlayableSong&) = default;
};

// The player's observable state; changes are announced on the main queue.
class MusicPlayerState : public ObservableObject {
 public:
  Published<MusicPlaybackStatus> playbackStatus{this, MusicPlaybackStatus::stopped};
};

// The app's music player: a queue of one song, play and pause. Used on the
// main queue.
class MusicPlayer {
 public:
  using Completion = std::function<void(const std::optional<Error>&)>;

  // The process's player, over Qt Multimedia.
  static MusicPlayer& shared();
  explicit MusicPlayer(std::shared_ptr<PlaybackBackend> backend);
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // Replaces the queue with one song and stops what was playing.
  void setQueue(PlayableSong song);
  const std::optional<PlayableSong>& currentEntry() const { return song_; }

  // Starts or resumes. The completion runs on the main queue: with nothing
  // once playing, with an Error when nothing is queued, the file is missing
  // or the back-end fails.
  void play(Completion completion = {});
  void pause();
  void stop();

  MusicPlayerState& state() { return *state_; }
  MusicPlaybackStatus playbackStatus() const { return state_->playbackStatus.value(); }
  // The last failure, until the next successful play.
  const std::optional<Error>& lastError() const { return lastError_; }

 private:
  void statusChanged(MusicPlaybackStatus status);
  void failed(const Error& error);
  void finishPending(const std::optional<Error>& error);

  std::shared_ptr<PlaybackBackend> backend_;
  std::shared_ptr<MusicPlayerState> state_ = std::make_shared<MusicPlayerState>();
  std::optional<PlayableSong> song_;
  bool loaded_ = false;
  std::optional<Error> lastError_;
  std::vector<Completion> pending_;
  std::shared_ptr<MusicPlayer*> self_;  // cleared on destruction, for late events
};

}  // namespace tz
