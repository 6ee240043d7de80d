// A process killed while it saves leaves every history file readable.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "chat/history/chat_history.h"
#include "tests/chat/history/history_fixture.h"
#include "tests/chat/history/save_until_killed.h"

namespace tz {
namespace {

using testing::HistoryTest;
using testing::idsOf;

class ChatHistoryCrashTest : public HistoryTest {
 protected:
  // Starts this program as a child that saves until it is killed; returns its
  // pid and the read end of its progress pipe.
  std::pair<pid_t, int> startSavingChild(long firstVersion) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> arguments{program, testing::kSaveUntilKilledFlag, root.path().string(),
                                       std::to_string(fds[1]), std::to_string(firstVersion)};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(fds[0]);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    return {child, fds[0]};
  }

  static long versionOf(const std::string& text) {
    // "version <n> ..."
    return std::stol(text.substr(text.find(' ') + 1));
  }

  // Every chat file is one whole version of its chat; the metas file reads
  // and lists only chats whose files are at least as new as their metas.
  void expectEveryFileReadable() {
    for (const std::string& name : chatFolderNames()) {
      EXPECT_EQ(name.find("unreadable"), std::string::npos) << "kept aside: " << name;
      if (!isChatId(name)) continue;
      StoredChat stored;
      ASSERT_NO_THROW(stored = parseJson(FileManager::readData(chatFile(name))).get<StoredChat>())
          << name;
      const Chat& chat = stored.chat;
      EXPECT_EQ(chat.id(), name);
      const long version =
          static_cast<long>(chat.meta.modifiedDate.timeIntervalSinceReferenceDate());
      EXPECT_EQ(chat.messages.size(), static_cast<std::size_t>(2 * (1 + version % 40)));
      for (const Message& message : chat.messages) {
        ASSERT_EQ(versionOf(message.text), version) << "a chat file mixes two versions";
      }
    }
    if (!FileManager::fileExists(metasFile())) return;  // killed before the first metas write
    ChatMetaList list;
    ASSERT_NO_THROW(list = parseJson(FileManager::readData(metasFile())).get<ChatMetaList>());
    for (const Chat::Meta& meta : list.metas) {
      ASSERT_TRUE(FileManager::fileExists(chatFile(meta.id))) << "listed without a file";
      const long listedVersion =
          static_cast<long>(meta.modifiedDate.timeIntervalSinceReferenceDate());
      ASSERT_TRUE(meta.message.has_value());
      EXPECT_EQ(versionOf(meta.message->text), listedVersion);
      Chat chat = parseJson(FileManager::readData(chatFile(meta.id))).get<StoredChat>().chat;
      EXPECT_GE(chat.meta.modifiedDate, meta.modifiedDate) << "the chat is written before its meta";
    }
  }
};

TEST_F(ChatHistoryCrashTest, KilledAtRandomMomentsWhileSavingLeavesEveryFileReadable) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const int rounds = 8;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto [child, progress] = startSavingChild(1 + round * 100000L);
    // Let the child ask for a few saves (at least one finished in the first
    // round), then kill it a random while later, mostly in the middle of one.
    const int wanted = std::uniform_int_distribution<int>(round == 0 ? 3 : 1, 6)(random);
    int received = 0;
    char byte;
    while (received < wanted) {
      const ssize_t count = ::read(progress, &byte, 1);
      if (count == 1) {
        ++received;
      } else if (count == 0 || errno != EINTR) {
        break;
      }
    }
    volatile unsigned spin = 0;
    const unsigned spins = std::uniform_int_distribution<unsigned>(0, 4'000'000)(random);
    for (unsigned i = 0; i < spins; ++i) spin = spin + 1;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(progress);
    ASSERT_EQ(received, wanted) << "the child stopped by itself";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    expectEveryFileReadable();
    if (HasFatalFailure()) return;
  }

  // A store started now reads everything without a report.
  auto history = startHistory();
  settle(*history);
  ASSERT_TRUE(FileManager::fileExists(metasFile()));
  EXPECT_EQ(idsOf(history->metas().value()), idsInMetasFile());
  EXPECT_FALSE(history->metas().value().empty());
  for (const Chat::Meta& meta : history->metas().value()) {
    bool loaded = false;
    history->loadChat(meta.id, [&](std::optional<Chat> chat) { loaded = chat.has_value(); });
    settle(*history);
    EXPECT_TRUE(loaded) << meta.id;
  }
  EXPECT_TRUE(reports.errors().empty());
}

}  // namespace
}  // namespace tz
