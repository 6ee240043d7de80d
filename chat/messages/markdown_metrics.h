#pragma once

// Sizes the Markdown blocks are drawn with, shared by the views and the
// height estimate of long texts (in points unless named otherwise).
namespace tz::markdown_metrics {

constexpr double kCodePadding = 12;
constexpr double kCellPaddingY = 5;
constexpr double kRuleHeight = 2;
// Deeper nesting keeps this indent (in ems), so deep lists stay on screen.
constexpr double kMaxIndentEms = 8;

}  // namespace tz::markdown_metrics
