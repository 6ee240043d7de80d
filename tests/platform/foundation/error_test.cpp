/*
 * Checks the text an Error shows: its given description, otherwise a sentence naming domain and
 * code, and the same text through what() and describe().
 */
#include "foundation/error.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tz {
namespace {

TEST(ErrorTest, LocalizedDescriptionComesFromUserInfoOrNamesDomainAndCode) {
  EXPECT_EQ(Error::described("Net", 7, "Offline").localizedDescription(), "Offline");
  EXPECT_EQ(Error("Net", 7).localizedDescription(),
            "The operation couldn\u2019t be completed. (Net error 7.)");
  EXPECT_STREQ(Error::described("Net", 7, "Offline").what(), "Offline");
}

TEST(ErrorTest, DescribeUsesTheErrorsOwnDescription) {
  // Caught as std::exception, the static Error type is lost, and describe must still find the
  // Error's own description.
  try {
    throw Error::described("D", 1, "bad");
  } catch (const std::exception& e) {
    EXPECT_EQ(describe(e), "bad");
  }
  EXPECT_EQ(describe(std::runtime_error("plain")), "plain");
}

}  // namespace
}  // namespace tz
