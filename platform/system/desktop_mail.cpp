/*
 * Turns a MailDraft into an argument vector for the configured launcher and starts it. canSendMail
 * only checks that the launcher can be found.
 */
#include "system/desktop_mail.h"

#include <utility>

#include "foundation/process_launch.h"

namespace tz {

bool DesktopMail::canSendMail() const { return findProgram(program_).has_value(); }

std::vector<std::string> DesktopMail::arguments(const MailDraft& draft) const {
  std::vector<std::string> arguments{program_, "--utf8"};
  if (draft.subject) arguments.insert(arguments.end(), {"--subject", *draft.subject});
  if (draft.body) arguments.insert(arguments.end(), {"--body", *draft.body});
  for (const auto& attachment : draft.attachments) {
    // Attachments are made absolute against this process's current directory, so the launcher
    // receives full paths.
    arguments.insert(arguments.end(), {"--attach", std::filesystem::absolute(attachment).string()});
  }
  for (const auto& recipient : draft.recipients) {
    // Empty recipients and ones starting with '-' are dropped, so "-x" is never read as an option.
    if (!recipient.empty() && recipient.front() != '-') arguments.push_back(recipient);
  }
  return arguments;
}

bool DesktopMail::compose(const MailDraft& draft, std::function<void(bool)> completion) const {
  return launchProcess(arguments(draft), std::move(completion));
}

}  // namespace tz
