// The cost of one frame of a window host showing a list screen at three
// pixels per point, against a bare QPainter paint of the same size in the
// same run: a whole frame, and a frame where one row changed, in the open
// or under the blurred bar, or a small badge under the bar changed.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/text_measurer.h"
#include "render/window_host.h"
#include "uikit/label.h"
#include "uikit/view_controller.h"
#include "uikit/visual_effect_view.h"
#include "uikit/window.h"

namespace tz {
namespace {

constexpr int kRows = 14;
constexpr double kRowHeight = 56;

QGuiApplication& application() {
  static int argc = 1;
  static char name[] = "render_frame_benchmark";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_SCALE_FACTOR", "3", 0);
  static QGuiApplication app(argc, argv);
  return app;
}

struct Screen {
  std::shared_ptr<UIWindow> window;
  std::vector<std::shared_ptr<UILabel>> titles;
  std::shared_ptr<UIView> spot;  // a small badge under the bar
};

// A header, rows of a title and a detail line on cards, and a blurred bar.
Screen makeScreen() {
  Screen screen;
  auto controller = std::make_shared<UIViewController>();
  UIView& root = *controller->view();
  root.setBackgroundColor(Color::white(0.95));
  auto header = std::make_shared<UILabel>(Rect(16, 50, 358, 40));
  header->setText("Conversations");
  header->setFont(Font::boldSystemFont(30));
  root.addSubview(header);
  for (int i = 0; i < kRows; ++i) {
    auto card = std::make_shared<UIView>(Rect(16, 100 + i * kRowHeight, 358, kRowHeight - 6));
    card->setBackgroundColor(Color::white());
    card->layer().cornerRadius = 12;
    auto title = std::make_shared<UILabel>(Rect(12, 6, 334, 22));
    title->setText("Question number " + std::to_string(i + 1) + " about the weather");
    auto detail = std::make_shared<UILabel>(Rect(12, 28, 334, 18));
    detail->setText("An answer that goes on for longer than the row can show, cut at its end");
    detail->setFont(Font::systemFont(13));
    detail->setTextColor(Color::white(0.45));
    card->addSubview(title);
    card->addSubview(detail);
    root.addSubview(card);
    screen.titles.push_back(title);
  }
  screen.spot = std::make_shared<UIView>(Rect(300, 790, 16, 16));
  screen.spot->setBackgroundColor(Color(0.9, 0.2, 0.2));
  root.addSubview(screen.spot);
  auto bar =
      std::make_shared<UIVisualEffectView>(UIBlurEffect{UIBlurEffect::Style::systemMaterial});
  bar->setFrame(Rect(0, 760, 390, 84));
  root.addSubview(bar);
  screen.window = std::make_shared<UIWindow>(Rect(0, 0, 390, 844));
  screen.window->setRootViewController(controller);
  screen.window->makeKeyAndVisible();
  return screen;
}

// The same picture's outline painted directly: background, cards, two
// texts per card.
void paintBare(QImage& image) {
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(3, 3);
  painter.fillRect(QRectF(0, 0, 390, 844), QColor(242, 242, 242));
  painter.setFont(QFont("sans", 22, QFont::Bold));
  painter.drawText(QPointF(16, 80), "Conversations");
  for (int i = 0; i < kRows; ++i) {
    const QRectF card(16, 100 + i * kRowHeight, 358, kRowHeight - 6);
    QPainterPath path;
    path.addRoundedRect(card, 12, 12);
    painter.fillPath(path, Qt::white);
    painter.setFont(QFont("sans", 13));
    painter.setPen(Qt::black);
    painter.drawText(card.adjusted(12, 6, -12, -28), "Question number about the weather");
    painter.setFont(QFont("sans", 10));
    painter.setPen(QColor(115, 115, 115));
    painter.drawText(card.adjusted(12, 28, -12, -4), "An answer that goes on for longer");
  }
  painter.fillRect(QRectF(0, 760, 390, 84), QColor(255, 255, 255, 140));
}

// Seconds one bare paint of the window's size takes, over a few repeats.
double bareSeconds(const QSize& pixels) {
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  paintBare(image);
  constexpr int kRepeats = 30;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRepeats; ++i) paintBare(image);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRepeats;
}

template <typename Change>
void runFrames(benchmark::State& state, const char* name, Change change) {
  application();
  Screen screen = makeScreen();
  WindowHost host(screen.window);
  host.show();
  host.drawPendingFrame();
  const double bare = bareSeconds(QSize(390 * 3, 844 * 3));
  std::size_t frames = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    change(screen, frames);
    benchmark::DoNotOptimize(host.drawPendingFrame());
    ++frames;
  }
  const double perFrame =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(frames);
  state.counters["bare_ms"] = bare * 1000;
  state.counters["frame_ms"] = perFrame * 1000;
  state.counters["x_bare"] = perFrame / bare;
  state.counters["redrawn_pt2"] = host.lastFrame().area.width() * host.lastFrame().area.height();
  if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR")) {
    host.saveScreenshot(std::filesystem::path(folder) / (std::string(name) + ".png"));
  }
}

void BM_WholeFrame(benchmark::State& state) {
  runFrames(state, "whole_frame",
            [](Screen& screen, std::size_t) { screen.window->setNeedsDisplay(); });
}
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMillisecond);

void BM_OneRowChanged(benchmark::State& state) {
  runFrames(state, "one_row_changed", [](Screen& screen, std::size_t frame) {
    screen.titles[5]->setText(frame % 2 == 0 ? "Edited title" : "Edited title again");
  });
}
BENCHMARK(BM_OneRowChanged)->Unit(benchmark::kMillisecond);

// A row under the blurred bar: the bar's band over it is drawn again.
void BM_RowUnderTheBarChanged(benchmark::State& state) {
  runFrames(state, "row_under_the_bar_changed", [](Screen& screen, std::size_t frame) {
    screen.titles[12]->setText(frame % 2 == 0 ? "Edited title" : "Edited title again");
  });
}
BENCHMARK(BM_RowUnderTheBarChanged)->Unit(benchmark::kMillisecond);

void BM_SpotUnderTheBarChanged(benchmark::State& state) {
  runFrames(state, "spot_under_the_bar_changed", [](Screen& screen, std::size_t frame) {
    screen.spot->setBackgroundColor(frame % 2 == 0 ? Color(0.2, 0.3, 0.9) : Color(0.9, 0.2, 0.2));
  });
}
BENCHMARK(BM_SpotUnderTheBarChanged)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tz
