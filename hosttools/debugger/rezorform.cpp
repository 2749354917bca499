/*
 * The debugger's window. A file chooser and Run, Step, Stop and Run-to buttons sit above a
 * read-only source view with a breakpoint and current-line margin, beside a table of variables
 * whose value column can be edited. The constructor only builds widgets; connectLater opens the
 * port and connects the session from the event loop. Every later action goes through m_session and
 * ends in stoppedAt, which shows the stop, redraws the markers and reads all variables again.
 * Running does not block: run returns at once, and a zero-interval timer waits on the session in
 * 20 ms slices until the chip stops. m_dead marks a session that is no longer used, and m_exitCode
 * holds what main returns.
 */
#include "rezorform.h"

#include <Qsci/qsciscintilla.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/paths.h"
#include "common/textfile.h"
#include "hosttools/debugger/console.h"
#include "hosttools/loader/job.h"

namespace {

using ky::host::LinkStatus;
using std::chrono::milliseconds;

// The marker numbers are used as bit positions in the symbol margin's mask, so the two must stay
// distinct.
constexpr int kBreakMarker = 1;
constexpr int kHereMarker = 2;
// A running program is listened to in short slices, so that the window stays alive and Stop works.
constexpr milliseconds kPollSlice{20};
// Step blocks the window for up to 5 s while it waits for the chip to reach the next statement.
constexpr milliseconds kStepWithin{5000};

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Each table row follows the order of m_program.variables(), and refreshVariables and setVariable
// use that order as the row index.
RezorForm::RezorForm(ky::host::DebugStart start, const ky::host::DebugProgram& program,
                     ky::host::ProgramFault fault)
    : m_start(std::move(start)), m_program(program) {
  setObjectName("Di_Rezor");
  setWindowTitle("Di_Rezor - " + q(ky::fileNamePart(m_start.base)));
  auto* top = new QHBoxLayout;
  m_files = new QComboBox(this);
  m_files->setObjectName("files");
  for (const std::string& f : m_program.files()) m_files->addItem(q(ky::fileNamePart(f)));
  m_run = new QPushButton("Run", this);
  m_run->setObjectName("run");
  m_step = new QPushButton("Step", this);
  m_step->setObjectName("step");
  m_stop = new QPushButton("Stop", this);
  m_stop->setObjectName("stop");
  m_runTo = new QPushButton("Run to this line", this);
  m_runTo->setObjectName("runTo");
  for (QWidget* w : std::initializer_list<QWidget*>{m_files, m_run, m_step, m_stop, m_runTo})
    top->addWidget(w);
  top->addStretch();

  m_source = new QsciScintilla(this);
  m_source->setObjectName("source");
  m_source->setReadOnly(true);
  m_source->setMarginType(0, QsciScintilla::NumberMargin);
  // The width is measured from this sample text, which leaves room for five-digit line numbers.
  m_source->setMarginWidth(0, "00000");
  m_source->setMarginType(1, QsciScintilla::SymbolMargin);
  m_source->setMarginWidth(1, 18);
  // Both margins can be clicked, so a click on a line number or in the symbol column toggles a
  // breakpoint. marginClicked gives a 0-based line, and the +1 below turns it into the 1-based
  // source line.
  m_source->setMarginSensitivity(0, true);
  m_source->setMarginSensitivity(1, true);
  m_source->setMarginMarkerMask(1, (1 << kBreakMarker) | (1 << kHereMarker));
  m_source->markerDefine(QsciScintilla::Circle, kBreakMarker);
  m_source->setMarkerBackgroundColor(QColor(200, 30, 30), kBreakMarker);
  m_source->markerDefine(QsciScintilla::RightArrow, kHereMarker);
  m_source->setMarkerBackgroundColor(QColor(30, 140, 30), kHereMarker);
  m_source->setCaretLineVisible(true);
  QFont mono("Monospace");
  mono.setStyleHint(QFont::TypeWriter);
  m_source->setFont(mono);
  m_source->setMarginsFont(mono);

  m_variables = new QTableWidget(0, 3, this);
  m_variables->setObjectName("variables");
  m_variables->setHorizontalHeaderLabels({"Variable", "Type", "Value"});
  m_variables->horizontalHeader()->setStretchLastSection(true);
  m_variables->verticalHeader()->hide();
  for (const ky::host::Variable& v : m_program.variables()) {
    const int row = m_variables->rowCount();
    m_variables->insertRow(row);
    auto* name = new QTableWidgetItem(q(v.name));
    // Name and type are read-only, so only the value column can be edited.
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    auto* type = new QTableWidgetItem(q(v.typeText()));
    type->setFlags(type->flags() & ~Qt::ItemIsEditable);
    m_variables->setItem(row, 0, name);
    m_variables->setItem(row, 1, type);
    m_variables->setItem(row, 2, new QTableWidgetItem(""));
  }
  m_variables->resizeColumnsToContents();

  auto* split = new QSplitter(this);
  split->addWidget(m_source);
  split->addWidget(m_variables);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  m_status = new QLabel(this);
  m_status->setObjectName("status");
  m_status->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(split, 1);
  layout->addWidget(m_status);
  resize(980, 640);

  m_poll = new QTimer(this);
  // With interval 0, poll runs whenever the event loop is idle. Each call blocks for at most one
  // slice.
  m_poll->setInterval(0);
  connect(m_poll, &QTimer::timeout, this, &RezorForm::poll);
  connect(m_files, &QComboBox::currentIndexChanged, this, [this](int k) { showFile(k); });
  connect(m_source, &QsciScintilla::marginClicked, this,
          [this](int, int line, Qt::KeyboardModifiers) { toggleBreakpoint(m_shownFile, line + 1); });
  connect(m_run, &QPushButton::clicked, this, [this] { runProgram(); });
  connect(m_step, &QPushButton::clicked, this, [this] { stepProgram(); });
  connect(m_stop, &QPushButton::clicked, this, [this] { stopProgram(); });
  connect(m_runTo, &QPushButton::clicked, this, [this] {
    int line = 0, index = 0;
    m_source->getCursorPosition(&line, &index);
    runToLine(m_shownFile, line + 1);
  });
  // m_filling keeps the form's own writes to the value column from being taken as user edits and
  // written to the chip.
  connect(m_variables, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!m_filling && item->column() == 2) setVariable(item->row(), item->text());
  });

  if (!m_program.files().empty()) showFile(0);
  setRunning(false);
  // Setting exit code 3 here also keeps connectLater from connecting.
  if (fault != ky::host::ProgramFault::None) {
    say(q(ky::host::programFaultText(fault, m_start.base)), true);
    m_exitCode = ky::host::kDebugFile;
  }
}

// Releases only if a session exists and is still usable. closeEvent already releases and sets
// m_dead, so the release is not repeated here.
RezorForm::~RezorForm() {
  // the chip goes on by itself and the port is free for the programmer or the download tool
  if (m_session && !m_dead) m_session->release();
}

void RezorForm::closeEvent(QCloseEvent* event) {
  m_poll->stop();
  if (m_session && !m_dead) m_session->release();
  m_dead = true;
  // The port is switched off only after the release above.
  m_port.setActive(false);
  event->accept();
}

// The zero-delay timer lets the window show before the blocking connect. The connect is skipped if
// a load fault has already set the exit code.
void RezorForm::connectLater() {
  if (m_exitCode == 0) QTimer::singleShot(0, this, [this] { connectNow(); });
}

// Opening the port can fail with exit code 4, and a chip not answering within --wait gives 5. On
// success the buttons work on the new session, and stoppedAt shows where the chip stands.
bool RezorForm::connectNow() {
  if (std::string reason; !ky::host::openLoaderPort(m_port, m_start.port, reason)) {
    say("Cannot open " + q(m_start.port) + ": " + q(reason), true);
    m_exitCode = ky::host::kDebugPort;
    return false;
  }
  m_session = std::make_unique<ky::host::DebugSession>(m_program, m_port);
  say("Waiting for the chip on " + q(m_start.port) + " ...");
  if (LinkStatus s = m_session->connect(m_start.connectWithin); s != LinkStatus::Ok) {
    say("No chip answers on " + q(m_start.port) +
            ": is the program built with $DEBUG on the chip, the cable on its loader pin?",
        true);
    m_exitCode = ky::host::kDebugNoChip;
    return false;
  }
  m_dead = false;
  stoppedAt();
  return true;
}

// An error is shown in dark red, and a plain message resets the style.
void RezorForm::say(const QString& text, bool error) {
  m_status->setText(text);
  m_status->setStyleSheet(error ? "color: #b00000" : "");
}

// While the chip runs only Stop can be used. The table is disabled so that nothing is written to a
// running chip.
void RezorForm::setRunning(bool running) {
  m_run->setEnabled(!running);
  m_step->setEnabled(!running);
  m_runTo->setEnabled(!running);
  m_stop->setEnabled(running);
  m_variables->setEnabled(!running);
}

// A link fault is final: polling stops, and all four buttons are disabled after setRunning, which
// would otherwise enable three of them. The message adds what the link last heard.
void RezorForm::linkFault(LinkStatus status, const QString& what) {
  m_poll->stop();
  m_dead = true;
  m_exitCode = ky::host::kDebugLink;
  setRunning(false);
  for (QPushButton* b : {m_run, m_step, m_runTo, m_stop}) b->setEnabled(false);
  say(q(ky::host::linkFaultText(status, what.toStdString(), m_session->link().lastHeard())) +
          ". Reset the chip and start the debugger again.",
      true);
}

void RezorForm::showFile(int file) {
  if (file < 0 || file >= static_cast<int>(m_program.files().size())) return;
  m_shownFile = file;
  std::string text;
  // Lines are stored as CP1252 bytes and converted for display. setText replaces the whole text,
  // which is why the markers are drawn again afterwards.
  for (const std::string& line : m_program.lines(file)) text += ky::cp1252ToUtf8(line) + "\n";
  m_source->setText(q(text));
  // When showFile is called from the combo's own signal, the index already matches, so the combo
  // is not set again.
  if (m_files->currentIndex() != file) m_files->setCurrentIndex(file);
  refreshMarkers();
}

// Gives -1 when the current-line marker is not in the shown file, and otherwise the 1-based line.
int RezorForm::currentLine() const {
  int line = m_source->markerFindNext(0, 1 << kHereMarker);
  return line < 0 ? -1 : line + 1;
}

void RezorForm::refreshMarkers() {
  m_source->markerDeleteAll(kBreakMarker);
  m_source->markerDeleteAll(kHereMarker);
  if (!m_session) return;
  for (const auto& b : m_session->breakpoints()) {
    const ky::host::Statement* st = b ? m_program.statementAt(*b) : nullptr;
    if (st && st->file == m_shownFile) m_source->markerAdd(st->line - 1, kBreakMarker);
  }
  if (const ky::host::Statement* st = m_session->stopped() ? m_session->statement() : nullptr;
      st && st->file == m_shownFile)
    m_source->markerAdd(st->line - 1, kHereMarker);
}

void RezorForm::toggleBreakpoint(int file, int line) {
  if (!m_session) return;
  const ky::host::Statement* st = m_program.statementFrom(file, line);
  if (!st) return say("No statement on line " + QString::number(line) + " or after it.", true);
  for (int k = 0; k < ky::host::kBreakpoints; ++k)
    if (m_session->breakpoints()[static_cast<size_t>(k)] == st->address) {
      m_session->removeBreakpoint(k);
      refreshMarkers();
      return say("Breakpoint at line " + QString::number(st->line) + " removed.");
    }
  if (!m_session->addBreakpoint(st->address))
    return say("Four breakpoints are set (the chip has four): remove one first.", true);
  refreshMarkers();
  QString said = "Breakpoint at line " + QString::number(st->line) + ".";
  if (st->line != line) said = "Line " + QString::number(line) + " has no statement: " + said;
  say(said);
}

// alsoAt is the Run-to-line target, passed to the session's run. Run starts with no wait: if the
// chip has already stopped, stoppedAt runs at once, and otherwise the poll timer takes over.
void RezorForm::runProgram(std::optional<unsigned> alsoAt) {
  if (m_dead || !m_session->stopped()) return;
  bool arrived = false;
  if (LinkStatus s = m_session->run(milliseconds(0), arrived, alsoAt); s != LinkStatus::Ok)
    return linkFault(s, "Run");
  if (arrived) return stoppedAt();
  setRunning(true);
  refreshMarkers();
  say("Running ...");
  m_poll->start();
}

void RezorForm::runToLine(int file, int line) {
  if (m_dead) return;
  const ky::host::Statement* st = m_program.statementFrom(file, line);
  if (!st) return say("No statement on line " + QString::number(line) + " or after it.", true);
  runProgram(st->address);
}

// Each call waits one 20 ms slice, so Stop and the rest of the window get a turn between slices.
void RezorForm::poll() {
  bool arrived = false;
  if (LinkStatus s = m_session->wait(kPollSlice, arrived); s != LinkStatus::Ok) return linkFault(s, "Run");
  if (!arrived) return;
  m_poll->stop();
  stoppedAt();
}

void RezorForm::stepProgram() {
  if (m_dead || !m_session->stopped()) return;
  if (LinkStatus s = m_session->step(kStepWithin); s != LinkStatus::Ok) return linkFault(s, "Step");
  stoppedAt();
}

// Waits up to 500 ms for the chip to stop. If it does not stop, the poll timer keeps running and
// the program is still shown as running.
void RezorForm::stopProgram() {
  if (m_dead || m_session->stopped()) return;
  bool arrived = false;
  if (LinkStatus s = m_session->interrupt(milliseconds(500), arrived); s != LinkStatus::Ok)
    return linkFault(s, "Stop");
  if (!arrived) return say("The program did not stop: a statement that waits (SERIN, WAIT) holds it.", true);
  m_poll->stop();
  stoppedAt();
}

// When the stop address has no statement, the message tells three cases apart: address 0 (the
// start), kUnknownPlace (joined at a stop), and an address that belongs to no statement of this
// build.
void RezorForm::stoppedAt() {
  setRunning(false);
  const ky::host::Statement* st = m_session->statement();
  if (st && st->file != m_shownFile) showFile(st->file);
  refreshMarkers();
  if (st) {
    m_source->ensureLineVisible(st->line - 1);
    m_source->setCursorPosition(st->line - 1, 0);
  }
  refreshVariables();
  // refreshVariables may have hit a link fault, and its message must stay on screen rather than be
  // overwritten.
  if (m_dead) return;
  const QString read =
      m_program.variables().empty() ? QString() : QString(" (variables read in %1 ms)").arg(m_lastReadMs);
  say((st                          ? "Stopped at " + q(ky::host::placeText(m_program, *st))
       : m_session->address() == 0 ? QString("At the start, before the first statement.")
       : m_session->address() == ky::host::kUnknownPlace
           ? QString("Joined the chip at a stop: its line shows at the next.")
           : "Stopped at " + q(ky::host::addressText(m_session->address())) +
                 ", no statement of this build: does the chip run another?") +
      read);
}

// For example, a 3-element byte array at 40 becomes entries at 40, 41 and 42. row[k] maps entry k
// back to its table row, so the values of one array are joined into one cell with blanks.
void RezorForm::refreshVariables() {
  // every element its own entry, so that the session reads neighbours in one go
  std::vector<ky::host::Variable> elements;
  std::vector<size_t> row;
  for (size_t k = 0; k < m_program.variables().size(); ++k) {
    const ky::host::Variable& v = m_program.variables()[k];
    for (int e = 0; e < v.elements; ++e) {
      elements.push_back(v);
      elements.back().address = v.address + static_cast<unsigned>(e * v.bytes());
      row.push_back(k);
    }
  }
  std::vector<const ky::host::Variable*> vars;
  // The pointers point into `elements`, which is not changed again before readAll.
  for (const ky::host::Variable& v : elements) vars.push_back(&v);
  QElapsedTimer clock;
  clock.start();
  std::vector<long long> values;
  LinkStatus s = m_session->readAll(vars, values);
  // Only readAll is timed, and the time appears in the stop message.
  m_lastReadMs = static_cast<long>(clock.elapsed());
  if (s != LinkStatus::Ok) return linkFault(s, "Reading the variables");
  std::vector<QStringList> texts(m_program.variables().size());
  for (size_t k = 0; k < values.size(); ++k) texts[row[k]] << QString::number(values[k]);
  m_filling = true;
  for (size_t k = 0; k < texts.size(); ++k)
    m_variables->item(static_cast<int>(k), 2)->setText(texts[k].join(' '));
  m_filling = false;
}

// Elements are written in order from element 0. A part that does not parse stops the loop before
// it is written, while one that does not fit stops it after the write, and the elements before it
// stay written. More parts than elements writes nothing.
bool RezorForm::setVariable(int row, const QString& text) {
  if (m_dead || !m_session->stopped() || row < 0 || row >= static_cast<int>(m_program.variables().size()))
    return false;
  const ky::host::Variable& v = m_program.variables()[static_cast<size_t>(row)];
  // an array takes its elements separated by blanks, the first ones as far as given
  const QStringList parts = text.split(' ', Qt::SkipEmptyParts);
  bool ok = !parts.isEmpty() && parts.size() <= v.elements;
  for (int e = 0; ok && e < parts.size(); ++e) {
    auto value = ky::host::parseValue(parts[e].toStdString());
    bool fits = false;
    if (!value) {
      ok = false;
      break;
    }
    if (LinkStatus s = m_session->write(v, e, *value, fits); s != LinkStatus::Ok) {
      linkFault(s, "Writing " + q(v.name));
      return false;
    }
    ok = fits;
  }
  if (!ok) say(text + " does not fit " + q(v.name) + " (" + q(v.typeText()) + ").", true);
  else say(q(v.name) + " = " + text);
  // Reading back makes the cell show the chip's values rather than the typed text, even after a
  // refused edit.
  refreshVariables();
  return ok;
}
