#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

// The JavaScript engine's collector keeps its own bookkeeping in memory the
// leak checker does not scan, and frees it only when the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libjavascriptcoregtk\n"; }

// Text is measured and drawn with real fonts: one offscreen Qt application
// lives for the whole test run.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
