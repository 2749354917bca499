// The reference panels that lie over the editors: the character table, the 5x10 LCD font and
// the list of data sheets. Each has a close button and is hidden until its command shows it.
#pragma once
#include <QFrame>

#include "editor/charset.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace ky::tav {

class EditorTexts;

// Panel3: a 17 x 17 grid, codes (row - 1) * 16 + (column - 1) drawn in the current tab's
// character set.
class CharTablePanel : public QFrame {
  Q_OBJECT
 public:
  explicit CharTablePanel(QWidget* parent);
  QTableWidget* grid() const { return m_grid; }
  QLabel* label() const { return m_label; }
  void setCharSet(CharSet set);
  void setTexts(const EditorTexts& texts);
  // "Hex: 41 <=> Dez: 65"
  QString codeText(int code) const;

 private:
  QTableWidget* m_grid;
  QLabel* m_label;
  QPushButton* m_close;
  QString m_decimal = "Dez";
};

// LCD10Panel: the characters 20h..7Fh as 5 x 10 dot matrices, as a display with a 5x10 font
// shows them.
class LcdFontPanel : public QFrame {
  Q_OBJECT
 public:
  explicit LcdFontPanel(QWidget* parent);
  void setTexts(const EditorTexts& texts);
  static QImage fontPicture();

 private:
  QPushButton* m_close;
};

// Panel2: controllers and their documents from "PIC_LIT.LST".
class DocListPanel : public QFrame {
  Q_OBJECT
 public:
  explicit DocListPanel(QWidget* parent);
  QTableWidget* grid() const { return m_grid; }
  // Headings (messages 6 and 7) and the button.
  void setTexts(const EditorTexts& texts);
  // One row per line, split at its first ","; a line without "," names a controller without a
  // document.
  // Returns how many lines were skipped for naming no document (no ",").
  int fill(const std::vector<std::string>& lines);

 signals:
  void documentChosen(const QString& controller, const QString& document);

 private:
  QTableWidget* m_grid;
  QPushButton* m_close;
};

}  // namespace ky::tav
