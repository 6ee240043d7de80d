/*
 * Tests PermissionRequests, which answers camera, microphone and photo library requests from a
 * PermissionCenter's stored status, asks a PermissionPrompter only while the status is undecided,
 * and logs the first answer of each kind through Analytics. The fixture builds a file-backed
 * center in a temporary folder over an AnsweringPrompter that replies synchronously, and an
 * analytics instance with in-memory defaults that reports to a RecordingDrain. requests() builds a
 * fresh PermissionRequests for each call, with a flag standing for previews, and events() picks
 * out the parameters of recorded plain events by name.
 */
#include "app/permissions/permission_requests.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/analytics/analytics.h"
#include "foundation/user_defaults.h"
#include "recording_drain.h"
#include "temporary_folder.h"

namespace tz {
namespace {

using testing::RecordingDrain;
using testing::TemporaryFolder;

// Replies synchronously with answer, so each request completes inside its call, and counts how
// often it was asked.
class AnsweringPrompter : public PermissionPrompter {
 public:
  std::optional<bool> answer = true;
  int asked = 0;
  void ask(PermissionKind, std::function<void(std::optional<bool>)> reply) override {
    ++asked;
    reply(answer);
  }
};

class PermissionRequestsTest : public ::testing::Test {
 protected:
  // Initialisation follows the member declarations below: folder_ comes first so its path exists
  // for the center, and prompter_ precedes center_, which is built over it.
  PermissionRequestsTest()
      : prompter_(std::make_shared<AnsweringPrompter>()),
        center_(std::make_shared<PermissionCenter>(folder_ / "permissions.json", prompter_)),
        drain_(std::make_shared<RecordingDrain>()),
        analytics_(std::make_shared<Analytics>(
            UserDefaults::inMemory(), std::vector<std::shared_ptr<AnalyticsDrain>>{drain_})) {
    // Analytics is enabled so that logged events reach the drain.
    analytics_->setEnabled(true);
  }

  // Each call builds a new PermissionRequests over the same center and analytics, so anything the
  // tests expect to carry over between calls must be kept by those shared objects.
  PermissionRequests requests(bool preview = false) {
    return PermissionRequests(
        {center_, [this] { return analytics_; }, [preview] { return preview; }});
  }

  // Keeps only plain events with the given name, in the order sent, returning just their
  // parameters.
  std::vector<std::map<std::string, std::string>> events(const std::string& name) const {
    std::vector<std::map<std::string, std::string>> found;
    for (const auto& event : drain_->events()) {
      if (event.asPlain() && event.asPlain()->name == name) {
        found.push_back(event.asPlain()->params);
      }
    }
    return found;
  }

  TemporaryFolder folder_;
  std::shared_ptr<AnsweringPrompter> prompter_;
  std::shared_ptr<PermissionCenter> center_;
  std::shared_ptr<RecordingDrain> drain_;
  std::shared_ptr<Analytics> analytics_;
};

// Decided statuses answer straight from the center: authorized gives true, denied gives false, and
// photos report the status text; nothing is prompted or logged.
TEST_F(PermissionRequestsTest, DecidedAccessAnswersWithoutAskingOrLogging) {
  center_->setStatus(PermissionKind::camera, PermissionStatus::authorized);
  center_->setStatus(PermissionKind::microphone, PermissionStatus::denied);
  center_->setStatus(PermissionKind::photos, PermissionStatus::restricted);
  std::vector<std::string> answers;
  requests().requestCaptureAccess(CaptureMediaType::video,
                                  [&](bool granted) { answers.push_back(granted ? "y" : "n"); });
  requests().requestCaptureAccess(CaptureMediaType::audio,
                                  [&](bool granted) { answers.push_back(granted ? "y" : "n"); });
  requests().requestPhotoLibraryAccess(
      [&](PermissionStatus status) { answers.push_back(photosStatusText(status)); });
  EXPECT_EQ(answers, (std::vector<std::string>{"y", "n", "restricted"}));
  EXPECT_EQ(prompter_->asked, 0);
  EXPECT_TRUE(drain_->events().empty());
}

// Two prompts give true for the camera and false for the microphone; resetting both to
// notDetermined brings two more prompts, four in all, yet each kind is logged only its first time.
TEST_F(PermissionRequestsTest, TheFirstAnswerOfEachKindIsLoggedOnceEver) {
  bool camera = false;
  requests().requestCaptureAccess(CaptureMediaType::video, [&](bool granted) { camera = granted; });
  EXPECT_TRUE(camera);
  prompter_->answer = false;
  bool microphone = true;
  requests().requestCaptureAccess(CaptureMediaType::audio,
                                  [&](bool granted) { microphone = granted; });
  EXPECT_FALSE(microphone);
  // The user changes the answers in the settings and is asked again.
  center_->setStatus(PermissionKind::camera, PermissionStatus::notDetermined);
  center_->setStatus(PermissionKind::microphone, PermissionStatus::notDetermined);
  requests().requestCaptureAccess(CaptureMediaType::video, [](bool) {});
  requests().requestCaptureAccess(CaptureMediaType::audio, [](bool) {});
  EXPECT_EQ(prompter_->asked, 4);
  using Parameters = std::vector<std::map<std::string, std::string>>;
  EXPECT_EQ(events("Camera Permision"), (Parameters{{{"Granted", "true"}}}));
  EXPECT_EQ(events("Mic Permision"), (Parameters{{{"Granted", "false"}}}));
}

// An undecided photo library status prompts, the granting answer comes back as authorized, and the
// log records that status as text; the last checks fix the text for limited and notDetermined.
TEST_F(PermissionRequestsTest, PhotoLibraryAnswersAreLoggedWithTheirStatus) {
  std::optional<PermissionStatus> answer;
  requests().requestPhotoLibraryAccess([&](PermissionStatus status) { answer = status; });
  EXPECT_EQ(answer, PermissionStatus::authorized);
  EXPECT_EQ(events("Photos Permision"),
            (std::vector<std::map<std::string, std::string>>{{{"Status", "authorized"}}}));
  EXPECT_EQ(photosStatusText(PermissionStatus::limited), "limited");
  EXPECT_EQ(photosStatusText(PermissionStatus::notDetermined), "not-determined");
}

// In preview mode both requests succeed without prompting or logging, and the center's stored
// microphone status stays notDetermined.
TEST_F(PermissionRequestsTest, PreviewsAreGrantedWithoutAskingOrLogging) {
  bool granted = false;
  std::optional<PermissionStatus> photos;
  requests(true).requestCaptureAccess(CaptureMediaType::audio, [&](bool g) { granted = g; });
  requests(true).requestPhotoLibraryAccess([&](PermissionStatus s) { photos = s; });
  EXPECT_TRUE(granted);
  EXPECT_EQ(photos, PermissionStatus::authorized);
  EXPECT_EQ(prompter_->asked, 0);
  EXPECT_TRUE(drain_->events().empty());
  EXPECT_EQ(center_->status(PermissionKind::microphone), PermissionStatus::notDetermined);
}

}  // namespace
}  // namespace tz
