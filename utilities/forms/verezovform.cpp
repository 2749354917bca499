/*
 * The LCD character designer: GlyphGrid paints one character of a GlyphDesign it only points to
 * and reports clicked dots, while VerEzovForm owns the design and the index of the character being
 * edited. Every edit (a dot, the font, the count, the chosen character, Clear or a loaded file)
 * changes m_design and then calls refresh. refresh clamps the count and index and redraws the
 * grid, the byte rows and the BASIC lines. Save and Open go through designText and parseDesign.
 */
#include "utilities/forms/verezovform.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "common/textfile.h"
#include "utilities/forms/text.h"

namespace ky::utilities {

namespace {
// Each dot takes kDotSize plus kDotGap, 31 pixels, and the grid adds one more gap at its far edge.
constexpr int kDotSize = 28;
constexpr int kDotGap = 3;
const QColor kDotOn(20, 40, 20);
const QColor kDotOff(150, 190, 90);
const QColor kPanel(120, 170, 60);
}  // namespace

GlyphGrid::GlyphGrid(QWidget* parent) : QWidget(parent) {
  setObjectName("GlyphGrid");
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Only the pointer is kept, so the design must outlive the grid; the fixed size is set again
// because the row count follows the design's font.
void GlyphGrid::showGlyph(const GlyphDesign* design, int glyph) {
  m_design = design;
  m_glyph = glyph;
  setFixedSize(sizeHint());
  update();
}

QSize GlyphGrid::sizeHint() const {
  // Without a design it sizes for 10 rows: 10 * 31 + 3 = 313 pixels high.
  int rows = m_design ? glyphRows(m_design->font) : 10;
  return {kGlyphColumns * (kDotSize + kDotGap) + kDotGap, rows * (kDotSize + kDotGap) + kDotGap};
}

QRect GlyphGrid::dotRect(int row, int column) const {
  // Row 0, column 1 gives x = 3 + 31 = 34, y = 3, a 28 by 28 square; the gaps between squares
  // belong to no dot.
  return {kDotGap + column * (kDotSize + kDotGap), kDotGap + row * (kDotSize + kDotGap), kDotSize, kDotSize};
}

bool GlyphGrid::dotAt(QPoint p, int& row, int& column) const {
  // row and column are the loop counters themselves, so on a hit they already name the dot; a
  // point in a gap or past the grid returns false.
  if (!m_design) return false;
  for (row = 0; row < glyphRows(m_design->font); ++row)
    for (column = 0; column < kGlyphColumns; ++column)
      if (dotRect(row, column).contains(p)) return true;
  return false;
}

void GlyphGrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The panel is filled first so an empty grid still shows the module's background.
  p.fillRect(rect(), kPanel);
  if (!m_design) return;
  for (int r = 0; r < glyphRows(m_design->font); ++r)
    for (int c = 0; c < kGlyphColumns; ++c)
      p.fillRect(dotRect(r, c), m_design->dot(m_glyph, r, c) ? kDotOn : kDotOff);
}

void GlyphGrid::mousePressEvent(QMouseEvent* e) {
  int row = 0, column = 0;
  // A press in a gap emits nothing.
  if (dotAt(e->position().toPoint(), row, column)) emit dotClicked(row, column);
}

VerEzovForm::VerEzovForm(Language language, QString outputFile, QWidget* parent)
    : QWidget(parent), m_language(language), m_outputFile(std::move(outputFile)) {
  setObjectName("VerEzov");
  // build must come before connectAll and refresh, which use the widgets it creates.
  build();
  connectAll();
  refresh();
}

void VerEzovForm::build() {
  auto say = [this](Text t) { return utilities::say(m_language, t); };
  setWindowTitle(say({"VerEzov - LCD character designer", "VerEzov - LCD-Zeichen-Designer"}));
  m_grid = new GlyphGrid(this);
  m_font = new QComboBox(this);
  m_font->setObjectName("FontBox");
  m_font->addItems({"5x8", "5x10"});
  m_count = new QSpinBox(this);
  m_count->setObjectName("CountBox");
  // This range is only a start; refresh resets it to the font's glyphCount.
  m_count->setRange(1, kCgramSlots);
  m_character = new QSpinBox(this);
  m_character->setObjectName("CharacterBox");
  m_character->setRange(0, kCgramSlots - 1);
  m_bytes = new QPlainTextEdit(this);
  m_bytes->setObjectName("BytesView");
  m_bytes->setReadOnly(true);
  m_code = new QPlainTextEdit(this);
  m_code->setObjectName("CodeView");
  m_code->setReadOnly(true);
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  m_bytes->setFont(fixed);
  m_code->setFont(fixed);
  m_bytes->setFixedWidth(170);
  auto button = [this, &say](const char* name, Text t) {
    auto* b = new QPushButton(say(t), this);
    b->setObjectName(name);
    return b;
  };
  m_clear = button("ClearButton", {"Clear", "Löschen"});
  m_copy = button("CopyButton", {"Copy", "Kopieren"});
  m_save = button("SaveButton", {"Save...", "Speichern..."});
  m_load = button("LoadButton", {"Open...", "Öffnen..."});
  m_insert = button("InsertButton", {"Insert into editor", "In den Editor einfügen"});
  m_insert->setVisible(!m_outputFile.isEmpty());

  auto* settings = new QFormLayout;
  settings->addRow(say({"Font", "Schrift"}), m_font);
  settings->addRow(say({"Characters", "Zeichen"}), m_count);
  settings->addRow(say({"Edit character", "Zeichen bearbeiten"}), m_character);
  auto* left = new QVBoxLayout;
  left->addLayout(settings);
  left->addWidget(m_grid, 0, Qt::AlignHCenter);
  left->addWidget(m_clear);
  left->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addWidget(m_bytes);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {m_load, m_save, m_copy, m_insert}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(new QLabel(say({"BASIC lines", "BASIC-Zeilen"}), this));
  layout->addWidget(m_code);
  layout->addLayout(buttons);
  resize(560, 620);
}

void VerEzovForm::connectAll() {
  connect(m_grid, &GlyphGrid::dotClicked, this, &VerEzovForm::toggleDot);
  connect(m_font, &QComboBox::currentIndexChanged, this, &VerEzovForm::fontChosen);
  connect(m_count, &QSpinBox::valueChanged, this, &VerEzovForm::countChosen);
  // The chosen character becomes current and refresh redraws it.
  connect(m_character, &QSpinBox::valueChanged, this, [this](int c) {
    m_current = c;
    refresh();
  });
  connect(m_clear, &QPushButton::clicked, this, &VerEzovForm::clearCharacter);
  connect(m_copy, &QPushButton::clicked, this, &VerEzovForm::copyCode);
  connect(m_save, &QPushButton::clicked, this, &VerEzovForm::saveClicked);
  connect(m_load, &QPushButton::clicked, this, &VerEzovForm::loadClicked);
  connect(m_insert, &QPushButton::clicked, this, &VerEzovForm::insertClicked);
}

void VerEzovForm::toggleDot(int row, int column) {
  // Reads the dot and writes its opposite, so each click flips it.
  m_design.setDot(m_current, row, column, !m_design.dot(m_current, row, column));
  refresh();
}

// The spin boxes follow the design, so that a loaded file and a changed font show right.
void VerEzovForm::refresh() {
  const int count = glyphCount(m_design.font);
  // A smaller font capacity shrinks the count and the index follows: with four characters in 5x10
  // as the help text states, used 8 becomes 4 and current 6 becomes 3.
  m_design.used = std::min(m_design.used, count);
  m_current = std::min(m_current, m_design.used - 1);
  // The setters below would otherwise emit and call fontChosen, countChosen or the character
  // lambda, each of which calls refresh again.
  const QSignalBlocker b1(m_font), b2(m_count), b3(m_character);
  m_font->setCurrentIndex(m_design.font == GlyphFont::Dots5x10 ? 1 : 0);
  // The range is set before the value, since a spin box clamps a value to its current range.
  m_count->setRange(1, count);
  m_count->setValue(m_design.used);
  m_character->setRange(0, m_design.used - 1);
  m_character->setValue(m_current);
  m_grid->showGlyph(&m_design, m_current);
  QStringList rows;
  for (int r = 0; r < glyphRows(m_design.font); ++r) {
    std::uint8_t row = m_design.glyphs[m_current][r];
    // Row index 0 prints as ' 1: ', the number right-aligned in two places, then the hex and
    // binary forms of the row byte.
    rows << QString("%1: %2h  %3")
                .arg(r + 1, 2)
                .arg(QString::fromStdString(hexRow(row)), QString::fromStdString(binaryRow(row)));
  }
  m_bytes->setPlainText(rows.join('\n'));
  m_code->setPlainText(code());
}

void VerEzovForm::fontChosen(int index) {
  // Index 1 is '5x10' in the combo box order from build; any other index means 5x8.
  m_design.font = index == 1 ? GlyphFont::Dots5x10 : GlyphFont::Dots5x8;
  refresh();
}

void VerEzovForm::countChosen(int count) {
  // refresh clamps m_current if the new count leaves it past the end.
  m_design.used = count;
  refresh();
}

void VerEzovForm::clearCharacter() {
  // Only the current character's rows are reset; the other characters and the count stay.
  m_design.glyphs[m_current] = {};
  refresh();
}

QString VerEzovForm::code() const { return joinedLines(basicLines(m_design)); }

void VerEzovForm::copyCode() { QApplication::clipboard()->setText(code()); }

bool VerEzovForm::saveTo(const QString& path, QString* reason) {
  std::string why;
  // reason is written only on failure and only when a pointer is given.
  if (writeFileWhole(path.toStdString(), designText(m_design), &why)) return true;
  if (reason) *reason = QString::fromStdString(why);
  return false;
}

bool VerEzovForm::loadFrom(const QString& path, QString* reason) {
  auto bytes = readBytes(path.toStdString());
  // This text stays when readBytes yields nothing; parseDesign may replace it with its own reason.
  std::string why = "cannot read the file";
  auto design = bytes ? parseDesign(*bytes, &why) : std::nullopt;
  // On failure m_design keeps its previous contents.
  if (!design) {
    if (reason) *reason = QString::fromStdString(why);
    return false;
  }
  m_design = *design;
  // A loaded design starts editing at its first character.
  m_current = 0;
  refresh();
  return true;
}

void VerEzovForm::saveClicked() {
  const QString path = QFileDialog::getSaveFileName(this, {}, {}, "VerEzov (*.lcd)");
  QString reason;
  // An empty path means the dialog was cancelled, so nothing is saved and no warning shows.
  if (!path.isEmpty() && !saveTo(path, &reason)) QMessageBox::warning(this, windowTitle(), reason);
}

void VerEzovForm::loadClicked() {
  const QString path = QFileDialog::getOpenFileName(this, {}, {}, "VerEzov (*.lcd)");
  QString reason;
  // The warning names the path as well as the reason.
  if (!path.isEmpty() && !loadFrom(path, &reason))
    QMessageBox::warning(this, windowTitle(), path + ": " + reason);
}

// The editor that started us reads this file when we end and inserts it at its caret.
void VerEzovForm::insertClicked() {
  std::string why;
  // On a failed write the window stays open with the design as it was.
  if (!writeLines(m_outputFile.toStdString(), basicLines(m_design), &why)) {
    QMessageBox::warning(this, windowTitle(), QString::fromStdString(why));
    return;
  }
  close();
}

}  // namespace ky::utilities
