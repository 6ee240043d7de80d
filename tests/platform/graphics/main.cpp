#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

// Qt's font fallback (QFontEngineMultiFontConfig, for letters the interface
// font lacks) keeps fontconfig's matched patterns to the end; the leak is
// outside our code.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Text is measured and drawn with real fonts: one offscreen Qt application
// lives for the whole test run.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
