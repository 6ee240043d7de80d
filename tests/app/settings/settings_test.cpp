#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/app_settings.h"
#include "app/settings/dev_settings.h"
#include "dispatch/main_queue.h"
#include "utils/core/published_storage.h"

namespace tz {
namespace {

namespace fs = std::filesystem;

// Defaults over a file in a fresh folder; relaunch() opens a new instance
// over the same file, as the next launch of the app would.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder =
        fs::temp_directory_path() /
        ("tezmo-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    defaults = std::make_shared<UserDefaults>(folder / "defaults.json");
  }
  void TearDown() override {
    defaults->synchronize();  // its writer is done before the folder goes
    fs::remove_all(folder);
  }

  void relaunch() { defaults = std::make_shared<UserDefaults>(folder / "defaults.json"); }

  MainQueueTestScope scope;
  fs::path folder;
  std::shared_ptr<UserDefaults> defaults;
};

TEST_F(SettingsTest, FirstLaunchWritesEveryDefault) {
  AppSettings settings(defaults);
  EXPECT_EQ(settings.theme.value(), Theme::automatic);
  EXPECT_EQ(settings.consentStatus.value(), ConsentStatus::disagreed);
  EXPECT_FALSE(settings.onboard.value());
  EXPECT_TRUE(settings.vibrationOn.value());
  EXPECT_EQ(settings.reviewsRequested.value(), 0);

  relaunch();  // what reached the file, not only memory
  EXPECT_EQ(defaults->string("theme"), "auto");
  EXPECT_EQ(defaults->string("consent-status"), "disagreed");
  EXPECT_EQ(defaults->boolean("is-onboard"), false);
  EXPECT_EQ(defaults->boolean("vibration-on"), true);
  EXPECT_EQ(defaults->integer("reviews-requested"), 0);
  EXPECT_FALSE(defaults->object("fresh-start").has_value());

  DevSettings dev(defaults);
  EXPECT_FALSE(dev.freshStart.value());
  EXPECT_EQ(defaults->boolean("fresh-start"), false);
}

TEST_F(SettingsTest, ChangesSurviveARelaunch) {
  {
    AppSettings settings(defaults);
    DevSettings dev(defaults);
    settings.theme = Theme::dark;
    settings.consentStatus = ConsentStatus::agreed;
    settings.onboard = true;
    settings.vibrationOn = false;
    settings.reviewsRequested = 3;
    dev.freshStart = true;
  }
  relaunch();
  AppSettings settings(defaults);
  DevSettings dev(defaults);
  EXPECT_EQ(settings.theme.value(), Theme::dark);
  EXPECT_EQ(settings.consentStatus.value(), ConsentStatus::agreed);
  EXPECT_TRUE(settings.onboard.value());
  EXPECT_FALSE(settings.vibrationOn.value());
  EXPECT_EQ(settings.reviewsRequested.value(), 3);
  EXPECT_TRUE(dev.freshStart.value());
  EXPECT_EQ(defaults->string("theme"), "dark");
}

// Stored values that cannot be read as the property's type count as absent:
// the default is used and written back over them.
TEST_F(SettingsTest, UnreadableStoredValuesAreReplacedByTheDefaults) {
  defaults->set("theme", "Dark");           // names no case (comparison is exact)
  defaults->set("consent-status", true);    // not text
  defaults->set("is-onboard", "true");      // text where a Boolean is expected
  defaults->set("vibration-on", 0);         // an integer is not a Boolean
  defaults->set("reviews-requested", "2");  // text where an integer is expected
  AppSettings settings(defaults);
  EXPECT_EQ(settings.theme.value(), Theme::automatic);
  EXPECT_EQ(settings.consentStatus.value(), ConsentStatus::disagreed);
  EXPECT_FALSE(settings.onboard.value());
  EXPECT_TRUE(settings.vibrationOn.value());
  EXPECT_EQ(settings.reviewsRequested.value(), 0);
  EXPECT_EQ(defaults->string("theme"), "auto");
  EXPECT_EQ(defaults->string("consent-status"), "disagreed");
  EXPECT_EQ(defaults->boolean("is-onboard"), false);
  EXPECT_EQ(defaults->boolean("vibration-on"), true);
  EXPECT_EQ(defaults->integer("reviews-requested"), 0);
}

// The settings keep the theme and the consent by their raw text; a value
// bound through the defaults alone is stored the same way, so each reads
// what the other wrote.
TEST_F(SettingsTest, ThemeAndConsentBoundByTheDefaultsAloneAreStoredAsRawText) {
  auto theme = publishedWithStorage(Theme::dark, "theme", defaults);
  auto consent = publishedWithStorage(ConsentStatus::agreed, "consent-status", defaults);
  EXPECT_EQ(defaults->string("theme"), "dark");
  EXPECT_EQ(defaults->string("consent-status"), "agreed");

  AppSettings settings(defaults);
  EXPECT_EQ(settings.theme.value(), Theme::dark);
  EXPECT_EQ(settings.consentStatus.value(), ConsentStatus::agreed);
  settings.theme = Theme::light;
  EXPECT_EQ(publishedWithStorage(Theme::automatic, "theme", defaults).value(), Theme::light);
}

TEST_F(SettingsTest, StoredConsentIsKeptAndDeliveredAtOnce) {
  defaults->set("consent-status", "agreed");
  AppSettings settings(defaults);
  std::vector<ConsentStatus> seen;
  auto subscription = settings.consentStatus.publisher().sink(
      [&](ConsentStatus status) { seen.push_back(status); });
  EXPECT_EQ(seen, std::vector<ConsentStatus>{ConsentStatus::agreed});
  EXPECT_EQ(defaults->string("consent-status"), "agreed");
}

// An assignment is announced to the object's observers first, while the old
// value is still in place, and is in the user defaults when it returns.
TEST_F(SettingsTest, AssignmentIsAnnouncedThenStored) {
  AppSettings settings(defaults);
  std::vector<std::string> log;
  auto willChange = settings.objectWillChange().sink([&] {
    log.push_back(std::string("will change from ") + rawValue(settings.theme.value()).data());
  });
  settings.theme = Theme::light;
  EXPECT_EQ(log, std::vector<std::string>{"will change from auto"});
  EXPECT_EQ(settings.theme.value(), Theme::light);
  EXPECT_EQ(defaults->string("theme"), "light");
}

}  // namespace
}  // namespace tz
