/*
 * The calculator window. build() creates the inputs and the result table. connectAll() ties every
 * input's change to recalculate(). recalculate() reads all inputs into a CalculatorInput, calls
 * calculate() and refills the table. build runs before connectAll, so setting the start values
 * fires no recalculation on a half-built form; the final recalculate() fills the table once.
 */
#include "utilities/forms/duradidiform.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSpinBox>
#include <QTableWidget>

#include "utilities/forms/text.h"

namespace ky::utilities {

DuraDidiForm::DuraDidiForm(Language language, QWidget* parent) : QWidget(parent), m_language(language) {
  setObjectName("DuraDidi");
  build();
  connectAll();
  recalculate();
}

void DuraDidiForm::build() {
  auto say = [this](Text t) { return utilities::say(m_language, t); };
  setWindowTitle(say({"DuraDidi - timing calculator", "DuraDidi - Zeitrechner"}));
  auto spin = [this](const char* name, int low, int high, int value, const QString& suffix) {
    auto* b = new QSpinBox(this);
    b->setObjectName(name);
    b->setRange(low, high);
    b->setValue(value);
    b->setSuffix(suffix);
    return b;
  };
  m_xtal = new QDoubleSpinBox(this);
  m_xtal->setObjectName("XtalBox");
  m_xtal->setDecimals(6);
  // The lower limit keeps the crystal positive, so calculate() never takes its empty-table branch
  // from this window.
  m_xtal->setRange(0.032768, 64);
  m_xtal->setValue(4);
  m_xtal->setSuffix(" MHz");
  m_core = new QComboBox(this);
  m_core->setObjectName("CoreBox");
  m_core->addItems({say({"14-bit core (16F...)", "14-Bit-Kern (16F...)"}),
                    say({"18-series (18F...)", "18er-Reihe (18F...)"})});
  m_baud = spin("BaudBox", 50, 1000000, 9600, " Bd");
  // 0 shows the "seconds" text and means CLOCK counts seconds. Likewise, Clk1Box at 0 means the
  // instruction clock.
  m_period = spin("PeriodBox", 0, 60000, 0, " ms");
  m_period->setSpecialValueText(say({"seconds", "Sekunden"}));
  m_clk1 = new QDoubleSpinBox(this);
  m_clk1->setObjectName("Clk1Box");
  m_clk1->setRange(0, 1e6);
  m_clk1->setDecimals(0);
  m_clk1->setSuffix(" Hz");
  m_clk1->setSpecialValueText(say({"instruction clock", "Befehlstakt"}));
  // Counts units of 10 us. 0 is allowed, and the calculator then prints the pulse without a
  // percentage.
  m_pulse = spin("PulseBox", 0, 65535, 100, " x 10 us");
  m_tone = spin("ToneBox", 1, 100000, 1000, " Hz");
  m_toneMs = spin("ToneMsBox", 1, 65535, 100, " ms");
  m_results = new QTableWidget(this);
  m_results->setObjectName("Results");
  m_results->setColumnCount(3);
  m_results->setHorizontalHeaderLabels(
      {say({"Statement", "Befehl"}), say({"Setting", "Größe"}), say({"Value", "Wert"})});
  m_results->verticalHeader()->hide();
  // Row height follows the font plus a small margin, so the table stays compact at any font size.
  m_results->verticalHeader()->setDefaultSectionSize(m_results->fontMetrics().height() + 6);
  m_results->horizontalHeader()->setStretchLastSection(true);
  m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);

  auto* form = new QFormLayout;
  form->addRow(say({"Crystal (XTAL)", "Quarz (XTAL)"}), m_xtal);
  form->addRow(say({"Device", "Baustein"}), m_core);
  form->addRow(say({"Baud rate", "Baudrate"}), m_baud);
  form->addRow(say({"CLOCK period", "CLOCK-Periode"}), m_period);
  form->addRow("CLK1XTAL", m_clk1);
  form->addRow(say({"PULSOUT time", "PULSOUT-Zeit"}), m_pulse);
  form->addRow(say({"SOUND frequency", "SOUND-Frequenz"}), m_tone);
  form->addRow(say({"SOUND duration", "SOUND-Dauer"}), m_toneMs);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(m_results, 1);
  resize(900, 560);
}

void DuraDidiForm::connectAll() {
  connect(m_xtal, &QDoubleSpinBox::valueChanged, this, &DuraDidiForm::recalculate);
  connect(m_clk1, &QDoubleSpinBox::valueChanged, this, &DuraDidiForm::recalculate);
  // currentIndexChanged carries an int that recalculate() simply ignores, as Qt allows for slots
  // with fewer arguments.
  connect(m_core, &QComboBox::currentIndexChanged, this, &DuraDidiForm::recalculate);
  for (QSpinBox* b : {m_baud, m_period, m_pulse, m_tone, m_toneMs})
    connect(b, &QSpinBox::valueChanged, this, &DuraDidiForm::recalculate);
}

CalculatorInput DuraDidiForm::input() const {
  CalculatorInput in;
  in.xtalMHz = m_xtal->value();
  // Index 1 is the 18-series, following the order of addItems above.
  in.eighteenSeries = m_core->currentIndex() == 1;
  in.baud = m_baud->value();
  in.clockPeriodMs = m_period->value();
  in.clk1XtalHz = m_clk1->value();
  in.pulsoutUnits = m_pulse->value();
  in.toneHertz = m_tone->value();
  in.toneMs = m_toneMs->value();
  return in;
}

void DuraDidiForm::recalculate() {
  const std::vector<CalculatorRow> rows = calculate(input(), m_language);
  // Resizing to the new row count drops rows left over from a longer table, and setItem replaces
  // each cell's old item.
  m_results->setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const CalculatorRow& r = rows[i];
    // The group name appears only on the first row of each run of equal groups, so a group such as
    // WAIT is labelled once.
    bool first = i == 0 || rows[i - 1].group != r.group;
    m_results->setItem(i, 0, new QTableWidgetItem(first ? QString::fromStdString(r.group) : QString()));
    m_results->setItem(i, 1, new QTableWidgetItem(QString::fromStdString(r.item)));
    m_results->setItem(i, 2, new QTableWidgetItem(QString::fromStdString(r.value)));
  }
  m_results->resizeColumnsToContents();
}

}  // namespace ky::utilities
