#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

// One offscreen Qt application for the whole run.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("TEZMO_RUNNING_TESTS", "1", 0);
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
