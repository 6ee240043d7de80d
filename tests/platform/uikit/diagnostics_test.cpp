/*
 * Checks that misuse of the UI classes is refused, recorded once on the misuse channel under a
 * domain and kept off stderr while tests run. Each table row performs one misuse in a lambda that
 * also checks the refusal itself. The loop clears the channel, captures stderr and then compares
 * the single report's domain and message fragment. A second test shows that correct use records
 * nothing and that reportMisuse writes to the same channel.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "misuse_channel.h"
#include "uikit/alert_controller.h"
#include "uikit/collection_view.h"
#include "uikit/navigation_controller.h"
#include "uikit_fixture.h"

namespace tz {
namespace {

class DiagnosticsTest : public testing::UIKitTest {};

// Each misuse is refused, lands on the channel in its domain and prints
// nothing while tests run.
TEST_F(DiagnosticsTest, MisuseIsRecordedOnTheChannelAndNotPrinted) {
  // One misuse: a lambda that performs it and checks the refusal, the domain expected, and a piece
  // of text the message must contain.
  struct Case {
    const char* name;
    std::function<void()> misuse;
    const char* domain;
    const char* fragment;
  };
  const std::vector<Case> cases{
      {"view added to its own descendant",
       [] {
         auto parent = std::make_shared<UIView>();
         auto child = std::make_shared<UIView>();
         parent->addSubview(child);
         // Adding an ancestor under its own child would make a cycle, so it is refused and the
         // parent stays without a superview.
         child->addSubview(parent);
         EXPECT_EQ(parent->superview(), nullptr);
       },
       "UIView", "descendants"},
      {"view added to itself",
       [] {
         auto view = std::make_shared<UIView>();
         view->addSubview(view);
         EXPECT_TRUE(view->subviews().empty());
       },
       "UIView", "itself"},
      {"constraint between separate trees",
       [] {
         auto a = std::make_shared<UIView>();
         auto b = std::make_shared<UIView>();
         auto constraint = a->widthAnchor().constraintEqualTo(b->widthAnchor());
         // The two views share no ancestor, so activation is refused and the constraint stays
         // inactive.
         constraint->setActive(true);
         EXPECT_FALSE(constraint->isActive());
       },
       "Layout", "no common ancestor"},
      {"second cancel action",
       [] {
         UIAlertController alert("t", "m", UIAlertControllerStyle::alert);
         alert.addAction(std::make_shared<UIAlertAction>("a", UIAlertActionStyle::cancel));
         alert.addAction(std::make_shared<UIAlertAction>("b", UIAlertActionStyle::cancel));
         // Only the first cancel action is kept.
         EXPECT_EQ(alert.actions().size(), 1u);
       },
       "UIAlertController", "one cancel action"},
      {"push of a controller already in the stack",
       [] {
         auto root = std::make_shared<UIViewController>();
         auto navigation = std::make_shared<UINavigationController>(root);
         // The root is already in the stack, so the stack stays at one controller.
         navigation->pushViewController(root, false);
         EXPECT_EQ(navigation->viewControllers().size(), 1u);
       },
       "UINavigationController", "refusing to push"},
      {"cell never registered",
       [] {
         UICollectionView view({0, 0, 100, 100}, nullptr);
         // Dequeuing an unregistered identifier returns null, and the message quotes the
         // identifier.
         EXPECT_EQ(view.dequeueReusableCell("missing", {}), nullptr);
       },
       "UICollectionView", "\"missing\""},
  };
  for (const Case& c : cases) {
    // The channel is cleared before each case, so the single-report check counts only this case's
    // misuse.
    clearRecordedMisuse();
    ::testing::internal::CaptureStderr();
    c.misuse();
    // Nothing may reach stderr while tests run; the report goes to the channel only.
    std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "") << c.name;
    auto reports = recordedMisuse();
    // ASSERT stops the test here, so reports[0] is never read from an empty list.
    ASSERT_EQ(reports.size(), 1u) << c.name;
    EXPECT_EQ(reports[0].domain, c.domain) << c.name;
    EXPECT_NE(reports[0].message.find(c.fragment), std::string::npos)
        << c.name << ": " << reports[0].message;
  }
  clearRecordedMisuse();
  // The channel ends empty, so no report is left for later tests.
  EXPECT_TRUE(testing::misuseChannelIsEmpty());
}

TEST_F(DiagnosticsTest, CorrectUseLeavesTheChannelEmpty) {
  clearRecordedMisuse();
  auto parent = std::make_shared<UIView>(Rect{0, 0, 100, 100});
  auto child = std::make_shared<UIView>();
  child->setTranslatesAutoresizingMaskIntoConstraints(false);
  parent->addSubview(child);
  NSLayoutConstraint::activate({child->widthAnchor().constraintEqualTo(parent->widthAnchor())});
  parent->layoutIfNeeded();
  // Adding a child and constraining it to its parent's width records nothing.
  EXPECT_TRUE(testing::misuseChannelIsEmpty());
  // A direct report lands on the same channel, and filtering by its domain returns just that one
  // entry.
  reportMisuse("Test", "one");
  EXPECT_FALSE(testing::misuseChannelIsEmpty());
  EXPECT_EQ(testing::misuseReportsIn("Test"), (std::vector<MisuseReport>{{"Test", "one"}}));
  clearRecordedMisuse();
}

}  // namespace
}  // namespace tz
