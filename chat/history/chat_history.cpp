/*
 * Keeps the chat history: each chat in its own file, a metas list of the stored chats in a
 * separate file, and the home chat id in user defaults. The constructor schedules the first load
 * of the metas file, which rebuilds the list from the chat files when no list is read. Saves,
 * deletes and metas writes asked for before that load ends are queued, and run in order once it
 * does. Each chat write then folds its meta into metas_ and rewrites the metas file only when the
 * list changed. File work is tracked so callers can wait on it, and callbacks are wrapped by
 * guarded, which is tied to lifetime_ and invalidated by the destructor.
 */
#include "chat/history/chat_history.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "chat/history/chat_files.h"
#include "chat/history/home_chat_id_storage.h"
#include "chat/model/text_repair.h"
#include "dispatch/main_queue.h"
#include "foundation/file_manager.h"
#include "foundation/uuid.h"
#include "utils/core/collections.h"
#include "utils/core/soft_assertion.h"

namespace tz {
namespace {

std::shared_ptr<UserDefaults> defaultsOf(const ChatHistory::Services& services) {
  // Falls back to the standard defaults when none are given.
  return services.defaults ? services.defaults : UserDefaults::standard();
}

// Runs the caller's completion, when there is one, in a later turn of the
// main queue.
void deliverLater(ChatHistory::Completion completion) {
  // A null completion is dropped. Otherwise the caller is answered only after it returns, never
  // inside the call.
  if (completion) MainQueue::shared().async(std::move(completion));
}

void reportInvalidId(const char* operation) {
  softAssertionFailure("invalid chat id",
                       std::string(operation) + " of a chat whose id is not a UUID");
}

}  // namespace

template <typename Work>
auto ChatHistory::guarded(Work work) const {
  return lifetime_.guard(std::move(work));
}

ChatHistory::ChatHistory(FilePath metasFile, Services services)
    : metasFile_(std::move(metasFile)),
      services_(std::move(services)),
      homeChatIdStorage_{defaultsOf(services_)},
      homeChatId_(this, homeChatIdStorage_.value(kHomeChatIdKey).value_or(std::nullopt)),
      metas_(this, {}),
      metasStorage_(services_.files),
      chatStorage_(services_.files) {
  // An id that is not a chat id is removed.
  homeChatIdStorage_.setValue(homeChatId_.value(), kHomeChatIdKey);
  // Runs in a later main-queue turn. loaded_ stays false until the metas are read or rebuilt;
  // finishFirstLoad then replays the queued operations.
  MainQueue::shared().async(guarded([this] { loadMetas(guarded([this] { finishFirstLoad(); })); }));
}

ChatHistory::~ChatHistory() { lifetime_.invalidate(); }

void ChatHistory::finishFirstLoad() {
  // Set before the replay, so the replayed operations run instead of queueing again. The exchange
  // empties the queue first.
  loaded_ = true;
  std::vector<Completion> waiting = std::exchange(waitingForLoad_, {});
  for (Completion& operation : waiting) operation();
}

void ChatHistory::track(Task task, FileWork kind) {
  // Finished tasks are pruned on every add, so fileWork_ holds only work that may still be
  // running, plus the new task.
  std::erase_if(fileWork_, [](const TrackedWork& done) { return done.task.isFinished(); });
  fileWork_.push_back({std::move(task), kind});
}

void ChatHistory::waitForFileWork() const {
  // Blocks the calling thread on each tracked task in turn, reads and writes alike.
  for (const TrackedWork& work : fileWork_) work.task.wait();
}

void ChatHistory::waitForWrites() const {
  for (const TrackedWork& work : fileWork_) {
    // Reads are skipped; only writes are waited on.
    if (work.kind == FileWork::write) work.task.wait();
  }
}

void ChatHistory::loadMetas(Completion completion) {
  track(metasStorage_.read(metasFile_,
                           guarded([this, completion](std::optional<ChatMetaList> list) mutable {
                             // When no list is read, the metas are rebuilt from the chat files.
                             if (!list) {
                               rebuildMetas(std::move(completion));
                               return;
                             }
                             metas_.set(std::move(list->metas));
                             if (completion) completion();
                           })),
        FileWork::read);
}

void ChatHistory::rebuildMetas(Completion completion) {
  // found lines up with ids by index; remaining counts the reads not yet answered.
  struct Rebuild {
    std::vector<std::string> ids;
    std::vector<std::optional<Chat::Meta>> found;
    std::size_t remaining = 0;
  };
  // Three ids whose reads give two metas and one nothing yield two metas sorted by creation date,
  // and the metas file is written. When none are found, nothing is written and the completion runs
  // directly.
  auto assemble = [this, completion](const Rebuild& rebuild) {
    std::vector<Chat::Meta> metas;
    for (const auto& meta : rebuild.found) {
      if (meta) metas.push_back(*meta);
    }
    metas = sortedByKeyPath(metas, &Chat::Meta::createdDate);
    const bool found = !metas.empty();
    metas_.set(std::move(metas));
    if (found) {
      writeMetas(completion);
    } else if (completion) {
      completion();
    }
  };
  track(runTask([](const CancellationToken&) { return storedChatIds(); },
                guarded([this, assemble](TaskResult<std::vector<std::string>> listed) {
                  // Shared by every read callback; each fills its own slot and counts down.
                  auto rebuild = std::make_shared<Rebuild>();
                  if (listed.hasValue()) rebuild->ids = listed.value();
                  // No ids means no read would count down, so assemble runs at once with an empty
                  // list.
                  if (rebuild->ids.empty()) {
                    assemble(*rebuild);
                    return;
                  }
                  rebuild->found.resize(rebuild->ids.size());
                  rebuild->remaining = rebuild->ids.size();
                  for (std::size_t i = 0; i < rebuild->ids.size(); ++i) {
                    track(chatStorage_.read(
                              chatFilePath(rebuild->ids[i]),
                              guarded([rebuild, i, assemble](std::optional<StoredChat> stored) {
                                // A chat is listed only under the name of its own file.
                                if (stored && stored->chat.meta.id == rebuild->ids[i]) {
                                  rebuild->found[i] = stored->chat.meta;
                                }
                                // The last read to answer assembles, whatever order the reads
                                // finish in.
                                if (--rebuild->remaining == 0) assemble(*rebuild);
                              })),
                          FileWork::read);
                  }
                })),
        FileWork::read);
}

void ChatHistory::saveOrDiscard(const Chat& chat, bool removeIfEmpty) {
  // A chat with an exchange is saved; otherwise it is deleted only when removeIfEmpty is true.
  // Either happens in a later main-queue turn.
  if (chat.hasExchange()) {
    // Shared: the closure is copied on its way, and a chat may hold megabytes.
    MainQueue::shared().async(
        guarded([this, chat = std::make_shared<const Chat>(chat)] { save(*chat); }));
  } else if (removeIfEmpty) {
    MainQueue::shared().async(guarded([this, meta = chat.meta] { deleteChat(meta); }));
  }
}

void ChatHistory::save(Chat chat, Completion completion) {
  // Before the first load ends, the whole save is queued and replayed by finishFirstLoad.
  if (!loaded_) {
    waitingForLoad_.push_back([this, chat = std::move(chat), completion]() mutable {
      save(std::move(chat), std::move(completion));
    });
    return;
  }
  // A chat whose id is not a chat id is never written: the failure is reported and the completion
  // still runs later.
  if (!isChatId(chat.meta.id)) {
    reportInvalidId("save");
    deliverLater(std::move(completion));
    return;
  }
  // Text that is not UTF-8 cannot be written as JSON: its chat would be lost
  // and its meta would stop every later write of the metas file.
  if (repairTexts(chat)) {
    softAssertionFailure("repaired text", "a chat held text that is not UTF-8");
  }
  // A home chat from newHomeChat gets its id stored only now, at its first save.
  if (unstoredHomeChatId_ == chat.meta.id) {
    homeChatIdStorage_.setValue(chat.meta.id, kHomeChatIdKey);
    unstoredHomeChatId_.reset();
  }
  FilePath file = chatFilePath(chat.meta.id);
  // Copied before the chat is moved into the write.
  Chat::Meta meta = chat.meta;
  track(chatStorage_.write(StoredChat{std::move(chat)}, std::move(file),
                           guarded([this, meta = std::move(meta), completion]() mutable {
                             // After the file write, the meta is upserted into a copy of the list,
                             // and the metas file is written only if the list changed.
                             std::vector<Chat::Meta> metas = metas_.value();
                             upsert(metas, meta);
                             changeMetas(std::move(metas), std::move(completion));
                           })),
        FileWork::write);
}

void ChatHistory::changeMetas(std::vector<Chat::Meta> metas, Completion completion) {
  if (metas == metas_.value()) {
    // The list as it is saved: nothing to write.
    if (completion) completion();
    return;
  }
  metas_.set(std::move(metas));
  writeMetas(std::move(completion));
}

void ChatHistory::saveMetas(Completion completion) {
  if (!loaded_) {
    // Queued until the first load ends, in the same way as save.
    waitingForLoad_.push_back(
        [this, completion = std::move(completion)]() mutable { saveMetas(std::move(completion)); });
    return;
  }
  writeMetas(std::move(completion));
}

void ChatHistory::writeMetas(Completion completion) {
  // Writes metas_ as it stands at this call. It is tracked as a write, so waitForWrites covers it.
  track(metasStorage_.write(ChatMetaList{metas_.value()}, metasFile_, std::move(completion)),
        FileWork::write);
}

void ChatHistory::deleteChat(Chat::Meta meta, Completion completion) {
  if (!loaded_) {
    waitingForLoad_.push_back([this, meta = std::move(meta), completion]() mutable {
      deleteChat(std::move(meta), std::move(completion));
    });
    return;
  }
  // Removes every listed meta with this id.
  auto dropFromList = guarded([this, id = meta.id, completion]() mutable {
    std::vector<Chat::Meta> metas = metas_.value();
    std::erase_if(metas, [&](const Chat::Meta& listed) { return listed.id == id; });
    changeMetas(std::move(metas), std::move(completion));
  });
  if (!isChatId(meta.id)) {
    // Such an id names no file of ours: nothing on disk is touched.
    reportInvalidId("delete");
    MainQueue::shared().async(std::move(dropFromList));
    return;
  }
  // Writes no chat to the id's file, then drops the meta from the list.
  track(chatStorage_.write(std::nullopt, chatFilePath(meta.id), std::move(dropFromList)),
        FileWork::write);
}

void ChatHistory::loadChat(std::string id, std::function<void(std::optional<Chat>)> completion) {
  // An id that is not a chat id never reaches the disk; the completion gets nothing in a later
  // turn.
  if (!isChatId(id)) {
    deliverLater([completion = std::move(completion)] { completion(std::nullopt); });
    return;
  }
  track(chatStorage_.readOrFailure(
            chatFilePath(id),
            guarded([this, id, completion = std::move(completion)](
                        FileStorage<FilePath, StoredChat>::ReadResult read) mutable {
              if (read.value) {
                // A successful read clears any open failure recorded for the id.
                setOpenFailure(id, std::nullopt);
                completion(std::move(read.value->chat));
              } else if (read.failure) {
                loadFailed(id, *read.failure, std::move(completion));
              } else {
                // With neither a value nor a failure, the completion gets nothing and no failure
                // is recorded.
                completion(std::nullopt);
              }
            })),
        FileWork::read);
}

void ChatHistory::loadFailed(const std::string& id, const FileReadFailure& failure,
                             std::function<void(std::optional<Chat>)> completion) {
  // A missing file, ENOENT in the file manager's domain, is handled apart from other failures, by
  // searching for kept-aside copies.
  if (failure.error.domain() == FileManager::kErrorDomain && failure.error.code() == ENOENT) {
    // Gone, maybe since a load kept it aside (in this run or an earlier one).
    track(runTask([id](const CancellationToken&) { return keptAsideChatFile(id); },
                  guarded([this, id, completion = std::move(completion)](
                              TaskResult<std::optional<std::filesystem::path>> aside) {
                    ChatOpenFailure why;
                    // If a kept-aside copy is found, the failure is damaged and carries that path.
                    // If none is found, or the search fails, the failure keeps its default kind.
                    if (aside.hasValue() && aside.value()) {
                      why.kind = ChatOpenFailure::Kind::damaged;
                      why.keptAside = *aside.value();
                    }
                    setOpenFailure(id, std::move(why));
                    completion(std::nullopt);
                  })),
          FileWork::read);
    return;
  }
  ChatOpenFailure why;
  // A file that was read but not decoded is damaged, with the kept-aside path when the read set
  // one aside. Any other failure is unreadable and keeps the error.
  if (failure.undecodable) {
    why.kind = ChatOpenFailure::Kind::damaged;
    if (failure.keptAside) why.keptAside = std::filesystem::path(failure.keptAside->path());
  } else {
    why.kind = ChatOpenFailure::Kind::unreadable;
    why.error = failure.error;
  }
  setOpenFailure(id, std::move(why));
  completion(std::nullopt);
}

void ChatHistory::setOpenFailure(const std::string& id, std::optional<ChatOpenFailure> failure) {
  const bool known = openFailures_.contains(id);
  // Clearing an id that has no failure changes nothing and notifies no one.
  if (!failure && !known) return;
  // Sent before the map changes.
  objectWillChange().send();
  if (failure) {
    openFailures_.insert_or_assign(id, std::move(*failure));
  } else {
    openFailures_.erase(id);
  }
}

std::optional<ChatOpenFailure> ChatHistory::openFailure(const std::string& id) const {
  auto found = openFailures_.find(id);
  if (found == openFailures_.end()) return std::nullopt;
  return found->second;
}

void ChatHistory::homeChat(std::function<void(Chat)> completion) {
  // A stored id is loaded. If its file gives nothing, a fresh home chat with the same id stands
  // in.
  if (std::optional<std::string> id = homeChatId_.value()) {
    loadChat(*id, guarded([this, id = *id,
                           completion = std::move(completion)](std::optional<Chat> stored) {
      completion(stored ? std::move(*stored) : makeHomeChat(id));
    }));
    return;
  }
  // With no id yet, a new id is stored in the defaults at once and the chat is delivered in a
  // later turn.
  Chat chat = makeHomeChat(UUID::random().uuidString());
  homeChatId_.set(chat.meta.id);
  homeChatIdStorage_.setValue(chat.meta.id, kHomeChatIdKey);
  deliverLater([chat = std::move(chat), completion = std::move(completion)] { completion(chat); });
}

Chat ChatHistory::newHomeChat() {
  Chat chat = makeHomeChat(UUID::random().uuidString());
  homeChatId_.set(chat.meta.id);
  // Kept with the chat's first save: an empty chat leaves nothing to store.
  unstoredHomeChatId_ = chat.meta.id;
  return chat;
}

Chat ChatHistory::makeHomeChat(std::string id) const {
  Chat chat;
  chat.meta.id = std::move(id);
  // services_.date is called separately for each of the two dates.
  chat.meta.createdDate = services_.date();
  chat.meta.modifiedDate = services_.date();
  chat.meta.source = Chat::Source::chat();
  chat.messages = Message::openingMessages();
  chat.updateMetaMessage();
  return chat;
}

bool ChatHistory::hasOnlyHomeChat() const {
  const std::optional<std::string> home = homeChatId_.value();
  const std::vector<Chat::Meta> metas = metas_.value();
  // True for an empty list. Without a home id, any listed meta makes it false. The home chat alone
  // gives true; the home chat plus one other gives false.
  return std::all_of(metas.begin(), metas.end(),
                     [&](const Chat::Meta& meta) { return home && meta.id == *home; });
}

std::vector<Chat::Meta> ChatHistory::historyMetas() const {
  const std::optional<std::string> home = homeChatId_.value();
  std::vector<Chat::Meta> others = metas_.value();
  // The home chat never appears in the history list.
  std::erase_if(others, [&](const Chat::Meta& meta) { return home && meta.id == *home; });
  return sortedByKeyPath(others, &Chat::Meta::modifiedDate, false);
}

}  // namespace tz
