#pragma once

#include <fftw3.h>
#include <sndfile.h>

#include <string>

#include "foundation/dynamic_library.h"

namespace tz::detail {

// The audio file reader and the Fourier transform, with their codecs, are
// opened when first used (a song added or searched, a microphone file
// source), not with the program. Each is opened once and kept.
struct SndfileLibrary {
  DynamicLibrary library{"libsndfile.so.1"};
  decltype(&::sf_open) open = library.function<decltype(::sf_open)>("sf_open");
  decltype(&::sf_close) close = library.function<decltype(::sf_close)>("sf_close");
  decltype(&::sf_readf_float) readf_float =
      library.function<decltype(::sf_readf_float)>("sf_readf_float");
  decltype(&::sf_error) error = library.function<decltype(::sf_error)>("sf_error");
  decltype(&::sf_strerror) strerror = library.function<decltype(::sf_strerror)>("sf_strerror");
  decltype(&::sf_get_string) get_string =
      library.function<decltype(::sf_get_string)>("sf_get_string");
};
const SndfileLibrary& sndfile();

struct FftwLibrary {
  DynamicLibrary library{"libfftw3f.so.3"};
  decltype(&::fftwf_alloc_real) alloc_real =
      library.function<decltype(::fftwf_alloc_real)>("fftwf_alloc_real");
  decltype(&::fftwf_alloc_complex) alloc_complex =
      library.function<decltype(::fftwf_alloc_complex)>("fftwf_alloc_complex");
  decltype(&::fftwf_free) free = library.function<decltype(::fftwf_free)>("fftwf_free");
  decltype(&::fftwf_plan_dft_r2c_1d) plan_dft_r2c_1d =
      library.function<decltype(::fftwf_plan_dft_r2c_1d)>("fftwf_plan_dft_r2c_1d");
  decltype(&::fftwf_destroy_plan) destroy_plan =
      library.function<decltype(::fftwf_destroy_plan)>("fftwf_destroy_plan");
  decltype(&::fftwf_execute) execute = library.function<decltype(::fftwf_execute)>("fftwf_execute");
};
const FftwLibrary& fftw();

// Throws a media error naming the library when it could not be opened.
void requireOpened(const DynamicLibrary& library, const char* what);

}  // namespace tz::detail
