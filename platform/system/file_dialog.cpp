/*
 * Shows a non-blocking Qt file dialog for a FileChooserRequest and passes the chosen path to a
 * callback. Without a QApplication it reports misuse and answers none at once. Otherwise it
 * configures a self-deleting QFileDialog for open or save, picks filters and a starting folder by
 * request kind, attaches it to the focused window and reports the outcome from the finished
 * signal.
 */
#include "system/detail/file_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeDatabase>
#include <QMimeType>
#include <QStandardPaths>
#include <QStringList>
#include <QWindow>
#include <utility>

#include "foundation/diagnostics.h"

namespace tz::detail {
namespace {

// Qt lists the readable MIME types as byte arrays, which are converted as Latin-1.
QStringList imageMimeTypes() {
  QStringList types;
  for (const QByteArray& type : QImageReader::supportedMimeTypes()) {
    types << QString::fromLatin1(type);
  }
  return types;
}

// Offers every image type the app reads, then each type alone: the dialog
// starts on its first filter, which alone would hide most photos.
void offerImages(QFileDialog& dialog) {
  // setMimeTypeFilters makes one name filter per type; the combined line joins every glob pattern
  // of all of them, each pattern once, and is put first and selected.
  const QStringList types = imageMimeTypes();
  dialog.setMimeTypeFilters(types);
  const QMimeDatabase mimeTypes;
  QStringList patterns;
  for (const QString& type : types) patterns << mimeTypes.mimeTypeForName(type).globPatterns();
  patterns.removeDuplicates();
  const QString all = QStringLiteral("Images (%1)").arg(patterns.join(' '));
  dialog.setNameFilters(QStringList{all} + dialog.nameFilters());
  dialog.selectNameFilter(all);
}

}  // namespace

void showFileDialog(const FileChooserRequest& request,
                    std::function<void(std::optional<std::filesystem::path>)> done) {
  // qobject_cast gives null when there is no application or only a QGuiApplication or
  // QCoreApplication. done runs synchronously here; DialogFileChooser still defers the answer
  // through the main queue.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    reportMisuse("FileChooser", "the file dialog needs a widgets application (QApplication)");
    done(std::nullopt);
    return;
  }
  const bool save = request.mode == FileChooserMode::save;
  auto* dialog = new QFileDialog(nullptr, QString::fromStdString(request.title));
  // The dialog is heap-allocated with no parent; this attribute frees it once it closes.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // ExistingFile limits an open to files that exist; AnyFile lets a save name a new file.
  dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (request.kind == FileChooserKind::images) {
    offerImages(*dialog);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
  } else {
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  }
  if (save && !request.suggestedName.empty()) {
    dialog->selectFile(QString::fromStdString(request.suggestedName));
  }
  // Over the app's window, so the desktop keeps the dialog in front of it.
  dialog->winId();
  // winId() just above creates the native window, so windowHandle() has something to return here;
  // the focus window may be null.
  if (QWindow* handle = dialog->windowHandle()) {
    handle->setTransientParent(QGuiApplication::focusWindow());
  }
  // A rejected dialog or an empty selection answers none; of several selected files only the first
  // is used.
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
    std::optional<std::filesystem::path> file;
    const QStringList chosen = dialog->selectedFiles();
    if (result == QDialog::Accepted && !chosen.isEmpty()) {
      file = std::filesystem::path(chosen.front().toStdString());
    }
    done(std::move(file));
  });
  // open() returns at once; the answer comes only through the finished connection above.
  dialog->open();
}

}  // namespace tz::detail
