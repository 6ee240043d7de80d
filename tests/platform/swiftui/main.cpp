#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

// Some tests measure text with real fonts: one offscreen Qt application lives
// for the whole run.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("TEZMO_RUNNING_TESTS", "1", 0);
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
