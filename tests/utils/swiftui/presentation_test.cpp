#include "utils/swiftui/presentation.h"

#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "utils/uikit/base_hosting_controller.h"
#include "window_support.h"

namespace tz {
namespace {

// The sheet settings a presented controller carries; starts from values
// unlike those present() sets, so every setting is seen to change.
struct TestSheet {
  struct Detent {
    std::string identifier;
    static Detent large() { return {"large"}; }
    static Detent medium() { return {"medium"}; }
    friend bool operator==(const Detent&, const Detent&) = default;
  };
  bool prefersGrabberVisible = true;
  bool prefersScrollingExpandsWhenScrolledToEdge = true;
  std::vector<Detent> detents{Detent::medium()};
};

// The real hosting controller with the members the UIKit layer does not
// have yet: the modal-in-presentation flag, safe-area regions and a sheet
// controller for the sheet styles only.
class SheetHostingController : public BaseHostingController {
 public:
  using SheetPresentationController = TestSheet;
  struct SafeAreaRegions {
    int bits = 0;
    static SafeAreaRegions all() { return {3}; }
    friend bool operator==(const SafeAreaRegions&, const SafeAreaRegions&) = default;
  };

  using BaseHostingController::BaseHostingController;

  void setModalInPresentation(bool value) { modalInPresentation = value; }
  void setSafeAreaRegions(SafeAreaRegions regions) { safeAreaRegions = regions; }
  TestSheet* sheetPresentationController() {
    const bool sheetStyle = modalPresentationStyle == UIModalPresentationStyle::formSheet ||
                            modalPresentationStyle == UIModalPresentationStyle::pageSheet;
    return sheetStyle ? &sheet : nullptr;
  }

  bool modalInPresentation = true;
  SafeAreaRegions safeAreaRegions;
  TestSheet sheet;
};

class RecordingDelegate : public UIViewControllerTransitioningDelegate {
 public:
  explicit RecordingDelegate(std::shared_ptr<int> alive) : alive_(std::move(alive)) { ++*alive_; }
  ~RecordingDelegate() override { --*alive_; }

 private:
  std::shared_ptr<int> alive_;
};

class PresentationTest : public testing::SwiftUIHelpersTest {
 protected:
  std::shared_ptr<UIViewController> root_ = std::make_shared<UIViewController>();
  testing::KeyWindow window_{root_};
};

TEST_F(PresentationTest, FullScreenSkipsEverySheetSetting) {
  int sheetSetups = 0;
  int completions = 0;
  PresentArguments<SheetHostingController> arguments;
  arguments.parent = root_;
  arguments.modalPresentationStyle = UIModalPresentationStyle::fullScreen;
  arguments.sheetSetup = [&](TestSheet&) { ++sheetSetups; };
  arguments.completion = [&] { ++completions; };
  auto controller = present(ui::Text("crop"), arguments);
  drain();
  MainQueue::shared().advance(2);
  drain();

  EXPECT_EQ(root_->presentedViewController(), controller);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(sheetSetups, 0);
  EXPECT_EQ(controller->sheet.detents, std::vector<TestSheet::Detent>{TestSheet::Detent::medium()});
  EXPECT_TRUE(controller->sheet.prefersGrabberVisible);
  EXPECT_EQ(controller->modalTransitionStyle, UIModalTransitionStyle::coverVertical);
  EXPECT_EQ(controller->modalPresentationStyle, UIModalPresentationStyle::fullScreen);
  EXPECT_FALSE(controller->modalInPresentation);
  EXPECT_EQ(controller->safeAreaRegions, SheetHostingController::SafeAreaRegions::all());
  EXPECT_EQ(controller->view()->backgroundColor(), Color::clear());
  EXPECT_NE(ui::findText(controller->graph(), "crop"), nullptr);
  EXPECT_TRUE(tracker_.errors().empty());
}

TEST_F(PresentationTest, FormSheetHasOnlyTheLargeDetentUntilTheSetupChangesIt) {
  struct Case {
    const char* name;
    std::function<void(TestSheet&)> setup;
    std::vector<TestSheet::Detent> detents;
    bool grabber;
  };
  const std::vector<Case> cases{
      {"no setup", [](TestSheet&) {}, {TestSheet::Detent::large()}, false},
      {"own detents",
       [](TestSheet& sheet) {
         sheet.detents = {TestSheet::Detent::medium(), TestSheet::Detent::large()};
         sheet.prefersGrabberVisible = true;
       },
       {TestSheet::Detent::medium(), TestSheet::Detent::large()},
       true},
  };
  for (const Case& c : cases) {
    auto parent = std::make_shared<UIViewController>();
    testing::KeyWindow window(parent);
    PresentArguments<SheetHostingController> arguments;
    arguments.parent = parent;
    arguments.modalPresentationStyle = UIModalPresentationStyle::formSheet;
    // The setup sees the settings made before it.
    arguments.sheetSetup = [&c](TestSheet& sheet) {
      EXPECT_EQ(sheet.detents, std::vector<TestSheet::Detent>{TestSheet::Detent::large()});
      EXPECT_FALSE(sheet.prefersGrabberVisible);
      EXPECT_FALSE(sheet.prefersScrollingExpandsWhenScrolledToEdge);
      c.setup(sheet);
    };
    auto controller = present(ui::Text("sheet"), arguments);
    drain();
    MainQueue::shared().advance(2);
    drain();
    EXPECT_EQ(controller->sheet.detents, c.detents) << c.name;
    EXPECT_EQ(controller->sheet.prefersGrabberVisible, c.grabber) << c.name;
    EXPECT_FALSE(controller->sheet.prefersScrollingExpandsWhenScrolledToEdge) << c.name;
    EXPECT_EQ(parent->presentedViewController(), controller) << c.name;
  }
}

TEST_F(PresentationTest, NoParentReportsOnceAndPresentsNothing) {
  int completions = 0;
  PresentArguments<SheetHostingController> arguments;
  arguments.completion = [&] { ++completions; };
  auto controller = present(ui::Text("lost"), arguments);
  drain();
  MainQueue::shared().advance(2);
  drain();
  ASSERT_EQ(tracker_.errors().size(), 1u);
  EXPECT_EQ(tracker_.errors()[0].domain(), "[Assertion]: No Parent To Present View From");
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(controller->presentingViewController(), nullptr);
  EXPECT_EQ(root_->presentedViewController(), nullptr);
}

TEST_F(PresentationTest, TransitioningDelegateLivesAsLongAsThePresentedController) {
  auto alive = std::make_shared<int>(0);
  {
    PresentArguments<SheetHostingController> arguments;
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
  EXPECT_NE(root_->presentedViewController()->transitioningDelegate.lock(), nullptr);

  root_->dismiss(false);
  drain();
  MainQueue::shared().advance(2);
  drain();
  EXPECT_EQ(root_->presentedViewController(), nullptr);
  EXPECT_EQ(*alive, 0);
}

}  // namespace
}  // namespace tz
