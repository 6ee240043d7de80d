/*
 * Runs view graphs inside UIKit through UIHostingController and UIHostingView. The tests check
 * appear and disappear, the safe area, touch and wheel delivery through the window, dismissal,
 * colour-scheme traits, embedded UIKit views and child controllers, and layout on the main queue's
 * next turn. The fixture resets the shared screen and application before and after each test.
 * show() puts a root controller into a new key window and lays it out before the test looks at
 * frames. Screens hold shared pointers so closures captured in body can report back to the test.
 */
#include <memory>
#include <string>
#include <vector>

#include "swiftui/hosting_controller.h"
#include "swiftui/inspection.h"
#include "swiftui/representable.h"
#include "test_support.h"
#include "uikit/application.h"
#include "uikit/button.h"
#include "uikit/label.h"
#include "uikit/screen.h"
#include "uikit/touch_driver.h"
#include "uikit/window.h"

namespace tz::ui {
namespace {

using testing::require;

class HostingTest : public testing::UiTest {
 protected:
  // Resetting here gives each test the default screen style and application state, whatever the
  // previous test changed.
  HostingTest() {
    UIScreen::main().reset();
    UIApplication::shared().reset();
  }
  ~HostingTest() override {
    // Queued work is drained before the reset, so callbacks still pending run against this test's
    // state.
    drain();
    UIScreen::main().reset();
    UIApplication::shared().reset();
  }

  // The window is made key and visible, then laid out, so the root controller's view has its frame
  // when the test reads it.
  std::shared_ptr<UIWindow> show(const std::shared_ptr<UIViewController>& root) {
    auto window = std::make_shared<UIWindow>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    return window;
  }
};

struct CounterScreen {
  std::shared_ptr<std::vector<std::string>> log;
  View body(Context& context) const {
    auto count = context.state(0);
    auto sink = log;
    return VStack(
               {Text("Count " + std::to_string(*count)),
                Button("Add", [count] { count.set(*count + 1); }).accessibilityIdentifier("add")})
        .frame(FlexibleFrame{
            .maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::top()})
        .onAppear([sink] { sink->push_back("appear"); })
        .onDisappear([sink] { sink->push_back("disappear"); });
  }
};

TEST_F(HostingTest, AHostingControllerRunsTheViewsInAWindowAndTakesItsTouches) {
  auto log = std::make_shared<std::vector<std::string>>();
  auto controller = std::make_shared<UIHostingController>(CounterScreen{log});
  // onAppear does not run when the controller is built, only once its view is in a window and the
  // queue is drained.
  EXPECT_TRUE(log->empty()) << "nothing appears before the view is in a window";
  auto window = show(controller);
  drain();
  EXPECT_EQ(*log, std::vector<std::string>{"appear"});
  // The root frame (0, 47, 390, 763) is the 844-point screen minus a 47-point top inset and a
  // 34-point bottom inset.
  ViewGraph& graph = controller->graph();
  // The screen's safe area reaches the views.
  EXPECT_EQ(graph.root().frame, Rect(0, 47, 390, 763));

  // A finger through the window's hit testing and touch delivery.
  tz::TouchDriver uikitFinger(window);
  const Rect add = require(findIdentifier(graph, "add"), "add").frame;
  // The UIKit finger returns the view that took the touch, which must be the controller's own
  // view.
  EXPECT_EQ(uikitFinger.tap(add.center()), controller->view());
  drain();
  EXPECT_NE(findText(graph, "Count 1"), nullptr);
  // Empty areas let touches through to what lies below.
  EXPECT_EQ(controller->view()->hitTest({5, 600}), nullptr);

  // Removing the root controller takes its view out of the window. After drain this runs
  // onDisappear.
  window->setRootViewController(nullptr);
  drain();
  EXPECT_EQ(log->back(), "disappear");
}

struct CloseScreen {
  View body(Context& context) const {
    return Button("Close", context.environment().dismiss).accessibilityIdentifier("close");
  }
};

// The environment's dismiss closes the presentation the view is shown in,
// whether its controller is presented or is a child of one, together with
// anything presented over it; a screen that is not presented stays.
TEST_F(HostingTest, DismissClosesThePresentationTheViewIsShownIn) {
  // There are four placements of the screen's controller. Only in the root case must its view
  // remain in a window after "close".
  enum class Shown { root, presented, childOfPresented, presentedUnderAnother };
  for (Shown shown :
       {Shown::root, Shown::presented, Shown::childOfPresented, Shown::presentedUnderAnother}) {
    auto screen = std::make_shared<UIHostingController>(CloseScreen{});
    auto root = shown == Shown::root ? std::shared_ptr<UIViewController>(screen)
                                     : std::make_shared<UIViewController>();
    auto window = show(root);
    // Containment order: addChild, add the child's view, then didMoveToParent. Only after that is
    // the container presented.
    if (shown == Shown::childOfPresented) {
      auto container = std::make_shared<UIViewController>();
      container->addChild(screen);
      container->view()->addSubview(screen->view());
      screen->didMoveToParent(container.get());
      root->present(container, false);
    } else if (shown != Shown::root) {
      root->present(screen, false);
      if (shown == Shown::presentedUnderAnother) {
        // A further controller presented over the screen must close together with it.
        screen->present(std::make_shared<UIViewController>(), false);
      }
    }
    window->layoutIfNeeded();
    drain();
    ViewGraph& graph = screen->graph();
    TouchDriver(graph).tap(require(findIdentifier(graph, "close"), "close"));
    // Two seconds covers the dismissal animation before the results are checked.
    MainQueue::shared().advance(2);  // the dismissal's animation
    EXPECT_EQ(root->presentedViewController(), nullptr) << static_cast<int>(shown);
    EXPECT_EQ(screen->view()->window() != nullptr, shown == Shown::root) << static_cast<int>(shown);
  }
}

TEST_F(HostingTest, TheColourSchemeFollowsTheTraits) {
  // The dynamic colour has two variants. The one shown follows the interface style in effect when
  // the graph is laid out.
  auto controller = std::make_shared<UIHostingController>(Text("label").foregroundColor(
      Color::dynamic(Color::fromRGB(0x111111), Color::fromRGB(0xEEEEEE))));
  auto window = show(controller);
  drain();
  EXPECT_EQ(contentOf<TextContent>(require(findText(controller->graph(), "label"), "label"))
                .foregroundColor,
            Color::fromRGB(0xEEEEEE));
  UIScreen::main().setUserInterfaceStyle(UIUserInterfaceStyle::dark);
  // Layout and drain are needed after the style change before the label's colour is read again.
  window->layoutIfNeeded();
  drain();
  EXPECT_EQ(contentOf<TextContent>(require(findText(controller->graph(), "label"), "label"))
                .foregroundColor,
            Color::fromRGB(0x111111));
}

TEST_F(HostingTest, RepresentablesEmbedUIKitViewsInTheLaidOutFrame) {
  auto taps = std::make_shared<int>(0);
  auto updates = std::make_shared<int>(0);
  auto dismantled = std::make_shared<int>(0);
  auto shown = std::make_shared<bool>(true);
  struct Screen {
    std::shared_ptr<int> taps, updates, dismantled;
    std::shared_ptr<bool> shown;
    View body(Context&) const {
      auto tapCount = taps;
      auto updateCount = updates;
      auto dismantleCount = dismantled;
      // The three closures make, update and dismantle the native button. Each counts its calls
      // through a shared pointer.
      View button = UIViewRepresentable<UIButton>(
          [tapCount] {
            auto made = std::make_shared<UIButton>();
            made->setTitle("native", UIControlState::normal());
            made->addAction([tapCount](UIControl&) { ++*tapCount; },
                            UIControlEvents::touchUpInside());
            return made;
          },
          [updateCount](UIButton&) { ++*updateCount; },
          [dismantleCount](UIButton&) { ++*dismantleCount; });
      View label = UIViewRepresentable<UILabel>([] {
        auto made = std::make_shared<UILabel>();
        made->setText("fixed label");
        made->setContentHuggingPriority(UILayoutPriorityRequired,
                                        UILayoutConstraintAxis::horizontal);
        made->setContentHuggingPriority(UILayoutPriorityRequired, UILayoutConstraintAxis::vertical);
        return made;
      });
      // shown is read through a shared pointer, so setting it false and calling update removes the
      // button from the stack.
      return VStack(0, {If(*shown, button.frame(200, 50)), label, Spacer()});
    }
  };
  auto controller = std::make_shared<UIHostingController>(Screen{taps, updates, dismantled, shown});
  auto window = show(controller);
  drain();
  auto hosting = controller->hostingView();
  ASSERT_EQ(hosting->subviews().size(), 2u);
  const std::shared_ptr<UIView> native = hosting->subviews()[0];
  // (95, 47, 200, 50): x = (390 − 200) / 2 = 95, and y = 47 is the top of the safe area.
  EXPECT_EQ(native->frame(), Rect(95, 47, 200, 50));
  // The label keeps its intrinsic size: 11 characters of 17 points.
  EXPECT_EQ(hosting->subviews()[1]->frame().size, (Size{94, 17}));
  EXPECT_GE(*updates, 1);

  tz::TouchDriver finger(window);
  // (195, 72) is the centre of the native frame: 95 + 100 and 47 + 25.
  EXPECT_EQ(finger.tap(Point{195, 72}).get(), native.get());
  EXPECT_EQ(*taps, 1);

  *shown = false;
  // The body runs again without the button. Its dismantle closure runs once, and its view leaves
  // the hosting view.
  controller->graph().update();
  EXPECT_EQ(*dismantled, 1);
  EXPECT_EQ(native->superview(), nullptr);
  EXPECT_EQ(hosting->subviews().size(), 1u);
}

TEST_F(HostingTest, ControllerRepresentablesBecomeChildren) {
  auto child = std::make_shared<UIViewController>();
  auto controller = std::make_shared<UIHostingController>(
      UIViewControllerRepresentable<UIViewController>([child] { return child; }).padding(10));
  auto window = show(controller);
  drain();
  EXPECT_EQ(child->parent(), controller);
  EXPECT_EQ(child->view()->superview(), controller->view());
  // The 10-point padding turns the safe area (0, 47, 390, 763) into (10, 57, 370, 743).
  EXPECT_EQ(child->view()->frame(), Rect(10, 57, 370, 743));
}

TEST_F(HostingTest, WheelEventsThroughTheWindowScrollTheScrollViewUnderThePoint) {
  struct Screen {
    View body(Context&) const {
      std::vector<View> left, right;
      for (int i = 0; i < 30; ++i) {
        left.push_back(Text("L" + std::to_string(i)).frame(150, 60));
        right.push_back(Text("R" + std::to_string(i)).frame(150, 60));
      }
      // Two lists 195 points wide and 400 tall sit side by side. x = 100 falls on the left list
      // and x = 300 on the right.
      return HStack(0, {ScrollView(VStack(0, std::move(left))).frame(195, 400),
                        ScrollView(VStack(0, std::move(right))).frame(195, 400)})
          .frame(FlexibleFrame{
              .maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::top()});
    }
  };
  auto controller = std::make_shared<UIHostingController>(Screen{});
  auto window = show(controller);
  drain();
  ViewGraph& graph = controller->graph();
  auto top = [&](const char* text) { return require(findText(graph, text), text).frame.minY(); };
  const double start = top("L0");
  EXPECT_EQ(top("R0"), start);

  struct Case {
    Point at;
    double dy;
    bool taken;
    double leftMoved, rightMoved;
  };
  // The movements add up across cases. A positive dy moves the list's first row up by dy, and a
  // missed event leaves both lists where they were.
  const std::vector<Case> cases{
      {{300, 200}, 90, true, 0, -90},     // over the right list
      {{100, 200}, 30, true, -30, -90},   // over the left list
      {{100, 200}, 0, false, -30, -90},   // no vertical motion: nothing takes it
      {{100, 700}, 50, false, -30, -90},  // below both lists
  };
  for (const Case& c : cases) {
    ScrollWheelEvent event;
    event.location = c.at;
    event.dy = c.dy;
    EXPECT_EQ(window->sendScrollWheel(event), c.taken);
    drain();
    EXPECT_EQ(top("L0") - start, c.leftMoved);
    EXPECT_EQ(top("R0") - start, c.rightMoved);
  }
}

TEST_F(HostingTest, ControllersWhoseRegionsLeaveOutTheContainerGetNoSafeArea) {
  struct Case {
    UISafeAreaRegions regions;
    Rect expected;
  };
  // With all regions the view fills the safe area. With the keyboard region alone it fills the
  // whole 390 by 844 screen.
  for (const Case& c : {Case{UISafeAreaRegions::all(), Rect(0, 47, 390, 763)},
                        Case{UISafeAreaRegions::keyboard(), Rect(0, 0, 390, 844)}}) {
    auto controller =
        std::make_shared<UIHostingController>(View(Color::white()).accessibilityIdentifier("fill"));
    controller->setSafeAreaRegions(c.regions);
    auto window = show(controller);
    drain();
    EXPECT_EQ(require(findIdentifier(controller->graph(), "fill"), "fill").frame, c.expected);
  }
}

TEST_F(HostingTest, AHostingViewJoiningAWindowIsLaidOutOnTheNextTurn) {
  auto root = std::make_shared<UIViewController>();
  auto window = show(root);
  // The hosting view is given a frame and added directly, and no layout is requested.
  auto hosting = std::make_shared<UIHostingView>(
      View(Color::white()).accessibilityIdentifier("fill"), Rect(0, 0, 390, 844));
  root->view()->addSubview(hosting);
  // Nobody asks for layout: the main queue's next turn does it, with the
  // window's safe area.
  drain();
  // The window's safe area, 47 points top and 34 bottom, reaches the graph on the next turn of the
  // main queue.
  EXPECT_EQ(hosting->graph().safeAreaInsets(), (EdgeInsets{47, 0, 34, 0}));
  EXPECT_EQ(require(findIdentifier(hosting->graph(), "fill"), "fill").frame, Rect(0, 47, 390, 763));
}

}  // namespace
}  // namespace tz::ui
