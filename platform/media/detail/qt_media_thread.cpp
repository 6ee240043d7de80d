/*
 * Keeps one QThread with a QObject living on it, made on first request while a Qt application
 * exists, and runs or posts work there through that object. The mutex guards the thread, the
 * context and the shutdown flag. A post routine registered with the application ends the thread
 * when the application goes, and no new thread is made after that.
 */
#include "media/detail/qt_media_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <mutex>
#include <utility>

namespace tz::detail {
namespace {

std::mutex threadMutex;
QThread* mediaThread = nullptr;
QObject* mediaContext = nullptr;
bool shutDown = false;  // the application object has gone; no new thread

// Called when the application object goes: the thread is ended first.
void shutDownMediaThread() {
  QThread* thread = nullptr;
  QObject* context = nullptr;
  {
    std::lock_guard lock(threadMutex);
    shutDown = true;
    thread = std::exchange(mediaThread, nullptr);
    context = std::exchange(mediaContext, nullptr);
  }
  if (!thread) return;
  // The context is deleted on its own thread, before that thread's loop is quit.
  QMetaObject::invokeMethod(
      context, [context] { delete context; }, Qt::BlockingQueuedConnection);
  thread->quit();
  thread->wait();
  delete thread;
}

QObject* contextLocked() {
  if (shutDown || !QCoreApplication::instance()) return nullptr;
  if (!mediaThread) {
    mediaThread = new QThread;
    mediaThread->setObjectName("qt-media");
    mediaThread->start();
    mediaContext = new QObject;
    mediaContext->moveToThread(mediaThread);
    // Registered once, together with the first thread.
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
  // A blocking queued call to the calling thread itself would never return, so the work runs
  // inline.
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
  // Without Qt, the work is dropped without running.
  if (!context) return;
  QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

}  // namespace tz::detail
