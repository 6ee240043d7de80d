/*
 * Tests the three transition animators, cross dissolve, instant and slide, first against a
 * hand-scripted transitioning context and then through real navigation and modal presentation.
 * ScriptedContext gives back its container, the from and to controllers and the animated flag, and
 * records each completeTransition value so a test can tell whether and how the animator finished.
 * The fixture's context() places the screen below and the screen above in that container the way
 * presenting or dismissing would have left them. Tests advance the main queue's clock to sample
 * alpha and transform mid-animation, then drain it to check the end state and completions. Each
 * loop pass removes the views from their superviews so the next case starts from an empty
 * container.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/kit/cross_dissolve_transition.h"
#include "app/kit/instant_transition.h"
#include "app/kit/slide_transition.h"
#include "dispatch/main_queue.h"
#include "uikit/application.h"
#include "uikit/navigation_controller.h"
#include "uikit/view.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"

namespace tz {
namespace {

// A transition context scripted by the test: it records how it completed.
class ScriptedContext : public UIViewControllerContextTransitioning {
 public:
  // 390×844 is the container size; 390 is the slide distance checked in the slide tests.
  std::shared_ptr<UIView> container = std::make_shared<UIView>(Rect(0, 0, 390, 844));
  // Either controller may be left null, which is how the tests build a broken context.
  std::shared_ptr<UIViewController> from;
  std::shared_ptr<UIViewController> to;
  bool animated = true;
  std::vector<bool> completions;

  std::shared_ptr<UIView> containerView() const override { return container; }
  std::shared_ptr<UIViewController> viewController(UITransitionContextKey key) const override {
    // Any key other than from gives the to controller.
    return key == UITransitionContextKey::from ? from : to;
  }
  std::shared_ptr<UIView> view(UITransitionContextKey key) const override {
    // A missing controller yields a null view rather than a view of nothing.
    const auto controller = viewController(key);
    return controller ? controller->view() : nullptr;
  }
  // Both the start and end frames are the full container bounds, so animators can place views
  // without extra geometry.
  Rect initialFrame(const UIViewController*) const override { return container->bounds(); }
  Rect finalFrame(const UIViewController*) const override { return container->bounds(); }
  bool isAnimated() const override { return animated; }
  bool isInteractive() const override { return false; }
  bool transitionWasCancelled() const override { return false; }
  void updateInteractiveTransition(double) override {}
  void finishInteractiveTransition() override {}
  void cancelInteractiveTransition() override {}
  // Each call appends, so a vector of one element means the animator completed exactly once.
  void completeTransition(bool didComplete) override { completions.push_back(didComplete); }
};

class TransitionsTest : public ::testing::Test {
 protected:
  // A context from `below` (already in the container unless told) to a new
  // screen, or back when dismissing.
  std::shared_ptr<ScriptedContext> context(bool presenting, UIModalPresentationStyle style,
                                           bool belowInContainer = true) {
    // A new context each call starts with an empty container; the shared controllers' views are
    // given its full bounds.
    auto ctx = std::make_shared<ScriptedContext>();
    below->view()->setFrame(ctx->container->bounds());
    above->view()->setFrame(ctx->container->bounds());
    above->modalPresentationStyle = style;
    ctx->from = presenting ? below : above;
    ctx->to = presenting ? above : below;
    // Passing false leaves the screen below out of the container, as when the platform has already
    // removed it.
    if (belowInContainer) ctx->container->addSubview(below->view());
    // When dismissing, the screen above is added after the one below, so it is on top as it would
    // be while presented.
    if (!presenting) ctx->container->addSubview(above->view());
    return ctx;
  }
  static void advance(double seconds) { MainQueue::shared().advance(seconds); }

  // Kept as a fixture member so the scope covers every step of each test.
  MainQueueTestScope queue_;
  std::shared_ptr<UIViewController> below = std::make_shared<UIViewController>();
  std::shared_ptr<UIViewController> above = std::make_shared<UIViewController>();
};

TEST_F(TransitionsTest, CrossDissolveFadesTheScreenInAndOutAndAlwaysSucceeds) {
  CrossDissolveTransitioningDelegate delegate(0.25);
  for (const auto style :
       {UIModalPresentationStyle::overFullScreen, UIModalPresentationStyle::fullScreen}) {
    SCOPED_TRACE(static_cast<int>(style));
    auto present = context(true, style);
    // The same delegate hands out animators for both presentation styles in the loop.
    auto animator = delegate.animationControllerForPresented(*above, *below, *below);
    EXPECT_EQ(animator->transitionDuration(present.get()), 0.25);
    animator->animateTransition(present);
    EXPECT_EQ(above->view()->superview(), present->container);
    // Right after the call the presented view has been added and starts fully transparent.
    EXPECT_EQ(above->view()->presentationAlpha(), 0);
    advance(0.125);
    // At 0.125 s, half of 0.25, the fade is partway: neither near 0 nor near 1.
    EXPECT_GT(above->view()->presentationAlpha(), 0.1);
    EXPECT_LT(above->view()->presentationAlpha(), 0.9);
    // 0.125 + 0.2 = 0.325 s is past the duration; draining then delivers the completion.
    advance(0.2);
    MainQueue::shared().runUntilIdle();
    EXPECT_EQ(above->view()->alpha(), 1);
    EXPECT_EQ(present->completions, std::vector<bool>{true});

    // Dismissing: the platform removed the screen below in a full-screen style.
    const bool over = style == UIModalPresentationStyle::overFullScreen;
    // For fullScreen the below view is taken out and the context does not add it back, so the
    // animator itself must put it into the container.
    if (!over) below->view()->removeFromSuperview();
    auto dismiss = context(false, style, over);
    delegate.animationControllerForDismissed(*above)->animateTransition(dismiss);
    EXPECT_EQ(below->view()->superview() != nullptr, true) << "the screen below shows";
    const auto& subviews = dismiss->container->subviews();
    ASSERT_GE(subviews.size(), 2u);
    // The returning view is inserted under the leaving one, which stays the last subview.
    EXPECT_EQ(subviews.back(), above->view()) << "the leaving screen stays on top";
    advance(0.3);
    MainQueue::shared().runUntilIdle();
    EXPECT_EQ(above->view()->alpha(), 0);
    // Only the leaving screen fades; the one below keeps alpha 1.
    EXPECT_EQ(below->view()->alpha(), 1) << "the screen below is never faded";
    EXPECT_EQ(dismiss->completions, std::vector<bool>{true});
    // Restores alpha and empties the container so the next style starts from the same state.
    above->view()->setAlpha(1);
    above->view()->removeFromSuperview();
    below->view()->removeFromSuperview();
  }
  // A missing controller completes at once as not finished.
  auto broken = std::make_shared<ScriptedContext>();
  // With no to controller the animator finishes at once with false.
  broken->from = below;
  CrossDissolveTransitioningAnimator(true, 0.25).animateTransition(broken);
  EXPECT_EQ(broken->completions, std::vector<bool>{false});
  // A null context gives a zero duration.
  EXPECT_EQ(CrossDissolveTransitioningAnimator(true, 0.25).transitionDuration(nullptr), 0);
}

TEST_F(TransitionsTest, InstantTransitionsCompleteInTheSameCall) {
  InstantTransitioningDelegate delegate;
  struct Case {
    const char* name;
    bool presenting;
    UIModalPresentationStyle style;
    bool belowInContainer;
    // When false, the to view either was already in the container or is never added.
    bool addsTo;  // the to view is put into the container
  };
  const Case cases[] = {
      {"present full screen", true, UIModalPresentationStyle::fullScreen, true, true},
      {"present over full screen", true, UIModalPresentationStyle::overFullScreen, true, true},
      {"dismiss over full screen", false, UIModalPresentationStyle::overFullScreen, true, false},
      {"dismiss, returning view still there", false, UIModalPresentationStyle::fullScreen, true,
       false},
      {"dismiss, returning view removed", false, UIModalPresentationStyle::fullScreen, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ctx = context(c.presenting, c.style, c.belowInContainer);
    const auto toView = ctx->to->view();
    // The subview count before the call lets the check below tell whether exactly one view was
    // added.
    const std::size_t before = ctx->container->subviews().size();
    auto animator = c.presenting ? delegate.animationControllerForPresented(*above, *below, *below)
                                 : delegate.animationControllerForDismissed(*above);
    EXPECT_EQ(animator->transitionDuration(ctx.get()), 0);
    animator->animateTransition(ctx);
    // No clock advance is needed: the completion is recorded inside animateTransition.
    EXPECT_EQ(ctx->completions, std::vector<bool>{true}) << "completed inside the call";
    EXPECT_EQ(ctx->container->subviews().size(), before + (c.addsTo ? 1 : 0));
    // The to view ends in the container when it was added or was there already.
    EXPECT_EQ(toView->superview() == ctx->container, c.addsTo || c.belowInContainer);
    above->view()->removeFromSuperview();
    below->view()->removeFromSuperview();
  }
  auto broken = std::make_shared<ScriptedContext>();
  // A context with neither controller completes with false.
  InstantTransitioningAnimator(true).animateTransition(broken);
  EXPECT_EQ(broken->completions, std::vector<bool>{false});
}

TEST_F(TransitionsTest, SlideMovesTheScreensAcrossAndResetsTheLeavingOne) {
  SlideTransitioningDelegate delegate(0.3);
  struct Case {
    const char* name;
    bool presenting;
    bool animated;
  };
  for (const Case& c : {Case{"push", true, true}, Case{"pop", false, true},
                        Case{"push without animation", true, false}}) {
    SCOPED_TRACE(c.name);
    auto ctx = context(c.presenting, UIModalPresentationStyle::fullScreen, true);
    // The animator reads isAnimated from the context, so this flag alone selects the unanimated
    // path.
    ctx->animated = c.animated;
    auto animator = c.presenting ? delegate.animationControllerForPresented(*above, *below, *below)
                                 : delegate.animationControllerForDismissed(*above);
    // The duration is the delegate's 0.3 only when the context is animated.
    EXPECT_EQ(animator->transitionDuration(ctx.get()), c.animated ? 0.3 : 0);
    animator->animateTransition(ctx);
    const auto toView = ctx->to->view();
    const auto fromView = ctx->from->view();
    if (c.animated) {
      // Pushing, the new screen starts one container width (390) to the right; popping, to the
      // left.
      EXPECT_EQ(toView->presentationTransform(),
                AffineTransform::translation(c.presenting ? 390 : -390, 0))
          << "starts off screen";
      // The leaving screen's model transform already holds the end value, one width the other way,
      // while its on-screen position animates.
      EXPECT_EQ(fromView->transform(), AffineTransform::translation(c.presenting ? -390 : 390, 0));
      // Animated, nothing completes until the clock runs.
      EXPECT_TRUE(ctx->completions.empty());
    }
    // 0.35 s passes the 0.3 s duration; the drain delivers the completion.
    advance(0.35);
    MainQueue::shared().runUntilIdle();
    EXPECT_TRUE(toView->transform().isIdentity());
    // The leaving view's transform is set back to identity after the slide, so it can be reused in
    // place.
    EXPECT_TRUE(fromView->transform().isIdentity()) << "reset at the end";
    EXPECT_EQ(ctx->completions, std::vector<bool>{true});
    if (c.presenting) {
      // Checked only for push: the incoming screen clips to its bounds.
      EXPECT_TRUE(toView->clipsToBounds());
    }
    above->view()->removeFromSuperview();
    below->view()->removeFromSuperview();
  }
}

TEST_F(TransitionsTest, NavigationDelegatesAnimateOnlyPushAndPop) {
  UINavigationController navigation;
  InstantTransitioningDelegate instant;
  SlideTransitioningDelegate slide(0.3);
  using Op = UINavigationControllerOperation;
  // The same checks run on both delegates through the navigation delegate interface.
  for (UINavigationControllerDelegate* delegate :
       {static_cast<UINavigationControllerDelegate*>(&instant),
        static_cast<UINavigationControllerDelegate*>(&slide)}) {
    EXPECT_NE(delegate->animationController(navigation, Op::push, *below, *above), nullptr);
    EXPECT_NE(delegate->animationController(navigation, Op::pop, *above, *below), nullptr);
    // Operation none gets no animator, so the navigation controller falls back to its own
    // handling.
    EXPECT_EQ(delegate->animationController(navigation, Op::none, *below, *above), nullptr);
  }
}

TEST_F(TransitionsTest, NavigationPushSlidesAndInstantPopCompletesAtOnce) {
  auto window = std::make_shared<UIWindow>();
  auto navigation = std::make_shared<UINavigationController>(below);
  window->setRootViewController(navigation);
  window->makeKeyAndVisible();
  window->layoutIfNeeded();
  auto slide = std::make_shared<SlideTransitioningDelegate>(0.3);
  navigation->delegate = slide;
  navigation->pushViewController(above, true);
  // 0.05 s into the 0.3 s push, sampled on the on-screen transform.
  advance(0.05);
  // Between 0 and 0.9 × 390 = 351 points: still coming in from the right.
  EXPECT_LT(above->view()->presentationTransform().tx, 0.9 * 390);
  EXPECT_GT(above->view()->presentationTransform().tx, 0) << "coming in from the right";
  EXPECT_EQ(below->view()->transform(), AffineTransform::translation(-390, 0))
      << "the old screen leaves by its whole width";
  // 0.05 + 0.4 = 0.45 s is past the slide's end; draining then finishes the push.
  advance(0.4);
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(navigation->topViewController(), above);
  EXPECT_TRUE(above->view()->transform().isIdentity());
  EXPECT_TRUE(below->view()->transform().isIdentity());

  auto instant = std::make_shared<InstantTransitioningDelegate>();
  // Swapping the delegate makes the next operation use the instant animator.
  navigation->delegate = instant;
  navigation->popViewController(true);
  // Only queued work runs here and the clock does not move, so the pop must already be complete.
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(navigation->topViewController(), below);
  EXPECT_FALSE(navigation->isTransitioning()) << "no time passed";
  // The returning screen is back in the window.
  EXPECT_EQ(below->view()->window(), window);
  // The window was made key, so the application state is reset for the next test.
  UIApplication::shared().reset();
}

TEST_F(TransitionsTest, PresentingThroughTheDelegateFadesInAWindow) {
  auto window = std::make_shared<UIWindow>();
  window->setRootViewController(below);
  window->makeKeyAndVisible();
  auto delegate = std::make_shared<CrossDissolveTransitioningDelegate>(0.25);
  // overFullScreen keeps the presenting screen in the window while the new one fades in over it.
  above->modalPresentationStyle = UIModalPresentationStyle::overFullScreen;
  // The presented controller's transitioning delegate is what the presentation uses to pick the
  // cross dissolve.
  above->transitioningDelegate = delegate;
  bool presented = false;
  below->present(above, true, [&presented] { presented = true; });
  // At 0.1 of 0.25 s the new screen is partway faded in.
  advance(0.1);
  EXPECT_GT(above->view()->presentationAlpha(), 0);
  EXPECT_LT(above->view()->presentationAlpha(), 1);
  // 0.1 + 0.3 = 0.4 s is past the duration, so the completion closure has run.
  advance(0.3);
  MainQueue::shared().runUntilIdle();
  EXPECT_TRUE(presented);
  EXPECT_EQ(above->view()->alpha(), 1);
  EXPECT_NE(below->view()->window(), nullptr) << "the screen below stays in the window";
  bool dismissed = false;
  // Called on the presenting controller, it dismisses what that controller presented.
  below->dismiss(true, [&dismissed] { dismissed = true; });
  advance(0.4);
  MainQueue::shared().runUntilIdle();
  EXPECT_TRUE(dismissed);
  // After dismissal the presenting controller no longer refers to a presented one.
  EXPECT_EQ(below->presentedViewController(), nullptr);
  UIApplication::shared().reset();
}

}  // namespace
}  // namespace tz
