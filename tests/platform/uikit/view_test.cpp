/*
 * Exercises UIView's subview tree, its geometry and coordinate conversion, hit testing, inherited
 * tint and traits, layout scheduling and the layer that mirrors a view's style. Views are named
 * through accessibilityIdentifier so that names() can compare subview order. Recorder counts tint,
 * trait and layout callbacks, and WideTarget widens its touch area. Every test starts from the
 * UIKitTest fixture with the screen and application reset.
 */
#include "uikit/view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "uikit_fixture.h"

namespace tz {
namespace {

using testing::expectFrame;

class ViewTest : public testing::UIKitTest {};

// The name goes into accessibilityIdentifier, which names() reads back to check subview order.
std::shared_ptr<UIView> makeView(const Rect& frame, const std::string& name = {}) {
  auto view = std::make_shared<UIView>(frame);
  view->accessibilityIdentifier = name;
  return view;
}

// Returns the identifiers back to front, in the order subviews() holds them, as the ordering
// checks show.
std::vector<std::string> names(const UIView& view) {
  std::vector<std::string> result;
  for (const auto& subview : view.subviews()) result.push_back(subview->accessibilityIdentifier);
  return result;
}

TEST_F(ViewTest, TreeOperationsKeepOneParentAndOrder) {
  auto root = makeView({0, 0, 100, 100});
  auto a = makeView({}, "a"), b = makeView({}, "b"), c = makeView({}, "c");
  root->addSubview(a);
  root->addSubview(b);
  // Index 0 places c behind both a and b.
  root->insertSubview(c, 0);
  EXPECT_EQ(names(*root), (std::vector<std::string>{"c", "a", "b"}));
  root->bringSubviewToFront(c.get());
  EXPECT_EQ(names(*root), (std::vector<std::string>{"a", "b", "c"}));
  root->insertSubviewBelow(c, a.get());
  EXPECT_EQ(names(*root), (std::vector<std::string>{"c", "a", "b"}));
  root->insertSubviewAbove(c, a.get());
  EXPECT_EQ(names(*root), (std::vector<std::string>{"a", "c", "b"}));
  root->sendSubviewToBack(b.get());
  EXPECT_EQ(names(*root), (std::vector<std::string>{"b", "a", "c"}));

  // Moving a view takes it from its old superview.
  a->addSubview(c);
  // Adding c to a took it out of root, so root keeps only b and a.
  EXPECT_EQ(names(*root), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(c->superview(), a);
  EXPECT_TRUE(c->isDescendantOf(root.get()));

  // Cycles are refused.
  c->addSubview(a);
  // a stays under root because making it a child of its own descendant c is refused.
  EXPECT_EQ(a->superview(), root);
  a->addSubview(a);
  // Adding a view to itself is refused as well, so a still holds only c.
  EXPECT_EQ(a->subviews().size(), 1u);

  // A removed view survives while someone holds it; the parent link is weak.
  std::weak_ptr<UIView> weakB = b;
  b->removeFromSuperview();
  EXPECT_EQ(b->superview(), nullptr);
  // Dropping the test's only strong reference destroys b, which shows that root no longer owned
  // it.
  b.reset();
  EXPECT_TRUE(weakB.expired());
  root.reset();
  // With root gone, the test's pointer is a's only owner, and a's weak link to its superview now
  // reads null.
  EXPECT_EQ(a.use_count(), 1);
  EXPECT_EQ(a->superview(), nullptr);
}

TEST_F(ViewTest, GeometryWithTransformsAndConversions) {
  auto root = makeView({0, 0, 300, 300});
  auto box = makeView({50, 60, 100, 40});
  root->addSubview(box);
  EXPECT_EQ(box->center(), (Point{100, 80}));
  EXPECT_EQ(box->bounds(), (Rect{0, 0, 100, 40}));

  box->setTransform(AffineTransform::scale(2, 2));
  // Scaling by 2 about the centre (100, 80) gives a 200x80 size, with the origin at 100 - 100 = 0
  // and 80 - 40 = 40.
  expectFrame(box->frame(), {0, 40, 200, 80}, "scaled frame");
  EXPECT_EQ(box->bounds().size, (Size{100, 40}));  // bounds do not scale
  // (10, 10) is offset by -40 and -10 from the bounds centre (50, 20). Doubling that about the
  // centre (100, 80) gives (20, 60).
  Point inRoot = box->convertPointTo({10, 10}, root.get());
  EXPECT_DOUBLE_EQ(inRoot.x, 20);
  EXPECT_DOUBLE_EQ(inRoot.y, 60);
  // Converting back applies the inverse transform, so the point returns to within 1e-9 of (10,
  // 10).
  Point back = box->convertPointFrom(inRoot, root.get());
  EXPECT_NEAR(back.x, 10, 1e-9);
  EXPECT_NEAR(back.y, 10, 1e-9);

  box->setTransform(AffineTransform::identity());
  auto inner = makeView({5, 5, 10, 10});
  box->addSubview(inner);
  auto other = makeView({200, 200, 50, 50});
  root->addSubview(other);
  Point moved = inner->convertPointTo({1, 2}, other.get());
  // inner's origin is added to box's origin (50, 60), and subtracting other's origin (200, 200)
  // gives other's coordinates.
  EXPECT_DOUBLE_EQ(moved.x, 50 + 5 + 1 - 200);
  EXPECT_DOUBLE_EQ(moved.y, 60 + 5 + 2 - 200);
  // Converting to null gives root-level coordinates here, so inner's bounds come out at 50 + 5 and
  // 60 + 5.
  expectFrame(inner->convertRectTo(inner->bounds(), nullptr), {55, 65, 10, 10}, "to root");

  // Bounds origin scrolls the content.
  box->setBounds({0, 20, 100, 40});
  // Raising box's bounds origin by 20 shifts its content up by 20, so inner's top is at 60 + 5 -
  // 20 = 45 in root.
  EXPECT_DOUBLE_EQ(inner->convertPointTo({0, 0}, root.get()).y, 60 + 5 - 20);
}

class WideTarget : public UIView {
 public:
  using UIView::UIView;
  // Grows the touch area by 15 points on every side, so a point just outside the frame still
  // counts as inside.
  bool pointInside(const Point& point, const UIEvent*) override {
    return bounds().insetBy(-15, -15).contains(point);
  }
};

TEST_F(ViewTest, HitTestingFindsTheFrontMostInteractiveView) {
  auto root = makeView({0, 0, 200, 200}, "root");
  auto back = makeView({0, 0, 100, 100}, "back");
  auto front = makeView({50, 50, 100, 100}, "front");
  auto wide = std::make_shared<WideTarget>(Rect{150, 0, 20, 20});
  wide->accessibilityIdentifier = "wide";
  root->addSubview(back);
  root->addSubview(front);
  root->addSubview(wide);
  struct Case {
    Point point;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{10, 10}, "back"},   {{60, 60}, "front"}, {{160, 10}, "wide"},
      {{140, 10}, "wide"},  // 10 points outside its frame, inside the widened area
      {{190, 190}, "root"}, {{250, 10}, ""},
  };
  for (const auto& c : cases) {
    // (60, 60) lies in both back and front, and front wins as the later subview.
    auto hit = root->hitTest(c.point);
    // A miss returns null, which is compared as an empty name. (250, 10) lies outside root's
    // 200-point bounds.
    EXPECT_EQ(hit ? hit->accessibilityIdentifier : "", c.expected) << c.point.x << "," << c.point.y;
  }
  front->setHidden(true);
  // Hidden, non-interactive and fully transparent views are each skipped, which lets the view
  // behind take the point.
  EXPECT_EQ(root->hitTest({60, 60})->accessibilityIdentifier, "back");
  front->setHidden(false);
  front->setUserInteractionEnabled(false);
  EXPECT_EQ(root->hitTest({60, 60})->accessibilityIdentifier, "back");
  front->setUserInteractionEnabled(true);
  front->setAlpha(0);
  EXPECT_EQ(root->hitTest({60, 60})->accessibilityIdentifier, "back");
}

class Recorder : public UIView {
 public:
  using UIView::UIView;
  void tintColorDidChange() override { ++tintChanges; }
  // Records the style before the change, or unspecified when there was no earlier trait
  // collection.
  void traitCollectionDidChange(const std::optional<UITraitCollection>& previous) override {
    traitChanges.push_back(previous ? previous->userInterfaceStyle
                                    : UIUserInterfaceStyle::unspecified);
  }
  void layoutSubviews() override {
    UIView::layoutSubviews();
    ++layouts;
  }
  int tintChanges = 0;
  int layouts = 0;
  std::vector<UIUserInterfaceStyle> traitChanges;
};

TEST_F(ViewTest, TintAndTraitsAreInherited) {
  auto window = std::make_shared<UIWindow>();
  auto parent = std::make_shared<Recorder>(Rect{0, 0, 10, 10});
  auto child = std::make_shared<Recorder>(Rect{0, 0, 10, 10});
  parent->addSubview(child);
  window->addSubview(parent);
  // With no tint set anywhere up the chain, the child reports systemBlueColor.
  EXPECT_EQ(child->tintColor(), systemBlueColor());
  int before = child->tintChanges;
  parent->setTintColor(Color(1, 0, 0));
  EXPECT_EQ(child->tintColor(), Color(1, 0, 0));
  // A change to the parent's tint notifies the child exactly once, because the child inherits that
  // colour.
  EXPECT_EQ(child->tintChanges, before + 1);
  child->setTintColor(Color(0, 1, 0));
  parent->setTintColor(Color(0, 0, 1));
  EXPECT_EQ(child->tintColor(), Color(0, 1, 0));  // its own wins

  EXPECT_EQ(child->traitCollection().userInterfaceStyle, UIUserInterfaceStyle::light);
  child->traitChanges.clear();
  UIScreen::main().setUserInterfaceStyle(UIUserInterfaceStyle::dark);
  EXPECT_EQ(child->traitCollection().userInterfaceStyle, UIUserInterfaceStyle::dark);
  // The change is reported together with the previous style, light.
  EXPECT_EQ(child->traitChanges, std::vector<UIUserInterfaceStyle>{UIUserInterfaceStyle::light});
  parent->setOverrideUserInterfaceStyle(UIUserInterfaceStyle::light);
  EXPECT_EQ(child->traitCollection().userInterfaceStyle, UIUserInterfaceStyle::light);
  // The parent's override switches the child back to light, which is a second trait change.
  EXPECT_EQ(child->traitChanges.size(), 2u);
  // A change that does not reach it through the override is not announced.
  UIScreen::main().setUserInterfaceStyle(UIUserInterfaceStyle::light);
  EXPECT_EQ(child->traitChanges.size(), 2u);

  Color dynamic = Color::dynamic(Color::white(), Color::black());
  window->setOverrideUserInterfaceStyle(UIUserInterfaceStyle::dark);
  parent->setOverrideUserInterfaceStyle(UIUserInterfaceStyle::unspecified);
  // Once the parent's override is cleared, the window's dark override reaches the child, so the
  // dynamic colour resolves to its first value, white.
  EXPECT_EQ(child->resolvedColor(dynamic), Color::white());
}

TEST_F(ViewTest, LayoutRunsOncePerRequestAndOnResize) {
  auto root = std::make_shared<Recorder>(Rect{0, 0, 100, 100});
  root->layoutIfNeeded();
  int first = root->layouts;
  // The first layoutIfNeeded runs layoutSubviews even without an earlier setNeedsLayout.
  EXPECT_EQ(first, 1);
  root->layoutIfNeeded();
  EXPECT_EQ(root->layouts, 1);
  root->setNeedsLayout();
  root->setNeedsLayout();
  root->layoutIfNeeded();
  // Two requests before a single layoutIfNeeded collapse into one layout pass.
  EXPECT_EQ(root->layouts, 2);
  root->setCenter({70, 70});  // moving does not need a layout
  root->layoutIfNeeded();
  EXPECT_EQ(root->layouts, 2);
  root->setFrame({0, 0, 120, 100});
  root->layoutIfNeeded();
  // Widening the view from 100 to 120 needs a layout, whereas moving its centre did not.
  EXPECT_EQ(root->layouts, 3);
}

TEST_F(ViewTest, LayerMirrorsTheViewsStyle) {
  auto view = makeView({10, 20, 30, 40});
  view->setClipsToBounds(true);
  view->setAlpha(0.5);
  view->setBackgroundColor(Color(0, 0, 1));
  view->layer().cornerRadius = 8;
  // The clipping, alpha and background setters are reflected on the layer as masksToBounds,
  // opacity and backgroundColor.
  EXPECT_TRUE(view->layer().masksToBounds);
  EXPECT_DOUBLE_EQ(view->layer().opacity, 0.5);
  EXPECT_EQ(view->layer().backgroundColor, Color(0, 0, 1));
  EXPECT_EQ(view->layer().frame(), (Rect{10, 20, 30, 40}));
  view->setAlpha(7);
  EXPECT_DOUBLE_EQ(view->alpha(), 1);  // kept within 0...1
  auto sublayer = std::make_shared<CALayer>();
  view->layer().addSublayer(sublayer);
  sublayer->setFrame({1, 2, 3, 4});
  EXPECT_EQ(sublayer->frame(), (Rect{1, 2, 3, 4}));
  EXPECT_EQ(sublayer->superlayer().get(), &view->layer());
  sublayer->removeFromSuperlayer();
  EXPECT_TRUE(view->layer().sublayers().empty());

  view->layer().addTransition({"fade", 0.3, 0, ""});
  view->layer().addTransition({"fade", 0.2, 0, ""});
  // Transitions with an empty key accumulate. A keyed transition replaces an earlier one with the
  // same key, which leaves the two plain fades and one contents fade.
  view->layer().addTransition({"fade", 0.1, 0, "contents"});
  view->layer().addTransition({"fade", 0.4, 0, "contents"});
  ASSERT_EQ(view->layer().transitions().size(), 3u);  // the keyed one was replaced
  // The keyed entry carries the later duration of 0.4 seconds.
  EXPECT_DOUBLE_EQ(view->layer().transitions().back().duration, 0.4);
}

}  // namespace
}  // namespace tz
