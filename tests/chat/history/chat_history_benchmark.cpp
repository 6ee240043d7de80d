// Loading a history of 1,000 chats and opening a 500-message chat, against
// parsing the same bytes with the JSON library alone. "LoadVsParse" prints the
// ratio as a counter. How the baseline is timed: loading and parsing take
// turns within each of its 20 iterations, on the same bytes, so both are warm
// and see the same machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

#include "chat/history/chat_files.h"
#include "chat/history/chat_history.h"
#include "dispatch/main_queue.h"
#include "foundation/data_root.h"
#include "foundation/file_manager.h"
#include "temporary_folder.h"

namespace tz {
namespace {

// The load check below compares against both counts, so a store that drops or truncates anything
// throws instead of timing less work.
constexpr int kChatCount = 1000;
constexpr int kMessageCount = 500;

// The text is "Message <index>: " and 240 copies of one letter picked by index mod 26, so index 27
// gives 240 'b's; every 25th index (0, 25, 50, …) also carries a 768 x 1024 image attachment,
// which is 20 of the 500 chat messages.
Message sampleMessage(Message::Role role, int index) {
  Message message{UUID::random().uuidString(),
                  role,
                  std::nullopt,
                  "Message " + std::to_string(index) + ": " +
                      std::string(240, static_cast<char>('a' + index % 26)),
                  std::nullopt,
                  Message::Type::generated};
  if (index % 25 == 0) {
    message.image = ImageAttachment::withId(UUID::random().uuidString(), Size{768, 1024});
  }
  return message;
}

// Builds the data once and keeps the encoded bytes, so the parse baseline reads exactly the bytes
// the store reads from disk.
struct Fixture {
  Fixture() {
    setDataRootOverride(folder.path());
    MainQueue::resetForTesting();
    ChatMetaList list;
    for (int i = 0; i < kChatCount; ++i) {
      Chat::Meta meta;
      meta.id = UUID::random().uuidString();
      // Each chat is one second newer than the one before, and each is modified half a second
      // after it was created.
      meta.createdDate = Date::fromReferenceDate(700000000.0 + i);
      meta.modifiedDate = Date::fromReferenceDate(700000000.5 + i);
      meta.message = sampleMessage(Message::Role::user, i);
      // Chats 0, 3, 6, … are homework scans and the rest are plain chats, so both source encodings
      // appear in the metas.
      meta.source = i % 3 ? Chat::Source::chat() : Chat::Source::scan(ScanMode::homework);
      list.metas.push_back(std::move(meta));
    }
    Chat chat;
    // The long chat takes the last listed meta, so its id is in the metas file and loadChat can
    // find it.
    chat.meta = list.metas.back();
    for (int i = 0; i < kMessageCount; ++i) {
      chat.messages.push_back(sampleMessage(i % 2 ? Message::Role::model : Message::Role::user, i));
    }
    chatId = chat.id();
    metasBytes = jsonData(Json(list));
    chatBytes = jsonData(Json(StoredChat{chat}));
    // The chat folder must exist before the chat file can be written into it.
    FileManager::createDirectory(chatFolder().confinedPath());
    FileManager::write(FilePath::chatMetas().confinedPath(), metasBytes);
    FileManager::write(chatFilePath(chatId).confinedPath(), chatBytes);
  }
  // Undoes the constructor in reverse order: the queue is reset before the data root override is
  // dropped.
  ~Fixture() {
    MainQueue::resetForTesting();
    setDataRootOverride(std::nullopt);
  }

  // As a member, the folder already exists when the constructor body calls folder.path(), and it
  // is removed only after the destructor body has cleared the override.
  testing::TemporaryFolder folder;
  std::string chatId;
  Data metasBytes;
  Data chatBytes;
};

// Repeats while runUntilIdle reports that it ran anything, since work run on the main queue may
// queue more file work.
void settle(const ChatHistory& history) {
  do {
    history.waitForFileWork();
  } while (MainQueue::shared().runUntilIdle() > 0);
}

// Starts a store, waits for its metas, then opens the long chat.
void loadHistoryAndOpenChat(const Fixture& f) {
  // Each call builds a new store with in-memory defaults, so nothing carries over between
  // iterations.
  ChatHistory::Services services;
  services.defaults = UserDefaults::inMemory();
  ChatHistory history(FilePath::chatMetas(), services);
  // The metas must be loaded before the chat is opened.
  settle(history);
  std::optional<Chat> chat;
  history.loadChat(f.chatId, [&](std::optional<Chat> loaded) { chat = std::move(loaded); });
  settle(history);
  if (history.metas().value().size() != kChatCount || !chat ||
      chat->messages.size() != kMessageCount) {
    throw std::runtime_error("the history did not load");
  }
}

// DoNotOptimize keeps both parse results, so the parses cannot be dropped as unused.
void parseSameBytes(const Fixture& f) {
  benchmark::DoNotOptimize(parseJson(f.metasBytes));
  benchmark::DoNotOptimize(parseJson(f.chatBytes));
}

void BM_LoadHistoryAndOpenChat(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) loadHistoryAndOpenChat(f);
  // Bytes per iteration are the two file sizes added together, multiplied by the number of
  // iterations.
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * (f.metasBytes.size() + f.chatBytes.size())));
}
BENCHMARK(BM_LoadHistoryAndOpenChat)->Unit(benchmark::kMillisecond);

void BM_ParseSameBytes(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) parseSameBytes(f);
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * (f.metasBytes.size() + f.chatBytes.size())));
}
BENCHMARK(BM_ParseSameBytes)->Unit(benchmark::kMillisecond);

// Both in each iteration; the ratio is the store's time over the parse time.
void BM_LoadVsParse(benchmark::State& state) {
  Fixture f;
  // Both totals are in seconds; the loop keeps each phase's time separate.
  double loading = 0, parsing = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    loadHistoryAndOpenChat(f);
    auto loaded = std::chrono::steady_clock::now();
    parseSameBytes(f);
    auto parsed = std::chrono::steady_clock::now();
    loading += std::chrono::duration<double>(loaded - start).count();
    parsing += std::chrono::duration<double>(parsed - loaded).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["metas_kB"] = static_cast<double>(f.metasBytes.size()) / 1024.0;
  state.counters["chat_kB"] = static_cast<double>(f.chatBytes.size()) / 1024.0;
  // Both are means per iteration in milliseconds; the ratio of the totals equals the ratio of the
  // means because both share the same n.
  state.counters["history_ms"] = loading / n * 1000.0;
  state.counters["parse_ms"] = parsing / n * 1000.0;
  state.counters["ratio"] = loading / parsing;
}
// A fixed count of 20 iterations, so the totals cover the same number of turns each run.
BENCHMARK(BM_LoadVsParse)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace tz
