/*
 * Tests the full-screen image details view for one stored picture attachment. Tapping the picture
 * fades the button bar out and in. The share button hands the file to a recorded share callback,
 * and a completed share's destination is logged. A view with no share callback reports one error,
 * and the close button calls dismiss. The fixture points the data root at a temporary folder and
 * writes a 300 by 600 framed PNG where the attachment's path resolves, so each test reads a real
 * file. Snapshot tests in both colour schemes check where the picture is fitted and that the bar
 * symbols are bold and drawn in the label colour.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/resources/asset_symbols.h"
#include "app/resources/icon_rendering.h"
#include "app/resources/image_assets.h"
#include "chat/messages/message_image_details_view.h"
#include "foundation/data_root.h"
#include "foundation/user_defaults.h"
#include "message_test_support.h"
#include "render/node_snapshot.h"
#include "temporary_folder.h"
#include "uikit/application.h"
#include "utils/core/soft_assertion.h"

namespace tz::testing {
namespace {

class RecordingTracker : public ErrorTracker {
 public:
  // Keeps every reported error so a test can count them and read their descriptions.
  void logError(const Error& error) override { errors.push_back(error); }
  std::vector<Error> errors;
};

// A portrait picture: white with a black frame 8 pixels wide.
Image framedImage(int width, int height) {
  auto bitmap = Bitmap::make(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The outer 8 pixels on each side are black and everything inside is opaque white, so
      // samples can tell frame, interior and background apart.
      const bool edge = x < 8 || y < 8 || x >= width - 8 || y >= height - 8;
      bitmap->setPixel(x, y, edge ? PixelBGRA{0, 0, 0, 255} : PixelBGRA{255, 255, 255, 255});
    }
  return Image(bitmap, 1);
}

class ImageDetailsTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // Must come before the attachment's path is resolved, so the PNG is written into the temporary
    // folder and removed with it.
    setDataRootOverride(folder_.path());
    // 300 by 600 matches the bitmap written below, a 1:2 portrait.
    attachment_ = ImageAttachment::withId("0B5E6C2A-7777-8888-9999-AAAABBBBCCCC", {300, 600});
    const auto file = attachment_.path.confinedPath();
    // The attachment's folder may not exist yet in the fresh data root.
    std::filesystem::create_directories(file.parent_path());
    FileManager::writeAtomically(file, framedImage(300, 600).pngData());
  }
  void TearDown() override {
    // Undone before the base tear-down, so later tests see the default data root again.
    setDataRootOverride(std::nullopt);
    RenderTest::TearDown();
  }

  // The view with shares recorded and answered by `answer`.
  ui::View detailsView() {
    MessageImageDetailsView view{attachment_, analytics_, {}};
    // Replaces sharing with a recorder: each call stores its content, and the completion runs only
    // when a test has set answer_, passing its activity and completed flag.
    view.share = [this](const ShareContent& content, ShareService::ShareCompletion completion) {
      shared_.push_back(content);
      if (answer_) completion(answer_->first, answer_->second);
    };
    return view;
  }

  std::vector<AnalyticsEvent> events() const { return analytics_->events(); }

  TemporaryFolder folder_;
  ImageAttachment attachment_;
  // Backed by in-memory defaults, so events start empty and nothing persists between tests.
  std::shared_ptr<HistoryAnalytics> analytics_ =
      std::make_shared<HistoryAnalytics>(UserDefaults::inMemory());
  std::vector<ShareContent> shared_;
  // Empty means the completion is never called; otherwise it holds the activity type, possibly
  // none, and whether sharing completed.
  std::optional<std::pair<std::optional<std::string>, bool>> answer_;
};

TEST_F(ImageDetailsTest, TapsOutsideTheButtonsHideAndShowTheBarWithAFade) {
  ui::ViewGraph graph(detailsView());
  settle();
  ui::TouchDriver touches(graph);
  auto barOpacity = [&](double at) {
    return ui::findIdentifier(graph, "image-details-bar")->presentationOpacity(at);
  };
  const double start = MainQueue::shared().now();
  touches.tap(Point{195, 500});
  // The tap at 195,500 lands on the picture, not a button. Halfway through, opacity is near 0.5,
  // and at 0.15 s it is exactly 0, so the fade lasts 0.15 s.
  EXPECT_NEAR(barOpacity(start + 0.075), 0.5, 0.05);
  EXPECT_DOUBLE_EQ(barOpacity(start + 0.15), 0);
  // Hidden, the buttons take no touches: a tap where the share button was shows the bar again.
  const ui::Node& share = *ui::findIdentifier(graph, "image-details-share");
  const Point sharePoint{share.frame.midX(), share.frame.midY()};
  // Waits past the fade so the bar is fully hidden before the second tap.
  MainQueue::shared().advance(0.2);
  touches.tap(sharePoint);
  // Fading back in takes the same 0.15 s and ends at full opacity.
  EXPECT_DOUBLE_EQ(barOpacity(MainQueue::shared().now() + 0.15), 1);
  EXPECT_TRUE(shared_.empty());
}

TEST_F(ImageDetailsTest, CompletedSharesAreLoggedWithTheirDestination) {
  struct Case {
    std::optional<std::string> activity;
    bool completed;
    std::optional<std::string> logged;  // the destination, or no event
  };
  // Each case is the share sheet's answer and the expected Destination: a missing activity is
  // logged as Unknown, and an unfinished share logs no event.
  const std::vector<Case> cases = {
      {"copy", true, "copy"},
      {std::nullopt, true, "Unknown"},
      {"mail", false, std::nullopt},
  };
  for (const Case& c : cases) {
    // Fresh analytics and recordings for each case, so each case's events are counted alone.
    analytics_ = std::make_shared<HistoryAnalytics>(UserDefaults::inMemory());
    shared_.clear();
    answer_ = {c.activity, c.completed};
    ui::ViewGraph graph(detailsView());
    settle();
    ui::TouchDriver(graph).tap(*ui::findIdentifier(graph, "image-details-share"));
    ASSERT_EQ(shared_.size(), 1u);
    // The shared item must hold a list of files; std::get throws if it holds another alternative,
    // which fails the test.
    const auto& files = std::get<std::vector<ShareFile>>(shared_[0].item.value);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].url, attachment_.path.url());
    EXPECT_EQ(files[0].type, UTType::image());
    EXPECT_FALSE(shared_[0].caption);
    EXPECT_FALSE(shared_[0].subject);
    const auto logged = events();
    if (!c.logged) {
      EXPECT_TRUE(logged.empty());
      continue;
    }
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0],
              AnalyticsEvent::plain("Message Image Shared", {{"Destination", *c.logged}}));
  }
}

TEST_F(ImageDetailsTest, WithoutAControllerToShareFromNothingIsSharedOrLogged) {
  auto tracker = std::make_shared<RecordingTracker>();
  // Swaps the global error tracker to capture reports, and clears it again before any assertion
  // can end the test early.
  errorTracker = tracker;
  // Built directly rather than through detailsView, so no share callback is set.
  ui::ViewGraph graph(MessageImageDetailsView{attachment_, analytics_, {}});
  settle();
  ui::TouchDriver(graph).tap(*ui::findIdentifier(graph, "image-details-share"));
  errorTracker = nullptr;
  ASSERT_EQ(tracker->errors.size(), 1u);
  // The error description is expected to mention "Share From".
  EXPECT_NE(tracker->errors[0].localizedDescription().find("Share From"), std::string::npos)
      << tracker->errors[0].localizedDescription();
  EXPECT_TRUE(events().empty());
}

TEST_F(ImageDetailsTest, CloseButtonDismisses) {
  int dismissed = 0;
  ui::ViewGraph graph(detailsView().transformEnvironment(
      [&](ui::EnvironmentValues& environment) { environment.dismiss = [&] { ++dismissed; }; }));
  settle();
  ui::TouchDriver(graph).tap(*ui::findIdentifier(graph, "image-details-close"));
  EXPECT_EQ(dismissed, 1);
}

class ImageDetailsSnapshotTest : public ImageDetailsTest,
                                 public ::testing::WithParamInterface<ui::ColorScheme> {};

TEST_P(ImageDetailsSnapshotTest, PortraitImageOnALandscapeScreenIsFittedToItsHeight) {
  const ui::ColorScheme scheme = GetParam();
  // An 844 by 390 landscape screen with safe area insets, where the portrait picture is scaled to
  // the screen height.
  ui::ViewGraph graph(detailsView(), {844, 390}, {0, 47, 21, 47});
  // The scheme is applied and the graph updated before settling, so the render uses that scheme's
  // colours.
  graph.setColorScheme(scheme);
  graph.update();
  settle();
  const Image image = renderGraphToImage(graph, 2);
  keep(image, std::string("image_details_") + (scheme == ui::ColorScheme::dark ? "dark" : "light") +
                  ".png");
  const UserInterfaceStyle style =
      scheme == ui::ColorScheme::dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light;
  // The expected background is the asset colour resolved for the same style, so both schemes share
  // one set of checks.
  const Color background = AssetSymbols::backgroundPrimary().color().resolved(style);
  // 390 high, so 195 wide and centred: the frame's black edges at x 324.5 and 519.5.
  EXPECT_TRUE(colorNear(colorAt(image, 300, 300), background));
  EXPECT_TRUE(colorNear(colorAt(image, 540, 300), background));
  // The 8-pixel frame scales to 8 × 390/600 = 5.2 points, so x 326 and 517 fall inside the black
  // edges and 422 is near the white centre, while 300 and 540 lie outside the picture.
  EXPECT_TRUE(colorNear(colorAt(image, 326, 300), Color::black()));
  EXPECT_TRUE(colorNear(colorAt(image, 517, 300), Color::black()));
  EXPECT_TRUE(colorNear(colorAt(image, 422, 300), Color::white()));
  // The bar's buttons are drawn in the label colour.
  const ui::Node& close = *ui::findIdentifier(graph, "image-details-close");
  const Color label = scheme == ui::ColorScheme::dark ? Color::white() : Color::black();
  int inked = 0;
  // Samples every half point in the close button's frame, matching the 2x render, and counts
  // samples within 0.15 of the label colour.
  for (double y = close.frame.minY(); y < close.frame.maxY(); y += 0.5)
    for (double x = close.frame.minX(); x < close.frame.maxX(); x += 0.5)
      if (colorNear(colorAt(image, x, y), label, 0.15)) ++inked;
  EXPECT_GT(inked, 20);
}

// The close and share symbols are bold: they cover clearly more than the
// same symbols at the regular weight.
TEST_F(ImageDetailsTest, BarSymbolsAreBold) {
  ui::ViewGraph graph(detailsView(), {390, 844}, {47, 0, 34, 0});
  graph.update();
  settle();
  auto ink = [](const Image& image) {
    double sum = 0;
    const auto& bytes = image.bitmap()->bytes;
    // Bytes are BGRA, so starting at index 3 and stepping by 4 reads each alpha; the sum is the
    // covered area in pixels.
    for (std::size_t i = 3; i < bytes.size(); i += 4) sum += bytes[i] / 255.0;
    return sum;
  };
  const std::pair<const char*, const char*> buttons[] = {
      {"image-details-close", "xmark"}, {"image-details-share", "square.and.arrow.up"}};
  for (const auto& [identifier, symbol] : buttons) {
    SCOPED_TRACE(symbol);
    // Depth-first search below the button for the first node carrying an image, since the symbol
    // may sit in a nested node.
    std::vector<const ui::Node*> pending{ui::findIdentifier(graph, identifier)};
    ASSERT_NE(pending.front(), nullptr);
    std::optional<Image> shown;
    while (!pending.empty() && !shown) {
      const ui::Node* node = pending.back();
      pending.pop_back();
      const auto* image = node->contentAs<ui::ImageContent>();
      if (image && image->image) shown = image->image;
      for (const auto& child : node->children) pending.push_back(child.get());
    }
    ASSERT_TRUE(shown.has_value());
    // The regular-weight reference is drawn from the same symbol at the shown image's size and
    // scale with a default palette, so only the weight differs.
    const Image regular =
        renderIcon(*symbolImage(symbol), shown->size(), shown->scale(), IconPalette{});
    // Bold must cover more than 25% more than regular.
    EXPECT_GT(ink(*shown), ink(regular) * 1.25);
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, ImageDetailsSnapshotTest,
                         ::testing::Values(ui::ColorScheme::light, ui::ColorScheme::dark));

}  // namespace
}  // namespace tz::testing
