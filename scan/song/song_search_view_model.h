#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/analytics/analytics.h"
#include "app/haptics/haptics.h"
#include "app/tweaks/tweaks.h"
#include "combine/observable_object.h"
#include "combine/published.h"
#include "combine/subject.h"
#include "dispatch/main_queue.h"
#include "media/song_recognition_session.h"
#include "scan/song/audio_meter_level.h"
#include "scan/song/song_search_audio.h"
#include "scan/song/song_search_event.h"
#include "utils/core/has_cancellables.h"

namespace tz {

class UIAlertController;

// What song search works with; the app passes its own.
struct SongSearchServices {
  std::shared_ptr<SongSearchAudioEngine> audioEngine;
  std::shared_ptr<SongSearchAudioSession> audioSession;
  std::shared_ptr<SongRecognitionSession> session;
  // "Song Search Started" and "Song Found"; null logs nothing.
  std::shared_ptr<Analytics> analytics;
  // Plays the success haptic of a match (it checks the vibration setting);
  // null plays nothing.
  std::shared_ptr<Haptics> haptics;
  // The developer switch "song search stub".
  std::function<bool()> stubEnabled = [] {
    return Tweaks::shared().value(Tweaks::songSearchStub());
  };
  // Counts the songs of the catalogue the session matches against and
  // answers on the main queue; nothing when it cannot tell. Unset, the
  // catalogue is never taken for empty.
  std::function<void(std::function<void(std::optional<std::size_t> songs)>)> countCatalogueSongs;
  // Shows an alert over the top screen.
  std::function<void(std::shared_ptr<UIAlertController>)> presentAlert;
};

// The engine of the song-search mode: listens through the audio engine,
// streams every captured buffer into the recognition session, keeps the
// level of the latest buffer for the meter, and reports events. Main queue
// only, except the tap (capture thread) and the session's callbacks.
class SongSearchViewModel : public ObservableObject,
                            public HasCancellables,
                            public SongSessionDelegate,
                            public std::enable_shared_from_this<SongSearchViewModel> {
 public:
  using Event = SongSearchEvent;

  // Made with its services; it then becomes the session's delegate.
  static std::shared_ptr<SongSearchViewModel> make(SongSearchServices services);

  // True from a successful start until the next stop.
  Published<bool> isListening{this, false};
  // The microphone answer, written by the screen; true until then.
  Published<bool> authorized{this, true};
  // The latest buffer's level; not published (the screen samples it).
  AudioMeterLevel meterLevel;
  // The catalogue's songs when last counted; none until then or when the
  // count failed.
  Published<std::optional<std::size_t>> catalogueSongs{this, std::nullopt};

  // Every event from now on, delivered synchronously as it is sent; the
  // same publisher on every read.
  Publisher<Event> events();

  // Does nothing while not authorized or already listening. With the stub
  // on, listens at once and reports the sample song 3 seconds later if still
  // listening. Otherwise, while the catalogue was last counted empty, counts
  // it again: still empty, it starts nothing and shows an alert saying how
  // to add songs. Then starts the audio (a failure is a soft assertion
  // "failed to start song search" and leaves it idle) and sends started.
  void start();
  // Counts the catalogue's songs into catalogueSongs (the screen does on
  // each appearance: songs may have been added meanwhile), then runs
  // `then`; one count at a time.
  void countCatalogueSongs(std::function<void()> then = {});
  // The audio set-up: logs "Song Search Started", sets the audio session's
  // category and activates it, installs the tap and starts the engine. A
  // failing engine start removes the tap and deactivates the session again
  // before the error is thrown.
  void startListening();
  // Does nothing while idle; otherwise stops the engine, removes the tap,
  // deactivates the audio session and sends stopped.
  void stop();

  // From the recognition session's thread; handled on the main queue.
  void didFind(SongRecognitionSession& session, const SongMatch& match) override;

  static constexpr const char* kStartedEvent = "Song Search Started";
  static constexpr const char* kFoundEvent = "Song Found";
  static constexpr const char* kStartFailure = "failed to start song search";
  static constexpr int kTapBus = 0;
  static constexpr std::uint32_t kTapBufferSize = 2048;
  static constexpr double kStubDelay = 3;
  static constexpr const char* kEmptyCatalogueTitle = "No songs to search yet";
  static constexpr const char* kAddSongsCommand = "tezmo catalogue add FILE...";
  static constexpr const char* kEmptyCatalogueAlertMessage = "Add songs to your catalogue with:";

 private:
  explicit SongSearchViewModel(SongSearchServices services);
  void handleMatch(const SongMatch& match);
  void log(const char* name) const;
  void deactivateAudioSession();
  void startWithSongs();
  void presentEmptyCatalogueAlert() const;

  SongSearchServices services_;
  PassthroughSubject<Event> eventsSubject_;
  std::optional<Publisher<Event>> events_;
  std::optional<ScheduledWork> stubMatch_;
  bool audioSessionActive_ = false;
  bool counting_ = false;                          // a count of the catalogue is under way
  std::vector<std::function<void()>> afterCount_;  // run once it answers
  bool startAwaitsCount_ = false;                  // a start waits for that count
};

}  // namespace tz
