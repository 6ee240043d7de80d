/*
 * Maps network interfaces to their raw names and back through one table, and names a status with
 * them.
 */
#include "app/network/network_status.h"

#include "foundation/raw_value_table.h"

namespace tz {
namespace {

constexpr std::pair<NetworkInterface, std::string_view> kInterfaces[] = {
    {NetworkInterface::wifi, "wifi"},
    {NetworkInterface::cellular, "cellular"},
    {NetworkInterface::other, "other"},
};

}  // namespace

std::string_view rawValue(NetworkInterface interface) { return rawValueIn(kInterfaces, interface); }

std::optional<NetworkInterface> networkInterfaceFromRawValue(std::string_view raw) {
  return caseIn(kInterfaces, raw);
}

std::string NetworkStatus::description() const {
  // connected(cellular) gives "cellular"; disconnected gives "disconnected", the same words the
  // override setting accepts.
  return interface_ ? std::string(rawValue(*interface_)) : "disconnected";
}

}  // namespace tz
