// The reference panels that lie over the editors: the character table, the 5x10 LCD font and
// the list of data sheets. Each has a close button and is hidden until its command shows it.
#pragma once
#include <QFrame>

class QLabel;
class QTableWidget;

namespace ky::tav {

// Panel3: a 17 x 17 grid, codes (row - 1) * 16 + (column - 1) drawn as Windows-1252 characters.
class CharTablePanel : public QFrame {
  Q_OBJECT
 public:
  explicit CharTablePanel(QWidget* parent);
  QTableWidget* grid() const { return m_grid; }
  QLabel* label() const { return m_label; }
  // "Hex: 41 <=> Dez: 65"
  static QString codeText(int code);

 private:
  QTableWidget* m_grid;
  QLabel* m_label;
};

// LCD10Panel: the characters 20h..7Fh as 5 x 10 dot matrices, as a display with a 5x10 font
// shows them.
class LcdFontPanel : public QFrame {
  Q_OBJECT
 public:
  explicit LcdFontPanel(QWidget* parent);
  static QImage fontPicture();
};

// Panel2: controllers and their documents from "PIC_LIT.LST".
class DocListPanel : public QFrame {
  Q_OBJECT
 public:
  DocListPanel(QWidget* parent, const QString& controllerHeading, const QString& documentHeading);
  QTableWidget* grid() const { return m_grid; }
  void setHeadings(const QString& controller, const QString& document);
  // One row per line, split at its first ","; a line without "," names a controller without a
  // document.
  void fill(const std::vector<std::string>& lines);

 signals:
  void documentChosen(const QString& controller, const QString& document);

 private:
  QTableWidget* m_grid;
};

}  // namespace ky::tav
