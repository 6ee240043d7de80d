/*
 * Drives the chat input bar's photo attachment from the attach button through the action sheet,
 * the photo or camera picker, the stored and scaled file, the preview and the send. The tests rely
 * on the fixture's pickedImage, photoReadSeconds, analytics and recorded actions. Most tests build
 * a ViewGraph over bar() and tap it with TouchDriver; others call MessageInputModel directly to
 * check replacement, removal and write failures. Steps that depend on the clock move MainQueue
 * forward explicitly, so the picker, spinner and alerts appear only after the advances the tests
 * make.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "app/files/file_path.h"
#include "app/pickers/camera_picker_view.h"
#include "chat/input/message_input_model.h"
#include "chat/input/message_input_view.h"
#include "chat_input_fixture.h"
#include "foundation/error.h"
#include "foundation/file_manager.h"
#include "media/fake_capture_device.h"
#include "position_photo.h"
#include "uikit/touch_driver.h"

namespace tz {
namespace {

using testing::require;
namespace fs = std::filesystem;

class ImageAttachmentFlowTest : public testing::ChatInputTest {
 protected:
  // Taps the attach button and then a source of the sheet.
  void pickFrom(ui::ViewGraph& graph, const std::string& source) {
    // Opens the sheet; dismissAlert then taps the named source, and the update lets the graph show
    // whatever the pick attached before the caller inspects it.
    ui::TouchDriver(graph).tap(require(ui::findIdentifier(graph, "input-attach"), "attach"));
    dismissAlert(source);
    graph.updateIfNeeded();
  }
  // Local filesystem path of the stored attachment, so std::filesystem can check whether the file
  // is still on disk.
  fs::path attachmentFile(const ImageAttachment& attachment) const {
    return attachment.path.url().path();
  }
};

TEST_F(ImageAttachmentFlowTest, SheetOffersTheLibraryThenTheCamera) {
  ui::ViewGraph graph(bar(), {390, 200}, {});
  ui::TouchDriver(graph).tap(require(ui::findIdentifier(graph, "input-attach"), "attach"));
  auto sheet = presentedAlert();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->preferredStyle(), UIAlertControllerStyle::actionSheet);
  EXPECT_EQ(sheet->alertTitle(), "Import File");
  std::vector<std::string> titles;
  std::vector<UIAlertActionStyle> styles;
  for (const auto& action : sheet->actions()) {
    titles.push_back(action->title().value_or(""));
    styles.push_back(action->style());
  }
  // Among the sheet's actions, Cancel comes first and is the only one in cancel style, followed by
  // the two sources in default style.
  EXPECT_EQ(titles, (std::vector<std::string>{"Cancel", "Photo Library", "Take Photo"}));
  EXPECT_EQ(styles, (std::vector<UIAlertActionStyle>{UIAlertActionStyle::cancel,
                                                     UIAlertActionStyle::defaultStyle,
                                                     UIAlertActionStyle::defaultStyle}));
  // Cancelling must open no picker and leave no preview behind.
  dismissAlert("Cancel");
  EXPECT_TRUE(pickers.empty());
  EXPECT_FALSE(ui::findIdentifier(graph, "input-preview"));
}

TEST_F(ImageAttachmentFlowTest, ASlowPhotoReadShowsASpinnerInThePreviewsPlace) {
  struct Case {
    double readSeconds;
    bool readable;
    bool spinnerAfterAThird;  // 0.35 s after the pick
  };
  // Each case sets how long the photo read takes and whether it yields an image. With 1.3 s the
  // read is still running at 0.35 s; with 0.2 s it has already ended; the broken 1.0 s read shows
  // the spinner until it fails.
  for (const Case& c : {Case{1.3, true, true}, Case{0.2, true, false}, Case{1.0, false, true}}) {
    SCOPED_TRACE(::testing::Message() << c.readSeconds << (c.readable ? " readable" : " broken"));
    ui::ViewGraph graph(bar(), {390, 300}, {});
    // Cleared per case so the wait below sees only this case's picker opening.
    pickers.clear();
    pickedImage = c.readable ? std::optional<Image>(photo(800, 400)) : std::nullopt;
    photoReadSeconds = c.readSeconds;
    ui::TouchDriver(graph).tap(require(ui::findIdentifier(graph, "input-attach"), "attach"));
    auto sheet = presentedAlert();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->tapAction("Photo Library"));
    // The picker opens once the sheet has gone; from then on the clock counts.
    for (int step = 0; step < 200 && pickers.empty(); ++step) MainQueue::shared().advance(0.005);
    // The loop gives up after 200 steps of 5 ms, one second in all; a picker that never opened is
    // then caught here.
    ASSERT_EQ(pickers, std::vector<std::string>{"photos"});
    // Moves the clock to a time measured from photoPickedAt by advancing the difference from
    // now(). The calls below come in rising order so each difference is positive: at(0.35) after
    // at(0.25) advances by 0.1 s.
    const auto at = [&](double seconds) {
      MainQueue::shared().advance(photoPickedAt + seconds - MainQueue::shared().now());
      graph.updateIfNeeded();
      return ui::findIdentifier(graph, "input-preview-progress") != nullptr;
    };
    // No case shows the spinner at 0.25 s, so a quick read never flashes one; by c.readSeconds +
    // 0.05 every read has finished.
    EXPECT_FALSE(at(0.25)) << "no flash";
    EXPECT_EQ(at(0.35), c.spinnerAfterAThird);
    EXPECT_FALSE(at(c.readSeconds + 0.05)) << "gone once read";
    // Only the readable cases leave a preview; the broken read leaves neither spinner nor preview.
    EXPECT_EQ(ui::findIdentifier(graph, "input-preview") != nullptr, c.readable);
    EXPECT_FALSE(at(c.readSeconds + 1));
  }
  // Reset so the read delay does not carry into later tests.
  photoReadSeconds.reset();
}

TEST_F(ImageAttachmentFlowTest, PickedPhotoIsScaledStoredShownAndSentWithTheText) {
  ui::ViewGraph graph(bar(), {390, 300}, {});
  pickedImage = photo(3000, 1500);
  pickFrom(graph, "Photo Library");
  EXPECT_EQ(pickers, std::vector<std::string>{"photos"});

  const ui::Node& preview = require(ui::findIdentifier(graph, "input-preview"), "preview");
  // The preview is 100 points high and its width follows the 2:1 aspect, giving 200 points.
  EXPECT_EQ(preview.frame.size, (Size{200, 100}));
  EXPECT_TRUE(ui::findIdentifier(graph, "input-microphone")) << "a photo alone is not sendable";
  ASSERT_EQ(analytics->events().size(), 1u);
  EXPECT_EQ(analytics->events()[0],
            AnalyticsEvent::plain("Message Image Attached", {{"Source", "photos"}}));

  ui::TouchDriver touches(graph);
  touches.typeText(require(ui::findType(graph, "TextEditor"), "editor"), "What is it?");
  // With accept false the send handler refuses. The first tap must therefore keep the preview, yet
  // actions still records that attempt, hence two equal entries after the second tap.
  accept = false;
  touches.tap(require(ui::findIdentifier(graph, "input-send"), "send"));
  EXPECT_TRUE(ui::findIdentifier(graph, "input-preview")) << "refused: the preview stays";
  accept = true;
  touches.tap(require(ui::findIdentifier(graph, "input-send"), "send"));
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0], actions[1]) << "the refused send is offered again unchanged";
  ASSERT_TRUE(actions[0].image);
  const ImageAttachment sent = *actions[0].image;
  EXPECT_EQ(actions[0].text, "What is it?");
  // 3000 x 1500 scaled to fit 1024 on its longer side: 3000 becomes 1024 and 1500 becomes 512.
  EXPECT_EQ(sent.size, (Size{1024, 512})) << "fits 1024 x 1024 pixels";
  // Decoding the written file checks that the scaling reached the stored data, not only the
  // reported size.
  const Image stored = Image::decode(services()->files.readData(sent.path));
  EXPECT_EQ(stored.size(), (Size{1024, 512}));
  EXPECT_FALSE(ui::findIdentifier(graph, "input-preview")) << "cleared after the send";
}

TEST_F(ImageAttachmentFlowTest, ASecondPhotoReplacesTheFirstWhoseFileStays) {
  auto model = std::make_shared<MessageInputModel>(services());
  // The second argument is the source name; it becomes the Source property of the analytics event
  // checked below.
  model->attachImage(photo(600, 400), "camera");
  const ImageAttachment first = *model->imageAttachment();
  model->attachImage(photo(200, 300), "photos");
  const ImageAttachment second = *model->imageAttachment();
  // Each attach makes a new id and a new file, and the replaced attachment's file is not deleted.
  EXPECT_NE(first.id, second.id);
  // 200 x 300 already fits within 1024 x 1024, so its size is kept.
  EXPECT_EQ(model->image()->size(), (Size{200, 300})) << "smaller photos are stored unscaled";
  EXPECT_TRUE(fs::exists(attachmentFile(first)));
  EXPECT_TRUE(fs::exists(attachmentFile(second)));
  EXPECT_EQ(analytics->events(),
            (std::vector<AnalyticsEvent>{
                AnalyticsEvent::plain("Message Image Attached", {{"Source", "camera"}}),
                AnalyticsEvent::plain("Message Image Attached", {{"Source", "photos"}})}));

  // removeImage clears both the image and the attachment but leaves the stored file in place.
  model->removeImage();
  EXPECT_FALSE(model->image());
  EXPECT_FALSE(model->imageAttachment());
  EXPECT_TRUE(fs::exists(attachmentFile(second))) << "removing keeps the file";
}

TEST_F(ImageAttachmentFlowTest, TheCameraAndTheCloseButtonWorkThroughTheBar) {
  ui::ViewGraph graph(bar(), {390, 300}, {});
  pickedImage = photo(1000, 4000);
  pickFrom(graph, "Take Photo");
  EXPECT_EQ(pickers, std::vector<std::string>{"camera"});
  // 1000 x 4000 would give a preview 25 points wide at 100 points high; the width is held at the
  // 60-point minimum instead.
  EXPECT_EQ(require(ui::findIdentifier(graph, "input-preview"), "preview").frame.size,
            (Size{60, 100}));
  EXPECT_EQ(analytics->events().back(),
            AnalyticsEvent::plain("Message Image Attached", {{"Source", "camera"}}));
  // The close button on the preview removes the image through the bar.
  ui::TouchDriver(graph).tap(require(ui::findIdentifier(graph, "input-remove-image"), "close"));
  EXPECT_FALSE(ui::findIdentifier(graph, "input-preview"));
}

// The real camera picker behind the bar: the photo is attached as cut in
// its editing step, not as taken.
TEST_F(ImageAttachmentFlowTest, TheCameraAttachesThePhotoAsCutInItsEditingStep) {
  // A FakeCaptureDevice behind an authorized camera permission lets the real CameraPickerView run.
  // presentCamera is replaced so the bar opens that picker and gets the cut image back through its
  // completion.
  auto camera = std::make_shared<FakeCaptureDevice>();
  permissions->setStatus(PermissionKind::camera, PermissionStatus::authorized);
  const PickerServices pickerServices{*services()->permissionRequests,
                                      CaptureDeviceProvider::constant({camera}), nullptr};
  mutableServices->presentCamera = [pickerServices](std::function<void(const Image&)> completion) {
    CameraPickerView::present([completion](Image image) { completion(image); }, pickerServices);
  };
  ui::ViewGraph graph(bar(), {390, 300}, {});
  pickFrom(graph, "Take Photo");
  // The advance and layout let the camera's presentation finish. The session queue and main queue
  // are then drained so the controller is ready before the shutter is tapped.
  MainQueue::shared().advance(1);
  window->layoutIfNeeded();
  auto host = root->presentedViewController();
  ASSERT_TRUE(host && !host->children().empty());
  // The capture controller is the first child of the presented host.
  auto picker = std::dynamic_pointer_cast<CameraCaptureController>(host->children().front());
  ASSERT_TRUE(picker);
  picker->sessionQueue().waitUntilIdle();
  MainQueue::shared().runUntilIdle();

  TouchDriver touches(window);
  touches.tapIdentifier("camera.shutter");
  // The fake device delivers a 400 x 300 photo from positionPhoto, which positionAt reads back
  // below to tell which source pixel ended where.
  ASSERT_TRUE(camera->deliverPhoto({testing::positionPhoto(400, 300).pngData(), std::nullopt}));
  MainQueue::shared().runUntilIdle();
  // The photo waits under the editing square, which spans the 390-point
  // window: 39 points dragged left move it by 30 of its pixels.
  auto crop = touches.findByIdentifier("camera.crop");
  ASSERT_TRUE(crop) << "no editing step";
  const Point middle = touches.centerOf(*crop);
  touches.drag(middle, {middle.x - 39, middle.y});
  touches.tapIdentifier("camera.use-photo");
  MainQueue::shared().advance(1);
  graph.updateIfNeeded();

  // Using the photo dismisses the camera.
  EXPECT_EQ(root->presentedViewController(), nullptr);
  // A square cut gives a square preview of 100 x 100.
  EXPECT_EQ(require(ui::findIdentifier(graph, "input-preview"), "preview").frame.size,
            (Size{100, 100}));
  ui::TouchDriver barTouches(graph);
  barTouches.typeText(require(ui::findType(graph, "TextEditor"), "editor"), "What is it?");
  barTouches.tap(require(ui::findIdentifier(graph, "input-send"), "send"));
  ASSERT_EQ(actions.size(), 1u);
  ASSERT_TRUE(actions[0].image);
  const Image stored = Image::decode(services()->files.readData(actions[0].image->path));
  EXPECT_EQ(stored.size(), (Size{300, 300}));
  // The 300 x 300 cut starts at x 50, which is (400 - 300) / 2, before the drag. Moving the photo
  // 30 pixels left shifts the cut by 30 to start at x 80, so the corners come from (80, 0) and (80
  // + 299, 299).
  EXPECT_EQ(testing::positionAt(stored, 0, 0), (Point{80, 0}));
  EXPECT_EQ(testing::positionAt(stored, 299, 299), (Point{379, 299}));
}

// A failed write must not leave the preview showing a photo that would not
// be sent, nor let an earlier photo's attachment go out under it.
TEST_F(ImageAttachmentFlowTest, AFailedWriteDropsPreviewAndAttachmentAndTellsTheUser) {
  auto model = std::make_shared<MessageInputModel>(services());
  model->attachImage(photo(400, 300), "photos");
  ASSERT_TRUE(model->imageAttachment());
  // From here every write throws, so the second attach fails while the first attachment is still
  // held.
  mutableServices->files.writeData = [](const Data&, const URLRepresantable&) {
    throw Error::described("Files", 28, "No space left on device");
  };
  model->attachImage(photo(500, 500), "camera");

  // The failure clears the earlier image and attachment too, not only the new one.
  EXPECT_FALSE(model->image());
  EXPECT_FALSE(model->imageAttachment());
  // The failure is reported to the tracker as an assertion, apart from the alert shown to the
  // user.
  EXPECT_EQ(tracker.domains(), std::vector<std::string>{"[Assertion]: Failed To Attach Image"});
  auto alert = presentedAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle(), "Oops...");
  // This error carries no reason in the message, unlike the FileManager-domain errors in the next
  // test.
  EXPECT_EQ(alert->message(), "The photo could not be attached.");
  dismissAlert("OK");
  EXPECT_FALSE(presentedAlert());
  // Only the first, successful attach produced an event.
  EXPECT_EQ(analytics->events().size(), 1u) << "no event for the failed photo";

  model->setText("and this?");
  // The handler accepts, so the action is recorded with the text and, as checked, without any
  // image.
  model->submit([this](const MessageInputAction& action) {
    actions.push_back(action);
    return true;
  });
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_FALSE(actions[0].image) << "the earlier photo is not sent in its place";
}

// A file the disk would not take is reported by the bar itself, with the
// reason, at every pick from either source (the app's report of failed saves
// may be showing another failure already), and nothing is attached.
TEST_F(ImageAttachmentFlowTest, AFileTheDiskRefusesIsReportedWithItsReasonAtEveryPick) {
  struct Case {
    int code;
    const char* source;
    const char* reason;
  };
  // ENOSPC appears twice so that a second identical failure must still raise its own alert; EROFS
  // covers the camera source.
  const Case cases[] = {{ENOSPC, "Photo Library", "No space left on the disk"},
                        {ENOSPC, "Photo Library", "No space left on the disk"},
                        {EROFS, "Take Photo", "The disk is read-only"}};
  ui::ViewGraph graph(bar(), {390, 300}, {});
  // The same 500 x 500 photo is picked each round; only the failing write changes between cases.
  pickedImage = photo(500, 500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // The error uses FileManager's domain and the case's errno value. The reason in the alert
    // varies with that code, while the description text given here does not appear in the message.
    mutableServices->files.writeData = [code = c.code](const Data&, const URLRepresantable&) {
      throw Error::described(FileManager::kErrorDomain, code, "Couldn\u2019t write the file.");
    };
    pickFrom(graph, c.source);
    auto alert = presentedAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "Oops...");
    EXPECT_EQ(alert->message(), std::string("The photo could not be attached: ") + c.reason +
                                    ".\nIt was not kept: pick it again once the disk can take it.");
    dismissAlert("OK");
    graph.updateIfNeeded();
    // After each refused write no preview is left, so the next round starts from an empty bar.
    EXPECT_FALSE(ui::findIdentifier(graph, "input-preview"));
  }
  EXPECT_TRUE(eventNames().empty()) << "no photo was attached";
}

TEST_F(ImageAttachmentFlowTest, PreviewSizeKeepsTheAspectWithinItsLimits) {
  struct Case {
    Size image;
    Size preview;
  };
  // The preview is 100 points high, with its width following the aspect within 60 to 200 points.
  // For example, 300 x 200 gives 150, 4000 x 1000 is held at 200 and 1000 x 4000 at 60. A zero
  // side or a vanishingly small size falls back to the 100 x 100 square.
  const Case cases[] = {
      {{4000, 1000}, {200, 100}}, {{1000, 4000}, {60, 100}}, {{0, 500}, {100, 100}},
      {{500, 0}, {100, 100}},     {{300, 200}, {150, 100}},  {{1e-17, 1e-17}, {100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.image.width << " x " << c.image.height);
    EXPECT_EQ(messageInputPreviewSize(c.image), c.preview);
  }
}

}  // namespace
}  // namespace tz
