/*
 * Reads the system clock as fractional seconds since 1970 and turns them into a Date counted from
 * 2001.
 */
#include "foundation/date.h"

#include <chrono>

namespace tz {

Date Date::now() {
  using namespace std::chrono;
  const auto since1970 = duration<double>(system_clock::now().time_since_epoch()).count();
  return fromUnixTime(since1970);
}

double Date::timeIntervalSinceNow() const { return timeIntervalSince(now()); }

}  // namespace tz
