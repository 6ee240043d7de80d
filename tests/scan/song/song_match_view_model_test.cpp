/*
 * Tests SongMatchViewModel, which drives a matched song's card. Playing runs authorization, then a
 * catalogue lookup, then queueing and playing, with alerts, link opening, sharing and analytics
 * along the way. make() points every service at a field of the fixture. Authorization answers from
 * authorization and answerWith, with the request's reply posted to the main queue. Lookups and
 * plays hold their completions until the test calls answerLookup or finishPlay, so each step of
 * the sequence returns exactly when the test chooses. Alerts and opened links are recorded, and
 * openURL reports linksOpen.
 */
#include "scan/song/song_match_view_model.h"

#include <gtest/gtest.h>

#include "dispatch/main_queue.h"
#include "uikit/alert_controller.h"

namespace tz {
namespace {

// Plays by script: play() answers when the test calls finishPlay().
class ScriptedPlayer : public SongMatchPlayer {
 public:
  Status playbackStatus() const override { return status; }
  Publisher<Void> stateChanges() const override { return changes.publisher(); }
  void setQueue(const CatalogueSong& song) override { calls.push_back("queue " + song.id); }
  // The play stays in flight until finishPlay. A second play before then replaces the held
  // completion.
  void play(std::function<void(std::optional<Error>)> completion) override {
    calls.push_back("play");
    pending = std::move(completion);
  }
  // Pausing changes the status at once and notifies, without a completion.
  void pause() override {
    calls.push_back("pause");
    setStatus(Status::paused);
  }
  // Requires a pending play. On success the status becomes playing before the completion runs, so
  // the model sees it. On failure the status is left as it was and a described error is passed.
  void finishPlay(bool ok = true) {
    if (ok) setStatus(Status::playing);
    auto completion = std::move(pending);
    pending = nullptr;
    completion(ok ? std::nullopt
                  : std::optional<Error>(Error::described("test.player", 1, "cannot play")));
  }
  // Every status change is sent on changes so that subscribers, such as the model, hear it.
  void setStatus(Status value) {
    status = value;
    changes.send();
  }

  Status status = Status::stopped;
  PassthroughSubject<Void> changes;
  std::vector<std::string> calls;
  std::function<void(std::optional<Error>)> pending;
};

// Every field is set. Catalogue id "7" is what the lookup and "queue 7" expect.
SongMediaItem fullItem() {
  SongMediaItem item;
  item.catalogueId = "7";
  item.title = "Blue Hour";
  item.artist = "The Lanterns";
  item.musicURL = "https://music.example.com/7";
  item.webURL = "https://example.com/blue-hour";
  return item;
}

class SongMatchViewModelTest : public ::testing::Test {
 protected:
  std::shared_ptr<SongMatchViewModel> make(SongMediaItem item) {
    SongMatchServices services;
    services.player = player;
    services.authorization.status = [this] { return authorization; };
    // Counts the request, makes answerWith the current status, then posts the reply. The answer
    // only lands on a later main-queue turn.
    services.authorization.request = [this](std::function<void(MusicAuthorizationStatus)> answer) {
      ++authorizationRequests;
      authorization = answerWith;
      MainQueue::shared().async([answer, value = answerWith] { answer(value); });
    };
    // Records the id and holds the completion until answerLookup.
    services.lookup = [this](const std::string& id, SongLookupCompletion completion) {
      lookups.push_back(id);
      pendingLookup = std::move(completion);
    };
    services.analytics = analytics;
    services.presentAlert = [this](std::shared_ptr<UIAlertController> alert) {
      alerts.push_back(alert);
    };
    // Answers synchronously with linksOpen.
    services.openURL = [this](const std::string& url, std::function<void(bool)> completion) {
      opened.push_back(url);
      completion(linksOpen);
    };
    services.openSettings = [this] { ++settingsOpened; };
    return SongMatchViewModel::make(std::move(item), services);
  }
  // The completion is moved out and the field nulled before the call. A lookup started from inside
  // the completion can then be held without being cleared.
  void answerLookup(std::optional<CatalogueSong> song, std::optional<Error> error = std::nullopt) {
    auto completion = std::move(pendingLookup);
    pendingLookup = nullptr;
    completion(std::move(song), std::move(error));
  }
  // Assumes every logged event is plain.
  std::vector<std::string> loggedNames() const {
    std::vector<std::string> names;
    for (const auto& event : analytics->events()) names.push_back(event.asPlain()->name);
    return names;
  }

  MainQueueTestScope queueScope;
  std::shared_ptr<ScriptedPlayer> player = std::make_shared<ScriptedPlayer>();
  MusicAuthorizationStatus authorization = MusicAuthorizationStatus::authorized;
  MusicAuthorizationStatus answerWith = MusicAuthorizationStatus::authorized;
  int authorizationRequests = 0;
  std::vector<std::string> lookups;
  SongLookupCompletion pendingLookup;
  std::shared_ptr<HistoryAnalytics> analytics =
      std::make_shared<HistoryAnalytics>(UserDefaults::inMemory());
  std::vector<std::shared_ptr<UIAlertController>> alerts;
  std::vector<std::string> opened;
  bool linksOpen = true;
  int settingsOpened = 0;
  // Its id matches fullItem's catalogue id.
  CatalogueSong found{"7", "Blue Hour", "The Lanterns", std::nullopt, "/music/blue-hour.flac"};
};

TEST_F(SongMatchViewModelTest, FirstPlayLooksUpQueuesAndPlaysThenPauseAndPlayOnlyResume) {
  auto model = make(fullItem());
  // Before any play the model reads as paused. During loading, paused() has no value.
  EXPECT_EQ(model->paused(), std::optional<bool>(true));
  model->playButtonPressed();
  EXPECT_TRUE(model->loading.value());
  EXPECT_EQ(model->paused(), std::nullopt);
  EXPECT_EQ(lookups, (std::vector<std::string>{"7"}));

  // A press while loading is ignored, so there is no second lookup.
  model->playButtonPressed();  // pressed again while loading: nothing
  EXPECT_EQ(lookups.size(), 1u);

  answerLookup(found);
  // Loading lasts until the first play completes, not just until the lookup answers.
  EXPECT_TRUE(model->loading.value());  // until the first play call returns
  EXPECT_EQ(player->calls, (std::vector<std::string>{"queue 7", "play"}));
  player->finishPlay();
  EXPECT_FALSE(model->loading.value());
  EXPECT_TRUE(model->playerPrepared());
  EXPECT_EQ(model->paused(), std::optional<bool>(false));
  EXPECT_EQ(loggedNames(), (std::vector<std::string>{"Song Match Playback Start"}));

  model->playButtonPressed();  // playing: pause
  EXPECT_EQ(player->calls.back(), "pause");
  // A resume only calls play again: no lookup, no new start event.
  model->playButtonPressed();  // resumes without a new request, logs nothing
  EXPECT_EQ(player->calls.back(), "play");
  player->finishPlay();
  EXPECT_EQ(lookups.size(), 1u);
  EXPECT_EQ(loggedNames().size(), 1u);
}

TEST_F(SongMatchViewModelTest, ThePlayerStateIsRelayedAsAChange) {
  auto model = make(fullItem());
  int changes = 0;
  auto sink = model->objectWillChange().sink([&](const Void&) { ++changes; });
  player->setStatus(SongMatchPlayer::Status::playing);
  EXPECT_EQ(changes, 1);
  std::weak_ptr<SongMatchViewModel> weak = model;
  model.reset();
  // The model subscribes to the player without keeping itself alive. The later send reaches a
  // subscription whose model is gone.
  EXPECT_TRUE(weak.expired());  // the subscription does not keep it alive
  player->setStatus(SongMatchPlayer::Status::paused);
}

TEST_F(SongMatchViewModelTest, PlayOutcomesTable) {
  struct Case {
    const char* name;
    MusicAuthorizationStatus status;
    MusicAuthorizationStatus answer;
    int lookupOutcome;  // 0 song, 1 no song, 2 error, -1 never asked
    std::vector<std::string> logged;
    std::optional<std::string> alertTitle;
    std::vector<std::string> playerCalls;
  };
  const Case cases[] = {
      {"asked and granted",
       MusicAuthorizationStatus::notDetermined,
       MusicAuthorizationStatus::authorized,
       0,
       {"Music Permision", "Song Match Playback Start"},
       std::nullopt,
       {"queue 7", "play"}},
      {"asked and refused",
       MusicAuthorizationStatus::notDetermined,
       MusicAuthorizationStatus::denied,
       -1,
       {"Music Permision"},
       "No Access",
       {}},
      {"denied before",
       MusicAuthorizationStatus::denied,
       MusicAuthorizationStatus::denied,
       -1,
       {},
       "No Access",
       {}},
      {"restricted",
       MusicAuthorizationStatus::restricted,
       MusicAuthorizationStatus::denied,
       -1,
       {},
       "No Access",
       {}},
      {"no such song",
       MusicAuthorizationStatus::authorized,
       MusicAuthorizationStatus::authorized,
       1,
       {},
       "Oops...",
       {}},
      {"request failed",
       MusicAuthorizationStatus::authorized,
       MusicAuthorizationStatus::authorized,
       2,
       {},
       std::nullopt,
       {}},
  };
  // Each case resets the recorded state and sets the current and replied authorization. It presses
  // play once, settles so the posted reply arrives, then answers the lookup as lookupOutcome says.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    analytics = std::make_shared<HistoryAnalytics>(UserDefaults::inMemory());
    player = std::make_shared<ScriptedPlayer>();
    alerts.clear();
    lookups.clear();
    authorization = c.status;
    answerWith = c.answer;
    auto model = make(fullItem());
    model->play();
    // The authorization reply is posted, so the queue must run before lookups are checked.
    MainQueue::shared().runUntilIdle();
    if (c.lookupOutcome >= 0) {
      ASSERT_EQ(lookups.size(), 1u);
      if (c.lookupOutcome == 0) answerLookup(found);
      if (c.lookupOutcome == 1) answerLookup(std::nullopt);
      if (c.lookupOutcome == 2)
        answerLookup(std::nullopt, Error::described("test.lookup", 1, "offline"));
      // Only the granted-and-found case reaches the player.
      if (player->pending) player->finishPlay();
    } else {
      EXPECT_TRUE(lookups.empty());
    }
    EXPECT_FALSE(model->loading.value());
    EXPECT_EQ(loggedNames(), c.logged);
    // When the user was asked, the first event records the answer as "true" or "false" in Granted
    // and is marked unique.
    if (c.status == MusicAuthorizationStatus::notDetermined) {
      const AnalyticsEvent first = analytics->events().front();
      EXPECT_EQ(first.asPlain()->params.at("Granted"),
                c.answer == MusicAuthorizationStatus::authorized ? "true" : "false");
      EXPECT_TRUE(first.isUnique());
    }
    ASSERT_EQ(alerts.size(), c.alertTitle ? 1u : 0u);
    if (c.alertTitle) {
      EXPECT_EQ(alerts[0]->alertTitle(), c.alertTitle);
    }
    EXPECT_EQ(player->calls, c.playerCalls);
    // The sequence is over: another press starts a new one.
    lookups.clear();
    model->play();
    MainQueue::shared().runUntilIdle();
    if (c.lookupOutcome >= 1) {
      EXPECT_EQ(lookups.size(), 1u);
    }
    if (pendingLookup) answerLookup(std::nullopt, Error::described("test.lookup", 1, "offline"));
    if (player->pending) player->finishPlay();
  }
}

TEST_F(SongMatchViewModelTest, TheNoAccessAlertsSettingsButtonOpensTheAppSettings) {
  // Already denied: play shows the alert directly, with Cancel and Settings actions.
  authorization = MusicAuthorizationStatus::denied;
  auto model = make(fullItem());
  model->play();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->message(), "Please allow access to Media Library");
  ASSERT_EQ(alerts[0]->actions().size(), 2u);
  EXPECT_TRUE(alerts[0]->tapAction("Cancel"));
  EXPECT_EQ(settingsOpened, 0);
  model->play();
  ASSERT_EQ(alerts.size(), 2u);
  // Only Settings reaches openSettings; Cancel left the count at 0.
  EXPECT_TRUE(alerts[1]->tapAction("Settings"));
  EXPECT_EQ(settingsOpened, 1);
}

// A play that fails (no sound output, a file that is not audio) says why
// with the oops alert, first play and resume alike, and stays paused.
TEST_F(SongMatchViewModelTest, AFailedPlaySaysWhyAndStillCountsAsStarted) {
  // A failed play still counts as prepared and logs the start once. Its alert joins a fixed
  // sentence and the error's description with a newline.
  auto model = make(fullItem());
  model->play();
  answerLookup(found);
  player->finishPlay(false);
  EXPECT_TRUE(model->playerPrepared());
  EXPECT_FALSE(model->loading.value());
  EXPECT_EQ(model->paused(), std::optional<bool>(true));
  EXPECT_EQ(loggedNames(), (std::vector<std::string>{"Song Match Playback Start"}));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->alertTitle(), "Oops...");
  EXPECT_EQ(alerts[0]->message(), "The song could not be played.\ncannot play");
  ASSERT_EQ(alerts[0]->actions().size(), 1u);
  EXPECT_EQ(alerts[0]->actions()[0]->title(), "OK");

  // A failed resume alerts again, and a successful one shows nothing and leaves the model playing.
  model->playButtonPressed();
  player->finishPlay(false);
  EXPECT_EQ(alerts.size(), 2u) << "a failed resume says so too";
  model->playButtonPressed();
  player->finishPlay(true);
  EXPECT_EQ(alerts.size(), 2u) << "a play that starts shows nothing";
  EXPECT_EQ(model->paused(), std::optional<bool>(false));
}

TEST_F(SongMatchViewModelTest, ALinkThatNoProgramOpensShowsTheOopsAlertNamingIt) {
  auto model = make(fullItem());
  // open uses musicURL here. The alert only appears when openURL reports false, and its message
  // names the link.
  model->open();
  EXPECT_TRUE(alerts.empty()) << "an opened link shows nothing";
  linksOpen = false;
  model->open();
  EXPECT_EQ(opened.size(), 2u);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->alertTitle(), "Oops...");
  EXPECT_EQ(alerts[0]->message(),
            "No program here could open this link:\nhttps://music.example.com/7");
}

TEST_F(SongMatchViewModelTest, OpenShareAndTitlesByWhatTheMatchHas) {
  struct Case {
    const char* name;
    SongMediaItem item;
    std::vector<std::string> opened;
    std::string share;
    std::string title;
    std::string artist;
  };
  // The variants drop musicURL, then both links, then everything but a web link.
  SongMediaItem webOnly = fullItem();
  webOnly.musicURL.reset();
  SongMediaItem noLinks = fullItem();
  noLinks.musicURL.reset();
  noLinks.webURL.reset();
  SongMediaItem linkOnly;
  linkOnly.webURL = "https://example.com/x";
  // The opened link prefers musicURL, then webURL. The share text joins title, artist and that
  // link with " - ", leaving out what is missing. A missing title or artist displays as Unknown.
  // open logs an event even when there is no link to open.
  const Case cases[] = {
      {"everything",
       fullItem(),
       {"https://music.example.com/7"},
       "Blue Hour - The Lanterns - https://music.example.com/7",
       "Blue Hour",
       "The Lanterns"},
      {"web link only",
       webOnly,
       {"https://example.com/blue-hour"},
       "Blue Hour - The Lanterns - https://example.com/blue-hour",
       "Blue Hour",
       "The Lanterns"},
      {"no links", noLinks, {}, "Blue Hour - The Lanterns", "Blue Hour", "The Lanterns"},
      {"no title or artist",
       linkOnly,
       {"https://example.com/x"},
       "https://example.com/x",
       "Unknown",
       "Unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    analytics = std::make_shared<HistoryAnalytics>(UserDefaults::inMemory());
    auto model = make(c.item);
    model->open();
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(loggedNames(), (std::vector<std::string>{"Song Match URL Opened"}));
    EXPECT_EQ(model->shareText(), c.share);
    EXPECT_EQ(model->displayTitle(), c.title);
    EXPECT_EQ(model->displayArtist(), c.artist);
  }
}

// Without a catalogue id, the play button opens the link instead of looking the song up.
TEST_F(SongMatchViewModelTest, WithoutACatalogueIdPlayOpensTheLink) {
  SongMediaItem item = fullItem();
  item.catalogueId.reset();
  auto model = make(item);
  model->playButtonPressed();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://music.example.com/7"}));
  EXPECT_EQ(loggedNames(), (std::vector<std::string>{"Song Match URL Opened"}));
  EXPECT_TRUE(lookups.empty());
}

TEST_F(SongMatchViewModelTest, SharingLogsOnlyAChosenActionAndLeavingPauses) {
  auto model = make(fullItem());
  // A cancelled share logs nothing. A completed share logs its destination, or Unknown when none
  // is given.
  model->shareFinished(false, std::nullopt);
  EXPECT_TRUE(analytics->events().empty());
  model->shareFinished(true, std::string("copy"));
  model->shareFinished(true, std::nullopt);
  const std::vector<AnalyticsEvent> events = analytics->events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].asPlain()->params.at("Destination"), "copy");
  EXPECT_EQ(events[1].asPlain()->params.at("Destination"), "Unknown");
  // Leaving pauses the player even though nothing was played.
  model->disappeared();
  EXPECT_EQ(player->calls, (std::vector<std::string>{"pause"}));
}

}  // namespace
}  // namespace tz
