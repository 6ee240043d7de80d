/*
 * Backs the general pasteboard with the Qt clipboard whenever the running application object is a
 * QGuiApplication, and with three in-process optionals otherwise. Each getter reads the
 * clipboard's MIME data in the first case and the stored fields in the second. Each setter bumps
 * changeCount_, then either writes the clipboard or stores its own item and resets the other two,
 * so in process at most one item is held at a time. Reading a URL falls back on parsing the string
 * item.
 */
#include "uikit/pasteboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace tz {

namespace {

// Null when there is no application object or it is only a QCoreApplication, since
// QGuiApplication::clipboard needs a GUI application; every method below takes null as the cue to
// use the in-process fields.
QClipboard* desktopClipboard() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
  return QGuiApplication::clipboard();
}

constexpr const char* kPngType = "image/png";

}  // namespace

// A function-local static, built on the first call and shared for the rest of the process.
UIPasteboard& UIPasteboard::general() {
  static UIPasteboard pasteboard;
  return pasteboard;
}

std::optional<std::string> UIPasteboard::string() const {
  if (auto* clipboard = desktopClipboard()) {
    const QMimeData* data = clipboard->mimeData();
    if (data == nullptr || !data->hasText()) return std::nullopt;
    return data->text().toStdString();
  }
  // In process, a stored URL also reads as a string, by its absolute form.
  if (text_) return text_;
  if (url_) return url_->absoluteString();
  return std::nullopt;
}

void UIPasteboard::setString(const std::optional<std::string>& text) {
  ++changeCount_;
  if (auto* clipboard = desktopClipboard()) {
    if (text) {
      clipboard->setText(QString::fromStdString(*text));
    } else {
      clipboard->clear();
    }
    return;
  }
  text_ = text;
  url_.reset();
  image_.reset();
}

std::optional<URL> UIPasteboard::url() const {
  // A stored URL comes back as is; otherwise the string item is parsed, and text that parses
  // without a scheme, such as a bare word, yields none.
  if (desktopClipboard() == nullptr && url_) return url_;
  auto text = string();
  if (!text) return std::nullopt;
  auto parsed = URL::parse(*text);
  if (!parsed || parsed->scheme().empty()) return std::nullopt;
  return parsed;
}

void UIPasteboard::setURL(const std::optional<URL>& url) {
  if (auto* clipboard = desktopClipboard()) {
    ++changeCount_;
    if (url) {
      // The URL goes out both as text and as a URL list, so readers of either format see it;
      // setMimeData hands the object to the clipboard.
      auto* data = new QMimeData();
      data->setText(QString::fromStdString(url->absoluteString()));
      data->setUrls({QUrl(QString::fromStdString(url->absoluteString()))});
      clipboard->setMimeData(data);
    } else {
      clipboard->clear();
    }
    return;
  }
  ++changeCount_;
  text_.reset();
  url_ = url;
  image_.reset();
}

std::optional<Image> UIPasteboard::image() const {
  if (auto* clipboard = desktopClipboard()) {
    const QMimeData* data = clipboard->mimeData();
    // Only the image/png format is read; an image held under any other type yields none.
    if (data == nullptr || !data->hasFormat(kPngType)) return std::nullopt;
    QByteArray bytes = data->data(kPngType);
    std::vector<std::uint8_t> png(bytes.begin(), bytes.end());
    return Image::decodeOrNil(png);
  }
  return image_;
}

void UIPasteboard::setImage(const std::optional<Image>& image) {
  ++changeCount_;
  if (auto* clipboard = desktopClipboard()) {
    if (image) {
      auto png = image->pngData();
      auto* data = new QMimeData();
      data->setData(kPngType, QByteArray(reinterpret_cast<const char*>(png.data()),
                                         static_cast<int>(png.size())));
      clipboard->setMimeData(data);
    } else {
      clipboard->clear();
    }
    return;
  }
  text_.reset();
  url_.reset();
  image_ = image;
}

void UIPasteboard::clear() {
  ++changeCount_;
  // Unlike the setters, clear resets the in-process fields in both modes.
  if (auto* clipboard = desktopClipboard()) clipboard->clear();
  text_.reset();
  url_.reset();
  image_.reset();
}

}  // namespace tz
