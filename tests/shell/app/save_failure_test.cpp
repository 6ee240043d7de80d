#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "chat/model/image_attachment.h"
#include "graphics/bitmap.h"
#include "render/view_snapshot.h"
#include "render_fixture.h"
#include "save_failure_fixture.h"
#include "system/permission_center.h"

namespace tz {
namespace {

using testing::chatWith;
using testing::SaveFailureTest;

// The fixture with its alerts over a plain screen.
class SaveFailureAlertTest : public SaveFailureTest {
 protected:
  void SetUp() override {
    SaveFailureTest::SetUp();
    show(std::make_shared<UIViewController>());
  }
  // The window as drawn, at 2 pixels a point.
  Image windowPicture() const {
    window_->layoutIfNeeded();
    return Image::decode(renderViewToPNG(*window_, 2), 2);
  }
};

Image smallPhoto() {
  auto bitmap = Bitmap::make(4, 4);
  return Image(std::shared_ptr<const Bitmap>(bitmap));
}

struct FailureCase {
  SavedData what;
  int code;
  const char* message;  // the alert's first line
};

std::string nameOf(const FailureCase& c) {
  const char* what[] = {"Chat", "ChatList", "Attachment", "Settings", "DataFolder", "Permissions"};
  return std::string(what[static_cast<int>(c.what)]) + (c.code == ENOSPC ? "_ENOSPC" : "_EROFS");
}

class SaveFailureTableTest : public SaveFailureAlertTest,
                             public ::testing::WithParamInterface<FailureCase> {};

// A write that fails for want of room or on a read-only disk: the alert names
// what was not saved and why, what was saved before stays whole, the data
// stays in the app, the next change saves it once there is room, the alert
// goes, and a restart finds everything.
TEST_P(SaveFailureTableTest, AFailedSaveIsShownKeptAndSavedAtTheNextChange) {
  const FailureCase& c = GetParam();
  start();
  const Chat first = chatWith(1);
  save(first);
  defaults->set("theme", std::string("light"));
  settleAll();
  ASSERT_EQ(failures->report().value(), std::nullopt);

  const std::string failing[] = {first.meta.id, "metas.json", "attachment/", "defaults.json"};
  disk.fill(failing[static_cast<int>(c.what)], c.code);
  const Chat grown = chatWith(2, first.meta.id);
  const Chat second = chatWith(1);
  switch (c.what) {
    case SavedData::chat:
      save(grown);
      EXPECT_EQ(messagesOnDisk(first.meta.id), 2u) << "the saved chat stays whole";
      EXPECT_EQ(load(first.meta.id)->messages.size(), 4u) << "the app keeps the new exchange";
      break;
    case SavedData::chatList:
      save(second);
      EXPECT_EQ(idsOnDisk(), std::vector<std::string>{first.meta.id});
      EXPECT_EQ(history->metas().value().size(), 2u) << "the list stays as it is";
      break;
    default:
      defaults->set("theme", std::string("dark"));
      EXPECT_EQ(defaults->string("theme"), "dark");
      EXPECT_EQ(themeOnDisk(), "light");
      break;
  }
  settleAll();
  ASSERT_EQ(failures->report().value(), (SaveFailure{c.what, failures->report().value()->error}));
  EXPECT_EQ(failures->report().value()->error.code(), c.code);
  showAlerts();
  auto alert = alertOnScreen();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->alertTitle(), "Couldn\u2019t Save");
  EXPECT_EQ(alert->message(), std::string(c.message) +
                                  "\nWhat is on screen stays, and is saved again at the next "
                                  "change.");
  ASSERT_TRUE(alert->tapAction("OK"));
  MainQueue::shared().advance(1);  // the alert's exit
  settleAll();
  EXPECT_EQ(alertOnScreen(), nullptr);

  // Room again: the next change saves what was owed, and the report goes.
  disk.makeRoom();
  if (c.what == SavedData::settings) {
    defaults->set("language", std::string("en"));
  } else {
    save(chatWith(1));
  }
  settleAll();
  EXPECT_EQ(failures->report().value(), std::nullopt);
  EXPECT_EQ(alertOnScreen(), nullptr);

  start();  // a restart reads it all back
  EXPECT_EQ(load(first.meta.id)->messages.size(), c.what == SavedData::chat ? 4u : 2u);
  if (c.what == SavedData::chatList) {
    ASSERT_EQ(history->metas().value().size(), 3u);
    EXPECT_EQ(history->metas().value()[1].id, second.meta.id);
  }
  if (c.what == SavedData::settings) {
    EXPECT_EQ(defaults->string("theme"), "dark");
  }
  EXPECT_EQ(failures->report().value(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    DiskFullOrReadOnly, SaveFailureTableTest,
    ::testing::Values(
        FailureCase{SavedData::chat, ENOSPC,
                    "This chat could not be saved: No space left on the "
                    "disk."},
        FailureCase{SavedData::chat, EROFS, "This chat could not be saved: The disk is read-only."},
        FailureCase{SavedData::chatList, ENOSPC,
                    "The list of chats could not be saved: No space left on the disk."},
        FailureCase{SavedData::chatList, EROFS,
                    "The list of chats could not be saved: The disk is read-only."},
        FailureCase{SavedData::settings, ENOSPC,
                    "Your settings could not be saved: No space left on the disk."},
        FailureCase{SavedData::settings, EROFS,
                    "Your settings could not be saved: The disk is read-only."}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return nameOf(info.param); });

// With no change by the user, the owed saves are tried again on a worker: 5 s
// after the failure, then after pauses that double up to a minute; once room
// is back the next try saves everything and no more are made. At exit they
// are tried once more.
TEST_F(SaveFailureTest, OwedSavesAreTriedAgainAtRestWithGrowingPausesOffTheMainThread) {
  start();
  const Chat first = chatWith(1);
  disk.fill("documents/chat", ENOSPC);
  save(first);
  ASSERT_TRUE(failures->owed().value());
  auto triesOfTheChat = [&] { return disk.attempts(first.meta.id).size(); };
  for (double pause : {5.0, 10.0, 20.0, 40.0, 60.0, 60.0}) {
    SCOPED_TRACE(pause);
    const std::size_t tried = triesOfTheChat();
    MainQueue::shared().advance(pause - 0.5);
    settleAll();
    EXPECT_EQ(triesOfTheChat(), tried) << "not before the pause is over";
    MainQueue::shared().advance(0.5);
    settleAll();
    EXPECT_EQ(triesOfTheChat(), tried + 1);
  }
  EXPECT_TRUE(failures->owed().value()) << "still full";
  EXPECT_EQ(messagesOnDisk(first.meta.id), 0u);

  disk.makeRoom();
  const std::size_t before = disk.attempts().size();
  MainQueue::shared().advance(SaveFailures::kLongestRetryDelay);
  settleAll();
  EXPECT_EQ(failures->owed().value(), std::nullopt);
  EXPECT_EQ(failures->report().value(), std::nullopt);
  EXPECT_EQ(messagesOnDisk(first.meta.id), 2u);
  EXPECT_EQ(idsOnDisk(), std::vector<std::string>{first.meta.id});
  const auto retried = disk.attempts();
  ASSERT_EQ(retried.size(), before + 2) << "the chat and the list";
  for (std::size_t i = before; i < retried.size(); ++i) {
    EXPECT_NE(retried[i].thread, std::this_thread::get_id()) << retried[i].path;
  }
  MainQueue::shared().advance(10 * SaveFailures::kLongestRetryDelay);
  settleAll();
  EXPECT_EQ(disk.attempts().size(), before + 2) << "nothing is tried once all is saved";

  // A new failure starts again with the shortest pause.
  const Chat second = chatWith(1);
  disk.fill("documents/chat", EROFS);
  save(second);
  const std::size_t tried = disk.attempts(second.meta.id).size();
  MainQueue::shared().advance(SaveFailures::kRetryAtRestDelay);
  settleAll();
  EXPECT_EQ(disk.attempts(second.meta.id).size(), tried + 1);

  disk.makeRoom();
  failures->retry();  // at exit
  settleAll();
  EXPECT_EQ(failures->owed().value(), std::nullopt);
  EXPECT_EQ(messagesOnDisk(second.meta.id), 2u);
  EXPECT_EQ(idsOnDisk(), (std::vector<std::string>{first.meta.id, second.meta.id}));
}

// One cause gives one alert, naming what the user changed: an answer's
// settings (a counter) and its chat fail together, the alert names the chat;
// the settings still owed after the chat went through show no second alert.
// Another cause alerts.
TEST_F(SaveFailureAlertTest, OneCauseGivesOneAlert) {
  start();
  disk.fill("", ENOSPC);
  defaults->set("reviews-requested", std::int64_t{1});
  settleAll();
  const Chat chat = chatWith(1);
  save(chat);
  ASSERT_TRUE(failures->report().value());
  EXPECT_EQ(failures->report().value()->what, SavedData::chat);
  showAlerts();
  ASSERT_NE(alertOnScreen(), nullptr);
  EXPECT_EQ(alertOnScreen()->message()->substr(0, 29), "This chat could not be saved:");
  answer("OK");

  disk.fill("defaults.json", ENOSPC);
  failures->retry();
  settleAll();
  EXPECT_EQ(messagesOnDisk(chat.meta.id), 2u);
  ASSERT_TRUE(failures->report().value());
  EXPECT_EQ(failures->report().value()->what, SavedData::settings);
  showAlerts();
  EXPECT_EQ(alertOnScreen(), nullptr) << "the same cause again";
  ASSERT_TRUE(failures->owed().value());
  EXPECT_EQ(failures->owed().value()->counts, (std::map<SavedData, int>{{SavedData::settings, 1}}));

  disk.fill(chat.meta.id, EROFS);
  save(chatWith(2, chat.meta.id));
  showAlerts();
  ASSERT_NE(alertOnScreen(), nullptr);
  EXPECT_EQ(alertOnScreen()->message()->substr(0, 54),
            "This chat could not be saved: The disk is read-only.\nW");
}

// A chat that fails after the settings' alert is up (a slow save) takes the
// settings' place in that alert, which stays the only one.
TEST_F(SaveFailureAlertTest, AChatFailingLaterTakesThePlaceOfTheSettingsInTheAlert) {
  start();
  disk.fill("", ENOSPC);
  defaults->set("reviews-requested", std::int64_t{1});
  showAlerts();
  ASSERT_NE(alertOnScreen(), nullptr);
  EXPECT_EQ(alertOnScreen()->message()->substr(0, 33), "Your settings could not be saved:");
  save(chatWith(1));
  const auto alert = alertOnScreen();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message()->substr(0, 29), "This chat could not be saved:");
  EXPECT_EQ(alert->presentedViewController(), nullptr) << "one alert";
  showAlerts();
  EXPECT_EQ(alertOnScreen(), alert);
}

// What is owed, in words: the count of each kind and the reason.
TEST(OwedSavesWordsTest, SentenceAndNotice) {
  const Error noSpace = Error::described(FileManager::kErrorDomain, ENOSPC, "full");
  const Error readOnly = Error::described(FileManager::kErrorDomain, EROFS, "read-only");
  const Error denied = Error::described(FileManager::kErrorDomain, EACCES, "denied");
  struct Case {
    std::map<SavedData, int> counts;
    Error reason;
    const char* sentence;
    const char* notice;
  };
  const Case cases[] = {
      {{{SavedData::chat, 1}},
       noSpace,
       "1 chat is not saved: No space left on the disk.",
       "Not saved: no space left on the disk"},
      {{{SavedData::chat, 3}, {SavedData::chatList, 1}},
       noSpace,
       "3 chats and the list of chats are not saved: No space left on the disk.",
       "Not saved: no space left on the disk"},
      {{{SavedData::chatList, 1}},
       readOnly,
       "The list of chats is not saved: The disk is read-only.",
       "Not saved: the disk is read-only"},
      {{{SavedData::settings, 1}},
       noSpace,
       "Your settings are not saved: No space left on the disk.",
       "Not saved: no space left on the disk"},
      {{{SavedData::chat, 2}, {SavedData::chatList, 1}, {SavedData::settings, 1}},
       denied,
       "2 chats, the list of chats and your settings are not saved: Tezmo may not write to its "
       "data folder.",
       "Not saved: Tezmo may not write to its data folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    const OwedSaves owed{c.counts, c.reason};
    EXPECT_EQ(owedSavesSentence(owed), c.sentence);
    EXPECT_EQ(owedSavesNotice(owed), c.notice);
  }
}

// Settings whose write failed before they were watched (their first values,
// written as the app's settings are made) are owed as well, and saved once
// there is room.
TEST_F(SaveFailureTest, ASettingsWriteThatFailedBeforeTheWatchIsOwed) {
  disk.fill("defaults.json", ENOSPC);
  auto early = std::make_shared<UserDefaults>(root / "defaults.json", disk.defaultsWriter());
  early->set("theme", std::string("dark"));
  failures->watch(early);
  settleAll();
  ASSERT_TRUE(failures->owed().value());
  EXPECT_EQ(failures->owed().value()->counts, (std::map<SavedData, int>{{SavedData::settings, 1}}));
  disk.makeRoom();
  MainQueue::shared().advance(SaveFailures::kRetryAtRestDelay);
  settleAll();
  EXPECT_EQ(failures->owed().value(), std::nullopt);
  EXPECT_EQ(themeOnDisk(), "dark");
}

// A chat deleted while its save was owed stays deleted: the owed bytes go with it.
TEST_F(SaveFailureAlertTest, ARemovedFileOwesNothing) {
  start();
  const Chat chat = chatWith(1);
  disk.fill(chat.meta.id, ENOSPC);
  save(chat);
  ASSERT_TRUE(failures->report().value());
  history->deleteChat(chat.meta);
  settleAll();
  disk.makeRoom();
  failures->retry();
  settleAll();
  EXPECT_EQ(failures->report().value(), std::nullopt);
  EXPECT_FALSE(FileManager::fileExists(root / ("documents/chat/" + chat.meta.id)));
  EXPECT_EQ(idsOnDisk(), std::vector<std::string>{});
}

// A permission answered on a full or read-only disk holds for the run, is
// reported as the answers not saved, and is written once there is room.
TEST_F(SaveFailureAlertTest, APermissionAnswerThatCouldNotBeSavedIsShownAndWrittenLater) {
  for (int code : {ENOSPC, EROFS}) {
    SCOPED_TRACE(code);
    start();
    const auto file = root / ("permissions-" + std::to_string(code) + ".json");
    PermissionCenter center(file, std::make_shared<FixedPermissionPrompter>(true));
    const Files files = failures->guarded(disk.files(), SavedData::permissions);
    center.setStateWriter([files](const std::filesystem::path& path, const Data& data) {
      files.writeData(data, URL::fileURLWithPath(path.string()));
    });
    const Image before = windowPicture();
    disk.fill("permissions-", code);
    std::optional<PermissionStatus> answer;
    center.request(PermissionKind::camera, [&](PermissionStatus status) { answer = status; });
    showAlerts();
    EXPECT_EQ(answer, PermissionStatus::authorized);
    EXPECT_EQ(center.status(PermissionKind::camera), PermissionStatus::authorized);
    EXPECT_FALSE(FileManager::fileExists(file));
    ASSERT_TRUE(failures->report().value());
    EXPECT_EQ(failures->report().value()->what, SavedData::permissions);
    auto alert = alertOnScreen();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(),
              std::string("Your permission answers could not be saved: ") +
                  (code == ENOSPC ? "No space left on the disk" : "The disk is read-only") +
                  ".\nThey hold while Tezmo runs, and are saved again at the next change.");
    MainQueue::shared().advance(1);  // the alert's entrance
    settleAll();
    EXPECT_GT(testing::pointsChanged(before, windowPicture(), Rect(60, 340, 270, 160)), 3000)
        << "the alert is drawn";

    disk.makeRoom();
    MainQueue::shared().advance(SaveFailures::kRetryAtRestDelay);
    settleAll();
    EXPECT_EQ(failures->report().value(), std::nullopt);
    EXPECT_EQ(alertOnScreen(), nullptr);
    EXPECT_EQ(PermissionCenter(file).status(PermissionKind::camera), PermissionStatus::authorized);
  }
}

// A photo whose file cannot be written is the attaching screen's to report
// (it drops the photo and says so each time): the write throws, nothing is
// owed or reported, and what is owed is still written at the next save.
TEST_F(SaveFailureAlertTest, APhotoThatCouldNotBeWrittenIsLeftToItsScreen) {
  start();
  const Chat chat = chatWith(1);
  disk.fill("", ENOSPC);
  save(chat);
  ASSERT_EQ(failures->report().value()->what, SavedData::chat);
  answer("OK");

  EXPECT_THROW(ImageAttachment::make(smallPhoto(), failures->guarded(disk.files())), Error);
  settleAll();
  EXPECT_EQ(failures->report().value()->what, SavedData::chat);
  EXPECT_EQ(alertOnScreen(), nullptr) << "no alert of the app's for the photo";
  disk.makeRoom();
  MainQueue::shared().advance(SaveFailures::kRetryAtRestDelay);  // the chat's retry
  settleAll();
  EXPECT_EQ(failures->report().value(), std::nullopt);

  disk.fill("attachment/", EROFS);
  EXPECT_THROW(ImageAttachment::make(smallPhoto(), failures->guarded(disk.files())), Error);
  settleAll();
  EXPECT_EQ(failures->report().value(), std::nullopt);
  EXPECT_EQ(attachmentsOnDisk(), 0u);
  EXPECT_FALSE(MainQueue::shared().nextDueTime()) << "nothing is owed, so nothing is retried";
}

// The data folder's lock that could not be taken is named before anything
// owed, and says that it is not taken again.
TEST_F(SaveFailureAlertTest, TheLockNotTakenIsNamedBeforeTheSettings) {
  start();
  disk.fill("defaults.json", ENOSPC);
  failures->record(SavedData::dataFolder,
                   Error::described(FileManager::kErrorDomain, ENOSPC, "no room for the lock"));
  defaults->set("theme", std::string("dark"));
  showAlerts();
  ASSERT_TRUE(failures->report().value());
  EXPECT_EQ(failures->report().value()->what, SavedData::dataFolder);
  ASSERT_NE(alertOnScreen(), nullptr);
  EXPECT_EQ(alertOnScreen()->message(),
            "The data folder could not be locked: No space left on the disk.\n"
            "Do not start Tezmo a second time while this one runs.");
}

// A disk without room for the lock at start: the report shows, and the next
// save that goes through clears it.
TEST_F(SaveFailureAlertTest, ARecordedFailureShowsUntilASaveGoesThrough) {
  start();
  failures->record(SavedData::dataFolder,
                   Error::described(FileManager::kErrorDomain, ENOSPC, "no room for the lock"));
  settleAll();
  showAlerts();
  auto alert = alertOnScreen();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message()->substr(0, 58),
            "The data folder could not be locked: No space left on the ");
  save(chatWith(1));
  EXPECT_EQ(failures->report().value(), std::nullopt);
  EXPECT_EQ(alertOnScreen(), nullptr) << "the alert goes with the report";
}

}  // namespace
}  // namespace tz
