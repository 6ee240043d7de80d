#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

// Images are drawn with Qt and the file dialog is a widget: one offscreen Qt
// widgets application lives for the whole test run.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
