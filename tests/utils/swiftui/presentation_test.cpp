/*
 * Checks present(), which wraps a view in a BaseHostingController and presents it from
 * PresentArguments.parent with the requested style, modal flag, safe-area regions, sheet setup,
 * completion and transitioning delegate. Each test fills an Arguments value and calls present. It
 * then drains the main queue, advances the virtual clock by 2 and drains again before checking the
 * parent, the controller and the tracker's recorded errors. RecordingDelegate counts its live
 * instances through a shared counter, so tests can see how long the presented controller keeps its
 * delegate.
 */
#include "utils/swiftui/presentation.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "utils/uikit/base_hosting_controller.h"
#include "window_support.h"

namespace tz {
namespace {

using Sheet = UISheetPresentationController;
using Detent = Sheet::Detent;
using Arguments = PresentArguments<BaseHostingController>;

// The constructor increments the shared counter and the destructor decrements it, so the counter
// equals the number of delegates still alive.
class RecordingDelegate : public UIViewControllerTransitioningDelegate {
 public:
  explicit RecordingDelegate(std::shared_ptr<int> alive) : alive_(std::move(alive)) { ++*alive_; }
  ~RecordingDelegate() override { --*alive_; }

 private:
  std::shared_ptr<int> alive_;
};

class PresentationTest : public testing::SwiftUIHelpersTest {
 protected:
  // Declared before window_ because members initialise in declaration order, and window_ is built
  // from root_.
  std::shared_ptr<UIViewController> root_ = std::make_shared<UIViewController>();
  testing::KeyWindow window_{root_};
};

TEST_F(PresentationTest, FullScreenSkipsEverySheetSetting) {
  int sheetSetups = 0;
  int completions = 0;
  Arguments arguments;
  arguments.parent = root_;
  arguments.modalPresentationStyle = UIModalPresentationStyle::fullScreen;
  arguments.isModalInPresentation = true;
  arguments.safeAreaRegions = UISafeAreaRegions::keyboard();
  // Counts calls to the sheet setup; with fullScreen the test expects none.
  arguments.sheetSetup = [&](Sheet&) { ++sheetSetups; };
  arguments.completion = [&] { ++completions; };
  auto controller = present(ui::Text("crop"), arguments);
  drain();
  // Moves the virtual clock forward 2 seconds; the drain after it runs whatever became due.
  MainQueue::shared().advance(2);
  drain();

  EXPECT_EQ(root_->presentedViewController(), controller);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(sheetSetups, 0);
  EXPECT_EQ(controller->sheetPresentationController(), nullptr);
  // A full-screen presentation fills the window bounds.
  EXPECT_EQ(controller->view()->frame(), window_.window()->bounds());
  EXPECT_EQ(controller->modalTransitionStyle, UIModalTransitionStyle::coverVertical);
  EXPECT_EQ(controller->modalPresentationStyle, UIModalPresentationStyle::fullScreen);
  EXPECT_TRUE(controller->isModalInPresentation());
  EXPECT_EQ(controller->safeAreaRegions(), UISafeAreaRegions::keyboard());
  // The sheet settings were never touched: a sheet made now has the defaults.
  controller->modalPresentationStyle = UIModalPresentationStyle::formSheet;
  // Switching to formSheet now gives the controller a sheet controller.
  ASSERT_NE(controller->sheetPresentationController(), nullptr);
  // That new sheet has the default of true, in contrast with the false that the formSheet path
  // sets during presentation.
  EXPECT_TRUE(controller->sheetPresentationController()->prefersScrollingExpandsWhenScrolledToEdge);
  EXPECT_EQ(controller->view()->backgroundColor(), Color::clear());
  EXPECT_NE(ui::findText(controller->graph(), "crop"), nullptr);
  // No soft assertion was raised along this path.
  EXPECT_TRUE(tracker_.errors().empty());
}

TEST_F(PresentationTest, FormSheetHasOnlyTheLargeDetentUntilTheSetupChangesIt) {
  struct Case {
    const char* name;
    std::function<void(Sheet&)> setup;
    std::vector<Detent> detents;
    bool grabber;
    bool halfHeight;  // the sheet rests at the medium detent
  };
  // The three setups: none; medium and large with a grabber; and medium and large with large
  // selected, so the sheet rests at full height.
  const std::vector<Case> cases{
      {"no setup", [](Sheet&) {}, {Detent::large()}, false, false},
      {"own detents",
       [](Sheet& sheet) {
         sheet.detents = {Detent::medium(), Detent::large()};
         sheet.prefersGrabberVisible = true;
       },
       {Detent::medium(), Detent::large()},
       true,
       true},
      {"large selected",
       [](Sheet& sheet) {
         sheet.detents = {Detent::medium(), Detent::large()};
         sheet.selectedDetentIdentifier = Detent::Identifier::large;
       },
       {Detent::medium(), Detent::large()},
       false,
       false},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh parent and window; KeyWindow resets the shared application, so
    // earlier presentations do not carry over.
    auto parent = std::make_shared<UIViewController>();
    testing::KeyWindow window(parent);
    Arguments arguments;
    arguments.parent = parent;
    arguments.modalPresentationStyle = UIModalPresentationStyle::formSheet;
    // The setup sees the settings made before it.
    arguments.sheetSetup = [&c](Sheet& sheet) {
      // These checks fix the state that present sets before the setup runs: only the large detent,
      // no grabber, and scrolling-expands off.
      EXPECT_EQ(sheet.detents, std::vector<Detent>{Detent::large()});
      EXPECT_FALSE(sheet.prefersGrabberVisible);
      EXPECT_FALSE(sheet.prefersScrollingExpandsWhenScrolledToEdge);
      c.setup(sheet);
    };
    auto controller = present(ui::Text("sheet"), arguments);
    drain();
    MainQueue::shared().advance(2);
    drain();
    auto* sheet = controller->sheetPresentationController();
    ASSERT_NE(sheet, nullptr) << c.name;
    EXPECT_EQ(sheet->detents, c.detents) << c.name;
    EXPECT_EQ(sheet->prefersGrabberVisible, c.grabber) << c.name;
    const auto& subviews = controller->view()->subviews();
    // The grabber counts as shown only if a direct subview carries the "sheet-grabber" identifier.
    const bool grabberShown =
        std::any_of(subviews.begin(), subviews.end(), [](const std::shared_ptr<UIView>& v) {
          return v->accessibilityIdentifier == "sheet-grabber";
        });
    EXPECT_EQ(grabberShown, c.grabber) << c.name;
    EXPECT_FALSE(sheet->prefersScrollingExpandsWhenScrolledToEdge) << c.name;
    EXPECT_FALSE(controller->isModalInPresentation()) << c.name;
    EXPECT_EQ(controller->safeAreaRegions(), UISafeAreaRegions::all()) << c.name;
    const Rect bounds = window.window()->bounds();
    // Medium rests at half the window height, so with bounds height H the top is H/2; large rests
    // below the safe-area top by kLargeTopGap.
    const double top = c.halfHeight ? bounds.size.height / 2
                                    : window.window()->safeAreaInsets().top + Sheet::kLargeTopGap;
    EXPECT_EQ(controller->view()->frame(),
              Rect(0, top, bounds.size.width, bounds.size.height - top))
        << c.name;
    EXPECT_EQ(parent->presentedViewController(), controller) << c.name;
  }
}

TEST_F(PresentationTest, NoParentReportsOnceAndPresentsNothing) {
  int completions = 0;
  Arguments arguments;
  // No parent is set, so present has nothing to present from.
  arguments.completion = [&] { ++completions; };
  auto controller = present(ui::Text("lost"), arguments);
  drain();
  MainQueue::shared().advance(2);
  drain();
  ASSERT_EQ(tracker_.errors().size(), 1u);
  // Exactly one error is expected, and it carries this domain.
  EXPECT_EQ(tracker_.errors()[0].domain(), "[Assertion]: No Parent To Present View From");
  EXPECT_EQ(completions, 0);
  // present still returns a controller, but it is never attached to any presenter.
  EXPECT_EQ(controller->presentingViewController(), nullptr);
  EXPECT_EQ(root_->presentedViewController(), nullptr);
}

TEST_F(PresentationTest, TransitioningDelegateLivesAsLongAsThePresentedController) {
  auto alive = std::make_shared<int>(0);
  {
    Arguments arguments;
    arguments.parent = root_;
    arguments.modalPresentationStyle = UIModalPresentationStyle::overFullScreen;
    arguments.transitioningDelegate = std::make_shared<RecordingDelegate>(alive);
    present(ui::Text("image"), arguments);
  }
  drain();
  MainQueue::shared().advance(2);
  drain();
  ASSERT_NE(root_->presentedViewController(), nullptr);
  EXPECT_EQ(*alive, 1);
  // transitioningDelegate is read through lock(), so it is weak; the count of 1 means a strong
  // reference tied to the presentation holds the delegate.
  EXPECT_NE(root_->presentedViewController()->transitioningDelegate.lock(), nullptr);

  // Dismisses without animation, then lets the queue and clock settle.
  root_->dismiss(false);
  drain();
  MainQueue::shared().advance(2);
  drain();
  EXPECT_EQ(root_->presentedViewController(), nullptr);
  // Once the presentation ends, the delegate is freed.
  EXPECT_EQ(*alive, 0);
}

}  // namespace
}  // namespace tz
