#include "shell/home/placeholder_screen.h"

#include "app/resources/asset_symbols.h"
#include "swiftui/hosting_controller.h"
#include "uikit/label.h"

namespace tz {

std::shared_ptr<UIViewController> makeUnavailableScreen(const std::string& title) {
  // Only the colour layer ignores the safe area, so it fills the screen while the ZStack keeps the
  // centred texts within it.
  ui::View body = ui::ZStack({
      ui::View(AssetSymbols::backgroundPrimary().color()).ignoresSafeArea(),
      ui::VStack(8.0,
                 {
                     ui::Text(title)
                         .font(Font::systemFont(24, FontWeight::heavy))
                         .foregroundColor(labelColor()),
                     ui::Text("Not available in this build.")
                         .font(Font::systemFont(15))
                         .foregroundColor(labelColor()),
                 }),
  });
  return std::make_shared<UIHostingController>(body);
}

}  // namespace tz
