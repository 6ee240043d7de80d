#include "app/resources/resource_folder.h"

#include "foundation/bundle.h"

namespace tz {

// Asks the main bundle for its resource path on every call, with nothing cached.
std::filesystem::path appResourceFolder() { return Bundle::main()->resourcePath(); }

}  // namespace tz
