/*
 * Checks that setStrongTransitioningDelegate holds the delegate strongly while also making it the
 * weak transitioningDelegate, through a presentation and dismissal. Clearing it, or destroying the
 * controller, must release the delegate. A weak_ptr watches whether the delegate is still alive.
 */
#include "utils/uikit/base_hosting_controller.h"

#include <gtest/gtest.h>

#include "tests/utils/uikit/uikit_test_fixture.h"

namespace tz {
namespace {

using testing::UIKitHelpersTest;

// Only counts requests for a dismissal animator and returns none.
class CountingTransitioningDelegate : public UIViewControllerTransitioningDelegate {
 public:
  std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForDismissed(
      UIViewController& dismissed) override {
    (void)dismissed;
    ++dismissals;
    return nullptr;
  }
  int dismissals = 0;
};

class BaseHostingControllerTest : public UIKitHelpersTest {};

TEST_F(BaseHostingControllerTest, KeepsAnOtherwiseUnreferencedDelegateUntilDismissed) {
  auto root = std::make_shared<UIViewController>();
  auto window = showInKeyWindow(root);
  auto hosting = std::make_shared<BaseHostingController>(ui::Text("Sheet"));
  EXPECT_EQ(hosting->strongTransitioningDelegate(), nullptr);
  std::weak_ptr<CountingTransitioningDelegate> watch;
  {
    auto delegate = std::make_shared<CountingTransitioningDelegate>();
    watch = delegate;
    hosting->setStrongTransitioningDelegate(delegate);
  }
  ASSERT_NE(watch.lock(), nullptr);
  EXPECT_EQ(hosting->transitioningDelegate.lock(), watch.lock());

  root->present(hosting, true);
  MainQueue::shared().advance(2);
  hosting->dismiss(true);
  MainQueue::shared().advance(2);
  ASSERT_NE(watch.lock(), nullptr);
  // One dismissal request reached the delegate, so the weak transitioningDelegate was consulted
  // during the dismissal.
  EXPECT_EQ(watch.lock()->dismissals, 1);
  EXPECT_EQ(hosting->transitioningDelegate.lock(), watch.lock());

  // Clearing drops the strong and the weak reference together, so nothing keeps the delegate alive
  // any longer.
  hosting->setStrongTransitioningDelegate(nullptr);
  EXPECT_EQ(hosting->strongTransitioningDelegate(), nullptr);
  EXPECT_EQ(hosting->transitioningDelegate.lock(), nullptr);
  EXPECT_EQ(watch.lock(), nullptr);
}

// With no explicit clear, the delegate is freed when the controller is.
TEST_F(BaseHostingControllerTest, DelegateLivesAsLongAsTheController) {
  std::weak_ptr<CountingTransitioningDelegate> watch;
  {
    auto hosting = std::make_shared<BaseHostingController>(ui::EmptyView());
    auto delegate = std::make_shared<CountingTransitioningDelegate>();
    watch = delegate;
    hosting->setStrongTransitioningDelegate(std::move(delegate));
    EXPECT_NE(watch.lock(), nullptr);
  }
  EXPECT_EQ(watch.lock(), nullptr);
}

}  // namespace
}  // namespace tz
