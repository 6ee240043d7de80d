#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

// Snapshots draw with Qt: one offscreen Qt application lives for the whole
// test run.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
