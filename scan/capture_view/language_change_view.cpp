/*
 * Builds the translate-language sheet. languageDisplayName and languageFlag render a single
 * language, languageRow turns it into a tappable row with a check mark, and
 * LanguageChangeView::body lists the rows under a titled bar with a close button. A tap writes the
 * identifier through the selection binding and then calls onChange. The check mark reflects the
 * binding's value as read when body runs.
 */
#include "scan/capture_view/language_change_view.h"

#include <memory>

#include "app/kit/responsive_button.h"
#include "app/kit/titled_bar_view.h"
#include "app/model/region.h"
#include "app/resources/asset_symbols.h"
#include "scan/style/scan_colors.h"
#include "scan/style/scan_icon.h"
#include "uikit/system_colors.h"

namespace tz {

std::string languageDisplayName(const std::string& identifier) {
  const Language language = Language::fromIdentifier(identifier);
  // Falls back to the raw language code when it has no English name.
  std::string name = englishLanguageName(language.code).value_or(language.code);
  if (language.scriptCode) {
    // The script is appended only when the identifier has a script code with a known English name.
    if (const auto script = englishScriptName(*language.scriptCode)) {
      name += " (" + *script + ")";
    }
  }
  return name;
}

ui::View languageFlag(const Language& language) {
  bool hasFlag = false;
  // A flag is used only when there is a region code and Region finds a flag image for it.
  if (language.regionCode) hasFlag = Region{*language.regionCode}.flagImage().has_value();
  const std::string name =
      hasFlag ? flagImageName(*language.regionCode) : std::string("unknown-flag");
  return scanIcon(name, false, Color::black(), Size{24, 24});
}

namespace {

ui::View languageRow(const Language& language, bool selected, std::function<void()> select,
                     UserInterfaceStyle style) {
  // The unselected ring has the same 22 x 22 size as the check mark, so selecting a row does not
  // shift its layout.
  const ui::View checkmark =
      ui::If(selected,
             scanIcon("checkmark.circle.fill", true, AssetSymbols::accentBlue().color(),
                      Size{22, 22}, style, FontWeight::medium),
             ui::Circle().stroke(tertiaryLabelColor(), 1.5).frame(22, 22));
  // layoutPriority(1) gives the name its width before the spacer. The huge maxWidth stretches the
  // row across the list, and contentShape makes the gaps tappable too.
  const ui::View content = ui::HStack(ui::VerticalAlignment::center, 12.0,
                                      {languageFlag(language),
                                       ui::Text(languageDisplayName(language.identifier()))
                                           .font(Font::systemFont(17, FontWeight::medium))
                                           .lineLimit(1)
                                           .layoutPriority(1),
                                       ui::Spacer(), checkmark})
                               .padding(EdgeInsets{0, 20, 0, 20})
                               .frame(ui::FlexibleFrame{.maxWidth = 1e9, .minHeight = 56})
                               .contentShape(ui::Rectangle());
  // The 56 divider inset is 20 padding + 24 flag + 12 spacing, so the line starts under the name.
  return ui::VStack(0, {ui::Button(content, std::move(select))
                            .buttonStyle(std::make_shared<const ResponsiveButtonStyle>()),
                        ui::Divider().padding(ui::Edges(ui::Edge::leading), 56)})
      .accessibilityIdentifier("language-" + language.identifier());
}

}  // namespace

ui::View LanguageChangeView::body(ui::Context& context) const {
  // The view's own dismiss wins; otherwise the environment's is used.
  const auto dismiss = this->dismiss ? this->dismiss : context.environment().dismiss;
  // Copying the view lets the row closures hold the binding and onChange by value instead of
  // pointing at this.
  const auto self = *this;
  // The selection is read once per body, and every row compares against that value.
  const std::string current = selection.get();
  const UserInterfaceStyle style = context.environment().interfaceStyle();

  const ui::View rows =
      ui::LazyVStack(ui::HorizontalAlignment::center, 0.0,
                     {ui::ForEach(
                         languages, [](const Language& language) { return language.identifier(); },
                         [self, current, style](const Language& language) {
                           const bool selected = current == language.identifier();
                           return languageRow(
                               language, selected,
                               [self, language] {
                                 // The selection is written before onChange runs, so the callback
                                 // sees the new value stored.
                                 self.selection.set(language.identifier());
                                 if (self.onChange) self.onChange(language);
                               },
                               style);
                         })})
          .padding(EdgeInsets{60, 0, 20, 0});

  const ui::View close =
      ui::Button(scanIcon("xmark.circle.fill", true, systemGrayColor().withAlphaComponent(0.5),
                          Size{26, 26}, style),
                 [dismiss] {
                   if (dismiss) dismiss();
                 })
          .buttonStyle(std::make_shared<const ResponsiveButtonStyle>())
          .accessibilityIdentifier("language-close");
  // The bar's background is 65% opaque, so rows scrolled under it show through.
  const ui::View bar = ui::View(TitledBarView{
      "Language", 18, ui::Alignment::center(), EdgeInsets{}, 60,
      AssetSymbols::backgroundPrimary().color().withAlphaComponent(0.65), 15, 1,
      BarViewSeparator::none, EdgeInsets{0, 15, 0, 15}, ui::HStack({ui::Spacer(), close})});

  // The bar lies above the scroll view in the ZStack and is pinned to the top by the spacer.
  return ui::ZStack(
             {ui::ScrollView(rows, ui::Axis::vertical, false), ui::VStack(0, {bar, ui::Spacer()})})
      .background(ui::View(AssetSymbols::backgroundPrimary().color()).ignoresSafeArea());
}

}  // namespace tz
