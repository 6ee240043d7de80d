#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tz {

// A message for the desktop's mail program.
struct MailDraft {
  std::vector<std::string> recipients;
  std::optional<std::string> subject;
  std::optional<std::string> body;
  std::vector<std::filesystem::path> attachments;
  friend bool operator==(const MailDraft&, const MailDraft&) = default;
};

// Opens a new message in the desktop's mail program through `xdg-email`,
// started with an argument vector (never a shell).
class DesktopMail {
 public:
  explicit DesktopMail(std::string program = "xdg-email") : program_(std::move(program)) {}
  // Whether the mail program's launcher is installed.
  bool canSendMail() const;
  // The argument vector for a draft; recipients that could pass for an
  // option are left out.
  std::vector<std::string> arguments(const MailDraft& draft) const;
  // Starts the mail program; `completion` gets whether it took the draft,
  // on a helper thread.
  bool compose(const MailDraft& draft, std::function<void(bool)> completion = {}) const;

 private:
  std::string program_;
};

}  // namespace tz
