/*
 * The 7-segment designer: SegmentDigit paints the segments from a bitmask, bit n lighting segment
 * n, and reports which segment a press hit. Zar7AdozForm owns the symbol list, the wiring and the
 * current index. Toggling a segment, changing the wiring or a table setting, or choosing or adding
 * a symbol updates that state and calls refresh. refresh rebuilds the list with each symbol's port
 * byte under the present wiring, shows the current mask and regenerates the table text from
 * code().
 */
#include "utilities/forms/zar7adozform.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "utilities/forms/text.h"

namespace ky::utilities {

namespace {
// Sizes in units of 12 pixels: strokes two units thick, segments eight long, the point beside
// the bottom right.
constexpr int kUnit = 12;
// A stroke is 2 * 12 = 24 pixels thick.
constexpr int kStroke = 2;
const QColor kLit(230, 30, 30);
const QColor kDark(70, 25, 25);
}  // namespace

SegmentDigit::SegmentDigit(QWidget* parent) : QWidget(parent) {
  setObjectName("SegmentDigit");
  // sizeHint never changes, so the size is fixed once here.
  setFixedSize(sizeHint());
}

void SegmentDigit::setMask(std::uint8_t mask) {
  m_mask = mask;
  update();
}

// 192 by 240 pixels: room for the digit and the point to its right.
QSize SegmentDigit::sizeHint() const { return {16 * kUnit, 20 * kUnit}; }

QRect SegmentDigit::segmentRect(int segment) const {
  // With s = 24, w = h = 96, x0 = 36 and y0 = 12, segment A is (36, 12, 96, 24) and D lies at y =
  // 204; the verticals are 72 long, so they fit between the horizontals.
  const int s = kStroke * kUnit, w = 8 * kUnit, h = 8 * kUnit, x0 = kUnit + s, y0 = kUnit;
  switch (segment) {
    case SegA: return {x0, y0, w, s};
    case SegB: return {x0 + w, y0 + s, s, h - s};
    case SegC: return {x0 + w, y0 + h + s, s, h - s};
    case SegD: return {x0, y0 + 2 * h, w, s};
    case SegE: return {x0 - s, y0 + h + s, s, h - s};
    case SegF: return {x0 - s, y0 + s, s, h - s};
    case SegG: return {x0, y0 + h, w, s};
    // Every index outside A to G, SegDp included, gets the point: x = 36 + 96 + 24 + 6 = 162, y =
    // 204, 24 pixels square.
    default: return {x0 + w + s + kUnit / 2, y0 + 2 * h, s, s};
  }
}

void SegmentDigit::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  p.setRenderHint(QPainter::Antialiasing);
  for (int seg = 0; seg < kSegmentCount; ++seg) {
    p.setBrush((m_mask >> seg) & 1 ? kLit : kDark);
    p.setPen(Qt::NoPen);
    // Shrinking each rect by 2 pixels leaves a dark seam where segments meet.
    const QRect r = segmentRect(seg).adjusted(2, 2, -2, -2);
    if (seg == SegDp) p.drawEllipse(r);
    else p.drawRoundedRect(r, 4, 4);
  }
}

void SegmentDigit::mousePressEvent(QMouseEvent* e) {
  for (int seg = 0; seg < kSegmentCount; ++seg)
    if (segmentRect(seg).contains(e->position().toPoint())) return emit segmentClicked(seg);
}

Zar7AdozForm::Zar7AdozForm(Language language, QWidget* parent) : QWidget(parent), m_language(language) {
  setObjectName("Zar7Adoz");
  // refresh needs every widget that build creates.
  build();
  connectAll();
  refresh();
}

void Zar7AdozForm::build() {
  auto say = [this](Text t) { return utilities::say(m_language, t); };
  setWindowTitle(say({"Zar7Adoz - 7-segment pattern designer", "Zar7Adoz - 7-Segment-Muster-Designer"}));
  m_digit = new SegmentDigit(this);
  m_list = new QListWidget(this);
  m_list->setObjectName("SymbolList");
  m_list->setFixedWidth(110);
  m_cathode = new QRadioButton(say({"common cathode", "gemeinsame Kathode"}), this);
  m_cathode->setObjectName("CathodeRadio");
  m_cathode->setChecked(true);
  m_anode = new QRadioButton(say({"common anode", "gemeinsame Anode"}), this);
  m_anode->setObjectName("AnodeRadio");

  auto* wiringBox = new QGroupBox(say({"Segment on port bit", "Segment an Portbit"}), this);
  auto* pins = new QGridLayout(wiringBox);
  for (int seg = 0; seg < kSegmentCount; ++seg) {
    m_pins[seg] = new QSpinBox(wiringBox);
    m_pins[seg]->setObjectName(QString("Pin_") + segmentName(seg));
    m_pins[seg]->setRange(0, 7);
    // Values come from m_wiring's defaults; connectAll runs later, so setting them fires no
    // wiringChanged.
    m_pins[seg]->setValue(m_wiring.bitOf[seg]);
    // Four rows of two label-and-box column pairs: segment 5 lands on row 1, label in column 2,
    // box in column 3.
    pins->addWidget(new QLabel(segmentName(seg), wiringBox), seg % 4, 2 * (seg / 4));
    pins->addWidget(m_pins[seg], seg % 4, 2 * (seg / 4) + 1);
  }
  m_form = new QComboBox(this);
  m_form->setObjectName("FormBox");
  m_form->addItems({"LOOKUP", "DATA"});
  m_destination = new QLineEdit("SEG", this);
  m_destination->setObjectName("DestinationEdit");
  m_index = new QLineEdit("DIGIT", this);
  m_index->setObjectName("IndexEdit");
  m_symbolName = new QLineEdit(this);
  m_symbolName->setObjectName("SymbolName");
  m_symbolName->setPlaceholderText(say({"name", "Name"}));
  m_add = new QPushButton(say({"Add symbol", "Symbol hinzufügen"}), this);
  m_add->setObjectName("AddButton");
  m_copy = new QPushButton(say({"Copy", "Kopieren"}), this);
  m_copy->setObjectName("CopyButton");
  m_code = new QPlainTextEdit(this);
  m_code->setObjectName("CodeView");
  m_code->setReadOnly(true);
  m_code->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

  auto* output = new QFormLayout;
  output->addRow(m_cathode);
  output->addRow(m_anode);
  output->addRow(say({"Table as", "Tabelle als"}), m_form);
  output->addRow(say({"Variable", "Variable"}), m_destination);
  output->addRow(say({"Index", "Index"}), m_index);
  auto* add = new QHBoxLayout;
  add->addWidget(m_symbolName);
  add->addWidget(m_add);
  output->addRow(add);
  auto* right = new QVBoxLayout;
  right->addLayout(output);
  right->addWidget(wiringBox);
  right->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(m_list);
  top->addWidget(m_digit, 0, Qt::AlignTop);
  top->addLayout(right);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(m_code);
  layout->addWidget(m_copy, 0, Qt::AlignRight);
  resize(640, 520);
}

void Zar7AdozForm::connectAll() {
  connect(m_digit, &SegmentDigit::segmentClicked, this, &Zar7AdozForm::toggleSegment);
  connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
    // -1 means no row is current; ignoring it keeps m_current a valid index into m_symbols.
    if (row < 0) return;
    m_current = row;
    refresh();
  });
  // Only the cathode button is watched: the two radio buttons share a parent and are
  // auto-exclusive, so checking either one changes the cathode's state and fires this.
  connect(m_cathode, &QRadioButton::toggled, this, &Zar7AdozForm::wiringChanged);
  for (QSpinBox* pin : m_pins) connect(pin, &QSpinBox::valueChanged, this, &Zar7AdozForm::wiringChanged);
  connect(m_form, &QComboBox::currentIndexChanged, this, &Zar7AdozForm::refresh);
  connect(m_destination, &QLineEdit::textChanged, this, &Zar7AdozForm::refresh);
  connect(m_index, &QLineEdit::textChanged, this, &Zar7AdozForm::refresh);
  connect(m_add, &QPushButton::clicked, this, &Zar7AdozForm::addSymbol);
  connect(m_copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(code()); });
}

void Zar7AdozForm::toggleSegment(int segment) {
  // XOR flips one bit: segment 3 toggles 0x08 and the rest of the mask stays.
  m_symbols[m_current].mask ^= static_cast<std::uint8_t>(1u << segment);
  refresh();
}

void Zar7AdozForm::wiringChanged() {
  m_wiring.commonAnode = m_anode->isChecked();
  // Every pin box is read again, so the wiring matches the widgets.
  for (int seg = 0; seg < kSegmentCount; ++seg) m_wiring.bitOf[seg] = m_pins[seg]->value();
  refresh();
}

void Zar7AdozForm::addSymbol() {
  // At kMostLookupValues symbols the click does nothing.
  if (static_cast<int>(m_symbols.size()) >= kMostLookupValues) return;
  // simplified and then removing spaces turns ' my  sym ' into 'mysym'.
  QString name = m_symbolName->text().simplified().remove(' ');
  // An empty name is numbered by the list size: with 16 symbols the new one is S16.
  if (name.isEmpty()) name = QString("S%1").arg(m_symbols.size());
  // A new symbol starts blank (mask 0) and becomes the current one.
  m_symbols.push_back({name.toStdString(), 0});
  m_current = static_cast<int>(m_symbols.size()) - 1;
  m_symbolName->clear();
  refresh();
}

QString Zar7AdozForm::code() const {
  // Invalid wiring yields a single BASIC comment line, starting with an apostrophe, in place of
  // the table.
  if (!validWiring(m_wiring))
    return say(m_language,
               {"' each segment needs a port bit of its own", "' jedes Segment braucht ein eigenes Portbit"});
  // Index 1 is DATA in the combo box order from build; any other index gives LOOKUP.
  const TableForm form = m_form->currentIndex() == 1 ? TableForm::Data : TableForm::Lookup;
  return joinedLines(tableLines(m_symbols, m_wiring, form, m_destination->text().toStdString(),
                                m_index->text().toStdString()));
}

void Zar7AdozForm::refresh() {
  // Clearing and refilling would emit currentRowChanged, whose handler would change m_current and
  // call refresh again.
  const QSignalBlocker block(m_list);
  m_list->clear();
  for (const SegmentSymbol& s : m_symbols) {
    const std::uint8_t byte = portByte(s.mask, m_wiring);
    // The name is padded to five characters, then the byte follows as two uppercase hex digits:
    // name A with byte 0x77 shows as 'A    77h'.
    m_list->addItem(QString::fromStdString(s.name).leftJustified(5) +
                    QString::number(byte, 16).rightJustified(2, '0').toUpper() + "h");
  }
  m_list->setCurrentRow(m_current);
  // m_current must index m_symbols here; this form only ever adds symbols, so it stays in range.
  m_digit->setMask(m_symbols[m_current].mask);
  m_code->setPlainText(code());
}

}  // namespace ky::utilities
