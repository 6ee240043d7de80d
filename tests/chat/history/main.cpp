/*
 * Runs the crash-save child loop when given the flag plus three arguments, otherwise runs the
 * gtest suite.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "tests/chat/history/save_until_killed.h"

int main(int argc, char** argv) {
  if (argc == 5 && std::string_view(argv[1]) == tz::testing::kSaveUntilKilledFlag) {
    return tz::testing::saveHistoryUntilKilled(argv[2], std::atoi(argv[3]), std::atol(argv[4]));
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
