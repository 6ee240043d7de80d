#pragma once

#include <optional>
#include <string>

#include "foundation/url.h"
#include "graphics/image.h"

namespace tz {

// The general pasteboard. While the program runs a Qt application (the
// window host) it is the desktop clipboard; otherwise the items are kept in
// the process. Setting one kind of item replaces whatever was there.
class UIPasteboard {
 public:
  static UIPasteboard& general();

  std::optional<std::string> string() const;
  void setString(const std::optional<std::string>& text);
  std::optional<URL> url() const;
  void setURL(const std::optional<URL>& url);
  std::optional<Image> image() const;
  void setImage(const std::optional<Image>& image);

  bool hasStrings() const { return string().has_value(); }
  bool hasURLs() const { return url().has_value(); }
  bool hasImages() const { return image().has_value(); }
  // Moves on with every change made through this pasteboard.
  int changeCount() const { return changeCount_; }
  void clear();

 private:
  UIPasteboard() = default;
  std::optional<std::string> text_;
  std::optional<URL> url_;
  std::optional<Image> image_;
  int changeCount_ = 0;
};

}  // namespace tz
