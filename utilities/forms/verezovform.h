// VerEzov: the LCD character designer's window.
#pragma once
#include <QWidget>

#include "utilities/core/language.h"
#include "utilities/core/lcdglyph.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace ky::utilities {

// The dots of one character to click, drawn as the module shows them.
class GlyphGrid : public QWidget {
  Q_OBJECT
 public:
  explicit GlyphGrid(QWidget* parent = nullptr);
  void showGlyph(const GlyphDesign* design, int glyph);
  QSize sizeHint() const override;
  // The dot under a point of the widget; false outside the grid.
  bool dotAt(QPoint p, int& row, int& column) const;
  QRect dotRect(int row, int column) const;

 signals:
  void dotClicked(int row, int column);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  const GlyphDesign* m_design = nullptr;
  int m_glyph = 0;
};

class VerEzovForm : public QWidget {
  Q_OBJECT
 public:
  // `outputFile`: where "Insert" writes the lines for the editor; empty hides that button.
  explicit VerEzovForm(Language language, QString outputFile = {}, QWidget* parent = nullptr);

  const GlyphDesign& design() const { return m_design; }
  void toggleDot(int row, int column);
  bool saveTo(const QString& path, QString* reason = nullptr);
  bool loadFrom(const QString& path, QString* reason = nullptr);
  QString code() const;

 private:
  void build();
  void connectAll();
  void refresh();
  void fontChosen(int index);
  void countChosen(int count);
  void clearCharacter();
  void copyCode();
  void saveClicked();
  void loadClicked();
  void insertClicked();

  Language m_language;
  QString m_outputFile;
  GlyphDesign m_design;
  int m_current = 0;

  GlyphGrid* m_grid = nullptr;
  QComboBox* m_font = nullptr;
  QSpinBox* m_count = nullptr;
  QSpinBox* m_character = nullptr;
  QPlainTextEdit* m_bytes = nullptr;
  QPlainTextEdit* m_code = nullptr;
  QPushButton* m_clear = nullptr;
  QPushButton* m_copy = nullptr;
  QPushButton* m_save = nullptr;
  QPushButton* m_load = nullptr;
  QPushButton* m_insert = nullptr;
};

}  // namespace ky::utilities
