/*
 * A single-song player that forwards commands to a PlaybackBackend and turns its events, which may
 * come on any thread, into calls on the main queue. Completions of play wait in pending_ until the
 * back-end reports playing or fails, or until the queue is replaced; each of these empties the
 * whole list. Events reach the player through a weak pointer to a shared holder that the
 * destructor resets, so events queued after destruction are dropped.
 */
#include "media/music_player.h"

#include "dispatch/main_queue.h"
#include "media/media_error.h"

namespace tz {

MusicPlayer& MusicPlayer::shared() {
  static MusicPlayer player(makeQtPlaybackBackend());
  return player;
}

MusicPlayer::MusicPlayer(std::shared_ptr<PlaybackBackend> backend)
    : backend_(std::move(backend)), self_(std::make_shared<MusicPlayer*>(this)) {
  std::weak_ptr<MusicPlayer*> weak = self_;
  auto onMain = [weak](std::function<void(MusicPlayer&)> work) {
    MainQueue::shared().async([weak, work = std::move(work)] {
      if (auto self = weak.lock()) work(**self);
    });
  };
  backend_->setEvents({[onMain](MusicPlaybackStatus status) {
                         onMain([status](MusicPlayer& player) { player.statusChanged(status); });
                       },
                       [onMain](const Error& error) {
                         onMain([error](MusicPlayer& player) { player.failed(error); });
                       }});
}

MusicPlayer::~MusicPlayer() {
  self_.reset();
  backend_->setEvents({});
  backend_->stop();
}

void MusicPlayer::setQueue(PlayableSong song) {
  backend_->stop();
  song_ = std::move(song);
  loaded_ = false;
  finishPending(MediaError::make(MediaError::playbackFailed, "The queue was replaced."));
  if (playbackStatus() != MusicPlaybackStatus::stopped) {
    state_->playbackStatus = MusicPlaybackStatus::stopped;
  }
}

void MusicPlayer::play(Completion completion) {
  // A refusal records the error and still calls the completion later on the main queue, just as a
  // successful play does.
  auto refuse = [this, &completion](Error error) {
    lastError_ = error;
    MainQueue::shared().async([completion, error] {
      if (completion) completion(error);
    });
  };
  if (!song_) return refuse(MediaError::make(MediaError::playbackFailed, "Nothing is queued."));
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(song_->file, ignored)) {
    return refuse(MediaError::make(MediaError::unreadableFile,
                                   "The song file " + song_->file.string() + " was not found."));
  }
  // When already playing, the completion succeeds without touching the back-end.
  if (playbackStatus() == MusicPlaybackStatus::playing) {
    MainQueue::shared().async([completion] {
      if (completion) completion(std::nullopt);
    });
    return;
  }
  pending_.push_back(std::move(completion));
  // A song is loaded only once. setQueue and failed clear loaded_, so the next play loads the file
  // again.
  if (!loaded_) {
    backend_->load(song_->file);
    loaded_ = true;
  }
  backend_->play();
}

void MusicPlayer::pause() { backend_->pause(); }

void MusicPlayer::stop() { backend_->stop(); }

void MusicPlayer::statusChanged(MusicPlaybackStatus status) {
  // Reaching playing clears the last error and completes every waiting play with success. Other
  // statuses leave the completions waiting.
  if (status == MusicPlaybackStatus::playing) {
    lastError_.reset();
    finishPending(std::nullopt);
  }
  if (playbackStatus() != status) state_->playbackStatus = status;
}

void MusicPlayer::failed(const Error& error) {
  lastError_ = error;
  loaded_ = false;
  finishPending(error);
  if (playbackStatus() != MusicPlaybackStatus::stopped) {
    state_->playbackStatus = MusicPlaybackStatus::stopped;
  }
}

void MusicPlayer::finishPending(const std::optional<Error>& error) {
  // The list is moved out before any completion runs, so a completion that calls play again adds
  // to a fresh list, not the one being walked.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& completion : pending) {
    if (completion) completion(error);
  }
}

void FakePlaybackBackend::setEvents(Events events) {
  std::lock_guard lock(mutex_);
  events_ = std::move(events);
}

void FakePlaybackBackend::load(const std::filesystem::path& file) {
  calls_.append("load " + file.filename().string());
}

void FakePlaybackBackend::play() { calls_.append("play"); }

void FakePlaybackBackend::pause() { calls_.append("pause"); }

void FakePlaybackBackend::stop() { calls_.append("stop"); }

std::vector<std::string> FakePlaybackBackend::calls() const { return calls_.items(); }

void FakePlaybackBackend::report(MusicPlaybackStatus status) {
  Events events;
  {
    std::lock_guard lock(mutex_);
    events = events_;
  }
  if (events.statusChanged) events.statusChanged(status);
}

void FakePlaybackBackend::fail(const Error& error) {
  Events events;
  {
    std::lock_guard lock(mutex_);
    events = events_;
  }
  if (events.failed) events.failed(error);
}

}  // namespace tz
