#include "socketpicture.h"

#include <QPainter>

namespace {

// Socket rectangles of the normal board: 18-pin (type 1), 28-pin parallel (type 2) and
// 40-pin (type 6); the smaller packages sit in the 18-pin socket or in the adapter (type 7).
struct SocketPlace {
  int type;
  QRect rect;
};
const SocketPlace kSockets[] = {
    {1, QRect(40, 40, 36, 90)}, {2, QRect(100, 40, 36, 140)}, {6, QRect(160, 40, 36, 200)}};

QRect chipRect(int type) {
  switch (type) {
    case 1: return QRect(44, 44, 28, 82);
    case 2: return QRect(104, 44, 28, 132);
    case 3: return QRect(164, 44, 28, 132);  // 28-pin part at the top of the 40-pin socket
    case 4: return QRect(44, 44, 28, 38);    // 8-pin part at the top of the 18-pin socket
    case 5: return QRect(44, 44, 28, 66);    // 14-pin part
    case 6: return QRect(164, 44, 28, 192);
    case 7: return QRect(220, 60, 30, 40);  // adapter for 6- and 20-pin parts
  }
  return {};
}

}  // namespace

SocketPicture::SocketPicture(QWidget* parent) : QWidget(parent) {
  setObjectName("SocketPicture");
  setMinimumSize(270, 260);
}

void SocketPicture::Display(int pictureType, bool variant, bool parallelPart) {
  m_type = pictureType;
  m_variant = variant;
  m_parallelPart = parallelPart;
  update();
}

void SocketPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (m_variant) drawVariantBoard(p);
  else drawNormalBoard(p);
  LedStatus(p);
}

void SocketPicture::drawNormalBoard(QPainter& p) {
  p.fillRect(rect().adjusted(4, 4, -4, -4), QColor(255, 255, 225));
  p.setPen(Qt::black);
  p.drawLine(20, 20, 20, height() - 20);
  p.drawLine(width() - 20, 20, width() - 20, height() - 20);
  for (int i = 0; i < 4; ++i) p.drawEllipse(QPoint(30 + i * 20, height() - 14), 5, 5);
  for (const SocketPlace& s : kSockets) {
    p.setBrush(Qt::NoBrush);
    p.drawRect(s.rect);
  }
  if (m_type == 0) return;
  QRect chip = chipRect(m_type);
  if (m_type == 7) {
    p.setBrush(Qt::blue);
    p.drawRect(chip);
  } else {
    p.setBrush(Qt::black);
    p.drawRect(chip);
  }
  p.setBrush(Qt::yellow);
  p.drawEllipse(QPoint(chip.center().x(), chip.top() - 8), 5, 5);
}

void SocketPicture::drawVariantBoard(QPainter& p) {
  p.fillRect(rect().adjusted(4, 4, -4, -4), QColor(230, 240, 255));
  p.setPen(QPen(m_parallelPart ? Qt::red : Qt::black, 3));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(rect().adjusted(10, 10, -10, -10), 8, 8);
  p.setPen(Qt::black);
  p.drawRect(QRect(100, 40, 36, 200));
  if (m_type == 0) return;
  p.setBrush(Qt::black);
  p.drawRect(QRect(104, 44, 28, chipRect(m_type).height()));
}

void SocketPicture::LedStatus(QPainter& p) {
  p.setPen(Qt::black);
  p.setBrush(QColor(Qt::green));
  p.drawEllipse(QPoint(width() - 50, 24), 6, 6);
  p.setBrush(QColor(Qt::red));
  p.drawEllipse(QPoint(width() - 30, 24), 6, 6);
}
