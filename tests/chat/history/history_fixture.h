#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "chat/history/chat_files.h"
#include "chat/history/chat_history.h"
#include "dispatch/main_queue.h"
#include "foundation/data_root.h"
#include "foundation/file_manager.h"
#include "foundation/uuid.h"
#include "temporary_folder.h"
#include "utils/core/recording_error_tracker.h"

namespace tz::testing {

inline Message textMessage(Message::Role role, std::string text,
                           Message::Type type = Message::Type::generated) {
  return Message{
      UUID::random().uuidString(), role, std::nullopt, std::move(text), std::nullopt, type};
}

// A chat made at `modified` seconds; with an exchange unless asked otherwise.
inline Chat sampleChat(double modified, bool exchange = true,
                       std::string id = UUID::random().uuidString()) {
  Chat chat;
  chat.meta.id = std::move(id);
  chat.meta.createdDate = Date::fromReferenceDate(modified);
  chat.meta.modifiedDate = Date::fromReferenceDate(modified);
  chat.messages.push_back(
      textMessage(Message::Role::user, "question at " + std::to_string(modified)));
  if (exchange) chat.messages.push_back(textMessage(Message::Role::model, "answer"));
  chat.updateMetaMessage();
  return chat;
}

inline std::vector<std::string> idsOf(const std::vector<Chat::Meta>& metas) {
  std::vector<std::string> ids;
  for (const auto& meta : metas) ids.push_back(meta.id);
  return ids;
}

// Files that record every local path they are asked to touch.
class RecordingFiles {
 public:
  Files files() {
    Files live = Files::live();
    Files recording = live;
    auto note = [this](const URLRepresantable& key) {
      std::lock_guard lock(mutex_);
      try {
        touched_.push_back(key.localPath());
      } catch (const std::exception&) {
        touched_.push_back("<refused>");
      }
    };
    recording.readData = [live, note](const URLRepresantable& key) {
      note(key);
      return live.readData(key);
    };
    recording.writeData = [live, note](const Data& data, const URLRepresantable& key) {
      note(key);
      live.writeData(data, key);
    };
    recording.removeData = [live, note](const URLRepresantable& key) {
      note(key);
      live.removeData(key);
    };
    return recording;
  }
  std::vector<std::filesystem::path> touched() const {
    std::lock_guard lock(mutex_);
    return touched_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    touched_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> touched_;
};

// A data root of its own, a recording error tracker, the virtual clock, a
// file-backed user defaults and an app clock the test sets.
class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override { setDataRootOverride(root.path()); }
  void TearDown() override { setDataRootOverride(std::nullopt); }

  // A store as the app starts it, over this test's defaults file (read
  // afresh, as after a restart).
  std::unique_ptr<ChatHistory> startHistory(Files files = Files::live()) {
    defaults = std::make_shared<UserDefaults>(root / "defaults.json");
    ChatHistory::Services services;
    services.files = std::move(files);
    services.defaults = defaults;
    services.date = [this] { return Date::fromReferenceDate(clock += 1); };
    return std::make_unique<ChatHistory>(FilePath::chatMetas(), services);
  }

  // Runs the main queue and waits for the file work until nothing is left.
  static void settle(const ChatHistory& history) {
    do {
      history.waitForFileWork();
    } while (MainQueue::shared().runUntilIdle() > 0);
  }

  std::filesystem::path documents(const std::string& file) const {
    return root / "documents" / file;
  }
  std::filesystem::path chatFile(const std::string& id) const { return documents("chat/" + id); }
  std::filesystem::path metasFile() const { return documents("chat/metas.json"); }

  // The metas file as a plain reader sees it.
  std::vector<std::string> idsInMetasFile() const {
    Json json = parseJson(FileManager::readData(metasFile()));
    return idsOf(json.get<ChatMetaList>().metas);
  }
  // Names in the chat folder that start with `prefix`.
  std::vector<std::string> chatFolderNames(const std::string& prefix = "") const {
    std::vector<std::string> names;
    if (!FileManager::fileExists(documents("chat"))) return names;
    for (auto& name : FileManager::contentsOfDirectory(documents("chat"))) {
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
  }
  // The domains of the reports that start with "[Assertion]: " + `prefix`.
  std::size_t reportsStartingWith(const std::string& prefix) const {
    std::size_t count = 0;
    for (const auto& error : reports.errors()) {
      if (error.domain().rfind("[Assertion]: " + prefix, 0) == 0) ++count;
    }
    return count;
  }

  MainQueueTestScope mainQueue;
  TemporaryFolder root;
  ScopedRecordingTracker reports;
  std::shared_ptr<UserDefaults> defaults;
  double clock = 700000000;
};

}  // namespace tz::testing
