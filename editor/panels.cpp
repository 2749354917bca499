/*
 * Builds the three hidden reference panels that lie over the editors and fills in their texts.
 * Each panel gets a raised frame and a close button that only hides it, so showing it again keeps
 * its contents. The constructors first call setTexts with default-constructed EditorTexts, and
 * setTexts may be called again to switch the language. The character table redraws its codes
 * through setCharSet, the LCD panel paints its picture once, and the document list is filled by
 * fill and reports a double-clicked row through documentChosen.
 */
#include "editor/panels.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "common/textfile.h"
#include "editor/core/texts.h"

namespace ky::tav {

namespace {

// The button hides its panel rather than deleting it; its caption is set later by the panel's
// setTexts.
QPushButton* closeButton(QFrame* panel, const char* name) {
  auto* b = new QPushButton(panel);
  b->setObjectName(name);
  QObject::connect(b, &QPushButton::clicked, panel, &QWidget::hide);
  return b;
}

// Every panel starts hidden; the filled background keeps the editor below from showing through.
void framePanel(QFrame* panel, const char* name) {
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Raised);
  panel->setAutoFillBackground(true);
  panel->hide();
}

// Control characters of the chosen set are shown as empty cells, so only printable glyphs appear
// in the grid.
QString shownChar(int code, CharSet set) {
  const QChar c = charOf(static_cast<unsigned char>(code), set);
  return c.category() == QChar::Other_Control ? QString() : QString(c);
}

}  // namespace

CharTablePanel::CharTablePanel(QWidget* parent) : QFrame(parent) {
  framePanel(this, "Panel3");
  auto* layout = new QVBoxLayout(this);
  // Row 0 and column 0 hold the headings, the other 16 x 16 cells the codes.
  m_grid = new QTableWidget(17, 17, this);
  m_grid->setObjectName("Asciitable");
  m_grid->horizontalHeader()->hide();
  m_grid->verticalHeader()->hide();
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  const char* hex = "0123456789ABCDEF";
  m_grid->setItem(0, 0, new QTableWidgetItem("Hex"));
  for (int i = 1; i <= 16; ++i) {
    // Row headings name the high digit ("4x"), column headings the low one ("x1"), so row 5,
    // column 2 holds code 41h.
    m_grid->setItem(i, 0, new QTableWidgetItem(QString(hex[i - 1]) + "x"));
    m_grid->setItem(0, i, new QTableWidgetItem("x" + QString(hex[i - 1])));
  }
  // Every code cell gets an item here because setCharSet only sets the text of existing items.
  for (int r = 1; r <= 16; ++r)
    for (int c = 1; c <= 16; ++c) m_grid->setItem(r, c, new QTableWidgetItem);
  setCharSet(CharSet::Ansi);
  for (int i = 0; i < 17; ++i) {
    m_grid->setColumnWidth(i, i == 0 ? 34 : 26);
    m_grid->setRowHeight(i, 20);
  }
  m_label = new QLabel(this);
  m_label->setObjectName("AsciiLabel");
  layout->addWidget(m_grid, 1);
  layout->addWidget(m_label);
  layout->addWidget(m_close = closeButton(this, "Button3"));
  setTexts(EditorTexts());
  // Heading cells are ignored; row 5, column 2 gives (5 - 1) * 16 + (2 - 1) = 65.
  connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int r, int c) {
    if (r >= 1 && c >= 1) m_label->setText(codeText((r - 1) * 16 + (c - 1)));
  });
  resize(520, 470);
}

void CharTablePanel::setCharSet(CharSet set) {
  for (int r = 1; r <= 16; ++r)
    for (int c = 1; c <= 16; ++c) m_grid->item(r, c)->setText(shownChar((r - 1) * 16 + (c - 1), set));
}

void CharTablePanel::setTexts(const EditorTexts& texts) {
  m_close->setText(QString::fromStdString(texts.dialog("Panel3", "Schließen")));
  m_decimal = QString::fromStdString(texts.dialog("Panel3", "Dez"));
}

// The code is written as two upper-case hex digits, padded with zero, so 10 gives "Hex: 0A <=>
// Dez: 10"; m_decimal carries the translated word for the second part.
QString CharTablePanel::codeText(int code) const {
  return QString("Hex: %1 <=> %2: %3")
      .arg(QString("%1").arg(code, 2, 16, QChar('0')).toUpper(), m_decimal)
      .arg(code);
}

LcdFontPanel::LcdFontPanel(QWidget* parent) : QFrame(parent) {
  framePanel(this, "LCD10Panel");
  auto* layout = new QVBoxLayout(this);
  auto* picture = new QLabel(this);
  picture->setObjectName("LCD10Image");
  picture->setPixmap(QPixmap::fromImage(fontPicture()));
  layout->addWidget(picture);
  layout->addWidget(m_close = closeButton(this, "Button4"));
  setTexts(EditorTexts());
  adjustSize();
}

void LcdFontPanel::setTexts(const EditorTexts& texts) {
  m_close->setText(QString::fromStdString(texts.dialog("LCD10Panel", "Schließen")));
}

// Each character is drawn small in a 5-pixel-wide cell and read back dot by dot, so the picture
// shows what a 5 x 10 matrix can show of the letter.
QImage LcdFontPanel::fontPicture() {
  // Each character takes 5 * (3 + 1) + 6 = 26 by 10 * (3 + 1) + 6 = 46 pixels; the 96 codes
  // 20h..7Fh fill 16 columns and 6 rows, so the picture is 16 * 26 + 8 = 424 by 6 * 46 + 8 = 284
  // pixels.
  constexpr int kDot = 3, kGap = 1, kCols = 16, kRows = 6, kCellW = 5, kCellH = 10;
  constexpr int kCharW = kCellW * (kDot + kGap) + 6, kCharH = kCellH * (kDot + kGap) + 6;
  QImage picture(kCols * kCharW + 8, kRows * kCharH + 8, QImage::Format_RGB32);
  picture.fill(QColor(90, 130, 40));
  QPainter out(&picture);
  QFont f("DejaVu Sans Mono");
  f.setPixelSize(9);
  f.setStyleStrategy(QFont::NoAntialias);
  for (int code = 0x20; code < 0x80; ++code) {
    QImage cell(kCellW, kCellH, QImage::Format_RGB32);
    cell.fill(Qt::white);
    QPainter p(&cell);
    p.setFont(f);
    p.setPen(Qt::black);
    // The glyph is drawn unantialiased into the top 8 of the cell's 10 rows.
    p.drawText(QRect(0, 0, kCellW, 8), Qt::AlignCenter, QString(QChar(code)));
    p.end();
    // Code 41h is index 33, so column 1 and row 2, and its dots start at x = 4 + 26 + 3 = 33 and y
    // = 4 + 92 + 3 = 99.
    const int gx = 4 + ((code - 0x20) % kCols) * kCharW + 3;
    const int gy = 4 + ((code - 0x20) / kCols) * kCharH + 3;
    for (int y = 0; y < kCellH; ++y)
      for (int x = 0; x < kCellW; ++x) {
        // A cell pixel darker than mid grey becomes a lit dot; every other pixel is drawn as an
        // unlit dot in the lighter green.
        const bool on = qGray(cell.pixel(x, y)) < 128;
        out.fillRect(gx + x * (kDot + kGap), gy + y * (kDot + kGap), kDot, kDot,
                     on ? QColor(20, 30, 10) : QColor(110, 155, 55));
      }
  }
  return picture;
}

DocListPanel::DocListPanel(QWidget* parent) : QFrame(parent) {
  framePanel(this, "Panel2");
  auto* layout = new QVBoxLayout(this);
  m_grid = new QTableWidget(0, 2, this);
  m_grid->setObjectName("StringGrid1");
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(m_grid, 1);
  layout->addWidget(m_close = closeButton(this, "Button2"));
  setTexts(EditorTexts());
  connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    // A cell without an item yields an empty string, so the signal always carries two texts.
    auto text = [this, row](int c) {
      return m_grid->item(row, c) ? m_grid->item(row, c)->text() : QString();
    };
    emit documentChosen(text(0), text(1));
  });
  resize(480, 360);
}

void DocListPanel::setTexts(const EditorTexts& texts) {
  m_grid->setHorizontalHeaderLabels({QString::fromStdString(texts.message(kMsgPicController)),
                                     QString::fromStdString(texts.message(kMsgDocument))});
  m_close->setText(QString::fromStdString(texts.dialog("Panel2", "Abbruch")));
}

int DocListPanel::fill(const std::vector<std::string>& lines) {
  // Earlier rows are dropped first, so each call shows only the given lines.
  m_grid->setRowCount(0);
  int skipped = 0;
  for (const std::string& line : lines) {
    // Blank or whitespace-only lines are passed over without counting as skipped.
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    const size_t comma = line.find(',');
    if (comma == std::string::npos) {
      ++skipped;
      continue;
    }
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    // Both halves are converted from CP1252 and trimmed: "16F84 , doc.pdf" gives "16F84" and
    // "doc.pdf"; only the first comma splits, so later commas stay in the document part.
    QString controller = QString::fromStdString(cp1252ToUtf8(line.substr(0, comma))).trimmed();
    QString document = QString::fromStdString(cp1252ToUtf8(line.substr(comma + 1))).trimmed();
    m_grid->setItem(row, 0, new QTableWidgetItem(controller));
    m_grid->setItem(row, 1, new QTableWidgetItem(document));
  }
  return skipped;
}

}  // namespace ky::tav
