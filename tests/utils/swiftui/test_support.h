#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "dispatch/main_queue.h"
#include "graphics/text_measurer.h"
#include "swiftui/inspection.h"
#include "swiftui/view.h"
#include "swiftui/view_graph.h"
#include "utils/core/recording_error_tracker.h"

namespace tz::testing {

// An empty main queue on the virtual clock, fixed text metrics and soft
// assertions collected.
class SwiftUIHelpersTest : public ::testing::Test {
 protected:
  SwiftUIHelpersTest() { setTextMeasurer(std::make_shared<FixedTextMeasurer>()); }
  ~SwiftUIHelpersTest() override { setTextMeasurer(nullptr); }

  static void drain() { MainQueue::shared().runUntilIdle(); }

  MainQueueTestScope queue_;
  ScopedRecordingTracker tracker_;
};

inline const ui::Node& require(const ui::Node* node, const std::string& what) {
  if (!node) throw std::runtime_error("no node: " + what);
  return *node;
}

}  // namespace tz::testing
