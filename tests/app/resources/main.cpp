#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // The accessors read the user's language once per process; run them in
  // English, against the resources of the source tree.
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(name);
  setenv("LANG", "C.UTF-8", 1);
  unsetenv("TEZMO_RESOURCES");
  testing::InitGoogleTest(&argc, argv);
  testing::GTEST_FLAG(death_test_style) = "threadsafe";
  return RUN_ALL_TESTS();
}
