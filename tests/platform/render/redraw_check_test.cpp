// The window host's redraw check compares each frame with the window drawn
// afresh: a view that changes without marking its area is caught.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/diagnostics.h"
#include "foundation/file_manager.h"
#include "foundation/process_info.h"
#include "graphics/canvas.h"
#include "misuse_channel.h"
#include "render/window_host.h"
#include "render_fixture.h"
#include "temporary_folder.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"

namespace tz::testing {
namespace {

// Paints one colour; `paintQuietly` changes it without marking anything,
// the fault the check is there to catch.
class QuietSwatch : public UIView {
 public:
  using UIView::UIView;
  // Fills its whole bounds and ignores the rect it is given, so what it shows depends only on
  // whether the host asked it to draw.
  void draw(Canvas& canvas, const Rect&) override { canvas.fillRect(bounds(), color_); }
  // Marks the view, so the next frame redraws its area.
  void paint(const Color& color) {
    color_ = color;
    setNeedsDisplay();
  }
  void paintQuietly(const Color& color) { color_ = color; }

 private:
  // Starts red, so the blue and green changes later always differ from the first frame.
  Color color_ = Color(1, 0, 0);
};

class RedrawCheckTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // Reports are cleared on entry and on exit, so each test sees only the reports its own frames
    // produced.
    clearRecordedMisuse();
    auto controller = std::make_shared<UIViewController>();
    controller->view()->setBackgroundColor(Color::white());
    // This frame, 100,200 80x40, is the area the reports below must name.
    swatch = std::make_shared<QuietSwatch>(Rect(100, 200, 80, 40));
    controller->view()->addSubview(swatch);
    window = std::make_shared<UIWindow>();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    clearRecordedMisuse();
    RenderTest::TearDown();
  }

  std::shared_ptr<UIWindow> window;
  std::shared_ptr<QuietSwatch> swatch;
};

TEST_F(RedrawCheckTest, AViewChangedWithoutMarkingItsAreaIsReportedWithWhereItDiffers) {
  WindowHostOptions options{"redraw check", {390, 844}};
  options.redrawCheck = true;
  WindowHost host(window, options);
  host.show();
  // The first frame draws the whole window, so it cannot be stale and must report nothing.
  host.drawPendingFrame();
  ASSERT_TRUE(misuseChannelIsEmpty()) << "the first frame draws everything";

  // Marked changes pass, whether drawn alone or beside other changes.
  swatch->paint(Color(0, 0, 1));
  // drawPendingFrame returns true here because the marked area was drawn.
  ASSERT_TRUE(host.drawPendingFrame());
  EXPECT_TRUE(misuseChannelIsEmpty());

  // The unmarked change: nothing is drawn, and the kept picture is stale.
  swatch->paintQuietly(Color(0, 1, 0));
  // Nothing was marked, so nothing is drawn and the call returns false, yet the check still
  // compares the frame and reports the swatch's area.
  EXPECT_FALSE(host.drawPendingFrame());
  auto reports = misuseReportsIn(kRedrawCheckDomain);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].message.find("drew nothing"), std::string::npos) << reports[0].message;
  EXPECT_NE(reports[0].message.find("in 100,200 80x40"), std::string::npos) << reports[0].message;

  // Beside a marked change elsewhere, the frame's damage is named too.
  clearRecordedMisuse();
  swatch->paintQuietly(Color(1, 1, 0));
  // Marks an unrelated 50x50 corner, so the frame does draw; the report must then drop "drew
  // nothing" but still name the swatch's rect.
  window->setNeedsDisplayInRect(Rect(0, 600, 50, 50));
  ASSERT_TRUE(host.drawPendingFrame());
  reports = misuseReportsIn(kRedrawCheckDomain);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].message.find("drew nothing"), std::string::npos) << reports[0].message;
  EXPECT_NE(reports[0].message.find("in 100,200 80x40"), std::string::npos) << reports[0].message;

  // Reported once: the fresh picture is kept and shown.
  clearRecordedMisuse();
  EXPECT_FALSE(host.drawPendingFrame());
  EXPECT_TRUE(misuseChannelIsEmpty());
  host.close();
}

TEST_F(RedrawCheckTest, AFrameThatDiffersLeavesItsTwoPicturesWhereAsked) {
  TemporaryFolder folder;
  WindowHostOptions options{"redraw check pictures", {390, 844}};
  options.redrawCheck = true;
  // With a folder set, a frame that differs writes its presented and fresh pictures there.
  options.redrawCheckPictures = folder.path();
  WindowHost host(window, options);
  host.show();
  host.drawPendingFrame();
  swatch->paint(Color(0, 0, 1));
  ASSERT_TRUE(host.drawPendingFrame());
  EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "a matching frame leaves nothing";

  swatch->paintQuietly(Color(0, 1, 0));
  host.drawPendingFrame();
  const auto reports = misuseReportsIn(kRedrawCheckDomain);
  ASSERT_EQ(reports.size(), 1u);
  // Names come from the frame's sequence number; for sequence 3 the files are
  // redraw-frame-3-presented.png and redraw-frame-3-fresh.png, and the report quotes the presented
  // path.
  const std::string stem = "redraw-frame-" + std::to_string(host.lastFrame().sequence);
  const auto presentedPath = folder / (stem + "-presented.png");
  const auto freshPath = folder / (stem + "-fresh.png");
  EXPECT_NE(reports[0].message.find(presentedPath.string()), std::string::npos)
      << reports[0].message;
  ASSERT_TRUE(std::filesystem::exists(presentedPath));
  ASSERT_TRUE(std::filesystem::exists(freshPath));
  const Image presented = Image::decode(FileManager::readData(presentedPath));
  const Image fresh = Image::decode(FileManager::readData(freshPath));
  ASSERT_TRUE(presented.bitmap() && fresh.bitmap());
  EXPECT_EQ(presented.bitmap()->width, fresh.bitmap()->width);
  EXPECT_EQ(presented.bitmap()->height, fresh.bitmap()->height);
  // The swatch at (100, 200) points: still blue as presented, green afresh.
  const double ratio = presented.bitmap()->width / 390.0;
  const int x = static_cast<int>(140 * ratio), y = static_cast<int>(220 * ratio);
  // The presented picture missed the quiet change, so it still shows blue there.
  EXPECT_TRUE(colorNear(presented.bitmap()->color(x, y), Color(0, 0, 1)));
  EXPECT_TRUE(colorNear(fresh.bitmap()->color(x, y), Color(0, 1, 0)));
  clearRecordedMisuse();
  host.close();
}

TEST_F(RedrawCheckTest, OffByDefaultUnlessTheEnvironmentAsksForIt) {
  // Each WindowHostOptions reads its defaults when it is built, so each expectation builds a new
  // one after the override changes.
  ProcessInfo::setEnvironmentOverride("TEZMO_REDRAW_CHECK", std::nullopt);
  EXPECT_FALSE(WindowHostOptions{}.redrawCheck);
  ProcessInfo::setEnvironmentOverride("TEZMO_REDRAW_CHECK", "1");
  EXPECT_TRUE(WindowHostOptions{}.redrawCheck);
  // Removing the override lets later tests read the real environment again.
  ProcessInfo::removeEnvironmentOverride("TEZMO_REDRAW_CHECK");
  ProcessInfo::setEnvironmentOverride("TEZMO_REDRAW_CHECK_PICTURES", std::nullopt);
  EXPECT_TRUE(WindowHostOptions{}.redrawCheckPictures.empty());
  ProcessInfo::setEnvironmentOverride("TEZMO_REDRAW_CHECK_PICTURES", "/tmp/frames");
  EXPECT_EQ(WindowHostOptions{}.redrawCheckPictures, std::filesystem::path("/tmp/frames"));
  ProcessInfo::removeEnvironmentOverride("TEZMO_REDRAW_CHECK_PICTURES");

  // Without the check the stale picture goes unnoticed.
  WindowHostOptions options{"no redraw check", {390, 844}};
  // Set explicitly, so this check does not depend on TEZMO_REDRAW_CHECK in the environment.
  options.redrawCheck = false;
  WindowHost host(window, options);
  host.show();
  host.drawPendingFrame();
  swatch->paintQuietly(Color(0, 1, 0));
  // The host draws nothing and reports nothing, so the stale picture stays on screen unnoticed.
  EXPECT_FALSE(host.drawPendingFrame());
  EXPECT_TRUE(misuseChannelIsEmpty());
  host.close();
}

}  // namespace
}  // namespace tz::testing
