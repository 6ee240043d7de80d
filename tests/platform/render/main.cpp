#include <gtest/gtest.h>

#include <cstdlib>

#include "render/desktop_application.h"

// Snapshots draw text with real fonts, and windows run as the program runs
// them: one offscreen desktop application lives for the whole test run.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  tz::DesktopApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
