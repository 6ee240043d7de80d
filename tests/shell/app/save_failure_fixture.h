#pragma once

// A data folder on a disk that fills up, under the app's saving services:
// the failed saves, their alerts over a window, the chats and the defaults.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/files/save_failures.h"
#include "chat/history/chat_history.h"
#include "chat/history/stored_values.h"
#include "foundation/data_root.h"
#include "foundation/file_manager.h"
#include "foundation/uuid.h"
#include "shell/app/save_failure_alert.h"
#include "temporary_folder.h"
#include "tests/shell/home/home_test_support.h"
#include "uikit/alert_controller.h"

namespace tz::testing {

// A disk that fills up: while `code` is set, every write of a file whose path
// holds `part` fails with that error, as the system's would. Every write
// tried is noted with the thread that tried it.
struct FillingDisk {
  struct Attempt {
    std::string path;
    std::thread::id thread;
  };
  struct Log {
    std::mutex mutex;
    std::vector<Attempt> attempts;
  };
  std::shared_ptr<std::atomic<int>> code = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::string> part = std::make_shared<std::string>();
  std::shared_ptr<Log> log = std::make_shared<Log>();

  void fill(const std::string& failing, int error) {
    *part = failing;
    *code = error;
  }
  void makeRoom() { *code = 0; }

  // The writes tried so far of files whose path holds `part`.
  std::vector<Attempt> attempts(const std::string& part = "") const {
    std::lock_guard lock(log->mutex);
    std::vector<Attempt> found;
    for (const Attempt& attempt : log->attempts) {
      if (attempt.path.find(part) != std::string::npos) found.push_back(attempt);
    }
    return found;
  }

  std::function<void(const std::filesystem::path&)> check() const {
    return [code = code, part = part, log = log](const std::filesystem::path& path) {
      {
        std::lock_guard lock(log->mutex);
        log->attempts.push_back({path.string(), std::this_thread::get_id()});
      }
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

inline Message textMessage(Message::Role role, const std::string& text) {
  return Message{UUID::random().uuidString(), role, std::nullopt, text, std::nullopt,
                 Message::Type::generated};
}

inline Chat chatWith(int exchanges, std::string id = UUID::random().uuidString()) {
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

// The app's saving services over one data folder: the failed saves, the
// alerts that show them in a window, the chats and the user defaults.
class SaveFailureTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    setDataRootOverride(root.path());
  }
  // A window whose alerts of the failed saves show over `screen`.
  void show(const std::shared_ptr<UIViewController>& screen) {
    showInKeyWindow(screen);
    alerts = std::make_unique<SaveFailureAlerts>(failures);
  }
  void TearDown() override {
    if (window_ && window_->rootViewController()->presentedViewController()) {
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
    history = std::make_shared<ChatHistory>(FilePath::chatMetas(), services);
    settleAll();
  }

  void settleAll() {
    do {
      failures->waitForRetries();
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

  std::shared_ptr<UIAlertController> alertOnScreen() const {
    return std::dynamic_pointer_cast<UIAlertController>(
        window_->rootViewController()->presentedViewController());
  }
  // The alerts of the failures so far come up.
  void showAlerts() {
    settleAll();
    MainQueue::shared().advance(SaveFailureAlerts::kGatherDelay);
    settleAll();
  }
  // Taps the action of the alert on screen and lets the alert go.
  void answer(const std::string& action) {
    showAlerts();
    auto alert = alertOnScreen();
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(alert->tapAction(action));
    MainQueue::shared().advance(1);
    settleAll();
  }

  TemporaryFolder root;
  FillingDisk disk;
  std::shared_ptr<SaveFailures> failures = SaveFailures::make();
  std::unique_ptr<SaveFailureAlerts> alerts;
  std::shared_ptr<UserDefaults> defaults;
  std::shared_ptr<ChatHistory> history;
};

}  // namespace tz::testing
