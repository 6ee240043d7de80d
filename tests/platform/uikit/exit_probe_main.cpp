// A tiny program that ends while a connected scene owns a key window, as the
// app does at quit; the exit test runs it and expects a clean exit.
#include <memory>

#include "uikit/application.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"
#include "uikit/window_scene.h"

int main() {
  using namespace tz;
  auto& application = UIApplication::shared();
  auto scene = std::make_shared<UIWindowScene>();
  application.connect(scene);
  scene->setActivationState(UISceneActivationState::foregroundActive);
  auto window = std::make_shared<UIWindow>(scene);
  auto root = std::make_shared<UIViewController>();
  auto child = std::make_shared<UIView>();
  child->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->view()->addSubview(child);
  NSLayoutConstraint::activate({child->topAnchor().constraintEqualTo(root->view()->topAnchor()),
                                child->widthAnchor().constraintEqualToConstant(20)});
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  return application.keyWindow() == window ? 0 : 3;
}
