#include "text/detail/formula_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "comma_decimal_locale.h"

namespace tz {
namespace {

// A formula's drawing as the typesetter writes it: a viewBox in thousandths
// of an em with y = 0 on the baseline, here with fractional numbers.
const std::string kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 -750.5 1500.25 1000.5">)"
    R"(<rect x="0" y="-750.5" width="1500.25" height="1000.5" fill="black"/></svg>)";

void expectSizeFromViewBox(const std::string& where) {
  const TexImage image = detail::drawFormulaSvg(kSvg, 16, Color(1, 0, 0), 2);
  EXPECT_DOUBLE_EQ(image.width, 1500.25 * 0.016) << where;
  EXPECT_DOUBLE_EQ(image.ascent, 750.5 * 0.016) << where;
  EXPECT_DOUBLE_EQ(image.descent, 250 * 0.016) << where;
}

// The size is read from the drawing's numbers the same way whatever decimal
// mark the desktop's locale uses.
TEST(FormulaImageTest, SizeComesFromTheViewBoxInEveryLocale) {
  expectSizeFromViewBox("C locale");
  {
    testing::CommaDecimalLocale commaLocale;
    ASSERT_TRUE(commaLocale.active()) << "localedef could not make the comma locale";
    expectSizeFromViewBox("comma locale");
  }
  EXPECT_THROW(
      detail::drawFormulaSvg(R"(<svg viewBox="0 -1.2.3 10 10"></svg>)", 16, Color(1, 0, 0), 2),
      Error);
}

}  // namespace
}  // namespace tz
