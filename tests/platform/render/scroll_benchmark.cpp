// One scroll step of a chat-like screen in a real window at three pixels per
// point: a lazy list of rich-text rows (links, inline code, a few 40-line code
// blocks), for 100, 500 and 2,000 rows. A step is the layout and the drawing
// of the frame together. Printed against a bare QPainter paint of the same
// visible rows measured in the same run, and against the same step drawing
// the whole window again (as before the kept picture was shifted).
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "benchmark_timing.h"
#include "dispatch/main_queue.h"
#include "render/detail/canvas.h"
#include "render/window_host.h"
#include "swiftui/hosting_controller.h"
#include "swiftui/view.h"
#include "uikit/window.h"

namespace tz {
namespace {

using testing::median;
using testing::millis;

using namespace tz::ui;

constexpr int kScale = 3;
constexpr double kStep = 40;

// Every 25th row from row 7 (7, 32, 57, …) is a 40-line code block.
bool isCodeBlock(int i) { return i % 25 == 7; }

// The text depends only on the row index, so the bare paint draws the same words as the list.
std::string plainText(int i) {
  if (isCodeBlock(i)) {
    std::string block;
    for (int line = 0; line < 40; ++line) {
      block += "let value" + std::to_string(line) + " = compute(" + std::to_string(line) + ")\n";
    }
    return block;
  }
  // Of the rows that are not code, those divisible by 3 (0, 3, 6, …) are long and wrap; the others
  // are short.
  if (i % 3 == 0) {
    return "A longer answer that wraps over a few lines of the bubble, with a link to the "
           "documentation and some inline code such as parse(text) for message " +
           std::to_string(i) + ".";
  }
  return "Short message " + std::to_string(i) + " with a link";
}

AttributedString richText(int i) {
  TextAttributes body;
  body.font = Font::systemFont(16);
  if (isCodeBlock(i)) {
    body.font = Font::monospacedSystemFont(13);
    return AttributedString(plainText(i), body);
  }
  AttributedString text(plainText(i), body);
  const std::string& s = text.string();
  // Only the first "link" becomes a link; 4 is its length, as 11 below is the length of
  // "parse(text)".
  if (auto at = s.find("link"); at != std::string::npos) {
    TextAttributes link = body;
    link.link = "https://example.com/" + std::to_string(i);
    link.foregroundColor = Color::fromRGB(0x0A84FF);
    link.underline = true;
    text.setAttributes(link, at, 4);
  }
  if (auto at = s.find("parse(text)"); at != std::string::npos) {
    TextAttributes code = body;
    code.font = Font::monospacedSystemFont(14);
    code.backgroundColor = Color::white(0.85);
    text.setAttributes(code, at, 11);
  }
  return text;
}

View chatScreen(int count) {
  View rows = ForEach(count, [](int i) {
    // Odd rows are "mine": a blue bubble pushed right by a leading Spacer; even rows sit on the
    // left.
    const bool mine = i % 2 == 1;
    View bubble =
        Text(richText(i))
            .padding(12)
            .background(
                RoundedRectangle(16).fill(mine ? Color::fromRGB(0xDCEBFF) : Color::white(0.93)))
            .frame(FlexibleFrame{.maxWidth = 330,
                                 .alignment = mine ? Alignment::trailing() : Alignment::leading()});
    // Padding of 4 above and below puts 8 points between bubbles, which the bare paint copies with
    // its start at 4 and its step of 8.
    return HStack(0,
                  mine ? std::vector<View>{Spacer(), bubble} : std::vector<View>{bubble, Spacer()})
        .padding(EdgeInsets{4, 12, 4, 12});
  });
  // The lazy stack builds only the rows in view, which keeps the 2,000-row case comparable to the
  // 100-row one.
  return ScrollView(LazyVStack(HorizontalAlignment::leading, 0, {rows}))
      .background(View(Color::white()));
}

struct Figures {
  double shifted = 0;  // a scroll step as the window host draws it
  double redrawn = 0;  // the same step drawing the whole window again
  double bare = 0;     // QPainter painting the visible rows directly
  // Median fraction of the window's area drawn per shifted step.
  double drawnShare = 0;
  // Taken from the visible window and printed in the heading; it stays 0 if no window is visible.
  double pixelRatio = 0;
};

// The visible rows painted straight onto a picture of the window's size.
double bareMillis(int first) {
  // The whole window at kScale: 1170 × 2532 pixels.
  QImage image(390 * kScale, 844 * kScale, QImage::Format_ARGB32_Premultiplied);
  auto paint = [&] {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(kScale, kScale);
    painter.fillRect(QRectF(0, 0, 390, 844), Qt::white);
    // Fonts are made inside the timed lambda, so each run pays for their setup too.
    QFont font("sans");
    font.setPixelSize(16);
    QFont code("monospace");
    code.setPixelSize(13);
    double y = 4;
    // Rows are painted until one would start below the window's 844-point height.
    for (int i = first; y < 844; ++i) {
      const QString text = QString::fromStdString(plainText(i));
      painter.setFont(isCodeBlock(i) ? code : font);
      // The wrap width is 306, the 330-point bubble limit less 12 points of padding on each side.
      const QRectF bounds = painter.boundingRect(QRectF(0, 0, 306, 10000), Qt::TextWordWrap, text);
      // Mine bubbles end at 378, which is 390 less the 12-point right margin.
      const QRectF bubble((i % 2 == 1) ? 378 - bounds.width() - 24 : 12, y, bounds.width() + 24,
                          bounds.height() + 24);
      QPainterPath path;
      path.addRoundedRect(bubble, 16, 16);
      painter.fillPath(path, (i % 2 == 1) ? QColor(0xDC, 0xEB, 0xFF) : QColor(237, 237, 237));
      painter.setPen(Qt::black);
      painter.drawText(bubble.adjusted(12, 12, -12, -12), Qt::TextWordWrap, text);
      y += bubble.height() + 8;
    }
  };
  // An untimed first paint, so one-time costs of the first paint are kept out of the median.
  paint();
  std::vector<double> runs;
  for (int run = 0; run < 15; ++run) runs.push_back(millis(paint));
  return median(runs);
}

Figures measure(int count) {
  auto controller = std::make_shared<UIHostingController>(chatScreen(count));
  auto window = std::make_shared<UIWindow>(Rect(0, 0, 390, 844));
  window->setRootViewController(controller);
  window->makeKeyAndVisible();
  WindowHost host(window, {"scroll benchmark", {390, 844}});
  host.show();
  // Pending main-queue work runs before the first frame, so timed steps start from a settled
  // window.
  MainQueue::shared().runUntilIdle();
  host.drawPendingFrame();

  Figures figures;
  for (QWindow* shown : QGuiApplication::topLevelWindows()) {
    if (shown->isVisible()) figures.pixelRatio = shown->devicePixelRatio();
  }
  // One step: a wheel event at the window's centre, the queue run to idle, and the frame drawn,
  // all timed together as layout plus drawing.
  auto step = [&](double dy, bool redrawAll) {
    return millis([&] {
      window->sendScrollWheel({{195, 400}, 0, dy, 0, true});
      MainQueue::shared().runUntilIdle();
      // Marking the whole window forces a full redraw, which gives the comparison figure.
      if (redrawAll) window->setNeedsDisplay();
      host.drawPendingFrame();
    });
  };
  // Down into the list, then back up; the rows stay cached by identity.
  std::vector<double> shifted, redrawn, shares;
  for (int i = 0; i < 40; ++i) {
    shifted.push_back(step(kStep, false));
    // The drawn area over the window's 329,160 square points; 32,916 drawn gives 10%.
    shares.push_back(host.lastFrame().drawnArea / (390.0 * 844));
  }
  // Scrolling back up by the same 40 steps covers the same rows, so both figures draw the same
  // content.
  for (int i = 0; i < 40; ++i) redrawn.push_back(step(-kStep, true));
  figures.shifted = median(shifted);
  figures.redrawn = median(redrawn);
  figures.drawnShare = median(shares);
  // The baseline always paints from row 3, whatever position the list was scrolled to.
  figures.bare = bareMillis(3);
  host.close();
  return figures;
}

// The backdrop of a blurred bar (390 x 84 points at 3x, radius 20 points):
// the reduced blur against the full-size one, in milliseconds.
std::pair<double, double> backdropBlurMillis() {
  // A varied synthetic pattern, 1170 × 252 pixels, so the blur has real work to do.
  QImage source(390 * kScale, 84 * kScale, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < source.height(); ++y) {
    for (int x = 0; x < source.width(); ++x) {
      source.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    }
  }
  const double radius = 20 * kScale;
  std::vector<double> reduced, full;
  for (int run = 0; run < 15; ++run) {
    // Fresh copies for every run, so each blur starts from the same unblurred source.
    QImage a = source.copy(), b = source.copy();
    reduced.push_back(millis([&] { render_support::backdropBlur(a, radius); }));
    full.push_back(millis([&] { render_support::blur(b, radius); }));
  }
  return {median(reduced), median(full)};
}

}  // namespace
}  // namespace tz

int main(int argc, char** argv) {
  // The offscreen platform is only a default, since overwrite 0 keeps a value already set; the
  // scale factor is forced to 3 to match kScale. Both must be set before the application object
  // reads them.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_SCALE_FACTOR", "3", 1);
  QGuiApplication app(argc, argv);
  const std::vector<int> counts{100, 500, 2000};
  std::vector<tz::Figures> figures;
  for (int count : counts) figures.push_back(tz::measure(count));
  std::printf("scroll step (layout + draw), 390 x 844 at %gx, %g points, milliseconds (median)\n",
              figures.front().pixelRatio, tz::kStep);
  std::printf("%-34s %10s %10s %10s\n", "", "100 rows", "500 rows", "2000 rows");
  // Prints the name padded to 34 columns, then one formatted value per row count.
  const auto row = [&](const char* name, auto value, const char* format) {
    std::printf("%-34s", name);
    for (const auto& f : figures) std::printf(format, value(f));
    std::printf("\n");
  };
  row(
      "scroll step, picture shifted", [](const tz::Figures& f) { return f.shifted; }, " %10.3f");
  row(
      "scroll step, whole window drawn", [](const tz::Figures& f) { return f.redrawn; }, " %10.3f");
  row(
      "bare QPainter paint (baseline)", [](const tz::Figures& f) { return f.bare; }, " %10.3f");
  // A ratio above 1 means the window host's step took longer than the bare paint.
  row(
      "shifted / bare", [](const tz::Figures& f) { return f.shifted / f.bare; }, " %9.2fx");
  row(
      "whole window / bare", [](const tz::Figures& f) { return f.redrawn / f.bare; }, " %9.2fx");
  row(
      "share of the window drawn", [](const tz::Figures& f) { return f.drawnShare * 100; },
      " %9.1f%%");
  const auto [reduced, full] = tz::backdropBlurMillis();
  std::printf(
      "\nbackdrop blur of a 390 x 84 bar at 3x, radius 20 points: %.3f ms, full-size "
      "blur %.3f ms (%.1fx faster)\n",
      reduced, full, full / reduced);
  return 0;
}
