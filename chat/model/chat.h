#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/model/scan_mode.h"
#include "chat/model/message.h"
#include "foundation/date.h"
#include "foundation/json.h"

namespace tz {

// A saved conversation: what the history list shows and the messages.
struct Chat {
  // How the chat started: from a camera scan in a mode, or any other way.
  class Source {
   public:
    // The chat source.
    Source() = default;
    static Source chat() { return Source(std::nullopt); }
    static Source scan(ScanMode mode) { return Source(mode); }

    bool isScan() const { return mode_.has_value(); }
    bool isChat() const { return !mode_.has_value(); }
    // The scan mode of a scan source; nothing for a chat source.
    std::optional<ScanMode> scanMode() const { return mode_; }

    friend bool operator==(const Source&, const Source&) = default;

   private:
    explicit Source(std::optional<ScanMode> mode) : mode_(mode) {}
    std::optional<ScanMode> mode_;
  };

  // What the history list needs without opening the chat.
  struct Meta {
    std::string id;  // UUID text; also the name of the chat's file
    Date createdDate;
    Date modifiedDate;
    // The preview: the first user-generated message, never replaced once set.
    std::optional<Message> message;
    Source source = Source::chat();

    friend bool operator==(const Meta&, const Meta&) = default;
  };

  Meta meta;
  std::vector<Message> messages;  // in order, hidden and predefined ones included

  const std::string& id() const { return meta.id; }

  // The messages without the hidden system ones, in order.
  std::vector<Message> visibleMessages() const;
  // Sets the preview to the first user-generated message when none is set.
  void updateMetaMessage();
  // Whether the chat holds a user-generated and a model-generated message.
  bool hasExchange() const;

  // A new chat with no messages and a chat source whose dates are two
  // successive reads of `clock`; a fresh id.
  static Chat make(const std::function<Date()>& clock);
  // The empty placeholder chat, made once per process on first use with the
  // clock given then (the app passes its clock); later calls return the same chat.
  static const Chat& empty(const std::function<Date()>& clock);
};

// JSON. A source is {"scan": {"mode": raw}} or {"chat": {}}; reading one
// counts the keys "scan" and "chat" and fails with "Invalid number of keys
// found, expected one." unless there is exactly one. A meta is "id",
// "createdDate", "modifiedDate" (seconds since 2001), "message" (only when
// set) and "source"; a chat is "meta" and "messages". Decoding throws
// tz::Error for any missing or wrong value: nothing is read partially.
void to_json(Json& json, const Chat::Source& source);
void from_json(const Json& json, Chat::Source& source);
void to_json(Json& json, const Chat::Meta& meta);
void from_json(const Json& json, Chat::Meta& meta);
void to_json(Json& json, const Chat& chat);
void from_json(const Json& json, Chat& chat);

// A whole chat file or metas file from its JSON; throws tz::Error when any
// part of it cannot be read.
Chat decodeChat(const Json& json);
std::vector<Chat::Meta> decodeChatMetas(const Json& json);

}  // namespace tz

template <>
struct std::hash<tz::Chat::Source> {
  std::size_t operator()(const tz::Chat::Source& source) const noexcept;
};

template <>
struct std::hash<tz::Chat::Meta> {
  std::size_t operator()(const tz::Chat::Meta& meta) const noexcept;
};
