#include "media/detail/qt_media_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <mutex>

namespace tz::detail {
namespace {

std::mutex threadMutex;
QThread* mediaThread = nullptr;
QObject* mediaContext = nullptr;

// Called when the application object goes: the thread is ended first.
void shutDownMediaThread() {
  std::lock_guard lock(threadMutex);
  if (!mediaThread) return;
  QMetaObject::invokeMethod(
      mediaContext, [] { delete mediaContext; }, Qt::BlockingQueuedConnection);
  mediaContext = nullptr;
  mediaThread->quit();
  mediaThread->wait();
  delete mediaThread;
  mediaThread = nullptr;
}

QObject* contextLocked() {
  if (!QCoreApplication::instance()) return nullptr;
  if (!mediaThread) {
    mediaThread = new QThread;
    mediaThread->setObjectName("qt-media");
    mediaThread->start();
    mediaContext = new QObject;
    mediaContext->moveToThread(mediaThread);
    qAddPostRoutine(shutDownMediaThread);
  }
  return mediaContext;
}

}  // namespace

bool qtMediaAvailable() {
  std::lock_guard lock(threadMutex);
  return contextLocked() != nullptr;
}

QObject* qtMediaContext() {
  std::lock_guard lock(threadMutex);
  return contextLocked();
}

bool runOnQtMediaThread(const std::function<void()>& work) {
  QObject* context = qtMediaContext();
  if (!context) return false;
  if (QThread::currentThread() == context->thread()) {
    work();
    return true;
  }
  QMetaObject::invokeMethod(
      context, [&work] { work(); }, Qt::BlockingQueuedConnection);
  return true;
}

void postToQtMediaThread(std::function<void()> work) {
  QObject* context = qtMediaContext();
  if (!context) return;
  QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

}  // namespace tz::detail
