// The programmer board as the user sees it: sockets, LEDs and where the chip goes for the
// selected device's package (picture types 1..7), in the normal or the 's' board variant.
#pragma once
#include <QWidget>

class SocketPicture : public QWidget {
  Q_OBJECT
 public:
  explicit SocketPicture(QWidget* parent = nullptr);
  // Display: picture type 0 shows the board without a chip.
  void Display(int pictureType, bool variant, bool parallelPart);
  int pictureType() const { return m_type; }
  bool variant() const { return m_variant; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void drawNormalBoard(class QPainter& p);
  void drawVariantBoard(class QPainter& p);
  void LedStatus(class QPainter& p);

  int m_type = 0;
  bool m_variant = false;
  bool m_parallelPart = false;
};
