#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/text_measurer.h"
#include "uikit/label.h"
#include "uikit_fixture.h"

namespace tz {
namespace {

// Lays lines out 1.1 x the point size high while the fonts report a line of
// 1.0 x the point size, as a layout that rounds line heights up does.
class RoundedLinesMeasurer : public FixedTextMeasurer {
 public:
  RoundedLinesMeasurer() : FixedTextMeasurer(0.5, 1.1) {}
  FontMetrics metrics(const Font& font) const override {
    FontMetrics metrics = FixedTextMeasurer::metrics(font);
    metrics.leading -= 0.1 * font.pointSize;
    return metrics;
  }
};

class LabelMeasureTest : public testing::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    setTextMeasurer(std::make_shared<RoundedLinesMeasurer>());
  }
};

// "aaaa bbbb cccc dddd" at 10 points wraps at 30 into four lines of 11, the
// widest 25 ("aaaa " with its space).
TEST_F(LabelMeasureTest, LineLimitCountsLaidOutLines) {
  ASSERT_DOUBLE_EQ(Font::systemFont(10).lineHeight(), 10);  // the short metric
  struct Case {
    int lines;
    double width;
    Size expected;
  };
  const std::vector<Case> cases = {
      {1, 30, {95, 11}},                     // one line does not wrap
      {2, 30, {25, 22}},                     // cut to two laid-out lines
      {3, 30, {25, 33}}, {0, 30, {25, 44}},  // unlimited
      {6, 30, {25, 44}},                     // more lines allowed than the text needs
      {2, 0, {95, 11}},                      // no width: one line
  };
  for (const auto& c : cases) {
    UILabel label;
    label.setFont(Font::systemFont(10));
    label.setText("aaaa bbbb cccc dddd");
    label.setNumberOfLines(c.lines);
    const Size size = label.sizeThatFits({c.width, 0});
    EXPECT_DOUBLE_EQ(size.width, c.expected.width) << c.lines << " lines at " << c.width;
    EXPECT_DOUBLE_EQ(size.height, c.expected.height) << c.lines << " lines at " << c.width;
  }
}

// With several fonts, a line is as high as the tallest font lays it out.
TEST_F(LabelMeasureTest, LineLimitFollowsTheTallestFont) {
  TextAttributes small;
  small.font = Font::systemFont(10);
  TextAttributes large;
  large.font = Font::systemFont(20);
  AttributedString text("aaaa bbbb ", small);
  text.append(AttributedString("cc", large));
  text.append(AttributedString(" dddd eeee ffff", small));
  UILabel label;
  label.setAttributedText(text);
  // At 30 every word is a line: 11, 11, 22, 11, 11, 11 high (77 in all).
  label.setNumberOfLines(0);
  EXPECT_DOUBLE_EQ(label.sizeThatFits({30, 0}).height, 77);
  label.setNumberOfLines(3);
  EXPECT_DOUBLE_EQ(label.sizeThatFits({30, 0}).height, 66);
}

}  // namespace
}  // namespace tz
