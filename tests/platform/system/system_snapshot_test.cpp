/*
 * Renders system screens into images and checks their layout and colours pixel by pixel. The
 * screens are the share sheet, the permission alert, the permission settings page, a stacked alert
 * and an action sheet. The fixture presents each controller without animation over a root view
 * filled with kScreen. snapshot lays out the window, renders it at scale 2, optionally writes the
 * PNG to a folder, and decodes the PNG for sampling. The tree helpers collect, identified, find
 * and texts walk the views in tree order to locate buttons, rows and labels. The expected numbers
 * assume a window 390 by 844 points. Tests that switch to the dark appearance set the window back
 * to unspecified before they end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "foundation/file_manager.h"
#include "graphics/bitmap.h"
#include "render/view_snapshot.h"
#include "render_fixture.h"
#include "system/activity_view_controller.h"
#include "system/alert_permission_prompter.h"
#include "system/permission_settings.h"
#include "temporary_folder.h"
#include "uikit/alert_controller.h"
#include "uikit/button.h"
#include "uikit/label.h"
#include "uikit/window.h"

namespace tz::testing {
namespace {

// The checks that compare green with red to recognise the screen behind a sheet depend on this
// colour.
const Color kScreen = Color::fromRGB(0xA5D6A7);  // light, so text shows as dark

// The window is rendered at 2 pixels per point and decoded back at the same scale, so sampling
// takes point coordinates at half-point resolution. The PNG is written to disk only when
// TEZMO_SNAPSHOT_DIR is set, and the write is atomic.
Image snapshot(UIWindow& window, const char* name) {
  window.layoutIfNeeded();
  const Data png = renderViewToPNG(window, 2);
  if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR")) {
    FileManager::writeAtomically(std::filesystem::path(folder) / name, png);
  }
  return Image::decode(png, 2);
}

// A view's frame in window coordinates.
Rect frameIn(const UIView& view) { return view.convertRectTo(view.bounds(), view.window().get()); }

// Walks depth first and visits a parent before its children, which gives the tree order the other
// helpers promise.
void collect(const UIView& view, const std::function<bool(const UIView&)>& matches,
             std::vector<const UIView*>& out) {
  if (matches(view)) out.push_back(&view);
  for (const auto& child : view.subviews()) collect(*child, matches, out);
}

// The views with an identifier (the one given, or any), in tree order.
std::vector<const UIView*> identified(const UIView& root, const std::string& identifier = "") {
  std::vector<const UIView*> found;
  collect(
      root,
      [&](const UIView& view) {
        // With no identifier given, any tagged view matches except the share sheet's separators.
        // The share sheet test therefore gets only the views that draw titles.
        return identifier.empty() ? !view.accessibilityIdentifier.empty() &&
                                        view.accessibilityIdentifier != "share-separator"
                                  : view.accessibilityIdentifier == identifier;
      },
      found);
  return found;
}

// Callers dereference the result directly, so the identifier must exist in the tree.
const UIView* find(const UIView& root, const std::string& identifier) {
  const auto found = identified(root, identifier);
  return found.empty() ? nullptr : found.front();
}

// The texts of the labels, in tree order.
std::vector<std::string> texts(const UIView& root) {
  std::vector<const UIView*> labels;
  collect(
      root, [](const UIView& view) { return dynamic_cast<const UILabel*>(&view) != nullptr; },
      labels);
  std::vector<std::string> result;
  for (const UIView* label : labels) {
    // The cast holds because collect kept only UILabel views. Labels with empty text are skipped.
    const auto& text = static_cast<const UILabel*>(label)->text();
    if (!text.empty()) result.push_back(text);
  }
  return result;
}

// A filled 24-point square, drawn in the tint.
Image squareIcon() {
  // The bitmap is 48 by 48 pixels, which is 24 points at scale 2. Rows and columns 4 to 43 are
  // filled, which makes an opaque 40-pixel (20-point) square inside a 2-point clear border.
  auto bitmap = Bitmap::make(48, 48);
  for (int y = 4; y < 44; ++y) {
    for (int x = 4; x < 44; ++x) bitmap->setPixel(x, y, PixelBGRA{0, 0, 0, 255});
  }
  return Image(bitmap, 2);
}

class SystemSnapshotTest : public RenderTest {
 protected:
  void SetUp() override {
    // The base setup runs first, before any view is built.
    RenderTest::SetUp();
    root_ = std::make_shared<UIViewController>();
    root_->view()->setBackgroundColor(kScreen);
    window_ = std::make_shared<UIWindow>();
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
  }
  void present(const std::shared_ptr<UIViewController>& controller) {
    // Presenting without animation, then draining the queue and advancing it by 1, lets the
    // presentation finish before the snapshot is taken.
    root_->present(controller, false);
    MainQueue::shared().runUntilIdle();
    MainQueue::shared().advance(1);
  }
  std::shared_ptr<UIViewController> root_;
  std::shared_ptr<UIWindow> window_;
};

TEST_F(SystemSnapshotTest, TheShareSheetListsWhatTheDesktopCanDo) {
  auto sheet = std::make_shared<UIActivityViewController>(
      std::vector<ActivityItem>{std::string("The answer is 42.\nAsk me more.")});
  present(sheet);
  const Image image = snapshot(*window_, "share_sheet.png");
  const Rect sheetFrame = frameIn(*sheet->view());
  // A sheet shorter than this would make the row checks below meaningless.
  ASSERT_GT(sheetFrame.height(), 100);
  // The screen still shows above the sheet; the sheet is the page colour.
  EXPECT_GT(colorAt(image, 20, 30).green(), colorAt(image, 20, 30).red());
  // A point 10 points below the sheet's top edge must differ from the screen colour, which shows
  // the sheet is painted.
  EXPECT_FALSE(colorNear(colorAt(image, 10, sheetFrame.minY() + 10), kScreen, 0.1));
  const auto buttons = identified(*sheet->view());
  for (const UIView* view : buttons) {
    // Each tagged view must have more than 5 dark pixels, so each title is actually drawn.
    EXPECT_GT(darkPixels(image, frameIn(*view), 0.75), 5) << view->accessibilityIdentifier;
  }
  // The count is checked after the loop, so a short list still reports its blank views first.
  ASSERT_GE(buttons.size(), 3u);  // copy, save, cancel at least
  // The header names what is shared (its first line) beside the close button
  // at the top right.
  const UIView& close = *find(*sheet->view(), "cancel");
  // The close button's right edge sits 16 points in from the 390-point width, that is at 374.
  EXPECT_NEAR(frameIn(close).maxX(), 390 - 16, 0.5);
  EXPECT_LT(frameIn(close).minY(), sheetFrame.minY() + 60);
  // Only the first line of the shared text appears as the header's first label.
  EXPECT_EQ(texts(*sheet->view()).front(), "The answer is 42.");
  // The activities are rows of one white group, titles at the leading edge,
  // parted by hairlines.
  const UIView& copy = *find(*sheet->view(), UIActivityType::copyToPasteboard);
  const UIView& save = *find(*sheet->view(), UIActivityType::saveToFile);
  const Rect copyRow = frameIn(copy);
  const Rect saveRow = frameIn(save);
  // Rows are inset 16 points on each side: 390 − 32 = 358 points wide.
  EXPECT_NEAR(copyRow.minX(), 16, 0.5);
  EXPECT_NEAR(copyRow.width(), 390 - 32, 0.5);
  // A point 60 points in from the row's right end, near its top, must be the white group.
  EXPECT_TRUE(colorNear(colorAt(image, copyRow.maxX() - 60, copyRow.minY() + 4), Color::white()));
  EXPECT_GT(darkPixels(image, Rect(copyRow.minX(), copyRow.minY(), 80, copyRow.height())), 20)
      << "the title starts at the row's leading edge";
  // A 60-point band centred on the row must be empty, so the title cannot be centred.
  EXPECT_EQ(darkPixels(image, Rect(copyRow.midX() - 30, copyRow.minY(), 60, copyRow.height())), 0)
      << "not centred";
  // This is the middle of the gap between the rows. For example, a copy row ending at 500 and a
  // save row starting at 500.5 give 500.25.
  const double between = (copyRow.maxY() + saveRow.minY()) / 2;
  EXPECT_GT(saveRow.minY(), copyRow.maxY());
  EXPECT_FALSE(colorNear(colorAt(image, copyRow.midX(), between), Color::white(), 0.05))
      << "a hairline between the rows";

  // In the dark appearance the group is dark and the titles light.
  sheet->cancel();
  MainQueue::shared().advance(1);
  window_->setOverrideUserInterfaceStyle(UserInterfaceStyle::dark);
  auto dark = std::make_shared<UIActivityViewController>(
      std::vector<ActivityItem>{std::string("The answer is 42.")});
  present(dark);
  const Image darkImage = snapshot(*window_, "share_sheet_dark.png");
  const Rect darkRow = frameIn(*find(*dark->view(), UIActivityType::copyToPasteboard));
  const Color group = colorAt(darkImage, darkRow.maxX() - 60, darkRow.minY() + 4);
  // Colour channels here lie between 0 and 1, so a sum under 0.8 out of 3 means dark.
  EXPECT_LT(group.red() + group.green() + group.blue(), 0.8);
  EXPECT_GT(pointsNear(darkImage, Rect(darkRow.minX(), darkRow.minY(), 80, darkRow.height()),
                       Color::white(), 0.1),
            10)
      << "a light title";
  window_->setOverrideUserInterfaceStyle(UserInterfaceStyle::unspecified);
}

TEST_F(SystemSnapshotTest, ThePermissionAlertAsksOverTheScreen) {
  // This rectangle, 310 by 244 points starting at (40, 300), is where the alert lands. Before
  // presenting, the plain screen must have no dark pixels there.
  const Rect middle{40, 300, 310, 244};
  EXPECT_EQ(darkPixels(snapshot(*window_, "permission_alert_before.png"), middle, 0.5), 0);
  auto alert =
      AlertPermissionPrompter::makeAlert(PermissionKind::camera, [](std::optional<bool>) {});
  present(alert);
  const Image image = snapshot(*window_, "permission_alert.png");

  EXPECT_GT(darkPixels(image, middle, 0.5), 100);  // the title and message are drawn
  // Two buttons side by side, refusing on the left, under a hairline and with
  // one between them.
  const auto buttons = identified(*alert->view(), "alert-action");
  ASSERT_EQ(buttons.size(), 2u);
  const Rect left = frameIn(*buttons[0]);
  const Rect right = frameIn(*buttons[1]);
  // The title uses the typographic apostrophe U+2019, not an ASCII quote.
  EXPECT_EQ(static_cast<const UIButton*>(buttons[0])->currentTitle(), "Don\u2019t Allow");
  EXPECT_DOUBLE_EQ(left.minY(), right.minY());
  EXPECT_NEAR(left.width(), right.width(), 0.01);
  // Together the two buttons span 270 points, the alert's full width.
  EXPECT_NEAR(right.maxX() - left.minX(), 270, 0.5);
  const Color panel = colorAt(image, left.midX(), left.minY() + 3);
  // At scale 2, a point 0.25 above the top edge falls in the pixel row just above the buttons,
  // where the hairline must be.
  EXPECT_FALSE(colorNear(colorAt(image, left.midX(), left.minY() - 0.25), panel, 0.05))
      << "the hairline above the buttons";
  // Likewise, 0.25 right of the left button's edge must hit the vertical hairline, while 4 points
  // further the panel colour returns within 0.02.
  EXPECT_FALSE(colorNear(colorAt(image, left.maxX() + 0.25, left.midY() - 8), panel, 0.05))
      << "the hairline between them";
  EXPECT_TRUE(colorNear(colorAt(image, left.maxX() + 4, left.midY() - 8), panel, 0.02));

  // In the dark appearance: a dark panel with light text and hairlines.
  root_->dismiss(false);
  MainQueue::shared().advance(1);
  window_->setOverrideUserInterfaceStyle(UserInterfaceStyle::dark);
  auto dark =
      AlertPermissionPrompter::makeAlert(PermissionKind::camera, [](std::optional<bool>) {});
  present(dark);
  const Image darkImage = snapshot(*window_, "permission_alert_dark.png");
  const auto darkButtons = identified(*dark->view(), "alert-action");
  ASSERT_EQ(darkButtons.size(), 2u);
  const Rect darkLeft = frameIn(*darkButtons[0]);
  const Color darkPanel = colorAt(darkImage, darkLeft.midX(), darkLeft.minY() + 3);
  EXPECT_LT(darkPanel.red() + darkPanel.green() + darkPanel.blue(), 0.8);
  // This band runs from 80 to 10 points above the buttons across the alert's width, where the
  // title and message are drawn.
  const Rect header(darkLeft.minX(), darkLeft.minY() - 80, 270, 70);
  EXPECT_GT(pointsNear(darkImage, header, Color::white(), 0.1), 40) << "light title and message";
  EXPECT_FALSE(
      colorNear(colorAt(darkImage, darkLeft.midX(), darkLeft.minY() - 0.25), darkPanel, 0.05));
  window_->setOverrideUserInterfaceStyle(UserInterfaceStyle::unspecified);
}

// The app's settings page: each permission's name at the leading edge and
// its value at the trailing one, under a header whose Done sits there too.
TEST_F(SystemSnapshotTest, ThePermissionPageShowsDoneAndEachValueOnTheTrailingEdge) {
  TemporaryFolder folder;
  // A fresh folder gives a clean center, and two answers are set before the page is built so that
  // each kind of value appears on it.
  auto center = std::make_shared<PermissionCenter>(folder / "permissions.json");
  center->setStatus(PermissionKind::camera, PermissionStatus::authorized);
  center->setStatus(PermissionKind::microphone, PermissionStatus::denied);
  auto page = std::make_shared<PermissionSettingsController>(center);
  present(page);
  const Image image = snapshot(*window_, "permission_settings.png");

  const UIView* done = find(*page->view(), "done");
  ASSERT_NE(done, nullptr);
  std::vector<const UIView*> buttons{done};
  // toggle must return a button for every kind, because each is dereferenced in the loop.
  for (const auto kind : kAllPermissionKinds) buttons.push_back(page->toggle(kind).get());
  for (const UIView* button : buttons) {
    const std::string title = *static_cast<const UIButton*>(button)->currentTitle();
    const Rect frame = frameIn(*button);
    // Done and every value end 20 points short of the right edge, at 370.
    EXPECT_NEAR(frame.maxX(), 390 - 20, 0.5) << title;
    const Rect row = frameIn(*button->superview());
    // Three points above the row lies the gap between rows, which gives the page's background
    // colour.
    const Color background = colorAt(image, row.midX(), row.minY() - 3);  // between rows
    auto drawn = [&](double from, double to) {
      const Rect band(from, row.minY(), to - from, row.height());
      // The band's area minus the points that match the background counts the points that differ
      // from it, which is what is drawn there.
      return static_cast<int>(band.width() * band.height()) -
             pointsNear(image, band, background, 0.05);
    };
    EXPECT_GT(drawn(row.maxX() - 80, row.maxX()), 10) << title << ": drawn at the trailing edge";
    // On a row spanning 0 to 390 this band is 185 to 295: the space between a permission's name
    // and its value must stay empty.
    EXPECT_EQ(drawn(row.minX() + 185, row.maxX() - 95), 0) << title << ": nothing mid-row";
  }
  // The values follow the answers: authorized reads "On", denied reads "Off", and an untouched
  // kind reads "Not asked".
  EXPECT_EQ(*page->toggle(PermissionKind::camera)->currentTitle(), "On");
  EXPECT_EQ(*page->toggle(PermissionKind::microphone)->currentTitle(), "Off");
  EXPECT_EQ(*page->toggle(PermissionKind::photos)->currentTitle(), "Not asked");
}

// Alerts of three or more actions stack them, cancel last; action sheets set
// the cancel action apart in a bold panel of its own below rows that show
// their icons before their titles.
TEST_F(SystemSnapshotTest, StackedAlertsAndActionSheetsInTheirPlatformLook) {
  auto stacked = std::make_shared<UIAlertController>("Save the chat?", "It has 12 messages.",
                                                     UIAlertControllerStyle::alert);
  // Cancel is added first, yet the expected order below puts it last.
  stacked->addAction(std::make_shared<UIAlertAction>("Cancel", UIAlertActionStyle::cancel));
  stacked->addAction(std::make_shared<UIAlertAction>("Save", UIAlertActionStyle::defaultStyle));
  stacked->addAction(std::make_shared<UIAlertAction>("Delete", UIAlertActionStyle::destructive));
  present(stacked);
  const Image alertImage = snapshot(*window_, "alert_stacked.png");
  auto buttons = identified(*stacked->view(), "alert-action");
  ASSERT_EQ(buttons.size(), 3u);
  std::vector<std::string> order;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const Rect frame = frameIn(*buttons[i]);
    order.push_back(*static_cast<const UIButton*>(buttons[i])->currentTitle());
    // Each stacked button spans the alert's full 270-point width.
    EXPECT_NEAR(frame.width(), 270, 0.5);
    if (i > 0) {
      const Rect above = frameIn(*buttons[i - 1]);
      // The half-point gap between buttons is one pixel at scale 2, and the hairline is drawn in
      // it.
      EXPECT_NEAR(frame.minY(), above.maxY() + 0.5, 0.01) << "a hairline apart";
      // The colour just above each lower button must differ from its face 3 points below, which
      // shows the hairline.
      EXPECT_FALSE(colorNear(colorAt(alertImage, frame.midX() + 80, frame.minY() - 0.25),
                             colorAt(alertImage, frame.midX() + 80, frame.minY() + 3), 0.05));
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Save", "Delete", "Cancel"}));
  root_->dismiss(false);
  MainQueue::shared().advance(1);

  auto sheet = std::make_shared<UIAlertController>("Import File", std::nullopt,
                                                   UIAlertControllerStyle::actionSheet);
  // Cancel is added first here too, and it still ends up third in tree order, in its own panel.
  sheet->addAction(std::make_shared<UIAlertAction>("Cancel", UIAlertActionStyle::cancel));
  for (const char* title : {"Photo Library", "Take Photo"}) {
    auto action = std::make_shared<UIAlertAction>(title, UIAlertActionStyle::defaultStyle);
    action->image = squareIcon();
    action->titleTextAlignment = TextAlignment::left;
    sheet->addAction(action);
  }
  // The black tint makes the icon's pixels dark enough to be counted below.
  sheet->view()->setTintColor(Color::black());
  present(sheet);
  const Image image = snapshot(*window_, "action_sheet.png");
  buttons = identified(*sheet->view(), "alert-action");
  ASSERT_EQ(buttons.size(), 3u);
  // identified returns const views, and the const is cast away to get at the button's title label
  // and image view.
  auto* library = const_cast<UIButton*>(static_cast<const UIButton*>(buttons[0]));
  auto* cancel = const_cast<UIButton*>(static_cast<const UIButton*>(buttons[2]));
  ASSERT_EQ(library->currentTitle(), "Photo Library");
  ASSERT_EQ(cancel->currentTitle(), "Cancel");
  const Rect libraryRow = frameIn(*buttons[0]);
  const Rect cameraRow = frameIn(*buttons[1]);
  const Rect cancelRow = frameIn(*buttons[2]);
  // The cancel panel ends 8 points above the bottom safe-area inset of the 844-point window.
  EXPECT_NEAR(cancelRow.maxY(), 844 - window_->safeAreaInsets().bottom - 8, 0.5)
      << "at the bottom of the screen";
  EXPECT_NEAR(cameraRow.minY(), libraryRow.maxY() + 0.5, 0.01);
  // At least 8 points separate the last row from the cancel panel.
  EXPECT_GE(cancelRow.minY() - cameraRow.maxY(), 8) << "a panel of its own";
  // Between the panels the dimmed screen shows.
  const Color gap = colorAt(image, 100, (cameraRow.maxY() + cancelRow.minY()) / 2);
  // The gap's green exceeds its red by more than 0.05, so the dimmed screen shows through rather
  // than the panel.
  EXPECT_GT(gap.green(), gap.red() + 0.05);
  EXPECT_FALSE(colorNear(colorAt(image, 200, cameraRow.minY() - 0.25),
                         colorAt(image, 200, cameraRow.minY() + 3), 0.05))
      << "a hairline between the rows";
  EXPECT_EQ(cancel->titleLabel()->font().weight, FontWeight::semibold);
  EXPECT_EQ(library->titleLabel()->font().weight, FontWeight::regular);
  // The icon, in the sheet's tint, then the title, from the leading edge.
  const Rect icon = frameIn(*library->imageView());
  const Rect title = frameIn(*library->titleLabel());
  // The icon starts within 30 points of the row's leading edge and ends before the title, which
  // starts within 80 points.
  EXPECT_LT(icon.minX(), libraryRow.minX() + 30);
  EXPECT_LT(icon.maxX(), title.minX());
  EXPECT_LT(title.minX(), libraryRow.minX() + 80);
  // Over 100 pixels darker than 0.2 means the icon's square is filled in the black tint.
  EXPECT_GT(darkPixels(image, icon, 0.2), 100);
  // The sheet's title sits centred above the rows, in grey.
  std::vector<const UIView*> labels;
  collect(
      *sheet->view(),
      [](const UIView& view) {
        const auto* label = dynamic_cast<const UILabel*>(&view);
        return label && label->text() == "Import File";
      },
      labels);
  ASSERT_EQ(labels.size(), 1u);
  const Rect header = frameIn(*labels[0]);
  // 195 is half the 390-point width, so the title is centred.
  EXPECT_NEAR(header.midX(), 195, 0.5);
  EXPECT_LT(header.maxY(), libraryRow.minY());
  // More than 20 pixels darker than 0.7 but none darker than 0.3 means the text is grey, not
  // black.
  EXPECT_GT(darkPixels(image, header, 0.7), 20);
  EXPECT_EQ(darkPixels(image, header, 0.3), 0) << "grey, not black";
}

}  // namespace
}  // namespace tz::testing
