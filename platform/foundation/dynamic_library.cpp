/*
 * Wraps dlopen and dlsym, keeping the first failure as text instead of throwing.
 */
#include "foundation/dynamic_library.h"

#include <dlfcn.h>

namespace tz {

DynamicLibrary::DynamicLibrary(const char* name) {
  // RTLD_NOW resolves all symbols at open, so a missing dependency fails here; RTLD_LOCAL keeps
  // the library's symbols out of lookups for libraries loaded later.
  handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    failure_ = reason ? reason : std::string(name) + " cannot be opened";
  }
}

void* DynamicLibrary::symbol(const char* name) {
  if (handle_ == nullptr) return nullptr;
  void* found = dlsym(handle_, name);
  if (found == nullptr && failure_.empty())
    failure_ = std::string("no ") + name + " in the library";
  return found;
}

}  // namespace tz
