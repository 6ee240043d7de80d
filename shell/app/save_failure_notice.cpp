#include "shell/app/save_failure_notice.h"

#include <algorithm>

#include "shell/app/save_failure_alert.h"
#include "uikit/system_colors.h"

namespace tz {
namespace {

constexpr double kNoticeHeight = 26;

}  // namespace

ui::View saveFailureNotice(const OwedSaves& owed) {
  const Color red = systemRedColor();
  ui::View line = ui::Text(owedSavesNotice(owed))
                      .font(Font::systemFont(13, FontWeight::semibold))
                      .foregroundColor(red)
                      .lineLimit(1)
                      .minimumScaleFactor(0.7)
                      .padding(ui::Edges::horizontal(), 12)
                      .frame(std::nullopt, kNoticeHeight)
                      .background(ui::Capsule().fill(red.withAlphaComponent(0.14)))
                      .padding(ui::Edges::horizontal(), 16)
                      .accessibilityIdentifier("save-failure-notice");
  // Centred in the band above the safe area, where no screen draws.
  return ui::GeometryReader([line](const ui::GeometryProxy& proxy) {
           const double band = std::max(proxy.safeAreaInsets().top, kNoticeHeight + 8);
           return line.frame(proxy.size().width, band).offset(0, -proxy.safeAreaInsets().top);
         })
      .allowsHitTesting(false);
}

}  // namespace tz
