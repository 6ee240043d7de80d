/*
 * Routes taps on a message's links to the shared opener, allowing only the http, https and mailto
 * schemes.
 */
#include "chat/messages/message_links.h"

#include "app/permissions/system_actions.h"
#include "uikit/application.h"

namespace tz {

void openMessageLink(const std::string& link) {
  openWrittenLinkOrSayWhy(UIApplication::shared(), link, {"http", "https", "mailto"});
}

}  // namespace tz
