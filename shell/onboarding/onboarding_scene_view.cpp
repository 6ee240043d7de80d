/*
 * Drives onboarding. `body` makes one model per view identity and keeps the page index in view
 * state. It lays the pages side by side in a row shifted left by one page width per index, so a
 * change of index moves the row. Every page's button goes through `continueTapped`, which moves on
 * or finishes by comparing the index with the last index for the current remote settings. The
 * model's permission sequence is started on appear while the app is active, and again on every
 * became-active notification; the model ignores starts after the first.
 */
#include "shell/onboarding/onboarding_scene_view.h"

#include <string>
#include <utility>

#include "app/resources/asset_symbols.h"
#include "combine/application_notifications.h"

namespace tz {

namespace {

// Leaving a page: "Onboarding Page Completed" {"Value": index}, then the next
// page slides in.
void nextPage(const std::shared_ptr<OnboardingViewModel>& model, const ui::State<int>& pageIndex) {
  if (const auto& analytics = model->services().analytics) {
    analytics->log(AnalyticsEvent::plain("Onboarding Page Completed",
                                         {{"Value", std::to_string(pageIndex.get())}}));
  }
  // Setting the index inside the animation makes the change in offset slide the row.
  ui::withAnimation(ui::Animation::defaultAnimation(),
                    [&pageIndex] { pageIndex.set(pageIndex.get() + 1); });
}

void finish(const std::shared_ptr<OnboardingViewModel>& model,
            const std::function<void()>& onFinish) {
  if (const auto& analytics = model->services().analytics) {
    analytics->log(AnalyticsEvent::plain("Onboarding Completed"));
  }
  if (const auto& settings = model->services().settings) settings->onboard = true;
  if (onFinish) onFinish();
}

}  // namespace

// Uses the live services and no `onFinish`.
OnboardingSceneView::OnboardingSceneView() : OnboardingSceneView(OnboardingServices::live()) {}

// The services move into the closure, and the model is made only when `stateObject` first asks for
// it.
OnboardingSceneView::OnboardingSceneView(OnboardingServices services,
                                         std::function<void()> onFinish)
    : makeModel([services = std::move(services)] { return OnboardingViewModel::make(services); }),
      onFinish(std::move(onFinish)) {}

std::vector<OnboardingSceneView::Page> OnboardingSceneView::pages(const RemoteSettings& settings) {
  // The first page is always shown; the second is added only while `showOnboarding` is on, which
  // matches `lastPageIndex` returning 1.
  std::vector<Page> result{{"onboarding_ask_ai", "Welcome to\nTezmo", "Ask anything you want"}};
  if (settings.showOnboarding) {
    result.push_back({"onboarding_math", "Homework\nHelper", "No more unresolved problems"});
  }
  return result;
}

ui::View OnboardingSceneView::body(ui::Context& context) const {
  // `stateObject` keeps the same model across calls to `body`.
  const std::shared_ptr<OnboardingViewModel> model = context.stateObject(makeModel);
  const ui::State<int> pageIndex = context.state(0);
  const std::function<void()> onFinish = this->onFinish;

  // The button of every page: the last page finishes, the others move on.
  auto continueTapped = [model, pageIndex, onFinish] {
    // The comparison uses >=, so if `showOnboarding` turns off while page 1 is shown, the last
    // index becomes 0 and the tap finishes instead of moving past the end.
    if (pageIndex.get() >= lastPageIndex(model->remoteSettings.value())) {
      finish(model, onFinish);
    } else {
      nextPage(model, pageIndex);
    }
  };

  // Recomputed on every `body` call, so a remote update adds or removes the second page.
  const std::vector<Page> shown = pages(model->remoteSettings.value());
  const int current = pageIndex.get();
  const ui::View pager =
      ui::GeometryReader([shown, current, continueTapped](const ui::GeometryProxy& proxy) {
        const Size size = proxy.size();
        std::vector<ui::View> views;
        for (std::size_t i = 0; i < shown.size(); ++i) {
          views.push_back(ui::View(OnboardingPageView{shown[i].picture, shown[i].title,
                                                      shown[i].subtitle, continueTapped})
                              .frame(size.width, size.height)
                              .tag(static_cast<int>(i)));
        }
        // For example, with a width of 390 and `current` equal to 1, the row moves 390 points left
        // and shows the second page.
        return ui::HStack(ui::VerticalAlignment::top, 0.0, std::move(views))
            .frame(size.width, size.height, ui::Alignment::topLeading())
            .offset(-size.width * current, 0);
      });

  const Color background =
      AssetSymbols::backgroundPrimary().color().resolved(UserInterfaceStyle::dark);
  const OnboardingServices& services = model->services();
  const std::function<bool()> isActive = services.isAppActive;
  // The dark-resolved background fills behind and around the row.
  return pager.background(ui::View(background).ignoresSafeArea())
      .onAppear([model, isActive] {
        // A missing `isAppActive` counts as active. When the app is not in front, the start waits
        // for the became-active notification.
        if (!isActive || isActive()) model->requestPermissions();
      })
      .onReceive(services.notificationCenter->publisher(kApplicationDidBecomeActiveNotification),
                 [model] { model->requestPermissions(); });
}

}  // namespace tz
