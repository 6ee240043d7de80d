#include "render/notice_window.h"

#include <QMessageBox>
#include <QString>
#include <cstdlib>
#include <string_view>

namespace tz {
namespace {

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool desktopDisplayPresent() {
  if (const char* platform = std::getenv("QT_QPA_PLATFORM")) {
    const std::string_view name(platform);
    if (name.starts_with("offscreen") || name.starts_with("minimal")) return false;
  }
  return named("DISPLAY") || named("WAYLAND_DISPLAY");
}

struct NoticeWindow::Impl {
  QMessageBox box;
};

NoticeWindow::NoticeWindow(const std::string& title, const std::string& message)
    : impl_(std::make_unique<Impl>()) {
  QMessageBox& box = impl_->box;
  box.setWindowTitle(QString::fromStdString(title));
  box.setIcon(QMessageBox::Warning);
  // Paths and system messages are shown as they are, never as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(message));
  // The one button is both the default (Return) and the escape button.
  box.setStandardButtons(QMessageBox::Ok);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
}

NoticeWindow::~NoticeWindow() = default;

void NoticeWindow::show() { impl_->box.show(); }

bool NoticeWindow::isVisible() const { return impl_->box.isVisible(); }

void NoticeWindow::exec() { impl_->box.exec(); }

}  // namespace tz
