/*
 * Tests the scan scene model on its own, with no view. The fixture builds the model over a camera
 * with one fake capture device, a permission centre whose prompts wait in WaitingPrompter, and
 * sinks that record the chats started and the crop screens asked for. Each test calls appear and
 * disappear, answers the prompt when it chooses, and runs the main queue and the camera's session
 * queue through settle or by advancing virtual time. The checks read the session and the fake
 * device (running, streaming, opens, pending photos), the progress indicator, the recorded crops
 * and the chats.
 */
#include "scan/scene/scan_scene_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/permissions/permission_requests.h"
#include "dispatch/main_queue.h"
#include "foundation/uuid.h"
#include "graphics/bitmap.h"
#include "media/fake_capture_device.h"
#include "temporary_folder.h"

namespace tz {
namespace {

// Holds the user's answer until the test gives it.
class WaitingPrompter : public PermissionPrompter {
 public:
  // Stores every reply without calling it. A test can look at the state before the answer and
  // decide when the answer comes. A second ask before answer simply adds a second waiting reply.
  void ask(PermissionKind, std::function<void(std::optional<bool>)> reply) override {
    replies_.push_back(std::move(reply));
  }
  std::size_t waiting() const { return replies_.size(); }
  void answer(bool allow) {
    // The replies are moved out and the member cleared before any reply runs. A reply that leads
    // to a new ask then lands in the emptied list for a later answer, instead of growing the
    // vector being walked. A moved-from vector is valid but not guaranteed empty, hence the clear.
    auto replies = std::move(replies_);
    replies_.clear();
    for (auto& reply : replies) reply(allow);
  }

 private:
  std::vector<std::function<void(std::optional<bool>)>> replies_;
};

class ScanSceneModelTest : public ::testing::Test {
 protected:
  // The model gets the same pieces the app wires: a camera whose provider always hands out
  // device_, and a capture model with in-memory defaults, a fixed date and a 390 x 844 screen
  // size. Its scene services request and observe video access through center_, so every prompt
  // reaches prompter_.
  ScanSceneModelTest() {
    auto camera = std::make_shared<Camera>(CaptureDeviceProvider::constant({device_}));
    auto capture = ScanCaptureViewModel::make(
        camera, {UserDefaults::inMemory(), analytics_, [] { return Date::fromReferenceDate(5); },
                 [] {
                   return Size{390, 844};
                 }});
    PermissionRequests requests({center_, [this] { return analytics_; }, [] { return false; }});
    scene_ = ScanSceneModel::make(
        capture, [this](const Chat& chat) { chats_.push_back(chat); },
        {[requests](std::function<void(bool)> done) {
           requests.requestCaptureAccess(CaptureMediaType::video, std::move(done));
         },
         [requests](std::function<void(bool)> changed) {
           return requests.observeCaptureAccess(CaptureMediaType::video, std::move(changed));
         }});
    // presentCrop is replaced after construction so it records each crop request instead of
    // showing a screen; the image size and offset let tests check what the capture handed on.
    scene_->presentCrop = [this](const Image& image, Point offset) {
      crops_.push_back({image.size(), offset});
    };
  }

  // Reached through the model, so this is the camera the model actually drives, not a separate
  // one.
  Camera& camera() { return *scene_->captureModel()->camera(); }
  // Runs the main queue and the camera's session queue until both are idle.
  void settle() {
    MainQueue::shared().runUntilIdle();
    camera().sessionQueue().waitUntilIdle();
    // The main queue runs a second time because work finishing on the session queue posts its
    // results back to the main queue.
    MainQueue::shared().runUntilIdle();
  }
  // Both parts are needed: a session that reports running while the device is not streaming still
  // counts as off.
  bool cameraRunning() { return camera().session()->isRunning() && device_->isStreaming(); }

  struct Crop {
    Size imageSize;
    Point offset;
  };

  // Members are built in declaration order. folder_ and prompter_ come before center_, which uses
  // both, and scope_ is built before all the others and destroyed after them.
  MainQueueTestScope scope_;
  testing::TemporaryFolder folder_;
  std::shared_ptr<WaitingPrompter> prompter_ = std::make_shared<WaitingPrompter>();
  std::shared_ptr<PermissionCenter> center_ =
      std::make_shared<PermissionCenter>(folder_ / "permissions.json", prompter_);
  std::shared_ptr<HistoryAnalytics> analytics_ =
      std::make_shared<HistoryAnalytics>(UserDefaults::inMemory());
  std::shared_ptr<FakeCaptureDevice> device_ = std::make_shared<FakeCaptureDevice>();
  std::shared_ptr<ScanSceneModel> scene_;
  std::vector<Chat> chats_;
  std::vector<Crop> crops_;
};

TEST_F(ScanSceneModelTest, CameraFollowsTheTabAndTheAnswer) {
  scene_->appear();
  settle();
  EXPECT_FALSE(cameraRunning()) << "nothing starts before the answer";
  // Exactly one prompt is open, and the camera waits for its answer.
  ASSERT_EQ(prompter_->waiting(), 1u);
  prompter_->answer(true);
  settle();
  EXPECT_TRUE(camera().authorized.value());
  EXPECT_TRUE(cameraRunning());

  scene_->disappear();
  settle();
  EXPECT_FALSE(cameraRunning());

  scene_->appear();  // answered at once from now on
  settle();
  EXPECT_EQ(prompter_->waiting(), 0u);
  EXPECT_TRUE(cameraRunning());
  // The stored decision answers every later request, so the centre's prompt count stays at one.
  EXPECT_EQ(center_->promptCount(PermissionKind::camera), 1);
}

// Hiding the tab while the prompt is open cancels the start: the later grant neither opens the
// device nor attaches it to the camera.
TEST_F(ScanSceneModelTest, HiddenBeforeTheAnswerTheCameraIsNotStarted) {
  scene_->appear();
  settle();
  scene_->disappear();
  prompter_->answer(true);
  settle();
  EXPECT_FALSE(cameraRunning());
  EXPECT_EQ(device_->openCount(), 0);
  EXPECT_EQ(camera().captureDevice(), nullptr);
}

// A small frame for the fake camera to send.
Image previewFrame() { return Image(Bitmap::make(4, 3), 1); }

// Lets time pass in steps and records, halfway through each 0.1 s, whether
// the camera's progress shows; the first frame is sent at `frameAt`.
std::vector<bool> progressOverTime(ScanSceneModel& scene, FakeCaptureDevice& device, double frameAt,
                                   int steps) {
  std::vector<bool> shown;
  double now = 0;
  bool sent = false;
  for (int step = 0; step < steps; ++step) {
    // Samples fall at 0.05, 0.15, 0.25 … s. Time is first advanced to frameAt and the frame sent
    // there, then advanced to the sample, so the frame lands at its exact moment even between
    // samples. For example, frameAt 0.28 is sent during step 3, before the 0.35 sample.
    const double next = 0.05 + 0.1 * step;
    if (!sent && frameAt <= next) {
      MainQueue::shared().advance(frameAt - now);
      now = frameAt;
      EXPECT_TRUE(device.sendFrame(previewFrame()));
      sent = true;
    }
    MainQueue::shared().advance(next - now);
    MainQueue::shared().runUntilIdle();
    now = next;
    shown.push_back(scene.cameraProgress()->isVisible());
  }
  return shown;
}

// Progress appears at a third of a second and stays until the first frame. With frameAt 1.5 the
// samples at 0.05, 0.15 and 0.25 are hidden, the twelve from 0.35 to 1.45 are shown, and 1.55 and
// 1.65 are hidden again. Frames at 0.2 or 0.28 arrive before 1/3 s, so progress never shows.
TEST_F(ScanSceneModelTest, ProgressShowsFromAThirdOfASecondUntilTheFirstFrame) {
  struct Case {
    double frameAt;
    std::vector<bool> shown;  // at 0.05, 0.15, ... seconds after the start
  };
  const Case cases[] = {
      {1.5,
       {false, false, false, true, true, true, true, true, true, true, true, true, true, true, true,
        false, false}},
      {0.2, std::vector<bool>(17, false)},
      {0.28, std::vector<bool>(17, false)},
  };
  // Only the first appearance needs the prompt answered; later ones are answered at once from the
  // stored decision.
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameAt);
    scene_->appear();
    settle();
    if (first) prompter_->answer(true);
    first = false;
    settle();
    ASSERT_TRUE(cameraRunning());
    EXPECT_EQ(progressOverTime(*scene_, *device_, c.frameAt, 17), c.shown);
    scene_->disappear();
    settle();
  }
}

TEST_F(ScanSceneModelTest, ProgressEndsWhenTheTabHidesAndNeverShowsForACameraThatFailsToOpen) {
  scene_->appear();
  settle();
  prompter_->answer(true);
  settle();
  // Half a second in, past the third-of-a-second mark, and no frame has been sent, so progress
  // shows.
  MainQueue::shared().advance(0.5);
  EXPECT_TRUE(scene_->cameraProgress()->isVisible());
  scene_->disappear();
  settle();
  EXPECT_FALSE(scene_->cameraProgress()->isVisible());
  MainQueue::shared().advance(1);
  EXPECT_FALSE(scene_->cameraProgress()->isVisible()) << "a hidden tab waits for nothing";

  // Access is granted now; a tab over a camera that cannot be opened.
  FakeCaptureDevice::Options options;
  options.openFails = true;
  auto broken = std::make_shared<FakeCaptureDevice>(options);
  auto camera = std::make_shared<Camera>(CaptureDeviceProvider::constant({broken}));
  auto capture = ScanCaptureViewModel::make(
      camera, {UserDefaults::inMemory(), analytics_, [] { return Date::fromReferenceDate(5); },
               [] {
                 return Size{390, 844};
               }});
  PermissionRequests requests({center_, [this] { return analytics_; }, [] { return false; }});
  // A second, separate scene over the failing device, built with an empty access observer. The
  // fixture's settle drives scene_'s camera, so the queues of this camera are run by hand below.
  auto scene = ScanSceneModel::make(capture, [](const Chat&) {},
                                    {[requests](std::function<void(bool)> done) {
                                       requests.requestCaptureAccess(CaptureMediaType::video,
                                                                     std::move(done));
                                     },
                                     {}});
  scene->appear();
  MainQueue::shared().runUntilIdle();
  camera->sessionQueue().waitUntilIdle();
  MainQueue::shared().runUntilIdle();
  // The device was handed to the camera but failed to open, so the session never runs with the
  // device streaming, and no progress shows for a start that has already ended.
  ASSERT_NE(camera->captureDevice(), nullptr);
  EXPECT_FALSE(camera->session()->isRunning() && broken->isStreaming());
  MainQueue::shared().advance(1);
  EXPECT_FALSE(scene->cameraProgress()->isVisible());
  // Hidden and drained so that no camera work is left pending when the test ends.
  scene->disappear();
  MainQueue::shared().runUntilIdle();
  camera->sessionQueue().waitUntilIdle();
}

TEST_F(ScanSceneModelTest, OnlyTheLatestAppearanceStartsTheCamera) {
  scene_->appear();
  settle();
  scene_->disappear();
  scene_->appear();  // shares the open prompt's answer
  prompter_->answer(true);
  settle();
  EXPECT_TRUE(cameraRunning());
  // One answer served both appearances, but only the latest is still shown, so the device opens
  // just once.
  EXPECT_EQ(device_->openCount(), 1) << "configured and started once";

  // Answered at once, then hidden before the answer is handled.
  scene_->disappear();
  // Access is stored now, so appear's request is answered without a prompt. The disappear that
  // follows before any queue runs must still keep the camera off.
  scene_->appear();
  scene_->disappear();
  settle();
  EXPECT_FALSE(cameraRunning());
  EXPECT_EQ(device_->openCount(), 1);
}

TEST_F(ScanSceneModelTest, RefusedAccessShowsNoAccessAndLeavesTheCameraOff) {
  scene_->appear();
  // Answered before the first settle: the refusal leaves the camera unauthorized and the device
  // never opened.
  prompter_->answer(false);
  settle();
  EXPECT_FALSE(camera().authorized.value());
  EXPECT_FALSE(cameraRunning());
  EXPECT_EQ(camera().captureDevice(), nullptr);
  EXPECT_EQ(device_->openCount(), 0);

  // Granted later on the settings page: the next appearance starts it.
  scene_->disappear();
  // Set directly on the centre, as the settings page would. The tab is hidden at this point, so it
  // is the next appear's request that picks the change up.
  center_->setStatus(PermissionKind::camera, PermissionStatus::authorized);
  scene_->appear();
  settle();
  EXPECT_TRUE(camera().authorized.value());
  EXPECT_TRUE(cameraRunning());
}

// Access changed on the settings page while the tab is shown: taken away,
// the camera stops at once, a press takes no photo and a photo already on
// its way is dropped; given back, the camera starts again. A hidden tab
// only picks the change up when it is shown.
TEST_F(ScanSceneModelTest, AccessChangedWhileShownTakesEffectAtOnce) {
  // Access is stored up front, so appear starts the camera without any prompt.
  center_->setStatus(PermissionKind::camera, PermissionStatus::authorized);
  scene_->appear();
  settle();
  ASSERT_TRUE(cameraRunning());
  scene_->handleModePressed(ScanMode::homework);
  ASSERT_EQ(device_->pendingPhotoCount(), 1u);

  // The photo arrives just after access was taken away.
  center_->setStatus(PermissionKind::camera, PermissionStatus::denied);
  // The pending photo is delivered only after denial; the model drops it, so crops_ stays empty
  // below.
  ASSERT_TRUE(device_->deliverPhoto({Image(Bitmap::make(300, 400)).pngData(), std::nullopt}));
  settle();
  EXPECT_FALSE(camera().authorized.value());
  EXPECT_FALSE(cameraRunning());
  scene_->handleModePressed(ScanMode::homework);
  settle();
  EXPECT_EQ(device_->pendingPhotoCount(), 0u) << "no photo asked for without access";
  EXPECT_TRUE(crops_.empty()) << "the photo on its way is dropped";

  center_->setStatus(PermissionKind::camera, PermissionStatus::authorized);
  settle();
  EXPECT_TRUE(camera().authorized.value());
  EXPECT_TRUE(cameraRunning());
  scene_->handleModePressed(ScanMode::homework);
  EXPECT_EQ(device_->pendingPhotoCount(), 1u);

  scene_->disappear();
  settle();
  // A deny followed by a grant while hidden must still leave the camera off until the tab is
  // shown.
  center_->setStatus(PermissionKind::camera, PermissionStatus::denied);
  center_->setStatus(PermissionKind::camera, PermissionStatus::authorized);
  settle();
  EXPECT_FALSE(cameraRunning()) << "a hidden tab keeps its camera off";
}

TEST_F(ScanSceneModelTest, APressTakesAPhotoThatGoesToTheCropScreenAndThenToAChat) {
  center_->setStatus(PermissionKind::camera, PermissionStatus::authorized);
  scene_->appear();
  settle();
  ASSERT_TRUE(cameraRunning());

  scene_->handleModePressed(ScanMode::songSearch);
  EXPECT_EQ(device_->pendingPhotoCount(), 0u) << "song search takes no photo";
  scene_->handleModePressed(ScanMode::homework);
  ASSERT_EQ(device_->pendingPhotoCount(), 1u);
  // A 300 x 400 photo. The crop request keeps the screen's 390:844 aspect ratio and carries an
  // offset of 75 points upward. The imported image below keeps its own size and has no offset.
  ASSERT_TRUE(device_->deliverPhoto({Image(Bitmap::make(300, 400)).pngData(), std::nullopt}));
  settle();
  ASSERT_EQ(crops_.size(), 1u);
  EXPECT_EQ(crops_[0].offset, (Point{0, -75}));
  EXPECT_NEAR(crops_[0].imageSize.width / crops_[0].imageSize.height, 390.0 / 844, 0.01);

  // An import event is sent straight into the capture model's event subject; the scene turns it
  // into a crop request as well.
  scene_->captureModel()->eventsSubject().send(
      ScanCaptureViewModel::Event::imported(Image(Bitmap::make(80, 50))));
  settle();
  ASSERT_EQ(crops_.size(), 2u);
  EXPECT_EQ(crops_[1].offset, (Point{0, 0}));
  EXPECT_EQ(crops_[1].imageSize, (Size{80, 50}));

  // The chat takes the mode current when the crop is done.
  scene_->handleModeChanged(ScanMode::plantDetector);
  EXPECT_EQ(scene_->mode(), ScanMode::plantDetector);
  // Changing mode leaves the new mode inactive.
  EXPECT_FALSE(scene_->modeActive());
  const ImageAttachment attachment = ImageAttachment::withId(UUID().uuidString(), {80, 50});
  // startChat takes the mode current now, not the one the crop began in. The chat gets the plant
  // detector's prompt, with the attachment as the first message's image.
  scene_->startChat(attachment);
  ASSERT_EQ(chats_.size(), 1u);
  EXPECT_EQ(chats_[0].meta.source, Chat::Source::scan(ScanMode::plantDetector));
  EXPECT_EQ(chats_[0].messages.at(0).text, "What plant is it?");
  EXPECT_EQ(chats_[0].messages.at(0).image, attachment);
}

}  // namespace
}  // namespace tz
