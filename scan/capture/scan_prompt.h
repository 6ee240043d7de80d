#pragma once

#include <optional>
#include <string>

#include "app/model/language.h"
#include "app/model/scan_mode.h"

namespace tz {

// What a scan asks the model: the text shown as the user's message, and for
// some modes a hidden format text whose "%@" receives the text.
struct ScanPrompt {
  std::string text;
  std::optional<std::string> context;

  friend bool operator==(const ScanPrompt&, const ScanPrompt&) = default;
};

// The prompt of a mode; the translator names `translateLanguage` in English.
ScanPrompt scanPrompt(ScanMode mode, const Language& translateLanguage);

}  // namespace tz
