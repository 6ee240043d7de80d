/*
 * Tests the bridges between UIKit-style views and the declarative view graph, plus small helpers
 * used with them. Containers made by swiftUIView return the same view or controller from each make
 * call, set required hugging and compression priorities on update, and run only the last onUpdate
 * function. Graph tests build a ui::ViewGraph with an offered size, call update, then find nodes
 * by type, text or accessibility identifier to check hosting and frames. The remaining tests cover
 * clamped values, a re-entrant per-object lock, asynchronous work handed to a completion queue,
 * and JSON coding of colours.
 */
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dispatch/serial_queue.h"
#include "swiftui/hosting_controller.h"
#include "swiftui/representable.h"
#include "test_support.h"
#include "utils/core/optional_helpers.h"
#include "utils/swiftui/backdrop_blur_view.h"
#include "utils/swiftui/backdrop_view.h"
#include "utils/swiftui/clamped.h"
#include "utils/swiftui/codable_color.h"
#include "utils/swiftui/perform_async.h"
#include "utils/swiftui/small_wrappers.h"
#include "utils/swiftui/synchronized.h"
#include "utils/swiftui/ui_kit_containers.h"
#include "utils/swiftui/view_helpers.h"

namespace tz {
namespace {

using testing::require;

class BridgesTest : public testing::SwiftUIHelpersTest {};

// A UIKit view with an intrinsic size.
class SizedView : public UIView {
 public:
  // A fixed intrinsic size lets the test see whether layout keeps it.
  Size intrinsicContentSize() const override { return {40, 30}; }
};

// Returns the view a node hosts, or null when the node has no hosted-view content or that content
// hosts nothing.
const UIView* hostedViewOf(const ui::Node& node) {
  const auto* hosted = node.contentAs<ui::HostedViewContent>();
  return hosted && hosted->hosted ? hosted->hosted->view.get() : nullptr;
}

TEST_F(BridgesTest, ViewContainerShowsTheSameViewAndSetsTheRequiredPriorities) {
  auto view = std::make_shared<SizedView>();
  int updates = 0;
  auto container = swiftUIView(view);
  // Repeated makes return the given view rather than new ones.
  EXPECT_EQ(container.makeUIView(), view);
  EXPECT_EQ(container.makeUIView(), view);

  auto screen = [&] {
    return ui::VStack({container.onUpdate([&](SizedView&) { ++updates; }).view(), ui::Spacer()});
  };
  // Runs two updates with the root replaced in between, and the update function counts every call
  // it receives.
  ui::ViewGraph graph(screen(), {300, 300}, {});
  graph.update();
  graph.setRoot(screen());
  graph.update();
  const ui::Node& node = require(ui::findType(graph, "UIViewRepresentable"), "container");
  EXPECT_EQ(hostedViewOf(node), view.get());
  EXPECT_EQ(updates, 3);
  for (auto axis : {UILayoutConstraintAxis::horizontal, UILayoutConstraintAxis::vertical}) {
    EXPECT_EQ(view->contentHuggingPriority(axis), UILayoutPriorityRequired);
    EXPECT_EQ(view->contentCompressionResistancePriority(axis), UILayoutPriorityRequired);
  }
  // Required priorities keep the intrinsic size against a larger offer.
  EXPECT_EQ(node.frame.size, (Size{40, 30}));
}

TEST_F(BridgesTest, UpdateOfABareContainerOnlySetsThePriorities) {
  auto view = std::make_shared<UIView>();
  view->setBackgroundColor(Color::white());
  view->setHidden(true);
  // The update only changes priorities, so the background colour and hidden state set beforehand
  // stay as they were.
  swiftUIView(view).updateUIView(*view);
  EXPECT_EQ(view->contentHuggingPriority(UILayoutConstraintAxis::vertical),
            UILayoutPriorityRequired);
  EXPECT_EQ(view->backgroundColor(), Color::white());
  EXPECT_TRUE(view->isHidden());
}

TEST_F(BridgesTest, OnUpdateTwiceKeepsOnlyTheSecondFunction) {
  std::vector<std::string> calls;
  auto view = std::make_shared<UIView>();
  auto container =
      swiftUIView(view).onUpdate([&](UIView&) { calls.push_back("first"); }).onUpdate([&](UIView&) {
        calls.push_back("second");
      });
  container.updateUIView(*view);
  EXPECT_EQ(calls, std::vector<std::string>{"second"});
  EXPECT_EQ(container.makeUIView(), view);

  auto controller = std::make_shared<UIViewController>();
  auto controllerContainer = swiftUIView(controller)
                                 .onUpdate([&](UIViewController&) { calls.push_back("a"); })
                                 .onUpdate([&](UIViewController&) { calls.push_back("b"); });
  controllerContainer.updateUIViewController(*controller);
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "b"}));
  EXPECT_EQ(controllerContainer.makeUIViewController(), controller);
  // Making the controller container does not load the controller's view.
  EXPECT_FALSE(controller->isViewLoaded());
}

TEST_F(BridgesTest, ControllerContainerShowsTheControllersView) {
  auto controller = std::make_shared<UIViewController>();
  ui::ViewGraph graph(swiftUIView(controller).view(), {300, 300}, {});
  graph.update();
  graph.update();
  const ui::Node& node = require(ui::findType(graph, "UIViewControllerRepresentable"), "container");
  EXPECT_EQ(hostedViewOf(node), controller->view().get());
  // Unlike the sized view, the controller's view takes the whole 300 × 300 offer.
  EXPECT_EQ(node.frame.size, (Size{300, 300}));
}

TEST_F(BridgesTest, FrameHelpers) {
  struct Case {
    const char* name;
    ui::View view;
    Rect expected;
  };
  const ui::View box = ui::View(Color::white()).accessibilityIdentifier("box");
  const ui::View text = ui::Text("ab").accessibilityIdentifier("box");  // 17 x 17
  // In the 200 × 200 graph, the 17 × 17 text centres at (200 − 17) / 2 = 91.5, and a 40 × 20 frame
  // centres at 80, 90. Inside a 60 × 40 frame at 70, 80 the text sits top-leading, and filling
  // puts it bottom-trailing at 200 − 17 = 183. A position sets the frame's centre, so 20 × 10 at
  // {30, 50} starts at 20, 45.
  const std::vector<Case> cases{
      {"no size leaves the layout", frame(text, std::nullopt), Rect(91.5, 91.5, 17, 17)},
      {"zero size", frame(box, Size{0, 0}), Rect(100, 100, 0, 0)},
      {"fixed size", frame(box, Size{40, 20}), Rect(80, 90, 40, 20)},
      {"aligned", frame(text, Size{60, 40}, ui::Alignment::topLeading()), Rect(70, 80, 17, 17)},
      {"filling", frameFilling(text, ui::Alignment::bottomTrailing()), Rect(183, 183, 17, 17)},
      {"positioned", frame(box, Size{20, 10}, Point{30, 50}), Rect(20, 45, 20, 10)},
  };
  for (const Case& c : cases) {
    ui::ViewGraph graph(c.view, {200, 200}, {});
    graph.update();
    EXPECT_EQ(require(ui::findIdentifier(graph, "box"), c.name).frame, c.expected) << c.name;
  }

  ui::ViewGraph shown(ui::HStack(0, {hidden(box.frame(20, 20), false), ui::Text("x")}), {200, 200},
                      {});
  shown.update();
  // A view that is not hidden gets no hidden node at all.
  EXPECT_EQ(ui::findType(shown, "hidden"), nullptr);
  ui::ViewGraph hiddenGraph(ui::HStack(0, {hidden(box.frame(20, 20), true), ui::Text("x")}),
                            {200, 200}, {});
  hiddenGraph.update();
  EXPECT_TRUE(require(ui::findType(hiddenGraph, "hidden"), "hidden").effects.hidden);
  // The hidden view keeps its space.
  EXPECT_EQ(require(ui::findText(hiddenGraph, "x"), "x").frame.origin.x,
            require(ui::findText(shown, "x"), "x").frame.origin.x);
}

TEST_F(BridgesTest, HostedViewIsAPlainViewShowingTheDeclarativeView) {
  // The hosting view takes the given background colour, and after layout its own graph shows the
  // text.
  std::shared_ptr<UIView> view = hostedView(ui::Text("bar"), Color::clear());
  EXPECT_EQ(view->backgroundColor(), Color::clear());
  auto hosting = std::dynamic_pointer_cast<UIHostingView>(view);
  ASSERT_NE(hosting, nullptr);
  view->setFrame(Rect(0, 0, 200, 50));
  view->layoutIfNeeded();
  EXPECT_NE(ui::findText(hosting->graph(), "bar"), nullptr);
}

TEST_F(BridgesTest, BackdropViewKeepsAPlainBlurFrozenAtZero) {
  // A fresh backdrop has an effect with no style, strength 0 and an inactive animator. Advancing
  // and draining the main queue leaves the strength at 0.
  auto backdrop = UIBackdropView::make();
  ASSERT_TRUE(backdrop->effect().has_value());
  EXPECT_FALSE(backdrop->effect()->style.has_value());
  EXPECT_EQ(backdrop->effectStrength(), 0);
  EXPECT_EQ(backdrop->animator()->state(), UIViewAnimatingState::inactive);
  MainQueue::shared().advance(5);
  drain();
  EXPECT_EQ(backdrop->effectStrength(), 0);

  ui::ViewGraph graph(ui::View(BackdropBlurView{12, true}), {100, 100}, {});
  graph.update();
  const ui::Node& blur = require(ui::findType(graph, "blur"), "blur");
  // The radius of 12 becomes the blur node's radius, while the hosted backdrop view stays at
  // strength 0.
  EXPECT_EQ(blur.effects.blurRadius, 12);
  const auto* shown = dynamic_cast<const UIBackdropView*>(
      hostedViewOf(require(ui::findType(graph, "UIViewRepresentable"), "backdrop")));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->effectStrength(), 0);
}

TEST_F(BridgesTest, ClampedKeepsTheValueInItsRange) {
  // Values are clamped on construction, on assignment and after modify: 1.5 becomes 1, −0.2
  // becomes 0, and 0.9 + 0.3 becomes 1.
  Clamped<double> value(1.5, {0, 1});
  EXPECT_EQ(value.wrappedValue(), 1);
  value.setWrappedValue(-0.2);
  EXPECT_EQ(value.wrappedValue(), 0);
  value.setWrappedValue(0.9);
  value.modify([](double& v) { v += 0.3; });
  EXPECT_EQ(value.wrappedValue(), 1);

  const Clamped<int> narrow(5, {0, 10});
  const Clamped<int> wide(5, {-100, 100});
  // Equality and hashing compare only the value, not the range.
  EXPECT_EQ(narrow, wide);
  EXPECT_EQ(std::hash<Clamped<int>>{}(narrow), std::hash<Clamped<int>>{}(wide));
  EXPECT_NE(narrow, Clamped<int>(6, {0, 10}));
}

TEST_F(BridgesTest, SynchronizedFreesTheLockAfterAThrowAndLetsTheHolderEnterAgain) {
  int object = 0;
  // The lock must be released when the body throws, or later calls on the same object could not
  // take it.
  EXPECT_THROW(synchronized(&object, []() -> int { throw std::runtime_error("boom"); }),
               std::runtime_error);
  // Re-entry on the same thread, and another thread gets the lock after.
  const int nested = synchronized(&object, [&] { return synchronized(&object, [] { return 7; }); });
  EXPECT_EQ(nested, 7);

  std::atomic<int> counter = 0;
  std::vector<std::thread> threads;
  int shared = 0;
  // Four threads each add 1000 to a plain int under the lock. Reaching 4000 shows that the bodies
  // never overlapped.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) {
        synchronized(&object, [&] {
          ++shared;
          ++counter;
        });
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(shared, 4000);
  EXPECT_EQ(counter.load(), 4000);
}

TEST_F(BridgesTest, PerformAsyncHandsTheResultToTheCompletionQueue) {
  SerialQueue worker("perform-async-test");
  std::vector<std::string> results;
  // The work runs on the worker queue and the completion on the main queue, so nothing arrives
  // until the worker finishes and the main queue is drained.
  performAsync([] { return std::string("done"); }, worker, MainQueue::shared(),
               [&](std::string value) {
                 EXPECT_TRUE(MainQueue::shared().isCurrent());
                 results.push_back(std::move(value));
               });
  EXPECT_TRUE(results.empty());
  // sync on the worker waits for the queued work to finish, and drain then runs the completion.
  worker.sync([] {});
  drain();
  EXPECT_EQ(results, std::vector<std::string>{"done"});
}

TEST_F(BridgesTest, CodableColorRoundTripsThroughJsonAndRefusesOtherData) {
  for (const Color& color : {Color(0.2, 0.4, 0.6, 0.8), Color::clear(), Color::white()}) {
    // A colour encodes as a one-element array holding a string, and decoding gives back an equal
    // colour with an equal hash.
    const Json coded = CodableColor{color};
    ASSERT_TRUE(coded.is_array());
    ASSERT_EQ(coded.size(), 1u);
    EXPECT_TRUE(coded[0].is_string());
    EXPECT_EQ(coded.get<CodableColor>().wrappedValue, color);
    EXPECT_EQ(std::hash<CodableColor>{}(coded.get<CodableColor>()),
              std::hash<CodableColor>{}(CodableColor{color}));
  }
  const Color dynamic = Color::dynamic(Color::black(), Color::white());
  // A dynamic colour keeps both its dark and light variants through the round trip.
  const Color decoded = Json(CodableColor{dynamic}).get<CodableColor>().wrappedValue;
  EXPECT_EQ(decoded.resolved(UserInterfaceStyle::dark), Color::black());
  EXPECT_EQ(decoded.resolved(UserInterfaceStyle::light), Color::white());

  // Data that is not a keyed archive: the unarchiver's error.
  const std::string text = "plain bytes";
  const Json notArchive = Json::array({base64Encode(Data(text.begin(), text.end()))});
  try {
    (void)notArchive.get<CodableColor>();
    ADD_FAILURE() << "decoded plain bytes";
  } catch (const Error& error) {
    EXPECT_EQ(error.domain(), "KeyedArchiveErrorDomain");
  }
  // An archive without a colour.
  const std::string empty = R"({"$archiver":"tezmo.keyed-archive"})";
  // A keyed archive with no colour raises OptionalTypeError, and a JSON object in place of the
  // array also fails.
  EXPECT_THROW(unarchiveColor(Data(empty.begin(), empty.end())), OptionalTypeError);
  EXPECT_ANY_THROW((void)Json::object().get<CodableColor>());
}

TEST_F(BridgesTest, SmallWrappers) {
  EXPECT_EQ(DebugOverridable<int>{3}.wrappedValue, 3);
  // 2 to the 10th is 1024, and 9 raised to 0.5 is its square root, 3.
  EXPECT_EQ(power(2, 10), 1024);
  EXPECT_EQ(raisedTo(9, 0.5), 3);
}

}  // namespace
}  // namespace tz
