#pragma once

#include <memory>
#include <vector>

#include "media/capture_device.h"

namespace tz::detail {

// The machine's cameras through Qt Multimedia; none without a Qt application.
std::vector<std::shared_ptr<CaptureDevice>> qtCameraDevices();

}  // namespace tz::detail
