/*
 * Main window of the programmer front end, built with Qt: menus, a grid of program or data cells,
 * state labels beside a socket picture, the configuration boxes and oscillator buttons, and hidden
 * overlay panels. FormUi passes the operations' requests for questions, reports, progress and
 * redraws to the window. FormActivate reads settings and messages, opens the port, looks for the
 * board and loads the start file, then goOnline starts Timer1, which polls the board every 1.5 s.
 * runOperation sets m_busy and stops the poll for the length of any operation. With remote
 * commands a RemoteRunner runs one command per RemoteTimer tick, and finish ends the program with
 * an exit code.
 */
#include "formxky.h"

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
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "common/paths.h"
#include "common/textfile.h"
#include "programmer/devicetable.h"
#include "programmer/frontend/ops/faults.h"
#include "programmer/objfile.h"
#include "serselform.h"
#include "socketpicture.h"

using namespace ky;

namespace {

// An address column, sixteen cells and one wide column after them.
constexpr int kGridColumns = 18;
// Message lines of the panel titles and the About text.
constexpr int kPanelNewPartLine = 37;
// Message line of the calibration panel's title.
constexpr int kPanelCalibrationLine = 38;
// Message line of the cell-editing panel's title.
constexpr int kPanelEditLine = 39;
// Message line of the About text; when it is empty a built-in text is shown.
constexpr int kAboutLine = 52;
// Captions added to the message file's free lines, so that they follow the language too.
constexpr int kSpeedDefaultLine = 124, kSpeedSlowLine = 125, kSpeedFastLine = 126;
constexpr int kBoardLine = 127, kOkLine = 128, kNoPortLine = 129;
constexpr int kNewValueLine = 130, kValueExampleLine = 131;
// One header row plus 512 rows of sixteen cells; the rows a device does not use are hidden.
constexpr int kGridRows = 513;
// Poll interval of Timer1.
constexpr int kPollMs = 1500;
// Delay between remote steps; the timer is single-shot and re-armed after each step.
constexpr int kRemoteMs = 250;
constexpr int kOnlineTries = 5;   // start-up identifies until online, but not for ever
// Read time-out used only during a poll step; the link's own read time-out is restored afterwards.
constexpr std::chrono::milliseconds kPollAnswerTimeOut{250};
const QColor kLime(0x00, 0xFF, 0x00);
const QColor kButtonFace(0xF0, 0xF0, 0xF0);

// Message texts are cp1252; they are converted to UTF-8 before they become QStrings.
QString fromCp(const std::string& s) { return QString::fromStdString(cp1252ToUtf8(s)); }
// Messages break lines with "\n\r", which is turned into "\n" for the dialogs.
QString forDialog(QString text) { return text.replace("\n\r", "\n"); }
// Removes the menu accelerator markers from a caption.
QString stripAmpersand(QString s) { return s.remove('&'); }

// Without autoFillBackground the label would not paint its Window colour.
void colour(QLabel* label, const QColor& background) {
  label->setAutoFillBackground(true);
  QPalette p = label->palette();
  p.setColor(QPalette::Window, background);
  label->setPalette(p);
}

// Turns "name|pattern|name|pattern" into Qt's "name (pattern);;..." form: "Hex|*.hex|Obj|*.obj"
// gives "Hex (*.hex);;Obj (*.obj)"; an unpaired last entry is dropped.
QString qtFilter(const std::string& filter) {
  QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) out << parts[i] + " (" + parts[i + 1] + ")";
  return out.join(";;");
}

}  // namespace

// The operations' view of the window.
class TFormXKy::FormUi : public OperationUi {
 public:
  explicit FormUi(TFormXKy& form) : m_form(form) {}
  bool askYesNo(const std::string& text) override { return m_form.ask(fromCp(text)); }
  void report(Severity severity, const std::string& text) override { m_form.report(severity, fromCp(text)); }
  void frame(bool on) override { m_form.frame(on); }
  // Status text goes to the large red Label6 and makes it visible.
  void status(const std::string& text) override {
    m_form.Label6->setText(fromCp(text));
    m_form.Label6->setVisible(true);
  }
  void notice(const std::string& text) override {
    // In remote mode with an output function set, notices go there instead of the status bar.
    if (m_form.remoteMode() && m_form.remoteOutput) return m_form.remoteOutput(fromCp(text));
    m_form.StatusPanel0->setText(fromCp(text));
  }
  // Percentage on the progress bar and the current address beside it in Panel2.
  void progress(int percent, const std::string& address) override {
    m_form.Gauge1->setValue(percent);
    m_form.Label9->setText(QString::fromStdString(address));
  }
  void processEvents() override { QCoreApplication::processEvents(); }
  // After the image changes, both the grid and the configuration controls are redrawn from it.
  void imageChanged() override {
    m_form.CodeToGrid();
    m_form.showConfig();
  }
  void showDataView(bool data) override { m_form.setDataView(data); }
  std::optional<uint16_t> askCalibration(uint16_t shown) override;

 private:
  TFormXKy& m_form;
};

// Panel5: the run waits, handling events, until "OK" closes the panel.
std::optional<uint16_t> TFormXKy::FormUi::askCalibration(uint16_t shown) {
  // In remote mode there is nobody to type a value, so no value is returned.
  if (m_form.remoteMode()) return std::nullopt;
  // A set hook answers instead of the panel.
  if (m_form.calibrationHook) return m_form.calibrationHook(shown);
  // The edit starts with the shown value in hex.
  m_form.Edit2->setText(QString::fromStdString(hexWordText(shown)));
  m_form.Panel5->move(288, 168);
  m_form.Panel5->show();
  m_form.Panel5->raise();
  // A nested event loop keeps the window working while it waits for a click on the panel's OK.
  QEventLoop loop;
  bool accepted = false;
  // Found by object name, so Button5's name in buildPanels must not change.
  auto ok = m_form.Panel5->findChild<QPushButton*>("Button5");
  auto conn = QObject::connect(ok, &QPushButton::clicked, &loop, [&] {
    accepted = true;
    loop.quit();
  });
  loop.exec();
  // Disconnected so a later click cannot reach the loop and flag, which live only in this call.
  QObject::disconnect(conn);
  m_form.Panel5->hide();
  bool valid = false;
  // The entry is read as hex; an empty or non-hex entry gives no value.
  uint value = m_form.Edit2->text().trimmed().toUInt(&valid, 16);
  if (!accepted || !valid) return std::nullopt;
  return static_cast<uint16_t>(value);
}

// C++ initialises members in declaration order, so m_serial, m_image, m_messages and m_ui must be
// declared before m_link and m_ops, which receive them.
TFormXKy::TFormXKy(FrontendStart start, QWidget* parent)
    : QMainWindow(parent),
      m_start(std::move(start)),
      m_link(m_serial, linkEvents()),
      m_ui(std::make_unique<FormUi>(*this)),
      m_ops(m_link, m_image, m_messages, *m_ui) {
  setObjectName("FormXKy");
  setWindowTitle("Ky_RUR16");
  buildMenus();
  buildCentre();
  connectAll();
  setCaptionsFromMessages();
  initGrid();
  // A non-empty command list turns the window into a remote run.
  if (!m_start.remoteCommands.isEmpty()) {
    std::vector<std::string> commands;
    for (const QString& c : m_start.remoteCommands) commands.push_back(c.toStdString());
    RemoteRunner::Hooks hooks;
    hooks.save = [this] { return saveFile(); };
    // A script programs what it loaded, never an image nobody read, and only into its part.
    hooks.programmable = [this] {
      // The hook returns a reason text, empty when the loaded image fits the part.
      return m_fileLoaded ? partFaultText(m_messages, m_image, m_link.device()) : m_messages.text(kMsgNoFileLoaded);
    };
    // Message lines for the runner, in UTF-8.
    hooks.message = [this](int line) { return cp1252ToUtf8(m_messages.text(line)); };
    m_remote = std::make_unique<RemoteRunner>(std::move(commands), hooks);
    // The operations are told they run remotely before any step.
    m_ops.setRemote(true);
    setWindowTitle("Ky_RUR16  remote");
  }
}

TFormXKy::~TFormXKy() = default;

// ---------------------------------------------------------------- building

void TFormXKy::buildMenus() {
  // An action with no menu goes straight onto the menu bar as a top-level entry.
  auto action = [this](QMenu* menu, const char* name, const QString& caption) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (menu) menu->addAction(a);
    else menuBar()->addAction(a);
    return a;
  };
  auto menu = [this](QMenu* parent, const char* name, const QString& caption) {
    QMenu* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    m->setObjectName(name);
    return m;
  };
  // Built-in German captions; setCaptionsFromMessages replaces them from the message file, and the
  // object names stay.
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
  // The group makes the three speed actions exclusive.
  auto* speeds = new QActionGroup(this);
  Default1 = action(ProgModus1, "Default1", "Default");
  slow1 = action(ProgModus1, "slow1", "Slow");
  Fast1 = action(ProgModus1, "Fast1", "Fast");
  for (QAction* a : {Default1, slow1, Fast1}) {
    a->setCheckable(true);
    speeds->addAction(a);
  }
  // The voltage menu is not on the menu bar; Betriebsspannung1 pops it up.
  VoltageMenu = new QMenu(this);
  VoltageMenu->setObjectName("VoltageMenu");
  m_voltageGroup = new QActionGroup(this);
  for (int i = 0; i < kVoltageCount; ++i) {
    QAction* a = VoltageMenu->addAction(kVoltageCaptions[i]);
    a->setCheckable(true);
    a->setData(i);  // the Tag: the voltage index
    m_voltageGroup->addAction(a);
    // The default voltage starts checked.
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
  EraseAndCode = action(Programmieren1, "EraseAndCode", QString::fromUtf8("PIC löschen + &Code programmieren"));
  // Ctrl+P runs erase plus code programming.
  EraseAndCode->setShortcut(QKeySequence("Ctrl+P"));
  EraseAndCodeAndData =
      action(Programmieren1, "EraseAndCodeAndData", QString::fromUtf8("PIC löschen + Code + &Daten programmieren"));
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

void TFormXKy::buildCentre() {
  auto* centre = new QWidget(this);
  centre->setObjectName("Centre");
  setCentralWidget(centre);
  auto* layout = new QHBoxLayout(centre);

  auto* left = new QVBoxLayout;
  auto* switchRow = new QHBoxLayout;
  // Labels are children of the central widget so the layouts can place them.
  auto label = [&](const char* name, const QString& caption) {
    auto* l = new QLabel(caption, centre);
    l->setObjectName(name);
    return l;
  };
  Label12 = label("Label12", "Programmcode");
  Label13 = label("Label13", "Daten");
  for (QLabel* l : {Label12, Label13}) {
    l->setCursor(Qt::PointingHandCursor);
    // Clicks on these labels are caught in eventFilter to switch between code and data.
    l->installEventFilter(this);
    switchRow->addWidget(l);
  }
  switchRow->addStretch();
  left->addLayout(switchRow);
  StringGrid1 = new QTableWidget(kGridRows, kGridColumns, centre);
  StringGrid1->setObjectName("StringGrid1");
  StringGrid1->horizontalHeader()->hide();
  StringGrid1->verticalHeader()->hide();
  // Cells are not edited in place; a double click opens the GroupBox3 panel instead.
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
  // Heartbeat label, recoloured on every poll tick.
  Label10 = label("Label10", "  ");
  Label21 = label("Label21", "Erase + Prog");
  Label21->setCursor(Qt::PointingHandCursor);
  // Clicking Label21 runs erase plus code through eventFilter.
  Label21->installEventFilter(this);
  int r = 0;
  for (QLabel* l : {Label3, Label4, Label1, Label2, Label5, Label7, Label10, Label21}) labels->addWidget(l, r++, 0);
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
  // Only one board button is visible; Bauteil picks it by the board variant.
  BitBtn2->hide();
  state->addWidget(BitBtn1);
  state->addWidget(BitBtn2);
  state->addStretch();
  top->addLayout(state);
  top->addWidget(m_picture);
  right->addLayout(top);
  // Builds GroupBox1 and GroupBox2, which must exist before they are added just below.
  buildConfigGroups(centre);
  right->addWidget(GroupBox1);
  right->addWidget(GroupBox2);
  right->addStretch();
  layout->addLayout(right, 1);

  // The panels are children of the central widget but in no layout: they sit at fixed positions,
  // hidden, over the grid.
  buildPanels(centre);
  StatusPanel0 = new QLabel("Noname.obj", this);
  StatusPanel0->setObjectName("StatusBar1Panel0");
  auto* bar = new QStatusBar(this);
  bar->setObjectName("StatusBar1");
  bar->addWidget(StatusPanel0, 1);
  setStatusBar(bar);

  // Neither timer starts here; goOnline starts Timer1, and FormActivate starts RemoteTimer in a
  // remote run.
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(kPollMs);
  RemoteTimer = new QTimer(this);
  RemoteTimer->setObjectName("RemoteTimer");
  RemoteTimer->setInterval(kRemoteMs);
  RemoteTimer->setSingleShot(true);
}

void TFormXKy::buildConfigGroups(QWidget* parent) {
  GroupBox1 = new QGroupBox("Konfigurationswort", parent);
  GroupBox1->setObjectName("GroupBox1");
  auto* boxes = new QGridLayout(GroupBox1);
  // Six rows, so boxes 0..5 fill the first column and 6..10 the second: box 7 lands in row 1,
  // column 1.
  const int rows = (kConfigBoxCount + 1) / 2;
  for (int i = 0; i < kConfigBoxCount; ++i) {
    m_boxes[i] = new QCheckBox(GroupBox1);
    m_boxes[i]->setObjectName(QString("CheckBox%1").arg(i + 1));
    boxes->addWidget(m_boxes[i], i % rows, i / rows);
  }
  GroupBox2 = new QGroupBox("Oszillatortyp", parent);
  GroupBox2->setObjectName("GroupBox2");
  auto* oscillators = new QGridLayout(GroupBox2);
  for (int i = 0; i < kOscillatorCount; ++i) {
    m_oscillators[i] = new QRadioButton(GroupBox2);
    m_oscillators[i]->setObjectName(QString("RadioButton%1").arg(i + 1));
    // Four buttons per column: 0..3 on the left, 4..7 on the right.
    oscillators->addWidget(m_oscillators[i], i % 4, i / 4);
  }
}

void TFormXKy::buildPanels(QWidget* parent) {
  // Filled backgrounds make the panels cover what lies beneath them.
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
  // Ten names per row; a cell's name index is row * 10 + column, as chooseDeviceCell and
  // Baustein1Click expect.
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
  Panel2->setGeometry(200, 300, 360, 50);
  Panel3 = panel("Panel3");
  auto* p3 = new QHBoxLayout(Panel3);
  p3->addWidget(new QLabel("Bitte warten...", Panel3));
  Button2 = button(Panel3, "Button2", "Abbruch");
  p3->addWidget(Button2);
  Panel3->setGeometry(200, 240, 360, 50);
  // Large red text used for status, search and wait messages.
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
  // "Default" only fills the edit; the value still has to be confirmed with OK.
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
  GroupBox3->setGeometry(300, 20, 260, 60);
}

void TFormXKy::connectAll() {
  connect(Laden1, &QAction::triggered, this, [this] {
    QString name = QFileDialog::getOpenFileName(this, stripAmpersand(Laden1->text()), QString(),
                                                qtFilter(openDialogFilter(m_settings.formatMemory)));
    if (!name.isEmpty()) Laden(name);
  });
  connect(Speichern1, &QAction::triggered, this, &TFormXKy::Speichern1Click);
  connect(Speichernunter1, &QAction::triggered, this, [this] {
    QString name = QFileDialog::getSaveFileName(this, stripAmpersand(Speichernunter1->text()),
                                                QString::fromStdString(fileNamePart(m_fileName.toStdString())),
                                                QString(), nullptr, QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty()) return;
    // The extension picks the remembered format: ".OBJ" gives 2, ".HEX" gives 1, any other name
    // leaves it.
    if (name.toUpper().contains(".OBJ")) m_settings.formatMemory = 2;
    else if (name.toUpper().contains(".HEX")) m_settings.formatMemory = 1;
    m_fileName = name;
    StatusPanel0->setText(name);
    Speichern1Click();
  });
  connect(FormatdesHexfiles1, &QAction::triggered, this, [this] {
    // The panel opens showing the image's current format.
    RadioHex16->setChecked(m_image.format == HexFormat::IntelHex16);
    RadioHex8->setChecked(m_image.format == HexFormat::IntelHex8);
    Panel4->show();
    Panel4->raise();
  });
  connect(RadioHex8, &QRadioButton::clicked, this, [this] { m_image.format = HexFormat::IntelHex8; });
  connect(RadioHex16, &QRadioButton::clicked, this, [this] { m_image.format = HexFormat::IntelHex16; });
  connect(Button4, &QPushButton::clicked, Panel4, &QWidget::hide);
  connect(Ende1, &QAction::triggered, this, &TFormXKy::Ende1Click);

  connect(Schnittstelle1, &QAction::triggered, this, &TFormXKy::Schnittstelle1Click);
  connect(Betriebsspannung1, &QAction::triggered, this,
          [this] { VoltageMenu->popup(mapToGlobal(QPoint(100, 35))); });
  connect(m_voltageGroup, &QActionGroup::triggered, this, [this](QAction* a) {
    // The action's data holds the voltage index set in buildMenus.
    m_link.setVoltageIndex(a->data().toInt());
    a->setChecked(true);
  });
  const std::pair<QAction*, int> speeds[] = {{Default1, 0}, {slow1, 1}, {Fast1, 2}};
  for (auto [a, mode] : speeds) {
    // The mode is copied into the capture, since C++ before C++20 cannot capture a structured
    // binding.
    connect(a, &QAction::triggered, this, [this, mode = mode] {
      m_link.setSpeedMode(mode);
      m_settings.speedMode = mode;
      // The timing the link derives for the mode is kept in the settings.
      m_settings.programDelay = m_link.timing().delay;
      m_settings.programCount = m_link.timing().count;
    });
  }

  connect(Baustein1, &QAction::triggered, this, &TFormXKy::Baustein1Click);
  connect(StringGrid2, &QTableWidget::cellDoubleClicked, this, &TFormXKy::chooseDeviceCell);
  connect(Button3, &QPushButton::clicked, this, &TFormXKy::Button3Click);
  connect(Button1, &QPushButton::clicked, this, &TFormXKy::Button1Click);

  // Operations that write go through partFits first; reading, blank check, verify and erase do
  // not.
  const std::pair<QAction*, std::function<bool()>> operations[] = {
      {LeerTest, [this] { return m_ops.blankCheck(); }},
      {Programm1, [this] { return m_ops.readProgram(true); }},
      {EEDaten1, [this] { return m_ops.readData(); }},
      {Vergleichen1, [this] { return m_ops.verifyProgram(); }},
      {EraseAndCode, [this] { return partFits() && m_ops.eraseAndCode(true); }},
      {EraseAndCodeAndData, [this] { return partFits() && m_ops.eraseAndCodeAndData(); }},
      {Code1, [this] { return partFits() && m_ops.CodeProgClick(false); }},
      {Daten1, [this] { return partFits() && m_ops.DatenProgClick(false); }},
      {CodeDaten1, [this] { return partFits() && m_ops.codeAndData(); }},
      {Konfigurationswort1, [this] { return partFits() && m_ops.configurationOnly(); }},
      {Loeschen1, [this] { return m_ops.erase(); }},
  };
  // Every operation runs through runOperation, which ignores it while another one is busy.
  for (const auto& [a, run] : operations)
    connect(a, &QAction::triggered, this, [this, run = run] { runOperation(run); });

  connect(Button2, &QPushButton::clicked, this, [this] {
    // Sets the abort request on the link and calls its Abbrechen.
    m_link.setAbortRequest(true);
    m_link.Abbrechen();
  });
  connect(DatumFirmware1, &QAction::triggered, this, [this] {
    report(Severity::Information, text(51) + QString::fromStdString(firmwareDateDisplay(m_link.firmwareDate())));
  });
  connect(DatumSoftware1, &QAction::triggered, this, [this] {
    report(Severity::Information, text(49) + "12.09.2008" + "\n\r" + text(50) + "4.97");
  });
  connect(Ueber1, &QAction::triggered, this, [this] {
    QMessageBox::about(this, "Ky_RUR16",
                       text(kAboutLine).isEmpty() ? QString::fromUtf8("Ky_RUR16 – Programmer für PIC-Mikrocontroller der Ky-Entwicklungsumgebung.") : text(kAboutLine));
  });
  connect(Hilfe1, &QAction::triggered, this, [this] {
    // The help page is opened from the program folder.
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_start.programFolder + "Ky_RUR16.html"));
  });

  connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int row, int column) {
    // A single click clears the red marking a double click left; the header row and column keep
    // their colour.
    if (auto* item = StringGrid1->item(row, column); item && row > 0 && column > 0) item->setBackground(QBrush());
  });
  connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, &TFormXKy::gridDoubleClicked);
  connect(Edit1, &QLineEdit::textEdited, this, &TFormXKy::editTyped);

  for (int i = 0; i < kConfigBoxCount; ++i)
    connect(m_boxes[i], &QCheckBox::clicked, this, [this, i] { configBoxClicked(i); });
  for (int i = 0; i < kOscillatorCount; ++i)
    connect(m_oscillators[i], &QRadioButton::clicked, this, [this, i] { oscillatorClicked(i); });

  connect(Timer1, &QTimer::timeout, this, &TFormXKy::Timer1Timer);
  connect(RemoteTimer, &QTimer::timeout, this, &TFormXKy::RemoteTimerTimer);
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    // Each time the application becomes active, the file on disk is checked for changes.
    if (state == Qt::ApplicationActive) AppRestore();
  });
}

// Message line converted for display.
QString TFormXKy::text(int line) const { return fromCp(m_messages.text(line)); }

TSerSel TFormXKy::portDialog() {
  // Port dialog captions from the message file.
  return TSerSel(m_serial, {stripAmpersand(text(121)), text(kOkLine), text(82), text(kNoPortLine)});
}

// Every caption the message file gives; without the file the built-in German texts stay.
void TFormXKy::setCaptionsFromMessages() {
  // Without a message file every built-in caption stays.
  if (!m_messages.loaded()) return;
  auto set = [this](auto* target, int line) {
    QString t = text(line);
    // An empty message line keeps the caption already there.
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
  // BitBtn2 gets the same caption with " (s)" added.
  if (!text(kBoardLine).isEmpty()) BitBtn2->setText(text(kBoardLine) + " (s)");
  GroupBox1->setTitle(stripAmpersand(text(175)));
  GroupBox2->setTitle(text(80));
  const std::pair<QGroupBox*, int> panels[] = {{static_cast<QGroupBox*>(Panel1), kPanelNewPartLine},
                                               {static_cast<QGroupBox*>(Panel5), kPanelCalibrationLine},
                                               {GroupBox3, kPanelEditLine}};
  // Panel titles are set only from non-empty lines and get two leading spaces.
  for (auto [panel, line] : panels)
    if (!text(line).isEmpty()) panel->setTitle("  " + text(line));
  const std::pair<QMenu*, int> menus[] = {{Datei1, 101}, {Einstellungen1, 102}, {Lesen1, 105},
                                          {Programmieren1, 107}, {Info1, 108}, {ProgModus1, 123}};
  for (auto [menu, line] : menus)
    if (!text(line).isEmpty()) menu->setTitle(text(line));
  // clang-format off
  const std::pair<QAction*, int> actions[] = {
      {Baustein1, 103},  {LeerTest, 104},     {Vergleichen1, 106}, {Hilfe1, 109},   {Laden1, 111},
      {Speichern1, 112}, {Speichernunter1, 113}, {FormatdesHexfiles1, 115}, {Ende1, 117},
      {Schnittstelle1, 121}, {Betriebsspannung1, 122}, {Programm1, 151}, {EEDaten1, 153},
      {EraseAndCode, 168}, {EraseAndCodeAndData, 169}, {Code1, 171}, {Daten1, 172}, {CodeDaten1, 173},
      {Konfigurationswort1, 175}, {Loeschen1, 177}, {DatumFirmware1, 181}, {DatumSoftware1, 182}, {Ueber1, 184},
      {Default1, kSpeedDefaultLine}, {slow1, kSpeedSlowLine}, {Fast1, kSpeedFastLine}};
  // clang-format on
  for (auto [a, line] : actions) set(a, line);
}

// The callbacks use widgets built later in the constructor, so they can only run once it has
// finished.
LinkEvents TFormXKy::linkEvents() {
  LinkEvents e;
  e.error = [this](int line) {
    // During a quiet search errors go to Label6, with no dialog.
    if (m_quietSearch) return Label6->setText(text(line));
    report(Severity::Error, text(line));
  };
  e.warning = [this](int line) { report(Severity::Warning, text(line)); };
  e.askYesAbort = [this](const std::vector<int>& lines) {
    QStringList parts;
    for (int line : lines) parts << text(line);
    if (m_quietSearch) return false;  // the start-up and the port menu ask once, themselves
    if (remoteMode()) {  // nobody to ask: the search ends, and says why
      report(Severity::Error, parts.join("\n\r"));
      return false;
    }
    return ask(parts.join("\n\r"));
  };
  // A failed exchange colours Label7 red and shows the count; a good one clears it.
  e.exchangeResult = [this](bool failed, int count) {
    colour(Label7, failed ? QColor(Qt::red) : kButtonFace);
    Label7->setText(failed ? QString::number(count) : QString());
  };
  e.modeShown = [this](char mode) { Label4->setText(text(mode == 'P' ? 41 : 42)); };
  // The Tag property records the online state as 1 or 0.
  e.onlineChanged = [this](bool online) {
    Label1->setText(text(online ? 44 : 43));
    Label1->setProperty("Tag", online ? 1 : 0);
    colour(Label1, online ? kLime : QColor(Qt::red));
  };
  e.portState = [this](bool ok) {
    QString name = QString::fromStdString(m_serial.portName(m_serial.COMPort()));
    // With no port name known, "COM" and the port number are shown.
    if (name.isEmpty()) name = "COM" + QString::number(m_serial.COMPort());
    // A port that is not working gets the message line appended to its name.
    Label2->setText(ok ? name : name + text(45));
    colour(Label2, ok ? kLime : QColor(Qt::red));
  };
  e.searchState = [this](bool searching) {
    Label6->setText(text(46));
    Label6->setVisible(searching);
    Label1->setVisible(!searching);
    colour(Label2, searching ? QColor(Qt::red) : kLime);
    // While searching, the socket picture of the current device is shown.
    if (searching) m_picture->Display(socketPictureType(m_link.device()), false, false);
    // Events are processed so the labels repaint during a blocking search.
    QCoreApplication::processEvents();
  };
  e.portDialog = [this] {
    // The port dialog opens only in a window run.
    if (!remoteMode()) portDialog().Execute(this);
  };
  // Only a script ends when the board is not found; a window stays open, offline.
  e.closeProgram = [this] {
    // The zero-time timer lets the link's current call return before finish closes the window.
    if (remoteMode()) QTimer::singleShot(0, this, [this] { finish(1); });
  };
  return e;
}

bool TFormXKy::ask(const QString& question) {
  // A set hook answers first; a remote run without one always answers yes.
  if (askHook) return askHook(question);
  if (remoteMode()) return true;
  return QMessageBox::question(this, "Ky_RUR16", forDialog(question), QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

void TFormXKy::report(Severity severity, const QString& message) {
  // In a remote run, warnings and errors are recorded with the runner before any hook or dialog,
  // and marked as reported for this step.
  if (m_remote && severity != Severity::Information) {
    m_remote->noteError(message.toStdString());
    m_reportedInStep = true;
  }
  if (reportHook) return reportHook(severity, message);
  // A remote run without a hook shows no dialog.
  if (remoteMode()) return;
  switch (severity) {
    case Severity::Information: QMessageBox::information(this, "Ky_RUR16", forDialog(message)); break;
    case Severity::Warning: QMessageBox::warning(this, "Ky_RUR16", forDialog(message)); break;
    case Severity::Error: QMessageBox::critical(this, "Ky_RUR16", forDialog(message)); break;
  }
}

// ---------------------------------------------------------------- start-up and exit

void TFormXKy::FormActivate() {
  // The image and device are set to their start values first; Lese_config then overrides them from
  // the settings.
  Clear(m_image, kCodePart);
  Clear(m_image, kComparePart);
  CodeToGrid();
  m_link.setDevice(kStartDevice);
  m_link.setVoltageIndex(kDefaultVoltageIndex);
  m_picture->Display(0, false, false);
  m_fileName.clear();
  Lese_config();
  // Messages are loaded after the settings because the language comes from them.
  m_messages.load(messageFilePath(m_start.programFolder.toStdString(), chosenLanguage(m_settings.language)));
  setCaptionsFromMessages();
  // A script's file is read before the board hears anything: a file that cannot be used ends
  // the run with the board as it was.
  if (remoteMode() && !checkStartFile()) return finish(1);
  // Port settings are applied before the port is opened in either branch.
  applyPortChoice();
  if (remoteMode()) {
    // A script whose port will not open ends with exit code 1 and the port's reason.
    if (!m_link.OeffneSchnittstelle()) {
      report(Severity::Error, fromCp(portFaultText(m_messages, m_serial.portName(m_serial.COMPort()),
                                                   m_serial.lastError(), m_serial.lastErrorNotATerminal())));
      return finish(1);
    }
    m_link.SuchePrommer();
    // A search that was stopped, or a window already closing, ends the run.
    if (m_link.stopFlag() || m_closing) return finish(1);
    // A board that answered but never came online ends the script with that message.
    if (!m_link.online()) {
      report(Severity::Error, text(kMsgGarbledAnswers));
      return finish(1);
    }
  } else if (!connectQuietly()) {
    // One question at most, with the machine's ports; without a board the window stays usable
    // and the port stays reachable from the settings menu.
    if (choosePort()) connectQuietly();
    // The window may have been closed while the search or dialog ran.
    if (m_closing) return;
  }
  // A start file that fails to load ends only a remote run; a window keeps going.
  if (!loadStartFile() && remoteMode()) return finish(1);
  // Without a known device the program ends, in a window as well.
  if (m_link.device() == kNoDevice) return finish(1);
  goOnline();
  if (m_remote) {
    // A script's board firmware is checked before its first step runs.
    const std::string unfit = firmwareFault();
    if (!unfit.empty()) {
      report(Severity::Error, fromCp(unfit));
      return finish(1);
    }
    RemoteTimer->start();
  }
}

void TFormXKy::Lese_config() {
  // The settings file is read from the program folder.
  m_settings = readSettings(settingsReadPath(m_start.programFolder.toStdString()));
  m_serial.setCOMPort(m_settings.comPort);
  m_link.setTiming(m_settings.programDelay, m_settings.programCount);
  QAction* speed[] = {Default1, slow1, Fast1};
  // The stored speed mode is clamped to 0..2: 5 selects Fast, -1 selects Default.
  speed[std::clamp(m_settings.speedMode, 0, 2)]->setChecked(true);
  // A device given on the command line wins over the remembered one.
  m_link.setDevice(m_start.device != kNoDevice ? m_start.device : m_settings.device);
  m_ops.setCalibrationFromFile(m_settings.calibrationFromFile);
  // "?" stands for no remembered file, as Ende1Click writes it.
  if (m_settings.fileName != "?") m_fileName = QString::fromStdString(m_settings.fileName);
}

// The link's port settings, and a port path from the command line added to the port list.
void TFormXKy::applyPortChoice() {
  // Fixed baud rate and buffer sizes; the receive time-out is the link's own read time-out.
  m_serial.setBaudrate(br_009600);
  m_serial.setBufSizeTrm(2048);
  m_serial.setBufSizeRec(16500);
  m_serial.setRecTimeOut(static_cast<int>(kLinkReadTimeOut.count()));
  m_serial.setTrmTimeOut(0);
  // A port path from the command line is added to the list and selected.
  if (!m_start.port.isEmpty()) m_serial.setCOMPort(m_serial.addPort(m_start.port.toStdString()));
  // A remembered port this machine does not have gives way to the first one it has.
  else if (!m_serial.portExists(m_serial.COMPort()) && m_serial.anyPort()) m_serial.setCOMPort(1);
}

QString TFormXKy::startFileName() const {
  // The command-line file wins over the remembered one.
  QString name = m_start.fileArgument.isEmpty() ? m_fileName : m_start.fileArgument;
  if (name.isEmpty()) return name;
  return QString::fromStdString(commandLineFileName(name.toStdString()));
}

// The file named on the command line must load; the one remembered from the last run is
// loaded when it still can be, as before.
bool TFormXKy::loadStartFile() {
  const QString name = startFileName();
  // No file to load counts as success.
  if (name.isEmpty()) return true;
  if (m_start.fileArgument.isEmpty()) {
    // A script programs only a file it names; the remembered one stays unread.
    if (remoteMode()) return true;
    // The remembered file is tried in a separate image: if it no longer loads, m_image stays as it
    // is, no error is shown, and its name is kept for saving.
    auto probe = std::make_unique<MemoryImage>();
    if (!loadObjFile(name.toStdString(), *probe).ok()) {
      m_fileName = name;
      return true;
    }
  }
  // Laden reports its own errors; a command-line file that fails gives false.
  return Laden(name);
}

bool TFormXKy::checkStartFile() {
  // With no file on the command line there is nothing to check.
  if (m_start.fileArgument.isEmpty()) return true;
  const QString name = startFileName();
  // Only a probe is loaded here; m_image changes later, in loadStartFile.
  auto probe = std::make_unique<MemoryImage>();
  const LoadResult result = loadObjFile(name.toStdString(), *probe);
  if (!result.ok()) {
    report(Severity::Error, fromCp(loadFaultText(m_messages, utf8ToCp1252(name.toStdString()), result)));
    return false;
  }
  // The part the run will program: the one named on the command line, else the file's own.
  const int device = m_start.device != kNoDevice                ? m_start.device
                     : probe->device != kNoDevice ? probe->device
                                                  : m_link.device();
  const std::string misfit = partFaultText(m_messages, *probe, device);
  // A misfit is reported with the file name in front.
  if (!misfit.empty()) report(Severity::Error, name + "\n\r" + fromCp(misfit));
  return misfit.empty();
}

void TFormXKy::goOnline() {
  Bauteil(m_link.device());
  // Up to five Rom_datum tries, stopping early once online or when the link reports no answer.
  for (int tries = 0; tries < kOnlineTries && !m_link.online() && m_link.linkState() != kLinkNoAnswer; ++tries) {
    m_link.Rom_datum();
    QCoreApplication::processEvents();
  }
  // The voltage is sent only to a board that is online.
  if (m_link.online()) m_link.Set_voltage();
  Label5->setText(QString::fromStdString(voltageLabel(m_link.voltageIndex())));
  // The poll starts whether or not the board came online.
  Timer1->start();
}

// Opens the chosen port and looks for the board without a question; false when it is not there
// (the labels say so).
bool TFormXKy::connectQuietly() {
  // The poll is stopped so Timer1Timer cannot talk to the board during the search; the caller
  // restarts it.
  Timer1->stop();
  m_serial.close();
  // While set, the link's error and question callbacks stay silent (see linkEvents).
  m_quietSearch = true;
  if (m_link.OeffneSchnittstelle()) m_link.SuchePrommer();
  m_quietSearch = false;
  // Clears any stop flag the search left set.
  m_link.setStopFlag(false);
  return m_link.online();
}

// The port dialog with the machine's ports as they are now; false when the user cancelled.
bool TFormXKy::choosePort() {
  m_serial.refreshPorts();
  // Without a hook the dialog chooses the port; with one, the chosen path is added to the port
  // list.
  if (!portChoiceHook) return portDialog().Execute(this);
  QStringList ports;
  for (const std::string& p : m_serial.Ports()) ports << QString::fromStdString(p);
  const std::optional<QString> chosen = portChoiceHook(ports);
  if (!chosen) return false;
  m_serial.setCOMPort(m_serial.addPort(chosen->toStdString()));
  return true;
}

// "Abbruch" leaves the window as it was; it never ends the program.
void TFormXKy::Schnittstelle1Click() {
  // Ignored during an operation or while closing.
  if (m_busy || m_closing) return;
  // goOnline runs only when a port was chosen, the board was found and a device is known.
  if (choosePort() && connectQuietly() && m_link.device() != kNoDevice) goOnline();
  // Restarts the poll that connectQuietly stopped, also when the search failed.
  if (!m_closing && !Timer1->isActive()) Timer1->start();
}

void TFormXKy::Ende1Click() {
  // The flag guards against running twice: close() below triggers closeEvent, which then does
  // nothing more.
  if (m_closing) return;
  m_closing = true;
  // The stop flag tells the link to end whatever it is doing.
  m_link.setStopFlag(true);
  Timer1->stop();
  RemoteTimer->stop();
  // The current port, device, file and timing go into the settings file on exit; an empty file
  // name is stored as "?".
  m_settings.comPort = m_serial.COMPort();
  m_settings.device = m_link.device();
  m_settings.fileName = m_fileName.isEmpty() ? "?" : m_fileName.toStdString();
  m_settings.programDelay = m_link.timing().delay;
  m_settings.programCount = m_link.timing().count;
  writeSettings(settingsWritePath(m_start.programFolder.toStdString()), m_settings);
  close();
}

void TFormXKy::finish(int code) {
  // The exit code is stored before closing so the finished signal carries it.
  m_exitCode = code;
  Ende1Click();
  emit finished(code);
}

void TFormXKy::closeEvent(QCloseEvent* event) {
  // A window closed directly goes through the same saving steps and reports m_exitCode.
  if (!m_closing) {
    Ende1Click();
    emit finished(m_exitCode);
  }
  event->accept();
}

// ---------------------------------------------------------------- files

// A file that cannot be read whole changes nothing: image, device and current file stay.
bool TFormXKy::Laden(const QString& fileName) {
  // Loads into a copy of the current image, so whatever loadObjFile does not overwrite keeps its
  // present value.
  auto loaded = std::make_unique<MemoryImage>(m_image);
  const LoadResult result = loadObjFile(fileName.toStdString(), *loaded);
  if (!result.ok()) {
    report(Severity::Error, fromCp(loadFaultText(m_messages, utf8ToCp1252(fileName.toStdString()), result)));
    return false;
  }
  m_image = *loaded;
  // Only a loaded file makes the remote programmable hook agree.
  m_fileLoaded = true;
  m_fileName = fileName;
  // The file's format is remembered for the next open and save dialogs.
  m_settings.formatMemory = formatMemoryOf(fileName.toStdString());
  StatusPanel0->setText(fileName);
  if (m_image.device != kNoDevice && m_image.device != m_link.device()) {
    m_link.Pic_ok(m_image.device);  // a warning only: the file's device stays
    m_link.setDevice(m_image.device);
  }
  // The file's time is remembered so AppRestore does not ask at once about the file just loaded.
  rememberFileAge();
  setDataView(false);
  Bauteil(m_link.device());
  CodeToGrid();
  // Redraws the configuration controls and sends the device to the programmer.
  Write_config();
  return true;
}

void TFormXKy::Speichern1Click() {
  const std::string name = m_fileName.toStdString();
  // Without a file name nothing is saved.
  if (name.empty()) return;
  // A window run asks before overwriting an existing file; a remote run never asks.
  if (!remoteMode() && fileExists(name) && !ask(text(20))) return;
  saveFile();
}

bool TFormXKy::saveFile() {
  const std::string name = m_fileName.toStdString();
  // An image that does not name its device is saved with the current one.
  if (m_image.device == kNoDevice) m_image.device = m_link.device();
  std::string reason;
  // An empty name also ends in the error report below.
  if (!name.empty() && Schreibe_obj(name, m_image, &reason)) {
    rememberFileAge();
    return true;
  }
  report(Severity::Error, text(kMsgNotSaved) + m_fileName + "\n\r" + fromCp(reason));
  return false;
}

// Nothing is written to a part the image was not made for.
bool TFormXKy::partFits() {
  // The part check comes first, then the firmware; only the first reason found is reported.
  std::string misfit = partFaultText(m_messages, m_image, m_link.device());
  if (misfit.empty()) misfit = firmwareFault();
  if (!misfit.empty()) report(Severity::Error, fromCp(misfit));
  return misfit.empty();
}

// A board whose firmware we do not know, or that is too old for the part, programs nothing.
std::string TFormXKy::firmwareFault() const {
  // An empty result means the board may program the device.
  const std::string& date = m_link.firmwareDate();
  switch (firmwareFit(date, m_link.device())) {
    case FirmwareFit::Good: return {};
    case FirmwareFit::Unknown: return m_messages.text(kMsgUnknownFirmware) + date + ")";
    case FirmwareFit::TooOld: break;
  }
  const DeviceInfo* info = deviceInfo(m_link.device());
  // When the device is unknown the name after "PIC" stays empty.
  return m_messages.text(kMsgFirmwareTooOld) + " (" + firmwareDateDisplay(date) + ", PIC" + (info ? info->name : "") + ")";
}

void TFormXKy::rememberFileAge() {
  QFileInfo info(m_fileName);
  // A missing file gets age 0; the flag lets Timer1Timer run the reload check.
  m_fileAge = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
  m_focusRemembered = true;
}

// Reload check: the file changed on disk since it was loaded or saved.
void TFormXKy::AppRestore() {
  // No reload check while an operation is running.
  if (m_fileName.isEmpty() || m_busy) return;
  QFileInfo info(m_fileName);
  if (!info.exists()) return;
  qint64 age = info.lastModified().toMSecsSinceEpoch();
  if (age == m_fileAge) return;
  // The new time is stored before asking, so declining is not asked again for the same change.
  m_fileAge = age;
  if (ask(text(83))) Laden(m_fileName);
}

// ---------------------------------------------------------------- device

void TFormXKy::Bauteil(int device) {
  const DeviceInfo* info = deviceInfo(device);
  // An unknown device stops the link and clears the device; FormActivate then ends the program.
  if (!info) {
    report(Severity::Error, text(59));
    m_link.setStopFlag(true);
    m_link.setDevice(kNoDevice);
    return;
  }
  QString name = info->name;
  // Socket picture type 7 adds the message-line suffix to the name.
  if (socketPictureType(device) == 7) name += text(85);
  Label3->setText(name);
  // Only these devices can be erased; the erase menus and Label21 follow that.
  const bool erasable = deviceIn(device, {{5, 5}, {19, 19}, {33, 34}, {42, 45}, {55, 97}});
  Loeschen1->setEnabled(erasable);
  EraseAndCode->setEnabled(erasable);
  // Devices 81..85 have no erase with code and data.
  EraseAndCodeAndData->setEnabled(erasable && !deviceIn(device, {{81, 85}}));
  Label21->setEnabled(erasable);
  Label21->setVisible(erasable);
  // Data menus and the Daten label exist only for devices with data EEPROM.
  const bool data = hasDataEeprom(device);
  for (QAction* a : {Daten1, CodeDaten1, EEDaten1}) a->setEnabled(data);
  Label13->setVisible(data);
  m_picture->Display(socketPictureType(device), m_link.boardVariant(), isParallelGroup(device));
  // Bauteil runs on every poll tick, so the board button follows a change of board variant.
  BitBtn1->setVisible(!m_link.boardVariant());
  BitBtn2->setVisible(m_link.boardVariant());
  showDeviceSizes();
}

void TFormXKy::showDeviceSizes() { setGridRows(); }

void TFormXKy::Baustein1Click() {
  Timer1->stop();
  Panel1->show();
  Panel1->raise();
  int index = nameIndexOfDevice(m_link.device());
  // Selects the current device's cell, using the same ten-per-row layout.
  if (index >= 0) StringGrid2->setCurrentCell(index / 10, index % 10);
  Write_config();
  if (!m_busy && !m_closing) Timer1->start();
}

void TFormXKy::chooseDeviceCell(int row, int column) {
  const int previous = m_link.device();
  // An empty cell gives no device and is ignored.
  int device = deviceAtNameIndex(row * 10 + column);
  if (device == kNoDevice) return;
  // When Pic_ok refuses the new device, the previous one is kept.
  if (!m_link.Pic_ok(device)) device = previous;
  m_link.setDevice(device);
  Panel1->hide();
  setDataView(false);
  Bauteil(device);
  CodeToGrid();
  Write_config();
}

void TFormXKy::Button3Click() { chooseDeviceCell(StringGrid2->currentRow(), StringGrid2->currentColumn()); }

void TFormXKy::Button1Click() { Panel1->hide(); }

// ---------------------------------------------------------------- grid

void TFormXKy::initGrid() {
  QFont font = StringGrid1->font();
  font.setPointSize(9);
  StringGrid1->setFont(font);
  // Every cell gets an item so later item() calls never return null; the header row and column are
  // lime.
  for (int r = 0; r < kGridRows; ++r) {
    for (int c = 0; c < kGridColumns; ++c) {
      auto* item = new QTableWidgetItem;
      if (r == 0 || c == 0) item->setBackground(kLime);
      StringGrid1->setItem(r, c, item);
    }
  }
  // Column headers 00..0F.
  for (int c = 1; c <= 16; ++c) StringGrid1->item(0, c)->setText("  " + QString::fromStdString(hexByteText(c - 1)));
  // Row addresses step by 16, starting at 0 in row 1.
  for (int r = 1; r < kGridRows; ++r) StringGrid1->item(r, 0)->setText(QString::fromStdString(hexWordText((r - 1) * 16)));
  StringGrid1->setColumnWidth(0, 34 + 10);
  StringGrid1->setColumnWidth(17, 128);
  for (int c = 1; c <= 16; ++c) StringGrid1->setColumnWidth(c, 40);
}

void TFormXKy::CodeToGrid() {
  const int device = m_link.device();
  // Without a device, words are masked to 14 bits.
  const unsigned mask = device == kNoDevice ? 0x3FFF : wordMask(device);
  const bool data = m_ops.dataView();
  const int cells = data ? kDataImageBytes : kProgramMemoryWords;
  // Repaints are held back while thousands of cells change, then done once.
  StringGrid1->setUpdatesEnabled(false);
  // Fills the whole memory as far as the grid reaches; setGridRows hides what the device does not
  // have.
  for (int a = 0; a < cells && a / 16 + 1 < kGridRows; ++a) {
    QString cell = data ? QString::fromStdString(hexByteText(m_image.data[a]))
                        : QString::fromStdString(hexWordText(m_image.code[a] & mask));
    StringGrid1->item(a / 16 + 1, a % 16 + 1)->setText(cell);
  }
  StringGrid1->setUpdatesEnabled(true);
  setGridRows();
}

void TFormXKy::setGridRows() {
  const int device = m_link.device();
  int size = m_ops.dataView() ? dataBytes(device) : fileWords(device);
  // A device that gives no size shows all program memory.
  if (size <= 0) size = kProgramMemoryWords;
  // 1024 words give rows = 65, so rows 1..64 (1024 cells) stay visible.
  const int rows = std::min(size / 16 + 1, kGridRows);
  for (int r = 1; r < kGridRows; ++r) StringGrid1->setRowHidden(r, r >= rows);
}

// The grid shows data when Label12's caption does not start with "P" ("Programmcode").
void TFormXKy::setDataView(bool data) {
  // When the view changes, the two captions swap places.
  if (data != m_ops.dataView()) {
    QString a = Label12->text(), b = Label13->text();
    Label12->setText(b);
    Label13->setText(a);
  }
  // The code view always restores the standard captions, from the messages or built in.
  if (!data) {
    Label12->setText(text(70).isEmpty() ? "Programmcode" : text(70));
    Label13->setText(text(71).isEmpty() ? "Daten" : text(71));
  }
  m_ops.setDataView(data);
  CodeToGrid();
}

void TFormXKy::switchCodeData() {
  // A device without data, whose Label13 is hidden, is always shown as code.
  if (Label13->isHidden()) return setDataView(false);
  setDataView(!m_ops.dataView());
}

void TFormXKy::gridDoubleClicked(int row, int column) {
  // Only cells of the sixteen data columns can be edited.
  if (row < 1 || column < 1 || column > 16) return;
  m_editRow = row;
  m_editColumn = column;
  // The cell is marked red until a single click clears it.
  StringGrid1->item(row, column)->setBackground(QColor(Qt::red));
  // Label14 shows the cell's old value.
  Label14->setText(StringGrid1->item(row, column)->text());
  Edit1->clear();
  GroupBox3->show();
  GroupBox3->raise();
  Edit1->setFocus();
}

// Each hex digit typed shifts in from the right; the cell and the image change at once.
void TFormXKy::editTyped(const QString& typed) {
  QString digits;
  // Only hex digits are kept and only the last four: typing "12a3z5" leaves "2A35".
  for (QChar c : typed.toUpper())
    if (c.isDigit() || (c >= 'A' && c <= 'F')) digits += c;
  digits = digits.right(4);
  Edit1->setText(digits);
  // Nothing changes without a chosen cell or without digits.
  if (m_editRow < 1 || digits.isEmpty()) return;
  // Address from the cell: row 2, column 3 gives 16 + 2 = 18.
  const int address = (m_editRow - 1) * 16 + (m_editColumn - 1);
  if (m_ops.dataView()) {
    // Data addresses beyond the data image are ignored; data takes the last two digits, so "2A35"
    // stores 0x35.
    if (address >= kDataImageBytes) return;
    m_image.data[address] = static_cast<uint8_t>(digits.right(2).toUInt(nullptr, 16));
    StringGrid1->item(m_editRow, m_editColumn)->setText(QString::fromStdString(hexByteText(m_image.data[address])));
  } else {
    m_image.code[address] = static_cast<uint16_t>(digits.toUInt(nullptr, 16));
    // Code cells show the digits padded to four.
    StringGrid1->item(m_editRow, m_editColumn)->setText(digits.rightJustified(4, '0'));
  }
}

bool TFormXKy::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    // The press is consumed, so the label does nothing else with it.
    if (watched == Label12 || watched == Label13) {
      switchCodeData();
      return true;
    }
    if (watched == Label21 && Label21->isEnabled()) {
      // Label21 runs erase plus code with false, where the menu entry passes true.
      runOperation([this] { return partFits() && m_ops.eraseAndCode(false); });
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- configuration word

// Write_config without the programmer: the word as shown becomes the configuration word.
void TFormXKy::showConfig() {
  const int device = m_link.device();
  if (device == kNoDevice) return;
  // Passing the operations' modes lets the Shift modes shape the view.
  const ConfigModes& modes = m_ops.configModes();
  ConfigView v = viewConfig(device, m_image.config, modes);
  // The image's configuration word becomes the view's word.
  m_image.config = v.word;
  // While set, configBoxClicked and oscillatorClicked return at once.
  m_displaying = true;
  for (int i = 0; i < kConfigBoxCount; ++i) {
    m_boxes[i]->setText(QString::fromStdString(v.captions[i]));
    m_boxes[i]->setChecked(v.boxes[i].checked);
    m_boxes[i]->setEnabled(v.boxes[i].enabled);
  }
  for (int i = 0; i < kOscillatorCount; ++i) {
    m_oscillators[i]->setText(QString::fromStdString(v.oscillatorCaptions[i]));
    m_oscillators[i]->setEnabled(v.oscillatorEnabled[i]);
  }
  // The view's oscillator must be an index 0..7.
  m_oscillators[v.oscillator]->setChecked(true);
  // Red text shows that a Shift mode is on.
  m_boxes[kCodeProtection0]->setStyleSheet(modes.protectionSplit ? "color: red" : "");
  m_boxes[kWriteEnable]->setStyleSheet(modes.writeSplit ? "color: red" : "");
  m_displaying = false;
  showConfigCaption();
}

// The device goes to the programmer only while it answers; a silent one is left to the poll.
void TFormXKy::Write_config() {
  showConfig();
  // set_pic is sent only while a device is known and the link is not in its no-answer state.
  if (m_link.device() != kNoDevice && m_link.linkState() != kLinkNoAnswer) m_link.set_pic();
}

void TFormXKy::showConfigCaption() {
  // The group title shows the word in hex with a trailing "H".
  GroupBox1->setTitle(text(48) + QString::fromStdString(hexWordText(m_image.config)) + "H");
}

void TFormXKy::configBoxClicked(int box) {
  if (m_displaying) return;
  // The poll is restarted only if it was running before.
  const bool timerWasOn = Timer1->isActive();
  Timer1->stop();
  // Shift counts when it is held (set by keyPressEvent) or when Qt reports it now.
  const bool shift = m_shiftHeld || (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
  m_image.config = clickConfigBox(m_link.device(), m_image.config, static_cast<ConfigBox>(box), shift,
                                  m_ops.configModes());
  showConfig();
  if (timerWasOn) Timer1->start();
}

void TFormXKy::oscillatorClicked(int value) {
  if (m_displaying) return;
  m_image.config = clickOscillator(m_link.device(), m_image.config, value);
  showConfig();
}

void TFormXKy::keyPressEvent(QKeyEvent* event) {
  // Qt reports the Shift key's own press without the Shift modifier.
  const bool shift = event->key() == Qt::Key_Shift || (event->modifiers() & Qt::ShiftModifier);
  // Only devices 42..43 and 62 have Shift modes, so only they note the key.
  if (shift && deviceIn(m_link.device(), {{42, 43}, {62, 62}})) m_shiftHeld = true;
  QMainWindow::keyPressEvent(event);
}

void TFormXKy::keyReleaseEvent(QKeyEvent* event) {
  // Any key release clears the flag.
  m_shiftHeld = false;
  QMainWindow::keyReleaseEvent(event);
}

// ---------------------------------------------------------------- poll and operations

void TFormXKy::Timer1Timer() {
  // No poll during an operation or while closing.
  if (m_busy || m_closing) return;
  // Stopped here and restarted at the end, so slow board exchanges never overlap ticks.
  Timer1->stop();
  // The reload check runs only while the window is active and after a file age has been
  // remembered.
  if (m_focusRemembered && isActiveWindow()) AppRestore();
  m_heartbeat = !m_heartbeat;
  colour(Label10, m_heartbeat ? kLime : kButtonFace);
  // Remembered so a change of board variant during the poll can be seen.
  const bool variant = m_link.boardVariant();
  // A board that fell silent costs the poll a short wait per sync, not the link's full time-out.
  m_serial.setRecTimeOut(static_cast<int>(kPollAnswerTimeOut.count()));
  const bool answered = m_link.pollStep();
  // The link's normal read time-out comes back after the poll step.
  m_serial.setRecTimeOut(static_cast<int>(kLinkReadTimeOut.count()));
  if (answered) {
    Label5->setText(QString::fromStdString(voltageLabel(m_link.voltageIndex())));
    const int device = m_link.device();
    // For 42..43 the protection bits are rebuilt from the two boxes on every answered tick.
    if (deviceIn(device, {{42, 43}}))
      m_image.config = protectionFromTicks(m_image.config, m_boxes[kCodeProtection0]->isChecked(),
                                           m_boxes[kCodeProtection1]->isChecked(), m_ops.configModes().protectionSplit);
    Write_config();
  }
  // A new board variant redraws the socket picture.
  if (variant != m_link.boardVariant()) m_picture->Display(0, m_link.boardVariant(), false);
  Bauteil(m_link.device());
  if (!m_closing) Timer1->start();
}

void TFormXKy::runOperation(const std::function<bool()>& operation) {
  // Ignored while busy, while closing or without a device.
  if (m_busy || m_closing || m_link.device() == kNoDevice) return;
  m_busy = true;
  // The poll restarts afterwards only if it was running, and not while closing.
  const bool poll = Timer1->isActive();
  Timer1->stop();
  // The operation's result is not used here.
  operation();
  m_busy = false;
  if (poll && !m_closing) Timer1->start();
}

void TFormXKy::frame(bool on) {
  // While an operation runs, the configuration groups and the menu bar are disabled and the
  // progress, wait and status overlays shown.
  GroupBox1->setEnabled(!on);
  GroupBox2->setEnabled(!on);
  menuBar()->setEnabled(!on);
  Panel2->setVisible(on);
  Panel3->setVisible(on);
  Label6->setVisible(on);
  if (on) {
    Gauge1->setValue(0);
    Panel2->raise();
    Panel3->raise();
    Label6->raise();
  }
  // Events are processed so the change shows before the operation blocks.
  QCoreApplication::processEvents();
}

// ---------------------------------------------------------------- remote mode

void TFormXKy::RemoteTimerTimer() {
  if (!m_remote || m_closing) return;
  // While an operation runs, the step is tried again after the next delay.
  if (m_busy) return RemoteTimer->start();
  std::string line;
  // Cleared so report can mark whether this step reported anything itself.
  m_reportedInStep = false;
  // The step runs inside runOperation, so the poll is stopped and m_busy set; without a device it
  // does not run and no line is produced.
  runOperation([&] {
    line = m_remote->step(m_ops);
    return true;
  });
  // A reason the runner found itself (no file, unknown command) goes to standard error as well.
  if (!m_reportedInStep && !m_remote->lastError().empty() && reportHook)
    reportHook(Severity::Error, QString::fromStdString(m_remote->lastError()));
  // A line the runner produced goes to the remote output.
  if (remoteOutput && !line.empty()) remoteOutput(QString::fromStdString(line));
  // Exit code 0 only when every step succeeded.
  if (m_remote->quitRequested() || !m_remote->active()) return finish(m_remote->allGood() ? 0 : 1);
  // Arms the next step.
  RemoteTimer->start();
}
