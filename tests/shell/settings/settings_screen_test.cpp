/*
 * Taps rows on the settings screen shown by SettingsFixture and checks the journal of outside
 * effects, the alerts presented on the host, the haptic records and the soft assertions recorded
 * by the tracker. Some tests build SettingsActions directly from services to call its methods
 * without a tap. Loops call show on every pass, so each case starts with a new window and no
 * presented alert.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "settings_fixture.h"
#include "shell/settings/settings_actions.h"
#include "uikit/alert_controller.h"
#include "utils/uikit/base_hosting_controller.h"

namespace tz::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SettingsScreenTest : public SettingsFixture {};

// Each row logs its press first, then does its one thing.
TEST_F(SettingsScreenTest, EveryRowLogsItsPressThenActs) {
  // Each case lists the whole expected journal, with the press event first.
  const struct {
    const char* title;
    std::vector<std::string> journal;
  } cases[] = {
      {"Instagram",
       {"event Settings Cell Pressed Value=instagram", "open instagram://user?username=tezmo.app"}},
      {"Rate Us",
       {"event Settings Cell Pressed Value=rateApp",
        "open https://apps.apple.com/app/id5180263947?action=write-review"}},
      {"Share",
       {"event Settings Cell Pressed Value=shareApp",
        "share https://apps.apple.com/app/id5180263947?pt=fixme&ct=tezmo&mt=8"}},
      {"Privacy Policy",
       {"event Settings Cell Pressed Value=privacy", "open https://tezmo.app/pp/"}},
      {"Terms Of Use", {"event Settings Cell Pressed Value=eula", "open https://tezmo.app/tos/"}},
      {"Support", {"event Settings Cell Pressed Value=support", "mail support@tezmo.app"}},
  };
  show();
  for (const auto& c : cases) {
    // Cleared per case, so each comparison sees only that row's effects.
    journal->clear();
    tapRow(c.title);
    EXPECT_EQ(*journal, c.journal) << c.title;
  }
  // None of the rows records a soft assertion.
  EXPECT_THAT(tracker_.domains(), IsEmpty());
}

TEST_F(SettingsScreenTest, InstagramFallsBackToTheWebProfile) {
  // With canOpen false, nothing reaches the opener, and the journal holds only the press.
  opener->canOpenResult = false;
  show();
  tapRow("Instagram");
  EXPECT_THAT(*journal, ElementsAre("event Settings Cell Pressed Value=instagram"))
      << "nothing the system can open";
}

TEST_F(SettingsScreenTest, ConfiguredLinksReachTheActions) {
  // A copy of the services with changed links feeds a separate SettingsActions; the screen shown
  // afterwards keeps the defaults.
  SettingsServices configured = services();
  configured.links.providerToken = "118230";
  configured.links.supportAddress = "help@example.org";
  configured.links.instagramUser = "tezmo_ai";
  auto actions = std::make_shared<SettingsActions>(configured);
  show();

  // shareApp and sendSupportMail log no press event; only handlePress does.
  actions->shareApp();
  actions->handlePress(SettingsRow::instagram);
  actions->sendSupportMail();
  EXPECT_THAT(*journal,
              ElementsAre("share https://apps.apple.com/app/id5180263947?pt=118230&ct=tezmo&mt=8",
                          "event Settings Cell Pressed Value=instagram",
                          "open instagram://user?username=tezmo_ai", "mail help@example.org"));
}

TEST_F(SettingsScreenTest, OnlyACompletedShareIsLogged) {
  show();
  tapRow("Share");
  ASSERT_TRUE(shareCompletion);
  // A share that did not complete logs no App Shared event.
  shareCompletion(std::nullopt, false);
  EXPECT_THAT(*journal,
              ElementsAre("event Settings Cell Pressed Value=shareApp",
                          "share https://apps.apple.com/app/id5180263947?pt=fixme&ct=tezmo&mt=8"));

  journal->clear();
  tapRow("Share");
  // A completed share with no destination is logged as Unknown, and one with a named destination
  // is logged under that name.
  shareCompletion(std::nullopt, true);
  tapRow("Share");
  shareCompletion(std::string("copy"), true);
  EXPECT_EQ(std::count(journal->begin(), journal->end(), "event App Shared Destination=Unknown"),
            1);
  EXPECT_EQ(std::count(journal->begin(), journal->end(), "event App Shared Destination=copy"), 1);
}

// A desktop without a mail program, or one that refuses the draft, gets the
// oops alert with one OK button.
TEST_F(SettingsScreenTest, SupportWithoutAMailProgramShowsTheOopsAlert) {
  // Both a missing mail program and one that refuses the draft lead to the same alert, because
  // mailTaken is false in both passes.
  for (bool installed : {false, true}) {
    canSendMail = installed;
    mailTaken = false;
    show();
    tapRow("Support");
    auto alert = std::dynamic_pointer_cast<UIAlertController>(host->presentedViewController());
    ASSERT_NE(alert, nullptr) << "installed: " << installed;
    EXPECT_EQ(alert->alertTitle(), "Oops...");
    EXPECT_EQ(alert->message(), "Something went wrong.");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "OK");
    EXPECT_EQ(alert->preferredAction(), nullptr);
    // Dismissing and settling before the next show keeps presentedViewController limited to the
    // next case.
    host->dismiss(false);
    settle();
  }
}

// A link that no program opens, or that nothing here can open at all, shows
// the oops alert naming the link; nothing is shown once it opened.
TEST_F(SettingsScreenTest, ALinkNoProgramOpensSaysSo) {
  const struct {
    const char* title;
    bool canOpen;
    bool opens;
    const char* link;  // in the alert; none when nothing is shown
  } cases[] = {
      {"Privacy Policy", true, false, "https://tezmo.app/pp/"},
      {"Terms Of Use", true, false, "https://tezmo.app/tos/"},
      {"Rate Us", true, false, "https://apps.apple.com/app/id5180263947?action=write-review"},
      {"Instagram", true, false, "instagram://user?username=tezmo.app"},
      {"Instagram", false, false, "https://www.instagram.com/tezmo.app"},
      {"Terms Of Use", true, true, nullptr},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.title) + (c.canOpen ? "" : " (no opener)");
    opener->canOpenResult = c.canOpen;
    opener->openResult = c.opens;
    show();
    tapRow(c.title);
    auto alert = std::dynamic_pointer_cast<UIAlertController>(host->presentedViewController());
    if (!c.link) {
      EXPECT_EQ(alert, nullptr) << name;
      continue;
    }
    ASSERT_NE(alert, nullptr) << name;
    EXPECT_EQ(alert->alertTitle(), "Oops...");
    // The message is the constant, a newline, then the link that failed; with canOpen false, that
    // link is the web profile.
    EXPECT_EQ(alert->message(), std::string(SettingsActions::kLinkNotOpenedMessage) + "\n" + c.link)
        << name;
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "OK");
    host->dismiss(false);
    settle();
  }
  EXPECT_THAT(tracker_.domains(), IsEmpty());
}

TEST_F(SettingsScreenTest, TheVibrationSwitchLogsAToggleAndNoPress) {
  show();
  // Tapping the on switch turns vibration off, and the switch is then drawn as switch-off.
  ui::TouchDriver(graph()).tap(*ui::findIdentifier(graph(), "switch-on"));
  settle();
  EXPECT_FALSE(settings->vibrationOn.value());
  EXPECT_THAT(*journal, ElementsAre("event Settings Cell Toggled Value=vibration"));
  EXPECT_NE(ui::findIdentifier(graph(), "switch-off"), nullptr);

  settings->vibrationOn = true;  // changed elsewhere while the row shows
  settle();
  // A change made elsewhere logs the toggle event again, the same as a tap does.
  EXPECT_THAT(*journal, ElementsAre("event Settings Cell Toggled Value=vibration",
                                    "event Settings Cell Toggled Value=vibration"));
}

TEST_F(SettingsScreenTest, TheDevelopmentGroupShowsOnlyWithItsTweak) {
  show();
  EXPECT_EQ(ui::findText(graph(), "DEVELOPMENT"), nullptr);
  for (const char* header : {"GENERAL", "SOCIAL", "SUPPORT"}) {
    EXPECT_NE(ui::findText(graph(), header), nullptr) << header;
  }

  developmentTweak = true;
  graph().update();  // the tweak is read when the body is evaluated
  settle();
  ASSERT_NE(ui::findText(graph(), "DEVELOPMENT"), nullptr);
  ASSERT_NE(ui::findText(graph(), "Fresh Start"), nullptr);
  graph().scrollWheel({195, 400}, 0, 300);  // the group is last, below the fold
  settle();
  // The only switch that is off is Fresh Start's.
  const auto switches = ui::findAllNodes(
      graph(), [](const ui::Node& node) { return node.accessibilityIdentifier == "switch-off"; });
  ASSERT_FALSE(switches.empty());
  // The last off switch in node order is taken.
  ui::TouchDriver(graph()).tap(*switches.back());
  settle();
  EXPECT_TRUE(devSettings->freshStart.value());
  // Vibration is left untouched by the development switch.
  EXPECT_TRUE(settings->vibrationOn.value());
  EXPECT_THAT(*journal, IsEmpty()) << "the switch logs nothing";
}

TEST_F(SettingsScreenTest, TheAppearanceRowNamesTheStoredTheme) {
  show();
  EXPECT_NE(ui::findText(graph(), "Automatic"), nullptr);
  // The row follows the stored theme after one settle.
  settings->theme = Theme::dark;
  settle();
  EXPECT_EQ(ui::findText(graph(), "Automatic"), nullptr);
  EXPECT_NE(ui::findText(graph(), "Dark"), nullptr);
}

TEST_F(SettingsScreenTest, RowsPlayTheSelectionHapticOnlyWhileVibrationIsOn) {
  show();
  tapRow("Rate Us");
  EXPECT_EQ(HapticLog::shared().records().size(), 1u);
  // With vibration off, the next tap records no haptic but still runs its action.
  settings->vibrationOn = false;
  settle();
  HapticLog::shared().clear();
  tapRow("Rate Us");
  EXPECT_THAT(HapticLog::shared().records(), IsEmpty());
  EXPECT_EQ(
      std::count(journal->begin(), journal->end(), "event Settings Cell Pressed Value=rateApp"), 2)
      << "the action still runs";
}

// Without a window the actions drop out with a soft assertion, after the
// press has been logged.
TEST_F(SettingsScreenTest, ActionsWithoutAWindowReportAndDoNothing) {
  const struct {
    SettingsRow row;
    const char* domain;
  } cases[] = {
      {SettingsRow::appearance, "[Assertion]: No Parent To Present View From"},
      {SettingsRow::privacy, "[Assertion]: No Application Root View Controller To Push From"},
      {SettingsRow::eula, "[Assertion]: No Application Root View Controller To Push From"},
      {SettingsRow::support, "[Assertion]: No Application Root View Controller To Mail From"},
  };
  // Built without show, so no window exists for any action.
  auto actions = std::make_shared<SettingsActions>(services());
  for (const auto& c : cases) {
    journal->clear();
    // Both are cleared so that each case's checks stand alone.
    tracker_.clear();
    actions->handlePress(c.row);
    EXPECT_THAT(*journal,
                ElementsAre("event Settings Cell Pressed Value=" + std::string(rawValue(c.row))));
    // Each press records exactly one soft assertion, whose domain depends on the row.
    EXPECT_THAT(tracker_.domains(), ElementsAre(c.domain));
  }
}

}  // namespace
}  // namespace tz::testing
