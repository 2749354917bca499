// The programmer window's widgets, menus and connections, and its captions from the message file.
#include "programmerwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "common/devicetable.h"
#include "common/objfile.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "memoryimagemodel.h"
#include "programmer/frontend/ops/faults.h"
#include "programmerwindow_parts.h"
#include "serselform.h"
#include "socketpicture.h"

using namespace ky;
using namespace ky::window;

namespace {

// Interval of Timer1, whose timeouts call pollBoard; 1500 ms means the board is polled about every
// 1.5 seconds once the timer is started.
constexpr int kPollMs = 1500;
// Delay of the single-shot RemoteTimer before runNextRemoteCommand runs.
constexpr int kRemoteMs = 250;

// Turns a filter of alternating caption and pattern parts, separated by '|', into Qt's form:
// "Hex|*.hex|Obj|*.obj" becomes "Hex (*.hex);;Obj (*.obj)".
QString qtFilter(const std::string& filter) {
  QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  // Steps two parts at a time and stops while a pair is still whole, so a trailing caption with no
  // pattern is dropped, and an empty filter (one empty part) gives an empty string.
  for (int i = 0; i + 1 < parts.size(); i += 2) out << parts[i] + " (" + parts[i + 1] + ")";
  return out.join(";;");
}

}  // namespace
// ---------------------------------------------------------------- building

void ProgrammerWindow::buildMenus() {
  // Creates an action owned by the window, with the documented object name, so it can be found by
  // name. With a null menu the action goes straight onto the menu bar as a clickable top-level
  // item, as Baustein1, LeerTest, Vergleichen1 and Hilfe1 do.
  auto action = [this](QMenu* menu, const char* name, const QString& caption) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (menu) menu->addAction(a);
    else menuBar()->addAction(a);
    return a;
  };
  // Creates a submenu of parent, or a top-level menu-bar entry when parent is null, and gives it
  // its object name.
  auto menu = [this](QMenu* parent, const char* name, const QString& caption) {
    QMenu* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    m->setObjectName(name);
    return m;
  };
  Datei1 = menu(nullptr, "Datei1", "&Datei");
  Laden1 = action(Datei1, "Laden1", "&Laden");
  Speichern1 = action(Datei1, "Speichern1", "&Speichern");
  Speichernunter1 = action(Datei1, "Speichernunter1", "Speichern &unter");
  Datei1->addSeparator();
  FormatdesHexfiles1 = action(Datei1, "FormatdesHexfiles1", "&Format des Hexfiles");
  Datei1->addSeparator();
  Ende1 = action(Datei1, "Ende1", "&Ende");

  Einstellungen1 = menu(nullptr, "Einstellungen1", "&Einstellungen");
  Schnittstelle1 = action(Einstellungen1, "Schnittstelle1", "&Schnittstelle");
  Betriebsspannung1 = action(Einstellungen1, "Betriebsspannung1", "&Betriebsspannung");
  ProgModus1 = menu(Einstellungen1, "ProgModus1", "&Prog.Modus");
  // A QActionGroup is exclusive by default, so checking one speed unchecks the other two. None is
  // checked here; the speed handlers in connectAll only react to triggers.
  auto* speeds = new QActionGroup(this);
  Default1 = action(ProgModus1, "Default1", "Default");
  slow1 = action(ProgModus1, "slow1", "Slow");
  Fast1 = action(ProgModus1, "Fast1", "Fast");
  for (QAction* a : {Default1, slow1, Fast1}) {
    a->setCheckable(true);
    speeds->addAction(a);
  }
  // VoltageMenu is attached to no menu. Betriebsspannung1 pops it up by hand in connectAll.
  VoltageMenu = new QMenu(this);
  VoltageMenu->setObjectName("VoltageMenu");
  m_voltageGroup = new QActionGroup(this);
  for (int i = 0; i < kVoltageCount; ++i) {
    QAction* a = VoltageMenu->addAction(kVoltageCaptions[i]);
    a->setCheckable(true);
    a->setData(i);  // the Tag: the voltage index
    m_voltageGroup->addAction(a);
    // The default voltage starts checked, matching the caption Label5 gets from
    // voltageLabel(kDefaultVoltageIndex) in buildCentre.
    if (i == kDefaultVoltageIndex) a->setChecked(true);
  }

  Baustein1 = action(nullptr, "Baustein1", "&Baustein");
  LeerTest = action(nullptr, "LeerTest", "Leert&est");
  Lesen1 = menu(nullptr, "Lesen1", "&Lesen");
  Programm1 = action(Lesen1, "Programm1", "&Programm");
  Lesen1->addSeparator();
  EEDaten1 = action(Lesen1, "EEDaten1", "&EEDaten");
  Vergleichen1 = action(nullptr, "Vergleichen1", "&Vergleichen");

  Programmieren1 = menu(nullptr, "Programmieren1", "&Programmieren");
  EraseAndCode =
      action(Programmieren1, "EraseAndCode", QString::fromUtf8("PIC löschen + &Code programmieren"));
  // Ctrl+P starts erase plus code programming directly, through the same handler as the menu
  // entry.
  EraseAndCode->setShortcut(QKeySequence("Ctrl+P"));
  EraseAndCodeAndData = action(Programmieren1, "EraseAndCodeAndData",
                               QString::fromUtf8("PIC löschen + Code + &Daten programmieren"));
  Programmieren1->addSeparator();
  Code1 = action(Programmieren1, "Code1", "C&ode");
  Daten1 = action(Programmieren1, "Daten1", "D&aten");
  CodeDaten1 = action(Programmieren1, "CodeDaten1", "Code&+Daten");
  Programmieren1->addSeparator();
  Konfigurationswort1 = action(Programmieren1, "Konfigurationswort1", "&Konfigurationswort");
  Programmieren1->addSeparator();
  Loeschen1 = action(Programmieren1, "Loeschen1", QString::fromUtf8("PIC &löschen"));

  Info1 = menu(nullptr, "Info1", "&Info");
  DatumFirmware1 = action(Info1, "DatumFirmware1", "Datum &Firmware");
  DatumSoftware1 = action(Info1, "DatumSoftware1", "Datum &Software");
  Info1->addSeparator();
  Ueber1 = action(Info1, "Ueber1", QString::fromUtf8("Über"));
  Hilfe1 = action(nullptr, "Hilfe1", "&Hilfe");
}

// Must run after m_image exists, because the grid model is built on a reference to it. It calls
// buildConfigGroups and buildPanels, whose widgets it then places or leaves as overlays.
void ProgrammerWindow::buildCentre() {
  auto* centre = new QWidget(this);
  centre->setObjectName("Centre");
  setCentralWidget(centre);
  auto* layout = new QHBoxLayout(centre);

  auto* left = new QVBoxLayout;
  auto* switchRow = new QHBoxLayout;
  auto label = [&](const char* name, const QString& caption) {
    auto* l = new QLabel(caption, centre);
    l->setObjectName(name);
    return l;
  };
  Label12 = label("Label12", "Programmcode");
  Label13 = label("Label13", "Daten");
  for (QLabel* l : {Label12, Label13}) {
    l->setCursor(Qt::PointingHandCursor);
    // Both labels act as the code/data switch. Their clicks reach the window's eventFilter,
    // because they are plain labels with no clicked signal.
    l->installEventFilter(this);
    switchRow->addWidget(l);
  }
  switchRow->addStretch();
  left->addLayout(switchRow);
  m_grid = new MemoryImageModel(m_image, this);
  StringGrid1 = new QTableView(centre);
  StringGrid1->setObjectName("StringGrid1");
  StringGrid1->setModel(m_grid);
  StringGrid1->horizontalHeader()->hide();
  StringGrid1->verticalHeader()->hide();
  // Cells never open an inline editor. Changes go through the double-click handler and the Edit1
  // field in GroupBox3.
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setMinimumWidth(760);
  left->addWidget(StringGrid1);
  layout->addLayout(left, 3);

  auto* right = new QVBoxLayout;
  auto* labels = new QGridLayout;
  Label1 = label("Label1", "");
  Label2 = label("Label2", "");
  Label3 = label("Label3", "");
  Label4 = label("Label4", "");
  Label5 = label("Label5", QString::fromStdString(voltageLabel(kDefaultVoltageIndex)));
  Label7 = label("Label7", "");
  Label10 = label("Label10", "  ");
  Label21 = label("Label21", "Erase + Prog");
  Label21->setCursor(Qt::PointingHandCursor);
  Label21->installEventFilter(this);
  // The labels are stacked in this order, not in the order they were created: Label3 first,
  // Label21 last.
  int r = 0;
  for (QLabel* l : {Label3, Label4, Label1, Label2, Label5, Label7, Label10, Label21})
    labels->addWidget(l, r++, 0);
  // The state labels beside the socket picture, the configuration boxes in two columns: the
  // window then fits a screen 800 pixels high.
  auto* top = new QHBoxLayout;
  auto* state = new QVBoxLayout;
  state->addLayout(labels);
  m_picture = new SocketPicture(centre);
  BitBtn1 = new QPushButton("Board", centre);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn2 = new QPushButton("Board (s)", centre);
  BitBtn2->setObjectName("BitBtn2");
  // The "(s)" variant of the board button starts hidden. Only one of the two buttons is meant to
  // show at a time.
  BitBtn2->hide();
  state->addWidget(BitBtn1);
  state->addWidget(BitBtn2);
  state->addStretch();
  top->addLayout(state);
  top->addWidget(m_picture);
  right->addLayout(top);
  // Creates GroupBox1 and GroupBox2. It has to run before the two addWidget calls below, which
  // would otherwise add null pointers.
  buildConfigGroups(centre);
  right->addWidget(GroupBox1);
  right->addWidget(GroupBox2);
  right->addStretch();
  layout->addLayout(right, 1);

  // The panels are children of centre but in no layout. They float over the grid at fixed
  // geometries and stay hidden until a handler shows them.
  buildPanels(centre);
  // The status bar panel shows the current file name. It starts with the name used before any file
  // is loaded or saved.
  StatusPanel0 = new QLabel("Noname.obj", this);
  StatusPanel0->setObjectName("StatusBar1Panel0");
  auto* bar = new QStatusBar(this);
  bar->setObjectName("StatusBar1");
  bar->addWidget(StatusPanel0, 1);
  setStatusBar(bar);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  // Only configured here; the poll does not start until something calls start on Timer1.
  Timer1->setInterval(kPollMs);
  RemoteTimer = new QTimer(this);
  RemoteTimer->setObjectName("RemoteTimer");
  RemoteTimer->setInterval(kRemoteMs);
  // Single-shot, so each start gives exactly one runNextRemoteCommand call; the next command needs
  // the timer started again.
  RemoteTimer->setSingleShot(true);
}

void ProgrammerWindow::buildConfigGroups(QWidget* parent) {
  GroupBox1 = new QGroupBox("Konfigurationswort", parent);
  GroupBox1->setObjectName("GroupBox1");
  auto* boxes = new QGridLayout(GroupBox1);
  // Rows per column, rounded up so that two columns hold every box. If kConfigBoxCount were 9,
  // rows would be 5 and box index 5 would land at row 0, column 1: boxes fill the first column top
  // to bottom, then the second.
  const int rows = (kConfigBoxCount + 1) / 2;
  for (int i = 0; i < kConfigBoxCount; ++i) {
    m_boxes[i] = new QCheckBox(GroupBox1);
    // Object names count from 1, so m_boxes[0] is CheckBox1.
    m_boxes[i]->setObjectName(QString("CheckBox%1").arg(i + 1));
    boxes->addWidget(m_boxes[i], i % rows, i / rows);
  }
  GroupBox2 = new QGroupBox("Oszillatortyp", parent);
  GroupBox2->setObjectName("GroupBox2");
  auto* oscillators = new QGridLayout(GroupBox2);
  for (int i = 0; i < kOscillatorCount; ++i) {
    m_oscillators[i] = new QRadioButton(GroupBox2);
    m_oscillators[i]->setObjectName(QString("RadioButton%1").arg(i + 1));
    // Four oscillator buttons per column: index 5 goes to row 1, column 1.
    oscillators->addWidget(m_oscillators[i], i % 4, i / 4);
  }
}

void ProgrammerWindow::buildPanels(QWidget* parent) {
  // Each overlay panel is a group box that fills its own background, so it hides the grid beneath
  // it. It is created hidden.
  auto panel = [&](const char* name) {
    auto* w = new QGroupBox(parent);
    w->setObjectName(name);
    w->setAutoFillBackground(true);
    w->hide();
    return w;
  };
  auto button = [&](QWidget* owner, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(name);
    return b;
  };

  // Device selection
  Panel1 = panel("Panel1");
  static_cast<QGroupBox*>(Panel1)->setTitle(QString::fromUtf8("  Neuer Baustein auswählen"));
  auto* p1 = new QVBoxLayout(Panel1);
  // Ten device names per row, with one more row for the remainder. For 95 devices that gives 10
  // rows, and device i sits at row i / 10, column i % 10. When kDeviceCount is a multiple of 10,
  // the last row stays empty.
  StringGrid2 = new QTableWidget(kDeviceCount / 10 + 1, 10, Panel1);
  StringGrid2->setObjectName("StringGrid2");
  StringGrid2->horizontalHeader()->hide();
  StringGrid2->verticalHeader()->hide();
  StringGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
  for (int i = 0; i < kDeviceCount; ++i)
    StringGrid2->setItem(i / 10, i % 10, new QTableWidgetItem(QString::fromStdString(nameTableEntry(i))));
  p1->addWidget(StringGrid2);
  auto* p1buttons = new QHBoxLayout;
  Button3 = button(Panel1, "Button3", "Ok");
  Button1 = button(Panel1, "Button1", "Abbruch");
  p1buttons->addWidget(Button3);
  p1buttons->addWidget(Button1);
  p1->addLayout(p1buttons);
  // Fixed size and position, because the panel is outside the layouts and would otherwise keep the
  // default size of an unplaced widget.
  Panel1->resize(720, 330);
  Panel1->move(56, 0);

  // Progress and wait
  Panel2 = panel("Panel2");
  auto* p2 = new QHBoxLayout(Panel2);
  Gauge1 = new QProgressBar(Panel2);
  Gauge1->setObjectName("Gauge1");
  Label9 = new QLabel("0000", Panel2);
  Label9->setObjectName("Label9");
  p2->addWidget(Gauge1);
  p2->addWidget(Label9);
  // Panel2 carries the progress bar and Label9, which starts at "0000". Panel3 below it is the
  // wait notice whose Button2 requests an abort.
  Panel2->setGeometry(200, 300, 360, 50);
  Panel3 = panel("Panel3");
  auto* p3 = new QHBoxLayout(Panel3);
  p3->addWidget(new QLabel("Bitte warten...", Panel3));
  Button2 = button(Panel3, "Button2", "Abbruch");
  p3->addWidget(Button2);
  Panel3->setGeometry(200, 240, 360, 50);
  // Label6 is a big red notice placed directly on centre. It stays hidden until some code shows
  // it.
  Label6 = new QLabel(parent);
  Label6->setObjectName("Label6");
  Label6->setStyleSheet("QLabel { color: red; font-size: 18pt; font-weight: bold; }");
  Label6->setGeometry(120, 160, 560, 60);
  Label6->hide();

  // File format
  Panel4 = panel("Panel4");
  static_cast<QGroupBox*>(Panel4)->setTitle("Format des Hexfiles");
  auto* p4 = new QVBoxLayout(Panel4);
  RadioHex8 = new QRadioButton("IntelHex 8", Panel4);
  RadioHex8->setObjectName("RadioButtonHex8");
  RadioHex16 = new QRadioButton("IntelHex 16", Panel4);
  RadioHex16->setObjectName("RadioButtonHex16");
  Button4 = button(Panel4, "Button4", "OK");
  p4->addWidget(RadioHex8);
  p4->addWidget(RadioHex16);
  p4->addWidget(Button4);
  Panel4->setGeometry(250, 120, 220, 140);

  // Calibration value
  Panel5 = panel("Panel5");
  static_cast<QGroupBox*>(Panel5)->setTitle(QString::fromUtf8("OSCCAL im PIC ist ungültig"));
  auto* p5 = new QGridLayout(Panel5);
  NewValueLabel = new QLabel("neuer Wert:", Panel5);
  NewValueLabel->setObjectName("NewValueLabel");
  p5->addWidget(NewValueLabel, 0, 0);
  Edit2 = new QLineEdit(Panel5);
  Edit2->setObjectName("Edit2");
  p5->addWidget(Edit2, 0, 1);
  ValueExampleLabel = new QLabel("z.B. 0Cxx", Panel5);
  ValueExampleLabel->setObjectName("ValueExampleLabel");
  p5->addWidget(ValueExampleLabel, 1, 1);
  auto* ok5 = button(Panel5, "Button5", "OK");
  Button6 = button(Panel5, "Button6", "Default");
  auto* default5 = Button6;
  // Default only fills Edit2 with a preset value. Nothing is accepted until the OK button is used.
  connect(default5, &QPushButton::clicked, this, [this] { Edit2->setText("0C08"); });
  p5->addWidget(ok5, 2, 0);
  p5->addWidget(default5, 2, 1);
  Panel5->setGeometry(288, 168, 260, 120);

  // Cell editing
  GroupBox3 = panel("GroupBox3");
  GroupBox3->setTitle(QString::fromUtf8("      Code-/Daten ändern"));
  auto* g3 = new QHBoxLayout(GroupBox3);
  Label14 = new QLabel(GroupBox3);
  Label14->setObjectName("Label14");
  Edit1 = new QLineEdit(GroupBox3);
  Edit1->setObjectName("Edit1");
  g3->addWidget(Label14);
  g3->addWidget(Edit1);
  // GroupBox3 holds the single-cell editor. Label14 and Edit1 are filled when a cell is
  // double-clicked.
  GroupBox3->setGeometry(300, 20, 260, 60);
}

// Every connect below dereferences a widget or action pointer, so this must run after buildMenus
// and buildCentre.
void ProgrammerWindow::connectAll() {
  connect(Laden1, &QAction::triggered, this, [this] {
    // The open dialog's filter depends on the saved formatMemory setting. A cancelled dialog
    // returns an empty name, and nothing is loaded then.
    QString name = QFileDialog::getOpenFileName(this, stripAmpersand(Laden1->text()), QString(),
                                                qtFilter(openDialogFilter(m_settings.formatMemory)));
    if (!name.isEmpty()) loadFile(name);
  });
  connect(Speichern1, &QAction::triggered, this, &ProgrammerWindow::saveAsking);
  connect(Speichernunter1, &QAction::triggered, this, [this] {
    QString name =
        QFileDialog::getSaveFileName(this, stripAmpersand(Speichernunter1->text()),
                                     QString::fromStdString(fileNamePart(m_fileName.toStdString())),
                                     QString(), nullptr, QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty()) return;
    // The format is chosen by a substring anywhere in the upper-cased path, with ".OBJ" tested
    // first, so "a.obj.hex" gives 2. A name containing neither keeps the previous formatMemory.
    if (name.toUpper().contains(".OBJ")) m_settings.formatMemory = 2;
    else if (name.toUpper().contains(".HEX")) m_settings.formatMemory = 1;
    // The file name and the status bar change before saveAsking, so the save that follows uses the
    // newly chosen name.
    m_fileName = name;
    StatusPanel0->setText(name);
    saveAsking();
  });
  connect(FormatdesHexfiles1, &QAction::triggered, this, [this] {
    // The radios mirror the image's current format when the panel opens. A click on either changes
    // m_image.format at once, and Button4 only hides the panel.
    RadioHex16->setChecked(m_image.format == HexFormat::IntelHex16);
    RadioHex8->setChecked(m_image.format == HexFormat::IntelHex8);
    Panel4->show();
    Panel4->raise();
  });
  connect(RadioHex8, &QRadioButton::clicked, this, [this] { m_image.format = HexFormat::IntelHex8; });
  connect(RadioHex16, &QRadioButton::clicked, this, [this] { m_image.format = HexFormat::IntelHex16; });
  connect(Button4, &QPushButton::clicked, Panel4, &QWidget::hide);
  connect(Ende1, &QAction::triggered, this, &ProgrammerWindow::exitProgram);

  connect(Schnittstelle1, &QAction::triggered, this, &ProgrammerWindow::choosePortAndConnect);
  connect(Betriebsspannung1, &QAction::triggered, this,
          [this] { VoltageMenu->popup(mapToGlobal(QPoint(100, 35))); });
  connect(m_voltageGroup, &QActionGroup::triggered, this, [this](QAction* a) {
    // The voltage index is the number stored in the action's data when the menu was built.
    m_link.setVoltageIndex(a->data().toInt());
    a->setChecked(true);
  });
  // Speed modes as the link numbers them: Default 0, slow 1, Fast 2.
  const std::pair<QAction*, int> speeds[] = {{Default1, 0}, {slow1, 1}, {Fast1, 2}};
  for (auto [a, mode] : speeds) {
    connect(a, &QAction::triggered, this, [this, mode = mode] {
      m_link.setSpeedMode(mode);
      m_settings.speedMode = mode;
      // After setSpeedMode the link's timing is read back into the settings, so the stored delay
      // and count match the chosen mode.
      m_settings.programDelay = m_link.timing().delay;
      m_settings.programCount = m_link.timing().count;
    });
  }

  connect(Baustein1, &QAction::triggered, this, &ProgrammerWindow::showDeviceChoice);
  connect(StringGrid2, &QTableWidget::cellDoubleClicked, this, &ProgrammerWindow::chooseDeviceCell);
  connect(Button3, &QPushButton::clicked, this, &ProgrammerWindow::acceptDeviceChoice);
  connect(Button1, &QPushButton::clicked, this, &ProgrammerWindow::cancelDeviceChoice);

  // Each menu operation is paired with a callable that returns success. The write operations first
  // call partFits(), and && skips the operation when it returns false. Reads, blank check, verify
  // and erase run without that check.
  const std::pair<QAction*, std::function<bool()>> operations[] = {
      {LeerTest, [this] { return m_ops.blankCheck(); }},
      {Programm1, [this] { return m_ops.readProgram(true); }},
      {EEDaten1, [this] { return m_ops.readData(); }},
      {Vergleichen1, [this] { return m_ops.verifyProgram(); }},
      {EraseAndCode, [this] { return partFits() && m_ops.eraseAndCode(true); }},
      {EraseAndCodeAndData, [this] { return partFits() && m_ops.eraseAndCodeAndData(); }},
      {Code1, [this] { return partFits() && m_ops.programCode(false); }},
      {Daten1, [this] { return partFits() && m_ops.programData(false); }},
      {CodeDaten1, [this] { return partFits() && m_ops.codeAndData(); }},
      {Konfigurationswort1, [this] { return partFits() && m_ops.configurationOnly(); }},
      {Loeschen1, [this] { return m_ops.erase(); }},
  };
  for (const auto& [a, run] : operations)
    connect(a, &QAction::triggered, this, [this, run = run] { runOperation(run); });

  connect(Button2, &QPushButton::clicked, this, [this] {
    // The abort flag is set before abortOperation is called, so a running operation can see the
    // request even if it checks the flag and not the call.
    m_link.setAbortRequest(true);
    m_link.abortOperation();
  });
  connect(DatumFirmware1, &QAction::triggered, this, [this] {
    report(Severity::Information,
           text(51) + QString::fromStdString(firmwareDateDisplay(m_link.firmwareDate())));
  });
  connect(DatumSoftware1, &QAction::triggered, this,
          [this] { report(Severity::Information, text(49) + "12.09.2008" + "\n\r" + text(50) + "4.97"); });
  connect(Ueber1, &QAction::triggered, this, [this] {
    // Falls back to a built-in about text when the message line is empty, which is also the case
    // when no message file is loaded.
    QMessageBox::about(
        this, "Ky_RUR16",
        text(kAboutLine).isEmpty()
            ? QString::fromUtf8("Ky_RUR16 – Programmer für PIC-Mikrocontroller der Ky-Entwicklungsumgebung.")
            : text(kAboutLine));
  });
  connect(Hilfe1, &QAction::triggered, this, [this] {
    // Plain concatenation, so programFolder must already end with a path separator for the help
    // file to be found.
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_start.programFolder + "Ky_RUR16.html"));
  });

  connect(StringGrid1, &QTableView::clicked, this,
          [this](const QModelIndex& index) { m_grid->setMarked(index, false); });
  connect(StringGrid1, &QTableView::doubleClicked, this, &ProgrammerWindow::gridDoubleClicked);
  connect(Edit1, &QLineEdit::textEdited, this, &ProgrammerWindow::editTyped);

  for (int i = 0; i < kConfigBoxCount; ++i)
    connect(m_boxes[i], &QCheckBox::clicked, this, [this, i] { configBoxClicked(i); });
  for (int i = 0; i < kOscillatorCount; ++i)
    connect(m_oscillators[i], &QRadioButton::clicked, this, [this, i] { oscillatorClicked(i); });

  connect(Timer1, &QTimer::timeout, this, &ProgrammerWindow::pollBoard);
  connect(RemoteTimer, &QTimer::timeout, this, &ProgrammerWindow::runNextRemoteCommand);
  // Each time the application becomes active again, the window checks whether the current file has
  // changed on disk since it was last read.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) reloadIfChanged();
  });
}

void ProgrammerWindow::setCaptionsFromMessages() {
  // Without a loaded message table, every built-in German caption stays as it is.
  if (!m_messages.loaded()) return;
  // Generic over the target type, so it serves labels, buttons and actions alike. It changes a
  // caption only when its line is not empty, which leaves the built-in caption as the fallback.
  auto set = [this](auto* target, int line) {
    QString t = text(line);
    if (!t.isEmpty()) target->setText(t);
  };
  set(Button1, 82);
  set(Button2, 82);
  set(Label12, 70);
  set(Label13, 71);
  set(NewValueLabel, kNewValueLine);
  set(ValueExampleLabel, kValueExampleLine);
  set(Button6, kSpeedDefaultLine);
  set(BitBtn1, kBoardLine);
  // The second board button gets the same caption as the first, plus the " (s)" suffix it had when
  // built.
  if (!text(kBoardLine).isEmpty()) BitBtn2->setText(text(kBoardLine) + " (s)");
  GroupBox1->setTitle(stripAmpersand(text(175)));
  GroupBox2->setTitle(text(80));
  const std::pair<QGroupBox*, int> panels[] = {{static_cast<QGroupBox*>(Panel1), kPanelNewPartLine},
                                               {static_cast<QGroupBox*>(Panel5), kPanelCalibrationLine},
                                               {GroupBox3, kPanelEditLine}};
  for (auto [panel, line] : panels)
    if (!text(line).isEmpty()) panel->setTitle("  " + text(line));
  const std::pair<QMenu*, int> menus[] = {{Datei1, 101},         {Einstellungen1, 102}, {Lesen1, 105},
                                          {Programmieren1, 107}, {Info1, 108},          {ProgModus1, 123}};
  for (auto [menu, line] : menus)
    if (!text(line).isEmpty()) menu->setTitle(text(line));
  const std::pair<QAction*, int> actions[] = {{Baustein1, 103},
                                              {LeerTest, 104},
                                              {Vergleichen1, 106},
                                              {Hilfe1, 109},
                                              {Laden1, 111},
                                              {Speichern1, 112},
                                              {Speichernunter1, 113},
                                              {FormatdesHexfiles1, 115},
                                              {Ende1, 117},
                                              {Schnittstelle1, 121},
                                              {Betriebsspannung1, 122},
                                              {Programm1, 151},
                                              {EEDaten1, 153},
                                              {EraseAndCode, 168},
                                              {EraseAndCodeAndData, 169},
                                              {Code1, 171},
                                              {Daten1, 172},
                                              {CodeDaten1, 173},
                                              {Konfigurationswort1, 175},
                                              {Loeschen1, 177},
                                              {DatumFirmware1, 181},
                                              {DatumSoftware1, 182},
                                              {Ueber1, 184},
                                              {Default1, kSpeedDefaultLine},
                                              {slow1, kSpeedSlowLine},
                                              {Fast1, kSpeedFastLine}};
  // Applies the same empty-line fallback to every action, including the three speed entries.
  for (auto [a, line] : actions) set(a, line);
}
