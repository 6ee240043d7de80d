#include "render/window_host.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRasterWindow>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <mutex>

#include "dispatch/main_queue.h"
#include "foundation/error.h"
#include "foundation/file_manager.h"
#include "graphics/detail/qt_bridge.h"
#include "render/detail/canvas.h"
#include "render/detail/key_input.h"
#include "render/detail/view_canvas.h"
#include "uikit/activity_indicator_view.h"
#include "uikit/animation.h"

namespace tz {
namespace {

const QEvent::Type kWakeUpEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
constexpr double kFrameInterval = 1.0 / 60;

// Lets the main queue's wake-up handler, called on any thread, reach the
// surface only while it lives.
struct WakeUpTarget {
  std::mutex mutex;
  QObject* target = nullptr;

  void post() {
    std::lock_guard lock(mutex);
    if (target != nullptr) QCoreApplication::postEvent(target, new QEvent(kWakeUpEvent));
  }
};

// Whether a shown activity wheel turns, which needs frames drawn.
bool hasTurningWheel(const UIView& view) {
  if (view.isHidden()) return false;
  if (const auto* wheel = dynamic_cast<const UIActivityIndicatorView*>(&view)) {
    if (wheel->isAnimating()) return true;
  }
  for (const auto& subview : view.subviews()) {
    if (subview && hasTurningWheel(*subview)) return true;
  }
  return false;
}

}  // namespace

class WindowHost::Surface : public QRasterWindow {
 public:
  Surface(std::shared_ptr<UIWindow> window, const WindowHostOptions& options)
      : window_(std::move(window)), wakeUp_(std::make_shared<WakeUpTarget>()) {
    setTitle(QString::fromStdString(options.title));
    const QSize size(static_cast<int>(std::lround(options.size.width)),
                     static_cast<int>(std::lround(options.size.height)));
    resize(size);
    setMinimumSize(size);
    setMaximumSize(size);
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { pump(); });

    MainQueue& queue = MainQueue::shared();
    queue.useRealClock();
    wakeUp_->target = this;
    std::weak_ptr<WakeUpTarget> weak = wakeUp_;
    queue.setWakeUpHandler([weak] {
      if (auto target = weak.lock()) target->post();
    });
    schedule();
  }

  ~Surface() override {
    {
      std::lock_guard lock(wakeUp_->mutex);
      wakeUp_->target = nullptr;
    }
    MainQueue::shared().setWakeUpHandler({});
    cancelTouch();
  }

  void saveScreenshot(const std::filesystem::path& path) const {
    QScreen* screen = this->screen();
    if (screen == nullptr) {
      throw Error::described(kRenderErrorDomain, 3, "The window is on no screen.");
    }
    const QImage shot = screen->grabWindow(winId()).toImage();
    if (shot.isNull()) {
      throw Error::described(kRenderErrorDomain, 3, "The screen could not be read.");
    }
    FileManager::writeAtomically(path, render_support::pngBytes(shot));
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == kWakeUpEvent) {
      schedule();
      return true;
    }
    if (event->type() == QEvent::Hide || event->type() == QEvent::Close) cancelTouch();
    return QRasterWindow::event(event);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), size()), Qt::black);
    try {
      const QImage picture = render_support::renderViewCanvas(*window_, devicePixelRatio());
      painter.drawImage(QRectF(0, 0, width(), height()), picture);
    } catch (const std::exception& error) {
      std::cerr << "The window could not be drawn: " << error.what() << "\n";
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    cancelTouch();
    deliver([&] { touch_ = window_->touchDown(location(*event), now()); });
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (!touch_) return;
    deliver([&] { window_->touchMove(touch_, location(*event), now()); });
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !touch_) return;
    auto touch = std::move(touch_);
    deliver([&] { window_->touchUp(touch, location(*event), now()); });
  }

  void keyPressEvent(QKeyEvent* event) override {
    const KeyEvent key = render_support::keyEventFrom(*event);
    if (key.key == KeyCode::other) return QRasterWindow::keyPressEvent(event);
    deliver([&] { window_->sendKeyEvent(key); });
  }

 private:
  static double now() { return MainQueue::shared().now(); }

  Point location(const QMouseEvent& event) const {
    const Rect bounds = window_->bounds();
    return {bounds.minX() + event.position().x(), bounds.minY() + event.position().y()};
  }

  void cancelTouch() {
    if (!touch_) return;
    auto touch = std::move(touch_);
    deliver([&] { window_->touchCancel(touch, now()); });
  }

  // Runs interface work from an input event: errors are reported, never
  // thrown through Qt, and the screen is redrawn afterwards.
  template <typename Body>
  void deliver(Body&& body) {
    try {
      body();
    } catch (const std::exception& error) {
      std::cerr << "Touch handling failed: " << error.what() << "\n";
    }
    pump();
  }

  void pump() {
    try {
      MainQueue::shared().drainDue();
    } catch (const std::exception& error) {
      std::cerr << "Main queue work failed: " << error.what() << "\n";
    }
    update();
    schedule();
  }

  // Wakes up for the next due work, or for the next frame while animating.
  void schedule() {
    MainQueue& queue = MainQueue::shared();
    std::optional<double> wait;
    if (auto due = queue.nextDueTime()) wait = std::max(0.0, *due - queue.now());
    if (animation::runningCount() > 0)
      wait = std::min(wait.value_or(kFrameInterval), kFrameInterval);
    if (!wait) {
      timer_.stop();
      return;
    }
    const int milliseconds = static_cast<int>(std::ceil(std::min(*wait, 3600.0) * 1000));
    timer_.start(milliseconds);
  }

  std::shared_ptr<UIWindow> window_;
  std::shared_ptr<WakeUpTarget> wakeUp_;
  QTimer timer_;
  std::shared_ptr<UITouch> touch_;
};

WindowHost::WindowHost(std::shared_ptr<UIWindow> window, WindowHostOptions options) {
  detail::requireGuiApplication();
  if (!window) throw Error::described(kRenderErrorDomain, 4, "The window host needs a window.");
  surface_ = std::make_unique<Surface>(std::move(window), options);
}

WindowHost::~WindowHost() = default;

void WindowHost::show() { surface_->show(); }
void WindowHost::close() { surface_->close(); }
bool WindowHost::isVisible() const { return surface_->isVisible(); }
int WindowHost::exec() { return QGuiApplication::exec(); }

void WindowHost::saveScreenshot(const std::filesystem::path& path) const {
  surface_->saveScreenshot(path);
}

}  // namespace tz
