#pragma once

#include "app/files/save_failures.h"
#include "swiftui/view.h"

namespace tz {

// The short line that stays at the top of the window, in the band above the
// screens' headers, while saves of the user's data are owed ("Not saved: no
// space left on the disk"). It takes no touches.
ui::View saveFailureNotice(const OwedSaves& owed);

}  // namespace tz
