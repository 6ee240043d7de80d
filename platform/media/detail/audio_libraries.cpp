/*
 * Each library is opened on the first call to its accessor through a function-local static and
 * kept; requireOpened turns an opening failure into a sessionFailure media error.
 */
#include "media/detail/audio_libraries.h"

#include "media/media_error.h"

namespace tz::detail {

const SndfileLibrary& sndfile() {
  static const SndfileLibrary library;
  return library;
}

const FftwLibrary& fftw() {
  static const FftwLibrary library;
  return library;
}

void requireOpened(const DynamicLibrary& library, const char* what) {
  if (!library.failure().empty()) {
    throw MediaError::make(
        MediaError::sessionFailure,
        std::string("The ") + what + " could not be opened: " + library.failure());
  }
}

}  // namespace tz::detail
