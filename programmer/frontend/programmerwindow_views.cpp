// The programmer window's views of the board and the image: the link's state in the labels, the
// memory grid and its cell editing, the configuration word's boxes.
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

// Builds the callbacks through which ProgrammerLink reaches the window. Each message comes in as a
// message-file line number and is turned into text here. Every lambda captures this, so the
// returned LinkEvents must not be used after the window is gone.
LinkEvents ProgrammerWindow::linkEvents() {
  LinkEvents e;
  e.error = [this](int line) {
    // During a quiet search an error only replaces Label6's caption and raises no report;
    // returning the void call ends the lambda.
    if (m_quietSearch) return Label6->setText(text(line));
    report(Severity::Error, text(line));
  };
  e.warning = [this](int line) { report(Severity::Warning, text(line)); };
  // The lines are joined into one question with "\n\r". A true result tells the link to go on, and
  // false makes it give up.
  e.askYesAbort = [this](const std::vector<int>& lines) {
    QStringList parts;
    for (int line : lines) parts << text(line);
    if (m_quietSearch) return false;  // the start-up and the port menu ask once, themselves
    if (remoteMode()) {               // nobody to ask: the search ends, and says why
      report(Severity::Error, parts.join("\n\r"));
      return false;
    }
    return ask(parts.join("\n\r"));
  };
  // After a failed exchange Label7 turns red and shows the link's running error count. A good
  // exchange clears the text and restores the button face colour.
  e.exchangeResult = [this](bool failed, int count) {
    colour(Label7, failed ? QColor(Qt::red) : kButtonFace);
    Label7->setText(failed ? QString::number(count) : QString());
  };
  e.modeShown = [this](char mode) { Label4->setText(text(mode == 'P' ? 41 : 42)); };
  e.onlineChanged = [this](bool online) {
    Label1->setText(text(online ? 44 : 43));
    // The state is also kept on the label as its "Tag" property: 1 when online, 0 when offline.
    Label1->setProperty("Tag", online ? 1 : 0);
    colour(Label1, online ? kLime : QColor(Qt::red));
  };
  e.portState = [this](bool ok) {
    QString name = QString::fromStdString(m_serial.portName(m_serial.COMPort()));
    if (name.isEmpty()) name = "COM" + QString::number(m_serial.COMPort());
    Label2->setText(ok ? name : name + text(45));
    colour(Label2, ok ? kLime : QColor(Qt::red));
  };
  // While searching, Label6 takes Label1's place and the port label turns red, and the picture
  // shows the selected device's socket on the normal board. processEvents lets the labels repaint
  // before the blocking search goes on.
  e.searchState = [this](bool searching) {
    Label6->setText(text(46));
    Label6->setVisible(searching);
    Label1->setVisible(!searching);
    colour(Label2, searching ? QColor(Qt::red) : kLime);
    if (searching) m_picture->Display(socketPictureType(m_link.device()), false, false);
    QCoreApplication::processEvents();
  };
  // In remote mode no dialog appears; the link still pauses and tries one more sync.
  e.portDialog = [this] {
    if (!remoteMode()) portDialog().Execute(this);
  };
  // Only a script ends when the board is not found; a window stays open, offline.
  e.closeProgram = [this] {
    // finish(1) is queued with a zero-time single shot, so it runs from the event loop after the
    // link's search has returned.
    if (remoteMode()) QTimer::singleShot(0, this, [this] { finish(1); });
  };
  return e;
}

// ---------------------------------------------------------------- grid

void ProgrammerWindow::initGrid() {
  // Columns 1 to 16 get 40 pixels each for the sixteen cells of a row; column 0 and column 17 get
  // their own widths.
  QFont font = StringGrid1->font();
  font.setPointSize(9);
  StringGrid1->setFont(font);
  StringGrid1->setColumnWidth(0, 34 + 10);
  StringGrid1->setColumnWidth(17, 128);
  for (int c = 1; c <= 16; ++c) StringGrid1->setColumnWidth(c, 40);
}

void ProgrammerWindow::refreshGrid() {
  const int device = m_link.device();
  // Without a device the mask 0x3FFF is used; otherwise wordMask gives the device's word width.
  // The visible rows are recomputed after every refresh.
  m_grid->refresh(m_ops.dataView(), device == kNoDevice ? 0x3FFF : wordMask(device));
  setGridRows();
}

void ProgrammerWindow::setGridRows() {
  const int device = m_link.device();
  // The data view counts data bytes and the code view counts file words; a device without a size
  // falls back to kProgramMemoryWords. Example: 1024 words gives 1024/16 + 1 = 65 rows, capped at
  // MemoryImageModel::kRows. Row 0 is never hidden.
  int size = m_ops.dataView() ? dataBytes(device) : fileWords(device);
  if (size <= 0) size = kProgramMemoryWords;
  const int rows = std::min(size / 16 + 1, MemoryImageModel::kRows);
  for (int r = 1; r < MemoryImageModel::kRows; ++r) StringGrid1->setRowHidden(r, r >= rows);
}

// The grid shows data when Label12's caption does not start with "P" ("Programmcode").
void ProgrammerWindow::setDataView(bool data) {
  if (data != m_ops.dataView()) {
    QString a = Label12->text(), b = Label13->text();
    Label12->setText(b);
    Label13->setText(a);
  }
  if (!data) {
    Label12->setText(text(70).isEmpty() ? "Programmcode" : text(70));
    Label13->setText(text(71).isEmpty() ? "Daten" : text(71));
  }
  m_ops.setDataView(data);
  refreshGrid();
}

void ProgrammerWindow::switchCodeData() {
  // With Label13 hidden only one view is offered, so any switch goes back to code.
  if (Label13->isHidden()) return setDataView(false);
  setDataView(!m_ops.dataView());
}

void ProgrammerWindow::gridDoubleClicked(const QModelIndex& index) {
  // Cells that map to no address (addressAt < 0) are ignored. The chosen cell is remembered in
  // m_editCell and marked, its present value goes to Label14, and GroupBox3 opens over the grid
  // with an empty entry field.
  if (MemoryImageModel::addressAt(index.row(), index.column()) < 0) return;
  m_editCell = index;
  m_grid->setMarked(index, true);
  Label14->setText(index.data().toString());
  Edit1->clear();
  GroupBox3->show();
  GroupBox3->raise();
  Edit1->setFocus();
}

// Each hex digit typed shifts in from the right; the cell and the image change at once.
void ProgrammerWindow::editTyped(const QString& typed) {
  // Non-hex characters are dropped and only the last four digits are kept. The result is written
  // back to Edit1, so the field shows exactly what is used. Example: typing "12a35" gives "2A35";
  // the code view stores 0x2A35, while the data view stores only "35" as byte 0x35. Data addresses
  // at or past kDataImageBytes change nothing.
  QString digits;
  for (QChar c : typed.toUpper())
    if (c.isDigit() || (c >= 'A' && c <= 'F')) digits += c;
  digits = digits.right(4);
  Edit1->setText(digits);
  const int address = MemoryImageModel::addressAt(m_editCell.row(), m_editCell.column());
  if (address < 0 || digits.isEmpty()) return;
  if (m_ops.dataView()) {
    if (address >= kDataImageBytes) return;
    m_image.data[address] = static_cast<uint8_t>(digits.right(2).toUInt(nullptr, 16));
  } else {
    m_image.code[address] = static_cast<uint16_t>(digits.toUInt(nullptr, 16));
  }
  refreshGrid();
}

bool ProgrammerWindow::eventFilter(QObject* watched, QEvent* event) {
  // Clicks on Label12 or Label13 switch the view. A click on an enabled Label21 starts
  // erase-and-code, which only runs when partFits returns true. These clicks are consumed, and
  // every other event goes to QMainWindow.
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == Label12 || watched == Label13) {
      switchCodeData();
      return true;
    }
    if (watched == Label21 && Label21->isEnabled()) {
      runOperation([this] { return partFits() && m_ops.eraseAndCode(false); });
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- configuration word

// showAndSendConfig without the programmer: the word as shown becomes the configuration word.
void ProgrammerWindow::showConfig() {
  // viewConfig may adjust the word, and it is written back so that the stored word matches the
  // boxes. m_displaying is set during the update so that the resulting check changes return at
  // once in configBoxClicked and oscillatorClicked. Red text marks the protection and write boxes
  // when their modes are split.
  const int device = m_link.device();
  if (device == kNoDevice) return;
  const ConfigModes& modes = m_ops.configModes();
  ConfigView v = viewConfig(device, m_image.config, modes);
  m_image.config = v.word;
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
  m_oscillators[v.oscillator]->setChecked(true);
  m_boxes[kCodeProtection0]->setStyleSheet(modes.protectionSplit ? "color: red" : "");
  m_boxes[kWriteEnable]->setStyleSheet(modes.writeSplit ? "color: red" : "");
  m_displaying = false;
  showConfigCaption();
}

// The device goes to the programmer only while it answers; a silent one is left to the poll.
void ProgrammerWindow::showAndSendConfig() {
  showConfig();
  // Nothing is sent without a device or after the last exchange got no answer.
  if (m_link.device() != kNoDevice && m_link.linkState() != kLinkNoAnswer) m_link.sendDevice();
}

void ProgrammerWindow::showConfigCaption() {
  GroupBox1->setTitle(text(48) + QString::fromStdString(hexWordText(m_image.config)) + "H");
}

void ProgrammerWindow::configBoxClicked(int box) {
  // Timer1 is stopped while the word changes and is restarted only if it was running. Shift counts
  // when keyPressEvent flagged it or when the modifier is down now, and it is passed on to
  // clickConfigBox.
  if (m_displaying) return;
  const bool timerWasOn = Timer1->isActive();
  Timer1->stop();
  const bool shift = m_shiftHeld || (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
  m_image.config = clickConfigBox(m_link.device(), m_image.config, static_cast<ConfigBox>(box), shift,
                                  m_ops.configModes());
  showConfig();
  if (timerWasOn) Timer1->start();
}

void ProgrammerWindow::oscillatorClicked(int value) {
  // Guarded like the boxes, so that checks set by showConfig do not loop back into the word.
  if (m_displaying) return;
  m_image.config = clickOscillator(m_link.device(), m_image.config, value);
  showConfig();
}

void ProgrammerWindow::keyPressEvent(QKeyEvent* event) {
  // Qt reports the Shift key's own press without the Shift modifier.
  const bool shift = event->key() == Qt::Key_Shift || (event->modifiers() & Qt::ShiftModifier);
  // The Shift flag is kept only for devices 42 to 43 and 62. Any key release clears it, not only
  // the release of Shift.
  if (shift && deviceIn(m_link.device(), {{42, 43}, {62, 62}})) m_shiftHeld = true;
  QMainWindow::keyPressEvent(event);
}

void ProgrammerWindow::keyReleaseEvent(QKeyEvent* event) {
  m_shiftHeld = false;
  QMainWindow::keyReleaseEvent(event);
}
