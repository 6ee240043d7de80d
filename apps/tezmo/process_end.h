#pragma once

namespace tz {

// Ends the process once the user's data is saved, without taking apart what
// the window showed or the libraries' static state: hundreds of megabytes of
// laid-out text take longer to free than the user should wait, and workers
// may still be laying text out with that state. Settings still owed are
// written (at_quick_exit). A sanitized build returns instead, so that the
// caller's return takes everything apart and the leak check sees it done.
void endProcessNow(int code);

}  // namespace tz
