#include "scan/capture_view/scan_capture_view.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "app/kit/responsive_button.h"
#include "app/permissions/permission_requests.h"
#include "app/permissions/system_actions.h"
#include "app/resources/asset_symbols.h"
#include "app/resources/generated_strings.h"
#include "app/resources/localized_string.h"
#include "dispatch/main_queue.h"
#include "dispatch/worker_pool.h"
#include "graphics/text_measurer.h"
#include "media/picked_image.h"
#include "scan/capture_view/language_change_view.h"
#include "scan/capture_view/scan_frame_pulse.h"
#include "scan/crop_view/crop_frame_view.h"
#include "scan/crop_view/scan_photo_crop_view.h"
#include "scan/style/scan_colors.h"
#include "scan/style/scan_icon.h"
#include "swiftui/drawing.h"
#include "system/file_chooser.h"
#include "uikit/application.h"
#include "uikit/sheet_presentation_controller.h"
#include "utils/core/soft_assertion.h"
#include "utils/swiftui/presentation.h"
#include "utils/uikit/alerts.h"
#include "utils/uikit/application_helpers.h"
#include "utils/uikit/base_hosting_controller.h"

namespace tz {

ScanCaptureServices ScanCaptureServices::live(std::shared_ptr<Analytics> analytics) {
  ScanCaptureServices services;
  services.analytics = std::move(analytics);
  services.requestPhotoLibraryAccess = [](std::function<void(PermissionStatus)> completion) {
    PermissionRequests(PermissionRequests::live()).requestPhotoLibraryAccess(std::move(completion));
  };
  services.pickPhoto =
      photoPicker([] { return FileChooser::shared(); },
                  [](const std::filesystem::path& file) { return loadPickedImage(file); });
  services.presentAlert = [](std::shared_ptr<UIViewController> alert) {
    presentOnTop(alert, true);
  };
  services.openAppSettings = [] { tz::openAppSettings(UIApplication::shared()); };
  services.topViewController = [] { return tz::topViewController(UIApplication::shared()); };
  return services;
}

ScanCaptureServices::PickPhoto ScanCaptureServices::photoPicker(
    std::function<std::shared_ptr<FileChooser>()> chooser,
    std::function<Image(const std::filesystem::path&)> read) {
  return [chooser, read](std::function<void()> reading,
                         std::function<void(std::optional<Image>)> answer) {
    FileChooserRequest request;
    request.kind = FileChooserKind::images;
    request.title = "Choose a Photo";
    chooser()->choose(request, [read, reading, answer](std::optional<std::filesystem::path> file) {
      if (!file) return answer(std::nullopt);
      if (reading) reading();
      WorkerPool::shared().async([read, answer, file = *file] {
        std::optional<Image> image;
        std::string failure;
        try {
          image = read(file);
        } catch (const std::exception& error) {
          failure = error.what();
        }
        MainQueue::shared().async([answer, image = std::move(image), failure] {
          if (!image) softAssertionFailure("failed to read the picked photo: " + failure);
          answer(image);
        });
      });
    });
  };
}

Rect ScanCaptureView::scanFrame(const Size& size, const EdgeInsets& safeArea) {
  const Rect natural(size.width / 2 - 125, size.height / 2 - 175, 250, 200);
  // Clear of the room's edges by what the pulse and the corner marks add.
  const double margin = natural.height() * (kPulseScale - 1) / 2 + 8;
  const double top = safeArea.top + margin;
  const double bottom = size.height - safeArea.bottom - kControlsHeight - margin;
  if (natural.minY() >= top && natural.maxY() <= bottom) return natural;
  const double scale = std::clamp((bottom - top) / natural.height(), 0.2, 1.0);
  const double width = natural.width() * scale;
  const double height = natural.height() * scale;
  return Rect(size.width / 2 - width / 2, (top + bottom) / 2 - height / 2, width, height);
}

void ScanCaptureView::importPhoto() const {
  const ScanCaptureView self = *this;
  services.requestPhotoLibraryAccess([self](PermissionStatus status) {
    MainQueue::shared().async([self, status] {
      if (status == PermissionStatus::authorized || status == PermissionStatus::limited) {
        const auto progress = self.model->importProgress();
        self.services.pickPhoto([progress] { progress->begin(); },
                                [self, progress](std::optional<Image> image) {
                                  progress->end();
                                  if (image) self.handleImportedPhoto(*image);
                                });
        return;
      }
      const auto openSettings = self.services.openAppSettings;
      auto alert =
          confirmationAlert(GeneratedStrings::General::noAccess(),
                            GeneratedStrings::General::noPhotoLibraryAccessImportMessage(),
                            GeneratedStrings::General::settings(),
                            GeneratedStrings::General::cancel(), [openSettings](bool confirmed) {
                              if (confirmed && openSettings) openSettings();
                            });
      self.services.presentAlert(alert);
    });
  });
}

void ScanCaptureView::handleImportedPhoto(const Image& image) const {
  services.analytics->log(AnalyticsEvent::plain("Scan Image Imported"));
  model->eventsSubject().send(ScanCaptureViewModel::Event::imported(image));
}

namespace {

// The sheet lies outside this overlay's graph, so it observes the capture
// model itself: a choice moves its checkmark at once.
struct ObservedLanguageSheet {
  std::shared_ptr<ScanCaptureViewModel> model;
  LanguageChangeView sheet;

  ui::View body(ui::Context& context) const {
    context.observe(model);
    return ui::View(sheet);
  }
};

}  // namespace

void ScanCaptureView::openLanguageChange() const {
  const auto captureModel = model;
  auto presented = std::make_shared<std::weak_ptr<UIViewController>>();
  const ui::Binding<std::string> selection(
      [captureModel] { return captureModel->translateLanguageIdentifier.value(); },
      [captureModel](std::string value) {
        captureModel->translateLanguageIdentifier = std::move(value);
      });
  LanguageChangeView sheet{selection, Language::supported(), [](const Language&) {}, {}};
  sheet.dismiss = [presented] {
    if (auto controller = presented->lock()) controller->dismiss(true);
  };
  PresentArguments<BaseHostingController> arguments;
  arguments.parent = services.topViewController ? services.topViewController() : nullptr;
  arguments.modalPresentationStyle = UIModalPresentationStyle::pageSheet;
  arguments.sheetSetup = [](UISheetPresentationController& controller) {
    controller.detents = {UISheetPresentationController::Detent::medium()};
    controller.prefersGrabberVisible = false;
  };
  *presented = present<BaseHostingController>(
      ui::View(ObservedLanguageSheet{captureModel, std::move(sheet)}), arguments);
}

void ScanCaptureView::toggleTorch() const {
  services.analytics->log(AnalyticsEvent::plain("Scan Flash Toggled"));
  model->camera()->toggleTorch();
}

namespace {

constexpr double kButtonSize = 44;
constexpr double kButtonSpacing = 8;
constexpr double kTitleInset = 15;
constexpr double kTitleSpacing = 6;
constexpr double kArrowSize = 11;
constexpr double kTitleFontSize = 14;
// The title's texts shrink together, in steps, down to this part of their
// size; then a shorter title is shown, or the text ends in an ellipsis.
constexpr double kMinimumTitleScale = 0.6;
constexpr double kTitleScaleStep = 0.02;

ui::View iconButton(ui::View icon, std::function<void()> action, const std::string& identifier) {
  return ui::Button(icon.frame(kButtonSize, kButtonSize).contentShape(ui::Rectangle()),
                    std::move(action))
      .buttonStyle(std::make_shared<const ResponsiveButtonStyle>())
      .accessibilityIdentifier(identifier);
}

Font titleFont(FontWeight weight, double scale) {
  return Font::systemFont(kTitleFontSize * scale, weight);
}

ui::View titleText(const std::string& text, double scale) {
  return ui::Text(text)
      .font(titleFont(FontWeight::medium, scale))
      .foregroundColor(Color::white())
      .lineLimit(1);
}

double textWidth(const std::string& text, const Font& font) {
  TextAttributes attributes;
  attributes.font = font;
  return std::ceil(textMeasurer()->measure(AttributedString(text, attributes)).width);
}

// One way to show the capture title: its texts at a scale of their size,
// and the rest of its pill, which keeps its size.
struct TitleLayout {
  std::function<ui::View(double scale)> make;
  std::vector<std::pair<std::string, Font>> texts;
  double restWidth = 0;

  double widthAt(double scale) const {
    double width = restWidth;
    for (const auto& [text, font] : texts) {
      width += textWidth(text, font.withSize(font.pointSize * scale));
    }
    return width;
  }
  // The largest scale, down to the minimum, at which the pill fits `room`.
  double scaleFor(double room) const {
    const double full = widthAt(1);
    if (full <= room) return 1;
    double scale = std::max(kMinimumTitleScale, (room - restWidth) / (full - restWidth));
    while (scale > kMinimumTitleScale && widthAt(scale) > room) scale -= kTitleScaleStep;
    return std::max(scale, kMinimumTitleScale);
  }
};

// The first of the title's layouts that fits `room` at the minimum scale or
// more, as large as fits; the last one, shrunk and cut, when none does.
ui::View fittedTitle(const std::vector<TitleLayout>& layouts, double room) {
  for (std::size_t i = 0; i + 1 < layouts.size(); ++i) {
    if (layouts[i].widthAt(kMinimumTitleScale) <= room)
      return layouts[i].make(layouts[i].scaleFor(room));
  }
  return layouts.back().make(layouts.back().scaleFor(room));
}

// The mode's title in its pill; in the translator mode "Translate to", an
// arrow and the target language, a button that opens the language sheet
// (the language alone where the row has no room for the rest).
std::vector<TitleLayout> captureTitleOf(const ScanCaptureView& view) {
  const auto pill = [](ui::View content) {
    return content.padding(ui::Edges(ui::Edge::leading) | ui::Edge::trailing, kTitleInset)
        .frame(std::nullopt, 30)
        .background(scanTitleBackdrop())
        .clipShape(ui::Capsule())
        .accessibilityIdentifier("capture-title");
  };
  const Font medium = titleFont(FontWeight::medium, 1);
  if (view.mode != ScanMode::translator) {
    const std::string text(captureTitle(view.mode));
    return {{[text, pill](double scale) { return pill(titleText(text, scale)); },
             {{text, medium}},
             2 * kTitleInset}};
  }
  const std::string lead = "Translate to";
  const std::string language = languageDisplayName(view.model->translateLanguageIdentifier.value());
  const ScanCaptureView self = view;
  const auto languageButton = [self, language](double scale) {
    return ui::Button(ui::Text(language)
                          .font(titleFont(FontWeight::semibold, scale))
                          .foregroundColor(AssetSymbols::accentBlue().color())
                          .lineLimit(1),
                      [self] { self.openLanguageChange(); })
        .buttonStyle(std::make_shared<const ResponsiveButtonStyle>())
        .accessibilityIdentifier("language-button");
  };
  const auto whole = [lead, languageButton, pill](double scale) {
    return pill(
        ui::HStack(ui::VerticalAlignment::center, kTitleSpacing,
                   {titleText(lead, scale),
                    scanIcon("arrow.right", true, Color::white(), Size{kArrowSize, kArrowSize},
                             UserInterfaceStyle::light, FontWeight::medium),
                    languageButton(scale)}));
  };
  const Font semibold = titleFont(FontWeight::semibold, 1);
  return {{whole,
           {{lead, medium}, {language, semibold}},
           2 * kTitleInset + 2 * kTitleSpacing + kArrowSize},
          {[languageButton, pill](double scale) { return pill(languageButton(scale)); },
           {{language, semibold}},
           2 * kTitleInset}};
}

// The control row: the buttons at its leading edge and the title over it,
// centred while it clears them; in a narrower row it moves aside and shrinks.
ui::View controlRow(std::vector<ui::View> buttons, std::vector<TitleLayout> title) {
  const double reserve = static_cast<double>(buttons.size()) * (kButtonSize + kButtonSpacing);
  buttons.push_back(ui::Spacer());
  return ui::GeometryReader([buttons, title, reserve](const ui::GeometryProxy& proxy) {
    const Size size = proxy.size();
    const ui::View pill = fittedTitle(title, size.width - reserve).layoutPriority(1);
    return ui::ZStack({ui::HStack(ui::VerticalAlignment::center, kButtonSpacing, buttons),
                       ui::HStack(ui::VerticalAlignment::center, 0.0,
                                  {ui::Spacer(reserve), pill, ui::Spacer(0)})})
        .frame(size.width, size.height);
  });
}

// The frame's overlay within its box, scaled by the pulse. A view of its
// own, so that a step of the pulse updates it alone.
struct PulseScaledFrame {
  std::shared_ptr<ScanFramePulse> pulse;
  CropFrameView look;
  Size box;
  ui::UnitPoint anchor;

  ui::View body(ui::Context& context) const {
    context.observe(pulse);
    return ui::View(look).frame(box.width, box.height).scaleEffect(pulse->scale(), anchor);
  }
};

// The pulse scales the whole overlay about the frame's centre. Beyond the
// box the scaled frame and its corners reach, the dimming never changes: it
// is drawn apart, unscaled, and the scaled overlay is clipped to the box, so
// that a step of the pulse redraws the box alone.
ui::View pulsingFrameLayer(const std::shared_ptr<ScanFramePulse>& pulse, const Size& size,
                           const EdgeInsets& safeArea) {
  const Rect frame = ScanCaptureView::scanFrame(size, safeArea);
  const CropFrameView look = CropFrameView::overlay(frame);
  const double largest = ScanCaptureView::kPulseScale;
  const double growth = largest - 1;
  const double reach = (look.cornerThickness + 2) * largest;
  const double x0 = std::floor(frame.minX() - frame.width() * growth / 2 - reach);
  const double y0 = std::floor(frame.minY() - frame.height() * growth / 2 - reach);
  const double x1 = std::ceil(frame.maxX() + frame.width() * growth / 2 + reach);
  const double y1 = std::ceil(frame.maxY() + frame.height() * growth / 2 + reach);
  const Rect box{x0, y0, x1 - x0, y1 - y0};
  const ui::UnitPoint anchor{(frame.midX() - box.minX()) / box.width(),
                             (frame.midY() - box.minY()) / box.height()};
  CropFrameView inside = look;
  inside.frame = frame.offsetBy(-box.minX(), -box.minY());
  // Plain bands of colour, which a rebuild leaves as drawn (a canvas's
  // drawing cannot be compared).
  const Color dimming = CropFrameView::dimmingColor(look.dim);
  auto band = [&dimming](double x, double y, double width, double height) {
    return ui::View(dimming)
        .frame(std::max(0.0, width), std::max(0.0, height))
        .padding(EdgeInsets{y, x, 0, 0});
  };
  const ui::View outside =
      ui::ZStack(ui::Alignment::topLeading(),
                 {band(0, 0, size.width, box.minY()),
                  band(0, box.maxY(), size.width, size.height - box.maxY()),
                  band(0, box.minY(), box.minX(), box.height()),
                  band(box.maxX(), box.minY(), size.width - box.maxX(), box.height())});
  const ui::View pulsing = ui::View(PulseScaledFrame{pulse, inside, box.size, anchor})
                               .frame(box.width(), box.height())
                               .clipped()
                               .padding(EdgeInsets{box.minY(), box.minX(), 0, 0});
  return ui::ZStack(ui::Alignment::topLeading(), {outside, pulsing})
      .frame(size.width, size.height)
      .allowsHitTesting(false);
}

// The scan frame and the dimming around it, placed on the whole screen; the
// room for the frame is the safe area (`safeArea`: the insets around it).
struct PulsingScanFrame {
  EdgeInsets safeArea;

  ui::View body(ui::Context& context) const {
    const auto pulse = context.stateObject([] { return std::make_shared<ScanFramePulse>(); });
    const EdgeInsets room = safeArea;
    return ui::GeometryReader([pulse, room](const ui::GeometryProxy& proxy) {
             return pulsingFrameLayer(pulse, proxy.size(), room);
           })
        .ignoresSafeArea()
        .onAppear([pulse] { pulse->start(ScanCaptureView::kPulseScale); })
        .onDisappear([pulse] { pulse->stop(); });
  }
};

ui::View noCameraFace() {
  const std::string text = localizedString("General", "No camera found", "No camera found");
  return ui::VStack(ui::HorizontalAlignment::center, 12.0,
                    {scanIcon("camera-symbol-30", false, Color::white(1, 0.6), Size{44, 44}),
                     ui::Text(text)
                         .font(Font::systemFont(16, FontWeight::semibold))
                         .foregroundColor(Color::white(1, 0.6))})
      .accessibilityIdentifier("no-camera");
}

// "No camera found" in the middle of the scan frame, placed on the whole
// screen as the frame is.
ui::View noCameraLayer() {
  return ui::GeometryReader([](const ui::GeometryProxy& room) {
    const EdgeInsets safeArea = room.safeAreaInsets();
    return ui::GeometryReader([safeArea](const ui::GeometryProxy& screen) {
             const Size size = screen.size();
             const Rect frame = ScanCaptureView::scanFrame(size, safeArea);
             return noCameraFace()
                 .frame(size.width, size.height)
                 .offset(frame.midX() - size.width / 2, frame.midY() - size.height / 2);
           })
        .ignoresSafeArea()
        .allowsHitTesting(false);
  });
}

}  // namespace

ui::View ScanCaptureView::body(ui::Context& context) const {
  context.observe(model);
  context.observe(model->importProgress());
  const ScanCaptureView self = *this;

  const ui::View scanFrameLayer = ui::GeometryReader([](const ui::GeometryProxy& proxy) {
    return ui::View(PulsingScanFrame{proxy.safeAreaInsets()});
  });

  std::vector<ui::View> buttons;
  const UserInterfaceStyle style = context.environment().interfaceStyle();
  buttons.push_back(iconButton(
      scanIcon("camera-gallery-icon", false, Color::white()), [self] { self.importPhoto(); },
      "import-button"));
  const auto& camera = model->camera();
  if (camera->hasTorch.value()) {
    const bool on = camera->torchMode.value() == TorchMode::on;
    const ui::View icon =
        on ? scanIcon("flash-on-icon", false, systemYellowColor(), std::nullopt, style)
           : scanIcon("flash-off-icon", false, Color::white());
    buttons.push_back(iconButton(
        icon, [self] { self.toggleTorch(); }, "torch-button"));
  }
  const ui::View row = controlRow(std::move(buttons), captureTitleOf(*this))
                           .frame(std::nullopt, 50)
                           .padding(EdgeInsets{0, 23, 120, 23});
  const ui::View controls = ui::VStack(
      {ui::View(Color::clear()).frame(std::nullopt, 60).padding(ui::Edges(ui::Edge::trailing), 20),
       ui::Spacer(), row});

  // A picked photo that is slow to read: a spinner until it is ready.
  const ui::View importing = ui::ProgressView()
                                 .foregroundColor(Color::white())
                                 .scaleEffect(1.25, ui::UnitPoint::center())
                                 .allowsHitTesting(false)
                                 .accessibilityIdentifier("import-progress");
  return ui::ZStack({scanFrameLayer, ui::If(noCamera, noCameraLayer()),
                     ui::If(model->importProgress()->isVisible(), importing), controls});
}

}  // namespace tz
