/*
 * Tests for the app's scene, whose model follows the settings' onboarding flag and theme, picks
 * between an onboarding view and a home controller, and presents alerts for failed saves and for
 * settings kept aside. The fixture builds the scene with factories that count each home and
 * onboarding they make, so tests can check that each is built once. Each test sets `settings_`,
 * shows a hosting controller in the key window, settles, then checks the window's style, what is
 * on screen and any presented alert. Delays such as the alerts' gathering and entrance only pass
 * when a test calls `MainQueue::shared().advance`.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "foundation/file_manager.h"
#include "graphics/image.h"
#include "render/view_snapshot.h"
#include "render_fixture.h"
#include "shell/app/app_scene_view.h"
#include "shell/app/app_scene_view_model.h"
#include "swiftui/hosting_controller.h"
#include "temporary_folder.h"
#include "tests/shell/home/home_test_support.h"
#include "uikit/alert_controller.h"

namespace tz {
namespace {

class AppSceneTest : public testing::HomeTest {
 protected:
  // Each factory captures `this`, so a scene made here must not outlive the fixture; `makeHome`
  // stores the last controller in `home_` so that `homeOnScreen` can find it.
  AppSceneView makeScene() {
    AppSceneView scene;
    scene.makeModel = [this] {
      return std::make_shared<AppSceneViewModel>(settings_, UIApplication::shared());
    };
    scene.makeHome = [this] {
      ++homesMade_;
      home_ = std::make_shared<UIViewController>();
      return home_;
    };
    scene.makeOnboarding = [this] {
      ++onboardingsMade_;
      return ui::Text("onboarding").accessibilityIdentifier("onboarding");
    };
    return scene;
  }

  // Checks `viewIfLoaded` first so the check itself does not load the home view; true only when
  // the last home made is loaded and in a window.
  bool homeOnScreen() const { return home_ && home_->viewIfLoaded() && home_->view()->window(); }

  // Counts of factory calls, used to prove that the home and the onboarding are each made at most
  // once.
  int homesMade_ = 0;
  int onboardingsMade_ = 0;
  std::shared_ptr<UIViewController> home_;
};

TEST_F(AppSceneTest, TheModelMirrorsTheOnboardingFlag) {
  settings_->onboard = true;
  AppSceneViewModel model(settings_, UIApplication::shared());
  EXPECT_TRUE(model.onboard.value());
  settings_->onboard = false;
  EXPECT_FALSE(model.onboard.value());
}

// The model is made after the theme is set to dark, so the first checks show that it applies the
// stored theme on construction to both windows; the loop then shows that each later change reaches
// both.
TEST_F(AppSceneTest, TheThemeIsAppliedToEveryWindowAtOnceAndAtEachChange) {
  auto root = std::make_shared<UIViewController>();
  showInKeyWindow(root);
  auto second = std::make_shared<UIWindow>(scene_);
  second->setWindowScene(scene_);
  settings_->theme = Theme::dark;
  AppSceneViewModel model(settings_, UIApplication::shared());
  EXPECT_EQ(window_->overrideUserInterfaceStyle(), UIUserInterfaceStyle::dark);
  EXPECT_EQ(second->overrideUserInterfaceStyle(), UIUserInterfaceStyle::dark);
  EXPECT_EQ(window_->traitCollection().userInterfaceStyle, UIUserInterfaceStyle::dark);

  // `Theme::automatic` maps to `unspecified`, which leaves the window to follow the system style.
  const std::pair<Theme, UIUserInterfaceStyle> cases[] = {
      {Theme::light, UIUserInterfaceStyle::light},
      {Theme::automatic, UIUserInterfaceStyle::unspecified},
      {Theme::dark, UIUserInterfaceStyle::dark},
  };
  for (const auto& [theme, style] : cases) {
    settings_->theme = theme;
    EXPECT_EQ(window_->overrideUserInterfaceStyle(), style);
    EXPECT_EQ(second->overrideUserInterfaceStyle(), style);
  }
}

// At launch the app's window is made for its scene, given the app scene as
// root, then shown: the stored theme is in force from the first frame.
TEST_F(AppSceneTest, TheStoredThemeIsAppliedAtLaunch) {
  // Runs once for each value of the onboarding flag, because the stored theme must hold whether
  // the scene starts in onboarding or in home.
  for (bool onboard : {false, true}) {
    settings_->onboard = onboard;
    settings_->theme = Theme::dark;
    auto host = std::make_shared<UIHostingController>(ui::View(makeScene()));
    showInKeyWindow(host);
    EXPECT_EQ(window_->overrideUserInterfaceStyle(), UIUserInterfaceStyle::dark) << onboard;
    EXPECT_EQ(window_->traitCollection().userInterfaceStyle, UIUserInterfaceStyle::dark);
    EXPECT_EQ(host->graph().environment().colorScheme, ui::ColorScheme::dark);
    // Disconnects `scene_` so that the next pass shows its new host in a fresh start.
    UIApplication::shared().disconnect(scene_.get());
  }
}

TEST_F(AppSceneTest, AnOnboardUserStartsInTheHomeSceneWithoutOnboarding) {
  settings_->onboard = true;
  showInKeyWindow(std::make_shared<UIHostingController>(ui::View(makeScene())));
  EXPECT_EQ(homesMade_, 1);
  EXPECT_EQ(onboardingsMade_, 0);
  EXPECT_TRUE(homeOnScreen());
  // The home scene fills the window, safe areas included.
  EXPECT_EQ(home_->view()->convertRectTo(home_->view()->bounds(), window_.get()),
            window_->bounds());
}

TEST_F(AppSceneTest, FinishingOnboardingReplacesItByTheHomeSceneOnce) {
  auto host = std::make_shared<UIHostingController>(ui::View(makeScene()));
  showInKeyWindow(host);
  EXPECT_EQ(onboardingsMade_, 1);
  EXPECT_EQ(homesMade_, 0);
  EXPECT_FALSE(homeOnScreen());

  // Flipping the flag and settling is enough for the scene to swap the onboarding for the home
  // controller.
  settings_->onboard = true;
  settle();
  EXPECT_EQ(homesMade_, 1);
  EXPECT_TRUE(homeOnScreen());
  // Keeps the first home controller so a later rebuild would show up as a different pointer.
  const auto home = home_;

  // Later updates keep the home scene shown.
  host->graph().setNeedsUpdate();
  // A forced graph update plus a theme change re-renders the scene; `homesMade_` staying at 1
  // shows that the home controller is kept, not made again.
  settings_->theme = Theme::dark;
  settle();
  EXPECT_EQ(homesMade_, 1);
  EXPECT_EQ(home_, home);
  EXPECT_TRUE(homeOnScreen());
}

// The scene's model shows the app's failed saves over whatever is on screen.
TEST_F(AppSceneTest, TheModelShowsAFailedSave) {
  auto root = std::make_shared<UIViewController>();
  showInKeyWindow(root);
  auto failures = SaveFailures::make();
  AppSceneViewModel model(settings_, UIApplication::shared(), failures);
  failures->record(SavedData::dataFolder,
                   Error::described(FileManager::kErrorDomain, ENOSPC, "no room for the lock"));
  // The alert only comes up after the failures' gathering delay has passed.
  MainQueue::shared().advance(SaveFailureAlerts::kGatherDelay);
  settle();
  auto alert = std::dynamic_pointer_cast<UIAlertController>(root->presentedViewController());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message(),
            "The data folder could not be locked: No space left on the disk.\n"
            "Do not start Tezmo a second time while this one runs.");
  // Dismisses the alert so the fixture is not torn down with it still presented.
  root->dismiss(false);
  settle();
}

// A settings file that could not be read was kept aside and the settings
// start anew (onboarding again): the user is told so once, over the first
// screen, with where the old file is.
TEST_F(AppSceneTest, UnreadableSettingsAreToldOnceAtStartWithWhereTheOldFileIs) {
  testing::TemporaryFolder folder;
  // The JSON is cut short, so `UserDefaults` cannot read it and keeps the file aside, which the
  // assertion below relies on.
  FileManager::write(folder / "defaults.json", dataFromString("{\"version\":1,\"values\":"));
  const auto defaults = std::make_shared<UserDefaults>(folder / "defaults.json");
  ASSERT_TRUE(defaults->keptAside());
  AppSceneView scene = makeScene();
  // Passes the kept-aside path as the model's fourth argument, with no save failures.
  scene.makeModel = [this, aside = defaults->keptAside()] {
    return std::make_shared<AppSceneViewModel>(settings_, UIApplication::shared(), nullptr, aside);
  };
  auto host = std::make_shared<UIHostingController>(ui::View(scene));
  showInKeyWindow(host);
  auto picture = [&] { return Image::decode(renderViewToPNG(*window_, 2), 2); };

  auto alert = std::dynamic_pointer_cast<UIAlertController>(host->presentedViewController());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(onboardingsMade_, 1) << "over the onboarding";
  EXPECT_EQ(alert->alertTitle(), "Settings Reset");
  EXPECT_EQ(alert->message(),
            "Your settings could not be read, so they start anew.\n"
            "The unreadable file is kept as " +
                (folder / "defaults.json.corrupt").string() + ".");
  // Lets the alert's entrance run so the picture shows the alert in place.
  MainQueue::shared().advance(1);  // the alert's entrance
  settle();
  const Image shown = picture();
  ASSERT_TRUE(alert->tapAction("OK"));
  MainQueue::shared().advance(1);
  settle();
  EXPECT_EQ(host->presentedViewController(), nullptr);
  // More than 3000 points in that region must differ between the picture with the alert and the
  // one after it left, proving the alert was drawn.
  EXPECT_GT(testing::pointsChanged(shown, picture(), Rect(60, 360, 270, 120)), 3000)
      << "the alert was drawn in the window";

  // A forced update and a theme change must not bring the alert back.
  host->graph().setNeedsUpdate();
  settings_->theme = Theme::dark;
  settle();
  EXPECT_EQ(host->presentedViewController(), nullptr) << "told once";
}

}  // namespace
}  // namespace tz
