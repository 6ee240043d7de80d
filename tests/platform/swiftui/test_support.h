#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "dispatch/main_queue.h"
#include "graphics/text_measurer.h"
#include "swiftui/inspection.h"
#include "swiftui/view.h"
#include "swiftui/view_graph.h"

namespace tz::ui::testing {

// Every test: an empty main queue on the virtual clock and text measured by
// the fixed metric (a 17-point character is 8.5 wide, a line 17 high).
class UiTest : public ::testing::Test {
 protected:
  UiTest() { setTextMeasurer(std::make_shared<FixedTextMeasurer>()); }
  ~UiTest() override { setTextMeasurer(nullptr); }

  MainQueueTestScope queue_;

  static void drain() { MainQueue::shared().runUntilIdle(); }
};

inline const Node& require(const Node* node, const char* what) {
  if (!node) throw std::runtime_error(std::string("no node: ") + what);
  return *node;
}

}  // namespace tz::ui::testing
