/*
 * Tests SongSearchViewModel against the scripted audio fakes, an in-memory analytics store and a
 * hand-driven main queue. The fixture wires the fakes into SongSearchServices, holds each
 * catalogue count back until a test answers it, collects presented alerts and records every event
 * kind the model publishes. The tests cover the start and stop order on the engine and audio
 * session, starts and stops that must do nothing, the empty-catalogue alert, recovery from failed
 * starts, tap buffers reaching the session and the meter, matches delivered on the main queue, the
 * stub's timed sample match and a released model.
 */
#include "scan/song/song_search_view_model.h"

#include <gtest/gtest.h>

#include "song_search_fakes.h"
#include "uikit/alert_controller.h"
#include "utils/core/recording_error_tracker.h"

namespace tz {
namespace {

using testing::ScriptedAudioEngine;
using testing::ScriptedAudioSession;
using testing::ScriptedRecognitionSession;
using Kind = SongSearchEvent::Kind;

// Builds an item with only a title and a catalogue id derived from it, e.g. "A" gets "A-id".
SongMediaItem song(const std::string& title) {
  SongMediaItem item;
  item.catalogueId = title + "-id";
  item.title = title;
  return item;
}

// Wraps items in a match as the recognition session would report it; an empty vector gives a match
// with no items.
SongMatch matchOf(std::vector<SongMediaItem> items) {
  SongMatch match;
  match.mediaItems = std::move(items);
  return match;
}

class SongSearchViewModelTest : public ::testing::Test {
 protected:
  SongSearchViewModelTest() {
    // The haptic log is a process-wide singleton, so it is cleared on construction and again on
    // destruction to keep one test's records out of the next.
    HapticLog::shared().clear();
    SongSearchServices services;
    services.audioEngine = engine;
    services.audioSession = audioSession;
    services.session = session;
    services.analytics = analytics;
    services.haptics = haptics;
    // Reads the fixture's stub flag at each call, so a test can switch the stub on after the model
    // is made.
    services.stubEnabled = [this] { return stub; };
    // Holds the answer instead of replying, so a test decides when the count arrives and can press
    // start while it is pending; catalogueCounts counts each request.
    services.countCatalogueSongs = [this](std::function<void(std::optional<std::size_t>)> answer) {
      ++catalogueCounts;
      pendingCount = std::move(answer);
    };
    services.presentAlert = [this](std::shared_ptr<UIAlertController> alert) {
      alerts.push_back(std::move(alert));
    };
    model = SongSearchViewModel::make(services);
    subscription = model->events().sink(
        [this](const SongSearchEvent& event) { events.push_back(event.kind); });
  }
  ~SongSearchViewModelTest() override { HapticLog::shared().clear(); }

  std::vector<std::string> loggedNames() const {
    std::vector<std::string> names;
    // Names of everything the model logged, in the order it logged them.
    for (const auto& event : analytics->events()) names.push_back(event.asPlain()->name);
    return names;
  }

  // Members are destroyed in reverse order of declaration, so these two outlive the fakes and the
  // model declared below them.
  MainQueueTestScope queueScope;
  ScopedRecordingTracker tracker;
  std::shared_ptr<ScriptedAudioEngine> engine = std::make_shared<ScriptedAudioEngine>();
  std::shared_ptr<ScriptedAudioSession> audioSession = std::make_shared<ScriptedAudioSession>();
  std::shared_ptr<ScriptedRecognitionSession> session =
      std::make_shared<ScriptedRecognitionSession>();
  std::shared_ptr<HistoryAnalytics> analytics =
      std::make_shared<HistoryAnalytics>(UserDefaults::inMemory());
  std::shared_ptr<AppSettings> settings = std::make_shared<AppSettings>(UserDefaults::inMemory());
  std::shared_ptr<Haptics> haptics = std::make_shared<Haptics>(settings);
  bool stub = false;
  int catalogueCounts = 0;
  std::function<void(std::optional<std::size_t>)> pendingCount;
  std::vector<std::shared_ptr<UIAlertController>> alerts;
  std::shared_ptr<SongSearchViewModel> model;
  std::vector<Kind> events;
  // Declared after events and model, so it is destroyed first, before the vector its sink writes
  // into.
  AnyCancellable subscription;
};

TEST_F(SongSearchViewModelTest, StartListensThroughTheEngineAndStopUndoesIt) {
  model->start();
  EXPECT_TRUE(model->isListening.value());
  EXPECT_EQ(events, (std::vector<Kind>{Kind::started}));
  // Bus 0 with 2048-frame buffers; the tap is installed before the engine starts, and stop
  // reverses that order.
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"installTap 0 2048", "start"}));
  EXPECT_EQ(audioSession->calls, (std::vector<std::string>{"category", "activate"}));
  EXPECT_EQ(loggedNames(), (std::vector<std::string>{"Song Search Started"}));

  model->stop();
  EXPECT_FALSE(model->isListening.value());
  EXPECT_EQ(events, (std::vector<Kind>{Kind::started, Kind::stopped}));
  EXPECT_EQ(engine->calls,
            (std::vector<std::string>{"installTap 0 2048", "start", "stop", "removeTap 0"}));
  EXPECT_FALSE(engine->running);
  EXPECT_FALSE(audioSession->active);
  EXPECT_EQ(audioSession->calls.back(), "deactivate");
}

TEST_F(SongSearchViewModelTest, GuardsAgainstStartsAndStopsThatDoNotApply) {
  // Both calls below must be no-ops: no event, no engine call and nothing logged.
  model->stop();  // idle: nothing
  model->authorized = false;
  model->start();  // no access: nothing
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(engine->calls.empty());
  EXPECT_TRUE(analytics->events().empty());

  model->authorized = true;
  model->start();
  model->start();  // already listening: no second started
  EXPECT_EQ(events, (std::vector<Kind>{Kind::started}));
  // Still only installTap and start: the second start never reached the engine.
  EXPECT_EQ(engine->calls.size(), 2u);
  model->stop();
  // A second stop publishes no second stopped event.
  model->stop();
  EXPECT_EQ(events, (std::vector<Kind>{Kind::started, Kind::stopped}));
}

// A catalogue last counted empty is counted again on a start: still empty,
// nothing starts and an alert says how to add songs; once songs were added,
// the start listens. An unknown count, or the stub, starts at once.
TEST_F(SongSearchViewModelTest, AnEmptyCatalogueExplainsInsteadOfListening) {
  // Asks for a count directly; answering 0 leaves the model knowing the catalogue is empty.
  model->countCatalogueSongs();
  ASSERT_TRUE(pendingCount);
  // exchange empties pendingCount before the call, so a count requested while answering lands in a
  // fresh slot and the next exchange answers that one.
  std::exchange(pendingCount, nullptr)(0);
  EXPECT_EQ(model->catalogueSongs.value(), std::optional<std::size_t>(0));

  model->start();
  model->start();  // a second press while counting adds nothing
  // One request from the direct call, and one shared by both presses.
  EXPECT_EQ(catalogueCounts, 2);
  std::exchange(pendingCount, nullptr)(0);
  // Both pending presses end in a single alert.
  EXPECT_EQ(alerts.size(), 1u);
  model->start();
  // A later press counts again and, still at 0, presents a second alert.
  std::exchange(pendingCount, nullptr)(0);
  EXPECT_FALSE(model->isListening.value());
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(engine->calls.empty());
  EXPECT_TRUE(audioSession->calls.empty());
  EXPECT_TRUE(analytics->events().empty());
  ASSERT_EQ(alerts.size(), 2u) << "each later press says so again";
  EXPECT_EQ(alerts[0]->alertTitle(), "No songs to search yet");
  EXPECT_EQ(alerts[0]->message(), "Add songs to your catalogue with:\ntezmo catalogue add FILE...");
  ASSERT_EQ(alerts[0]->actions().size(), 1u);
  EXPECT_EQ(alerts[0]->actions()[0]->title(), "OK");

  // Songs added since: the press counts them and listens.
  model->start();
  // The count of 3 arrives while the press is pending, so the model starts listening without
  // another press.
  std::exchange(pendingCount, nullptr)(3);
  EXPECT_TRUE(model->isListening.value());
  EXPECT_EQ(events, (std::vector<Kind>{Kind::started}));
  EXPECT_EQ(alerts.size(), 2u);
  model->stop();

  // Known songs or an unknown count: no count before listening.
  for (const std::optional<std::size_t> songs :
       {std::optional<std::size_t>(3), std::optional<std::size_t>()}) {
    // With a known non-zero or an unknown count, a start must not ask for a recount.
    model->catalogueSongs = songs;
    const int counts = catalogueCounts;
    model->start();
    EXPECT_TRUE(model->isListening.value());
    EXPECT_EQ(catalogueCounts, counts);
    model->stop();
  }
  model->catalogueSongs = 0;
  // The stub bypasses the empty-catalogue check: with the count at 0 it still listens and presents
  // no alert.
  stub = true;
  model->start();
  EXPECT_TRUE(model->isListening.value()) << "the stub needs no catalogue";
  EXPECT_EQ(alerts.size(), 2u);
}

TEST_F(SongSearchViewModelTest, AFailedStartIsReportedLeavesNoTapAndALaterStartWorks) {
  engine->failStart = true;
  // The started name is logged even though the engine throws, so the logging comes before the
  // engine starts.
  model->start();
  EXPECT_FALSE(model->isListening.value());
  EXPECT_TRUE(events.empty());
  // start does not throw to the caller; the failure is recorded with the tracker under this
  // assertion domain.
  ASSERT_EQ(tracker.domains(),
            (std::vector<std::string>{"[Assertion]: Failed To Start Song Search"}));
  EXPECT_EQ(loggedNames(), (std::vector<std::string>{"Song Search Started"}));
  // After the failure the tap is gone and the audio session is inactive again.
  EXPECT_FALSE(engine->tap);
  EXPECT_FALSE(audioSession->active);

  engine->failStart = false;
  model->start();  // the fake refuses a second tap on the bus, so this proves the first was removed
  EXPECT_TRUE(model->isListening.value());
  EXPECT_EQ(events, (std::vector<Kind>{Kind::started}));
}

TEST_F(SongSearchViewModelTest, AFailedAudioSessionStopsBeforeTheEngine) {
  audioSession->failCategory = true;
  // The category is set before anything touches the engine, so its failure leaves the engine call
  // list empty and records one error.
  model->start();
  EXPECT_FALSE(model->isListening.value());
  EXPECT_TRUE(engine->calls.empty());
  EXPECT_EQ(tracker.errors().size(), 1u);
}

TEST_F(SongSearchViewModelTest, TheTapFeedsTheSessionAndTheMeter) {
  model->start();
  ASSERT_TRUE(engine->tap);
  // Four samples at 48 kHz: their squares sum to 0.25 + 4 + 0 + 0.25 = 4.5.
  SongAudioBuffer buffer{{0.5f, -2.0f, 0.0f, 0.5f}, 48000};
  // The second argument is the sample time, handed to the session unchanged.
  engine->tap(buffer, 4096);
  ASSERT_EQ(session->buffers.size(), 1u);
  EXPECT_EQ(session->buffers[0].samples, buffer.samples);
  EXPECT_EQ(session->times[0], 4096);
  EXPECT_EQ(model->meterLevel, AudioMeterLevel{});  // reaches the model on the main queue
  MainQueue::shared().runUntilIdle();
  // The peak |-2.0| = 2 is clamped to 1.
  EXPECT_EQ(model->meterLevel.peak, 1.0f);
  EXPECT_EQ(model->meterLevel.average, 1.0f);  // sqrt(4.5 / 4) clamped

  engine->tap(SongAudioBuffer{{}, 48000}, 8192);  // no samples: zero level, still handed on
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(model->meterLevel, AudioMeterLevel{});
  EXPECT_EQ(session->buffers.size(), 2u);
}

TEST_F(SongSearchViewModelTest, MatchesCountOnlyWhileListeningAndWithItems) {
  struct Case {
    const char* name;
    bool listening;
    std::vector<SongMediaItem> items;
    bool vibration;
    std::vector<Kind> events;
    std::vector<std::string> logged;
    std::size_t haptics;
  };
  // Each case gives a name, whether the model starts, the matched items and the vibration setting,
  // then the expected events, logged names and haptic record count.
  const Case cases[] = {
      {"before any start", false, {song("A")}, true, {}, {}, 0},
      {"empty item list", true, {}, true, {Kind::started}, {"Song Search Started"}, 0},
      {"a match",
       true,
       {song("A"), song("B")},
       true,
       {Kind::started, Kind::matched},
       {"Song Search Started", "Song Found"},
       1},
      {"vibration off",
       true,
       {song("A")},
       false,
       {Kind::started, Kind::matched},
       {"Song Search Started", "Song Found"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    HapticLog::shared().clear();
    // A fresh store per case, so the logged names cover only this case.
    analytics = std::make_shared<HistoryAnalytics>(UserDefaults::inMemory());
    settings->vibrationOn = c.vibration;
    // Positional fields: engine, audio session, recognition session, analytics, haptics, a stub
    // that is off, then empty count and alert functions.
    SongSearchServices services{engine,  audioSession,         session, analytics,
                                haptics, [] { return false; }, {},      {}};
    // The fake refuses a second tap and earlier cases' models were never stopped, so the leftover
    // tap is dropped before this model starts.
    engine->tap = nullptr;
    model = SongSearchViewModel::make(services);
    std::optional<SongMediaItem> matched;
    auto sink = model->events().sink([&](const SongSearchEvent& event) {
      events.push_back(event.kind);
      if (event.item) matched = event.item;
    });
    if (c.listening) model->start();
    session->find(matchOf(c.items));
    EXPECT_FALSE(matched);  // delivered on the main queue, not the session's thread
    MainQueue::shared().runUntilIdle();
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(loggedNames(), c.logged);
    EXPECT_EQ(HapticLog::shared().records().size(), c.haptics);
    // The matched event carries the first item of the match.
    if (!c.items.empty() && c.listening) {
      EXPECT_EQ(matched, c.items.front());
    }
  }
}

TEST_F(SongSearchViewModelTest, AMatchArrivingAfterStopIsIgnored) {
  model->start();
  // The match is queued on the main queue; stop runs before it is delivered, so it must be
  // dropped.
  session->find(matchOf({song("A")}));
  model->stop();
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(events, (std::vector<Kind>{Kind::started, Kind::stopped}));
  EXPECT_EQ(loggedNames(), (std::vector<std::string>{"Song Search Started"}));
  EXPECT_TRUE(HapticLog::shared().records().empty());
}

TEST_F(SongSearchViewModelTest, ASubscriberMayStopInsideTheMatchedEvent) {
  auto stopper = model->events().sink([this](const SongSearchEvent& event) {
    // Stops from inside the delivery of the matched event.
    if (event.kind == Kind::matched) model->stop();
  });
  model->start();
  session->find(matchOf({song("A")}));
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(events, (std::vector<Kind>{Kind::started, Kind::matched, Kind::stopped}));
  EXPECT_EQ(loggedNames(), (std::vector<std::string>{"Song Search Started", "Song Found"}));
  EXPECT_FALSE(model->isListening.value());
  // A second match of the same audio, already in flight, changes nothing.
  session->find(matchOf({song("A")}));
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(SongSearchViewModelTest, TheStubReportsTheSampleAfterThreeSecondsSilently) {
  stub = true;
  std::optional<SongMediaItem> matched;
  auto sink = model->events().sink([&](const SongSearchEvent& event) {
    if (event.item) matched = event.item;
  });
  model->start();
  EXPECT_EQ(events, (std::vector<Kind>{Kind::started}));
  EXPECT_TRUE(engine->calls.empty());
  // The match fires at three seconds: not at 2.9, but after 0.1 more.
  MainQueue::shared().advance(2.9);
  EXPECT_EQ(events.size(), 1u);
  MainQueue::shared().advance(0.1);
  EXPECT_EQ(events, (std::vector<Kind>{Kind::started, Kind::matched}));
  EXPECT_EQ(matched, sampleSongMediaItem());
  // The stub's match logs no analytics and plays no haptics.
  EXPECT_TRUE(analytics->events().empty());
  EXPECT_TRUE(HapticLog::shared().records().empty());
}

TEST_F(SongSearchViewModelTest, StoppingTheStubInTimeCancelsItsMatchEvenAfterARestart) {
  stub = true;
  model->start();
  // Stopping at one second and then restarting must cancel the first period's timer, which would
  // fire at three.
  MainQueue::shared().advance(1);
  model->stop();
  model->start();  // a new listening period: the first one's match must not arrive early
  // At 3.5 seconds in all, past the first period's three-second mark, only the restart's started
  // event has arrived.
  MainQueue::shared().advance(2.5);
  EXPECT_EQ(events, (std::vector<Kind>{Kind::started, Kind::stopped, Kind::started}));
  // At 4 seconds, three after the restart, the new period's match arrives.
  MainQueue::shared().advance(0.5);
  EXPECT_EQ(events.back(), Kind::matched);
}

TEST_F(SongSearchViewModelTest, TheEventsPublisherIsMadeOnce) {
  // Both calls return publishers fed by the same stream, so both sinks see the same started event.
  auto first = model->events();
  auto second = model->events();
  std::vector<Kind> a;
  std::vector<Kind> b;
  auto sa = first.sink([&](const SongSearchEvent& event) { a.push_back(event.kind); });
  auto sb = second.sink([&](const SongSearchEvent& event) { b.push_back(event.kind); });
  model->start();
  EXPECT_EQ(a, (std::vector<Kind>{Kind::started}));
  EXPECT_EQ(b, a);
}

TEST_F(SongSearchViewModelTest, AReleasedModelLeavesALiveTapHarmless) {
  model->start();
  auto tap = engine->tap;
  subscription.cancel();
  // Only the test's copy of the tap outlives the model; calling it must not reach the session.
  model.reset();
  tap(SongAudioBuffer{{0.1f}, 8000}, 0);
  MainQueue::shared().runUntilIdle();
  EXPECT_TRUE(session->buffers.empty());
}

}  // namespace
}  // namespace tz
