#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "combine/publisher.h"
#include "foundation/error.h"
#include "media/catalogue.h"

namespace tz {

class UIAlertController;

// The in-app music player the match screen plays through; shared by every
// screen of the process. Main queue only.
class SongMatchPlayer {
 public:
  enum class Status { stopped, playing, paused };
  virtual ~SongMatchPlayer() = default;
  virtual Status playbackStatus() const = 0;
  // Fires on every change of the player's state.
  virtual Publisher<Void> stateChanges() const = 0;
  // Makes the song the only one in the queue.
  virtual void setQueue(const CatalogueSong& song) = 0;
  // Reports on the main queue once playback started, or why it did not.
  virtual void play(std::function<void(std::optional<Error>)> completion) = 0;
  virtual void pause() = 0;
};

// Permission to use the music library.
enum class MusicAuthorizationStatus { notDetermined, denied, restricted, authorized };
struct MusicAuthorization {
  std::function<MusicAuthorizationStatus()> status;
  // Asks the user; answers on the main queue with the new status.
  std::function<void(std::function<void(MusicAuthorizationStatus)>)> request;
};

// Looks a song up in the music catalogue by id; answers on the main queue
// with the song, nothing when there is none, or the error of the request.
using SongLookupCompletion =
    std::function<void(std::optional<CatalogueSong>, std::optional<Error>)>;
using SongLookup = std::function<void(const std::string& id, SongLookupCompletion)>;
// Reads `catalogue` on a worker.
SongLookup catalogueSongLookup(std::shared_ptr<SongCatalogue> catalogue);

}  // namespace tz
