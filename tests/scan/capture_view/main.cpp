#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

// Frames are made and decoded with Qt's images: one offscreen application.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
