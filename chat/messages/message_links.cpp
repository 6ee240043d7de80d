#include "chat/messages/message_links.h"

#include "app/permissions/system_actions.h"
#include "foundation/url.h"
#include "uikit/application.h"

namespace tz {

bool isOpenableMessageLink(const std::string& link) {
  const std::optional<URL> url = URL::parse(link);
  if (!url) return false;
  const std::string& scheme = url->scheme();
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

bool openMessageLink(const std::string& link) {
  if (!isOpenableMessageLink(link)) return false;
  openLinkOrSayNot(UIApplication::shared(), *URL::parse(link));
  return true;
}

}  // namespace tz
