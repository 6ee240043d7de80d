#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/model/language.h"
#include "swiftui/state.h"
#include "swiftui/view.h"

namespace tz {

// The sheet of translate languages: a "Language" bar with a close button over
// a list of rows with a flag and the language's name; the selected row has a
// check mark. Tapping a row selects it (the sheet stays open) and calls
// `onChange` with its language, also when it was selected already.
struct LanguageChangeView {
  ui::Binding<std::string> selection;
  std::vector<Language> languages;
  std::function<void(const Language&)> onChange;
  // Closes the sheet; the environment's dismiss when none.
  std::function<void()> dismiss;

  ui::View body(ui::Context& context) const;
};

// The name of a language identifier as the interface shows it: the
// language's name, then its script's name in parentheses when it has one.
// The interface is English, so the names are the English ones. An identifier
// that cannot be split names English.
std::string languageDisplayName(const std::string& identifier);

// The 24 x 24 flag of a language's region; the "unknown-flag" image without
// a region or a flag.
ui::View languageFlag(const Language& language);

}  // namespace tz
