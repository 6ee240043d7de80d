/*
 * Derives an event's once-only flag key and a hash that agrees with its equality: the variant
 * index, then each field that operator== compares, mixed in turn into one seed.
 */
#include "app/analytics/analytics_event.h"

namespace tz {
namespace {

// Each step also mixes in shifts of the seed itself, so the same values fed in another order give
// a different result.
void combine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

std::size_t hashText(const std::string& text) { return std::hash<std::string>{}(text); }

}  // namespace

std::string AnalyticsEvent::oneShotKey() const {
  if (const Plain* p = asPlain()) return kOneShotKeyPrefix + p->name;
  return kOneShotKeyPrefix + asError()->error.domain();
}

std::size_t AnalyticsEvent::hash() const {
  // Starting from the index keeps a plain event and an error report apart even when their fields
  // hash alike.
  std::size_t seed = value_.index();
  if (const Plain* p = asPlain()) {
    combine(seed, hashText(p->name));
    // A map iterates in key order, so equal maps hash alike whatever order
    // their entries were inserted in.
    for (const auto& [key, value] : p->params) {
      combine(seed, hashText(key));
      combine(seed, hashText(value));
    }
    combine(seed, p->unique ? 1 : 0);
  } else {
    const Error& error = asError()->error;
    combine(seed, hashText(error.domain()));
    combine(seed, std::hash<std::int64_t>{}(error.code()));
    for (const auto& [key, value] : error.userInfo()) {
      combine(seed, hashText(key));
      combine(seed, hashText(value));
    }
  }
  return seed;
}

}  // namespace tz
