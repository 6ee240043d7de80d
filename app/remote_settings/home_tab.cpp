/*
 * Maps each HomeTab case to its raw string through one pair table. The raw-value lookups and both
 * JSON directions share that table.
 */
#include "app/remote_settings/home_tab.h"

#include "foundation/raw_value_table.h"

namespace tz {
namespace {

// Each case needs an entry here, or rawValue returns an empty view for it.
constexpr std::pair<HomeTab, std::string_view> kTabs[] = {
    {HomeTab::chat, "chat"},
    {HomeTab::art, "art"},
    {HomeTab::scan, "scan"},
    {HomeTab::settings, "settings"},
};

}  // namespace

std::string_view rawValue(HomeTab tab) { return rawValueIn(kTabs, tab); }

std::optional<HomeTab> homeTabFromRawValue(std::string_view raw) { return caseIn(kTabs, raw); }

void to_json(Json& json, const HomeTab& tab) { json = std::string(rawValue(tab)); }

void from_json(const Json& json, HomeTab& tab) { tab = decodeCaseIn(kTabs, json, "home tab"); }

}  // namespace tz
