#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "foundation/date.h"
#include "foundation/option_set.h"

namespace tz {

// The permission the system holds for the app's notifications.
enum class UNAuthorizationStatus { notDetermined, denied, authorized, provisional, ephemeral };

std::string_view rawValue(UNAuthorizationStatus status);
std::optional<UNAuthorizationStatus> unAuthorizationStatusFromRawValue(std::string_view raw);

// What the app asks permission for (bit set).
struct UNAuthorizationOptions : OptionSet<UNAuthorizationOptions> {
  static constexpr std::uint32_t badge = 1u << 0;
  static constexpr std::uint32_t sound = 1u << 1;
  static constexpr std::uint32_t alert = 1u << 2;
  static constexpr std::uint32_t provisional = 1u << 6;
};

// How a notification is shown while the app is in front (bit set).
struct UNNotificationPresentationOptions : OptionSet<UNNotificationPresentationOptions> {
  static constexpr std::uint32_t badge = 1u << 0;
  static constexpr std::uint32_t sound = 1u << 1;
  static constexpr std::uint32_t list = 1u << 3;
  static constexpr std::uint32_t banner = 1u << 4;
};

struct UNNotificationSettings {
  UNAuthorizationStatus authorizationStatus = UNAuthorizationStatus::notDetermined;
};

struct UNNotificationContent {
  std::string title;
  std::string body;
  std::optional<int> badge;
  std::map<std::string, std::string> userInfo;
  friend bool operator==(const UNNotificationContent&, const UNNotificationContent&) = default;
};

// A request to show a notification, after `timeInterval` seconds when given.
struct UNNotificationRequest {
  std::string identifier;
  UNNotificationContent content;
  std::optional<double> timeInterval;
  friend bool operator==(const UNNotificationRequest&, const UNNotificationRequest&) = default;
};

struct UNNotification {
  Date date;
  UNNotificationRequest request;
  friend bool operator==(const UNNotification&, const UNNotification&) = default;
};

// The user opened a notification or chose one of its actions.
struct UNNotificationResponse {
  static constexpr const char* kDefaultActionIdentifier = "default";
  UNNotification notification;
  std::string actionIdentifier = kDefaultActionIdentifier;
  friend bool operator==(const UNNotificationResponse&, const UNNotificationResponse&) = default;
};

}  // namespace tz
