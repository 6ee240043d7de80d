#include "system/user_notifications.h"

namespace tz {

std::string_view rawValue(UNAuthorizationStatus status) {
  switch (status) {
    case UNAuthorizationStatus::notDetermined:
      return "notDetermined";
    case UNAuthorizationStatus::denied:
      return "denied";
    case UNAuthorizationStatus::authorized:
      return "authorized";
    case UNAuthorizationStatus::provisional:
      return "provisional";
    case UNAuthorizationStatus::ephemeral:
      return "ephemeral";
  }
  return "notDetermined";
}

std::optional<UNAuthorizationStatus> unAuthorizationStatusFromRawValue(std::string_view raw) {
  for (auto status : {UNAuthorizationStatus::notDetermined, UNAuthorizationStatus::denied,
                      UNAuthorizationStatus::authorized, UNAuthorizationStatus::provisional,
                      UNAuthorizationStatus::ephemeral}) {
    if (rawValue(status) == raw) return status;
  }
  return std::nullopt;
}

}  // namespace tz
