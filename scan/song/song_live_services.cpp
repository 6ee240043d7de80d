/*
 * Adapts the media layer's audio engine, audio session, music player and permission centre to the
 * song search and song match service interfaces, and assembles the live service bundles from them.
 * The tap downmixes each buffer to mono before handing it on. The player maps the media playback
 * states onto three statuses. The music authorization answers on the main queue. Both bundles read
 * songs from a catalogue passed in, and sharedSongCatalogue gives one process-wide catalogue over
 * the default folder.
 */
#include "scan/song/song_live_services.h"

#include <utility>
#include <vector>

#include "app/analytics/analytics.h"
#include "app/haptics/haptics.h"
#include "app/permissions/system_actions.h"
#include "dispatch/main_queue.h"
#include "dispatch/task.h"
#include "foundation/url.h"
#include "media/song_session.h"
#include "uikit/alert_controller.h"
#include "uikit/application.h"
#include "utils/uikit/application_helpers.h"

namespace tz {

MediaSongSearchAudioEngine::MediaSongSearchAudioEngine(std::shared_ptr<AudioEngine> engine)
    : engine_(std::move(engine)) {}

void MediaSongSearchAudioEngine::installTap(int bus, std::uint32_t bufferSize, TapBlock block) {
  AudioInputNode& input = engine_->inputNode();
  // Any existing tap on the bus is removed first, so a second install replaces the first.
  input.removeTap(bus);
  input.installTap(bus, bufferSize, std::nullopt,
                   [block = std::move(block)](const AudioPCMBuffer& buffer, const AudioTime& time) {
                     SongAudioBuffer mono;
                     mono.sampleRate = buffer.format().sampleRate;
                     const std::uint32_t channels = buffer.format().channelCount;
                     const std::uint32_t frames = buffer.frameLength();
                     // Example: stereo samples 0.2 and 0.6 sum to 0.8 and are averaged to 0.4; a
                     // single channel is copied unchanged.
                     mono.samples.assign(frames, 0.0f);
                     for (std::uint32_t c = 0; c < channels; ++c) {
                       const float* plane = buffer.floatChannelData(c);
                       for (std::uint32_t i = 0; i < frames; ++i) mono.samples[i] += plane[i];
                     }
                     if (channels > 1) {
                       for (float& sample : mono.samples) sample /= static_cast<float>(channels);
                     }
                     // The tap's sample time is handed on as a double.
                     block(mono, static_cast<double>(time.sampleTime));
                   });
}

void MediaSongSearchAudioEngine::removeTap(int bus) { engine_->inputNode().removeTap(bus); }
void MediaSongSearchAudioEngine::start() { engine_->start(); }
void MediaSongSearchAudioEngine::stop() { engine_->stop(); }

void MediaSongSearchAudioSession::setPlayAndRecordCategory() {
  // Play-and-record lets the microphone run; mixing keeps other apps' audio playing, and output
  // goes to the speaker.
  session_.setCategory(
      AudioSessionCategory::playAndRecord,
      AudioSessionCategoryOptions::mixWithOthers | AudioSessionCategoryOptions::defaultToSpeaker);
}

void MediaSongSearchAudioSession::setActive(bool active) {
  // Other apps are told when the session deactivates, so their interrupted audio can resume.
  session_.setActive(active, AudioSessionSetActiveOptions::notifyOthersOnDeactivation);
}

SongMatchPlayer::Status MediaSongMatchPlayer::playbackStatus() const {
  // An interrupted player is reported as paused.
  switch (player_.playbackStatus()) {
    case MusicPlaybackStatus::playing:
      return Status::playing;
    case MusicPlaybackStatus::paused:
    case MusicPlaybackStatus::interrupted:
      return Status::paused;
    case MusicPlaybackStatus::stopped:
      break;
  }
  return Status::stopped;
}

Publisher<Void> MediaSongMatchPlayer::stateChanges() const {
  return player_.state().objectWillChange().publisher();
}

void MediaSongMatchPlayer::setQueue(const CatalogueSong& song) {
  // A song without a title or artist is queued with empty strings for them.
  player_.setQueue(PlayableSong{song.id, song.title.value_or(""), song.artist.value_or(""),
                                std::filesystem::path(song.filePath)});
}

void MediaSongMatchPlayer::play(std::function<void(std::optional<Error>)> completion) {
  player_.play([completion = std::move(completion)](const std::optional<Error>& error) {
    // A null completion is tolerated; the player's error is dropped then.
    if (completion) completion(error);
  });
}

void MediaSongMatchPlayer::pause() { player_.pause(); }

namespace {

void presentAlertOnTop(std::shared_ptr<UIAlertController> alert) {
  presentOnTop(std::shared_ptr<UIViewController>(std::move(alert)), true);
}

// Limited access counts as authorized for the music library.
MusicAuthorizationStatus musicStatus(PermissionStatus status) {
  switch (status) {
    case PermissionStatus::notDetermined:
      return MusicAuthorizationStatus::notDetermined;
    case PermissionStatus::restricted:
      return MusicAuthorizationStatus::restricted;
    case PermissionStatus::denied:
      return MusicAuthorizationStatus::denied;
    case PermissionStatus::authorized:
    case PermissionStatus::limited:
      break;
  }
  return MusicAuthorizationStatus::authorized;
}

}  // namespace

MusicAuthorization permissionCenterMusicAuthorization(std::shared_ptr<PermissionCenter> center) {
  MusicAuthorization authorization;
  authorization.status = [center] {
    return musicStatus(center->status(PermissionKind::musicLibrary));
  };
  authorization.request = [center](std::function<void(MusicAuthorizationStatus)> completion) {
    center->request(PermissionKind::musicLibrary, [completion](PermissionStatus status) {
      // The permission centre may answer on any thread; the status is mapped and delivered on the
      // main queue.
      MainQueue::shared().async([completion, status] { completion(musicStatus(status)); });
    });
  };
  return authorization;
}

std::shared_ptr<SongCatalogue> sharedSongCatalogue() {
  // A function-local static is created once, even with concurrent first calls, and every caller
  // shares it.
  static const auto catalogue = std::make_shared<SongCatalogue>(SongCatalogue::defaultFolder());
  return catalogue;
}

SongSearchServices liveSongSearchServices(std::shared_ptr<SongCatalogue> catalogue) {
  SongSearchServices services;
  services.audioEngine =
      std::make_shared<MediaSongSearchAudioEngine>(std::make_shared<AudioEngine>());
  services.audioSession = std::make_shared<MediaSongSearchAudioSession>();
  // The session gets a closure rather than a snapshot, so each time it calls it sees the catalogue
  // as it is then.
  services.session = std::make_shared<SongSession>([catalogue] { return catalogue->snapshot(); });
  services.analytics = Analytics::shared();
  services.haptics = appHaptics();
  services.countCatalogueSongs = [catalogue](
                                     std::function<void(std::optional<std::size_t>)> answer) {
    // Counting runs as a task; a failed task answers nullopt instead of a count.
    runTask([catalogue](const CancellationToken&) { return catalogue->entries().size(); },
            [answer](TaskResult<std::size_t> result) {
              answer(result.hasValue() ? std::optional<std::size_t>(result.value()) : std::nullopt);
            });
  };
  services.presentAlert = presentAlertOnTop;
  return services;
}

SongMatchServices liveSongMatchServices(std::shared_ptr<SongCatalogue> catalogue) {
  SongMatchServices services;
  services.player = std::make_shared<MediaSongMatchPlayer>();
  services.authorization = permissionCenterMusicAuthorization(PermissionCenter::shared());
  services.lookup = catalogueSongLookup(std::move(catalogue));
  services.analytics = Analytics::shared();
  services.presentAlert = presentAlertOnTop;
  // Links come from the tags of the catalogued files: only web pages open.
  services.openURL = [](const std::string& text, std::function<void(bool)> completion) {
    const std::optional<URL> url = URL::parse(text);
    if (!url) {
      // An unparsable link answers false asynchronously on the main queue, so the completion never
      // runs before openURL returns.
      MainQueue::shared().async([completion] { completion(false); });
      return;
    }
    openWebPage(UIApplication::shared(), *url, std::move(completion));
  };
  services.openSettings = [] { openAppSettings(UIApplication::shared()); };
  return services;
}

}  // namespace tz
