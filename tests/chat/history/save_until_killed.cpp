/*
 * Runs the child-process side of a crash test. It builds versions of kCrashChatCount fixed chats,
 * and in each version the modified date and every message carry the version number.
 * saveHistoryUntilKilled saves these versions one after another in a history under the given root,
 * never stopping on its own. After each save has started it writes one byte to the progress
 * descriptor, then drains the file work and the main queue before the next version.
 */
#include "tests/chat/history/save_until_killed.h"

#include <unistd.h>

#include "chat/history/chat_history.h"
#include "dispatch/main_queue.h"
#include "foundation/data_root.h"

namespace tz::testing {

const std::string& crashChatId(int index) {
  static const std::string ids[kCrashChatCount] = {"1B6F3A2E-9C4D-4E5F-8A7B-0C1D2E3F4A5B",
                                                   "2C7A4B3F-0D5E-4F6A-9B8C-1D2E3F4A5B6C",
                                                   "3D8B5C4A-1E6F-4A7B-8C9D-2E3F4A5B6C7D"};
  return ids[index];
}

Chat crashChatVersion(int index, long version) {
  Chat chat;
  chat.meta.id = crashChatId(index);
  chat.meta.createdDate = Date::fromReferenceDate(index);
  chat.meta.modifiedDate = Date::fromReferenceDate(static_cast<double>(version));
  const std::string stamp = "version " + std::to_string(version) + " ";
  // Messages are padded to more than 1500 bytes with a letter that depends on the version, and the
  // number of pairs cycles from 1 to 40. Version 45, for example, gives 6 pairs padded with 't',
  // so files differ in size and content from one version to the next.
  const std::string padding(1500, static_cast<char>('a' + version % 26));
  const long pairs = 1 + version % 40;
  for (long i = 0; i < pairs; ++i) {
    chat.messages.push_back(Message{UUID::random().uuidString(), Message::Role::user, std::nullopt,
                                    stamp + "question " + std::to_string(i) + padding, std::nullopt,
                                    Message::Type::generated});
    chat.messages.push_back(Message{UUID::random().uuidString(), Message::Role::model, std::nullopt,
                                    stamp + "answer " + std::to_string(i) + padding, std::nullopt,
                                    Message::Type::generated});
  }
  chat.updateMetaMessage();
  return chat;
}

int saveHistoryUntilKilled(const std::filesystem::path& root, int progressFd, long firstVersion) {
  setDataRootOverride(root);
  // The process gets a fresh main queue and in-memory defaults, so only the chat files under root
  // are shared with whoever reads them.
  MainQueue::resetForTesting();
  ChatHistory::Services services;
  services.defaults = UserDefaults::inMemory();
  ChatHistory history(FilePath::chatMetas(), services);
  auto settle = [&] {
    do {
      history.waitForFileWork();
    } while (MainQueue::shared().runUntilIdle() > 0);
  };
  settle();
  for (long version = firstVersion;; ++version) {
    // version % kCrashChatCount rotates the chats: versions 6, 7 and 8 save chats 0, 1 and 2.
    history.saveOrDiscard(crashChatVersion(static_cast<int>(version % kCrashChatCount), version),
                          true);
    MainQueue::shared().runUntilIdle();  // the save starts
    const char progress = 'x';
    // The only way out of the loop is a failed progress write, which returns 3.
    if (::write(progressFd, &progress, 1) != 1) return 3;
    settle();
  }
}

}  // namespace tz::testing
