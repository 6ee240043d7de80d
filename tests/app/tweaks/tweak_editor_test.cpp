#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/tweaks/application_tweak_editor_delegate.h"
#include "app/tweaks/tweak_editor_view_controller.h"
#include "app/tweaks/tweaks.h"
#include "dispatch/main_queue.h"
#include "graphics/text_measurer.h"
#include "swiftui/inspection.h"
#include "swiftui/node_content.h"
#include "uikit/application.h"
#include "uikit/screen.h"
#include "uikit/window.h"

namespace tz {
namespace {

const ui::Node& require(const ui::Node* node, const std::string& what) {
  if (!node) throw std::runtime_error("no node: " + what);
  return *node;
}

// A key window of the shared application showing a plain root controller,
// on the virtual clock, with fixed text measures.
class TweakEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UIScreen::main().reset();
    UIApplication::shared().reset();
    setTextMeasurer(std::make_shared<FixedTextMeasurer>(0.5, 1.0));
    window_ = std::make_shared<UIWindow>();
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
    window_->layoutIfNeeded();
  }
  void TearDown() override {
    MainQueue::shared().runUntilIdle();
    setTextMeasurer(nullptr);
    UIApplication::shared().reset();
  }

  void present(const std::shared_ptr<TweakEditorViewController>& editor) {
    root_->present(editor, true);
    MainQueue::shared().advance(1);
    editor->view()->layoutIfNeeded();
  }

  static std::vector<const ui::Node*> switches(const ui::ViewGraph& graph) {
    return ui::findAllNodes(graph, [](const ui::Node& node) { return node.typeName == "Switch"; });
  }
  static bool isOn(const ui::Node* node) { return ui::contentOf<ui::ToggleContent>(*node).isOn; }

  MainQueueTestScope queue_;
  std::shared_ptr<UIViewController> root_ = std::make_shared<UIViewController>();
  std::shared_ptr<UIWindow> window_;
};

TEST_F(TweakEditorTest, MadeWithoutArgumentsItEditsTheDefaultStoreForTheApplication) {
  auto editor = std::make_shared<TweakEditorViewController>();
  EXPECT_EQ(&editor->store(), &Tweaks::defaultStore());
  EXPECT_EQ(&editor->delegate(), &ApplicationTweakEditorDelegate::shared());
  EXPECT_EQ(&ApplicationTweakEditorDelegate::shared().application(), &UIApplication::shared());
}

// The application closes the editor with an animation and runs the
// completion once the editor is gone; Done asks for the same.
TEST_F(TweakEditorTest, TheApplicationDismissesTheEditorAnimatedThenRunsTheCompletion) {
  auto editor = std::make_shared<TweakEditorViewController>();
  present(editor);
  ASSERT_EQ(root_->presentedViewController(), editor);

  bool completed = false;
  editor->done([&] { completed = true; });
  EXPECT_TRUE(editor->isBeingDismissed());
  EXPECT_FALSE(completed);  // an animated dismissal ends later
  MainQueue::shared().advance(1);
  EXPECT_TRUE(completed);
  EXPECT_EQ(root_->presentedViewController(), nullptr);

  present(editor);
  ASSERT_EQ(root_->presentedViewController(), editor);
  ui::TouchDriver(editor->graph()).tap(require(ui::findText(editor->graph(), "Done"), "Done"));
  MainQueue::shared().advance(1);
  EXPECT_EQ(root_->presentedViewController(), nullptr);
}

// The editor shows the store's tweaks by collection and group; their switches
// move only while the store is enabled, and moving one sets its value.
TEST_F(TweakEditorTest, SwitchesEditTheStore) {
  const BoolTweak first{"General", "General", "first", false};
  const BoolTweak ads{"General", "Ads", "ads", true};
  const BoolTweak last{"General", "General", "last", false};
  TweakStore store("Local", {first, ads, last}, /*enabled=*/false);
  auto editor =
      std::make_shared<TweakEditorViewController>(store, ApplicationTweakEditorDelegate::shared());
  present(editor);
  ui::ViewGraph& graph = editor->graph();
  const std::vector<std::string> texts = ui::visibleTexts(graph);
  EXPECT_EQ(texts, (std::vector<std::string>{"Local", "Done", "Enabled", "General / General",
                                             "first", "last", "General / Ads", "ads"}));
  ASSERT_EQ(switches(graph).size(), 4u);  // Enabled, first, last, ads

  ui::TouchDriver driver(graph);
  driver.tap(*switches(graph)[1]);  // first, while the store is disabled
  EXPECT_FALSE(isOn(switches(graph)[1]));
  store.setEnabled(true);
  EXPECT_FALSE(store.value(first));

  store.setEnabled(false);
  driver.tap(*switches(graph)[0]);  // Enabled
  EXPECT_TRUE(store.isEnabled());
  EXPECT_TRUE(isOn(switches(graph)[0]));
  driver.tap(*switches(graph)[1]);
  driver.tap(*switches(graph)[3]);
  EXPECT_TRUE(store.value(first));
  EXPECT_FALSE(store.value(ads));
  EXPECT_TRUE(isOn(switches(graph)[1]));
  EXPECT_FALSE(isOn(switches(graph)[3]));
}

}  // namespace
}  // namespace tz
