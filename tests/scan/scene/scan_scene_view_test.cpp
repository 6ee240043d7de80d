/*
 * Tests the scan tab as a hosted view in a test window. showScene wires ScanSceneView to a fresh
 * permission centre whose prompter always gives one answer, to a camera over a fake capture
 * device, to recorded alerts and settings openings, to a stub song search and to the disk. Tests
 * then tap through TouchDriver, send frames and photos through the fake device, and advance the
 * main queue's virtual time. They check the declarative graph, snapshot pixels, presented
 * controllers, analytics events and the chats the tab hands out. ScanAccessChangeTest adds
 * settings-page access changes and tab switches; ScanTabWindowTest hosts the tab in a window that
 * checks each drawn frame against a fresh redraw.
 */
#include "scan/scene/scan_scene_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/files/save_failures.h"
#include "app/kit/cross_dissolve_transition.h"
#include "app/permissions/permission_requests.h"
#include "app/resources/asset_symbols.h"
#include "app_fonts.h"
#include "broken_words.h"
#include "dispatch/worker_pool.h"
#include "foundation/diagnostics.h"
#include "media/fake_capture_device.h"
#include "misuse_channel.h"
#include "render/window_host.h"
#include "scan/capture/camera.h"
#include "scan/capture_view/language_change_view.h"
#include "scan/capture_view/scan_capture_view.h"
#include "scan/capture_view/scan_frame_pulse.h"
#include "scan/crop_view/scan_photo_crop_view.h"
#include "scan/picker_view/scan_mode_picker_view.h"
#include "scan/style/scan_colors.h"
#include "scan_screen_fixture.h"
#include "swiftui/hosting_controller.h"
#include "swiftui/inspection.h"
#include "system/file_chooser.h"
#include "uikit/alert_controller.h"
#include "uikit/touch_driver.h"
#include "utils/core/recording_error_tracker.h"

namespace tz::testing {
namespace {

// Builds on ScanScreenTest, which provides window_, folder_, analytics_, settings_, haptics_ and
// the show, settle and snapshot helpers used throughout.
class ScanSceneViewTest : public ScanScreenTest {
 protected:
  // The scan tab over a fake camera, its permission prompts answered `allow`.
  void showScene(bool allow, UserInterfaceStyle style = UserInterfaceStyle::light) {
    // A centre of its own each time: nothing was decided before.
    center_ = std::make_shared<PermissionCenter>(
        folder_ / ("permissions-" + std::to_string(++scenes_) + ".json"),
        std::make_shared<FixedPermissionPrompter>(allow));
    auto services = std::make_shared<ScanSceneServices>();
    // Both are copied now, but the capture factory runs later, when the view asks for it, with the
    // device and analytics as they were at this call. Tests therefore replace device_ before
    // calling showScene.
    const auto analytics = analytics_;
    const auto device = device_;
    services->makeCaptureModel = [this, analytics, device] {
      std::vector<std::shared_ptr<CaptureDevice>> devices;
      // A null device_ gives a camera with no devices, which the tab shows as No camera found.
      if (device) devices.push_back(device);
      // camera_ is assigned only when the view calls this factory. The wait on camera_'s session
      // queue after show relies on that call having happened during show.
      camera_ = std::make_shared<Camera>(CaptureDeviceProvider::constant(devices));
      return ScanCaptureViewModel::make(
          camera_, {UserDefaults::inMemory(), analytics, [] { return Date::fromReferenceDate(9); },
                    [] {
                      return Size{390, 844};
                    }});
    };
    PermissionRequests requests({center_, [analytics] { return analytics; }, [] { return false; }});
    // Access is requested and observed through the per-scene centre. showScene(false) therefore
    // leaves the camera refused, and setStatus on center_ reaches a tab that is shown.
    services->scene = {[requests](std::function<void(bool)> done) {
                         requests.requestCaptureAccess(CaptureMediaType::video, std::move(done));
                       },
                       [requests](std::function<void(bool)> changed) {
                         return requests.observeCaptureAccess(CaptureMediaType::video,
                                                              std::move(changed));
                       }};
    services->picker = ScanModePickerModel::Services::live(settings_, haptics_);
    services->capture.analytics = analytics_;
    // Photo library access is answered at once with photoStatus_, which stays authorized unless a
    // test changes it before showScene.
    services->capture.requestPhotoLibraryAccess = [this](auto done) { done(photoStatus_); };
    // When pickPhoto_ is set it is used; otherwise the picker answers pickedPhoto_ at once, and an
    // empty optional picks nothing.
    services->capture.pickPhoto =
        pickPhoto_ ? pickPhoto_ : [this](auto, auto done) { done(pickedPhoto_); };
    // Alerts from the capture services are only recorded, never presented, so tests read them from
    // alerts_.
    services->capture.presentAlert = [this](std::shared_ptr<UIViewController> alert) {
      alerts_.push_back(alert);
    };
    services->capture.openAppSettings = [this] { ++settingsOpened_; };
    // Presentations go on top of whatever is shown, including a crop screen or a sheet.
    services->capture.topViewController = [this] { return topmost(); };
    services->files = files_;
    services->analytics = analytics_;
    services->topViewController = [this] { return topmost(); };
    services->openAppSettings = [this] { ++settingsOpened_; };
    // Song search through the developer stub: it listens at once and finds
    // the sample song three seconds later.
    services->makeSongSearchModel = makeSongSearchModel_ ? makeSongSearchModel_ : [] {
      SongSearchServices song;
      song.stubEnabled = [] { return true; };
      return SongSearchViewModel::make(song);
    };
    // Microphone access is granted at once and opening settings does nothing, so song search never
    // waits on a prompt.
    services->songSearch.requestMicrophoneAccess = [](auto done) { done(true); };
    services->songSearch.openSettings = [] {};
    // Each match is recorded and shown as a plain text tagged match, so tests can count matches
    // without the real match screen.
    services->makeMatchView = [this](const SongMediaItem& item) {
      matches_.push_back(item);
      return ui::Text(item.title.value_or("")).accessibilityIdentifier("match");
    };
    root_ = std::make_shared<UIHostingController>(
        ui::View(ScanSceneView{[this](const Chat& chat) { chats_.push_back(chat); }, services}));
    // The camera starts on its session queue after show, so that queue is drained before the final
    // settle brings the result to the screen.
    show(root_, style);
    camera_->sessionQueue().waitUntilIdle();
    settle();
  }

  // Follows the presented chain from root_ to its last controller. Returns root_ itself when
  // nothing is presented, and null before any scene.
  std::shared_ptr<UIViewController> topmost() {
    std::shared_ptr<UIViewController> top = root_;
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
  }

  std::shared_ptr<FakeCaptureDevice> device_ = std::make_shared<FakeCaptureDevice>();
  Files files_ = Files::live();
  std::shared_ptr<PermissionCenter> center_;
  std::shared_ptr<Camera> camera_;
  std::shared_ptr<UIHostingController> root_;
  PermissionStatus photoStatus_ = PermissionStatus::authorized;
  std::optional<Image> pickedPhoto_;
  // Replaces the picker that answers pickedPhoto_ at once.
  ScanCaptureServices::PickPhoto pickPhoto_;
  int settingsOpened_ = 0;
  std::vector<Chat> chats_;
  std::vector<std::shared_ptr<UIViewController>> alerts_;
  // Numbers the permission files of successive showScene calls.
  int scenes_ = 0;

  std::vector<SongMediaItem> matches_;
  // Replaces the song engine of the developer stub.
  std::function<std::shared_ptr<SongSearchViewModel>()> makeSongSearchModel_;
};

// The window point at the middle of a declarative node of a hosting controller
// that fills the window.
Point middleOf(UIHostingController& controller, const std::string& identifier) {
  // A missing node throws, so the test fails here instead of tapping some arbitrary point.
  const ui::Node* node = ui::findIdentifier(controller.graph(), identifier);
  if (!node) throw std::runtime_error("no node " + identifier);
  return node->frame.center();
}

// How many pixels inside a rectangle (points) are near `color`.
int pixelsNear(const Image& image, const Rect& rect, const Color& color, double tolerance = 0.08) {
  // Samples every half point in both directions, from minX/minY up to but not including maxX/maxY.
  // A 10 x 10 point rect gives 20 x 20 = 400 samples, and every threshold below is a count of
  // these samples.
  int count = 0;
  for (double y = rect.minY(); y < rect.maxY(); y += 0.5) {
    for (double x = rect.minX(); x < rect.maxX(); x += 0.5) {
      if (colorNear(colorAt(image, x, y), color, tolerance)) ++count;
    }
  }
  return count;
}

Color resolvedIn(const Color& color, UserInterfaceStyle style) { return color.resolved(style); }

// Every screen of the tab in both appearances, checked by their pixels and
// kept for looking at ($TEZMO_SNAPSHOT_DIR).
TEST_F(ScanSceneViewTest, SnapshotsOfEveryScreenInLightAndDark) {
  // The mid gray the device sends; it shows unchanged only where the overlay leaves the picture
  // clear.
  const Color gray(128 / 255.0, 128 / 255.0, 128 / 255.0);
  for (const auto style : {UserInterfaceStyle::light, UserInterfaceStyle::dark}) {
    const std::string suffix = style == UserInterfaceStyle::dark ? "_dark.png" : "_light.png";
    const Color background = resolvedIn(AssetSymbols::backgroundPrimary().color(), style);
    const Color accent = resolvedIn(AssetSymbols::accentBlue().color(), style);
    // chats_ survives TearDown and SetUp, which do not rebuild the fixture's members, so it is
    // emptied for each style.
    chats_.clear();
    showScene(true, style);
    TouchDriver touches(window_);
    // A uniform gray picture, so any pixel that is not gray has been dimmed or drawn over.
    device_->sendFrame(uniformPhoto(300, 400, {128, 128, 128, 255}));
    settle();

    // The homework overlay: the scan frame's window is clear, the rest dimmed.
    Image image = snapshot("scan_overlay_homework" + suffix);
    // (195, 347) is the frame's centre on the 390 x 844 screen, 75 points above the middle; (195,
    // 150) lies above the frame.
    EXPECT_TRUE(colorNear(colorAt(image, 195, 347), gray, 0.02)) << "inside the frame";
    EXPECT_FALSE(colorNear(colorAt(image, 195, 150), gray, 0.05)) << "dimmed outside";
    const Rect title = ui::findIdentifier(root_->graph(), "capture-title")->frame;
    EXPECT_GT(pixelsNear(image, title, Color::white(), 0.1), 60) << "white title";
    const Rect import = ui::findIdentifier(root_->graph(), "import-button")->frame;
    EXPECT_GT(pixelsNear(image, import, Color::white(), 0.1), 40) << "import icon";
    EXPECT_EQ(ui::findIdentifier(root_->graph(), "torch-button"), nullptr) << "no torch";

    // The translator overlay names the language in the accent blue.
    auto picker = std::dynamic_pointer_cast<ScanModePickerView>(
        touches.findByIdentifier("scan-mode-picker-view"));
    touches.tap(picker->buttons().at(ScanMode::translator));
    MainQueue::shared().advance(1);
    settle();
    image = snapshot("scan_overlay_translator" + suffix);
    const Rect language = ui::findIdentifier(root_->graph(), "language-button")->frame;
    EXPECT_GT(pixelsNear(image, language, accent, 0.12), 20) << "language in accent blue";

    // The language sheet over the lower half.
    touches.tap(middleOf(*root_, "language-button"));
    MainQueue::shared().advance(1);
    settle();
    image = snapshot("scan_language_sheet" + suffix);
    EXPECT_TRUE(colorNear(colorAt(image, 120, 820), background, 0.03)) << "sheet background";
    EXPECT_FALSE(colorNear(colorAt(image, 120, 200), background, 0.03)) << "tab above it";
    // The sheet is dismissed without animation so the crop step starts with nothing presented.
    auto sheet = root_->presentedViewController();
    ASSERT_NE(sheet, nullptr);
    sheet->dismiss(false);
    settle();

    // The crop screen over a photo.
    touches.tap(picker->buttons().at(ScanMode::translator));
    // The 390 x 844 photo matches the screen and its top-left quarter is red. So (100, 300) shows
    // red inside the frame, and (100, 150), still in the red quarter, is dimmed above the frame.
    device_->deliverPhoto({quarteredPhoto(390, 844).pngData(), std::nullopt});
    settle();
    auto crop = std::dynamic_pointer_cast<UIHostingController>(root_->presentedViewController());
    ASSERT_NE(crop, nullptr);
    image = snapshot("scan_crop" + suffix);
    EXPECT_TRUE(colorNear(colorAt(image, 100, 300), Color(1, 0, 0), 0.02)) << "inside the frame";
    EXPECT_FALSE(colorNear(colorAt(image, 100, 150), Color(1, 0, 0), 0.1)) << "dimmed outside";
    const Rect done = ui::findIdentifier(crop->graph(), "crop-done")->frame;
    // At four samples per square point, 500 samples means at least 125 square points of accent
    // inside the button.
    EXPECT_GT(pixelsNear(image, done, accent, 0.1), 500) << "blue Done";
    const Rect retake = ui::findIdentifier(crop->graph(), "crop-retake")->frame;
    EXPECT_GT(pixelsNear(image, retake, resolvedIn(systemRedColor(), style), 0.1), 500)
        << "red Retake";
    // Retake closes the crop screen before the fixture is reset.
    touches.tap(middleOf(*crop, "crop-retake"));
    settle();
    // TearDown then SetUp resets the fixture between styles within one test object, so the next
    // style starts from a fixture that is set up again.
    TearDown();
    SetUp();
  }
  // The refused face in both styles: showScene(false) makes the prompt refuse.
  for (const auto style : {UserInterfaceStyle::light, UserInterfaceStyle::dark}) {
    const std::string suffix = style == UserInterfaceStyle::dark ? "_dark.png" : "_light.png";
    showScene(false, style);
    const Image image = snapshot("scan_no_access" + suffix);
    const Color background = resolvedIn(AssetSymbols::backgroundPrimary().color(), style);
    EXPECT_TRUE(colorNear(colorAt(image, 20, 20), background, 0.02));
    const Rect title = ui::findText(root_->graph(), "No Access")->frame;
    // A 40 x 40 square centred over the title, its top 70 points above the title's top, where the
    // pink icon is expected. 200 samples is 50 square points.
    const Rect icon(title.midX() - 20, title.minY() - 70, 40, 40);
    EXPECT_GT(pixelsNear(image, icon, resolvedIn(systemPinkColor(), style), 0.1), 200)
        << "pink icon";
    TearDown();
    SetUp();
  }
}

TEST_F(ScanSceneViewTest, AHomeworkPhotoIsCroppedAndBecomesAChatWithItsPrompt) {
  showScene(true);
  ASSERT_TRUE(camera_->session()->isRunning());
  TouchDriver touches(window_);
  auto picker = std::dynamic_pointer_cast<ScanModePickerView>(
      touches.findByIdentifier("scan-mode-picker-view"));
  ASSERT_NE(picker, nullptr);
  touches.tap(picker->buttons().at(ScanMode::homework));
  ASSERT_EQ(device_->pendingPhotoCount(), 1u);
  // 1170 x 2532 has the screen's aspect ratio: the capture keeps it whole.
  device_->deliverPhoto({quarteredPhoto(1170, 2532).pngData(), std::nullopt});
  settle();

  auto crop = std::dynamic_pointer_cast<UIHostingController>(root_->presentedViewController());
  ASSERT_NE(crop, nullptr) << "the crop screen is presented";
  EXPECT_EQ(crop->modalPresentationStyle, UIModalPresentationStyle::fullScreen);
  // An editor filling 0, 0, 390, 844 means the photo's 1170 pixel width maps to 390 points, three
  // pixels to a point.
  const ui::Node* editor = ui::findIdentifier(crop->graph(), "crop-editor");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->frame, Rect(0, 0, 390, 844)) << "the photo fills the screen";

  touches.tap(middleOf(*crop, "crop-done"));
  settle();
  EXPECT_EQ(root_->presentedViewController(), nullptr) << "Done closes the screen";
  ASSERT_EQ(chats_.size(), 1u);
  const Chat& chat = chats_[0];
  EXPECT_EQ(chat.meta.source.scanMode(), ScanMode::homework);
  ASSERT_EQ(chat.messages.size(), 1u);
  const Message& message = chat.messages[0];
  EXPECT_EQ(message.text, "Solve this step-by-step");
  EXPECT_EQ(message.context, "%@.\nWrite math expressions in LaTex.");
  ASSERT_TRUE(message.image.has_value());
  // The frame is 250 x 200 points, 75 above the middle: 750 x 600 pixels of
  // the photo from (210, 741), across the middle of all four quarters.
  const Image cut = Image::decode(
      FileManager::readData(rootPath(Directory::documents) / message.image->path.file));
  // At 3 pixels per point, 250 x 200 points is 750 x 600 pixels. The frame's left edge is (390 -
  // 250) / 2 = 70 points = 210 px, and its top is 422 - 75 - 100 = 247 points = 741 px. The
  // photo's middle row, 1266, lies 1266 - 741 = 525 rows into the cut.
  ASSERT_EQ(cut.pixelWidth(), 750);
  ASSERT_EQ(cut.pixelHeight(), 600);
  // Two pixels in from each corner the cut shows red, green, yellow and blue, so it straddles both
  // of the photo's middle lines.
  EXPECT_TRUE(colorNear(cut.bitmap()->color(2, 2), Color(1, 0, 0)));
  EXPECT_TRUE(colorNear(cut.bitmap()->color(747, 2), Color(0, 200 / 255.0, 0)));
  EXPECT_TRUE(colorNear(cut.bitmap()->color(2, 597), Color(1, 220 / 255.0, 0)));
  EXPECT_TRUE(colorNear(cut.bitmap()->color(747, 597), Color(0, 0, 1)));
  EXPECT_TRUE(colorNear(cut.bitmap()->color(374, 525), Color(1, 220 / 255.0, 0)))
      << "the middle line of the photo lies 525 pixels down";
  const auto names = eventNames(*analytics_);
  EXPECT_NE(std::find(names.begin(), names.end(), "Scan Image Cropped"), names.end());
}

// A disk that refuses the cropped photo, after another save already failed
// (that failure's alert shown and gone): every Done shows over the crop
// screen why the photo could not be attached and that it stays; once the
// disk takes it, Done goes on to the chat.
TEST_F(ScanSceneViewTest, ACropTheDiskRefusesIsReportedAtEveryDone) {
  // Writes throw while refusing holds a nonzero errno and go through when it is zero. The shared
  // atomic lets the test change the answer between taps without rebuilding the files.
  auto failures = SaveFailures::make();
  auto refusing = std::make_shared<std::atomic<int>>(ENOSPC);
  Files disk = Files::live();
  // The original writer is copied into the lambda before writeData is replaced, so the wrapper
  // calls that writer rather than itself.
  disk.writeData = [write = disk.writeData, refusing](const Data& data,
                                                      const URLRepresantable& target) {
    if (const int code = *refusing) {
      throw Error::described(FileManager::kErrorDomain, code, "Couldn’t write the file.");
    }
    write(data, target);
  };
  // showScene reads files_, so the guarded disk must be in place before it runs.
  files_ = failures->guarded(disk);
  // A failed write of the chat metas, before the tab exists, leaves one failure owed; the next
  // line checks for it.
  EXPECT_THROW(files_.writeData(dataFromString("[]"), FilePath::chatMetas()), Error);
  settle();
  ASSERT_TRUE(failures->report().value()) << "the earlier failure is owed";

  showScene(true);
  TouchDriver touches(window_);
  auto picker = std::dynamic_pointer_cast<ScanModePickerView>(
      touches.findByIdentifier("scan-mode-picker-view"));
  ASSERT_NE(picker, nullptr);
  touches.tap(picker->buttons().at(ScanMode::homework));
  device_->deliverPhoto({quarteredPhoto(390, 844).pngData(), std::nullopt});
  settle();
  auto crop = std::dynamic_pointer_cast<UIHostingController>(root_->presentedViewController());
  ASSERT_NE(crop, nullptr);
  const Image cropping = snapshot("scan_crop_refused_before.png");

  // The middle of the screen, where the alert is drawn. More than 1000 changed points there,
  // compared with the snapshot taken before Done, shows the alert drawn over the crop screen.
  const Rect middle(60, 340, 270, 160);
  for (int code : {ENOSPC, EROFS}) {
    *refusing = code;
    touches.tap(middleOf(*crop, "crop-done"));
    settle();
    auto alert = std::dynamic_pointer_cast<UIAlertController>(crop->presentedViewController());
    ASSERT_NE(alert, nullptr) << "Done with error " << code << " shows why";
    EXPECT_EQ(alert->message(),
              std::string("The photo could not be attached: ") +
                  (code == ENOSPC ? "No space left on the disk" : "The disk is read-only") +
                  ".\nThe photo stays here: press Done again once the disk can take it.");
    MainQueue::shared().advance(1);  // the alert's entrance
    settle();
    EXPECT_GT(pointsChanged(cropping, snapshot("scan_crop_refused.png"), middle), 1000)
        << "the alert is drawn over the crop screen";
    // OK dismisses only the alert; the crop screen and its photo stay for the next Done.
    ASSERT_TRUE(alert->tapAction("OK"));
    MainQueue::shared().advance(1);
    settle();
    EXPECT_EQ(root_->presentedViewController(), crop) << "the crop screen stays";
    EXPECT_EQ(crop->presentedViewController(), nullptr);
  }
  // Nothing was attached: there is no chat and no attachment file was written.
  EXPECT_TRUE(chats_.empty());
  EXPECT_FALSE(FileManager::fileExists(rootPath(Directory::documents) / "attachment"));

  *refusing = 0;
  // With writes allowed again, the same crop screen's Done goes through to a chat.
  touches.tap(middleOf(*crop, "crop-done"));
  settle();
  EXPECT_EQ(root_->presentedViewController(), nullptr);
  ASSERT_EQ(chats_.size(), 1u);
}

TEST_F(ScanSceneViewTest, RetakeClosesTheCropScreenWithoutAChat) {
  showScene(true);
  TouchDriver touches(window_);
  auto picker = std::dynamic_pointer_cast<ScanModePickerView>(
      touches.findByIdentifier("scan-mode-picker-view"));
  ASSERT_NE(picker, nullptr);
  touches.tap(picker->buttons().at(ScanMode::homework));
  device_->deliverPhoto({quarteredPhoto(390, 844).pngData(), std::nullopt});
  settle();
  auto crop = std::dynamic_pointer_cast<UIHostingController>(root_->presentedViewController());
  ASSERT_NE(crop, nullptr);
  touches.tap(middleOf(*crop, "crop-retake"));
  settle();
  EXPECT_EQ(root_->presentedViewController(), nullptr);
  EXPECT_TRUE(chats_.empty());
}

TEST_F(ScanSceneViewTest, TheTranslatorAsksInTheLanguageChosenInTheSheet) {
  showScene(true);
  TouchDriver touches(window_);
  auto picker = std::dynamic_pointer_cast<ScanModePickerView>(
      touches.findByIdentifier("scan-mode-picker-view"));
  ASSERT_NE(picker, nullptr);
  touches.tap(picker->buttons().at(ScanMode::translator));
  settle();
  ASSERT_EQ(picker->selection(), ScanMode::translator);
  auto& graph = root_->graph();
  // With no stored language, the button reads English.
  ASSERT_NE(ui::findText(graph, "English"), nullptr) << "nothing stored: English";

  touches.tap(middleOf(*root_, "language-button"));
  MainQueue::shared().advance(1);
  settle();
  auto sheet = std::dynamic_pointer_cast<UIHostingController>(root_->presentedViewController());
  ASSERT_NE(sheet, nullptr) << "the sheet is open";
  EXPECT_EQ(sheet->modalPresentationStyle, UIModalPresentationStyle::pageSheet);
  auto& list = sheet->graph();
  ASSERT_NE(ui::findText(list, "Language"), nullptr);
  // German lies below the half-height sheet: scroll the list up to it.
  ScrollWheelEvent wheel;
  // The event is aimed at (195, 700), inside the half-height sheet, so it scrolls the list and not
  // the tab.
  wheel.location = {195, 700};
  wheel.dy = 500;
  wheel.precise = true;
  window_->sendScrollWheel(wheel);
  MainQueue::shared().advance(1);
  settle();
  // Converted from the sheet's view coordinates to the window's, where the touch driver taps; a y
  // below 844 means the row is on screen.
  const Point german =
      sheet->view()->convertPointTo(middleOf(*sheet, "language-de_DE"), window_.get());
  ASSERT_LT(german.y, 844) << "scrolled into view";
  touches.tap(german);
  settle();
  EXPECT_EQ(root_->presentedViewController(), sheet) << "the sheet stays open";
  touches.tap(sheet->view()->convertPointTo(middleOf(*sheet, "language-close"), window_.get()));
  MainQueue::shared().advance(1);
  settle();
  EXPECT_EQ(root_->presentedViewController(), nullptr) << "closed";
  // graph belongs to the root and is read after the sheet closed, so it carries the button's new
  // text.
  EXPECT_NE(ui::findText(graph, "German"), nullptr) << "the button names the new language";

  // Tapping the already selected translator button takes the photo, and the chat's prompt names
  // the language chosen in the sheet.
  touches.tap(picker->buttons().at(ScanMode::translator));
  device_->deliverPhoto({quarteredPhoto(390, 844).pngData(), std::nullopt});
  settle();
  auto crop = std::dynamic_pointer_cast<UIHostingController>(root_->presentedViewController());
  ASSERT_NE(crop, nullptr);
  touches.tap(middleOf(*crop, "crop-done"));
  settle();
  ASSERT_EQ(chats_.size(), 1u);
  EXPECT_EQ(chats_[0].messages[0].text, "Translate text in the photo to German");
  EXPECT_EQ(chats_[0].meta.source.scanMode(), ScanMode::translator);
}

TEST_F(ScanSceneViewTest, AnImportedPhotoIsCroppedFromAFrameInItsMiddle) {
  // An 800 x 600 photo is scaled to the 390-point width: 600 × 390 / 800 = 292.5 points high,
  // centred with (844 - 292.5) / 2 = 275.75 points above it.
  pickedPhoto_ = quarteredPhoto(800, 600);
  showScene(true);
  TouchDriver touches(window_);
  touches.tap(middleOf(*root_, "import-button"));
  settle();
  auto crop = std::dynamic_pointer_cast<UIHostingController>(root_->presentedViewController());
  ASSERT_NE(crop, nullptr);
  const ui::Node* editor = ui::findIdentifier(crop->graph(), "crop-editor");
  ASSERT_NE(editor, nullptr);
  EXPECT_NEAR(editor->frame.minX(), 0, 1e-6);
  EXPECT_NEAR(editor->frame.minY(), 275.75, 1e-6) << "letterboxed, centred";
  EXPECT_NEAR(editor->frame.width(), 390, 1e-6);
  EXPECT_NEAR(editor->frame.height(), 292.5, 1e-6);
  touches.tap(middleOf(*crop, "crop-done"));
  settle();
  ASSERT_EQ(chats_.size(), 1u);
  const Image cut = Image::decode(FileManager::readData(rootPath(Directory::documents) /
                                                        chats_[0].messages[0].image->path.file));
  // The frame (70, 46.25, 250, 200) of 390 points over 800 pixels.
  // (the cut takes every pixel the frame touches).
  EXPECT_NEAR(cut.pixelWidth(), 250 * 800 / 390.0, 2);
  EXPECT_NEAR(cut.pixelHeight(), 200 * 800 / 390.0, 2);
  const auto names = eventNames(*analytics_);
  EXPECT_NE(std::find(names.begin(), names.end(), "Scan Image Imported"), names.end());
}

// The picked file is read on the worker pool: the main queue runs on (time
// passes, the screen updates) while the read is held, a spinner shows only
// once it has lasted 0.3 s, and it goes when the photo arrives (or the
// file turns out unreadable).
TEST_F(ScanSceneViewTest, APickedPhotoIsReadOffTheMainQueueBehindADelayedSpinner) {
  // Records soft assertions for the whole test; the unreadable file must raise exactly one across
  // both runs.
  ScopedRecordingTracker softAssertions;
  for (const bool readable : {true, false}) {
    SCOPED_TRACE(readable ? "readable" : "unreadable");
    auto chooser = std::make_shared<ScriptedFileChooser>();
    // The chooser answers with this path. The read below never opens it and builds its image in
    // memory, so the file need not exist.
    const std::filesystem::path file = folder_.path() / "picked.jpg";
    chooser->enqueueAnswer(file);
    // release holds the read while it runs off the main queue, and started reports the path as
    // soon as the read begins.
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::promise<std::filesystem::path> started;
    std::atomic<bool> readOnMain{false};
    pickPhoto_ = ScanCaptureServices::photoPicker(
        [chooser] { return chooser; },
        [&started, &readOnMain, released, readable](const std::filesystem::path& path) {
          readOnMain = MainQueue::shared().isCurrent();
          started.set_value(path);
          if (!readOnMain) released.wait();  // held on the main queue it would never end
          if (!readable) throw std::runtime_error("not an image");
          return quarteredPhoto(800, 600);
        });
    showScene(true);
    const auto spinner = [&] { return ui::findIdentifier(root_->graph(), "import-progress"); };
    TouchDriver touches(window_);
    touches.tap(middleOf(*root_, "import-button"));
    settle();
    ASSERT_EQ(chooser->requests().size(), 1u);
    EXPECT_EQ(chooser->requests()[0].kind, FileChooserKind::images);
    // get() blocks the test until the read has begun. Because the read then waits on release, this
    // can only return if the read runs on another thread while the main queue stays free.
    EXPECT_EQ(started.get_future().get(), file) << "the read runs while the main queue is free";
    EXPECT_FALSE(readOnMain);

    // 0.25 s into the held read is below the 0.3 s threshold, so no spinner. After a further 0.1 s
    // it shows, centred on 195, the middle of 390.
    MainQueue::shared().advance(0.25);
    settle();
    EXPECT_EQ(spinner(), nullptr) << "no flash for a short wait";
    MainQueue::shared().advance(0.1);
    settle();
    settle();  // the rebuild posted by the timer is laid out on the next pass
    ASSERT_NE(spinner(), nullptr);
    EXPECT_NEAR(spinner()->frame.midX(), 195, 1);
    EXPECT_EQ(root_->presentedViewController(), nullptr) << "no crop screen yet";

    // The read finishes and the pool is waited on, then the queues are settled twice, as for the
    // spinner's appearance.
    release.set_value();
    WorkerPool::shared().waitUntilIdle();
    settle();
    settle();
    EXPECT_EQ(spinner(), nullptr);
    // A readable file opens the crop screen, while an unreadable one only removes the spinner. The
    // crop screen is dismissed so the next run starts with nothing presented.
    const bool cropShown = root_->presentedViewController() != nullptr;
    EXPECT_EQ(cropShown, readable);
    if (cropShown) {
      root_->dismiss(false);
      settle();
    }
  }
  ASSERT_EQ(softAssertions.errors().size(), 1u) << "the unreadable file, once";
}

TEST_F(ScanSceneViewTest, RefusedPhotosShowTheNoAccessAlertWhoseSettingsOpensSettings) {
  photoStatus_ = PermissionStatus::denied;
  showScene(true);
  TouchDriver touches(window_);
  for (int press = 1; press <= 2; ++press) {
    touches.tap(middleOf(*root_, "import-button"));
    settle();
    ASSERT_EQ(alerts_.size(), static_cast<std::size_t>(press)) << "every press";
  }
  auto alert = std::dynamic_pointer_cast<UIAlertController>(alerts_.back());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title, "No Access");
  EXPECT_EQ(alert->message(), "Please Allow Access to Photos");
  // The handler is called directly, as a tap on Settings would call it, because alerts_ holds
  // controllers that were never presented.
  for (const auto& action : alert->actions()) {
    if (action->title() == "Settings" && action->handler()) action->handler()(*action);
  }
  EXPECT_EQ(settingsOpened_, 1);
  EXPECT_EQ(root_->presentedViewController(), nullptr) << "no picker, no crop";
}

TEST_F(ScanSceneViewTest, DeniedCameraShowsTheNoAccessFaceWhoseButtonOpensSettings) {
  // The fixed prompter refuses, so the tab shows the no-access face in place of the picker.
  showScene(false);
  EXPECT_FALSE(camera_->session()->isRunning());
  auto& graph = root_->graph();
  ASSERT_NE(ui::findText(graph, "No Access"), nullptr);
  EXPECT_NE(ui::findText(graph, "Please allow access to Camera"), nullptr);
  EXPECT_EQ(ui::findIdentifier(graph, "scan-mode-picker"), nullptr) << "no picker";
  TouchDriver touches(window_);
  touches.tap(ui::findText(graph, "SETTINGS")->frame.center());
  EXPECT_EQ(settingsOpened_, 1);
}

// Camera access changed on the settings page while the tab stays shown.
class ScanAccessChangeTest : public ScanSceneViewTest {
 protected:
  // Set as the settings page would set it. The queues are settled, the session queue is drained
  // for the camera's stop or start, and they are settled again so the screen follows.
  void setCameraAccess(bool granted) {
    center_->setStatus(PermissionKind::camera,
                       granted ? PermissionStatus::authorized : PermissionStatus::denied);
    settle();
    camera_->sessionQueue().waitUntilIdle();
    settle();
  }
  // Another tab is shown, then the scan tab again.
  void leaveAndComeBack() {
    // Swapping the window's root controller away and back makes the tab disappear and then appear.
    window_->setRootViewController(std::make_shared<UIViewController>());
    settle();
    window_->setRootViewController(root_);
    settle();
    camera_->sessionQueue().waitUntilIdle();
    settle();
  }
  // Looked up afresh on each call because the picker is built again when access returns; returns
  // null while the no-access face replaces it.
  std::shared_ptr<ScanModePickerView> picker() {
    return std::dynamic_pointer_cast<ScanModePickerView>(
        TouchDriver(window_).findByIdentifier("scan-mode-picker-view"));
  }
};

TEST_F(ScanAccessChangeTest, TakenAwayTheCameraStopsAtOnceAndGivenBackItReturns) {
  showScene(true);
  device_->sendFrame(uniformPhoto(300, 400, {128, 128, 128, 255}));
  settle();
  ASSERT_TRUE(device_->isStreaming());
  const Color gray(128 / 255.0, 128 / 255.0, 128 / 255.0);
  // (195, 347), the frame's centre, shows the camera's gray before access changes.
  ASSERT_TRUE(colorNear(colorAt(snapshot("scan_access_before.png"), 195, 347), gray, 0.02));

  setCameraAccess(false);
  EXPECT_FALSE(device_->isStreaming()) << "the picture stops";
  EXPECT_FALSE(camera_->session()->isRunning());
  ASSERT_NE(ui::findText(root_->graph(), "No Access"), nullptr) << "at once, on the same tab";
  EXPECT_EQ(picker(), nullptr) << "no mode button to press";
  Image image = snapshot("scan_access_taken_away.png");
  EXPECT_FALSE(colorNear(colorAt(image, 195, 347), gray, 0.1)) << "no camera picture";
  // The corner shows the plain background of the no-access face.
  EXPECT_TRUE(colorNear(
      colorAt(image, 20, 20),
      AssetSymbols::backgroundPrimary().color().resolved(UserInterfaceStyle::light), 0.02));

  setCameraAccess(true);
  EXPECT_TRUE(device_->isStreaming()) << "the camera is back on the same tab";
  EXPECT_EQ(ui::findText(root_->graph(), "No Access"), nullptr);
  // A new frame is needed before the picture shows again after the restart.
  device_->sendFrame(uniformPhoto(300, 400, {128, 128, 128, 255}));
  settle();
  image = snapshot("scan_access_given_back.png");
  EXPECT_TRUE(colorNear(colorAt(image, 195, 347), gray, 0.02)) << "the picture again";
  auto shown = picker();
  ASSERT_NE(shown, nullptr);
  TouchDriver(window_).tap(shown->buttons().at(ScanMode::homework));
  EXPECT_EQ(device_->pendingPhotoCount(), 1u) << "the mode button takes a photo again";
}

// The picker built again when access returns keeps the mode that was
// chosen: the carousel, the title and the chat agree.
TEST_F(ScanAccessChangeTest, ThePickerKeepsTheChosenModeWhenAccessReturns) {
  showScene(true);
  TouchDriver touches(window_);
  // One button along at a time: the next one sits beside the ring.
  for (const ScanMode mode :
       {ScanMode::translator, ScanMode::objectDetector, ScanMode::plantDetector}) {
    touches.tap(picker()->buttons().at(mode));
    MainQueue::shared().advance(1);
    settle();
  }
  ASSERT_EQ(picker()->selection(), ScanMode::plantDetector);

  // Off, away and back, on, away and back: the picker is built again.
  setCameraAccess(false);
  leaveAndComeBack();
  setCameraAccess(true);
  leaveAndComeBack();
  MainQueue::shared().advance(1);
  settle();
  auto shown = picker();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->selection(), ScanMode::plantDetector);
  const auto& plant = shown->buttons().at(ScanMode::plantDetector);
  // Converted to window coordinates; 195 is the middle of the 390-point window, where the ring
  // sits.
  const Rect centred = plant->convertRectTo(plant->bounds(), window_.get());
  EXPECT_NEAR(centred.midX(), 195, 0.5) << "the plant button under the ring";
  // The rebuilt buttons look as after a fresh selection: plant selected, homework normal.
  EXPECT_EQ(plant->look(),
            scanModeButtonLook(ScanMode::plantDetector, ScanModeState::selected, false));
  EXPECT_EQ(shown->buttons().at(ScanMode::homework)->look(),
            scanModeButtonLook(ScanMode::homework, ScanModeState::normal, false));
  EXPECT_NE(ui::findText(root_->graph(), "Identify Plant"), nullptr);

  // The ring's button takes the photo; its chat asks about the plant.
  touches.tap(centred.center());
  ASSERT_EQ(device_->pendingPhotoCount(), 1u);
  device_->deliverPhoto({quarteredPhoto(1170, 2532).pngData(), std::nullopt});
  settle();
  auto crop = std::dynamic_pointer_cast<UIHostingController>(root_->presentedViewController());
  ASSERT_NE(crop, nullptr);
  touches.tap(middleOf(*crop, "crop-done"));
  settle();
  ASSERT_EQ(chats_.size(), 1u);
  EXPECT_EQ(chats_[0].meta.source.scanMode(), ScanMode::plantDetector);
  EXPECT_EQ(chats_[0].messages.at(0).text, "What plant is it?");
  // Exactly one Scan Vantle event carries the plant mode; choosing the modes and rebuilding the
  // picker leave no other.
  std::vector<std::string> logged;
  for (const auto& event : analytics_->events()) {
    if (event.asPlain() && event.asPlain()->name == "Scan Vantle") {
      logged.push_back(event.asPlain()->params.at("Mode"));
    }
  }
  EXPECT_EQ(logged, std::vector<std::string>{std::string(rawValue(ScanMode::plantDetector))});
}

// A window too short for the frame's usual place (390 x 420 under the tab
// bar): the frame keeps to the room above the mode's title and the picker.
TEST_F(ScanSceneViewTest, InAShortWindowTheScanFrameStaysAboveTheTitleAndThePicker) {
  showScene(true);
  // 60 points at the bottom, as the tab bar takes, in a 390 x 420 window, which leaves little
  // height for the frame, title and picker.
  root_->setAdditionalSafeAreaInsets({0, 0, 60, 0});  // the home scene's tab bar
  window_->setFrame(Rect(0, 0, 390, 420));
  device_->sendFrame(uniformPhoto(300, 400, {128, 128, 128, 255}));
  settle();
  const Image image = snapshot("scan_overlay_390x420_light.png");
  ASSERT_EQ(image.size(), (Size{390, 420}));
  const Rect title = ui::findIdentifier(root_->graph(), "capture-title")->frame;
  const Rect picker = ui::findIdentifier(root_->graph(), "scan-mode-picker")->frame;
  ASSERT_LT(title.maxY(), picker.minY() + 1);
  // The camera's picture shows undimmed inside the frame only (a few edge
  // pixels of the buttons and the title pass for its grey).
  const Color gray(128 / 255.0, 128 / 255.0, 128 / 255.0);
  // The share of half-point samples in rows top to bottom that keep the camera's gray. Samples are
  // 390 × 2 across times the row height × 2 down; rows 0 to 47 give 780 × 94 = 73,320 samples.
  auto undimmedShare = [&](double top, double bottom) {
    const double samples = 390 * 2 * (bottom - top) * 2;
    return pixelsNear(image, Rect(0, top, 390, bottom - top), gray, 0.01) / samples;
  };
  // The top 47 points are the status bar, the same top inset the other tests give.
  EXPECT_GT(undimmedShare(47, title.minY()), 0.1) << "the frame's window above the title";
  EXPECT_LT(undimmedShare(title.minY(), title.maxY()), 0.01) << "the title's row";
  EXPECT_LT(undimmedShare(picker.minY(), picker.maxY()), 0.01) << "the picker";
  EXPECT_LT(undimmedShare(0, 47), 0.01) << "under the status bar";
}

TEST_F(ScanSceneViewTest, SongSearchListensUntilAMatchFadesTheMatchScreenIn) {
  showScene(true);
  TouchDriver touches(window_);
  auto picker = std::dynamic_pointer_cast<ScanModePickerView>(
      touches.findByIdentifier("scan-mode-picker-view"));
  ASSERT_NE(picker, nullptr);
  touches.tap(picker->buttons().at(ScanMode::songSearch));
  MainQueue::shared().advance(1);
  settle();
  ASSERT_EQ(picker->selection(), ScanMode::songSearch);
  // Song search hides the photo overlay and covers the picture, so the red top-left quarter no
  // longer reads as red even with loose tolerance.
  EXPECT_EQ(ui::findIdentifier(root_->graph(), "capture-title"), nullptr) << "no photo overlay";
  device_->sendFrame(quarteredPhoto(390, 844));
  settle();
  Image image = snapshot("scan_song_mode_light.png");
  EXPECT_FALSE(colorNear(colorAt(image, 60, 100), Color(1, 0, 0), 0.3)) << "covered picture";

  // A first press listens: the picker turns active; a second stops.
  touches.tap(picker->buttons().at(ScanMode::songSearch));
  settle();
  EXPECT_TRUE(picker->selectionActive());
  EXPECT_EQ(picker->buttons().at(ScanMode::songSearch)->look().icon, scanModeStopIcon());
  touches.tap(picker->buttons().at(ScanMode::songSearch));
  settle();
  EXPECT_FALSE(picker->selectionActive());

  // Listening again until the stub's match: listening stops and the match
  // screen fades in over a quarter of a second.
  touches.tap(picker->buttons().at(ScanMode::songSearch));
  settle();
  ASSERT_TRUE(picker->selectionActive());
  // The stub matches three seconds after listening starts, and 3.5 s is past that.
  MainQueue::shared().advance(3.5);
  settle();
  ASSERT_EQ(matches_.size(), 1u);
  EXPECT_FALSE(picker->selectionActive()) << "listening stopped";
  auto match = root_->presentedViewController();
  ASSERT_NE(match, nullptr);
  // The match screen is presented with a cross-dissolve delegate; its 0.25 s duration is the fade.
  auto fade = std::dynamic_pointer_cast<CrossDissolveTransitioningDelegate>(
      match->transitioningDelegate.lock());
  ASSERT_NE(fade, nullptr);
  EXPECT_DOUBLE_EQ(fade->duration, 0.25);
}

// With no song in the catalogue the press explains, over the tab, how songs
// are added, and nothing listens: the button keeps its microphone.
TEST_F(ScanSceneViewTest, AnEmptyCatalogueExplainsThePressAndStartsNothing) {
  // Counts catalogue queries. Each query answers zero on a later main-queue pass, not inside the
  // call.
  int counts = 0;
  makeSongSearchModel_ = [this, &counts] {
    SongSearchServices song;
    song.stubEnabled = [] { return false; };
    song.countCatalogueSongs = [&counts](std::function<void(std::optional<std::size_t>)> answer) {
      ++counts;
      MainQueue::shared().async([answer] { answer(0); });
    };
    // Alerts go on top of whatever is presented at the time.
    song.presentAlert = [this](std::shared_ptr<UIAlertController> alert) {
      topmost()->present(alert, false);
    };
    return SongSearchViewModel::make(song);
  };
  showScene(true);
  TouchDriver touches(window_);
  auto picker = std::dynamic_pointer_cast<ScanModePickerView>(
      touches.findByIdentifier("scan-mode-picker-view"));
  ASSERT_NE(picker, nullptr);
  touches.tap(picker->buttons().at(ScanMode::songSearch));
  MainQueue::shared().advance(1);
  settle();
  ASSERT_EQ(picker->selection(), ScanMode::songSearch);
  ASSERT_NE(ui::findText(root_->graph(), "No songs to search yet"), nullptr);
  // The idle icon is kept so the check after the press can show the button left it unchanged.
  const ScanModeIcon idleIcon = picker->buttons().at(ScanMode::songSearch)->look().icon;

  touches.tap(picker->buttons().at(ScanMode::songSearch));
  settle();
  EXPECT_EQ(counts, 2) << "counted on appearance and again on the press";
  auto alert = std::dynamic_pointer_cast<UIAlertController>(root_->presentedViewController());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->alertTitle(), "No songs to search yet");
  EXPECT_EQ(alert->message(), "Add songs to your catalogue with:\ntezmo catalogue add FILE...");
  EXPECT_FALSE(picker->selectionActive());
  EXPECT_EQ(picker->buttons().at(ScanMode::songSearch)->look().icon, idleIcon);
  EXPECT_NE(idleIcon, scanModeStopIcon());
  snapshot("scan_song_empty_catalogue_alert.png");
  EXPECT_EQ(ui::findText(root_->graph(), "Listening..."), nullptr);
  EXPECT_NE(ui::findText(root_->graph(), "No songs to search yet"), nullptr);

  // Dismissing through the first action leaves nothing presented and nothing listening.
  ASSERT_TRUE(alert->tapAction(alert->actions().at(0)));
  MainQueue::shared().advance(1);
  settle();
  EXPECT_EQ(root_->presentedViewController(), nullptr);
  EXPECT_FALSE(picker->selectionActive());
}

// The homework face pulses for ever; once the song mode replaced it, the
// idle song face and the listening face in silence leave nothing for the
// window to wake up for (the microphone animation is drawn by the view itself).
TEST_F(ScanSceneViewTest, TheSongModeAtRestLeavesNoWorkOnTheClock) {
  showScene(true);
  // While the homework face pulses, something is always due on the clock; after switching to song
  // search nothing is.
  ASSERT_TRUE(MainQueue::shared().nextDueTime().has_value()) << "the homework pulse runs";
  TouchDriver touches(window_);
  auto picker = std::dynamic_pointer_cast<ScanModePickerView>(
      touches.findByIdentifier("scan-mode-picker-view"));
  ASSERT_NE(picker, nullptr);
  touches.tap(picker->buttons().at(ScanMode::songSearch));
  MainQueue::shared().advance(1);
  settle();
  ASSERT_EQ(picker->selection(), ScanMode::songSearch);
  EXPECT_FALSE(MainQueue::shared().nextDueTime().has_value()) << "idle face";
}

TEST_F(ScanSceneViewTest, LeavingTheSongModeWhileListeningStopsListening) {
  showScene(true);
  TouchDriver touches(window_);
  auto picker = std::dynamic_pointer_cast<ScanModePickerView>(
      touches.findByIdentifier("scan-mode-picker-view"));
  ASSERT_NE(picker, nullptr);
  touches.tap(picker->buttons().at(ScanMode::songSearch));
  MainQueue::shared().advance(1);
  // A second tap on the selected song button starts listening.
  touches.tap(picker->buttons().at(ScanMode::songSearch));
  settle();
  ASSERT_TRUE(picker->selectionActive());
  // The switch to homework happens while listening. 4 s later, past the stub's 3 s match, no match
  // has been recorded.
  touches.tap(picker->buttons().at(ScanMode::homework));
  MainQueue::shared().advance(4);
  settle();
  EXPECT_FALSE(picker->selectionActive());
  EXPECT_TRUE(matches_.empty()) << "no longer listening when the stub would have matched";
}

TEST_F(ScanSceneViewTest, TheTorchButtonShowsWithATorchAndSwitchesIt) {
  FakeCaptureDevice::Options options;
  // A device with a torch, set before showScene, which copies device_ at that call.
  options.hasTorch = true;
  device_ = std::make_shared<FakeCaptureDevice>(options);
  showScene(true);
  const ui::Node* torch = ui::findIdentifier(root_->graph(), "torch-button");
  ASSERT_NE(torch, nullptr);
  const Rect button = torch->frame;
  // One point of slack lets the torch button touch the import button's right edge.
  EXPECT_GT(button.minX(), ui::findIdentifier(root_->graph(), "import-button")->frame.maxX() - 1)
      << "after the import button";
  TouchDriver(window_).tap(button.center());
  settle();
  // The tap switches both the camera's torch state and the device's own.
  EXPECT_EQ(camera_->torchMode.value(), TorchMode::on);
  EXPECT_EQ(device_->torchMode(), TorchMode::on);
  const auto names = eventNames(*analytics_);
  EXPECT_NE(std::find(names.begin(), names.end(), "Scan Flash Toggled"), names.end());
  const Image image = snapshot("scan_overlay_torch_on_light.png");
  const Color yellow = systemYellowColor().resolved(UserInterfaceStyle::light);
  int yellowPixels = 0;
  // Counts half-point samples near the light-style yellow inside the button, the same way
  // pixelsNear does.
  for (double y = button.minY(); y < button.maxY(); y += 0.5) {
    for (double x = button.minX(); x < button.maxX(); x += 0.5) {
      if (colorNear(colorAt(image, x, y), yellow, 0.1)) ++yellowPixels;
    }
  }
  EXPECT_GT(yellowPixels, 20) << "the lit torch icon is yellow";
}

TEST_F(ScanSceneViewTest, WithoutACameraDeviceTheTabSaysSo) {
  // With no device the camera has nothing to open and the face says so, while the picker stays for
  // the modes that need no camera.
  device_ = nullptr;
  showScene(true);
  EXPECT_NE(ui::findIdentifier(root_->graph(), "no-camera"), nullptr);
  EXPECT_NE(ui::findText(root_->graph(), "No camera found"), nullptr);
  EXPECT_NE(ui::findIdentifier(root_->graph(), "scan-mode-picker"), nullptr) << "modes still work";
}

// Without a camera, "No camera found" lies inside the scan frame, clear of its
// corner marks and of the mode's title, from the window's declared minimum
// size to a phone's: the screen's insets and the home tab bar (60 points)
// under the tab, as in the app's window.
TEST_F(ScanSceneViewTest, WithoutACameraTheMessageLiesInsideTheFrameAtEverySize) {
  device_ = nullptr;
  // Three sizes from the window's minimum up to 390 x 844, each with screen insets of 47 and 34
  // plus 60 points of tab bar, at screen scale 2.
  const Size minimum = WindowHostOptions{}.minimumSize;
  const EdgeInsets tabBar{47, 0, 34 + 60, 0};
  for (const Size size : {minimum, Size{minimum.width, 600}, Size{390, 844}}) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    UIScreen::main().configure(size, 2, tabBar);
    showScene(true);
    const ui::Node* face = ui::findIdentifier(root_->graph(), "no-camera");
    const ui::Node* title = ui::findIdentifier(root_->graph(), "capture-title");
    ASSERT_NE(face, nullptr);
    ASSERT_NE(title, nullptr);
    // The frame is computed by the view's own function for this size and these insets; the message
    // must sit at least 3 points inside it, clear of the corner marks.
    const Rect frame = ScanCaptureView::scanFrame(size, tabBar);
    EXPECT_TRUE(frame.insetBy(3, 3).contains(face->frame))
        << "the frame's window " << frame.minY() << " to " << frame.maxY() << ", the message "
        << face->frame.minY() << " to " << face->frame.maxY() << ", widths " << frame.width()
        << " and " << face->frame.width();
    EXPECT_FALSE(face->frame.intersects(title->frame)) << "the title at " << title->frame.minY();
    // The window is dropped between sizes and the screen reset after the loop, so later tests see
    // the default screen.
    window_.reset();
    settle();
  }
  UIScreen::main().reset();
}

// At the window's smallest size the translator's title moves aside from the
// buttons and shrinks, with and without a torch: it covers neither button,
// a tap on each works, and no word of the screen is broken across lines; the
// crop screen of the imported photo fits the window.
TEST_F(ScanSceneViewTest, AtTheSmallestSizeTheTranslatorTitleLeavesTheButtonsFree) {
  // Text is laid out with the fonts set by AppFontsScope for the whole test, which the word-break
  // checks depend on.
  AppFontsScope fonts;
  const Size minimum = WindowHostOptions{}.minimumSize;
  for (const bool torch : {false, true}) {
    SCOPED_TRACE(torch ? "with a torch" : "without a torch");
    FakeCaptureDevice::Options options;
    options.hasTorch = torch;
    device_ = std::make_shared<FakeCaptureDevice>(options);
    pickedPhoto_ = quarteredPhoto(800, 600);
    // The screen is set to the minimum size with the same insets as in the previous test.
    UIScreen::main().configure(minimum, 2, {47, 0, 34 + 60, 0});
    showScene(true);
    TouchDriver touches(window_);
    auto picker = std::dynamic_pointer_cast<ScanModePickerView>(
        touches.findByIdentifier("scan-mode-picker-view"));
    touches.tap(picker->buttons().at(ScanMode::translator));
    MainQueue::shared().advance(1);
    settle();
    const Image image =
        snapshot(std::string("scan_translator_smallest") + (torch ? "_torch" : "") + "_light.png");
    const auto& graph = root_->graph();
    const Rect title = ui::findIdentifier(graph, "capture-title")->frame;
    const Rect import = ui::findIdentifier(graph, "import-button")->frame;
    // The title must start at or after the import button's right edge and end within 23 points of
    // the window's right edge, with half a point of slack.
    EXPECT_GE(title.minX(), import.maxX()) << "clear of the import button";
    EXPECT_LE(title.maxX(), minimum.width - 23 + 0.5) << "inside the row";
    EXPECT_GT(pixelsNear(image, import, Color::white(), 0.1), 40) << "the import icon shows";
    EXPECT_TRUE(wordsBrokenAcrossLines(graph).empty())
        << ::testing::PrintToString(wordsBrokenAcrossLines(graph));
    EXPECT_NE(ui::findText(graph, "English"), nullptr) << "the language whole";
    if (torch) {
      const Rect torchButton = ui::findIdentifier(graph, "torch-button")->frame;
      EXPECT_GE(title.minX(), torchButton.maxX()) << "clear of the torch";
      touches.tap(torchButton.center());
      settle();
      EXPECT_EQ(camera_->torchMode.value(), TorchMode::on);
    }
    // pickedPhoto_ answers the import at once, so the crop screen is shown right after the settle.
    touches.tap(import.center());
    settle();
    auto crop = std::dynamic_pointer_cast<UIHostingController>(root_->presentedViewController());
    ASSERT_NE(crop, nullptr) << "the imported photo's crop screen";
    // The crop screen is whole too: its hint and its buttons inside the window.
    const Rect window(0, 0, minimum.width, minimum.height);
    for (const ui::Node* node : {ui::findText(crop->graph(), ScanPhotoCropView::kTitle),
                                 ui::findIdentifier(crop->graph(), "crop-retake"),
                                 ui::findIdentifier(crop->graph(), "crop-done")}) {
      ASSERT_NE(node, nullptr);
      EXPECT_TRUE(window.contains(node->frame))
          << node->frame.minX() << " to " << node->frame.maxX();
    }
    EXPECT_EQ(wordsBrokenAcrossLines(crop->graph()), std::vector<std::string>{});
    // Fixture reset so the torch case starts over with its own device and scene.
    TearDown();
    SetUp();
  }
  UIScreen::main().reset();
}

TEST_F(ScanSceneViewTest, ASlowCameraShowsASpinnerUntilItsFirstFrame) {
  showScene(true, UserInterfaceStyle::dark);
  ASSERT_TRUE(camera_->session()->isRunning());
  // 0.2 s is below the third of a second, so no spinner shows; a further 0.15 s takes it past
  // that.
  MainQueue::shared().advance(0.2);
  settle();
  EXPECT_EQ(ui::findIdentifier(root_->graph(), "camera-progress"), nullptr) << "no flash";
  MainQueue::shared().advance(0.15);
  settle();
  settle();  // the rebuild posted by the timer is laid out on the next pass
  const ui::Node* spinner = ui::findIdentifier(root_->graph(), "camera-progress");
  ASSERT_NE(spinner, nullptr);
  const Rect area = spinner->frame;
  EXPECT_NEAR(area.midX(), 195, 1);
  const Image image = snapshot("scan_camera_starting_dark.png");
  EXPECT_GT(pixelsNear(image, area, Color::white(), 0.35), 20) << "white spokes";
  // 60 points above the spinner, the dark picture must hold no white sample at all.
  const Rect beside = area.offsetBy(0, -60);
  EXPECT_EQ(pixelsNear(image, beside, Color::white(), 0.35), 0) << "dark picture around it";

  // The first frame removes the spinner, and it stays away a second later.
  device_->sendFrame(uniformPhoto(300, 400, {128, 128, 128, 255}));
  settle();
  EXPECT_EQ(ui::findIdentifier(root_->graph(), "camera-progress"), nullptr);
  MainQueue::shared().advance(1);
  settle();
  EXPECT_EQ(ui::findIdentifier(root_->graph(), "camera-progress"), nullptr);
}

TEST(LanguageDisplayNameTest, NamesTheLanguageAndItsScript) {
  struct Case {
    const char* identifier;
    const char* name;
  };
  for (const Case& c : {Case{"en_US", "English"}, Case{"de_DE", "German"},
                        Case{"zh_Hans_CN", "Chinese (Simplified)"},
                        Case{"zh_Hant_CN", "Chinese (Traditional)"}, Case{"xx", "xx"}}) {
    // An identifier naming no known language, such as xx, comes back unchanged.
    EXPECT_EQ(languageDisplayName(c.identifier), c.name) << c.identifier;
  }
}

TEST_F(ScanSceneViewTest, TheCameraRunsOnlyWhileTheTabIsShown) {
  showScene(true);
  ASSERT_TRUE(camera_->session()->isRunning());
  // Swapping the root controller away hides the tab, and the session stops once its queue drains;
  // putting root_ back starts it again.
  window_->setRootViewController(std::make_shared<UIViewController>());
  settle();
  camera_->sessionQueue().waitUntilIdle();
  EXPECT_FALSE(camera_->session()->isRunning());
  window_->setRootViewController(root_);
  settle();
  camera_->sessionQueue().waitUntilIdle();
  settle();
  EXPECT_TRUE(camera_->session()->isRunning());
}

// The tab in a desktop window whose every frame is checked against the
// window drawn afresh, on the virtual clock: what changes is drawn where it
// is, also while the scan frame pulses.
// How many pictures a row of the language sheet shows (its flag, and its
// checkmark when chosen).
int picturesIn(UIHostingController& sheet, const std::string& row) {
  // Returns -1 for a missing row, so the expectations of 2 and 1 below tell a missing row apart
  // from a wrong count. Hidden images are not counted.
  const ui::Node* node = ui::findIdentifier(sheet.graph(), row);
  if (!node) return -1;
  int count = 0;
  ui::forEachNode(*node, [&](const ui::Node& each) {
    if (each.contentAs<ui::ImageContent>() && !each.effects.hidden) ++count;
  });
  return count;
}

class ScanTabWindowTest : public ScanSceneViewTest {
 protected:
  // The scene is shown first and then hosted. The virtual clock is switched on before the host
  // shows, and misuse recorded while opening is cleared, so the checks see only what each test
  // does.
  void openWindow() {
    showScene(true);
    WindowHostOptions options{"scan tab", {390, 844}};
    options.redrawCheck = true;
    host_ = std::make_unique<WindowHost>(window_, options);
    MainQueue::shared().useVirtualClock();
    host_->show();
    clearRecordedMisuse();
    frame();
  }
  // The host is closed and released, and recorded misuse cleared, before the base fixture's
  // TearDown runs.
  void TearDown() override {
    if (host_) host_->close();
    host_.reset();
    clearRecordedMisuse();
    ScanSceneViewTest::TearDown();
  }
  // Lets `seconds` pass and draws what changed.
  void frame(double seconds = 0) {
    if (seconds > 0) MainQueue::shared().advance(seconds);
    settle();
    host_->drawPendingFrame();
  }

  std::unique_ptr<WindowHost> host_;
};

TEST_F(ScanTabWindowTest, CameraFramesAreDrawnWholeWhileTheFramePulses) {
  openWindow();
  ASSERT_TRUE(device_->isStreaming());
  frame(0.5);
  // Three differently coloured 39 x 84 frames, a quarter second apart. The redraw check must find
  // every drawn frame matching a fresh full drawing.
  for (const PixelBGRA pixel :
       {PixelBGRA{200, 40, 40, 255}, PixelBGRA{40, 200, 40, 255}, PixelBGRA{40, 40, 200, 255}}) {
    ASSERT_TRUE(device_->sendFrame(uniformPhoto(39, 84, pixel)));
    frame(0.25);
  }
  EXPECT_TRUE(noReportsIn(kRedrawCheckDomain));
}

// At rest in a photo mode with a still camera picture, two seconds of
// display frames (60 a second): only the pulsing frame's box is drawn, a few
// times a second, and the same camera picture again draws nothing.
TEST_F(ScanTabWindowTest, AtRestOnlyThePulsingFrameIsDrawnAFewTimesASecond) {
  openWindow();
  const Image still = uniformPhoto(300, 400, {128, 128, 128, 255});
  ASSERT_TRUE(device_->sendFrame(still));
  frame(0.5);
  // The frame for the full 390 x 844 screen with insets of 47 at the top and 34 at the bottom. Its
  // pulse-scaled size plus 14 points in each dimension bounds any drawn area.
  const Rect scanFrame = ScanCaptureView::scanFrame({390, 844}, {47, 0, 34, 0});
  const double box = (scanFrame.width() * ScanCaptureView::kPulseScale + 14) *
                     (scanFrame.height() * ScanCaptureView::kPulseScale + 14);
  int drawn = 0;
  double largest = 0;
  // 120 steps of 1/60 s make two seconds of display frames. Steps that draw nothing are skipped,
  // and after each drawn frame the same still picture must not cause another drawing.
  for (int i = 0; i < 120; ++i) {
    MainQueue::shared().advance(1.0 / 60);
    settle();
    if (!host_->drawPendingFrame()) continue;
    ++drawn;
    largest = std::max(largest, host_->lastFrame().drawnArea);
    ASSERT_TRUE(device_->sendFrame(still));
    settle();
    EXPECT_FALSE(host_->drawPendingFrame()) << "the same picture again";
  }
  EXPECT_LE(largest, box) << "the frame's box at most";
  EXPECT_GT(drawn, 10) << "the frame pulses";
  // At most two seconds' worth of pulse steps, plus one.
  EXPECT_LE(drawn, 2 * ScanFramePulse::kStepsPerSecond + 1);
  EXPECT_TRUE(noReportsIn(kRedrawCheckDomain));
}

TEST_F(ScanTabWindowTest, TheLanguageSheetRedrawsItsScrolledRowsAndTheMovedCheckmark) {
  openWindow();
  TouchDriver touches(window_);
  auto picker = std::dynamic_pointer_cast<ScanModePickerView>(
      touches.findByIdentifier("scan-mode-picker-view"));
  ASSERT_NE(picker, nullptr);
  touches.tap(picker->buttons().at(ScanMode::translator));
  frame(1);
  touches.tap(middleOf(*root_, "language-button"));
  frame(1);
  auto sheet = std::dynamic_pointer_cast<UIHostingController>(root_->presentedViewController());
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(noReportsIn(kRedrawCheckDomain)) << "the sheet came up";
  clearRecordedMisuse();

  // Wheel steps of a touchpad and of a mouse down the list, and back.
  for (const double dy : {40.0, 48.0, 120.0, 340.0, -48.0}) {
    ScrollWheelEvent wheel;
    wheel.location = {195, 700};
    wheel.dy = dy;
    wheel.precise = true;
    window_->sendScrollWheel(wheel);
    frame();
    // Each wheel step is drawn at once and again 0.1 s later, so both the immediate and the
    // following frame go through the redraw check.
    frame(0.1);
  }
  EXPECT_TRUE(noReportsIn(kRedrawCheckDomain)) << "scrolled";
  clearRecordedMisuse();

  const Point german =
      sheet->view()->convertPointTo(middleOf(*sheet, "language-de_DE"), window_.get());
  ASSERT_LT(german.y, 844) << "scrolled into view";
  touches.tap(german);
  frame();
  frame(0.5);
  // After German is chosen its row shows the flag and the checkmark, and English's row shows the
  // flag alone.
  EXPECT_EQ(picturesIn(*sheet, "language-de_DE"), 2) << "flag and checkmark";
  EXPECT_EQ(picturesIn(*sheet, "language-en_US"), 1) << "the flag only";
  EXPECT_TRUE(noReportsIn(kRedrawCheckDomain)) << "the checkmark moved";
}

}  // namespace
}  // namespace tz::testing
