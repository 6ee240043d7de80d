/*
 * Builds the scan tab's screen and assembles the live services it runs on. ScanSceneServices::live
 * turns the app's dependencies into factories and callbacks. body() makes one ScanSceneModel per
 * view state through makeScene, which installs the crop and match presenters, and then draws
 * either the no-access face or the camera stack from the model's state. Callbacks handed to the
 * picker, the crop screen and the lifecycle hooks hold the model weakly, so none of them keeps it
 * alive. onAppear and onDisappear drive the model's camera start and stop.
 */
#include "scan/scene/scan_scene_view.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <utility>

#include "app/kit/cross_dissolve_transition.h"
#include "app/kit/error_view.h"
#include "app/kit/instant_transition.h"
#include "app/permissions/system_actions.h"
#include "app/resources/asset_symbols.h"
#include "app/resources/generated_strings.h"
#include "scan/capture/camera.h"
#include "scan/capture_view/camera_viewfinder_view.h"
#include "scan/crop_view/scan_photo_crop_view.h"
#include "scan/picker_view/scan_mode_picker_view.h"
#include "scan/song/song_live_services.h"
#include "scan/song_view/scan_song_match_view.h"
#include "scan/style/scan_colors.h"
#include "scan/style/scan_icon.h"
#include "uikit/application.h"
#include "utils/swiftui/presentation.h"
#include "utils/swiftui/ui_kit_containers.h"
#include "utils/uikit/alerts.h"
#include "utils/uikit/application_helpers.h"
#include "utils/uikit/base_hosting_controller.h"

namespace tz {

ScanSceneServices ScanSceneServices::live(Dependencies dependencies) {
  ScanSceneServices services;
  // Copied out so the capture-model factory can capture them by value; each call of that factory
  // makes a new Camera.
  const auto analytics = dependencies.analytics;
  const auto date = dependencies.date;
  services.makeCaptureModel = [analytics, date] {
    return ScanCaptureViewModel::make(std::make_shared<Camera>(),
                                      ScanCaptureViewModel::Services::live(analytics, date));
  };
  // A supplied song-engine factory is used as is; only a missing one falls back to the live song
  // search services.
  services.makeSongSearchModel = std::move(dependencies.makeSongSearchModel);
  if (!services.makeSongSearchModel) {
    services.makeSongSearchModel = [] {
      return SongSearchViewModel::make(liveSongSearchServices());
    };
  }
  services.songSearch = ScanSongSearchServices::live();
  services.makeMatchView = [](const SongMediaItem& item) {
    return ui::View(ScanSongMatchView::live(item));
  };
  services.scene = ScanSceneModel::Services::live();
  services.picker =
      ScanModePickerModel::Services::live(dependencies.settings, dependencies.haptics);
  services.capture = ScanCaptureServices::live(analytics);
  services.files = std::move(dependencies.files);
  services.analytics = analytics;
  // Looked up at each call, so a screen is presented on whichever controller is on top at that
  // moment.
  services.topViewController = [] { return tz::topViewController(UIApplication::shared()); };
  services.openAppSettings = [] { tz::openAppSettings(UIApplication::shared()); };
  return services;
}

namespace {

using Services = std::shared_ptr<const ScanSceneServices>;

// Presents the crop screen full screen without a transition; its Done
// hands the attachment to the scene.
void presentCrop(const Services& services, const std::weak_ptr<ScanSceneModel>& scene,
                 const Image& image, Point offset) {
  // The dismiss closure is made before the controller exists, so it reads a shared weak slot
  // filled once present() returns; a dismiss before then finds it empty and does nothing.
  auto presented = std::make_shared<std::weak_ptr<UIViewController>>();
  ScanPhotoCropModel::Services cropServices;
  cropServices.files = services->files;
  cropServices.analytics = services->analytics;
  cropServices.dismiss = [presented] {
    if (auto controller = presented->lock()) controller->dismiss(true);
  };
  // A crop failure appears as a one-button alert over the topmost controller.
  cropServices.showFailure = [](const std::string& message) {
    presentOnTop(singleActionAlert(GeneratedStrings::General::oops(), message,
                                   GeneratedStrings::General::ok(), true),
                 true);
  };
  const ScanPhotoCropView view{image, offset,
                               [scene](const ImageAttachment& attachment) {
                                 if (auto alive = scene.lock()) alive->startChat(attachment);
                               },
                               cropServices};
  PresentArguments<BaseHostingController> arguments;
  arguments.parent = services->topViewController ? services->topViewController() : nullptr;
  // The crop screen appears with no transition and with an empty set of safe-area regions.
  arguments.transitioningDelegate = std::make_shared<InstantTransitioningDelegate>();
  arguments.safeAreaRegions = UISafeAreaRegions{0};
  *presented = present<BaseHostingController>(ui::View(view), arguments);
}

// Fades the match screen in over a quarter of a second.
void presentMatch(const Services& services, const SongMediaItem& item) {
  if (!services->makeMatchView) return;
  PresentArguments<BaseHostingController> arguments;
  arguments.parent = services->topViewController ? services->topViewController() : nullptr;
  arguments.transitioningDelegate = std::make_shared<CrossDissolveTransitioningDelegate>(0.25);
  arguments.safeAreaRegions = UISafeAreaRegions{0};
  present<BaseHostingController>(services->makeMatchView(item), arguments);
}

std::shared_ptr<ScanSceneModel> makeScene(const Services& services,
                                          std::function<void(const Chat&)> onChatStart) {
  // makeCaptureModel is called without a check, so the services must provide it.
  auto scene =
      ScanSceneModel::make(services->makeCaptureModel(), std::move(onChatStart), services->scene);
  // Without a song factory the scene keeps no song engine and the song face is empty.
  if (services->makeSongSearchModel) {
    scene->setSongSearchModel(services->makeSongSearchModel());
  }
  std::weak_ptr<ScanSceneModel> weak = scene;
  // The model stores these presenters, so they hold it weakly; a strong capture would keep it
  // alive.
  scene->presentCrop = [services, weak](const Image& image, Point offset) {
    presentCrop(services, weak, image, offset);
  };
  scene->presentMatch = [services](const SongMediaItem& item) { presentMatch(services, item); };
  return scene;
}

std::string uppercased(std::string text) {
  // The cast to unsigned char keeps negative bytes out of toupper; with the default C locale only
  // ASCII letters change.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

ui::View noAccessFace(const Services& services, UserInterfaceStyle style) {
  // Only the opener is copied into the button, not the whole services; with no opener the button
  // does nothing.
  const auto open = services->openAppSettings;
  return ui::View(ErrorView{scanIcon("video.slash.circle.fill.semibold", false, systemPinkColor(),
                                     Size{75, 75}, style, FontWeight::semibold)
                                .padding(15),
                            GeneratedStrings::General::noAccess(),
                            GeneratedStrings::General::noCameraAccessMessage(),
                            uppercased(GeneratedStrings::General::settings()),
                            [open] {
                              if (open) open();
                            },
                            5})
      .background(ui::View(AssetSymbols::backgroundPrimary().color()).ignoresSafeArea())
      .accessibilityIdentifier("scan-no-access");
}

ui::View modePicker(const Services& services, const std::weak_ptr<ScanSceneModel>& weak,
                    ScanMode selection) {
  const auto pickerServices = services->picker;
  UIViewContainer<ScanModePickerView> container;
  // The picker reports presses and mode changes to the scene through the weak pointer, so a freed
  // scene ignores them.
  container.builder = [weak, selection, pickerServices] {
    return ScanModePickerView::make(
        selection,
        [weak](ScanMode mode) {
          if (auto scene = weak.lock()) scene->handleModePressed(mode);
        },
        [weak](ScanMode mode) {
          if (auto scene = weak.lock()) scene->handleModeChanged(mode);
        },
        pickerServices);
  };
  return container
      .onUpdate([weak](ScanModePickerView& picker) {
        auto scene = weak.lock();
        if (!scene || picker.selectionActive() == scene->modeActive()) return;
        picker.setSelectionActive(scene->modeActive());
        picker.updateButtons(true);
      })
      .view()
      .frame(std::nullopt, ScanModePickerModel::kIntrinsicHeight)
      .accessibilityIdentifier("scan-mode-picker");
}

}  // namespace

ui::View ScanSceneView::body(ui::Context& context) const {
  const Services services = this->services;
  // The factory runs only when the view state is first created; later bodies reuse the same scene.
  const auto scene = context.stateObject([&] { return makeScene(services, onChatStart); });
  const auto& captureModel = scene->captureModel();
  // The body is rebuilt when the capture model or the camera progress announces a change.
  context.observe(captureModel);
  const auto& camera = captureModel->camera();
  context.observe(scene->cameraProgress());
  const std::weak_ptr<ScanSceneModel> weak = scene;

  // The no-access face is the default, replaced below only while access is granted.
  ui::View face = noAccessFace(services, context.environment().interfaceStyle());
  if (camera->authorized.value()) {
    const ScanMode mode = scene->mode();
    const bool song = mode == ScanMode::songSearch;
    // Example: before the first start deviceSelected() is false, so no "no camera" state shows;
    // after a selection that found no device it is true.
    const bool noCamera = scene->deviceSelected() && !camera->captureDevice();
    // In song mode the picture is blurred by 30 and covered at 0.925 opacity, animated on mode
    // changes, and the viewfinder's no-camera state is not shown.
    const ui::View viewfinder = ui::View(CameraViewfinderView{camera->session(), noCamera && !song})
                                    .blur(song ? 30 : 0, true)
                                    .overlay(ui::View(AssetSymbols::backgroundPrimary().color())
                                                 .opacity(song ? 0.925 : 0)
                                                 .ignoresSafeArea())
                                    .animation(ui::Animation::easeInOut(), mode)
                                    .ignoresSafeArea();
    ui::View songFace = ui::EmptyView();
    if (const auto& songModel = scene->songSearchModel()) {
      songFace = ui::View(ScanSongSearchView(songModel, services->songSearch));
    }
    const ui::View modeFace = ui::If(
        song, songFace, ui::View(ScanCaptureView{mode, captureModel, services->capture, noCamera}));
    const ui::View pickerColumn = ui::VStack(
        0,
        {ui::Spacer(), modePicker(services, weak, mode).padding(ui::Edges(ui::Edge::bottom), 20)});
    // The camera is slow to start: a spinner over the dark picture until its
    // first frame.
    const bool starting = scene->cameraProgress()->isVisible() && !song;
    const ui::View progress = ui::ProgressView()
                                  .foregroundColor(Color::white())
                                  .scaleEffect(1.25, ui::UnitPoint::center())
                                  .allowsHitTesting(false)
                                  .accessibilityIdentifier("camera-progress");
    // Drawn back to front: picture, spinner, mode face, then the picker column on top.
    face = ui::ZStack({viewfinder, ui::If(starting, progress), modeFace, pickerColumn});
  }
  // The outer stack gives the lifecycle hooks one view whichever face is shown.
  return ui::ZStack({face})
      .onAppear([weak] {
        if (auto alive = weak.lock()) alive->appear();
      })
      .onDisappear([weak] {
        if (auto alive = weak.lock()) alive->disappear();
      });
}

}  // namespace tz
