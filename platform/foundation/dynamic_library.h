#pragma once

#include <string>

namespace tz {

// A shared library opened at run time (dlopen) rather than with the program,
// for large libraries that most sessions never need. It stays open for the
// process's life. Failures are kept as text, never thrown.
class DynamicLibrary {
 public:
  // `name` is a file name the loader searches for ("libcurl.so.4") or a path.
  explicit DynamicLibrary(const char* name);
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // The function called `name`, null when it is missing; the first failure
  // (the library not opened, or a missing function) is kept.
  template <typename Function>
  Function* function(const char* name) {
    return reinterpret_cast<Function*>(symbol(name));
  }

  // Empty while the library and every function asked for were found.
  const std::string& failure() const { return failure_; }

 private:
  void* symbol(const char* name);

  void* handle_ = nullptr;
  std::string failure_;
};

}  // namespace tz
