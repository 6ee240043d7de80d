#pragma once

#include <string>
#include <typeinfo>

namespace tz {

// The type's own name, without namespaces or template arguments' scopes.
std::string unqualifiedTypeName(const std::type_info& type);

// A cell or supplementary view registered and dequeued by identifier; the
// identifier is the type's own name unless the type declares
// `static std::string reuseIdentifier()`.
template <typename T>
std::string reuseIdentifier() {
  if constexpr (requires { T::reuseIdentifier(); }) {
    return T::reuseIdentifier();
  } else {
    return unqualifiedTypeName(typeid(T));
  }
}

}  // namespace tz
