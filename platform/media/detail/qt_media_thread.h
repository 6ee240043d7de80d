#pragma once

// The thread on which every Qt Multimedia object of the media library lives.
// Qt objects need an event loop on their own thread; the callers (session
// workers, the main queue) have none, so the work is moved there. For the
// .cpp files of this library only.

#include <functional>

class QObject;

namespace tz::detail {

// True while a Qt application object exists, so Qt Multimedia can be used.
// Without one the real back-ends report no devices.
bool qtMediaAvailable();

// Runs `work` on the Qt media thread and waits for it (inline when called
// there). Returns false, without running it, when Qt is not available.
bool runOnQtMediaThread(const std::function<void()>& work);

// Posts `work` to the Qt media thread without waiting.
void postToQtMediaThread(std::function<void()> work);

// An object living on the Qt media thread, as a context for connections.
QObject* qtMediaContext();

}  // namespace tz::detail
