#pragma once

#include <optional>
#include <string>

namespace tz {

// A uniform type of data or files: an identifier ("public.png"), its
// preferred file-name extension and MIME type, and what it conforms to.
// Known types come from a small table; others are plain data.
class UTType {
 public:
  explicit UTType(std::string identifier);

  static UTType data() { return UTType("public.data"); }
  static UTType image() { return UTType("public.image"); }
  static UTType movie() { return UTType("public.movie"); }
  static UTType png() { return UTType("public.png"); }
  static UTType jpeg() { return UTType("public.jpeg"); }
  static UTType pdf() { return UTType("com.adobe.pdf"); }
  static UTType plainText() { return UTType("public.plain-text"); }
  static UTType mpeg4Movie() { return UTType("public.mpeg-4"); }
  // The type a file-name extension stands for (case ignored), if known.
  static std::optional<UTType> fromFilenameExtension(const std::string& extension);

  const std::string& identifier() const { return identifier_; }
  std::optional<std::string> preferredFilenameExtension() const;
  std::optional<std::string> preferredMIMEType() const;
  // True for the type itself and the types it belongs to (an image conforms
  // to image and data).
  bool conforms(const UTType& other) const;

  friend bool operator==(const UTType&, const UTType&) = default;

 private:
  std::string identifier_;
};

}  // namespace tz
