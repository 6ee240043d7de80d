#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/resources/app_image_drawing.h"
#include "app/resources/icon_rendering.h"
#include "app/resources/image_assets.h"
#include "dispatch/main_queue.h"
#include "foundation/file_manager.h"
#include "graphics/named_images.h"
#include "graphics/text_measurer.h"
#include "render/view_snapshot.h"
#include "swiftui/hosting_controller.h"
#include "swiftui/view.h"
#include "uikit/application.h"
#include "uikit/screen.h"
#include "uikit/window.h"

namespace tz::testing {

// Draws the app's own icons and symbols, as the app does.
inline void installAppIcons() {
  setNamedImageResolver(drawAppImage);
  ui::setImageProvider([](const std::string& name) -> std::optional<Image> {
    auto icon = namedImage(name);
    if (!icon) return std::nullopt;
    return renderIcon(*icon, 2, IconPalette(Color::black()));
  });
}

// A clean main queue on the virtual clock, the default screen and
// application, the real text measurer and the app's icons.
class SongViewTest : public ::testing::Test {
 protected:
  SongViewTest() {
    UIScreen::main().reset();
    UIApplication::shared().reset();
    setTextMeasurer(nullptr);
    installAppIcons();
  }
  ~SongViewTest() override {
    window_.reset();
    MainQueue::shared().runUntilIdle();
    UIApplication::shared().reset();
    setNamedImageResolver(nullptr);
    ui::setImageProvider(nullptr);
  }

  // Shows `root` in a 390 x 844 window with a phone's safe area, in the style.
  std::shared_ptr<UIHostingController> host(
      ui::View root, UIUserInterfaceStyle style = UIUserInterfaceStyle::light) {
    controller_ = std::make_shared<UIHostingController>(std::move(root));
    controller_->setOverrideUserInterfaceStyle(style);
    window_ = std::make_shared<UIWindow>();
    window_->setRootViewController(controller_);
    window_->makeKeyAndVisible();
    settle();
    return controller_;
  }
  void settle() {
    for (int i = 0; i < 3; ++i) {
      window_->layoutIfNeeded();
      MainQueue::shared().runUntilIdle();
    }
  }
  // The window drawn at twice its size, kept in $TEZMO_SNAPSHOT_DIR when set.
  Image snapshot(const std::string& name) {
    settle();
    const Data png = renderViewToPNG(*window_, 2);
    if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR")) {
      FileManager::writeAtomically(std::filesystem::path(folder) / name, png);
    }
    return Image::decode(png, 2);
  }

  MainQueueTestScope queue_;
  std::shared_ptr<UIHostingController> controller_;
  std::shared_ptr<UIWindow> window_;
};

}  // namespace tz::testing

#include "swiftui/inspection.h"
#include "swiftui/representable.h"

namespace tz::testing {

// The first UIKit view of type V hosted in the graph.
template <typename V>
std::shared_ptr<V> hostedView(const ui::ViewGraph& graph) {
  for (const ui::Node* node : ui::findAllNodes(
           graph, [](const ui::Node& n) { return n.contentAs<ui::HostedViewContent>(); })) {
    const auto& content = node->contentAs<ui::HostedViewContent>()->hosted;
    if (auto view = std::dynamic_pointer_cast<V>(content ? content->view : nullptr)) return view;
  }
  return nullptr;
}

}  // namespace tz::testing
