/*
 * Builds a shared test fixture for the song match screen. It puts a cover PNG and a song file in a
 * per-test temporary folder, feeds the screen scripted services that record what it asks for, and
 * hosts the view through SongViewTest. Lookups are held rather than answered, so a test calls
 * show, acts, and then answers through answerLookup. The destructor tears the screen down before
 * the player and the files go away.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/analytics/analytics.h"
#include "dispatch/worker_pool.h"
#include "foundation/file_manager.h"
#include "foundation/url.h"
#include "foundation/user_defaults.h"
#include "graphics/bitmap.h"
#include "media/music_player.h"
#include "media/playback_backend.h"
#include "scan/song/song_live_services.h"
#include "scan/song_view/scan_song_match_view.h"
#include "song_views_support.h"
#include "system/permission_center.h"
#include "uikit/alert_controller.h"

namespace tz::testing {

// A PNG cover: warm orange at the top fading to deep blue at the bottom.
inline Data makeCoverPNG(int side) {
  auto bitmap = Bitmap::make(side, side);
  for (int y = 0; y < side; ++y) {
    // f runs from 0 to (side-1)/side. With side 400, the top row gets channels 60, 140, 250 and
    // the bottom row gets about 209, 40, 40, each cut down to an integer.
    const double f = static_cast<double>(y) / side;
    for (int x = 0; x < side; ++x) {
      bitmap->setPixel(x, y,
                       PixelBGRA{static_cast<std::uint8_t>(60 + 150 * f),
                                 static_cast<std::uint8_t>(140 - 100 * f),
                                 static_cast<std::uint8_t>(250 - 210 * f), 255});
    }
  }
  // The bitmap is wrapped at a scale of 1 and returned as encoded PNG bytes.
  return Image(bitmap, 1).pngData();
}

// The match screen over the app's own player (a scripted playback back-end),
// a permission centre in a temporary folder, a scripted catalogue lookup, and
// recorded alerts, links, shares and closes.
class SongMatchScreenTest : public SongViewTest {
 protected:
  // Member initializers have run by now, so folder is set. The directory has to exist before the
  // two files are written into it. The song file holds only the four bytes RIFF.
  SongMatchScreenTest() {
    std::filesystem::create_directories(folder);
    FileManager::write(songFile, Data{'R', 'I', 'F', 'F'});
    FileManager::write(coverFile, makeCoverPNG(400));
  }
  // Members such as player are destroyed only after this body, so clearing the window, controller
  // and model here removes the screen first. Draining the main queue runs any work that teardown
  // queued while the folder and members still exist.
  ~SongMatchScreenTest() override {
    // The screen goes before the player it pauses.
    window_.reset();
    controller_.reset();
    model.reset();
    MainQueue::shared().runUntilIdle();
    std::filesystem::remove_all(folder);
  }

  // catalogueId "7" matches the id that answerLookup answers with. The artwork is a file URL to
  // the cover written in the constructor.
  SongMediaItem item() const {
    SongMediaItem item;
    item.catalogueId = "7";
    item.title = "Blue Hour";
    item.artist = "The Lanterns";
    item.webURL = "https://example.com/blue-hour";
    item.artworkURL = URL::fileURLWithPath(coverFile.string()).absoluteString();
    return item;
  }

  // Each call builds fresh closures over this fixture, so everything the screen asks for lands in
  // the fixture's vectors.
  SongMatchServices services() {
    SongMatchServices services;
    services.player = std::make_shared<MediaSongMatchPlayer>(player);
    services.authorization = permissionCenterMusicAuthorization(center);
    // The completion is stored, not called, so the screen stays waiting until the test calls
    // answerLookup. A second lookup replaces any unanswered completion.
    services.lookup = [this](const std::string& id, SongLookupCompletion completion) {
      lookups.push_back(id);
      pendingLookup = std::move(completion);
    };
    services.analytics = analytics;
    services.presentAlert = [this](std::shared_ptr<UIAlertController> alert) {
      alerts.push_back(alert);
    };
    // Every opened link is recorded, and the open is answered at once with linksOpen, so a test
    // can make it fail by setting linksOpen to false.
    services.openURL = [this](const std::string& url, std::function<void(bool)> completion) {
      opened.push_back(url);
      completion(linksOpen);
    };
    services.openSettings = [] {};
    return services;
  }

  ScanSongMatchServices environment() {
    ScanSongMatchServices matchServices;
    // std::get throws bad_variant_access if the shared item is not a string. The completion is
    // kept so a test can finish the share later.
    matchServices.share = [this](const ShareContent& content,
                                 ScanSongMatchServices::ShareCompletion completion) {
      shared.push_back(std::get<std::string>(content.item.value));
      shareCompletion = std::move(completion);
    };
    matchServices.dismiss = [this] { ++closes; };
    return matchServices;
  }

  // The view receives a factory rather than a model. The factory writes what it makes into a
  // shared slot, and the slot is read after host. model therefore holds whatever the factory built
  // by then, and stays null if it has not run. Worker-pool work is awaited before the final
  // settle.
  void show(SongMediaItem match, UIUserInterfaceStyle style = UIUserInterfaceStyle::dark) {
    auto made = std::make_shared<std::shared_ptr<SongMatchViewModel>>();
    auto services = this->services();
    host(ui::View(ScanSongMatchView(
             [made, match, services] {
               *made = SongMatchViewModel::make(match, services);
               return *made;
             },
             environment())),
         style);
    model = *made;
    WorkerPool::shared().waitUntilIdle();
    settle();
  }

  // std::exchange clears the stored completion before calling it, so a second call without a new
  // lookup fails the assertion. The answer carries the real song file path and no error.
  void answerLookup() {
    ASSERT_TRUE(pendingLookup);
    auto completion = std::exchange(pendingLookup, nullptr);
    completion(CatalogueSong{"7", "Blue Hour", "The Lanterns", std::nullopt, songFile.string()},
               std::nullopt);
    settle();
  }

  const ui::Node* node(const std::string& identifier) {
    return ui::findIdentifier(controller_->graph(), identifier);
  }
  void tap(const std::string& identifier) {
    const ui::Node* target = node(identifier);
    // ASSERT_NE returns from this void helper on failure, so no tap is attempted on a missing
    // node.
    ASSERT_NE(target, nullptr) << identifier;
    ui::TouchDriver(controller_->graph()).tap(*target);
    settle();
  }
  bool showsImage(const std::string& name) {
    return ui::findNode(controller_->graph(),
                        [&](const ui::Node& n) { return ui::imageNameOf(n) == name; }) != nullptr;
  }
  bool showsProgress() { return ui::findType(controller_->graph(), "ProgressView") != nullptr; }
  std::vector<std::string> loggedNames() const {
    std::vector<std::string> names;
    for (const auto& event : analytics->events()) names.push_back(event.asPlain()->name);
    return names;
  }

  // The random seed and test name keep folders apart across tests and runs. This member is
  // declared before songFile, coverFile and center, which all derive from it, and that order is
  // needed for them to initialize correctly.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("song-match-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  const std::filesystem::path songFile = folder / "blue-hour.wav";
  const std::filesystem::path coverFile = folder / "cover.png";
  // The same back-end is held here and inside player, so tests can report playback statuses
  // through it.
  std::shared_ptr<FakePlaybackBackend> backend = std::make_shared<FakePlaybackBackend>();
  MusicPlayer player{backend};
  // The prompter is built with true, so permission requests are granted.
  std::shared_ptr<PermissionCenter> center = std::make_shared<PermissionCenter>(
      folder / "permissions.json", std::make_shared<FixedPermissionPrompter>(true));
  std::shared_ptr<HistoryAnalytics> analytics =
      std::make_shared<HistoryAnalytics>(UserDefaults::inMemory());
  std::shared_ptr<SongMatchViewModel> model;
  std::vector<std::string> lookups;
  SongLookupCompletion pendingLookup;
  std::vector<std::shared_ptr<UIAlertController>> alerts;
  std::vector<std::string> opened;
  // This is the answer every openURL call reports.
  bool linksOpen = true;
  std::vector<std::string> shared;
  ScanSongMatchServices::ShareCompletion shareCompletion;
  int closes = 0;
};

}  // namespace tz::testing
