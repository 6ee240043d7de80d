#include "render/window_host.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QRegion>
#include <QResizeEvent>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <mutex>
#include <vector>

#include "dispatch/main_queue.h"
#include "foundation/diagnostics.h"
#include "foundation/error.h"
#include "foundation/file_manager.h"
#include "foundation/process_info.h"
#include "graphics/detail/qt_bridge.h"
#include "graphics/text_layout.h"
#include "render/detail/backdrop_memory.h"
#include "render/detail/canvas.h"
#include "render/detail/frame_log.h"
#include "render/detail/input_translation.h"
#include "render/detail/qt_canvas.h"
#include "render/detail/redraw_check.h"
#include "uikit/animation.h"
#include "uikit/layer.h"
#include "uikit/presentation_escape.h"
#include "uikit/view_drawing.h"

namespace tz {
namespace {

const QEvent::Type kWakeUpEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
constexpr double kFrameInterval = 1.0 / 60;
// After this long without a frame, the window is at rest.
constexpr int kRestMilliseconds = 2000;
// Above this share of the window, changed areas are redrawn as one.
constexpr double kWholeWindowShare = 0.6;

// Lets go of cached text layouts nothing shows, and hands the free pages
// malloc keeps back to the system. Pictures are decoded and drawn on worker
// threads, whose arenas otherwise keep their freed megabytes for the rest of
// the session.
void releaseFreeMemory() {
  TextLayout::releaseUnused();
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// Lets the main queue's wake-up handler, called on any thread, reach the
// surface only while it lives. One wake-up waits at a time: the pump it
// causes runs all the work due by then.
struct WakeUpTarget {
  std::mutex mutex;
  QObject* target = nullptr;
  bool waiting = false;

  void post() {
    std::lock_guard lock(mutex);
    if (target == nullptr || waiting) return;
    waiting = true;
    QCoreApplication::postEvent(target, new QEvent(kWakeUpEvent));
  }

  void received() {
    std::lock_guard lock(mutex);
    waiting = false;
  }
};

QSize pointSize(const Size& size) {
  return {static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height))};
}

// Where shown views read what lies beneath them (window coordinates).
void collectBackdrops(const UIView& view, std::vector<Rect>& backdrops) {
  if (view.isHidden() || !(view.alpha() > 0)) return;
  if (view.drawsBackdrop()) backdrops.push_back(view.convertRectTo(view.bounds(), nullptr));
  for (const auto& subview : view.subviews()) {
    if (subview) collectBackdrops(*subview, backdrops);
  }
}

// Passes drawing what frosted backgrounds show differently, after the first,
// before the frame draws the whole window instead.
constexpr int kMostBackdropPasses = 4;

// Lets each shown view whose content animates on steps of its own (a
// declarative screen) mark where it was drawn at the last frame and where it
// is at the time this one is drawn.
void markOwnAnimations(UIView& view) {
  if (view.isHidden() || !(view.alpha() > 0)) return;
  view.markAnimationFrame();
  for (const auto& subview : view.subviews()) {
    if (subview) markOwnAnimations(*subview);
  }
}

// Under the redraw check on the real clock, time stands still for a frame
// and its check, so both draw animations at the same moment; afterwards it
// catches up with the time they took, so the app keeps real time.
class ClockHold {
 public:
  explicit ClockHold(bool hold)
      : held_(hold && MainQueue::shared().clockKind() == MainQueue::ClockKind::realClock),
        since_(std::chrono::steady_clock::now()) {
    if (held_) MainQueue::shared().useVirtualClock();
  }
  ~ClockHold() {
    if (!held_) return;
    const std::chrono::duration<double> heldFor = std::chrono::steady_clock::now() - since_;
    MainQueue::shared().useRealClock(heldFor.count());
  }
  ClockHold(const ClockHold&) = delete;
  ClockHold& operator=(const ClockHold&) = delete;
  bool held() const { return held_; }

 private:
  bool held_;
  std::chrono::steady_clock::time_point since_;
};

// Offers Escape to the views of the top controller, frontmost first; a
// declarative screen showing a sheet closes it.
bool offerEscape(UIView& view, const KeyEvent& key) {
  if (view.isHidden()) return false;
  const auto& subviews = view.subviews();
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
    if (*it && offerEscape(**it, key)) return true;
  }
  return view.escapeNotTaken(key);
}

}  // namespace

class WindowHost::Surface : public QRasterWindow {
 public:
  Surface(std::shared_ptr<UIWindow> window, const WindowHostOptions& options)
      : window_(std::move(window)),
        wakeUp_(std::make_shared<WakeUpTarget>()),
        redrawCheck_(options.redrawCheck),
        redrawCheckPictures_(options.redrawCheckPictures) {
    setTitle(QString::fromStdString(options.title));
    resize(pointSize(options.size));
    setMinimumSize(pointSize(options.minimumSize));
    followWindowSize();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { pump(); });
    rest_.setSingleShot(true);
    rest_.setInterval(kRestMilliseconds);
    QObject::connect(&rest_, &QTimer::timeout, this, [] { releaseFreeMemory(); });
    // A pause in the user's input is a rest too, though a caret may blink on.
    inputPause_.setSingleShot(true);
    inputPause_.setInterval(kRestMilliseconds);
    QObject::connect(&inputPause_, &QTimer::timeout, this, [] { releaseFreeMemory(); });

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

  void saveScreenshot(const std::filesystem::path& path) {
    drawFrame();
    QImage shot(backing_.size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::black);
    {
      QPainter painter(&shot);
      painter.drawImage(QPoint(0, 0), backing_);
    }
    FileManager::writeAtomically(path, render_support::pngBytes(shot));
  }

  // Draws the changed areas into the kept picture; true when any was.
  bool drawFrame() {
    const ClockHold hold(redrawCheck_);
    try {
      window_->layoutIfNeeded();
    } catch (const std::exception& error) {
      reportFailure("Window", std::string("could not be laid out: ") + error.what());
    }
    const double ratio = devicePixelRatio();
    fitBacking(ratio);
    animating_ = window_->markAnimatedViews();
    markOwnAnimations(*window_);
    const std::vector<UIWindow::ContentMove> moves = window_->takeContentMoves();
    std::vector<Rect> areas = window_->takeDirtyRects();
    areas.insert(areas.end(), continuous_.begin(), continuous_.end());
    if (!redrawAll_ && areas.empty() && moves.empty()) {
      // A view that changed without marking its area shows up here.
      if (redrawCheck_) checkRedraw({}, {}, hold.held());
      return false;
    }

    const std::uint64_t sequence = lastFrame_.sequence + 1;
    lastFrame_ = {};
    lastFrame_.sequence = sequence;
    QRegion changed;
    if (!redrawAll_) changed = applyMoves(moves, ratio, areas);
    std::vector<QRect> regions = drawingPlan(areas, ratio);
    redrawAll_ = false;
    continuous_.clear();
    for (const QRegion& group : drawingPasses(regions)) drawRegion(group, ratio);
    drawWhatBackdropsCarry(regions, ratio);
    QRect drawn;
    for (const QRect& region : regions) {
      drawn = drawn.united(region);
      lastFrame_.drawnArea += double(region.width()) * region.height() / (ratio * ratio);
    }
    lastFrame_.area = {drawn.x() / ratio, drawn.y() / ratio, drawn.width() / ratio,
                       drawn.height() / ratio};
    for (const QRect& region : regions) changed += toLogical(region, ratio);
    present(changed);
    if (frameLog_) frameLog_->note(lastFrame_);
    if (redrawCheck_) checkRedraw(lastFrame_.area, lastFrame_.moved, hold.held());
    return true;
  }

  const WindowHostFrame& lastFrame() const { return lastFrame_; }

  void setCloseRequestHandler(std::function<bool()> mayClose) { mayClose_ = std::move(mayClose); }
  // The close event comes at once, inside close().
  void closeWithoutAsking() {
    forcedClose_ = true;
    close();
    forcedClose_ = false;
  }

 protected:
  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::Close:
        if (!forcedClose_ && mayClose_ && !mayClose_()) {
          event->ignore();
          return true;  // stays open
        }
        cancelTouch();
        break;
      case QEvent::Hide:
        cancelTouch();
        break;
      case QEvent::InputMethodQuery: {
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        if (query->queries() & Qt::ImEnabled) query->setValue(Qt::ImEnabled, true);
        query->accept();
        return true;
      }
      case QEvent::InputMethod: {
        const QString commit = static_cast<QInputMethodEvent*>(event)->commitString();
        if (!commit.isEmpty()) {
          const KeyEvent key{KeyCode::character, commit.toStdString(), KeyModifiers{}};
          deliver([&] { window_->sendKeyEvent(key); });
        }
        event->accept();
        return true;
      }
      default:
        if (event->type() == kWakeUpEvent) {
          wakeUp_->received();
          pump();
          return true;
        }
        break;
    }
    return QRasterWindow::event(event);
  }

  // Shows the kept picture; it is drawn beforehand, except on a first
  // showing or a new size that no pump has drawn yet.
  void paintEvent(QPaintEvent* event) override {
    const double screenRatio = devicePixelRatio();
    const QSize pixels(static_cast<int>(std::lround(width() * screenRatio)),
                       static_cast<int>(std::lround(height() * screenRatio)));
    if (backing_.size() != pixels || backingRatio_ != screenRatio) {
      painting_ = true;
      drawFrame();
      painting_ = false;
    }
    QPainter painter(this);
    const double ratio = backingRatio_ > 0 ? backingRatio_ : devicePixelRatio();
    for (const QRect& rect : event->region()) {
      painter.fillRect(rect, Qt::black);
      const QRectF source(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio,
                          rect.height() * ratio);
      painter.drawImage(QRectF(rect), backing_, source);
    }
  }

  void resizeEvent(QResizeEvent* event) override {
    QRasterWindow::resizeEvent(event);
    followWindowSize();
    redrawAll_ = true;
    pump();
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    cancelTouch();
    deliver([&] { touch_ = window_->touchDown(location(event->position()), now()); });
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (!touch_) return;
    deliver([&] { window_->touchMove(touch_, location(event->position()), now()); });
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !touch_) return;
    auto touch = std::move(touch_);
    deliver([&] { window_->touchUp(touch, location(event->position()), now()); });
  }

  void wheelEvent(QWheelEvent* event) override {
    auto scroll = render_support::translateWheel(*event, location(event->position()), now());
    event->accept();
    if (scroll) deliver([&] { window_->sendScrollWheel(*scroll); });
  }

  void keyPressEvent(QKeyEvent* event) override {
    const KeyEvent key = render_support::translateKey(*event);
    event->accept();
    deliver([&] {
      if (window_->sendKeyEvent(key)) return;
      if (key.key == KeyCode::escape && !closeDeclarativeSheet(key)) {
        cancelTopPresentation(*window_);
      } else if (key.key == KeyCode::enter) {
        confirmTopAlert(*window_);
      }
    });
  }

 private:
  static double now() { return MainQueue::shared().now(); }

  // A sheet of the declarative screen on top goes before presented controllers.
  bool closeDeclarativeSheet(const KeyEvent& key) {
    auto top = window_->rootViewController();
    if (!top) return false;
    while (auto presented = top->presentedViewController()) top = presented;
    return top->isViewLoaded() && offerEscape(*top->view(), key);
  }

  Point location(const QPointF& position) const {
    const Rect bounds = window_->bounds();
    return {bounds.minX() + position.x(), bounds.minY() + position.y()};
  }

  // Puts the changed region on screen now. Qt's own update request waits
  // for a timer that a loop kept busy by posted work (animations, streamed
  // text) may hold back for seconds, so the frame is handed over at once.
  void present(const QRegion& changed) {
    update(changed);
    if (painting_ || !isExposed()) return;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(this, &request);
  }

  static QRect toLogical(const QRect& region, double ratio) {
    return QRectF(region.x() / ratio, region.y() / ratio, region.width() / ratio,
                  region.height() / ratio)
        .toAlignedRect();
  }

  // The UIWindow takes the Qt window's size and is laid out again.
  void followWindowSize() {
    const Rect frame = window_->frame();
    const Size size{static_cast<double>(width()), static_cast<double>(height())};
    if (frame.size == size) return;
    try {
      window_->setFrame({frame.origin, size});
      window_->layoutIfNeeded();
    } catch (const std::exception& error) {
      reportFailure("Window", std::string("could not be laid out: ") + error.what());
    }
  }

  // An area in pixels of the kept picture, rounded outward.
  QRect toDevice(const Rect& rect, double ratio) const {
    const Rect origin = window_->bounds();
    return QRectF((rect.minX() - origin.minX()) * ratio, (rect.minY() - origin.minY()) * ratio,
                  rect.width() * ratio, rect.height() * ratio)
        .toAlignedRect()
        .adjusted(-1, -1, 1, 1)
        .intersected(backing_.rect());
  }

  // The changed areas in pixels of the kept picture.
  std::vector<QRect> deviceRegions(const std::vector<Rect>& areas, double ratio) const {
    std::vector<QRect> regions;
    for (const Rect& area : areas) {
      const QRect region = toDevice(area, ratio);
      if (!region.isEmpty()) regions.push_back(region);
    }
    return regions;
  }

  // The changed areas, or the whole window when most of it changed. What
  // lies beneath the frosted backgrounds shown is kept; others' is let go.
  std::vector<QRect> drawingPlan(const std::vector<Rect>& areas, double ratio) {
    const QRect all = backing_.rect();
    std::vector<Rect> backdrops;
    collectBackdrops(*window_, backdrops);
    std::vector<QRect> boxes;
    for (const Rect& backdrop : backdrops) boxes.push_back(toDevice(backdrop, ratio));
    backdrops_.keepMeeting(boxes);
    if (redrawAll_) return {all};
    std::vector<QRect> regions = deviceRegions(areas, ratio);
    double covered = 0;
    for (const QRect& region : regions) covered += double(region.width()) * region.height();
    if (covered > kWholeWindowShare * all.width() * all.height()) return {all};
    return regions;
  }

  // Draws what the frame's passes found frosted backgrounds to show
  // differently beyond what they drew (a change beneath, carried by the
  // blur), adding it to `regions`; after a few rounds, the whole window.
  void drawWhatBackdropsCarry(std::vector<QRect>& regions, double ratio) {
    for (int pass = 0;; ++pass) {
      const QRegion more = backdrops_.takeToRedraw().intersected(backing_.rect());
      if (more.isEmpty()) return;
      if (pass == kMostBackdropPasses) {
        drawRegion(QRegion(backing_.rect()), ratio);
        backdrops_.takeToRedraw();
        regions = {backing_.rect()};
        return;
      }
      drawRegion(more, ratio);
      for (const QRect& rect : more) regions.push_back(rect);
    }
  }

  // Copies pixels taken from the kept picture back into it.
  void putBack(const QRect& rect, const QImage& pixels) {
    const std::size_t pixelBytes = 4;
    const std::size_t width = static_cast<std::size_t>(rect.width()) * pixelBytes;
    for (int y = 0; y < rect.height(); ++y) {
      std::memcpy(backing_.scanLine(rect.y() + y) + static_cast<std::size_t>(rect.x()) * pixelBytes,
                  pixels.constScanLine(y), width);
    }
  }

  // A kept picture of the window's size in device pixels; a new one is
  // drawn whole.
  void fitBacking(double ratio) {
    const QSize pixels(static_cast<int>(std::lround(width() * ratio)),
                       static_cast<int>(std::lround(height() * ratio)));
    if (backing_.size() != pixels || backingRatio_ != ratio) {
      backing_ = render_support::makeCanvas(pixels.width(), pixels.height());
      backingRatio_ = ratio;
      backdrops_.clear();
      redrawAll_ = true;
    }
  }

  // Shifts the kept picture for each move (see moveContent) and notes the
  // moved area in the frame's record; the shifted region, in points.
  QRegion applyMoves(const std::vector<UIWindow::ContentMove>& moves, double ratio,
                     std::vector<Rect>& areas) {
    QRegion changed;
    for (const auto& move : moves) {
      const QRect moved = moveContent(move, ratio, areas);
      if (!moved.isEmpty()) {
        changed += toLogical(moved, ratio);
        const Rect points{moved.x() / ratio, moved.y() / ratio, moved.width() / ratio,
                          moved.height() / ratio};
        lastFrame_.moved = lastFrame_.moved.isEmpty() ? points : lastFrame_.moved.unionWith(points);
      }
    }
    return changed;
  }

  // Shifts the kept picture inside the move's area and adds what must be
  // drawn afterwards: the strip that moved in, and the moved copies of areas
  // already waiting to be drawn. The shifted pixels (device rectangle), or
  // none when the move is not a whole number of pixels and the area is
  // drawn again instead.
  QRect moveContent(const UIWindow::ContentMove& move, double ratio, std::vector<Rect>& areas) {
    const Rect origin = window_->bounds();
    const auto whole = [](double value, int& out) {
      const double rounded = std::round(value);
      if (std::abs(value - rounded) > 1e-6) return false;
      out = static_cast<int>(rounded);
      return true;
    };
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, dx = 0, dy = 0;
    const bool exact = whole((move.clip.minX() - origin.minX()) * ratio, x0) &&
                       whole((move.clip.minY() - origin.minY()) * ratio, y0) &&
                       whole((move.clip.maxX() - origin.minX()) * ratio, x1) &&
                       whole((move.clip.maxY() - origin.minY()) * ratio, y1) &&
                       whole(move.by.x * ratio, dx) && whole(move.by.y * ratio, dy);
    const QRect area = QRect(x0, y0, x1 - x0, y1 - y0).intersected(backing_.rect());
    if (!exact || area.isEmpty() || std::abs(dx) >= area.width() || std::abs(dy) >= area.height() ||
        (dx != 0 && dy != 0)) {
      areas.push_back(move.clip);
      return {};
    }
    const std::size_t pixelBytes = 4;
    const qsizetype stride = backing_.bytesPerLine();
    uchar* bits = backing_.bits();
    const auto row = [&](int y) { return bits + y * stride + area.x() * pixelBytes; };
    const std::size_t width = static_cast<std::size_t>(area.width()) * pixelBytes;
    if (dy < 0) {
      for (int y = area.top(); y <= area.bottom() + dy; ++y)
        std::memcpy(row(y), row(y - dy), width);
    } else if (dy > 0) {
      for (int y = area.bottom(); y >= area.top() + dy; --y)
        std::memcpy(row(y), row(y - dy), width);
    } else if (dx != 0) {
      const std::size_t shift = static_cast<std::size_t>(std::abs(dx)) * pixelBytes;
      for (int y = area.top(); y <= area.bottom(); ++y) {
        uchar* start = row(y);
        if (dx > 0) {
          std::memmove(start + shift, start, width - shift);
        } else {
          std::memmove(start, start + shift, width - shift);
        }
      }
    }
    const std::size_t waiting = areas.size();
    for (std::size_t i = 0; i < waiting; ++i) {
      const Rect moved = areas[i].offsetBy(move.by.x, move.by.y).intersection(move.clip);
      if (areas[i].intersects(move.clip) && !moved.isNull() && !moved.isEmpty()) {
        areas.push_back(moved);
      }
    }
    QRect strip;
    if (dy < 0) strip = QRect(area.x(), area.bottom() + 1 + dy, area.width(), -dy);
    if (dy > 0) strip = QRect(area.x(), area.y(), area.width(), dy);
    if (dx < 0) strip = QRect(area.right() + 1 + dx, area.y(), -dx, area.height());
    if (dx > 0) strip = QRect(area.x(), area.y(), dx, area.height());
    areas.push_back({origin.minX() + strip.x() / ratio, origin.minY() + strip.y() / ratio,
                     strip.width() / ratio, strip.height() / ratio});
    return area;
  }

  // Areas close together are drawn in one pass over the views (each pass
  // walks them all): those whose bounding box is little larger than they are.
  static std::vector<QRegion> drawingPasses(const std::vector<QRect>& regions) {
    struct Pass {
      QRegion region;
      QRect box;
      double size = 0;
    };
    std::vector<Pass> passes;
    for (const QRect& rect : regions) {
      passes.push_back({QRegion(rect), rect, double(rect.width()) * rect.height()});
    }
    const auto sizeOf = [](const QRect& r) { return double(r.width()) * r.height(); };
    for (bool merged = true; merged;) {
      merged = false;
      for (std::size_t i = 0; i < passes.size() && !merged; ++i) {
        for (std::size_t j = i + 1; j < passes.size() && !merged; ++j) {
          const QRect box = passes[i].box.united(passes[j].box);
          if (sizeOf(box) > 1.25 * (passes[i].size + passes[j].size)) continue;
          passes[i] = {passes[i].region + passes[j].region, box, passes[i].size + passes[j].size};
          passes.erase(passes.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
        }
      }
    }
    std::vector<QRegion> out;
    for (const Pass& pass : passes) out.push_back(pass.region);
    return out;
  }

  // Clears and draws the areas in one pass over the views.
  // Transparent premultiplied pixels are all zero: cleared row by row,
  // without the painter's compositing.
  void clearToTransparent(const QRect& rect) {
    const QRect area = rect.intersected(backing_.rect());
    if (area.isEmpty()) return;
    const std::size_t pixelBytes = 4;
    const std::size_t width = static_cast<std::size_t>(area.width()) * pixelBytes;
    for (int y = area.top(); y <= area.bottom(); ++y)
      std::memset(backing_.scanLine(y) + static_cast<std::size_t>(area.x()) * pixelBytes, 0, width);
  }

  // The pass is clipped to its bounding rectangle, then what lies outside
  // its areas is put back: under a clip of several rectangles the painter
  // smooths the edges of clip paths (a round button) differently from a
  // drawing of the whole window.
  void drawRegion(const QRegion& region, double ratio) {
    const QRect box = region.boundingRect().intersected(backing_.rect());
    std::vector<std::pair<QRect, QImage>> outside;
    for (const QRect& rect : QRegion(box).subtracted(region))
      outside.emplace_back(rect, backing_.copy(rect));
    clearToTransparent(box);
    backdrops_.beginPass(box, region);
    drawViews(QRegion(box), ratio);
    for (const auto& [rect, pixels] : outside) putBack(rect, pixels);
  }

  void drawViews(const QRegion& region, double ratio) {
    try {
      render_support::QtCanvas canvas(backing_, AffineTransform::scale(ratio, ratio), region);
      canvas.useBackdropMemory(&backdrops_);
      ViewDrawingReport report;
      drawViewHierarchy(canvas, *window_, &report);
      lastFrame_.viewsDrawn += report.viewsDrawn;
      lastFrame_.blurredArea += canvas.backdropPixelsRead() / (ratio * ratio);
      continuous_.insert(continuous_.end(), report.continuousAreas.begin(),
                         report.continuousAreas.end());
    } catch (const std::exception& error) {
      reportFailure("Window", std::string("could not be drawn: ") + error.what());
    }
  }

  // Draws the whole window afresh and compares it with the kept picture; a
  // difference is reported, and the fresh picture is kept and shown so that
  // one fault is reported once. On the real clock the edges of views in a
  // UIKit animation were seen to differ by a fraction of a pixel: where one
  // is in flight the kept picture is taken as it is.
  void checkRedraw(const Rect& drawn, const Rect& moved, bool realClock) {
    if (backing_.isNull()) return;
    QImage fresh = render_support::makeCanvas(backing_.width(), backing_.height());
    try {
      render_support::QtCanvas canvas(fresh, AffineTransform::scale(backingRatio_, backingRatio_),
                                      QRegion(fresh.rect()));
      ViewDrawingReport report;
      drawViewHierarchy(canvas, *window_, &report);
    } catch (const std::exception& error) {
      reportFailure("Window", std::string("could not be drawn: ") + error.what());
      return;
    }
    if (realClock) {
      const std::vector<Rect> inFlight = window_->animatedAreas();
      QPainter painter(&fresh);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      for (const QRect& area : deviceRegions(inFlight, backingRatio_)) {
        painter.drawImage(area, backing_, area);
      }
    }
    const render_support::PictureDifference difference =
        render_support::comparePictures(backing_, fresh);
    if (difference.pixels == 0) return;
    std::string message = render_support::redrawMismatchMessage(lastFrame_.sequence, drawn, moved,
                                                                difference, backingRatio_);
    if (!redrawCheckPictures_.empty()) message += keepMismatchPictures(fresh);
    reportMisuse(kRedrawCheckDomain, message);
    backing_ = std::move(fresh);
    backdrops_.clear();
    present(QRegion(toLogical(backing_.rect(), backingRatio_)));
  }

  // Writes the kept and the fresh picture of the last frame into the
  // pictures folder; what the report adds about them.
  std::string keepMismatchPictures(const QImage& fresh) const {
    const std::string stem = "redraw-frame-" + std::to_string(lastFrame_.sequence);
    const std::filesystem::path presented = redrawCheckPictures_ / (stem + "-presented.png");
    try {
      FileManager::writeAtomically(presented, render_support::pngBytes(backing_));
      FileManager::writeAtomically(redrawCheckPictures_ / (stem + "-fresh.png"),
                                   render_support::pngBytes(fresh));
    } catch (const std::exception& error) {
      return std::string("; its pictures could not be kept: ") + error.what();
    }
    return "; pictures: " + presented.string() + " and its -fresh.png";
  }

  // Runs interface work from an input event: errors are reported, never
  // thrown through Qt, and what changed is drawn afterwards.
  template <typename Body>
  void deliver(Body&& body) {
    inputPause_.start();
    try {
      body();
    } catch (const std::exception& error) {
      reportFailure("Window", std::string("input handling failed: ") + error.what());
    }
    pump();
  }

  void pump() {
    try {
      MainQueue::shared().drainDue();
    } catch (const std::exception& error) {
      reportFailure("MainQueue", std::string("work failed: ") + error.what());
    }
    if (isVisible() && drawFrame()) rest_.start();
    schedule();
  }

  // Wakes up for the next due work, or for the next frame while animating.
  void schedule() {
    MainQueue& queue = MainQueue::shared();
    std::optional<double> wait;
    if (auto due = queue.nextDueTime()) wait = std::max(0.0, *due - queue.now());
    if (animating_ || animation::runningCount() > 0 || CALayer::runningAnimationCount() > 0 ||
        !continuous_.empty()) {
      wait = std::min(wait.value_or(kFrameInterval), kFrameInterval);
    }
    if (!wait) {
      timer_.stop();
      return;
    }
    const int milliseconds = static_cast<int>(std::ceil(std::min(*wait, 3600.0) * 1000));
    timer_.start(milliseconds);
  }

  void cancelTouch() {
    if (!touch_) return;
    auto touch = std::move(touch_);
    deliver([&] { window_->touchCancel(touch, now()); });
  }

  std::shared_ptr<UIWindow> window_;
  std::shared_ptr<WakeUpTarget> wakeUp_;
  QTimer timer_;
  QTimer rest_;        // restarted by every frame drawn
  QTimer inputPause_;  // restarted by every input event
  std::shared_ptr<UITouch> touch_;
  QImage backing_;
  double backingRatio_ = 0;
  // What lies beneath the frosted backgrounds of the kept picture.
  render_support::BackdropMemory backdrops_;
  bool redrawAll_ = true;
  bool animating_ = false;
  bool painting_ = false;
  const bool redrawCheck_;
  const std::filesystem::path redrawCheckPictures_;
  std::vector<Rect> continuous_;
  WindowHostFrame lastFrame_;
  std::function<bool()> mayClose_;
  bool forcedClose_ = false;
  const std::unique_ptr<render_support::FrameLog> frameLog_ =
      render_support::FrameLog::fromEnvironment();
};

bool redrawCheckRequested() { return ProcessInfo::environment("TEZMO_REDRAW_CHECK") == "1"; }

std::filesystem::path redrawCheckPictureFolder() {
  return ProcessInfo::environment("TEZMO_REDRAW_CHECK_PICTURES").value_or("");
}

WindowHost::WindowHost(std::shared_ptr<UIWindow> window, WindowHostOptions options) {
  detail::requireGuiApplication();
  if (!window) throw Error::described(kRenderErrorDomain, 4, "The window host needs a window.");
  surface_ = std::make_unique<Surface>(std::move(window), options);
}

WindowHost::~WindowHost() = default;

void WindowHost::show() { surface_->show(); }
void WindowHost::close() { surface_->closeWithoutAsking(); }
void WindowHost::setCloseRequestHandler(std::function<bool()> mayClose) {
  surface_->setCloseRequestHandler(std::move(mayClose));
}
bool WindowHost::isVisible() const { return surface_->isVisible(); }
int WindowHost::exec() { return QGuiApplication::exec(); }

void WindowHost::saveScreenshot(const std::filesystem::path& path) {
  surface_->saveScreenshot(path);
}

bool WindowHost::drawPendingFrame() { return surface_->drawFrame(); }
const WindowHostFrame& WindowHost::lastFrame() const { return surface_->lastFrame(); }

}  // namespace tz
