/*
 * Checks the sheet controller apart from touches: which presentation styles get one, how its
 * settings outlive style changes, and how detents, bounds and top inset turn into a frame. It also
 * checks what presenting does to the presented view: layout after a window resize, rounded top
 * corners that are put back on dismissal, and a grabber subview that follows the preference. Most
 * tests are tables of named cases run in a loop, and the name goes into each failure message. The
 * last test checks that a simulated shake calls the window's motion methods as a began and ended
 * pair.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uikit/sheet_presentation_controller.h"
#include "uikit_fixture.h"

namespace tz {
namespace {

using Sheet = UISheetPresentationController;
using Detent = Sheet::Detent;
using Identifier = Detent::Identifier;

// Adds nothing to the fixture; the tests use its window helpers and expectFrame.
class SheetTest : public testing::UIKitTest {};

TEST_F(SheetTest, OnlyPageAndFormSheetsHaveASheetController) {
  struct Case {
    UIModalPresentationStyle style;
    bool hasSheet;
  };
  // Only pageSheet and formSheet give a controller before anything is presented; every other
  // style, automatic included, gives null.
  const std::vector<Case> cases{
      {UIModalPresentationStyle::automatic, false},
      {UIModalPresentationStyle::fullScreen, false},
      {UIModalPresentationStyle::pageSheet, true},
      {UIModalPresentationStyle::formSheet, true},
      {UIModalPresentationStyle::currentContext, false},
      {UIModalPresentationStyle::custom, false},
      {UIModalPresentationStyle::overFullScreen, false},
      {UIModalPresentationStyle::overCurrentContext, false},
      {UIModalPresentationStyle::popover, false},
      {UIModalPresentationStyle::none, false},
  };
  for (const Case& c : cases) {
    UIViewController controller;
    controller.modalPresentationStyle = c.style;
    // The style is printed as an int so a failing case can be told apart.
    EXPECT_EQ(controller.sheetPresentationController() != nullptr, c.hasSheet)
        << static_cast<int>(c.style);
  }
}

TEST_F(SheetTest, SheetSettingsSurviveAStyleChangeAwayAndBack) {
  UIViewController controller;
  controller.modalPresentationStyle = UIModalPresentationStyle::formSheet;
  Sheet* sheet = controller.sheetPresentationController();
  ASSERT_NE(sheet, nullptr);
  // Defaults of a new sheet controller: only the large detent, no grabber, and scrolling expands
  // the sheet when scrolled to the edge.
  EXPECT_EQ(sheet->detents, std::vector<Detent>{Detent::large()});
  EXPECT_FALSE(sheet->prefersGrabberVisible);
  EXPECT_TRUE(sheet->prefersScrollingExpandsWhenScrolledToEdge);
  sheet->prefersGrabberVisible = true;
  sheet->detents = {Detent::medium()};

  controller.modalPresentationStyle = UIModalPresentationStyle::fullScreen;
  // Switching to full screen hides the controller, but the same object and its changed settings
  // return once the style is a sheet again.
  EXPECT_EQ(controller.sheetPresentationController(), nullptr);
  controller.modalPresentationStyle = UIModalPresentationStyle::pageSheet;
  ASSERT_EQ(controller.sheetPresentationController(), sheet);
  EXPECT_TRUE(sheet->prefersGrabberVisible);
  EXPECT_EQ(sheet->detents, std::vector<Detent>{Detent::medium()});
}

TEST_F(SheetTest, ModalFlagAndSafeAreaRegionsAreKept) {
  UIViewController controller;
  EXPECT_FALSE(controller.isModalInPresentation());
  // The default regions are all of them, and all includes the keyboard while container does not.
  EXPECT_EQ(controller.safeAreaRegions(), UISafeAreaRegions::all());
  EXPECT_TRUE(UISafeAreaRegions::all().contains(UISafeAreaRegions::keyboard()));
  EXPECT_FALSE(UISafeAreaRegions::container().contains(UISafeAreaRegions::keyboard()));
  controller.setModalInPresentation(true);
  controller.setSafeAreaRegions(UISafeAreaRegions::container());
  EXPECT_TRUE(controller.isModalInPresentation());
  EXPECT_EQ(controller.safeAreaRegions(), UISafeAreaRegions::container());
}

TEST_F(SheetTest, DetentDecidesTheSheetFrame) {
  struct Case {
    const char* name;
    std::vector<Detent> detents;
    std::optional<Identifier> selected;
    Rect bounds;
    double topInset;
    Identifier shown;
    Rect frame;
  };
  const Rect phone{0, 0, 390, 844};
  // Large's top is the inset plus 10, so 47 + 10 = 57; medium's is half the height, 422. In an
  // 80-high box, half is 40, but 35 + 10 = 45 is lower, so medium starts at 45 with 35 left. With
  // an inset of 50 in a 40-high box, the top is capped at 40 and the height is 0. A box at y 20
  // and 400 high puts medium's top at 20 + 200 = 220. "third" gets 600 / 3 = 200, since large is
  // 610 - 10 = 600 high. A 5000 custom height is capped to large's 787, and a negative one becomes
  // 0 at the bottom.
  const std::vector<Case> cases{
      {"large only", {Detent::large()}, {}, phone, 47, Identifier::large, {0, 57, 390, 787}},
      {"medium only", {Detent::medium()}, {}, phone, 47, Identifier::medium, {0, 422, 390, 422}},
      {"both, none selected: the smallest",
       {Detent::large(), Detent::medium()},
       {},
       phone,
       47,
       Identifier::medium,
       {0, 422, 390, 422}},
      {"both, large selected",
       {Detent::medium(), Detent::large()},
       Identifier::large,
       phone,
       47,
       Identifier::large,
       {0, 57, 390, 787}},
      {"selection not among the detents",
       {Detent::large()},
       Identifier::medium,
       phone,
       47,
       Identifier::large,
       {0, 57, 390, 787}},
      {"no detents", {}, {}, phone, 47, Identifier::large, {0, 57, 390, 787}},
      {"medium stays below the safe area",
       {Detent::medium()},
       {},
       {0, 0, 100, 80},
       35,
       Identifier::medium,
       {0, 45, 100, 35}},
      {"inset taller than the container",
       {Detent::large()},
       {},
       {0, 0, 100, 40},
       50,
       Identifier::large,
       {0, 40, 100, 0}},
      {"container away from the origin",
       {Detent::medium()},
       {},
       {10, 20, 200, 400},
       0,
       Identifier::medium,
       {10, 220, 200, 200}},
      {"custom height, none selected: the smallest",
       {Detent::large(), Detent::custom({"short"}, [](const auto&) { return 200.0; })},
       {},
       phone,
       47,
       Identifier{"short"},
       {0, 644, 390, 200}},
      {"custom height worked out from the large one",
       {Detent::custom({"third"}, [](const auto& c) { return c.maximumDetentValue / 3; })},
       {},
       {0, 0, 390, 610},
       0,
       Identifier{"third"},
       {0, 410, 390, 200}},
      {"custom height taller than large is kept to it",
       {Detent::custom({"huge"}, [](const auto&) { return 5000.0; }), Detent::medium()},
       Identifier{"huge"},
       phone,
       47,
       Identifier{"huge"},
       {0, 57, 390, 787}},
      {"custom negative height is none",
       {Detent::custom({"none"}, [](const auto&) { return -5.0; })},
       {},
       phone,
       47,
       Identifier{"none"},
       {0, 844, 390, 0}},
  };
  for (const Case& c : cases) {
    // A bare controller, never presented; currentDetent and frameInContainer depend only on the
    // values set here and the arguments given.
    Sheet sheet;
    sheet.detents = c.detents;
    sheet.selectedDetentIdentifier = c.selected;
    EXPECT_EQ(sheet.currentDetent(), c.shown) << c.name;
    testing::expectFrame(sheet.frameInContainer(c.bounds, c.topInset), c.frame, c.name);
  }
}

TEST_F(SheetTest, PresentedSheetIsLaidOutByItsDetent) {
  struct Case {
    const char* name;
    UIModalPresentationStyle style;
    std::vector<Detent> detents;
    bool halfHeight;
  };
  const std::vector<Case> cases{
      {"form sheet, medium", UIModalPresentationStyle::formSheet, {Detent::medium()}, true},
      {"page sheet, large", UIModalPresentationStyle::pageSheet, {Detent::large()}, false},
      {"full screen", UIModalPresentationStyle::fullScreen, {}, false},
  };
  for (const Case& c : cases) {
    auto root = std::make_shared<UIViewController>();
    auto window = showInWindow(root);
    auto sheet = std::make_shared<UIViewController>();
    sheet->modalPresentationStyle = c.style;
    // Full screen has no sheet controller, so detents are set only when one exists.
    if (auto* settings = sheet->sheetPresentationController()) settings->detents = c.detents;
    root->present(sheet, false);
    ASSERT_EQ(root->presentedViewController(), sheet) << c.name;

    const Rect bounds = window->bounds();
    Rect expected = bounds;
    if (c.style != UIModalPresentationStyle::fullScreen) {
      // The expected top is either half the window's height or large's top, which is the safe-area
      // top plus kLargeTopGap.
      const double top = c.halfHeight ? bounds.size.height / 2
                                      : window->safeAreaInsets().top + Sheet::kLargeTopGap;
      expected = {0, top, bounds.size.width, bounds.size.height - top};
    }
    testing::expectFrame(sheet->view()->frame(), expected, c.name);

    // A new window size lays the presented view out again, whatever its style.
    window->setFrame({0, 0, 700, 500});
    // Forces the layout pass at once so the new frame can be read without running the queue.
    window->layoutIfNeeded();
    expected = window->bounds();
    if (c.style != UIModalPresentationStyle::fullScreen) {
      // In the 700 by 500 window, medium's top is 500 / 2 = 250.
      const double top = c.halfHeight ? 250 : window->safeAreaInsets().top + Sheet::kLargeTopGap;
      expected = {0, top, 700, 500 - top};
    }
    testing::expectFrame(sheet->view()->frame(), expected,
                         (std::string(c.name) + ", resized").c_str());
    root->dismiss(false);
  }
}

// While presented as a sheet, a view clips to rounded top corners; its own
// corner settings come back once it is dismissed. Other styles leave it be.
TEST_F(SheetTest, ASheetsViewHasRoundedTopCornersWhilePresented) {
  // All four corners, the mask a view has when nothing has clipped it.
  constexpr auto kAll = CACornerMask::layerMinXMinYCorner() | CACornerMask::layerMaxXMinYCorner() |
                        CACornerMask::layerMinXMaxYCorner() | CACornerMask::layerMaxXMaxYCorner();
  struct Case {
    const char* name;
    UIModalPresentationStyle style;
    bool sheet;
  };
  // Unlike the controller check above, automatic is presented here as a sheet.
  const Case cases[] = {
      {"automatic", UIModalPresentationStyle::automatic, true},
      {"page sheet", UIModalPresentationStyle::pageSheet, true},
      {"form sheet", UIModalPresentationStyle::formSheet, true},
      {"full screen", UIModalPresentationStyle::fullScreen, false},
      {"over full screen", UIModalPresentationStyle::overFullScreen, false},
  };
  for (const Case& c : cases) {
    auto root = std::make_shared<UIViewController>();
    auto window = showInWindow(root);
    auto presented = std::make_shared<UIViewController>();
    presented->modalPresentationStyle = c.style;
    CALayer& layer = presented->view()->layer();
    // A radius of 4 is set before presenting, so the test can see the view's own value come back.
    layer.cornerRadius = 4;
    // The same controller is presented twice, first unanimated and then animated, so the saving
    // and restoring must work more than once.
    for (bool animated : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (animated ? ", animated" : ""));
      root->present(presented, animated);
      MainQueue::shared().advance(1);
      ASSERT_EQ(root->presentedViewController(), presented);
      EXPECT_EQ(layer.cornerRadius, c.sheet ? 10 : 4);
      EXPECT_EQ(layer.maskedCorners,
                c.sheet ? CACornerMask::layerMinXMinYCorner() | CACornerMask::layerMaxXMinYCorner()
                        : kAll);
      EXPECT_EQ(layer.masksToBounds, c.sheet);
      root->dismiss(animated);
      if (animated) {
        // During an animated dismissal the clipping stays on until the queue is advanced.
        EXPECT_EQ(layer.masksToBounds, c.sheet) << "kept while the sheet goes down";
      }
      MainQueue::shared().advance(1);
      ASSERT_EQ(root->presentedViewController(), nullptr);
      EXPECT_EQ(layer.cornerRadius, 4);
      EXPECT_EQ(layer.maskedCorners, kAll);
      EXPECT_FALSE(layer.masksToBounds);
    }
  }
}

// Counts only direct subviews tagged "sheet-grabber"; a grabber nested deeper would not be found.
int grabbersOn(const UIView& view) {
  int count = 0;
  for (const auto& subview : view.subviews()) {
    if (subview->accessibilityIdentifier == "sheet-grabber") ++count;
  }
  return count;
}

TEST_F(SheetTest, GrabberShowsOnlyWhileTheSheetPrefersIt) {
  auto root = std::make_shared<UIViewController>();
  auto window = showInWindow(root);
  auto sheet = std::make_shared<UIViewController>();
  sheet->modalPresentationStyle = UIModalPresentationStyle::formSheet;
  struct Step {
    const char* name;
    bool prefersGrabber;
    int grabbers;
  };
  // Presented again and again: a grabber is never left over or doubled.
  for (const Step& step : {Step{"wanted", true, 1}, Step{"again", true, 1},
                           Step{"not wanted", false, 0}, Step{"wanted back", true, 1}}) {
    // The preference is set before each present, so each presentation adds or removes the grabber
    // from the current value.
    sheet->sheetPresentationController()->prefersGrabberVisible = step.prefersGrabber;
    root->present(sheet, false);
    ASSERT_EQ(root->presentedViewController(), sheet) << step.name;
    EXPECT_EQ(grabbersOn(*sheet->view()), step.grabbers) << step.name;
    root->dismiss(false);
  }
  root->present(sheet, false);
  ASSERT_EQ(grabbersOn(*sheet->view()), 1);
  for (const auto& subview : sheet->view()->subviews()) {
    if (subview->accessibilityIdentifier != "sheet-grabber") continue;
    const double width = sheet->view()->bounds().size.width;
    // The grabber is 36 by 5, 5 points from the top and centred; on a 390-wide sheet its x is (390
    // - 36) / 2 = 177.
    testing::expectFrame(subview->frame(), {(width - 36) / 2, 5, 36, 5}, "grabber");
    EXPECT_FALSE(subview->isUserInteractionEnabled());
  }
  // The style changes while the sheet is still presented; it takes effect on the present that
  // follows the dismissal.
  sheet->modalPresentationStyle = UIModalPresentationStyle::fullScreen;
  root->dismiss(false);
  root->present(sheet, false);
  EXPECT_EQ(grabbersOn(*sheet->view()), 0) << "full screen has no sheet";
}

// Records the motion calls it receives.
class RecordingWindow : public UIWindow {
 public:
  // Records a shake and any other motion under different strings, so the test can check both the
  // kind and the order.
  void motionBegan(UIEventSubtype motion) override {
    calls.push_back(motion == UIEventSubtype::motionShake ? "began shake" : "began other");
  }
  void motionEnded(UIEventSubtype motion) override {
    calls.push_back(motion == UIEventSubtype::motionShake ? "ended shake" : "ended other");
  }
  std::vector<std::string> calls;
};

TEST_F(SheetTest, ShakeBeginsThenEndsAMotionOnTheWindow) {
  auto window = std::make_shared<RecordingWindow>();
  window->simulateShake();
  window->simulateShake();
  // Two shakes give two began/ended pairs in order, with no overlap between them.
  EXPECT_EQ(window->calls,
            (std::vector<std::string>{"began shake", "ended shake", "began shake", "ended shake"}));
}

}  // namespace
}  // namespace tz
