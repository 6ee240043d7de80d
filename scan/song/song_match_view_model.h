#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/analytics/analytics.h"
#include "combine/observable_object.h"
#include "combine/published.h"
#include "media/song_media_item.h"
#include "scan/song/song_match_services.h"
#include "utils/core/has_cancellables.h"

namespace tz {

class UIAlertController;

// What the match screen works with; the app passes its own.
struct SongMatchServices {
  std::shared_ptr<SongMatchPlayer> player;
  MusicAuthorization authorization;
  SongLookup lookup;
  // Null logs nothing.
  std::shared_ptr<Analytics> analytics;
  // Shows an alert over the top screen.
  std::function<void(std::shared_ptr<UIAlertController>)> presentAlert;
  // Opens a web or music link; answers on the main queue whether a program
  // opened it.
  std::function<void(const std::string& url, std::function<void(bool opened)>)> openURL;
  // Opens the app's permission settings.
  std::function<void()> openSettings;
};

// The model of the song match screen: plays the matched song through the
// catalogue and the player, opens its link and makes its share text. Main
// queue only.
class SongMatchViewModel : public ObservableObject,
                           public HasCancellables,
                           public std::enable_shared_from_this<SongMatchViewModel> {
 public:
  static std::shared_ptr<SongMatchViewModel> make(SongMediaItem match, SongMatchServices services);

  const SongMediaItem& match() const { return match_; }
  // True while the catalogue request for the song runs.
  Published<bool> loading{this, false};
  // True once this model has queued its song; later plays only resume.
  bool playerPrepared() const { return playerPrepared_; }

  // Nothing while loading; else whether the player is anything but playing.
  std::optional<bool> paused() const;

  // Without a catalogue id, opens the link instead. Otherwise asks for
  // music access (the "No Access" alert when refused), then resumes a
  // prepared player, or looks the song up, queues it and plays it. A press
  // while an earlier one is still working does nothing. A play that fails
  // shows the "Oops..." alert with the reason.
  void play();
  // The play button: pauses a playing player, else play().
  void playButtonPressed();
  // Logs "Song Match URL Opened", then opens the music link, else the web
  // link; a link no program opens shows the "Oops..." alert naming it.
  void open();
  // Title, artist and link, those present, joined with " - ".
  std::string shareText() const;
  // The share sheet finished; a chosen action is logged with its type.
  void shareFinished(bool completed, const std::optional<std::string>& activityType);
  // The screen went away: the player pauses.
  void disappeared();

  // The lines the screen shows; "Unknown" when missing.
  std::string displayTitle() const;
  std::string displayArtist() const;

  static constexpr const char* kPlaybackStartEvent = "Song Match Playback Start";
  static constexpr const char* kURLOpenedEvent = "Song Match URL Opened";
  static constexpr const char* kSharedEvent = "Song Match Shared";
  static constexpr const char* kPermissionEvent = "Music Permision";
  // The "Oops..." message, over the player's reason, when a play failed.
  static constexpr const char* kPlaybackFailedMessage = "The song could not be played.";

 private:
  SongMatchViewModel(SongMediaItem match, SongMatchServices services);
  void requestMusicAuthorization(std::function<void(bool)> completion);
  void continuePlay(const std::string& id);
  void finishPlay();
  void playerAnswered(const std::optional<Error>& error);
  void log(const AnalyticsEvent& event) const;
  void present(std::shared_ptr<UIAlertController> alert) const;

  SongMediaItem match_;
  SongMatchServices services_;
  bool playerPrepared_ = false;
  bool playing_ = false;  // a play sequence is under way
};

}  // namespace tz
