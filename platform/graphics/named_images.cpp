/*
 * Keeps one process-wide resolver behind a mutex; resolveNamedImage copies it under the lock and
 * calls the copy without the lock held, giving nothing when none is set or the name is empty.
 */
#include "graphics/named_images.h"

#include <mutex>

namespace tz {
namespace {

std::mutex& resolverMutex() {
  static std::mutex mutex;
  return mutex;
}

NamedImageResolver& installedResolver() {
  static NamedImageResolver resolver;
  return resolver;
}

}  // namespace

void setNamedImageResolver(NamedImageResolver resolver) {
  std::lock_guard lock(resolverMutex());
  installedResolver() = std::move(resolver);
}

std::optional<Image> resolveNamedImage(const NamedImageRequest& request) {
  NamedImageResolver resolver;
  {
    std::lock_guard lock(resolverMutex());
    resolver = installedResolver();
  }
  if (!resolver || request.name.empty()) return std::nullopt;
  return resolver(request);
}

}  // namespace tz
