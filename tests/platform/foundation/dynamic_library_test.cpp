/*
 * Tests DynamicLibrary, which opens a shared library by name and looks up functions with a given
 * signature. A failed lookup returns nullptr, and the library keeps the text of its first failure.
 */
#include "foundation/dynamic_library.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tz {
namespace {

TEST(DynamicLibraryTest, FunctionsOfAnOpenedLibraryAreCalledAndFailuresAreKept) {
  // libm.so.6 is the C maths library on glibc systems, where cos can be looked up.
  DynamicLibrary maths("libm.so.6");
  auto* cosine = maths.function<double(double)>("cos");
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(maths.failure(), "");

  EXPECT_EQ(maths.function<void()>("no_such_function_here"), nullptr);
  EXPECT_NE(maths.failure().find("no_such_function_here"), std::string::npos)
      << "a missing function is named";
  // A second lookup failure leaves the first message in place.
  maths.function<void()>("another_missing_one");
  EXPECT_EQ(maths.failure().find("another_missing_one"), std::string::npos)
      << "the first failure is the one kept";

  DynamicLibrary missing("libtezmo-no-such-library.so.9");
  EXPECT_NE(missing.failure().find("libtezmo-no-such-library.so.9"), std::string::npos);
  // Since opening failed, lookups return nullptr.
  EXPECT_EQ(missing.function<double(double)>("cos"), nullptr);
}

}  // namespace
}  // namespace tz
