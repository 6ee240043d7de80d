#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/files/save_failures.h"
#include "chat/history/chat_history.h"
#include "chat/history/stored_values.h"
#include "chat/model/image_attachment.h"
#include "foundation/data_root.h"
#include "foundation/file_manager.h"
#include "foundation/uuid.h"
#include "graphics/bitmap.h"
#include "render/view_snapshot.h"
#include "render_fixture.h"
#include "shell/app/save_failure_alert.h"
#include "system/permission_center.h"
#include "temporary_folder.h"
#include "tests/shell/home/home_test_support.h"
#include "uikit/alert_controller.h"

namespace tz {
namespace {

// A disk that fills up: while `code` is set, every write of a file whose path
// holds `part` fails with that error, as the system's would.
struct FillingDisk {
  std::shared_ptr<std::atomic<int>> code = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::string> part = std::make_shared<std::string>();

  void fill(const std::string& failing, int error) {
    *part = failing;
    *code = error;
  }
  void makeRoom() { *code = 0; }

  std::function<void(const std::filesystem::path&)> check() const {
    return [code = code, part = part](const std::filesystem::path& path) {
      const int error = *code;
      if (error != 0 && path.string().find(*part) != std::string::npos) {
        throw Error::described(
            FileManager::kErrorDomain, error,
            "Couldn\u2019t write the file " + path.string() + ": " + std::strerror(error) + ".");
      }
    };
  }
  Files files() const {
    Files files = Files::live();
    files.writeData = [live = files.writeData, check = check()](const Data& data,
                                                                const URLRepresantable& target) {
      check(target.localPath());
      live(data, target);
    };
    return files;
  }
  UserDefaults::FileWriter defaultsWriter() const {
    return [check = check()](const std::filesystem::path& path, const Data& data) {
      check(path);
      FileManager::writeAtomically(path, data);
    };
  }
};

Message textMessage(Message::Role role, const std::string& text) {
  return Message{UUID::random().uuidString(), role, std::nullopt, text, std::nullopt,
                 Message::Type::generated};
}

Chat chatWith(int exchanges, std::string id = UUID::random().uuidString()) {
  Chat chat;
  chat.meta.id = std::move(id);
  chat.meta.createdDate = Date::fromReferenceDate(700000000);
  chat.meta.modifiedDate = chat.meta.createdDate;
  for (int i = 0; i < exchanges; ++i) {
    chat.messages.push_back(textMessage(Message::Role::user, "question " + std::to_string(i)));
    chat.messages.push_back(textMessage(Message::Role::model, "answer " + std::to_string(i)));
  }
  chat.updateMetaMessage();
  return chat;
}

Image smallPhoto() {
  auto bitmap = Bitmap::make(4, 4);
  return Image(std::shared_ptr<const Bitmap>(bitmap));
}

// The app's saving services over one data folder: the failed saves, the
// alerts that show them in a window, the chats and the user defaults.
class SaveFailureTest : public testing::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    setDataRootOverride(root.path());
    showInKeyWindow(std::make_shared<UIViewController>());
    alerts = std::make_unique<SaveFailureAlerts>(failures);
  }
  void TearDown() override {
    if (window_->rootViewController()->presentedViewController()) {
      window_->rootViewController()->dismiss(false);
    }
    alerts.reset();
    history.reset();
    defaults.reset();
    HomeTest::TearDown();
    setDataRootOverride(std::nullopt);
  }

  // The services as the app starts them, reading what is stored.
  void start() {
    history.reset();
    defaults.reset();
    defaults = std::make_shared<UserDefaults>(root / "defaults.json", disk.defaultsWriter());
    failures->watch(defaults);
    ChatHistory::Services services;
    services.files = failures->guarded(disk.files());
    services.defaults = defaults;
    history = std::make_unique<ChatHistory>(FilePath::chatMetas(), services);
    settleAll();
  }

  void settleAll() {
    do {
      if (history) history->waitForFileWork();
      if (defaults) defaults->synchronize();
      if (window_) window_->layoutIfNeeded();
    } while (MainQueue::shared().runUntilIdle() > 0);
  }

  void save(const Chat& chat) {
    history->save(chat);
    settleAll();
  }

  std::optional<Chat> load(const std::string& id) {
    std::optional<Chat> loaded;
    history->loadChat(id, [&](std::optional<Chat> chat) { loaded = std::move(chat); });
    settleAll();
    return loaded;
  }

  // The chat as a plain reader of the disk sees it.
  std::size_t messagesOnDisk(const std::string& id) const {
    const auto file = root / ("documents/chat/" + id);
    if (!FileManager::fileExists(file)) return 0;
    return parseJson(FileManager::readData(file)).get<StoredChat>().chat.messages.size();
  }
  std::vector<std::string> idsOnDisk() const {
    const auto file = root / "documents/chat/metas.json";
    std::vector<std::string> ids;
    if (!FileManager::fileExists(file)) return ids;
    for (const auto& meta : parseJson(FileManager::readData(file)).get<ChatMetaList>().metas) {
      ids.push_back(meta.id);
    }
    return ids;
  }
  std::size_t attachmentsOnDisk() const {
    const auto folder = root / "documents/attachment";
    return FileManager::fileExists(folder) ? FileManager::contentsOfDirectory(folder).size() : 0;
  }
  std::optional<std::string> themeOnDisk() const {
    UserDefaults stored(root / "defaults.json");
    return stored.string("theme");
  }

  // The window as drawn, at 2 pixels a point.
  Image windowPicture() const {
    window_->layoutIfNeeded();
    return Image::decode(renderViewToPNG(*window_, 2), 2);
  }
  std::shared_ptr<UIAlertController> alertOnScreen() const {
    return std::dynamic_pointer_cast<UIAlertController>(
        window_->rootViewController()->presentedViewController());
  }

  testing::TemporaryFolder root;
  FillingDisk disk;
  std::shared_ptr<SaveFailures> failures = SaveFailures::make();
  std::unique_ptr<SaveFailureAlerts> alerts;
  std::shared_ptr<UserDefaults> defaults;
  std::unique_ptr<ChatHistory> history;
};

struct FailureCase {
  SavedData what;
  int code;
  const char* message;  // the alert's first line
};

std::string nameOf(const FailureCase& c) {
  const char* what[] = {"Chat", "ChatList", "Attachment", "Settings", "DataFolder", "Permissions"};
  return std::string(what[static_cast<int>(c.what)]) + (c.code == ENOSPC ? "_ENOSPC" : "_EROFS");
}

class SaveFailureTableTest : public SaveFailureTest,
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

// With no further change, the owed saves are tried again once when the app
// has been at rest for a while, and at exit; a disk still full keeps the
// report and costs no more work.
TEST_F(SaveFailureTest, OwedSavesAreTriedAgainAtRestAndAtExit) {
  start();
  const Chat first = chatWith(1);
  disk.fill("documents/chat", ENOSPC);
  save(first);
  ASSERT_TRUE(failures->report().value());
  EXPECT_EQ(messagesOnDisk(first.meta.id), 0u);
  disk.makeRoom();
  MainQueue::shared().advance(SaveFailures::kRetryAtRestDelay);
  settleAll();
  EXPECT_EQ(failures->report().value(), std::nullopt);
  EXPECT_EQ(messagesOnDisk(first.meta.id), 2u);
  EXPECT_EQ(idsOnDisk(), std::vector<std::string>{first.meta.id});

  const Chat second = chatWith(1);
  disk.fill("documents/chat", EROFS);
  save(second);
  MainQueue::shared().advance(SaveFailures::kRetryAtRestDelay);
  settleAll();
  EXPECT_TRUE(failures->report().value()) << "still read-only";
  EXPECT_FALSE(MainQueue::shared().nextDueTime()) << "nothing more is tried while at rest";

  disk.makeRoom();
  failures->retry();  // at exit
  settleAll();
  EXPECT_EQ(failures->report().value(), std::nullopt);
  EXPECT_EQ(messagesOnDisk(second.meta.id), 2u);
  EXPECT_EQ(idsOnDisk(), (std::vector<std::string>{first.meta.id, second.meta.id}));
}

// With a chat and the settings both unsaved, the alert names the chat; once
// the chat is saved, the settings still owed are named in turn.
TEST_F(SaveFailureTest, AnUnsavedChatIsNamedBeforeTheSettings) {
  start();
  disk.fill("", ENOSPC);
  const Chat chat = chatWith(1);
  save(chat);
  defaults->set("theme", std::string("dark"));
  settleAll();
  ASSERT_TRUE(failures->report().value());
  EXPECT_EQ(failures->report().value()->what, SavedData::chat);

  disk.fill("defaults.json", ENOSPC);
  failures->retry();
  settleAll();
  EXPECT_EQ(messagesOnDisk(chat.meta.id), 2u);
  ASSERT_TRUE(failures->report().value());
  EXPECT_EQ(failures->report().value()->what, SavedData::settings);
  ASSERT_NE(alertOnScreen(), nullptr);
  EXPECT_EQ(alertOnScreen()->message()->substr(0, 33), "Your settings could not be saved:");
}

// A chat deleted while its save was owed stays deleted: the owed bytes go with it.
TEST_F(SaveFailureTest, ARemovedFileOwesNothing) {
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
TEST_F(SaveFailureTest, APermissionAnswerThatCouldNotBeSavedIsShownAndWrittenLater) {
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
    settleAll();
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
TEST_F(SaveFailureTest, APhotoThatCouldNotBeWrittenIsLeftToItsScreen) {
  start();
  const Chat chat = chatWith(1);
  disk.fill("", ENOSPC);
  save(chat);
  ASSERT_EQ(failures->report().value()->what, SavedData::chat);
  alertOnScreen()->tapAction("OK");
  MainQueue::shared().advance(1);
  settleAll();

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
TEST_F(SaveFailureTest, TheLockNotTakenIsNamedBeforeTheSettings) {
  start();
  disk.fill("defaults.json", ENOSPC);
  failures->record(SavedData::dataFolder,
                   Error::described(FileManager::kErrorDomain, ENOSPC, "no room for the lock"));
  defaults->set("theme", std::string("dark"));
  settleAll();
  ASSERT_TRUE(failures->report().value());
  EXPECT_EQ(failures->report().value()->what, SavedData::dataFolder);
  ASSERT_NE(alertOnScreen(), nullptr);
  EXPECT_EQ(alertOnScreen()->message(),
            "The data folder could not be locked: No space left on the disk.\n"
            "Do not start Tezmo a second time while this one runs.");
}

// A disk without room for the lock at start: the report shows, and the next
// save that goes through clears it.
TEST_F(SaveFailureTest, ARecordedFailureShowsUntilASaveGoesThrough) {
  start();
  failures->record(SavedData::dataFolder,
                   Error::described(FileManager::kErrorDomain, ENOSPC, "no room for the lock"));
  settleAll();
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
