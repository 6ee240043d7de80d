// The baseline of the window benchmark: a bare Qt program that opens a
// 390 x 844 window titled "Bare", paints the picture of the bare frame (a
// background, a bubble and a line of text) and quits on SIGTERM.

#include <unistd.h>

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QSocketNotifier>
#include <csignal>

namespace {

int signalPipe[2];

void onTerminate(int) {
  const char byte = 1;
  (void)!write(signalPipe[1], &byte, 1);
}

class BareWindow : public QRasterWindow {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), height()), QColor(243, 245, 248));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(220, 221, 224));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(16, 127, 213, 40), 20, 20);
    painter.setPen(Qt::black);
    QFont font("Inter");
    font.setPixelSize(16);
    painter.setFont(font);
    painter.drawText(QPointF(30, 152), "Hi! How can I help you?");
  }
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (pipe(signalPipe) != 0) return 1;
  QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QGuiApplication::quit);
  std::signal(SIGTERM, onTerminate);
  BareWindow window;
  window.setTitle("Bare");
  window.resize(390, 844);
  window.show();
  return app.exec();
}
