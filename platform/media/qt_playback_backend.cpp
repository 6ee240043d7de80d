// Playback through Qt Multimedia; the player lives on the Qt media thread.
#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <mutex>
#include <optional>

#include "media/detail/qt_media_thread.h"
#include "media/media_error.h"
#include "media/playback_backend.h"

namespace tz {
namespace {

// Qt's playing state is what was asked for; the song only plays once its
// media is loaded, so "playing" waits for that.
std::optional<MusicPlaybackStatus> statusFromQt(QMediaPlayer::PlaybackState state,
                                                QMediaPlayer::MediaStatus media) {
  // Returns nullopt while play has been asked for but the media is in any other status than the
  // four listed, such as still loading, so reportStatus sends nothing until playing is real;
  // StoppedState gives stopped whatever the media status.
  switch (state) {
    case QMediaPlayer::PlayingState:
      switch (media) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::BufferedMedia:
        case QMediaPlayer::StalledMedia:
          return MusicPlaybackStatus::playing;
        default:
          return std::nullopt;
      }
    case QMediaPlayer::PausedState:
      return MusicPlaybackStatus::paused;
    default:
      return MusicPlaybackStatus::stopped;
  }
}

class QtPlaybackBackend : public PlaybackBackend {
 public:
  ~QtPlaybackBackend() override {
    QMediaPlayer* player = player_;
    QAudioOutput* output = output_;
    // The pointers are copied so the lambda never touches this; the player and its output are
    // deleted on the Qt media thread, where ensurePlayer created them, and deleting them while
    // still null, when no load ran, does nothing.
    detail::runOnQtMediaThread([player, output] {
      delete player;
      delete output;
    });
  }

  void setEvents(Events events) override {
    // report copies events_ from the Qt media thread under this same mutex, so replacing the
    // callbacks here does not race with delivery.
    std::lock_guard lock(mutex_);
    events_ = std::move(events);
  }

  // Without a sound output Qt would still "play" into nothing, so a song
  // is loaded only while the system has one.
  void load(const std::filesystem::path& file) override {
    bool hasOutput = false;
    // hasOutput is read after this call returns, so the lambda must have finished by then when ran
    // is true; a false ran leaves hasOutput false and gives the "not available" message below.
    const bool ran = detail::runOnQtMediaThread([&] {
      hasOutput = !QMediaDevices::audioOutputs().isEmpty();
      loaded_ = hasOutput;
      // With no output, clearing an existing player's source keeps the previous song from
      // resuming, and loaded_ = false turns later play() calls into no-ops.
      if (!hasOutput && player_) player_->setSource(QUrl());
      if (!hasOutput) return;
      ensurePlayer();
      // Resetting failed_ lets the first error of the new file be reported.
      failed_ = false;
      player_->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    });
    // The failure is delivered outside the media-thread lambda through report, like every other
    // event.
    if (!ran || !hasOutput) {
      const std::string description =
          ran ? "No sound output device was found." : "Audio playback is not available.";
      report([description](const Events& e) {
        if (e.failed) e.failed(MediaError::make(MediaError::noDevice, description));
      });
    }
  }

  void play() override {
    detail::runOnQtMediaThread([&] {
      // Only a load that found an output may start playback; pause and stop act on any existing
      // player.
      if (player_ && loaded_) player_->play();
    });
  }
  void pause() override {
    detail::runOnQtMediaThread([&] {
      if (player_) player_->pause();
    });
  }
  void stop() override {
    detail::runOnQtMediaThread([&] {
      if (player_) player_->stop();
    });
  }

 private:
  template <typename F>
  void report(F&& deliver) {
    // Callbacks are copied under the lock and run after it is released, so a callback that calls
    // setEvents does not deadlock on the non-recursive mutex.
    Events events;
    {
      std::lock_guard lock(mutex_);
      events = events_;
    }
    deliver(events);
  }

  // On the Qt media thread.
  void reportStatus() {
    auto status = statusFromQt(player_->playbackState(), player_->mediaStatus());
    // Repeats of the same status, such as a mediaStatusChanged that leaves the player playing, are
    // dropped.
    if (!status || status == reported_) return;
    reported_ = status;
    report([status](const Events& e) {
      if (e.statusChanged) e.statusChanged(*status);
    });
  }

  // On the Qt media thread.
  void ensurePlayer() {
    if (player_) return;
    player_ = new QMediaPlayer;
    output_ = new QAudioOutput;
    player_->setAudioOutput(output_);
    // The player is the connection context, so these handlers are disconnected when the destructor
    // deletes it; both state signals run reportStatus against the combined playback and media
    // state.
    QObject::connect(player_, &QMediaPlayer::playbackStateChanged, player_,
                     [this] { reportStatus(); });
    QObject::connect(player_, &QMediaPlayer::mediaStatusChanged, player_,
                     [this] { reportStatus(); });
    QObject::connect(player_, &QMediaPlayer::errorOccurred, player_,
                     [this](QMediaPlayer::Error error, const QString& text) {
                       // Only the first error after a load is reported; stopping the player also
                       // leads reportStatus to send stopped if it was playing or paused.
                       if (error == QMediaPlayer::NoError || failed_) return;
                       failed_ = true;
                       player_->stop();
                       const std::string description =
                           text.isEmpty() ? "The song could not be played." : text.toStdString();
                       report([description](const Events& e) {
                         if (e.failed) {
                           e.failed(MediaError::make(MediaError::playbackFailed, description));
                         }
                       });
                     });
  }

  std::mutex mutex_;
  Events events_;
  QMediaPlayer* player_ = nullptr;  // on the Qt media thread
  QAudioOutput* output_ = nullptr;
  // The last status passed to statusChanged; empty until the first one.
  std::optional<MusicPlaybackStatus> reported_;
  bool failed_ = false;  // one error per loaded file is reported
  bool loaded_ = false;  // the last load set a source
};

}  // namespace

bool hasSoundOutput() {
  bool found = false;
  // found stays false if the lambda could not run, so an unavailable media thread reads as no
  // output.
  detail::runOnQtMediaThread([&] { found = !QMediaDevices::audioOutputs().isEmpty(); });
  return found;
}

std::shared_ptr<PlaybackBackend> makeQtPlaybackBackend() {
  return std::make_shared<QtPlaybackBackend>();
}

}  // namespace tz
