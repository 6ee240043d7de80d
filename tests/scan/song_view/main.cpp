#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

// The sound server's client library leaks its context when no server runs
// (this machine); the leak is outside our code.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpulse.so\n"; }

// Images are drawn and songs played with Qt: one offscreen Qt application
// lives for the whole test run.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
