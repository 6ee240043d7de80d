#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "app/pickers/camera_picker_view.h"
#include "dispatch/main_queue.h"
#include "graphics/image.h"
#include "media/fake_capture_device.h"
#include "picker_fixture.h"
#include "position_photo.h"

namespace tz::testing {

// Hears what the capture screen hands on, then passes it to the delegate it
// stands in front of.
class RecordingCameraDelegate : public CameraCaptureController::Delegate {
 public:
  explicit RecordingCameraDelegate(std::shared_ptr<CameraCaptureController::Delegate> next)
      : next_(std::move(next)) {}
  void didFinishPicking(CameraCaptureController& picker, const CameraPickerInfo& info) override {
    infos.push_back(info);
    if (next_) next_->didFinishPicking(picker, info);
  }
  void didCancel(CameraCaptureController& picker) override {
    ++cancels;
    if (next_) next_->didCancel(picker);
  }

  std::vector<CameraPickerInfo> infos;
  int cancels = 0;

 private:
  std::shared_ptr<CameraCaptureController::Delegate> next_;
};

class CameraPickerTest : public PickerTest {
 protected:
  // Presents the camera picker and lets its session start.
  std::shared_ptr<CameraCaptureController> presentCamera() {
    CameraPickerView::present(recordPhoto(), services({camera_}));
    settle();
    auto picker = presentedPicker<CameraCaptureController>();
    if (picker) {
      picker->sessionQueue().waitUntilIdle();
      settle();
    }
    return picker;
  }

  std::shared_ptr<FakeCaptureDevice> camera_ = std::make_shared<FakeCaptureDevice>();
};

}  // namespace tz::testing
