// The baseline of the cold-start benchmark: a bare Qt program that paints one
// frame of the app's snapshot size (a background, a bubble and a line of
// text) and saves it as PNG.

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bare_frame FILE\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  QImage image(1170, 2532, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(243, 245, 248));
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(220, 221, 224));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(48, 380, 640, 120), 60, 60);
    painter.setPen(Qt::black);
    QFont font("Inter");
    font.setPixelSize(48);
    painter.setFont(font);
    painter.drawText(QPointF(90, 455), "Hi! How can I help you?");
  }
  return image.save(argv[1], "PNG") ? 0 : 1;
}
