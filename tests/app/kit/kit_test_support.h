#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "app/haptics/haptics.h"
#include "dispatch/main_queue.h"
#include "foundation/user_defaults.h"
#include "graphics/text_measurer.h"
#include "swiftui/node.h"
#include "uikit/feedback_generator.h"

namespace tz::testing {

inline const ui::Node& require(const ui::Node* node, const std::string& what) {
  if (!node) throw std::runtime_error("no node: " + what);
  return *node;
}

// A virtual clock, fixed text measures and the app's haptics over in-memory
// settings (vibration on), with an empty haptic record.
class KitViewTest : public ::testing::Test {
 protected:
  KitViewTest() {
    setTextMeasurer(std::make_shared<FixedTextMeasurer>());
    settings->vibrationOn = true;
    setAppHaptics(std::make_shared<Haptics>(settings));
    HapticLog::shared().clear();
  }
  ~KitViewTest() override {
    setAppHaptics(nullptr);
    HapticLog::shared().clear();
    setTextMeasurer(nullptr);
  }
  static std::size_t haptics() { return HapticLog::shared().records().size(); }

  MainQueueTestScope queue_;
  std::shared_ptr<AppSettings> settings = std::make_shared<AppSettings>(UserDefaults::inMemory());
};

}  // namespace tz::testing
