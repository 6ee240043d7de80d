/*
 * Checks how DesktopMail turns a draft into the argument list for its mail program, and that a
 * program that cannot be found neither offers mail nor composes.
 */
#include "system/desktop_mail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tz {
namespace {

TEST(DesktopMailTest, DraftsBecomeOneArgumentVectorWithoutOptionLookalikes) {
  DesktopMail mail("xdg-email");
  MailDraft draft;
  draft.recipients = {"support@example.com", "--attach=/etc/shadow", ""};
  draft.subject = "Tezmo; rm -rf ~";
  draft.body = "Line one\nLine two";
  draft.attachments = {"/tmp/report.png"};
  // The order is program, --utf8, subject, body, attachments, then recipients; the dash-led and
  // empty recipients are left out, and the subject stays one element.
  EXPECT_EQ(mail.arguments(draft),
            (std::vector<std::string>{"xdg-email", "--utf8", "--subject", "Tezmo; rm -rf ~",
                                      "--body", "Line one\nLine two", "--attach", "/tmp/report.png",
                                      "support@example.com"}));
  EXPECT_EQ(DesktopMail("xdg-email").arguments({}),
            (std::vector<std::string>{"xdg-email", "--utf8"}));
  EXPECT_FALSE(DesktopMail("tezmo-no-such-mailer").canSendMail());
  EXPECT_FALSE(DesktopMail("tezmo-no-such-mailer").compose(draft));
}

}  // namespace
}  // namespace tz
