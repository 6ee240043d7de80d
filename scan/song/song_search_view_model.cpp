/*
 * Runs song-search listening: start() may first recount an empty catalogue, then startWithSongs()
 * either schedules the stub's sample match or sets up the audio through startListening(), and
 * marks listening and sends started only on success. The tap streams each captured buffer into the
 * recognition session and hands its level to showLevel; matches come back through didFind() and
 * are handled on the main queue. stop() undoes the stub timer, engine, tap and audio session and
 * sends stopped. The flags counting_, startAwaitsCount_ and audioSessionActive_ keep repeated
 * calls from doubling or undoing work twice.
 */
#include "scan/song/song_search_view_model.h"

#include "app/resources/generated_strings.h"
#include "dispatch/weak_guard.h"
#include "utils/core/soft_assertion.h"
#include "utils/uikit/alerts.h"

namespace tz {

std::shared_ptr<SongSearchViewModel> SongSearchViewModel::make(SongSearchServices services) {
  std::shared_ptr<SongSearchViewModel> model(new SongSearchViewModel(std::move(services)));
  // The constructor is private, so make() is the only way in, which lets didFind() rely on
  // shared_from_this().
  if (model->services_.session) model->services_.session->setDelegate(model);
  return model;
}

SongSearchViewModel::SongSearchViewModel(SongSearchServices services)
    : services_(std::move(services)) {}

Publisher<SongSearchEvent> SongSearchViewModel::events() {
  // Made from the subject on first read and cached, so every read returns the same publisher.
  if (!events_) events_ = eventsSubject_.publisher();
  return *events_;
}

void SongSearchViewModel::log(const char* name) const {
  if (services_.analytics) services_.analytics->log(AnalyticsEvent::plain(name));
}

void SongSearchViewModel::countCatalogueSongs(std::function<void()> then) {
  // Without a counting service nothing is counted and `then` is dropped. Callbacks queue while a
  // count runs, so calls during one count share one request; the list is swapped out before
  // running, so a callback that counts again starts a fresh count.
  if (!services_.countCatalogueSongs) return;
  if (then) afterCount_.push_back(std::move(then));
  if (counting_) return;
  counting_ = true;
  services_.countCatalogueSongs(
      guardWeak(*this, [](SongSearchViewModel& model, std::optional<std::size_t> songs) {
        model.counting_ = false;
        model.catalogueSongs = songs;
        for (auto& then : std::exchange(model.afterCount_, {})) then();
      }));
}

void SongSearchViewModel::presentEmptyCatalogueAlert() const {
  if (!services_.presentAlert) return;
  services_.presentAlert(
      singleActionAlert(std::string(kEmptyCatalogueTitle),
                        std::string(kEmptyCatalogueAlertMessage) + "\n" + kAddSongsCommand,
                        GeneratedStrings::General::ok(), false));
}

void SongSearchViewModel::start() {
  if (!authorized.value() || isListening.value()) return;
  const bool stub = services_.stubEnabled && services_.stubEnabled();
  // Example: catalogueSongs is 0 and the stub is off: start() recounts and returns; another
  // start() before the answer is dropped; an answer of 3 starts listening, 0 shows the alert.
  // Never counted or nullopt skips the recount.
  if (!stub && catalogueSongs.value() == std::optional<std::size_t>(0)) {
    // Songs may have been added since the last count.
    if (startAwaitsCount_) return;
    startAwaitsCount_ = true;
    countCatalogueSongs(guardWeak(*this, [](SongSearchViewModel& model) {
      model.startAwaitsCount_ = false;
      if (model.catalogueSongs.value() == std::optional<std::size_t>(0)) {
        model.presentEmptyCatalogueAlert();
      } else {
        model.startWithSongs();
      }
    }));
    return;
  }
  startWithSongs();
}

void SongSearchViewModel::startWithSongs() {
  // Checked again because authorization or listening may have changed while a count ran.
  if (!authorized.value() || isListening.value()) return;
  const bool stub = services_.stubEnabled && services_.stubEnabled();
  if (stub) {
    // The stub starts no audio; its delayed match is kept in stubMatch_ so stop() can cancel it,
    // and fires only if still listening.
    stubMatch_ = MainQueue::shared().asyncAfter(
        kStubDelay, guardWeak(*this, [](SongSearchViewModel& model) {
          if (model.isListening.value()) {
            model.eventsSubject_.send(Event::matched(sampleSongMediaItem()));
          }
        }));
  } else {
    try {
      startListening();
    } catch (const std::exception& error) {
      softAssertionFailure(kStartFailure, describe(error));
      return;
    }
  }
  isListening = true;
  eventsSubject_.send(Event::started());
}

void SongSearchViewModel::startListening() {
  log(kStartedEvent);
  if (services_.audioSession) {
    services_.audioSession->setPlayAndRecordCategory();
    services_.audioSession->setActive(true);
    // Set only after both calls succeed, so a throwing category or activation leaves
    // deactivateAudioSession() nothing to undo.
    audioSessionActive_ = true;
  }
  if (!services_.audioEngine) return;
  // The tap runs on the capture thread and holds the model and session only weakly, keeping
  // neither alive; the level goes through showLevel rather than writing meterLevel there.
  std::weak_ptr<SongSearchViewModel> weak = weakOf(*this);
  std::weak_ptr<SongRecognitionSession> session = services_.session;
  auto showLevel = guardWeakOnMain(
      weak, [](SongSearchViewModel& model, AudioMeterLevel level) { model.meterLevel = level; });
  services_.audioEngine->installTap(
      kTapBus, kTapBufferSize,
      [weak, session, showLevel](const SongAudioBuffer& buffer, double sampleTime) {
        // Once the model is gone the buffer is neither matched nor metered.
        if (weak.expired()) return;
        if (auto target = session.lock()) target->matchStreamingBuffer(buffer, sampleTime);
        showLevel(AudioMeterLevel::of(buffer.samples.data(), buffer.samples.size()));
      });
  try {
    services_.audioEngine->start();
  } catch (...) {
    // A tap left behind would block the next start's tap.
    services_.audioEngine->removeTap(kTapBus);
    deactivateAudioSession();
    throw;
  }
}

void SongSearchViewModel::deactivateAudioSession() {
  if (!audioSessionActive_ || !services_.audioSession) return;
  // Cleared first, so a second call does nothing; a failing deactivation is only reported through
  // softTry.
  audioSessionActive_ = false;
  softTry("failed to deactivate the audio session",
          [this] { services_.audioSession->setActive(false); });
}

void SongSearchViewModel::stop() {
  if (!isListening.value()) return;
  isListening = false;
  // The stub timer is cancelled first so no sample match follows stopped; the engine stops before
  // its tap is removed.
  if (stubMatch_) {
    stubMatch_->cancel();
    stubMatch_.reset();
  }
  if (services_.audioEngine) {
    services_.audioEngine->stop();
    services_.audioEngine->removeTap(kTapBus);
  }
  deactivateAudioSession();
  eventsSubject_.send(Event::stopped());
}

void SongSearchViewModel::didFind(SongRecognitionSession&, const SongMatch& match) {
  // The posted block keeps the model alive until it runs.
  MainQueue::shared().async([model = shared_from_this(), match] { model->handleMatch(match); });
}

void SongSearchViewModel::handleMatch(const SongMatch& match) {
  // Only the first media item is reported; a match with none, or arriving after stop, plays no
  // haptic and logs nothing.
  if (!isListening.value() || match.mediaItems.empty()) return;
  if (services_.haptics) {
    services_.haptics->play(
        HapticEvent::notification(UINotificationFeedbackGenerator::FeedbackType::success));
  }
  eventsSubject_.send(Event::matched(match.mediaItems.front()));
  log(kFoundEvent);
}

}  // namespace tz
