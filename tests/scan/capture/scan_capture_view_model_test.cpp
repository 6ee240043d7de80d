/*
 * Tests ScanCaptureViewModel on a running Camera over a fake device. The model turns captured or
 * imported photos into events, builds a chat from an image attachment and a scan mode, and logs
 * presses to analytics. The fixture starts the camera once in its constructor. makeModel injects
 * in-memory defaults, a history analytics recorder, a clock that advances 10 seconds per read and
 * a screen size the test can change. Events are delivered on a later turn of the main queue, so
 * tests run it until idle before reading events_.
 */
#include "scan/capture/scan_capture_view_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dispatch/main_queue.h"
#include "foundation/uuid.h"
#include "graphics/bitmap.h"
#include "media/fake_capture_device.h"
#include "scan/capture/scan_prompt.h"

namespace tz {
namespace {

using Event = ScanCaptureViewModel::Event;

// A bitmap whose pixel in column x has red = x, so a cut can be located.
Image columnPhoto(int width, int height) {
  auto bitmap = Bitmap::make(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The value wraps every 256 columns, so the tests compare column positions modulo 256.
      bitmap->setPixel(x, y, {0, 0, static_cast<std::uint8_t>(x % 256), 255});
    }
  }
  return Image(bitmap);
}

std::vector<std::uint8_t> pngOf(const Image& image) { return image.pngData(); }

class ScanCaptureViewModelTest : public ::testing::Test {
 protected:
  // Brings the shared camera to a running session and drains both queues before any model is made.
  ScanCaptureViewModelTest() {
    camera_ = std::make_shared<Camera>(CaptureDeviceProvider::constant({device_}));
    camera_->selectDevice();
    camera_->configure();
    camera_->start();
    camera_->sessionQueue().waitUntilIdle();
    MainQueue::shared().runUntilIdle();
  }

  std::shared_ptr<ScanCaptureViewModel> makeModel() {
    // The clock adds 10 before each read, so from 1000 the first read is 1010 and the second 1020;
    // the screen lambda reads screen_ at call time, so a test can change it between captures.
    auto model = ScanCaptureViewModel::make(
        camera_,
        {defaults_, analytics_, [this] { return Date::fromReferenceDate(dateSeconds_ += 10); },
         [this] { return screen_; }});
    // Collects every event the newest model sends into events_.
    subscription_ = model->events().sink([this](const Event& event) { events_.push_back(event); });
    return model;
  }

  // Gathers the parameters of plain analytics events with this name, checking that each one is not
  // marked unique.
  std::vector<AnalyticsEvent::Parameters> vantleEvents() const {
    std::vector<AnalyticsEvent::Parameters> found;
    for (const auto& event : analytics_->events()) {
      if (event.asPlain() && event.asPlain()->name == "Scan Vantle") {
        EXPECT_FALSE(event.isUnique());
        found.push_back(event.asPlain()->params);
      }
    }
    return found;
  }

  MainQueueTestScope scope_;
  std::shared_ptr<FakeCaptureDevice> device_ = std::make_shared<FakeCaptureDevice>();
  std::shared_ptr<Camera> camera_;
  std::shared_ptr<UserDefaults> defaults_ = UserDefaults::inMemory();
  std::shared_ptr<HistoryAnalytics> analytics_ =
      std::make_shared<HistoryAnalytics>(UserDefaults::inMemory());
  Size screen_{390, 844};
  double dateSeconds_ = 1000;
  std::vector<Event> events_;
  AnyCancellable subscription_;
};

// Covers every scan mode, since the size check fails if one is added, with German as the language.
// Only homework and translator carry a context, a format whose %@ takes the message text.
TEST_F(ScanCaptureViewModelTest, PromptTableAndHiddenFormatTexts) {
  struct Case {
    ScanMode mode;
    std::string text;
    std::optional<std::string> context;
  };
  const std::vector<Case> cases = {
      {ScanMode::songSearch, "What is it", std::nullopt},
      {ScanMode::homework, "Solve this step-by-step", "%@.\nWrite math expressions in LaTex."},
      {ScanMode::translator, "Translate text in the photo to German",
       "%@.\nInsert new lines or bullets where necessary."},
      {ScanMode::objectDetector, "What is it?", std::nullopt},
      {ScanMode::plantDetector, "What plant is it?", std::nullopt},
      {ScanMode::animalDetector, "What animal is it?", std::nullopt},
      {ScanMode::coinDetector, "What coin is it?", std::nullopt},
  };
  ASSERT_EQ(cases.size(), ScanModes::allCases.size());
  for (const auto& testCase : cases) {
    SCOPED_TRACE(std::string(rawValue(testCase.mode)));
    EXPECT_EQ(scanPrompt(testCase.mode, Language::fromIdentifier("de_DE")),
              (ScanPrompt{testCase.text, testCase.context}));
  }
  // What the model receives once the context is applied.
  Message homework;
  homework.text = "Solve this step-by-step";
  homework.context = scanPrompt(ScanMode::homework, Language::enUS()).context;
  // The text fills %@, giving the text, then a full stop, a newline and the instruction.
  EXPECT_EQ(homework.prompt(), "Solve this step-by-step.\nWrite math expressions in LaTex.");
}

// With nothing stored, the language starts as en_US and is written to defaults at once. Setting it
// writes through, and the translator prompt names the language in English.
TEST_F(ScanCaptureViewModelTest, TranslateLanguageIsStoredAndNamedInTheTranslatorPrompt) {
  auto model = makeModel();
  EXPECT_EQ(model->translateLanguageIdentifier.value(), "en_US");
  EXPECT_EQ(defaults_->string("translate-language-identifier"), "en_US");
  const ImageAttachment attachment = ImageAttachment::withId(UUID().uuidString(), {10, 10});
  EXPECT_EQ(model->makeChat(attachment, ScanMode::translator).messages.at(0).text,
            "Translate text in the photo to English");

  model->translateLanguageIdentifier = "de_DE";
  EXPECT_EQ(defaults_->string("translate-language-identifier"), "de_DE");
  EXPECT_EQ(model->makeChat(attachment, ScanMode::translator).messages.at(0).text,
            "Translate text in the photo to German");

  // A second model reads the stored language back.
  auto again = makeModel();
  EXPECT_EQ(again->translateLanguageIdentifier.value(), "de_DE");
}

TEST_F(ScanCaptureViewModelTest, MakeChatBuildsOneUnsavedScanMessageWithItsPreview) {
  auto model = makeModel();
  const ImageAttachment attachment = ImageAttachment::withId(UUID().uuidString(), {300, 400});
  Chat chat = model->makeChat(attachment, ScanMode::homework);

  ASSERT_EQ(chat.messages.size(), 1u);
  const Message& message = chat.messages[0];
  // The message and the chat each get their own UUID.
  EXPECT_TRUE(UUID::fromString(message.id).has_value());
  EXPECT_TRUE(UUID::fromString(chat.id()).has_value());
  EXPECT_NE(message.id, chat.id());
  EXPECT_EQ(message.role, Message::Role::user);
  EXPECT_EQ(message.type, Message::Type::generated);
  EXPECT_EQ(message.text, "Solve this step-by-step");
  EXPECT_EQ(message.context, "%@.\nWrite math expressions in LaTex.");
  EXPECT_EQ(message.image, attachment);
  EXPECT_EQ(chat.meta.message, message);
  EXPECT_EQ(chat.meta.source, Chat::Source::scan(ScanMode::homework));
  EXPECT_EQ(chat.meta.createdDate,
            Date::fromReferenceDate(1010));  // the clock read once for each date
  EXPECT_EQ(chat.meta.modifiedDate, Date::fromReferenceDate(1020));
  // The source serialises as a scan object holding the mode's raw value.
  EXPECT_EQ(Json(chat)["meta"]["source"], Json::parse(R"({"scan":{"mode":"homework"}})"));

  // Each call makes fresh chat and message ids.
  Chat other = model->makeChat(attachment, ScanMode::homework);
  EXPECT_NE(other.id(), chat.id());
  EXPECT_NE(other.messages[0].id, message.id);
}

TEST_F(ScanCaptureViewModelTest, CapturedPhotoIsCutToTheScreensAspectRatioAndCentred) {
  struct Case {
    std::string name;
    Size screen;
    Size photo;
    Size expected;
    int firstColumn;  // the photo column that becomes the cut's left edge
  };
  // The cut keeps the full photo height and takes the screen's ratio: 4032 * 390 / 844 is about
  // 1863 wide, starting at (3024 - 1863) / 2, about 580. A zero screen side gives a square of the
  // shorter side: 40 x 20 becomes 20 x 20 from column 10, while 20 x 40 is centred vertically, so
  // it starts at column 0.
  const std::vector<Case> cases = {
      {"phone screen, portrait photo", {390, 844}, {3024, 4032}, {1863, 4032}, 580},
      {"zero screen side gives a square", {0, 844}, {40, 20}, {20, 20}, 10},
      {"zero screen gives a square", {0, 0}, {20, 40}, {20, 20}, 0},
  };
  auto model = makeModel();
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    events_.clear();
    screen_ = testCase.screen;
    model->handleCapturedImage(columnPhoto(int(testCase.photo.width), int(testCase.photo.height)));
    EXPECT_TRUE(events_.empty()) << "events arrive on a later turn of the main queue";
    MainQueue::shared().runUntilIdle();
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].kind, Event::Kind::captured);
    const Image& image = events_[0].image;
    EXPECT_NEAR(image.size().width, testCase.expected.width, 1.0);
    EXPECT_NEAR(image.size().height, testCase.expected.height, 1.0);
    // Column 580 reads back as 580 % 256 = 68, within 1.
    EXPECT_NEAR(image.bitmap()->pixel(0, 0).r, testCase.firstColumn % 256, 1.0);
  }
}

// An imported event sent straight to the subject is not cut; it arrives on the next main-queue
// turn with the same bitmap.
TEST_F(ScanCaptureViewModelTest, AnImportedPhotoReachesSubscribersUnchanged) {
  auto model = makeModel();
  const Image photo = columnPhoto(64, 30);
  model->eventsSubject().send(Event::imported(photo));
  EXPECT_TRUE(events_.empty());
  MainQueue::shared().runUntilIdle();
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].kind, Event::Kind::imported);
  EXPECT_EQ(events_[0].image.bitmap(), photo.bitmap());
}

// Each press is logged, but the second comes while the first capture is pending and adds no
// request. The delivered 300 x 400 photo gives one captured event and clears capturing.
TEST_F(ScanCaptureViewModelTest, TwoQuickPressesLogTwoEventsAndTakeOnePhoto) {
  auto model = makeModel();
  model->takePhoto(ScanMode::homework);
  model->takePhoto(ScanMode::homework);
  EXPECT_EQ(vantleEvents(), (std::vector<AnalyticsEvent::Parameters>{{{"Mode", "homework"}},
                                                                     {{"Mode", "homework"}}}));
  EXPECT_EQ(device_->pendingPhotoCount(), 1u);
  ASSERT_TRUE(device_->deliverPhoto({pngOf(columnPhoto(300, 400)), std::nullopt}));
  MainQueue::shared().runUntilIdle();
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].kind, Event::Kind::captured);
  EXPECT_FALSE(camera_->capturing.value());

  // The next press is accepted again, with its own mode.
  model->takePhoto(ScanMode::coinDetector);
  EXPECT_EQ(vantleEvents().back(), (AnalyticsEvent::Parameters{{"Mode", "coinDetector"}}));
  EXPECT_EQ(device_->pendingPhotoCount(), 1u);
}

// Each published camera change is relayed once through the model's objectWillChange. Once the
// model is released and its event subscription cancelled, a camera change reaches no sink.
TEST_F(ScanCaptureViewModelTest, CameraChangesAreRelayedWhileTheModelLives) {
  auto model = makeModel();
  int changes = 0;
  AnyCancellable watch = model->objectWillChange().sink([&] { ++changes; });
  camera_->torchMode = TorchMode::on;
  camera_->authorized = false;
  EXPECT_EQ(changes, 2);
  model.reset();
  subscription_.cancel();
  camera_->hasTorch = true;  // the model is gone: nothing to relay to, no crash
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace tz
