// Zar7Adoz: the 7-segment pattern designer's window.
#pragma once
#include <QWidget>
#include <array>
#include <vector>

#include "utilities/core/language.h"
#include "utilities/core/sevenseg.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace ky::utilities {

// One digit with its point; a click on a segment switches it.
class SegmentDigit : public QWidget {
  Q_OBJECT
 public:
  explicit SegmentDigit(QWidget* parent = nullptr);
  // Bit n of mask lights segment n; the widget then repaints.
  void setMask(std::uint8_t mask);
  QSize sizeHint() const override;
  // The segment's rectangle in widget pixels; any index outside A to G gives the point's
  // rectangle.
  QRect segmentRect(int segment) const;

 signals:
  // Carries the index of the first segment whose rectangle holds the press.
  void segmentClicked(int segment);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  std::uint8_t m_mask = 0;
};

// Holds the symbols, the wiring and the current index; every edit ends in refresh, which redraws
// the list, the digit and the code.
class Zar7AdozForm : public QWidget {
  Q_OBJECT
 public:
  explicit Zar7AdozForm(Language language, QWidget* parent = nullptr);

  const std::vector<SegmentSymbol>& symbols() const { return m_symbols; }
  const SegmentWiring& wiring() const { return m_wiring; }
  void toggleSegment(int segment);
  QString code() const;

 private:
  void build();
  void connectAll();
  void refresh();
  void wiringChanged();
  void addSymbol();

  Language m_language;
  // Starts with the hexDigitSymbols set; addSymbol appends and nothing here removes, so m_current
  // stays a valid index.
  std::vector<SegmentSymbol> m_symbols = hexDigitSymbols();
  SegmentWiring m_wiring;
  int m_current = 0;

  SegmentDigit* m_digit = nullptr;
  QListWidget* m_list = nullptr;
  QRadioButton* m_cathode = nullptr;
  QRadioButton* m_anode = nullptr;
  // One spin box per segment, holding the port bit from 0 to 7 that the segment is wired to; build
  // fills them and lays them out.
  std::array<QSpinBox*, kSegmentCount> m_pins{};
  QComboBox* m_form = nullptr;
  QLineEdit* m_destination = nullptr;
  QLineEdit* m_index = nullptr;
  QLineEdit* m_symbolName = nullptr;
  QPushButton* m_add = nullptr;
  QPushButton* m_copy = nullptr;
  QPlainTextEdit* m_code = nullptr;
};

}  // namespace ky::utilities
