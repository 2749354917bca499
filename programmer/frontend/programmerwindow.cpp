/*
 * Main Qt window of the programmer: it owns the serial port, the link, the memory image and the
 * operations, and a FormUi adapter through which operations ask, report and update the window.
 * start runs once: settings, messages, port and board search, the start file, then going online
 * with the poll timer Timer1, and in remote mode RemoteTimer, which runs one script command per
 * tick through RemoteRunner. Polls and operations are kept apart by m_busy and m_closing, and
 * runOperation pauses polling while one runs. exitProgram writes the settings back and closes;
 * finish also records an exit code and emits finished. Set hooks replace dialogs.
 */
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

// Bounds goOnline's loop of firmware-date reads; after five it starts polling anyway.
constexpr int kOnlineTries = 5;  // start-up identifies until online, but not for ever
// Applied only around pollStep, then set back to kLinkReadTimeOut.
constexpr std::chrono::milliseconds kPollAnswerTimeOut{250};

// Message texts break lines with "\n\r"; each pair becomes one "\n" for a dialog.
QString forDialog(QString text) { return text.replace("\n\r", "\n"); }

}  // namespace

// The operations' view of the window.
class ProgrammerWindow::FormUi : public OperationUi {
 public:
  explicit FormUi(ProgrammerWindow& form) : m_form(form) {}
  // Operations speak code page text; fromCp converts it before the window's own ask handles hooks
  // and remote mode.
  bool askYesNo(const std::string& text) override { return m_form.ask(fromCp(text)); }
  void report(Severity severity, const std::string& text) override { m_form.report(severity, fromCp(text)); }
  void frame(bool on) override { m_form.frame(on); }
  void status(const std::string& text) override {
    m_form.Label6->setText(fromCp(text));
    m_form.Label6->setVisible(true);
  }
  void notice(const std::string& text) override {
    // In remote mode notices go to remoteOutput when it is set, and the status panel stays
    // unchanged.
    if (m_form.remoteMode() && m_form.remoteOutput) return m_form.remoteOutput(fromCp(text));
    m_form.StatusPanel0->setText(fromCp(text));
  }
  void progress(int percent, const std::string& address) override {
    m_form.Gauge1->setValue(percent);
    m_form.Label9->setText(QString::fromStdString(address));
  }
  // Lets the window repaint during long operations; m_busy keeps polls and other operations from
  // starting meanwhile.
  void processEvents() override { QCoreApplication::processEvents(); }
  void imageChanged() override {
    m_form.refreshGrid();
    m_form.showConfig();
  }
  void showDataView(bool data) override { m_form.setDataView(data); }
  std::optional<uint16_t> askCalibration(uint16_t shown) override;

 private:
  ProgrammerWindow& m_form;
};

// Panel5: the run waits, handling events, until "OK" closes the panel.
std::optional<uint16_t> ProgrammerWindow::FormUi::askCalibration(uint16_t shown) {
  // A remote run never waits on the panel; nullopt means no value was given.
  if (m_form.remoteMode()) return std::nullopt;
  if (m_form.calibrationHook) return m_form.calibrationHook(shown);
  m_form.Edit2->setText(QString::fromStdString(hexWordText(shown)));
  m_form.Panel5->move(288, 168);
  m_form.Panel5->show();
  m_form.Panel5->raise();
  QEventLoop loop;
  bool accepted = false;
  auto ok = m_form.Panel5->findChild<QPushButton*>("Button5");
  // Only Button5 ends the nested loop, so the run waits here until it is clicked.
  auto conn = QObject::connect(ok, &QPushButton::clicked, &loop, [&] {
    accepted = true;
    loop.quit();
  });
  loop.exec();
  // Disconnected so later clicks cannot reach the loop once it is gone.
  QObject::disconnect(conn);
  m_form.Panel5->hide();
  bool valid = false;
  // Parsed as hex after trimming, e.g. "3FF4" gives 0x3FF4; non-hex text gives nullopt.
  uint value = m_form.Edit2->text().trimmed().toUInt(&valid, 16);
  if (!accepted || !valid) return std::nullopt;
  return static_cast<uint16_t>(value);
}

// m_ops gets references to m_link, m_image, m_messages and the FormUi made just before it.
ProgrammerWindow::ProgrammerWindow(FrontendStart start, QWidget* parent)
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
  // Set again in start once the message file for the chosen language is loaded.
  setCaptionsFromMessages();
  initGrid();
  // Remote mode exists only when the start carries commands; otherwise m_remote stays null, which
  // report and runNextRemoteCommand check.
  if (!m_start.remoteCommands.isEmpty()) {
    std::vector<std::string> commands;
    for (const QString& c : m_start.remoteCommands) commands.push_back(c.toStdString());
    RemoteRunner::Hooks hooks;
    hooks.save = [this] { return saveFile(); };
    // A script programs what it loaded, never an image nobody read, and only into its part.
    hooks.programmable = [this] {
      // Without a loaded file the reason is the no-file message; with one, partFaultText decides,
      // and empty means it fits.
      return m_fileLoaded ? partFaultText(m_messages, m_image, m_link.device())
                          : m_messages.text(kMsgNoFileLoaded);
    };
    // Message lines are code page 1252 and become UTF-8 for result lines.
    hooks.message = [this](int line) { return cp1252ToUtf8(m_messages.text(line)); };
    m_remote = std::make_unique<RemoteRunner>(std::move(commands), hooks);
    m_ops.setRemote(true);
    setWindowTitle("Ky_RUR16  remote");
  }
}

ProgrammerWindow::~ProgrammerWindow() = default;

QString ProgrammerWindow::text(int line) const { return fromCp(m_messages.text(line)); }

TSerSel ProgrammerWindow::portDialog() {
  return TSerSel(m_serial, {stripAmpersand(text(121)), text(kOkLine), text(82), text(kNoPortLine)});
}

// Every caption the message file gives; without the file the built-in German texts stay.
bool ProgrammerWindow::ask(const QString& question) {
  // A hook answers first; a remote run answers yes to every question; otherwise a Yes/No dialog
  // asks.
  if (askHook) return askHook(question);
  if (remoteMode()) return true;
  return QMessageBox::question(this, "Ky_RUR16", forDialog(question), QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

void ProgrammerWindow::report(Severity severity, const QString& message) {
  // Warnings and errors during a script go to the runner's current command, and m_reportedInStep
  // stops runNextRemoteCommand from passing them on again.
  if (m_remote && severity != Severity::Information) {
    m_remote->noteError(message.toStdString());
    m_reportedInStep = true;
  }
  // With a hook nothing is shown; a remote run without a hook shows nothing either.
  if (reportHook) return reportHook(severity, message);
  if (remoteMode()) return;
  switch (severity) {
    case Severity::Information: QMessageBox::information(this, "Ky_RUR16", forDialog(message)); break;
    case Severity::Warning: QMessageBox::warning(this, "Ky_RUR16", forDialog(message)); break;
    case Severity::Error: QMessageBox::critical(this, "Ky_RUR16", forDialog(message)); break;
  }
}

// ---------------------------------------------------------------- start-up and exit

void ProgrammerWindow::start() {
  // Both image parts are emptied and the start device set before the settings may replace it.
  clearProgramMemory(m_image, kCodePart);
  clearProgramMemory(m_image, kComparePart);
  refreshGrid();
  m_link.setDevice(kStartDevice);
  m_link.setVoltageIndex(kDefaultVoltageIndex);
  m_picture->Display(0, false, false);
  m_fileName.clear();
  loadSettings();
  // Loaded after the settings because their language chooses the file.
  m_messages.load(messageFilePath(m_start.programFolder.toStdString(), chosenLanguage(m_settings.language)));
  setCaptionsFromMessages();
  // A script's file is read before the board hears anything: a file that cannot be used ends
  // the run with the board as it was.
  if (remoteMode() && !checkStartFile()) return finish(1);
  applyPortChoice();
  if (remoteMode()) {
    // A script cannot ask for another port, so an unopened port ends the run with code 1.
    if (!m_link.openPort()) {
      report(Severity::Error, fromCp(portFaultText(m_messages, m_serial.portName(m_serial.COMPort()),
                                                   m_serial.lastError(), m_serial.lastErrorNotATerminal())));
      return finish(1);
    }
    m_link.findProgrammer();
    // A stop or a window close during the search also ends with code 1.
    if (m_link.stopFlag() || m_closing) return finish(1);
    if (!m_link.online()) {
      report(Severity::Error, text(kMsgGarbledAnswers));
      return finish(1);
    }
  } else if (!connectQuietly()) {
    // One question at most, with the machine's ports; without a board the window stays usable
    // and the port stays reachable from the settings menu.
    if (choosePort()) connectQuietly();
    // The window was closed while the port dialog was open.
    if (m_closing) return;
  }
  // A failed load ends only a script; the window stays open otherwise.
  if (!loadStartFile() && remoteMode()) return finish(1);
  // Without a usable device the program ends with code 1 in either mode.
  if (m_link.device() == kNoDevice) return finish(1);
  goOnline();
  if (m_remote) {
    // Checked once for a script here; interactive operations check it through partFits instead.
    const std::string unfit = firmwareFault();
    if (!unfit.empty()) {
      report(Severity::Error, fromCp(unfit));
      return finish(1);
    }
    // goOnline already started Timer1; the script runs on RemoteTimer's ticks.
    RemoteTimer->start();
  }
}

void ProgrammerWindow::loadSettings() {
  m_settings = readSettings(settingsReadPath(m_start.programFolder.toStdString()));
  m_serial.setCOMPort(m_settings.comPort);
  m_link.setTiming(m_settings.programDelay, m_settings.programCount);
  QAction* speed[] = {Default1, slow1, Fast1};
  // Out-of-range modes are clamped, e.g. 5 checks Fast1 and -1 checks Default1.
  speed[std::clamp(m_settings.speedMode, 0, 2)]->setChecked(true);
  // A device from the command line wins over the remembered one.
  m_link.setDevice(m_start.device != kNoDevice ? m_start.device : m_settings.device);
  m_ops.setCalibrationFromFile(m_settings.calibrationFromFile);
  // "?" marks that no file was remembered.
  if (m_settings.fileName != "?") m_fileName = QString::fromStdString(m_settings.fileName);
}

// The link's port settings, and a port path from the command line added to the port list.
void ProgrammerWindow::applyPortChoice() {
  m_serial.setBaudrate(br_009600);
  m_serial.setBufSizeTrm(2048);
  m_serial.setBufSizeRec(16500);
  m_serial.setRecTimeOut(static_cast<int>(kLinkReadTimeOut.count()));
  m_serial.setTrmTimeOut(0);
  // A port path from the command line is added to the list and chosen.
  if (!m_start.port.isEmpty()) m_serial.setCOMPort(m_serial.addPort(m_start.port.toStdString()));
  // A remembered port this machine does not have gives way to the first one it has.
  else if (!m_serial.portExists(m_serial.COMPort()) && m_serial.anyPort()) m_serial.setCOMPort(1);
}

QString ProgrammerWindow::startFileName() const {
  // The command-line argument wins over the remembered name; both go through commandLineFileName,
  // so "prog" becomes "prog.OBJ" or "prog.HEX".
  QString name = m_start.fileArgument.isEmpty() ? m_fileName : m_start.fileArgument;
  if (name.isEmpty()) return name;
  return QString::fromStdString(commandLineFileName(name.toStdString()));
}

// The file named on the command line must load; the one remembered from the last run is
// loaded when it still can be, as before.
bool ProgrammerWindow::loadStartFile() {
  const QString name = startFileName();
  if (name.isEmpty()) return true;
  if (m_start.fileArgument.isEmpty()) {
    // A script programs only a file it names; the remembered one stays unread.
    if (remoteMode()) return true;
    // A separate probe leaves the image untouched; an unreadable remembered file is still kept as
    // the current file name.
    auto probe = std::make_unique<MemoryImage>();
    if (!loadObjFile(name.toStdString(), *probe).ok()) {
      m_fileName = name;
      return true;
    }
  }
  // loadFile reports its own failures.
  return loadFile(name);
}

bool ProgrammerWindow::checkStartFile() {
  // Only a file named on the command line is checked; a remembered one is never read in remote
  // mode.
  if (m_start.fileArgument.isEmpty()) return true;
  const QString name = startFileName();
  auto probe = std::make_unique<MemoryImage>();
  const LoadResult result = loadObjFile(name.toStdString(), *probe);
  if (!result.ok()) {
    report(Severity::Error, fromCp(loadFaultText(m_messages, utf8ToCp1252(name.toStdString()), result)));
    return false;
  }
  // The part the run will program: the one named on the command line, else the file's own.
  const int device = m_start.device != kNoDevice  ? m_start.device
                     : probe->device != kNoDevice ? probe->device
                                                  : m_link.device();
  const std::string misfit = partFaultText(m_messages, *probe, device);
  // "\n\r" joins the name and reason the way message texts break lines.
  if (!misfit.empty()) report(Severity::Error, name + "\n\r" + fromCp(misfit));
  return misfit.empty();
}

void ProgrammerWindow::goOnline() {
  showDevice(m_link.device());
  // Stops when online, when the link reports no answer, or after kOnlineTries reads; processEvents
  // keeps the window responsive between them.
  for (int tries = 0; tries < kOnlineTries && !m_link.online() && m_link.linkState() != kLinkNoAnswer;
       ++tries) {
    m_link.readFirmwareDate();
    QCoreApplication::processEvents();
  }
  // The voltage is sent only to a board that answered.
  if (m_link.online()) m_link.sendVoltage();
  Label5->setText(QString::fromStdString(voltageLabel(m_link.voltageIndex())));
  // Polling starts even when offline, so a board plugged in later can still be found.
  Timer1->start();
}

// Opens the chosen port and looks for the board without a question; false when it is not there
// (the labels say so).
bool ProgrammerWindow::connectQuietly() {
  // Polling stops and the port is closed before it is opened again.
  Timer1->stop();
  m_serial.close();
  m_quietSearch = true;
  if (m_link.openPort()) m_link.findProgrammer();
  m_quietSearch = false;
  // Cleared so a stop set during the search does not stop the next operation.
  m_link.setStopFlag(false);
  return m_link.online();
}

// The port dialog with the machine's ports as they are now; false when the user cancelled.
bool ProgrammerWindow::choosePort() {
  m_serial.refreshPorts();
  // Without a hook the port dialog decides; a hook's choice is added to the port list and
  // selected.
  if (!portChoiceHook) return portDialog().Execute(this);
  QStringList ports;
  for (const std::string& p : m_serial.Ports()) ports << QString::fromStdString(p);
  const std::optional<QString> chosen = portChoiceHook(ports);
  if (!chosen) return false;
  m_serial.setCOMPort(m_serial.addPort(chosen->toStdString()));
  return true;
}

// "Abbruch" leaves the window as it was; it never ends the program.
void ProgrammerWindow::choosePortAndConnect() {
  if (m_busy || m_closing) return;
  if (choosePort() && connectQuietly() && m_link.device() != kNoDevice) goOnline();
  // Polling is restarted unless goOnline already did or the window is closing.
  if (!m_closing && !Timer1->isActive()) Timer1->start();
}

void ProgrammerWindow::exitProgram() {
  // Runs only once, although both finish and closeEvent lead here.
  if (m_closing) return;
  m_closing = true;
  // The stop flag is set first so a link operation still running ends.
  m_link.setStopFlag(true);
  Timer1->stop();
  RemoteTimer->stop();
  // The saved settings come from the live port, device, file and timing.
  m_settings.comPort = m_serial.COMPort();
  m_settings.device = m_link.device();
  m_settings.fileName = m_fileName.isEmpty() ? "?" : m_fileName.toStdString();
  m_settings.programDelay = m_link.timing().delay;
  m_settings.programCount = m_link.timing().count;
  writeSettings(settingsWritePath(m_start.programFolder.toStdString()), m_settings);
  close();
}

// The code is set and m_closing made true before close, so closeEvent emits nothing a second time.
void ProgrammerWindow::finish(int code) {
  m_exitCode = code;
  exitProgram();
  emit finished(code);
}

void ProgrammerWindow::closeEvent(QCloseEvent* event) {
  // A close by the user emits finished with the current code, 0 unless finish set one.
  if (!m_closing) {
    exitProgram();
    emit finished(m_exitCode);
  }
  event->accept();
}

// ---------------------------------------------------------------- files

// A file that cannot be read whole changes nothing: image, device and current file stay.
bool ProgrammerWindow::loadFile(const QString& fileName) {
  // Loads into a copy; m_image is replaced only when the whole file was read.
  auto loaded = std::make_unique<MemoryImage>(m_image);
  const LoadResult result = loadObjFile(fileName.toStdString(), *loaded);
  if (!result.ok()) {
    report(Severity::Error, fromCp(loadFaultText(m_messages, utf8ToCp1252(fileName.toStdString()), result)));
    return false;
  }
  m_image = *loaded;
  m_fileLoaded = true;
  m_fileName = fileName;
  // E.g. "x.OBJ" gives 2, so the next open dialog lists Obj first.
  m_settings.formatMemory = formatMemoryOf(fileName.toStdString());
  StatusPanel0->setText(fileName);
  // The file's device is taken whatever acceptDevice answers, unlike a choice in the device grid.
  if (m_image.device != kNoDevice && m_image.device != m_link.device()) {
    m_link.acceptDevice(m_image.device);  // a warning only: the file's device stays
    m_link.setDevice(m_image.device);
  }
  // Remembering the age keeps reloadIfChanged from asking straight after a load.
  rememberFileAge();
  setDataView(false);
  showDevice(m_link.device());
  refreshGrid();
  showAndSendConfig();
  return true;
}

void ProgrammerWindow::saveAsking() {
  const std::string name = m_fileName.toStdString();
  if (name.empty()) return;
  // The overwrite question is only asked interactively and only when the file exists.
  if (!remoteMode() && fileExists(name) && !ask(text(20))) return;
  saveFile();
}

bool ProgrammerWindow::saveFile() {
  const std::string name = m_fileName.toStdString();
  // An image without a device is saved with the link's device.
  if (m_image.device == kNoDevice) m_image.device = m_link.device();
  std::string reason;
  if (!name.empty() && writeObjFile(name, m_image, &reason)) {
    rememberFileAge();
    return true;
  }
  // The reason follows on its own line; an empty file name is reported the same way.
  report(Severity::Error, text(kMsgNotSaved) + m_fileName + "\n\r" + fromCp(reason));
  return false;
}

// Nothing is written to a part the image was not made for.
bool ProgrammerWindow::partFits() {
  // The firmware is checked only when the part fits the image.
  std::string misfit = partFaultText(m_messages, m_image, m_link.device());
  if (misfit.empty()) misfit = firmwareFault();
  if (!misfit.empty()) report(Severity::Error, fromCp(misfit));
  return misfit.empty();
}

// A board whose firmware we do not know, or that is too old for the part, programs nothing.
std::string ProgrammerWindow::firmwareFault() const {
  const std::string& date = m_link.firmwareDate();
  switch (firmwareFit(date, m_link.device())) {
    case FirmwareFit::Good: return {};
    // An unknown firmware is shown with its raw date.
    case FirmwareFit::Unknown: return m_messages.text(kMsgUnknownFirmware) + date + ")";
    case FirmwareFit::TooOld: break;
  }
  const DeviceInfo* info = deviceInfo(m_link.device());
  return m_messages.text(kMsgFirmwareTooOld) + " (" + firmwareDateDisplay(date) + ", PIC" +
         (info ? info->name : "") + ")";
}

void ProgrammerWindow::rememberFileAge() {
  QFileInfo info(m_fileName);
  // A missing file gets age 0, so its reappearance counts as a change.
  m_fileAge = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
  // From now on pollBoard runs the reload check.
  m_focusRemembered = true;
}

// Reload check: the file changed on disk since it was loaded or saved.
void ProgrammerWindow::reloadIfChanged() {
  if (m_fileName.isEmpty() || m_busy) return;
  QFileInfo info(m_fileName);
  if (!info.exists()) return;
  qint64 age = info.lastModified().toMSecsSinceEpoch();
  // The age is taken before asking, so declining is not asked again until the file changes once
  // more.
  if (age == m_fileAge) return;
  m_fileAge = age;
  if (ask(text(83))) loadFile(m_fileName);
}

// ---------------------------------------------------------------- device

void ProgrammerWindow::showDevice(int device) {
  const DeviceInfo* info = deviceInfo(device);
  // An unknown device also stops the link and leaves kNoDevice, for which runOperation refuses
  // every operation.
  if (!info) {
    report(Severity::Error, text(59));
    m_link.setStopFlag(true);
    m_link.setDevice(kNoDevice);
    return;
  }
  QString name = info->name;
  if (socketPictureType(device) == 7) name += text(85);
  Label3->setText(name);
  // Erasing is offered only for the devices in these number ranges; erasing with code and data
  // also excludes the second list.
  const bool erasable = deviceIn(device, {{5, 5}, {19, 19}, {33, 34}, {42, 45}, {55, 97}});
  Loeschen1->setEnabled(erasable);
  EraseAndCode->setEnabled(erasable);
  EraseAndCodeAndData->setEnabled(erasable && !deviceIn(device, {{81, 85}}));
  Label21->setEnabled(erasable);
  Label21->setVisible(erasable);
  const bool data = hasDataEeprom(device);
  for (QAction* a : {Daten1, CodeDaten1, EEDaten1}) a->setEnabled(data);
  Label13->setVisible(data);
  m_picture->Display(socketPictureType(device), m_link.boardVariant(), isParallelGroup(device));
  // Exactly one of the two buttons shows, depending on the board variant.
  BitBtn1->setVisible(!m_link.boardVariant());
  BitBtn2->setVisible(m_link.boardVariant());
  showDeviceSizes();
}

void ProgrammerWindow::showDeviceSizes() { setGridRows(); }

void ProgrammerWindow::showDeviceChoice() {
  Timer1->stop();
  Panel1->show();
  Panel1->raise();
  int index = nameIndexOfDevice(m_link.device());
  // The grid has ten columns: name index 23 selects row 2, column 3.
  if (index >= 0) StringGrid2->setCurrentCell(index / 10, index % 10);
  showAndSendConfig();
  if (!m_busy && !m_closing) Timer1->start();
}

void ProgrammerWindow::chooseDeviceCell(int row, int column) {
  const int previous = m_link.device();
  int device = deviceAtNameIndex(row * 10 + column);
  if (device == kNoDevice) return;
  // A device the link refuses leaves the previous one in place.
  if (!m_link.acceptDevice(device)) device = previous;
  m_link.setDevice(device);
  Panel1->hide();
  setDataView(false);
  showDevice(device);
  refreshGrid();
  showAndSendConfig();
}

void ProgrammerWindow::acceptDeviceChoice() {
  chooseDeviceCell(StringGrid2->currentRow(), StringGrid2->currentColumn());
}

void ProgrammerWindow::cancelDeviceChoice() { Panel1->hide(); }

// ---------------------------------------------------------------- poll and operations

void ProgrammerWindow::pollBoard() {
  if (m_busy || m_closing) return;
  Timer1->stop();
  // The reload check runs only after a file age is known and while the window is active.
  if (m_focusRemembered && isActiveWindow()) reloadIfChanged();
  m_heartbeat = !m_heartbeat;
  colour(Label10, m_heartbeat ? kLime : kButtonFace);
  const bool variant = m_link.boardVariant();
  // A board that fell silent costs the poll a short wait per sync, not the link's full time-out.
  m_serial.setRecTimeOut(static_cast<int>(kPollAnswerTimeOut.count()));
  const bool answered = m_link.pollStep();
  m_serial.setRecTimeOut(static_cast<int>(kLinkReadTimeOut.count()));
  if (answered) {
    Label5->setText(QString::fromStdString(voltageLabel(m_link.voltageIndex())));
    const int device = m_link.device();
    // For these devices the protection bits are rebuilt from the two tick boxes on each answered
    // poll.
    if (deviceIn(device, {{42, 43}}))
      m_image.config =
          protectionFromTicks(m_image.config, m_boxes[kCodeProtection0]->isChecked(),
                              m_boxes[kCodeProtection1]->isChecked(), m_ops.configModes().protectionSplit);
    showAndSendConfig();
  }
  // The picture is reset on a variant change; showDevice then draws the device's own.
  if (variant != m_link.boardVariant()) m_picture->Display(0, m_link.boardVariant(), false);
  showDevice(m_link.device());
  if (!m_closing) Timer1->start();
}

void ProgrammerWindow::runOperation(const std::function<bool()>& operation) {
  // Does nothing while busy, closing or without a device; the operation's result is not used.
  if (m_busy || m_closing || m_link.device() == kNoDevice) return;
  m_busy = true;
  // Polling resumes only if it was running before.
  const bool poll = Timer1->isActive();
  Timer1->stop();
  operation();
  m_busy = false;
  if (poll && !m_closing) Timer1->start();
}

void ProgrammerWindow::frame(bool on) {
  // While framed, the controls and menu are disabled and the progress panels are shown on top.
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
  QCoreApplication::processEvents();
}

// ---------------------------------------------------------------- remote mode

void ProgrammerWindow::runNextRemoteCommand() {
  if (!m_remote || m_closing) return;
  // An operation is still running; this command waits for the next tick.
  if (m_busy) return RemoteTimer->start();
  std::string line;
  m_reportedInStep = false;
  runOperation([&] {
    line = m_remote->step(m_ops);
    return true;
  });
  // A reason the runner found itself (no file, unknown command) goes to standard error as well.
  if (!m_reportedInStep && !m_remote->lastError().empty() && reportHook)
    reportHook(Severity::Error, QString::fromStdString(m_remote->lastError()));
  if (remoteOutput && !line.empty()) remoteOutput(QString::fromStdString(line));
  // The run ends on QUIT, after the last command or after a halt, with 0 only when every command
  // succeeded.
  if (m_remote->quitRequested() || !m_remote->active()) return finish(m_remote->allGood() ? 0 : 1);
  RemoteTimer->start();
}
