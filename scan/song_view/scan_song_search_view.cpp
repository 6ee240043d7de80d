/*
 * Builds the song-search face from the model's authorized, isListening and catalogueSongs values,
 * and wires the microphone request and settings through injected services. While listening,
 * ListeningFace keeps a MeterTicker as a state object. Its timer copies the model's level into a
 * state value every kMeterInterval, so the meter is updated at that pace rather than on every
 * model change. When the screen appears, it counts the catalogue and asks for access, writing the
 * answer into the model. When it disappears, it stops the model.
 */
#include "scan/song_view/scan_song_search_view.h"

#include <cctype>
#include <string>

#include "app/kit/asset_image.h"
#include "app/kit/bubble_view.h"
#include "app/kit/error_view.h"
#include "app/permissions/permission_requests.h"
#include "app/permissions/system_actions.h"
#include "app/resources/asset_symbols.h"
#include "app/resources/file_resource.h"
#include "app/resources/generated_strings.h"
#include "dispatch/main_queue.h"
#include "dispatch/timer.h"
#include "scan/song/song_live_services.h"
#include "scan/song_view/audio_meter_view.h"
#include "scan/song_view/vector_animation_view.h"
#include "uikit/application.h"
#include "uikit/label.h"
#include "uikit/system_colors.h"
#include "utils/swiftui/timer_scheduler.h"
#include "utils/swiftui/ui_kit_containers.h"

namespace tz {

namespace {

std::string upperCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Fires every meter interval on the main run loop while it lives.
class MeterTicker {
 public:
  // The timer is made unscheduled and repeating, and only then added to the main run loop's
  // default mode, so ticks run on the main thread.
  explicit MeterTicker(std::function<void()> tick)
      : timer_(Timer::unscheduled(ScanSongSearchView::kMeterInterval, true,
                                  [tick = std::move(tick)](Timer&) { tick(); })) {
    RunLoop::main().add(timer_, RunLoopMode::defaultMode);
  }
  // Invalidating in the destructor stops the ticks once the face's state releases the ticker.
  // Copying is deleted, so the timer has a single owner and is invalidated once.
  ~MeterTicker() { timer_->invalidate(); }
  MeterTicker(const MeterTicker&) = delete;
  MeterTicker& operator=(const MeterTicker&) = delete;

 private:
  std::shared_ptr<Timer> timer_;
};

ui::View idleFace(ui::ColorScheme scheme) {
  // The white animation goes on the dark scheme and the dark one on the light scheme, so the
  // microphone stays visible.
  const FileResource& file = scheme == ui::ColorScheme::dark ? FilesGen::whiteMicJumpAnimation()
                                                             : FilesGen::darkMicJumpAnimation();
  const ui::View invitation =
      ui::ZStack({naturalSizeImage(AssetSymbols::blueGreenCirclesBlur()),
                  ui::VStack(ui::HorizontalAlignment::center, 0.0,
                             {VectorAnimationPlayer(file.url().path()).frame(70, 70),
                              ui::Text(ScanSongSearchView::kIdleText)
                                  .font(Font::systemFont(18, FontWeight::heavy))})});
  const ui::View bubble = BubbleView{EdgeInsets{8, 16, 8, 16},
                                     ui::Text(ScanSongSearchView::kBubbleText)
                                         .foregroundColor(labelColor())
                                         .font(Font::systemFont(17, FontWeight::regular)),
                                     ui::View(systemFillColor()), 7};
  // The spacer pushes the bubble to the bottom while the invitation stays centred.
  return ui::ZStack({invitation, ui::VStack({ui::Spacer(), bubble})});
}

// The meter and its caption; copies the model's level into `meterLevel`
// on every tick while it is shown.
struct ListeningFace {
  std::shared_ptr<SongSearchViewModel> model;
  ui::State<AudioMeterLevel> meterLevel;
  std::function<AudioMeterRandom()> meterRandom;

  ui::View body(ui::Context& context) const {
    std::weak_ptr<SongSearchViewModel> weak = model;
    const ui::State<AudioMeterLevel> level = meterLevel;
    // The ticker is made once for the face's life. It holds the model weakly and the state by
    // value, so a released model stops the copies but not the timer.
    context.stateObject([weak, level] {
      return std::make_shared<MeterTicker>([weak, level] {
        if (auto alive = weak.lock()) level.set(alive->meterLevel);
      });
    });
    // Each tick's set() changes the state and rebuilds this body. The level read here is what
    // onUpdate hands to the meter.
    const AudioMeterLevel shown = meterLevel.get();
    UIViewContainer<AudioMeterView> meter;
    auto random = meterRandom;
    // The meter view is made through builder, with a fresh random source taken from the services.
    meter.builder = [random] { return std::make_shared<AudioMeterView>(random()); };
    return ui::VStack(20.0, {meter
                                 .onUpdate([shown](AudioMeterView& view) {
                                   // Peak and average are doubled before reaching the meter, so an
                                   // average of 0.3 is shown as 0.6.
                                   view.level =
                                       AudioMeterLevel::make(shown.peak * 2, shown.average * 2);
                                   view.updateColumns();
                                 })
                                 .view()
                                 .frame(250, 200)
                                 .accessibilityIdentifier(ScanSongSearchView::kMeterIdentifier),
                             ui::Text(ScanSongSearchView::kListeningText)
                                 .font(Font::systemFont(18, FontWeight::heavy))});
  }
};

// Shown while the catalogue holds no song: listening could find nothing.
ui::View emptyCatalogueFace() {
  // The message may grow vertically to fit while its width follows the padding. The command text
  // is selectable so it can be copied.
  return ui::VStack(ui::HorizontalAlignment::center, 14.0,
                    {ui::Text(ScanSongSearchView::kEmptyCatalogueTitle)
                         .font(Font::systemFont(18, FontWeight::heavy)),
                     ui::Text(ScanSongSearchView::kEmptyCatalogueMessage)
                         .foregroundColor(secondaryLabelColor())
                         .font(Font::systemFont(15, FontWeight::regular))
                         .multilineTextAlignment(ui::TextAlignmentMode::center)
                         .fixedSize(false, true),
                     ui::Text(ScanSongSearchView::kAddSongsCommand)
                         .foregroundColor(labelColor())
                         .font(Font::monospacedSystemFont(15, FontWeight::medium))
                         .textSelection(true)
                         .padding(EdgeInsets{8, 12, 8, 12})
                         .background(ui::View(systemFillColor()))
                         .cornerRadius(8)})
      .padding(ui::Edges::horizontal(), 32);
}

ui::View deniedFace(const std::function<void()>& openSettings) {
  return ui::View(ErrorView{ui::Image::systemName("mic.slash.circle.fill")
                                .font(Font::systemFont(75, FontWeight::semibold))
                                .foregroundColor(systemPinkColor())
                                .padding(15),
                            GeneratedStrings::General::noAccess(),
                            GeneratedStrings::General::noMicAccessMessage(),
                            upperCased(GeneratedStrings::General::settings()),
                            [openSettings] {
                              if (openSettings) openSettings();
                            },
                            5});
}

}  // namespace

ScanSongSearchServices ScanSongSearchServices::live() {
  ScanSongSearchServices services;
  services.requestMicrophoneAccess = [](std::function<void(bool)> completion) {
    PermissionRequests(PermissionRequests::live())
        .requestCaptureAccess(CaptureMediaType::audio, [completion](bool granted) {
          MainQueue::shared().async([completion, granted] { completion(granted); });
        });
  };
  services.openSettings = [] { openAppSettings(UIApplication::shared()); };
  return services;
}

ScanSongSearchView::ScanSongSearchView(std::shared_ptr<SongSearchViewModel> model,
                                       ScanSongSearchServices services)
    : model_(std::move(model)), services_(std::move(services)) {}

ui::View ScanSongSearchView::body(ui::Context& context) const {
  const ui::State<AudioMeterLevel> meterLevel = context.state(AudioMeterLevel{});
  context.observe(model_);
  const bool authorized = model_->authorized.value();
  const bool listening = model_->isListening.value();
  // Only a count known to be zero counts as empty. While catalogueSongs has no value, the
  // listening or idle face shows instead.
  const bool emptyCatalogue = model_->catalogueSongs.value() == std::optional<std::size_t>(0);

  // Precedence runs: no access first, then an empty catalogue, then listening, else idle. For
  // example, a denied microphone with zero songs shows the denied face.
  const ui::View face = ui::If(
      !authorized, deniedFace(services_.openSettings),
      ui::If(emptyCatalogue, emptyCatalogueFace(),
             ui::If(listening, ui::View(ListeningFace{model_, meterLevel, services_.meterRandom}),
                    idleFace(context.environment().colorScheme))));

  std::weak_ptr<SongSearchViewModel> weak = model_;
  const auto request = services_.requestMicrophoneAccess;
  return ui::VStack(ui::HorizontalAlignment::center, std::nullopt, {face})
      .padding(ui::Edges(ui::Edge::bottom), 120)
      .onAppear([weak, request] {
        // Songs may have been added since the screen was last shown.
        if (auto model = weak.lock()) model->countCatalogueSongs();
        // Without a request service, the access state is left as the model already has it.
        if (!request) return;
        request([weak](bool granted) {
          // The answer is written straight into the model, whose change rebuilds this observed
          // body.
          if (auto model = weak.lock()) model->authorized = granted;
        });
      })
      .onDisappear([weak] {
        // A model that is already gone is skipped; otherwise leaving the screen always calls
        // stop().
        if (auto model = weak.lock()) model->stop();
      });
}

}  // namespace tz
