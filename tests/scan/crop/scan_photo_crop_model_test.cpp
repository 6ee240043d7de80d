/*
 * Checks the photo crop model against its collaborators through callbacks and a temporary data
 * root. The fixture builds each model around a gradient photo whose pixels name their own column
 * and row. It records every completed attachment, dismissal and shown failure, and reads back
 * analytics event names and the attachment files under the documents directory. Layout must run
 * before cropping: it fixes the shown image size and centres the crop frame, and only then can
 * cropImage turn the frame into photo pixels, store them and complete.
 */
#include "scan/crop/scan_photo_crop_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/data_root.h"
#include "foundation/error.h"
#include "graphics/bitmap.h"
#include "temporary_folder.h"
#include "utils/core/recording_error_tracker.h"

namespace tz {
namespace {

namespace fs = std::filesystem;

// A photo whose pixel (x, y) has red = x and green = y (both modulo 256), so
// the origin of a cut can be read from its first pixel.
Image gradientPhoto(int width, int height, double scale = 1) {
  auto bitmap = Bitmap::make(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The colour is given blue, green, red, alpha, so blue is always 0, green carries y and red
      // carries x.
      bitmap->setPixel(
          x, y, {0, static_cast<std::uint8_t>(y % 256), static_cast<std::uint8_t>(x % 256), 255});
    }
  }
  return Image(bitmap, scale);
}

class ScanPhotoCropModelTest : public ::testing::Test {
 protected:
  // Points the data root at the test's temporary folder so stored attachments land there; TearDown
  // clears the override again.
  void SetUp() override { setDataRootOverride(folder_.path()); }
  void TearDown() override { setDataRootOverride(std::nullopt); }

  // Each model reports into this fixture: completions append to completed_, dismissals bump
  // dismissals_ and shown failure messages append to shownFailures_. A test can pass its own Files
  // to make storing fail.
  ScanPhotoCropModel makeModel(Image image, Point offset, Files files = Files::live()) {
    return ScanPhotoCropModel(
        std::move(image), offset,
        [this](const ImageAttachment& attachment) { completed_.push_back(attachment); },
        {std::move(files), analytics_, [this] { ++dismissals_; },
         [this](const std::string& message) { shownFailures_.push_back(message); }});
  }

  // Only events with a plain form contribute a name; other events are skipped.
  std::vector<std::string> eventNames() const {
    std::vector<std::string> names;
    for (const auto& event : analytics_->events()) {
      if (event.asPlain()) names.push_back(event.asPlain()->name);
    }
    return names;
  }

  std::size_t attachmentFiles() const {
    const fs::path folder = rootPath(Directory::documents) / "attachment";
    // No folder means nothing was ever stored, so the count is 0 rather than iterating a missing
    // directory.
    if (!fs::exists(folder)) return 0;
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }

  testing::TemporaryFolder folder_;
  std::shared_ptr<HistoryAnalytics> analytics_ =
      std::make_shared<HistoryAnalytics>(UserDefaults::inMemory());
  std::vector<ImageAttachment> completed_;
  int dismissals_ = 0;
  std::vector<std::string> shownFailures_;
};

// The expected scale is the smaller of the width and height ratios: 390 / 1170 and 844 / 2532 are
// both 1/3, while for 1200 x 800 the width gives 0.325 against 1.055 for the height. A photo
// without area gets 1, and a screen with a zero side gets 0.
TEST(PhotoFitScaleTest, FitsTheWholePhotoAndGuardsEmptySides) {
  struct Case {
    std::string name;
    Size screen;
    Size photo;
    double expected;
  };
  const std::vector<Case> cases = {
      {"portrait photo filling the screen", {390, 844}, {1170, 2532}, 1.0 / 3},
      {"landscape photo: letterboxed", {390, 844}, {1200, 800}, 0.325},
      {"photo without area", {390, 844}, {0, 0}, 1},
      {"screen without width", {0, 844}, {1200, 800}, 0},
      {"screen without height", {390, 0}, {1200, 800}, 0},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    EXPECT_DOUBLE_EQ(photoFitScale(testCase.screen, testCase.photo), testCase.expected);
  }
}

TEST_F(ScanPhotoCropModelTest, LayoutCentresThePhotoAndItsInitialFrame) {
  ScanPhotoCropModel imported = makeModel(gradientPhoto(1200, 800), {0, 0});
  // Before layout the frame sits at the origin with its 250 x 200 size.
  EXPECT_EQ(imported.cropFrame(), (Rect{0, 0, 250, 200}));
  // 1200 x 800 at 0.325 is 390 x 260, centred vertically at (844 - 260) / 2 = 292.
  EXPECT_EQ(imported.layout({390, 844}), (Rect{0, 292, 390, 260}));  // bars above and below
  EXPECT_EQ(imported.imageSize(), (Size{390, 260}));
  // After layout the frame is centred on the shown image in its own coordinates: (390 - 250) / 2 =
  // 70 and (260 - 200) / 2 = 30.
  EXPECT_EQ(imported.cropFrame(), (Rect{70, 30, 250, 200}));

  // 780 x 1688 pixels at scale 2 is 390 x 844 points, exactly the screen; the offset then moves
  // the centred frame up by 75.
  ScanPhotoCropModel captured = makeModel(gradientPhoto(780, 1688, 2), {0, -75});
  EXPECT_EQ(captured.layout({390, 844}), (Rect{0, 0, 390, 844}));
  // Centred y is (844 - 200) / 2 = 322, and 322 - 75 = 247.
  EXPECT_EQ(captured.cropFrame(), (Rect{70, 247, 250, 200}));
}

TEST_F(ScanPhotoCropModelTest, DoneCutsTheFrameInPhotoPixelsScalesStoresAndCompletes) {
  struct Case {
    std::string name;
    Image photo;
    Point offset;
    std::optional<Rect> frame;  // else the centred initial frame
    Size expectedPixels;
    int firstRed;  // the photo pixel column / row at the cut's top-left
    int firstGreen;
  };
  // Each case traces the frame into photo pixels. Third-size: (70, 300, 250, 200) times 3 is (210,
  // 900, 750, 600). Scale 2: the initial (70, 247) doubles to (140, 494). Large: fit scale 390 /
  // 2400 = 0.1625 puts the frame at (70, 30), about (431, 185) in pixels, and its roughly 1538 x
  // 1231 cut shrinks to 1024 x 819.
  const std::vector<Case> cases = {
      {"imported at scale 1, shown a third of its size",
       gradientPhoto(1170, 2532),
       {0, 0},
       Rect{70, 300, 250, 200},
       {750, 600},
       210,
       900 % 256},
      {"captured at scale 2: points become pixels",
       gradientPhoto(780, 1688, 2),
       {0, -75},
       std::nullopt,
       {500, 400},
       140,
       494 % 256},
      {"shown at its own size: exactly the frame",
       gradientPhoto(390, 844),
       {0, 0},
       Rect{70, 300, 250, 200},
       {250, 200},
       70,
       300 % 256},
      {"large cut scaled down to fit 1024 x 1024",
       gradientPhoto(2400, 1600),
       {0, 0},
       std::nullopt,
       {1024, 819},
       431 % 256,
       185},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // The fixture's recorders persist across cases, so each case empties them first.
    completed_.clear();
    dismissals_ = 0;
    ScanPhotoCropModel model = makeModel(testCase.photo, testCase.offset);
    model.layout({390, 844});
    // The frame is set after layout, which is what places the initial frame.
    if (testCase.frame) model.editor().setFrame(*testCase.frame);
    model.cropImage();

    ASSERT_EQ(completed_.size(), 1u);
    EXPECT_EQ(dismissals_, 1);
    EXPECT_EQ(eventNames().back(), "Scan Image Cropped");
    // The stored file is read back through the same live Files the model wrote with.
    const Image stored = Image::decode(Files::live().readData(completed_[0].path));
    // Sizes may be off by one pixel and colours by two from rounding while cutting and scaling.
    EXPECT_NEAR(stored.pixelWidth(), testCase.expectedPixels.width, 1);
    EXPECT_NEAR(stored.pixelHeight(), testCase.expectedPixels.height, 1);
    const PixelBGRA first = stored.bitmap()->pixel(0, 0);
    EXPECT_NEAR(first.r, testCase.firstRed, 2);
    EXPECT_NEAR(first.g, testCase.firstGreen, 2);
  }
}

TEST_F(ScanPhotoCropModelTest, DoneBeforeThePhotoIsLaidOutDoesNothing) {
  ScanPhotoCropModel never = makeModel(gradientPhoto(40, 40), {0, 0});
  never.cropImage();
  ScanPhotoCropModel zeroScreen = makeModel(gradientPhoto(40, 40), {0, 0});
  // A zero screen gives a fit scale of 0 and so an image width of 0, which cropImage treats like
  // no layout at all.
  zeroScreen.layout({0, 0});
  EXPECT_EQ(zeroScreen.imageSize().width, 0);
  zeroScreen.cropImage();

  EXPECT_TRUE(completed_.empty());
  EXPECT_EQ(dismissals_, 0);
  EXPECT_TRUE(eventNames().empty());
  EXPECT_EQ(attachmentFiles(), 0u);
}

TEST_F(ScanPhotoCropModelTest, AFailedStoreIsShownAndTheScreenStaysOpen) {
  ScopedRecordingTracker tracker;
  Files failing = Files::live();
  // Every write throws, so storing the cut fails.
  failing.writeData = [](const Data&, const URLRepresantable&) { throw Error("tz.test", 28); };
  ScanPhotoCropModel model = makeModel(gradientPhoto(390, 844), {0, 0}, failing);
  model.layout({390, 844});
  model.cropImage();

  EXPECT_TRUE(completed_.empty());
  EXPECT_EQ(dismissals_, 0);
  EXPECT_TRUE(eventNames().empty());
  // The failure is reported once to the tracker and once to the user, while nothing is completed,
  // dismissed or logged.
  EXPECT_EQ(tracker.domains(),
            std::vector<std::string>{"[Assertion]: Failed To Create Scanned Image Attachment"});
  EXPECT_EQ(shownFailures_, std::vector<std::string>{"The photo could not be attached."});
}

// Retake neither cuts nor stores: it logs its own event and dismisses.
TEST_F(ScanPhotoCropModelTest, RetakeLogsAndDismissesWithoutAChat) {
  ScanPhotoCropModel model = makeModel(gradientPhoto(40, 40), {0, 0});
  model.layout({390, 844});
  model.retake();
  EXPECT_EQ(eventNames(), std::vector<std::string>{"Scan Image Retake Pressed"});
  EXPECT_EQ(dismissals_, 1);
  EXPECT_TRUE(completed_.empty());
  EXPECT_EQ(attachmentFiles(), 0u);
}

}  // namespace
}  // namespace tz
