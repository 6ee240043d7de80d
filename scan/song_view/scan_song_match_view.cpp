/*
 * Builds the declarative screen for a matched song, along with its live share and dismiss
 * services. body keeps the view model and an artwork loader as state objects, so both survive
 * rebuilds. It starts the artwork load on each build, and the loader runs it only once. The
 * backdrop, top bar, title row and open button are stacked over a dark background. Every button
 * closure holds the model weakly and does nothing once the model is gone.
 */
#include "scan/song_view/scan_song_match_view.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "app/haptics/haptic_event.h"
#include "app/kit/responsive_button.h"
#include "app/resources/asset_symbols.h"
#include "app/resources/generated_strings.h"
#include "app/resources/icon_rendering.h"
#include "app/resources/image_assets.h"
#include "app/resources/symbol_weight.h"
#include "app/sharing/share_service.h"
#include "dispatch/weak_guard.h"
#include "graphics/text_measurer.h"
#include "scan/song/song_live_services.h"
#include "scan/song_view/song_artwork.h"
#include "uikit/application.h"
#include "uikit/screen.h"
#include "uikit/system_colors.h"
#include "utils/core/soft_assertion.h"
#include "utils/uikit/application_helpers.h"

namespace tz {

namespace {

// Upper-cases byte by byte through std::toupper; the cast to unsigned char keeps bytes above 127
// from reaching toupper as negative values.
std::string upperCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// "background-primary" as the dark appearance has it, whatever the current one.
Color darkBackground() {
  // Both the backdrop gradient and the screen's background use this colour, so they match in
  // either appearance.
  return AssetSymbols::backgroundPrimary().color().resolved(UserInterfaceStyle::dark);
}

// White at 25 % at half opacity.
Color faintWhite() { return Color::white(0.25).withAlphaComponent(0.5); }

// A symbol in two colours (the glyph, then the shape behind it), as large as
// the font's line and at its weight.
ui::View paletteSymbol(const std::string& name, const Font& font, const Color& primary,
                       const Color& secondary) {
  const auto icon = symbolImage(name);
  // The side is the font's line height rounded up, so a 38.2-point line gives a 39 by 39 image. A
  // missing symbol still fills that square with a clear view, so the row keeps its size.
  const double side = std::ceil(textMeasurer()->metrics(font).lineHeight());
  if (!icon) return ui::View(Color::clear()).frame(side, side);
  return ui::Image(renderIcon(symbolAtWeight(*icon, font.weight), Size{side, side},
                              UIScreen::main().scale(), IconPalette(primary, secondary)));
}

// A round bar button: a circle symbol, 32 points, black, white on faint
// white; pressing it down plays the selection haptic.
ui::View barButton(const std::string& symbol, std::function<void()> action,
                   const std::string& identifier) {
  auto style = std::make_shared<ResponsiveButtonStyle>();
  style->feedback = HapticEvent::selection();
  // Scale and opacity stay at 1 and there is no press animation, so a press changes nothing on
  // screen.
  style->pressedScale = 1;
  style->pressedOpacity = 1;
  style->pressAnimation = std::nullopt;
  return ui::Button(paletteSymbol(symbol, Font::systemFont(32, FontWeight::black), Color::white(),
                                  faintWhite()),
                    std::move(action))
      .buttonStyle(std::shared_ptr<const ui::PrimitiveButtonStyle>(std::move(style)))
      .accessibilityIdentifier(identifier);
}

// The artwork once loaded: kept with the screen, asked for on first build.
class ArtworkLoader : public ObservableObject, public std::enable_shared_from_this<ArtworkLoader> {
 public:
  std::optional<Image> image;

  void load(const std::optional<std::string>& url) {
    // Every build calls load again. started_ makes each call after the first return at once, even
    // after a failed load, so a cover is requested at most once per loader.
    if (started_ || !url) return;
    started_ = true;
    // guardWeak hands the callback the loader as a reference instead of a strong capture. A
    // missing image leaves image empty, and the backdrop then shows no cover.
    loadSongArtwork(*url, guardWeak(*this, [](ArtworkLoader& self, std::optional<Image> loaded) {
      if (!loaded) return;
      ui::withAnimation(ui::Animation::easeInOut(), [&] {
        // Announcing the change before assigning, inside withAnimation, lets observers rebuild
        // with the ease-in-out fade.
        self.objectWillChange().send();
        self.image = std::move(loaded);
      });
    }));
  }

 private:
  bool started_ = false;
};

}  // namespace

ScanSongMatchServices ScanSongMatchServices::live() {
  ScanSongMatchServices services;
  services.share = [](const ShareContent& content, ShareCompletion completion) {
    auto top = topViewController(UIApplication::shared());
    // Without a top controller there is nothing to present the sheet from, so the request ends
    // here and the completion is never called.
    if (!top) {
      softAssertionFailure(ScanSongMatchView::kShareFailure);
      return;
    }
    ShareService::shared().share(content, *topmostPresented(top), Rect(),
                                 [completion](std::optional<std::string> activity, bool completed) {
                                   // Adapts the service's (activity, completed) order to
                                   // ShareCompletion's (completed, activity), and skips an empty
                                   // completion.
                                   if (completion) completion(completed, std::move(activity));
                                 });
  };
  services.dismiss = [] {
    if (auto top = topViewController(UIApplication::shared())) top->dismiss(true);
  };
  return services;
}

ScanSongMatchView::ScanSongMatchView(MakeModel makeModel, ScanSongMatchServices services)
    : makeModel_(std::move(makeModel)), services_(std::move(services)) {}

ScanSongMatchView ScanSongMatchView::live(SongMediaItem match) {
  return ScanSongMatchView(
      [match] { return SongMatchViewModel::make(match, liveSongMatchServices()); });
}

ui::View ScanSongMatchView::body(ui::Context& context) const {
  // stateObject calls makeModel_ only on the first build and returns the stored model afterwards.
  // The closures below capture `weak`, so they never keep the model alive.
  const std::shared_ptr<SongMatchViewModel> model = context.stateObject(makeModel_);
  const auto artwork = context.stateObject([] { return std::make_shared<ArtworkLoader>(); });
  artwork->load(model->match().artworkURL);
  std::weak_ptr<SongMatchViewModel> weak = model;

  // Backdrop: the artwork under a darkening gradient, up under the status bar.
  const std::optional<Image> cover = artwork->image;
  const Color dark = darkBackground();
  const ui::View backdrop =
      ui::GeometryReader([cover, dark](const ui::GeometryProxy& proxy) {
        const Size size = proxy.size();
        // Until the cover arrives, the image slot is an empty view, which leaves only the gradient
        // over the dark background.
        ui::View image = cover ? ui::View(ui::Image(*cover).resizable())
                                     .scaledToFill()
                                     .frame(size.width, size.height)
                                     .accessibilityIdentifier(kArtworkIdentifier)
                               : ui::EmptyView();
        // From the top left, so the cover starts at the top edge.
        return ui::ZStack(ui::Alignment::topLeading(),
                          {image, ui::View(ui::LinearGradient(
                                               std::vector<ui::GradientStop>{
                                                   {dark.withAlphaComponent(0.2), 0}, {dark, 1}},
                                               ui::UnitPoint::top(), ui::UnitPoint::bottom()))
                                      .frame(size.width + 1, size.height + 1)});
      }).ignoresSafeArea(ui::Edges(ui::Edge::top));

  // An empty services_.dismiss falls back to the environment's dismiss, which may itself be empty,
  // hence the check inside the button.
  const auto dismiss = services_.dismiss ? services_.dismiss : context.environment().dismiss;
  const auto share = services_.share;
  const ui::View topBar =
      ui::HStack({barButton(
                      "xmark.circle.fill",
                      [dismiss] {
                        if (dismiss) dismiss();
                      },
                      kCloseIdentifier),
                  ui::Spacer(),
                  barButton(
                      "square.and.arrow.up.circle.fill",
                      [weak, share] {
                        auto alive = weak.lock();
                        // Sharing needs both a live model, for the text, and a share service;
                        // otherwise the tap does nothing.
                        if (!alive || !share) return;
                        share(ShareContent{ShareItem::text(alive->shareText()), std::nullopt,
                                           std::nullopt},
                              [weak](bool completed, std::optional<std::string> activity) {
                                // The result reaches the model only if the model still exists when
                                // the sheet closes.
                                if (auto model = weak.lock()) {
                                  model->shareFinished(completed, activity);
                                }
                              });
                      },
                      kShareIdentifier)})
          .frame(std::nullopt, 60)
          .padding(ui::Edges(ui::Edge::leading) | ui::Edge::trailing, 15);

  // While paused() has no value, the label shows a spinner. Otherwise it shows play when paused
  // and pause when playing.
  const std::optional<bool> paused = model->paused();
  const ui::View playLabel =
      ui::ZStack({!paused ? ui::ProgressView()
                          : ui::View(ui::Image::systemName(*paused ? "play.fill" : "pause.fill"))
                                .font(Font::systemFont(22, FontWeight::heavy))})
          .font(Font::systemFont(20, FontWeight::heavy))
          .frame(ui::FlexibleFrame{.maxWidth = 60, .maxHeight = 60})
          .foregroundColor(Color::white())
          .background(ui::View(systemPinkColor()))
          .clipShape(ui::Circle());
  auto playStyle = std::make_shared<ResponsiveButtonStyle>();
  playStyle->feedback = HapticEvent::selection();
  // Shrinks slightly on press with a 0.15 s ease, unlike the bar buttons, which keep their size.
  playStyle->pressedScale = 0.985;
  playStyle->pressedOpacity = 1;
  playStyle->pressAnimation = ui::Animation::easeInOut(0.15);
  const ui::View playButton =
      ui::Button(playLabel,
                 [weak] {
                   if (auto alive = weak.lock()) alive->playButtonPressed();
                 })
          .buttonStyle(std::shared_ptr<const ui::PrimitiveButtonStyle>(std::move(playStyle)))
          .accessibilityIdentifier(kPlayIdentifier);

  // Each text line is white and leading-aligned, and holds at most two lines. Before running out
  // of room, it may shrink to half its font size.
  const auto line = [](const std::string& text, double size, FontWeight weight) {
    return ui::Text(text)
        .foregroundColor(Color::white())
        .font(Font::systemFont(size, weight))
        .multilineTextAlignment(ui::TextAlignmentMode::leading)
        .minimumScaleFactor(0.5)
        .lineLimit(2);
  };
  const ui::View infoRow =
      ui::HStack(20.0, {ui::VStack(ui::HorizontalAlignment::leading, 5.0,
                                   {line(model->displayTitle(), 32, FontWeight::heavy),
                                    line(model->displayArtist(), 22, FontWeight::light)}),
                        // The round button takes its room first, then the
                        // names, then the spacer.
                        ui::Spacer().layoutPriority(-1), playButton.layoutPriority(1)})
          .padding(ui::Edges(ui::Edge::leading) | ui::Edge::trailing, 25);

  const Color openBackground = faintWhite();
  // Draws the open button as a filled responsive button, with white bold 16-point text on faint
  // white.
  auto openStyle = std::make_shared<PrimitiveButtonStyleBuilder>(
      [openBackground](const ui::PrimitiveButtonStyleConfiguration& configuration) {
        return ui::View(ResponsiveButton::filled(configuration, Font::boldSystemFont(16),
                                                 Color::white(), openBackground, 20));
      });
  // The button is fixed at 125 by 40. An outer frame then lets it spread up to 400 wide, and the
  // identifier sits on the inner frame.
  const ui::View openButton =
      ui::Button(
          ui::HStack(
              6.0,
              {ui::Image::systemName("apple.logo").font(Font::systemFont(18, FontWeight::regular)),
               ui::Text(upperCased(GeneratedStrings::General::open())).minimumScaleFactor(0.5)}),
          [weak] {
            if (auto alive = weak.lock()) alive->open();
          })
          .frame(125, 40)
          .accessibilityIdentifier(kOpenIdentifier)
          .frame(ui::FlexibleFrame{.maxWidth = 400})
          .buttonStyle(std::shared_ptr<const ui::PrimitiveButtonStyle>(std::move(openStyle)));

  const ui::View bottomPanel =
      ui::VStack(60.0, {infoRow, openButton}).padding(ui::Edges(ui::Edge::bottom), 60);

  // The dark fill ignores every safe area, so no other colour shows at the edges. Leaving the
  // screen tells the model through disappeared().
  return ui::ZStack({backdrop, ui::VStack({topBar, ui::Spacer(), bottomPanel})})
      .background(ui::View(dark).ignoresSafeArea())
      .onDisappear([weak] {
        if (auto alive = weak.lock()) alive->disappeared();
      });
}

}  // namespace tz
