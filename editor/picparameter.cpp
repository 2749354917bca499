/*
 * Shows one DEFINE DEVICE line in a form, lets the user change the device, the configuration
 * choices, the pin functions and the comparator mode, and composes the new line from a
 * PicParameterModel. The constructor builds the controls, connects them and runs startUp, which
 * reads the device list and the chosen device's facts from the program folder and loads the line
 * into the model. Every change goes into the model first and is then shown back: showDevice
 * refills everything, SetTris refreshes the pins and the A/D state, and showLine recomposes the
 * line. m_updating is set while widgets are filled from code so that their change signals do not
 * write back into the model. installPicParameterEntry ties the dialog to the editors' pop-up menu
 * and replaces the caret line when the dialog is accepted.
 */
#include "editor/picparameter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/paths.h"
#include "common/textfile.h"
#include "editor/core/texts.h"
#include "editor/interaction.h"
#include "editor/taveditor.h"

namespace ky::tav {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Background of the pin cells the device does not have.
const QColor kMissingPinColour(191, 205, 219);  // the inactive-caption colour of the forms

// Built once on first use and shared by every dialog that is given no texts.
const EditorTexts& germanTexts() {
  static const EditorTexts texts;
  return texts;
}

}  // namespace

QString TPicParameter::t(const char* german) const { return q(m_texts.dialog("PicParameter", german)); }

// A translation of the whole entry is tried first; a result equal to the German means none was
// found. Then only the text inside the last parentheses is translated, so "RA5 = I/O (Reset
// intern)" keeps "RA5 = I/O (" and ")" and translates "Reset intern". Without both parentheses, or
// with ")" before "(", the German entry is returned.
QString TPicParameter::entry(const std::string& german) const {
  const std::string whole = m_texts.dialog("PicParameter", german);
  if (whole != german) return q(whole);
  const size_t open = german.rfind('('), close = german.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return q(german);
  return q(german.substr(0, open + 1) +
           m_texts.dialog("PicParameter", german.substr(open + 1, close - open - 1)) + german.substr(close));
}

QString TPicParameter::comparatorModeText(int kind, int mode) const {
  // Mode 7 means off, with the singular text for kind 2 and the plural for the others; any other
  // mode reads as "Modus 3" for 3.
  if (mode == 7) return kind == 2 ? t("Komparator ausgeschaltet") : t("Komparatoren ausgeschaltet");
  return QString("%1 %2").arg(t("Modus")).arg(mode);
}

TPicParameter::TPicParameter(std::string programFolder, const QString& line, Interaction& interaction,
                             QWidget* parent, const EditorTexts* texts)
    : QDialog(parent),
      m_programFolder(std::move(programFolder)),
      m_line(line),
      m_interaction(interaction),
      m_texts(texts ? *texts : germanTexts()) {
  setObjectName("PicParameter");
  setWindowTitle(t("PIC-Parameter"));
  createControls();
  connectControls();
  startUp();
}

// The caption goes to column 0 and the box to column 1 of `row`; the pair of box and model member
// is kept in m_choices, so the signals and showChoices reach the Choice through the member
// pointer.
QComboBox* TPicParameter::addChoice(QGridLayout* grid, int row, const char* name, const QString& caption,
                                    Choice PicParameterModel::*choice) {
  auto* label = new QLabel(caption, this);
  auto* box = new QComboBox(this);
  box->setObjectName(name);
  box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  grid->addWidget(label, row, 0);
  grid->addWidget(box, row, 1);
  m_choices.push_back({box, choice});
  return box;
}

void TPicParameter::createControls() {
  auto* top = new QVBoxLayout(this);
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

  auto* lines = new QGridLayout;
  m_original = new QLabel(m_line, this);
  m_original->setObjectName("Label5");
  m_composed = new QLabel(this);
  m_composed->setObjectName("Label10");
  // Both lines use the fixed font so the original and the composed line can be compared column by
  // column, and both can be selected for copying.
  for (QLabel* l : {m_original, m_composed}) {
    l->setFont(fixed);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setWordWrap(true);
  }
  lines->addWidget(new QLabel(t("ursprünglich:"), this), 0, 0);
  lines->addWidget(m_original, 0, 1);
  lines->addWidget(new QLabel(t("neu:"), this), 1, 0);
  lines->addWidget(m_composed, 1, 1);
  lines->setColumnStretch(1, 1);
  top->addLayout(lines);

  auto* columns = new QHBoxLayout;
  top->addLayout(columns, 1);

  // Left: the device, its properties or its pin-out.
  auto* left = new QVBoxLayout;
  m_devices = new QComboBox(this);
  m_devices->setObjectName("PicNamen");
  left->addWidget(new QLabel(t("PIC-Typ:"), this));
  left->addWidget(m_devices);
  m_propertiesBox = new QGroupBox(t("Eigenschaften"), this);
  m_propertiesBox->setObjectName("GroupBox1");
  m_properties = new QTableWidget(static_cast<int>(propertyTitles().size()), 1, m_propertiesBox);
  m_properties->setObjectName("StringGrid1");
  m_properties->horizontalHeader()->hide();
  m_properties->horizontalHeader()->setStretchLastSection(true);
  m_properties->verticalHeader()->setDefaultSectionSize(20);
  m_properties->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_properties->setMinimumWidth(250);
  // Twenty pixels per property row plus 4 lets every row show without scrolling.
  m_properties->setMinimumHeight(20 * static_cast<int>(propertyTitles().size()) + 4);
  QStringList titles;
  for (const auto& t : propertyTitles()) titles << q(t);
  m_properties->setVerticalHeaderLabels(titles);
  (new QVBoxLayout(m_propertiesBox))->addWidget(m_properties);
  m_pinoutBox = new QGroupBox(t("Pinbelegung"), this);
  m_pinoutBox->setObjectName("GroupBox2");
  m_pinout = new QLabel(m_pinoutBox);
  m_pinout->setObjectName("Pinbelegung");
  m_pinout->setAlignment(Qt::AlignCenter);
  // The pin-out starts hidden, so the box shows the properties table first.
  m_pinout->hide();
  m_pinoutBox->setToolTip(t("Klick: Pinbelegung statt Eigenschaften"));
  m_propertiesBox->setToolTip(t("Klick: Eigenschaften statt Pinbelegung"));
  (new QVBoxLayout(m_pinoutBox))->addWidget(m_pinout);
  left->addWidget(m_propertiesBox, 1);
  left->addWidget(m_pinoutBox);
  columns->addLayout(left, 2);

  // Middle: the configuration choices.
  auto* optionsBox = new QGroupBox(t("Konfiguration"), this);
  auto* grid = new QGridLayout(optionsBox);
  int row = 0;
  addChoice(grid, row++, "Select_Osc", t("Oszillator"), &PicParameterModel::osc);
  addChoice(grid, row++, "Select_Osc2", "Pin OSC2", &PicParameterModel::osc2);
  addChoice(grid, row++, "Select_Osc1", "Pin OSC1", &PicParameterModel::osc1);
  addChoice(grid, row++, "Select_Mclr", "Reset", &PicParameterModel::mclr);
  addChoice(grid, row++, "Select_Pwrte", "Power-Up Timer", &PicParameterModel::powerUp);
  addChoice(grid, row++, "Select_Wdt", "Watchdog", &PicParameterModel::watchdog);
  addChoice(grid, row++, "Select_Protect", t("Codeschutz"), &PicParameterModel::protect);
  addChoice(grid, row++, "Select_Pullup", "Pullups", &PicParameterModel::pullUps);
  addChoice(grid, row++, "Select_Wakeup", "Wake-Up", &PicParameterModel::wakeUp);
  addChoice(grid, row++, "Select_Boden", "Brown-Out", &PicParameterModel::brownOut);
  addChoice(grid, row++, "Select_T0cs", t("Timer 0 Takt"), &PicParameterModel::timer0Clock);
  addChoice(grid, row++, "Select_T0se", t("Timer 0 Flanke"), &PicParameterModel::timer0Edge);
  addChoice(grid, row++, "Select_Psa", t("Vorteiler für"), &PicParameterModel::prescaler);
  addChoice(grid, row++, "Select_Psv", t("Vorteiler"), &PicParameterModel::prescalerValue);
  addChoice(grid, row, "Select_Justify", "", &PicParameterModel::justify);
  // The justify row has an empty caption; its label is fetched back from column 0, where addChoice
  // put it, and becomes the "AD-Ergebnis" label that showChoices enables only for devices with a
  // converter.
  m_adResult = qobject_cast<QLabel*>(grid->itemAtPosition(row++, 0)->widget());
  m_adResult->setText(t("AD-Ergebnis"));
  m_adResult->setObjectName("LabelAdErgebnis");
  m_noDefault = new QCheckBox(t("keine Defaultwerte"), optionsBox);
  m_noDefault->setObjectName("ConfigNoDefault");
  // Checked by default; startUp copies this state into the model before loading the line.
  m_noDefault->setChecked(true);
  grid->addWidget(m_noDefault, row++, 0, 1, 2);
  grid->setRowStretch(row, 1);
  columns->addWidget(optionsBox, 3);

  // Right: pins, direction values, A/D state and the comparator.
  auto* right = new QVBoxLayout;
  m_port = new QTableWidget(kPortCount, kPortBits, this);
  m_port->setObjectName("Port");
  QStringList bits, ports;
  // Headings run from the highest bit down, so column 0 shows bit kPortBits - 1, which is how
  // showPins maps columns to bits.
  for (int b = kPortBits - 1; b >= 0; --b) bits << QString("  %1").arg(b);
  for (const char* p : {" RA", " RB", " RC", " RD", " RE"}) ports << p;
  m_port->setHorizontalHeaderLabels(bits);
  m_port->setVerticalHeaderLabels(ports);
  m_port->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_port->horizontalHeader()->setDefaultSectionSize(62);
  m_port->verticalHeader()->setDefaultSectionSize(24);
  m_port->setMinimumWidth(62 * kPortBits + 40);
  m_port->setFixedHeight(24 * kPortCount + 28);
  right->addWidget(new QLabel(t("Pins (Doppelklick: Funktion wählen)"), this));
  right->addWidget(m_port);
  auto* trisGrid = new QGridLayout;
  const char* names[kPortCount] = {"TrisRA", "TrisRB", "TrisRC", "TrisRD", "TrisRE"};
  for (int p = 0; p < kPortCount; ++p) {
    m_tris[p] = new QLabel(this);
    m_tris[p]->setObjectName(names[p]);
    // Three ports per row, RA, RB and RC in the first and RD and RE in the second, each heading
    // followed by its value label.
    trisGrid->addWidget(new QLabel(QString("TRIS R%1:").arg(QChar('A' + p)), this), p / 3, (p % 3) * 2);
    trisGrid->addWidget(m_tris[p], p / 3, (p % 3) * 2 + 1);
  }
  right->addLayout(trisGrid);
  m_adCheck = new QLabel(this);
  m_adCheck->setObjectName("LabelAdCheck");
  m_adCheck->setAutoFillBackground(true);
  m_vrefHint = new QLabel(t("VRef über $VREF einstellen (-> Datenblatt)"), this);
  m_vrefHint->setObjectName("LabelVref");
  right->addWidget(m_adCheck);
  right->addWidget(m_vrefHint);

  m_comparatorBox = new QGroupBox(t("Komparator"), this);
  m_comparatorBox->setObjectName("GroupBoxKomparator");
  auto* comp = new QGridLayout(m_comparatorBox);
  // Eight controls are made for each kind, and showComparator shows only those of the device's
  // kind. The radios of each kind are laid out as two columns of four, mode k in row k % 4 and
  // column k / 4, with kind 2 in rows 8..11 and kind 3 in rows 12..15.
  for (int k = 0; k < 8; ++k) {
    m_comparator1[k] = new QCheckBox(entry(kComparatorBoxes[k].text), m_comparatorBox);
    m_comparator1[k]->setObjectName(QString("Komparator1_%1").arg(k));
    comp->addWidget(m_comparator1[k], k, 0, 1, 2);
    m_comparator2[k] = new QRadioButton(comparatorModeText(2, k), m_comparatorBox);
    m_comparator2[k]->setObjectName(QString("Komparator2_%1").arg(k));
    m_comparator3[k] = new QRadioButton(comparatorModeText(3, k), m_comparatorBox);
    m_comparator3[k]->setObjectName(QString("Komparator3_%1").arg(k));
    comp->addWidget(m_comparator2[k], k % 4 + 8, k / 4);
    comp->addWidget(m_comparator3[k], k % 4 + 12, k / 4);
  }
  m_comparatorPicture = new QLabel(m_comparatorBox);
  m_comparatorPicture->setObjectName("KomparatorBild");
  comp->addWidget(m_comparatorPicture, 16, 0, 1, 2);
  right->addWidget(m_comparatorBox);
  right->addStretch(1);
  columns->addLayout(right, 3);

  auto* buttons = new QHBoxLayout;
  m_loading = new QLabel(t("Lade Werte"), this);
  m_loading->setObjectName("LabelLaden");
  auto* ok = new QPushButton(t("Einstellungen übernehmen"), this);
  ok->setObjectName("ButtonOk");
  auto* cancel = new QPushButton(t("Abbruch"), this);
  cancel->setObjectName("ButtonCancel");
  buttons->addWidget(m_loading);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  top->addLayout(buttons);
}

void TPicParameter::connectControls() {
  for (const ChoiceControl& c : m_choices)
    connect(c.box, &QComboBox::currentIndexChanged, this, [this, c](int i) {
      // Filling a box from code also emits this signal; m_updating keeps that from selecting
      // anything in the model.
      if (m_updating) return;
      (m_model.*c.choice).select(i);
      // The prescaler values depend on what the prescaler is assigned to, so their list is rebuilt
      // before the line is composed.
      if (c.choice == &PicParameterModel::prescaler) m_model.rebuildPrescalerValues();
      Select_OscChange();
    });
  connect(m_noDefault, &QCheckBox::toggled, this, [this](bool on) {
    m_model.noDefaults = on;
    Select_OscChange();
  });
  connect(m_devices, &QComboBox::currentIndexChanged, this, [this] {
    if (!m_updating) PicNamenChange();
  });
  connect(m_port, &QTableWidget::cellDoubleClicked, this, &TPicParameter::PortDblClick);
  connect(m_port, &QTableWidget::currentCellChanged, this, [this] { PortSelectCell(); });
  for (int k = 0; k < 8; ++k) {
    connect(m_comparator1[k], &QCheckBox::toggled, this, [this, k](bool on) {
      if (m_updating) return;
      m_model.comparatorBoxes[k] = on;
      Select_OscChange();
    });
    connect(m_comparator2[k], &QRadioButton::clicked, this, [this, k] { KomparatorClick(2, k); });
    connect(m_comparator3[k], &QRadioButton::clicked, this, [this, k] { KomparatorClick(3, k); });
  }
  // The two buttons have no members; they are found again by the object names given in
  // createControls.
  connect(findChild<QPushButton*>("ButtonOk"), &QPushButton::clicked, this, &TPicParameter::ButtonOkClick);
  connect(findChild<QPushButton*>("ButtonCancel"), &QPushButton::clicked, this, &QDialog::reject);
  // The group boxes have no click signal, so presses on them are caught in eventFilter.
  m_propertiesBox->installEventFilter(this);
  m_pinoutBox->installEventFilter(this);
}

bool TPicParameter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == m_propertiesBox) GroupBox1Click();
    if (watched == m_pinoutBox) GroupBox2Click();
  }
  // The press is passed on rather than consumed, so the box still receives it.
  return QDialog::eventFilter(watched, event);
}

std::vector<std::string> TPicParameter::readProgramFile(const std::string& name) {
  // A missing file is reported through the interaction and yields an empty list, so the dialog
  // still opens.
  auto lines = readLines(resolveFile(m_programFolder + name));
  if (!lines) {
    m_interaction.error(this, q(name + " is missing"));
    return {};
  }
  return *lines;
}

void TPicParameter::startUp() {
  m_loading->show();
  // m_updating keeps the device box's change signal from running PicNamenChange while its items
  // are added.
  m_updating = true;
  const std::string line = m_line.toStdString();
  const std::string device = PicParameterModel::deviceOf(line);
  m_devices->clear();
  for (const std::string& name : picDeviceList(readProgramFile(kDeviceSymbolFile)))
    m_devices->addItem(q(name));
  // A name the list lacks stays selectable, so that the line keeps its device.
  if (m_devices->findText(q(device)) < 0) m_devices->addItem(q(device));
  // After the add above, the line's device is in the list, so its index is found and selected.
  m_devices->setCurrentIndex(m_devices->findText(q(device)));
  m_updating = false;
  m_model.noDefaults = m_noDefault->isChecked();
  // The device definition file is read once per device change; the model receives the line, its
  // device and that device's facts.
  m_model.load(line, device, readPicDevice(readProgramFile(kDeviceDefinitionFile), device));
  showDevice();
  m_loading->hide();
}

void TPicParameter::PicNamenChange() {
  // An open pin list belongs to the old device's pins, so it is removed before the model changes.
  closePinList();
  const std::string device = m_devices->currentText().toStdString();
  // Unlike startUp, the line is not loaded again; changeDevice gets only the new device and its
  // facts.
  m_model.changeDevice(device, readPicDevice(readProgramFile(kDeviceDefinitionFile), device));
  showDevice();
}

void TPicParameter::showDevice() {
  const auto& rows = m_model.facts().properties;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    m_properties->setItem(r, 0, new QTableWidgetItem(entry(rows[r].second)));
  const std::string device = m_model.device();
  QPixmap picture;
  // The .bmp picture is preferred; .png is tried only when no loadable .bmp is found.
  for (const char* ext : {".bmp", ".png"}) {
    std::string path = resolveFile(m_programFolder + device + ext);
    if (fileExists(path) && picture.load(q(path))) break;
  }
  // Without a picture the label names the device instead.
  if (picture.isNull()) m_pinout->setText(t("keine Pinbelegung für") + " " + q(device));
  else m_pinout->setPixmap(picture);
  // SetTris comes last because it ends by composing the line, after every control reflects the
  // model.
  showChoices();
  showComparator();
  SetTris();
}

void TPicParameter::showChoices() {
  // Clearing and refilling each box emits currentIndexChanged; m_updating keeps those signals from
  // writing into the model.
  m_updating = true;
  for (const ChoiceControl& c : m_choices) {
    const Choice& choice = m_model.*c.choice;
    c.box->clear();
    for (const auto& item : choice.items) c.box->addItem(entry(item));
    c.box->setCurrentIndex(choice.index);
    c.box->setEnabled(choice.enabled());
  }
  m_adResult->setEnabled(m_model.facts().adFamily >= 0);
  m_updating = false;
}

void TPicParameter::showComparator() {
  m_updating = true;
  const int kind = m_model.facts().comparatorKind;
  // Kinds other than 1, 2 and 3 hide the whole comparator box.
  m_comparatorBox->setVisible(kind >= 1 && kind <= 3);
  for (int k = 0; k < 8; ++k) {
    m_comparator1[k]->setVisible(kind == 1);
    m_comparator1[k]->setChecked(m_model.comparatorBoxes[k]);
    m_comparator2[k]->setVisible(kind == 2);
    m_comparator3[k]->setVisible(kind == 3);
  }
  m_comparatorPicture->clear();
  if (kind == 2 || kind == 3) {
    // Clamping keeps the radio index inside the eight buttons, whatever value the model holds.
    int mode = std::clamp(m_model.comparatorValue, 0, 7);
    auto& radios = kind == 2 ? m_comparator2 : m_comparator3;
    radios[mode]->setChecked(true);
    QPixmap picture;
    // Kind 2 with mode 3 loads "comp2_3.bmp"; without that file the picture stays empty.
    std::string path =
        resolveFile(m_programFolder + "comp" + std::to_string(kind) + "_" + std::to_string(mode) + ".bmp");
    if (fileExists(path) && picture.load(q(path))) m_comparatorPicture->setPixmap(picture);
  }
  m_updating = false;
}

void TPicParameter::KomparatorClick(int kind, int mode) {
  // Only the radios of the device's kind act; the radios of the other kinds are hidden.
  if (kind != m_model.facts().comparatorKind) return;
  m_model.comparatorValue = mode;
  showComparator();
  Select_OscChange();
}

void TPicParameter::showPins() {
  for (int p = 0; p < kPortCount; ++p) {
    for (int c = 0; c < kPortBits; ++c) {
      // Column 0 shows the highest bit, so the model's bit is kPortBits - 1 - column.
      const PinCell& pin = m_model.pins[p][kPortBits - 1 - c];
      auto* item = new QTableWidgetItem(pin.exists() ? pinFunctionName(pin.function()) : "");
      item->setBackground(pin.exists() ? palette().color(QPalette::Base) : kMissingPinColour);
      m_port->setItem(p, c, item);
    }
  }
}

void TPicParameter::PortDblClick(int row, int column) {
  closePinList();
  // Heading or out-of-range positions, and pins the device lacks, open no list.
  if (row < 0 || row >= kPortCount || column < 0 || column >= kPortBits) return;
  const PinCell& pin = m_model.pins[row][kPortBits - 1 - column];
  if (!pin.exists()) return;
  m_pinList = new QComboBox(m_port);
  m_pinList->setObjectName("PortSet");
  for (PinFunction f : pin.offered) m_pinList->addItem(pinFunctionName(f));
  // The entries are the pin's offered functions, with its current one preselected.
  m_pinList->setCurrentIndex(pin.index);
  m_pinRow = row;
  m_pinColumn = column;
  m_port->setCellWidget(row, column, m_pinList);
  // activated is emitted only for a choice the user makes, not for the setCurrentIndex above.
  connect(m_pinList, &QComboBox::activated, this, &TPicParameter::PortSetChange);
  m_pinList->showPopup();
}

void TPicParameter::PortSetChange(int entry) {
  // m_pinList is null once the list has been handled, so a second activation or a call from
  // PortSelectCell does nothing.
  if (!m_pinList) return;
  PinCell& pin = m_model.pins[m_pinRow][kPortBits - 1 - m_pinColumn];
  // An index outside the offered functions leaves the pin as it was.
  if (entry >= 0 && entry < static_cast<int>(pin.offered.size())) pin.index = entry;
  QComboBox* list = m_pinList;
  // The member is cleared before the widget is removed, so a cell change the removal may cause
  // finds no list and does not take the choice twice.
  m_pinList = nullptr;
  list->hidePopup();
  m_port->removeCellWidget(m_pinRow, m_pinColumn);  // deletes the list later
  SetTris();
}

// Another cell while a list is shown: the list's choice is taken over first.
void TPicParameter::PortSelectCell() {
  if (m_pinList) PortSetChange(m_pinList->currentIndex());
}

void TPicParameter::closePinList() {
  if (!m_pinList) return;
  m_pinList = nullptr;
  // Unlike PortSetChange, the list's current entry is not taken over into the model.
  m_port->removeCellWidget(m_pinRow, m_pinColumn);
}

void TPicParameter::SetTris() {
  // The model derives the TRIS values, the A/D state and the VRef hint from the pins; the table
  // and the labels are then drawn from it.
  m_model.setTris();
  showPins();
  for (int p = 0; p < kPortCount; ++p) m_tris[p]->setText(q(m_model.trisText(p)));
  const bool hasConverter = m_model.facts().adFamily >= 0;
  m_adCheck->setVisible(hasConverter);
  QPalette pal = m_adCheck->palette();
  pal.setColor(QPalette::Window, m_model.adOk ? QColor(Qt::green) : QColor(Qt::red));
  m_adCheck->setPalette(pal);
  m_adCheck->setText(m_model.adOk ? t("AD-Konfiguration ok") : t("AD-Konfiguration falsch"));
  m_vrefHint->setVisible(hasConverter && m_model.vrefHint);
  // Ends by composing the line, so every pin change shows up in the new line.
  Select_OscChange();
}

void TPicParameter::Select_OscChange() {
  // While controls are filled from code the line is not composed; showDevice composes it once at
  // its end through SetTris.
  if (m_updating) return;
  showLine();
}

void TPicParameter::showLine() {
  m_composed->setText(q(m_model.compose()));
  // The prescaler list is rebuilt by composing; its entries follow its owner.
  m_updating = true;
  for (const ChoiceControl& c : m_choices) {
    if (c.choice != &PicParameterModel::prescalerValue) continue;
    const Choice& choice = m_model.prescalerValue;
    // The box is rebuilt only when its count or its first entry differs from the model's list; its
    // index is set in either case.
    bool same = c.box->count() == static_cast<int>(choice.items.size()) &&
                (choice.items.empty() || c.box->itemText(0) == entry(choice.items[0]));
    if (!same) {
      c.box->clear();
      for (const auto& item : choice.items) c.box->addItem(entry(item));
    }
    c.box->setCurrentIndex(choice.index);
  }
  m_updating = false;
}

void TPicParameter::GroupBox1Click() {
  m_properties->show();
  m_pinout->hide();
  m_pinoutBox->setToolTip(t("Klick: Pinbelegung statt Eigenschaften"));
  m_propertiesBox->setToolTip(t("Klick: Eigenschaften statt Pinbelegung"));
}

void TPicParameter::GroupBox2Click() {
  m_properties->hide();
  m_pinout->show();
}

void TPicParameter::ButtonOkClick() {
  // An open pin list is removed without taking over its current entry; the model's final line is
  // then kept for acceptedLine.
  closePinList();
  m_accepted = q(m_model.finalLine());
  accept();
}

// ---------------------------------------------------------------- the editor's side

bool replaceLine(TavEditor& editor, int line, const QString& text) {
  // Only lines inside the document are replaced; false tells the caller nothing changed.
  if (line < 0 || line >= editor.lines()) return false;
  const long start = editor.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line);
  // The end position stops before the line end, so the line end stays and only the text is
  // replaced.
  const long end = editor.SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line);
  const QByteArray bytes = text.toUtf8();
  // Grouping the target edits makes one undo bring back the old line.
  editor.beginUndoAction();
  editor.SendScintilla(QsciScintilla::SCI_SETTARGETSTART, start);
  editor.SendScintilla(QsciScintilla::SCI_SETTARGETEND, end);
  // The length is the UTF-8 byte count, since Scintilla measures positions in bytes.
  editor.SendScintilla(QsciScintilla::SCI_REPLACETARGET, bytes.size(), bytes.constData());
  editor.endUndoAction();
  return true;
}

void installPicParameterEntry(QAction& action, QMenu& popup, std::function<TavEditor*()> currentEditor,
                              std::string programFolder, Interaction& interaction, const EditorTexts& texts,
                              QWidget* parent) {
  struct Target {
    TavEditor* editor = nullptr;
    int line = -1;
  };
  // The target is shared by both lambdas: the pop-up fills it when it opens and the action reads
  // it when triggered.
  auto target = std::make_shared<Target>();
  QAction* entry = &action;
  // Disabled until the pop-up has checked the caret.
  entry->setEnabled(false);
  QObject::connect(&popup, &QMenu::aboutToShow, entry, [entry, target, currentEditor] {
    *target = {};
    TavEditor* editor = currentEditor();
    int line = 0, index = 0;
    if (editor) editor->getCursorPosition(&line, &index);
    // The word test ignores case, so "device" under the caret counts too; a line that isDeviceLine
    // accepts enables the entry wherever the caret stands on it.
    bool onDevice = editor && (editor->wordAtLineIndex(line, index).toUpper() == "DEVICE" ||
                               isDeviceLine(editor->text(line).toStdString()));
    entry->setEnabled(onDevice);
    if (onDevice) *target = {editor, line};
  });
  // interaction and texts are captured by reference, so both must outlive the connection.
  QObject::connect(entry, &QAction::triggered, parent, [target, programFolder, &interaction, &texts, parent] {
    if (!target->editor) return;
    QString line = target->editor->text(target->line);
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    TPicParameter dialog(programFolder, line, interaction, parent, &texts);
    // The dialog runs through interaction.exec, and the editor changes only when it is accepted.
    if (interaction.exec(dialog) == QDialog::Accepted)
      replaceLine(*target->editor, target->line, dialog.acceptedLine());
  });
}

}  // namespace ky::tav
