/*
 * Exercises Camera when its device reads images from a file or a folder on disk rather than from
 * hardware. Each test writes PNG data into a temporary folder and builds a Camera over
 * CaptureDeviceProvider::fileSource. It then drives the camera through selectDevice, configure and
 * start before capturing or watching preview frames. A capture ends on the main queue, so
 * captureWidth runs that queue until the camera's capturing flag drops. Preview frames arrive
 * without the test running any queue, so those tests block on a promise or on a mutex and
 * condition variable with a 30 second limit.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "dispatch/main_queue.h"
#include "graphics/bitmap.h"
#include "media/main_queue_waiting.h"
#include "scan/capture/camera.h"
#include "temporary_folder.h"

namespace tz {
namespace {

// Encodes a blank bitmap of the given size as PNG and returns the bytes as a string, the form
// folder_.write takes; the tests tell images apart only by width and height.
std::string pngText(int width, int height) {
  auto bytes = Image(Bitmap::make(width, height)).pngData();
  return std::string(bytes.begin(), bytes.end());
}

class CameraFileSourceTest : public ::testing::Test {
 protected:
  // Makes the three setup calls in the order the camera needs and waits for the session queue, so
  // the session has started, or settled with no input, before the test goes on.
  std::shared_ptr<Camera> runningCamera(const std::filesystem::path& source) {
    auto camera = std::make_shared<Camera>(CaptureDeviceProvider::fileSource(source));
    camera->selectDevice();
    camera->configure();
    camera->start();
    camera->sessionQueue().waitUntilIdle();
    return camera;
  }

  // One capture through the file source; the photo's width, or nothing.
  std::optional<int> captureWidth(Camera& camera) {
    std::optional<int> width;
    bool finished = false;
    // The completion only fills width, so a capture that yields no photo leaves it empty; that is
    // how the broken file shows up as nullopt.
    camera.capture([&](const Image& image) { width = image.pixelWidth(); });
    // capture must set capturing synchronously, before any queue runs.
    EXPECT_TRUE(camera.capturing.value());
    // The capture is over once capturing is false, whether or not a photo came.
    EXPECT_TRUE(testing::drainMainQueueUntil([&] {
      finished = !camera.capturing.value();
      return finished;
    }));
    return width;
  }

  MainQueueTestScope scope_;
  testing::TemporaryFolder folder_;
};

TEST_F(CameraFileSourceTest, AFolderGivesItsImagesInNameOrderAndCycles) {
  // Files are written out of name order, so the expected order shows the source sorts them.
  folder_.write("shots/b.png", pngText(20, 10));
  folder_.write("shots/a.png", pngText(10, 10));
  folder_.write("shots/c-broken.png", "not an image at all");
  folder_.write("shots/.hidden.png", pngText(99, 99));
  auto camera = runningCamera(folder_ / "shots");
  ASSERT_NE(camera->captureDevice(), nullptr);
  EXPECT_FALSE(camera->hasTorch.value());

  std::vector<std::optional<int>> widths;
  // a.png (width 10) comes first, then b.png (20), then c-broken.png; .hidden.png is never used,
  // and the fourth capture wraps back to a.png.
  for (int i = 0; i < 4; ++i) widths.push_back(captureWidth(*camera));
  // The broken file gives no photo but still ends the capture.
  EXPECT_EQ(widths, (std::vector<std::optional<int>>{10, 20, std::nullopt, 10}));
  // Stops the session and waits for its queue, so no session work is left when the test ends.
  camera->stop();
  camera->sessionQueue().waitUntilIdle();
}

TEST_F(CameraFileSourceTest, PreviewFramesShowTheSourceImage) {
  folder_.write("one.png", pngText(16, 9));
  // A promise can be set only once and a second set_value throws, so the sink below records just
  // the first frame.
  std::promise<std::pair<int, int>> firstFrame;
  auto camera = std::make_shared<Camera>(CaptureDeviceProvider::fileSource(folder_ / "one.png"));
  bool received = false;
  // Subscribes before start so the first frame cannot be missed.
  auto subscription = camera->session()->previewFrames().sink([&](const Image& frame) {
    if (received) return;
    received = true;
    firstFrame.set_value({frame.pixelWidth(), frame.pixelHeight()});
  });
  camera->selectDevice();
  camera->configure();
  camera->start();
  auto future = firstFrame.get_future();
  // The frame comes from the session, not from the test thread, so the test waits with a limit
  // instead of running a queue.
  ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(future.get(), std::make_pair(16, 9));
  camera->stop();
  camera->sessionQueue().waitUntilIdle();
  subscription.cancel();
}

// A still file is decoded once: its frames share one picture (which the
// preview then sees as unchanged), until the file itself changes.
TEST_F(CameraFileSourceTest, AnUnchangedFileIsNotDecodedForEachFrame) {
  folder_.write("one.png", pngText(16, 9));
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<Image> frames;
  auto camera = std::make_shared<Camera>(CaptureDeviceProvider::fileSource(folder_ / "one.png"));
  auto subscription = camera->session()->previewFrames().sink([&](const Image& frame) {
    std::lock_guard lock(mutex);
    frames.push_back(frame);
    arrived.notify_all();
  });
  // Waits under the mutex until the condition holds for all frames seen so far or 30 seconds pass,
  // and returns whether it held.
  const auto waitFor = [&](auto condition) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, std::chrono::seconds(30), [&] { return condition(frames); });
  };
  camera->selectDevice();
  camera->configure();
  camera->start();
  ASSERT_TRUE(waitFor([](const std::vector<Image>& all) { return all.size() >= 2; }));
  {
    std::lock_guard lock(mutex);
    EXPECT_TRUE(frames[0] == frames[1]) << "the same decoded picture";
  }
  // Overwriting the file with a 12 x 7 image while the camera runs must show up in a later frame.
  folder_.write("one.png", pngText(12, 7));
  EXPECT_TRUE(waitFor([](const std::vector<Image>& all) {
    return !all.empty() && all.back().pixelWidth() == 12 && all.back().pixelHeight() == 7;
  })) << "a changed file is shown";
  camera->stop();
  camera->sessionQueue().waitUntilIdle();
  subscription.cancel();
}

// A missing file and an empty folder both give a session with no inputs, and capture is refused at
// once: capturing stays false and the completion never runs.
TEST_F(CameraFileSourceTest, AMissingOrEmptySourceIsNoCamera) {
  std::filesystem::create_directories(folder_ / "empty");
  for (const auto& source : {folder_ / "missing.png", folder_ / "empty"}) {
    SCOPED_TRACE(source.string());
    auto camera = runningCamera(source);
    EXPECT_TRUE(camera->session()->inputs().empty());
    camera->capture([](const Image&) { ADD_FAILURE() << "no photo expected"; });
    EXPECT_FALSE(camera->capturing.value());
  }
}

}  // namespace
}  // namespace tz
