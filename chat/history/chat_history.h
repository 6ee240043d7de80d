#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/files/file_path.h"
#include "app/files/file_storage.h"
#include "app/files/files.h"
#include "chat/history/home_chat_id_storage.h"
#include "chat/history/stored_values.h"
#include "chat/model/chat.h"
#include "combine/observable_object.h"
#include "combine/published.h"
#include "dispatch/task.h"
#include "dispatch/weak_guard.h"
#include "foundation/date.h"
#include "foundation/error.h"
#include "foundation/user_defaults.h"

namespace tz {

// Why a saved chat could not be opened.
struct ChatOpenFailure {
  enum class Kind {
    missing,     // no file
    damaged,     // bytes that are no chat; kept aside where keptAside says
    unreadable,  // the file system refused it (a link, no permission ...)
  };
  Kind kind = Kind::missing;
  std::optional<Error> error;  // the file system's, for an unreadable file
  std::optional<std::filesystem::path> keptAside;
};

// What ChatHistory works with; the app passes its own, tests their fixtures.
struct ChatHistoryServices {
  Files files = Files::live();
  // Where the home chat's id is kept; null means UserDefaults::standard().
  std::shared_ptr<UserDefaults> defaults;
  // The app clock; new chats take their dates from two successive calls.
  std::function<Date()> date = [] { return Date::now(); };
};

// The saved chats: the list of their metas, the id of the home chat, and the
// chat files themselves, one JSON file per chat in "chat" of the documents
// folder, listed by the metas file.
//
// Confined to the main queue. File work runs on two storages, one for the
// metas file and one for all chat files, each one operation at a time in the
// order asked; results come back on the main queue. Operations that take a
// completion call it there when they are done. Failures of the files are
// soft assertions, never passed to the caller; the files the app passes show
// them to the user and write again (SaveFailures).
//
// A save, delete or metas save asked for before the first load of the metas
// has finished waits for it. A metas file that is missing or cannot be read is rebuilt
// from the chat files that can be read (and written back when any are found);
// an unreadable one has been kept aside by the storage, never overwritten.
class ChatHistory : public ObservableObject {
 public:
  using Completion = std::function<void()>;

  // The user-defaults key of the home chat's id.
  static constexpr const char* kHomeChatIdKey = "home-chat-id";

  using Services = ChatHistoryServices;

  // Reads the home chat's id, starts with no metas, and queues the first load
  // of `metasFile` on the main queue; returns at once.
  explicit ChatHistory(FilePath metasFile, Services services = {});
  ~ChatHistory() override;
  ChatHistory(const ChatHistory&) = delete;
  ChatHistory& operator=(const ChatHistory&) = delete;

  // The home chat's id, kept under "home-chat-id": read once at construction
  // (text that is not a chat id counts as none) and written back; the id of
  // a chat started by newHomeChat() is written with that chat's first save.
  const Published<std::optional<std::string>>& homeChatId() const { return homeChatId_; }
  // One meta per saved chat, in the order of their first save; empty until
  // the first load has finished.
  const Published<std::vector<Chat::Meta>>& metas() const { return metas_; }
  const FilePath& metasFile() const { return metasFile_; }

  // Reads the metas file and sets `metas` to what it holds. When it holds
  // nothing readable, `metas` is rebuilt from the readable chat files, oldest
  // first, and written back when it is not empty.
  void loadMetas(Completion completion = {});

  // A chat with an exchange is saved, a chat without one is deleted when
  // `removeIfEmpty`, else nothing happens. Returns at once; the work runs in
  // a later turn of the main queue with a copy of the chat as it is now.
  void saveOrDiscard(const Chat& chat, bool removeIfEmpty);

  // Writes the chat's file, puts its meta into `metas` (replacing the one
  // with the same id in place, else at the end), then saves the metas when
  // that changed them.
  void save(Chat chat, Completion completion = {});
  // Writes a copy of `metas` as it is now to the metas file.
  void saveMetas(Completion completion = {});
  // Removes the chat's file, drops every meta with its id from `metas`, then
  // saves the metas when that changed them. Attachment files stay.
  void deleteChat(Chat::Meta meta, Completion completion = {});

  // The chat of that id as stored; nothing when it is missing, unreadable or
  // `id` is not a chat id. Why a listed chat could not be read is kept, until
  // it reads again, in openFailure().
  void loadChat(std::string id, std::function<void(std::optional<Chat>)> completion);
  // Why the chat of that id could not be read at its last load in this run.
  std::optional<ChatOpenFailure> openFailure(const std::string& id) const;
  // The home chat: the stored one of `homeChatId`, else a new home chat with
  // that id; with no id, a new home chat whose fresh id becomes `homeChatId`
  // at once. A new chat is not written.
  void homeChat(std::function<void(Chat)> completion);
  // A new home chat with a fresh id, which becomes `homeChatId`; nothing is
  // written until the chat is saved, and the previous home chat is listed
  // with the others from now on.
  Chat newHomeChat();

  // True when every meta is the home chat's (also when there is none).
  bool hasOnlyHomeChat() const;
  // The metas other than the home chat's, newest `modifiedDate` first; equal
  // dates keep their order in `metas`.
  std::vector<Chat::Meta> historyMetas() const;

  // Blocks until every file operation started so far has finished and posted
  // its result to the main queue. For tests and shutdown; never called on
  // the main queue while the app runs.
  void waitForFileWork() const;
  // Blocks until every write (saves, deletions) started so far has finished;
  // reads still running are not waited for. For shutdown: what is shown
  // is kept, and a chat still being read changes nothing on disk.
  void waitForWrites() const;

 private:
  Chat makeHomeChat(std::string id) const;
  void finishFirstLoad();
  void rebuildMetas(Completion completion);
  void writeMetas(Completion completion);
  void loadFailed(const std::string& id, const FileReadFailure& failure,
                  std::function<void(std::optional<Chat>)> completion);
  void setOpenFailure(const std::string& id, std::optional<ChatOpenFailure> failure);
  // Sets `metas` and writes them, unless they are what they were.
  void changeMetas(std::vector<Chat::Meta> metas, Completion completion);
  enum class FileWork { read, write };
  void track(Task task, FileWork kind);
  // `work` as a callable that does nothing once this store is gone.
  template <typename Work>
  auto guarded(Work work) const;

  FilePath metasFile_;
  Services services_;
  HomeChatIdStorage homeChatIdStorage_;
  Published<std::optional<std::string>> homeChatId_;
  // A new home chat's id, stored with the chat's first save.
  std::optional<std::string> unstoredHomeChatId_;
  Published<std::vector<Chat::Meta>> metas_;
  bool loaded_ = false;
  std::vector<Completion> waitingForLoad_;
  std::map<std::string, ChatOpenFailure> openFailures_;
  struct TrackedWork {
    Task task;
    FileWork kind;
  };
  std::vector<TrackedWork> fileWork_;
  WeakFactory lifetime_;
  FileStorage<FilePath, ChatMetaList> metasStorage_;
  FileStorage<FilePath, StoredChat> chatStorage_;
};

}  // namespace tz
