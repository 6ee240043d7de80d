/*
 * Answers questions about uniform types from one fixed table whose rows give a type's identifier,
 * extension, MIME type and parent. Lookups scan the table by identifier or by extension, and
 * conformance climbs parent links from a type toward the root.
 */
#include "foundation/uniform_type.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace tz {
namespace {

struct KnownType {
  const char* identifier;
  const char* extension;  // empty: none
  const char* mime;       // empty: none
  const char* parent;     // empty: public.data
};

constexpr KnownType kKnownTypes[] = {
    {"public.data", "", "application/octet-stream", ""},
    {"public.image", "", "", "public.data"},
    {"public.movie", "", "", "public.data"},
    {"public.text", "", "", "public.data"},
    {"public.png", "png", "image/png", "public.image"},
    {"public.jpeg", "jpeg", "image/jpeg", "public.image"},
    {"public.heic", "heic", "image/heic", "public.image"},
    {"com.compuserve.gif", "gif", "image/gif", "public.image"},
    {"org.webmproject.webp", "webp", "image/webp", "public.image"},
    {"public.mpeg-4", "mp4", "video/mp4", "public.movie"},
    {"com.apple.quicktime-movie", "mov", "video/quicktime", "public.movie"},
    {"org.webmproject.webm", "webm", "video/webm", "public.movie"},
    {"com.adobe.pdf", "pdf", "application/pdf", "public.data"},
    {"public.plain-text", "txt", "text/plain", "public.text"},
};

const KnownType* find(const std::string& identifier) {
  for (const auto& type : kKnownTypes) {
    if (identifier == type.identifier) return &type;
  }
  return nullptr;
}

std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

UTType::UTType(std::string identifier) : identifier_(std::move(identifier)) {}

std::optional<UTType> UTType::fromFilenameExtension(const std::string& extension) {
  auto wanted = lowercase(extension);
  // Case is folded first and "jpg" then folded into "jpeg", so "JPG" works too; rows with an empty
  // extension are skipped, so an empty extension matches nothing.
  if (wanted == "jpg") wanted = "jpeg";
  for (const auto& type : kKnownTypes) {
    if (*type.extension != '\0' && wanted == type.extension) return UTType(type.identifier);
  }
  return std::nullopt;
}

std::optional<std::string> UTType::preferredFilenameExtension() const {
  const auto* type = find(identifier_);
  // An unknown identifier and a row without extension both give nullopt.
  if (type == nullptr || *type->extension == '\0') return std::nullopt;
  return std::string(type->extension);
}

std::optional<std::string> UTType::preferredMIMEType() const {
  const auto* type = find(identifier_);
  if (type == nullptr || *type->mime == '\0') return std::nullopt;
  return std::string(type->mime);
}

// Everything conforms to public.data. A known type walks its parents, as public.png to
// public.image to public.data, stopping at an empty parent; an unknown identifier conforms only to
// itself and to public.data.
bool UTType::conforms(const UTType& other) const {
  if (other.identifier_ == "public.data") return true;
  for (const KnownType* type = find(identifier_); type != nullptr;) {
    if (other.identifier_ == type->identifier) return true;
    type = *type->parent == '\0' ? nullptr : find(type->parent);
  }
  return identifier_ == other.identifier_;
}

}  // namespace tz
