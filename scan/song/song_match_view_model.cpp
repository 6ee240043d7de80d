/*
 * Drives the song match screen: play() checks music access, then continuePlay() either resumes the
 * already queued player or looks the song up in the catalogue, queues it and plays it, with
 * finishPlay() and playerAnswered() closing the sequence. The playing_ flag blocks a second play
 * sequence while one is under way, and loading is published only from the lookup until the player
 * answers. The model subscribes to the player's state changes so the screen re-reads paused(). The
 * lookup, authorization and player callbacks hold the model strongly through shared_from_this();
 * the alert and link callbacks hold it weakly.
 */
#include "scan/song/song_match_view_model.h"

#include "app/permissions/system_actions.h"
#include "app/resources/generated_strings.h"
#include "dispatch/task.h"
#include "dispatch/weak_guard.h"
#include "media/catalogue_index_file.h"
#include "utils/uikit/alerts.h"

namespace tz {

// Each lookup runs catalogue->song(id) through runTask and turns the result into the completion's
// pair: a song or nothing with no error, or no song with a catalogue-domain error of code 0
// carrying the task's error description.
SongLookup catalogueSongLookup(std::shared_ptr<SongCatalogue> catalogue) {
  return [catalogue](const std::string& id, SongLookupCompletion completion) {
    runTask([catalogue, id](const CancellationToken&) { return catalogue->song(id); },
            [completion](TaskResult<std::optional<CatalogueSong>> result) {
              if (result.hasValue()) {
                completion(result.value(), std::nullopt);
              } else {
                completion(std::nullopt,
                           Error::described(kCatalogueErrorDomain, 0, result.errorDescription()));
              }
            });
  };
}

// The constructor is private, so make() is the only way in, which gives play() the shared owner
// that shared_from_this() needs. The subscription holds the model weakly, so storing it in the
// model creates no cycle; each player state change makes the model announce a change.
std::shared_ptr<SongMatchViewModel> SongMatchViewModel::make(SongMediaItem match,
                                                             SongMatchServices services) {
  std::shared_ptr<SongMatchViewModel> model(
      new SongMatchViewModel(std::move(match), std::move(services)));
  if (model->services_.player) {
    std::weak_ptr<SongMatchViewModel> weak = model;
    store(model->services_.player->stateChanges().sink([weak](const Void&) {
      if (auto alive = weak.lock()) alive->objectWillChange().send();
    }),
          *model);
  }
  return model;
}

SongMatchViewModel::SongMatchViewModel(SongMediaItem match, SongMatchServices services)
    : match_(std::move(match)), services_(std::move(services)) {}

void SongMatchViewModel::log(const AnalyticsEvent& event) const {
  if (services_.analytics) services_.analytics->log(event);
}

void SongMatchViewModel::present(std::shared_ptr<UIAlertController> alert) const {
  if (services_.presentAlert) services_.presentAlert(std::move(alert));
}

// Returns nullopt while the lookup runs, so the screen can tell loading apart from play and pause;
// with no player it reports paused.
std::optional<bool> SongMatchViewModel::paused() const {
  if (loading.value()) return std::nullopt;
  return !services_.player ||
         services_.player->playbackStatus() != SongMatchPlayer::Status::playing;
}

void SongMatchViewModel::play() {
  // Example: a match with no catalogueId but a webURL goes straight to open(); no access check
  // runs and playing_ is untouched.
  if (!match_.catalogueId) {
    open();
    return;
  }
  // playing_ stays true until access is refused, the player answers or the lookup ends, so presses
  // in that window are dropped.
  if (playing_) return;
  playing_ = true;
  const std::string id = *match_.catalogueId;
  auto self = shared_from_this();
  requestMusicAuthorization([self, id](bool granted) {
    // The flag is cleared before the alert so a later press can try again; the Settings choice
    // acts only if the model still exists and openSettings is set.
    if (!granted) {
      self->playing_ = false;
      std::weak_ptr<SongMatchViewModel> weak = self;
      self->present(confirmationAlert(GeneratedStrings::General::noAccess(),
                                      GeneratedStrings::Project::noMusicAccessMessage(),
                                      GeneratedStrings::General::settings(),
                                      GeneratedStrings::General::cancel(), [weak](bool settings) {
                                        auto alive = weak.lock();
                                        if (settings && alive && alive->services_.openSettings) {
                                          alive->services_.openSettings();
                                        }
                                      }));
      return;
    }
    self->continuePlay(id);
  });
}

void SongMatchViewModel::continuePlay(const std::string& id) {
  auto self = shared_from_this();
  // With a prepared player the song is already queued, so only play() is called and loading is
  // never set.
  if (playerPrepared_) {
    services_.player->play([self](const std::optional<Error>& error) {
      self->playing_ = false;
      self->playerAnswered(error);
    });
    return;
  }
  loading = true;
  services_.lookup(id, [self](std::optional<CatalogueSong> song, std::optional<Error> error) {
    // A lookup error ends the sequence without an alert; an empty answer shows the generic alert
    // before ending it.
    if (error) {
      self->finishPlay();
      return;
    }
    if (!song) {
      self->present(singleActionAlert(GeneratedStrings::General::oops(),
                                      GeneratedStrings::General::somethingWentWrong(),
                                      GeneratedStrings::General::ok(), false));
      self->finishPlay();
      return;
    }
    self->services_.player->setQueue(*song);
    // Set before play() answers, so even a failed first play makes later presses skip the lookup
    // and only resume.
    self->playerPrepared_ = true;
    self->services_.player->play([self](const std::optional<Error>& error) {
      // Logged whenever the player answers, with or without an error.
      self->log(AnalyticsEvent::plain(kPlaybackStartEvent));
      self->finishPlay();
      self->playerAnswered(error);
    });
  });
}

void SongMatchViewModel::finishPlay() {
  playing_ = false;
  loading = false;
}

// Only a failure shows an alert: the fixed message, a newline, then the error's localized
// description.
void SongMatchViewModel::playerAnswered(const std::optional<Error>& error) {
  if (!error) return;
  present(
      singleActionAlert(GeneratedStrings::General::oops(),
                        std::string(kPlaybackFailedMessage) + "\n" + error->localizedDescription(),
                        GeneratedStrings::General::ok(), false));
}

void SongMatchViewModel::requestMusicAuthorization(std::function<void(bool)> completion) {
  // A missing status function counts as denied. Any status but notDetermined, or a missing request
  // function, answers at once; only a real prompt logs the permission event with Granted true or
  // false.
  const MusicAuthorizationStatus status = services_.authorization.status
                                              ? services_.authorization.status()
                                              : MusicAuthorizationStatus::denied;
  if (status != MusicAuthorizationStatus::notDetermined || !services_.authorization.request) {
    completion(status == MusicAuthorizationStatus::authorized);
    return;
  }
  auto self = shared_from_this();
  services_.authorization.request([self, completion](MusicAuthorizationStatus answer) {
    const bool granted = answer == MusicAuthorizationStatus::authorized;
    self->log(
        AnalyticsEvent::plain(kPermissionEvent, {{"Granted", granted ? "true" : "false"}}, true));
    completion(granted);
  });
}

void SongMatchViewModel::playButtonPressed() {
  if (services_.player && services_.player->playbackStatus() == SongMatchPlayer::Status::playing) {
    services_.player->pause();
  } else {
    play();
  }
}

void SongMatchViewModel::open() {
  // Logged even when there is no link or no openURL. The music link wins over the web link; the
  // answer is handled only while the model is alive, and a refused link shows an alert naming it.
  log(AnalyticsEvent::plain(kURLOpenedEvent));
  const std::optional<std::string>& url = match_.musicURL ? match_.musicURL : match_.webURL;
  if (!url || !services_.openURL) return;
  services_.openURL(*url, guardWeak(*this, [link = *url](SongMatchViewModel& self, bool opened) {
    if (!opened) self.present(linkNotOpenedAlert(link));
  }));
}

// Example: title "A", no artist, webURL "w" gives "A - w"; the separator goes only between present
// parts, so nothing present gives an empty string.
std::string SongMatchViewModel::shareText() const {
  std::string text;
  auto append = [&text](const std::optional<std::string>& part) {
    if (!part) return;
    if (!text.empty()) text += " - ";
    text += *part;
  };
  append(match_.title);
  append(match_.artist);
  append(match_.musicURL ? match_.musicURL : match_.webURL);
  return text;
}

void SongMatchViewModel::shareFinished(bool completed,
                                       const std::optional<std::string>& activityType) {
  // A cancelled share logs nothing; a missing activity type is logged as Destination "Unknown".
  if (!completed) return;
  log(AnalyticsEvent::plain(kSharedEvent, {{"Destination", activityType.value_or("Unknown")}}));
}

void SongMatchViewModel::disappeared() {
  // Pauses whatever the player's state, whenever a player is set.
  if (services_.player) services_.player->pause();
}

// A missing title or artist falls back to the localized unknown string.
std::string SongMatchViewModel::displayTitle() const {
  return match_.title.value_or(GeneratedStrings::Project::unknown());
}

std::string SongMatchViewModel::displayArtist() const {
  return match_.artist.value_or(GeneratedStrings::Project::unknown());
}

}  // namespace tz
