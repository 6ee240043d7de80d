/*
 * Builds the stateless settings rows. Each row body places an accessory into the shared
 * SettingsRowView layout, and the tappable kinds wrap the result in rowButton, which plays the
 * selection haptic before the caller's closure. SettingsGroupView stacks an optional header and
 * divider above its content. The switch is drawn from shapes and flips its binding when tapped,
 * while the switch row reports changes of the bound value through onChange rather than through the
 * tap.
 */
#include "shell/settings/settings_row_views.h"

#include <cctype>
#include <utility>

#include "app/haptics/haptics.h"
#include "app/resources/asset_symbols.h"
#include "uikit/label.h"
#include "uikit/system_colors.h"

namespace tz {

namespace {

// Horizontal padding shared by group headers, their dividers and rows, so all their edges line up.
constexpr double kRowInset = 15;

ui::Edges horizontal() { return ui::Edges::horizontal(); }

std::string upperCased(std::string text) {
  // Casting to unsigned char keeps std::toupper defined for bytes above 0x7F; it maps each byte
  // alone.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void playSelection() {
  // With no haptics service, the tap only skips the haptic; the action still runs.
  if (auto haptics = appHaptics()) haptics->play(HapticEvent::selection());
}

// A plain button: the label as it is, the action after the selection haptic.
// The whole row takes the tap, the gaps between its parts included.
ui::View rowButton(ui::View label, std::function<void()> onTap) {
  return ui::Button(label.contentShape(ui::Rectangle()), [onTap = std::move(onTap)] {
    playSelection();
    if (onTap) onTap();
  });
}

}  // namespace

ui::View SettingsGroupView::body(ui::Context&) const {
  std::vector<ui::View> children;
  // Without a title, neither the header nor its divider is added, and only the content is stacked.
  if (title) {
    const Color tint = AssetSymbols::foregroundSecondaryMeadow().color();
    const ui::View header =
        ui::HStack(ui::VerticalAlignment::center, 5.0,
                   {icon, ui::Text(upperCased(*title)).frame(std::nullopt, 40.0), ui::Spacer()})
            .font(Font::systemFont(16, FontWeight::heavy))
            .foregroundColor(tint)
            .padding(horizontal(), kRowInset);
    children.push_back(header);
    children.push_back(ui::Divider().padding(horizontal(), kRowInset));
  }
  children.push_back(content);
  return ui::VStack(ui::HorizontalAlignment::center, 0.0, std::move(children));
}

ui::View SettingsRowView::body(ui::Context&) const {
  // The title's layoutPriority of 1 gives it width ahead of the spacer and accessory. Within its
  // 48-point-high frame, it may shrink to a tenth of its size so that it fits in two lines.
  const ui::View row = ui::HStack(ui::VerticalAlignment::center, 10.0,
                                  {icon.foregroundColor(labelColor()).frame(28.0, 28.0),
                                   ui::Text(title)
                                       .lineLimit(2)
                                       .multilineTextAlignment(ui::TextAlignmentMode::leading)
                                       .minimumScaleFactor(0.1)
                                       .foregroundColor(labelColor())
                                       .font(Font::systemFont(17, FontWeight::regular))
                                       .frame(std::nullopt, 48.0)
                                       .layoutPriority(1),
                                   ui::Spacer(), accessory});
  std::vector<ui::View> children{row};
  // The divider sits inside the padded stack, so it spans the row's inset width and not the full
  // width.
  if (underlined) children.push_back(ui::Divider());
  return ui::VStack(ui::HorizontalAlignment::center, 0.0, std::move(children))
      .padding(horizontal(), kRowInset);
}

ui::View SettingsExpandRowView::body(ui::Context&) const {
  std::vector<ui::View> parts;
  if (value) {
    parts.push_back(ui::Text(*value)
                        .font(Font::systemFont(16, FontWeight::heavy))
                        .foregroundColor(secondaryLabelColor())
                        .lineLimit(1)
                        .minimumScaleFactor(0.5));
  }
  // While busy, the progress view takes the chevron's place. The row stays tappable, because
  // rowButton still wraps it, so guarding against repeated starts is left to onTap.
  if (busy) {
    parts.push_back(ui::ProgressView()
                        .foregroundColor(secondaryLabelColor())
                        .accessibilityIdentifier("row-progress"));
  } else {
    parts.push_back(ui::Image::systemName("chevron.right")
                        .font(Font::systemFont(15, FontWeight::black))
                        .foregroundColor(secondaryLabelColor())
                        .opacity(0.6));
  }
  // Where the row is narrow, the value shrinks with the title.
  const ui::View accessory =
      ui::HStack(ui::VerticalAlignment::center, 10.0, std::move(parts)).layoutPriority(1);
  // The value and the chevron or spinner become the accessory; their layoutPriority of 1 lets them
  // compete with the title for width.
  return rowButton(ui::View(SettingsRowView{title, icon, underlined, accessory}), onTap);
}

ui::View settingsSwitch(ui::Binding<bool> isOn) {
  const bool on = isOn.get();
  // The off track is a fixed grey at 0.32 alpha instead of the accent colour.
  const Color track =
      on ? AssetSymbols::accentBlue().color() : Color(120 / 255.0, 120 / 255.0, 128 / 255.0, 0.32);
  // The knob is 27 points plus 2 points of padding on each side, which makes 31 points, the
  // track's height. It therefore sits flush at either end of the 51-point capsule.
  const ui::View knob = ui::Circle().fill(Color::white()).frame(27.0, 27.0).padding(2);
  // The ZStack's alignment places the knob at the trailing end when on and the leading end when
  // off. The accessibility identifier reflects the state at this evaluation.
  return ui::ZStack(on ? ui::Alignment::trailing() : ui::Alignment::leading(),
                    {ui::Capsule().fill(track).frame(51.0, 31.0), knob})
      .frame(51.0, 31.0)
      .contentShape(ui::Capsule())
      .onTapGesture([isOn] { isOn.set(!isOn.get()); })
      .accessibilityIdentifier(on ? "switch-on" : "switch-off");
}

ui::View SettingsSwitchRowView::body(ui::Context&) const {
  const ui::View row = SettingsRowView{title, icon, underlined, settingsSwitch(isOn)};
  // onChange watches the bound value, not the tap, so onToggle receives the new value whether the
  // switch or other code changed it.
  return row.onChange(isOn.get(), [onToggle = onToggle](bool now) {
    if (onToggle) onToggle(now);
  });
}

// The filled, accent-coloured mark shows the selection; an unselected row shows a plain circle at
// 0.6 opacity.
ui::View SettingsCheckmarkView::body(ui::Context&) const {
  const ui::View mark =
      ui::Image::systemName(selected ? "checkmark.circle.fill" : "circle")
          .font(Font::systemFont(20, FontWeight::medium))
          .foregroundColor(selected ? AssetSymbols::accentBlue().color() : secondaryLabelColor())
          .opacity(selected ? 1.0 : 0.6);
  return rowButton(ui::View(SettingsRowView{title, icon, underlined, mark}), onTap);
}

}  // namespace tz
