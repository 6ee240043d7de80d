/*
 * Tests ScanSongSearchView hosted over a real SongSearchViewModel that runs on the scripted audio
 * fakes. The fixture answers catalogue counts at once from catalogueSongs, holds each microphone
 * permission request until answer is called, counts settings openings and fixes the meter's random
 * draws. The tests check which face the screen shows for access, listening and an empty catalogue.
 * They also check that each appearance asks again, that leaving stops listening, how the meter
 * samples the model's level, and which idle animation each appearance style picks.
 */
#include "scan/song_view/scan_song_search_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "../song/song_search_fakes.h"
#include "scan/song_view/audio_meter_view.h"
#include "scan/song_view/vector_animation_view.h"
#include "song_views_support.h"
#include "uikit/alert_controller.h"

namespace tz::testing {
namespace {

using Kind = SongSearchEvent::Kind;

// The song search screen over scripted audio and a scripted permission.
class ScanSongSearchViewTest : public SongViewTest {
 protected:
  // A fresh audio session and recognition session each time; only the engine is kept in a member
  // for assertions.
  ScanSongSearchViewTest() {
    SongSearchServices services;
    services.audioEngine = engine;
    services.audioSession = std::make_shared<ScriptedAudioSession>();
    services.session = std::make_shared<ScriptedRecognitionSession>();
    services.stubEnabled = [] { return false; };
    // Answers synchronously with whatever catalogueSongs holds at that moment, so a test can
    // change it between appearances.
    services.countCatalogueSongs = [this](std::function<void(std::optional<std::size_t>)> answer) {
      ++catalogueCounts;
      answer(catalogueSongs);
    };
    services.presentAlert = [this](std::shared_ptr<UIAlertController> alert) {
      alerts.push_back(std::move(alert));
    };
    model = SongSearchViewModel::make(services);
    subscription =
        model->events().sink([this](const SongSearchEvent& e) { events.push_back(e.kind); });
  }

  ScanSongSearchServices environment() {
    ScanSongSearchServices searchServices;
    // Holds the completion until answer is called, so the screen stays in its waiting state in
    // between.
    searchServices.requestMicrophoneAccess = [this](std::function<void(bool)> completion) {
      ++permissionRequests;
      pendingAnswer = std::move(completion);
    };
    searchServices.openSettings = [this] { ++settingsOpened; };
    // Scale 1.25 and no jitter, in the order the meter draws them.
    searchServices.meterRandom = [] {
      return AudioMeterRandom([](double low, double) { return low >= 1 ? 1.25 : 0.0; });
    };
    return searchServices;
  }
  void answer(bool granted) {
    ASSERT_TRUE(pendingAnswer);
    // Cleared before the call, so a request made while answering is kept for the next answer.
    auto completion = std::exchange(pendingAnswer, nullptr);
    completion(granted);
    settle();
  }
  ui::ViewGraph& graph() { return controller_->graph(); }
  std::vector<std::string> texts() { return ui::visibleTexts(graph()); }
  static bool contains(const std::vector<std::string>& all, const std::string& text) {
    return std::find(all.begin(), all.end(), text) != all.end();
  }

  std::shared_ptr<ScriptedAudioEngine> engine = std::make_shared<ScriptedAudioEngine>();
  std::shared_ptr<SongSearchViewModel> model;
  AnyCancellable subscription;
  std::vector<Kind> events;
  int permissionRequests = 0;
  int settingsOpened = 0;
  int catalogueCounts = 0;
  std::vector<std::shared_ptr<UIAlertController>> alerts;
  // Five songs by default, so most tests see a catalogue that is not empty.
  std::optional<std::size_t> catalogueSongs = 5;
  std::function<void(bool)> pendingAnswer;
};

TEST_F(ScanSongSearchViewTest, FacesFollowAccessAndListening) {
  host(ui::View(ScanSongSearchView(model, environment())));
  EXPECT_EQ(permissionRequests, 1) << "asked on appearance";
  EXPECT_TRUE(contains(texts(), ScanSongSearchView::kIdleText)) << "idle until the answer";
  EXPECT_TRUE(contains(texts(), ScanSongSearchView::kBubbleText));
  // No meter is hosted while idle.
  EXPECT_EQ(hostedView<AudioMeterView>(graph()), nullptr);

  answer(true);
  model->start();
  settle();
  EXPECT_TRUE(contains(texts(), ScanSongSearchView::kListeningText));
  EXPECT_FALSE(contains(texts(), ScanSongSearchView::kIdleText));
  const ui::Node* meter = ui::findIdentifier(graph(), ScanSongSearchView::kMeterIdentifier);
  ASSERT_NE(meter, nullptr);
  // The meter is 250 by 200, which the meter view divides into 12 columns.
  EXPECT_EQ(meter->frame.size, (Size{250, 200}));
  ASSERT_NE(hostedView<AudioMeterView>(graph()), nullptr);
  EXPECT_EQ(hostedView<AudioMeterView>(graph())->columns().size(), 12u);

  model->stop();
  // Dropping access after stopping replaces the idle face with the no-access message and a
  // settings button.
  model->authorized = false;
  settle();
  const auto denied = texts();
  EXPECT_TRUE(contains(denied, "No Access"));
  EXPECT_TRUE(contains(denied, "Please allow access to Microphone"));
  EXPECT_FALSE(contains(denied, ScanSongSearchView::kIdleText));
  const ui::Node* settingsButton = ui::findText(graph(), "SETTINGS");
  ASSERT_NE(settingsButton, nullptr);
  ui::TouchDriver(graph()).tap(*settingsButton);
  EXPECT_EQ(settingsOpened, 1);
}

TEST_F(ScanSongSearchViewTest, AnEmptyCatalogueNamesTheCommandThatAddsSongs) {
  // The count of songs, and whether the screen then says there are none.
  const std::pair<std::optional<std::size_t>, bool> cases[] = {
      {0, true}, {1, false}, {std::nullopt, false}};
  for (const auto& [songs, empty] : cases) {
    SCOPED_TRACE(songs ? std::to_string(*songs) : "unknown");
    catalogueSongs = songs;
    host(ui::View(ScanSongSearchView(model, environment())));
    answer(true);
    for (const bool listening : {false, true}) {
      // Each count is checked idle and after a press; with 0 songs the press does not start
      // listening and the empty face stays.
      if (listening) model->start();
      settle();
      EXPECT_EQ(model->isListening.value(), listening && !empty) << "an empty catalogue: no start";
      const auto shown = texts();
      EXPECT_EQ(contains(shown, ScanSongSearchView::kEmptyCatalogueTitle), empty);
      EXPECT_EQ(contains(shown, ScanSongSearchView::kAddSongsCommand), empty);
      EXPECT_EQ(contains(shown, ScanSongSearchView::kIdleText), !empty && !listening);
      EXPECT_EQ(contains(shown, ScanSongSearchView::kListeningText), !empty && listening);
    }
    // Stops and removes the screen, so the next case begins with a fresh appearance.
    model->stop();
    controller_->setRootView(ui::EmptyView());
    settle();
  }

  // Songs added while the screen was away are seen when it comes back.
  catalogueSongs = 0;
  host(ui::View(ScanSongSearchView(model, environment())));
  answer(true);
  EXPECT_TRUE(contains(texts(), ScanSongSearchView::kAddSongsCommand));
  controller_->setRootView(ui::EmptyView());
  settle();
  // The screen comes back with 2 songs counted, so the add-songs face is gone.
  catalogueSongs = 2;
  controller_->setRootView(ui::View(ScanSongSearchView(model, environment())));
  settle();
  answer(true);
  EXPECT_FALSE(contains(texts(), ScanSongSearchView::kAddSongsCommand));
  EXPECT_TRUE(contains(texts(), ScanSongSearchView::kIdleText));
  // Six counts: the five appearances in this test so far, plus the press made while the count was
  // 0.
  EXPECT_EQ(catalogueCounts, 6) << "counted on each appearance and on the press at none";

  // Without microphone access, the access problem comes first.
  catalogueSongs = 0;
  controller_->setRootView(ui::EmptyView());
  settle();
  controller_->setRootView(ui::View(ScanSongSearchView(model, environment())));
  settle();
  // Refused access takes precedence over the empty catalogue.
  answer(false);
  EXPECT_TRUE(contains(texts(), "No Access"));
  EXPECT_FALSE(contains(texts(), ScanSongSearchView::kAddSongsCommand));
}

TEST_F(ScanSongSearchViewTest, EachAppearanceAsksAgainAndLeavingStopsListening) {
  host(ui::View(ScanSongSearchView(model, environment())));
  answer(false);
  // The denial reaches the model, which then refuses to start.
  EXPECT_FALSE(model->authorized.value());
  model->start();
  EXPECT_TRUE(events.empty()) << "no start without access";

  // Shown again after access was given in the settings.
  controller_->setRootView(ui::EmptyView());
  settle();
  // Showing the screen again asks again, and a grant this time authorizes the model.
  controller_->setRootView(ui::View(ScanSongSearchView(model, environment())));
  settle();
  EXPECT_EQ(permissionRequests, 2);
  answer(true);
  EXPECT_TRUE(model->authorized.value());

  model->start();
  settle();
  ASSERT_TRUE(model->isListening.value());
  // Removing the screen stops listening and stops the engine.
  controller_->setRootView(ui::EmptyView());
  settle();
  EXPECT_FALSE(model->isListening.value());
  EXPECT_EQ(events, (std::vector<Kind>{Kind::started, Kind::stopped}));
  EXPECT_FALSE(engine->running);
}

TEST_F(ScanSongSearchViewTest, TheMeterSamplesTheLevelFiveTimesASecondDoubled) {
  host(ui::View(ScanSongSearchView(model, environment())));
  answer(true);
  model->start();
  settle();
  auto meter = hostedView<AudioMeterView>(graph());
  ASSERT_NE(meter, nullptr);

  // The model's level is read only at the next 0.2-second tick, and doubled: 0.3 and 0.1 become
  // 0.6 and 0.2.
  model->meterLevel = AudioMeterLevel::make(0.3f, 0.1f);
  MainQueue::shared().advance(0.1);
  settle();
  EXPECT_EQ(meter->level, AudioMeterLevel{}) << "not before the next tick";
  MainQueue::shared().advance(0.1);
  settle();
  EXPECT_EQ(meter->level, AudioMeterLevel::make(0.6f, 0.2f));
  const double centre = meter->columns()[5]->heightRatio;
  // The fixed random gives scale 1.25 and no jitter, so the centre ratio is 1.25 times the square
  // root of 0.2 times the column weight.
  EXPECT_NEAR(centre, 1.25 * std::sqrt(0.2) * audioMeterColumnWeight(5, 12), 1e-6);

  model->meterLevel = AudioMeterLevel::make(0.9f, 0.6f);
  // 0.9 and 0.6 doubled are 1.8 and 1.2, both clamped to 1, and the centre ratio clamps to 1 as
  // well.
  MainQueue::shared().advance(0.2);
  settle();
  EXPECT_EQ(meter->level, AudioMeterLevel::make(1, 1)) << "doubled and clamped";
  EXPECT_EQ(meter->columns()[5]->heightRatio, 1);

  model->stop();
  settle();
  model->meterLevel = AudioMeterLevel::make(0.5f, 0.5f);
  // After stopping, later level changes and ticks bring no meter back.
  MainQueue::shared().advance(1);
  EXPECT_EQ(hostedView<AudioMeterView>(graph()), nullptr) << "no meter while idle";
}

TEST_F(ScanSongSearchViewTest, TheIdleAnimationFollowsTheAppearance) {
  host(ui::View(ScanSongSearchView(model, environment())), UIUserInterfaceStyle::light);
  auto animation = hostedView<VectorAnimationView>(graph());
  ASSERT_NE(animation, nullptr);
  ASSERT_TRUE(animation->animationPath());
  // The light appearance uses the file whose name starts with dark, and the dark appearance the
  // one whose name starts with white.
  EXPECT_EQ(animation->animationPath()->filename(), "dark-mic-jump-animation.json");
  EXPECT_NE(animation->animation(), nullptr) << "the file is read";
  EXPECT_TRUE(animation->drawsContinuously());
  // Finds the node hosting the animation view to check its 70 by 70 frame.
  const ui::Node* animationNode = ui::findNode(graph(), [](const ui::Node& n) {
    const auto* hosted = n.contentAs<ui::HostedViewContent>();
    return hosted && std::dynamic_pointer_cast<VectorAnimationView>(hosted->hosted->view);
  });
  ASSERT_NE(animationNode, nullptr);
  EXPECT_EQ(animationNode->frame.size, (Size{70, 70}));

  controller_->setOverrideUserInterfaceStyle(UIUserInterfaceStyle::dark);
  settle();
  // The animation is looked up again after the style switch, and now names the white file.
  animation = hostedView<VectorAnimationView>(graph());
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->animationPath()->filename(), "white-mic-jump-animation.json");
}

}  // namespace
}  // namespace tz::testing
