#pragma once

#include <memory>

#include "media/audio_engine.h"
#include "media/audio_session.h"
#include "media/catalogue.h"
#include "media/music_player.h"
#include "scan/song/song_match_view_model.h"
#include "scan/song/song_search_audio.h"
#include "scan/song/song_search_view_model.h"
#include "system/permission_center.h"

namespace tz {

// Song search's engine over the platform's audio engine: the tap gets the
// input's channels mixed to mono.
class MediaSongSearchAudioEngine : public SongSearchAudioEngine {
 public:
  explicit MediaSongSearchAudioEngine(std::shared_ptr<AudioEngine> engine);

  void installTap(int bus, std::uint32_t bufferSize, TapBlock block) override;
  void removeTap(int bus) override;
  void start() override;
  void stop() override;

  AudioEngine& engine() { return *engine_; }

 private:
  std::shared_ptr<AudioEngine> engine_;
};

// Song search's audio session over the process's: play and record, mixing
// with others, to the speaker; others are told when it ends.
class MediaSongSearchAudioSession : public SongSearchAudioSession {
 public:
  explicit MediaSongSearchAudioSession(AudioSession& session = AudioSession::sharedInstance())
      : session_(session) {}
  void setPlayAndRecordCategory() override;
  void setActive(bool active) override;

 private:
  AudioSession& session_;
};

// The match screen's player over the app's music player.
class MediaSongMatchPlayer : public SongMatchPlayer {
 public:
  explicit MediaSongMatchPlayer(MusicPlayer& player = MusicPlayer::shared()) : player_(player) {}
  Status playbackStatus() const override;
  Publisher<Void> stateChanges() const override;
  void setQueue(const CatalogueSong& song) override;
  void play(std::function<void(std::optional<Error>)> completion) override;
  void pause() override;

 private:
  MusicPlayer& player_;
};

// Music-library access through the permission centre; answers on the main queue.
MusicAuthorization permissionCenterMusicAuthorization(std::shared_ptr<PermissionCenter> center);

// The process's song catalogue, in the data folder; recognition and
// playback read the same one.
std::shared_ptr<SongCatalogue> sharedSongCatalogue();

// What the app's song search listens with: the system's audio input (the
// WAV file of $TEZMO_MICROPHONE_SOURCE, else the microphone), the shared
// audio session, a recognition session over the catalogue, its song count
// (read on a worker), alerts over the top screen, the shared analytics and
// the app's haptics.
SongSearchServices liveSongSearchServices(
    std::shared_ptr<SongCatalogue> catalogue = sharedSongCatalogue());

// What the app's match screen plays and asks with: the shared music player,
// the permission centre, the catalogue, the shared analytics, alerts over the
// top screen, web links through the desktop's opener (http and https
// only: links come from the tags of catalogued files; any other link counts
// as not opened) and the app's permission settings.
SongMatchServices liveSongMatchServices(
    std::shared_ptr<SongCatalogue> catalogue = sharedSongCatalogue());

}  // namespace tz
