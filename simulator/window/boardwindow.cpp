/*
 * Shows a simulated microcontroller board beside its BASIC source and drives the simulation from a
 * Qt timer. The constructor builds a scrollable board panel of part views, whose input widgets
 * call straight into the session's board, and a source panel with run controls, breakpoints, a
 * variable table and a log. Run starts the timer, and each tick advances the chip either by the
 * cycles real time allows or by an adaptive fast chunk, stopping at addresses derived from
 * breakpoint lines. Step runs to the next BASIC line start. Each control action ends in refresh,
 * which reads the program counter, pin levels, LCD text, terminal output, EEPROM bytes, tones,
 * warnings and variables from the session and pushes them into the views, several of which skip
 * unchanged values.
 */
#include "boardwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>
#include <chrono>

#include "common/deviceclass.h"
#include "common/paths.h"
#include "common/textfile.h"

namespace du {

namespace {

// While running, each timeout runs some chip cycles and then refreshes every view.
constexpr auto kTick = std::chrono::milliseconds(20);
// Fast mode resizes its chunk so one tick's run takes between half of this and all of it, 7.5 to
// 15 ms of the 20 ms tick.
constexpr auto kFastSlice = std::chrono::milliseconds(15);  // of each tick, at the fast speed
constexpr double kStepSeconds = 10.0;  // a step that meets no BASIC line gives up after this
const QColor kGlass(0x9c, 0xc4, 0x3c);
const QColor kInk(0x20, 0x30, 0x10);

// The length is passed explicitly, so NUL bytes such as LCD user character 0 are kept rather than
// ending the string.
QString qs(const std::string& s) {
  return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

// Starts with `lines` rows of `columns` spaces, so sizeHint and the first paint have the right
// shape before any show.
LcdView::LcdView(int lines, int columns, QWidget* parent)
    : QWidget(parent),
      m_columns(columns),
      m_lines(static_cast<size_t>(lines), std::string(static_cast<size_t>(columns), ' ')) {
  setObjectName("lcd");
  setFont(QFont("Monospace", 14, QFont::Bold));
}

void LcdView::show(const std::vector<std::string>& lines) {
  // refresh calls this on every tick, so equal content returns early and only a real change
  // repaints and updates the accessible name.
  if (lines == m_lines) return;
  m_lines = lines;
  setAccessibleName(text());
  update();
}

QString LcdView::text() const {
  QStringList out;
  for (const std::string& l : m_lines) out << qs(l);
  return out.join('\n');
}

QSize LcdView::sizeHint() const {
  QFontMetrics fm(font());
  // Width is one 'M' advance per column plus margins: with 16 columns and an 11 px 'M', 176 + 24 =
  // 200 px. Height is one font height per line plus 20.
  return {fm.horizontalAdvance('M') * m_columns + 24, fm.height() * static_cast<int>(m_lines.size()) + 20};
}

void LcdView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0x30, 0x30, 0x30));
  // Leaves a 6 px dark bezel around the glass.
  p.fillRect(rect().adjusted(6, 6, -6, -6), kGlass);
  p.setPen(kInk);
  QFontMetrics fm(font());
  // The first baseline sits 10 px down plus the ascent; each later row is one font height lower.
  int y = 10 + fm.ascent();
  for (const std::string& l : m_lines) {
    // The copy is changed, not m_lines, so show's comparison and text() still see the raw
    // character codes.
    std::string shown = l;
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 8) c = '\x7f';  // a user character: a block
    p.drawText(12, y, qs(shown));
    y += fm.height();
  }
}

LedView::LedView(QString label, QWidget* parent) : QWidget(parent), m_label(std::move(label)) {
  setObjectName("led_" + m_label);
}

void LedView::setLit(bool lit) {
  if (lit == m_lit) return;
  m_lit = lit;
  update();
}

void LedView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(m_lit ? QColor(255, 40, 30) : QColor(90, 20, 20));
  p.setPen(QPen(Qt::black, 1));
  // A 26 px lamp at the top and a 20 px label strip below it, inside the 46x54 size hint.
  p.drawEllipse(QRect(10, 4, 26, 26));
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(QRect(0, 32, width(), 20), Qt::AlignCenter, m_label);
}

ChipView::ChipView(QString device, std::vector<std::pair<std::string, std::string>> pins, QWidget* parent)
    : QWidget(parent), m_device(std::move(device)), m_pins(std::move(pins)), m_levels(m_pins.size(), false) {
  setObjectName("chip");
}

void ChipView::setLevels(std::vector<bool> levels) {
  if (levels == m_levels) return;
  m_levels = std::move(levels);
  update();
}

// One row holds a pin on each side, so rows are half the pins rounded up: 7 pins give 4 rows and
// 40 + 72 = 112 px.
QSize ChipView::sizeHint() const { return {420, 40 + 18 * static_cast<int>((m_pins.size() + 1) / 2)}; }

// The part as a package with the used pins down both sides: a filled dot is a high pin.
void ChipView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QRect body(width() / 2 - 60, 4, 120, height() - 8);
  p.setBrush(QColor(40, 40, 40));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(body, 4, 4);
  p.setPen(Qt::white);
  p.drawText(body, Qt::AlignCenter, "PIC" + m_device);
  // The first half, rounded up, goes down the left side and the rest down the right: with 5 pins,
  // pins 0 to 2 are left rows 0 to 2 and pins 3 and 4 are right rows 0 and 1.
  const int half = static_cast<int>((m_pins.size() + 1) / 2);
  for (size_t i = 0; i < m_pins.size(); ++i) {
    const bool left = static_cast<int>(i) < half;
    const int row = left ? static_cast<int>(i) : static_cast<int>(i) - half;
    const int y = 24 + row * 18;
    const int x = left ? body.left() - 12 : body.right() + 4;
    p.setPen(Qt::black);
    p.setBrush(m_levels[i] ? QColor(230, 60, 40) : QColor(200, 200, 200));
    p.drawEllipse(QRect(x, y - 8, 9, 9));
    p.setPen(palette().color(QPalette::WindowText));
    QRect label = left ? QRect(0, y - 12, body.left() - 16, 16)
                       : QRect(body.right() + 16, y - 12, width() - body.right() - 16, 16);
    // The order is reversed on the left so the pin's first name always sits next to its dot.
    QString text =
        left ? qs(m_pins[i].second + "  " + m_pins[i].first) : qs(m_pins[i].first + "  " + m_pins[i].second);
    p.drawText(label, (left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
  }
}

// The window takes ownership of the session. Both panels are built before the first refresh, which
// needs every view pointer that the board calls for.
BoardWindow::BoardWindow(std::unique_ptr<ky::board::Session> session, QString base, QWidget* parent)
    : QMainWindow(parent), m_session(std::move(session)), m_base(std::move(base)) {
  setObjectName("BoardWindow");
  setWindowTitle("Du_RAZ16 - " + qs(ky::fileNamePart(m_base.toStdString())));
  auto* splitter = new QSplitter(this);
  auto* boardArea = new QScrollArea(splitter);
  auto* boardPanel = new QWidget;
  auto* boardLayout = new QVBoxLayout(boardPanel);
  buildBoardPanel(boardLayout);
  boardArea->setWidget(boardPanel);
  boardArea->setWidgetResizable(true);
  auto* sourcePanel = new QWidget(splitter);
  buildSourcePanel(sourcePanel);
  splitter->addWidget(boardArea);
  splitter->addWidget(sourcePanel);
  setCentralWidget(splitter);
  resize(1180, 740);
  splitter->setSizes({500, 680});

  m_timer.setInterval(kTick);
  connect(&m_timer, &QTimer::timeout, this, &BoardWindow::tick);
  // An empty boardPath means the wiring came from the program's statements, not from a board file,
  // so the log shows it in the form Keep board would save.
  if (m_session->boardPath.empty())
    log("board proposed from the program's statements (Keep board saves it as " +
        qs(ky::fileNamePart(m_base.toStdString())) + ".board):\n" +
        qs(ky::board::formatBoard(m_session->wiring)).trimmed());
  else log("board: " + qs(m_session->boardPath));
  // Fills the views with the state after power-on, before anything runs.
  refresh();
}

// Stops the timer so no tick fires while the window is being torn down.
BoardWindow::~BoardWindow() { m_timer.stop(); }

void BoardWindow::buildBoardPanel(QVBoxLayout* layout) {
  ky::board::Session& s = *m_session;
  ky::board::Board& board = *s.board;
  // The pin list given here fixes the order in which refresh must build the level vector from
  // wiring.pins().
  m_chip = new ChipView(qs(s.chip->symbols().device()), s.wiring.pins());
  layout->addWidget(m_chip);
  // Without an LCD on the board, m_lcd stays null and refresh skips it.
  if (const auto* lcd = board.lcd()) {
    auto* box = new QGroupBox(QString("LCD %1x%2").arg(lcd->lines()).arg(lcd->columns()));
    auto* l = new QVBoxLayout(box);
    m_lcd = new LcdView(lcd->lines(), lcd->columns());
    l->addWidget(m_lcd);
    layout->addWidget(box);
  }
  if (!s.wiring.leds.empty()) {
    auto* box = new QGroupBox("LEDs");
    auto* l = new QHBoxLayout(box);
    for (const std::string& pin : s.wiring.leds) {
      // LED views are keyed by pin name, so refresh can ask the board for each pin's level.
      m_leds[pin] = new LedView(qs(pin));
      l->addWidget(m_leds[pin]);
    }
    l->addStretch();
    layout->addWidget(box);
  }
  if (!s.wiring.buttons.empty()) {
    auto* box = new QGroupBox("Buttons and switches");
    auto* l = new QHBoxLayout(box);
    for (const ky::board::ButtonWiring& b : s.wiring.buttons) {
      auto* button = new QPushButton(qs(b.pin));
      button->setObjectName(qs("button_" + b.pin));
      // A switch latches, and toggled carries its state; a plain button is high only while the
      // mouse holds it down.
      button->setCheckable(b.isSwitch);
      std::string pin = b.pin;
      auto set = [this, pin](bool pressed) {
        // Errors the board reports for input from these widgets are dropped; nothing reaches the
        // log.
        std::string error;
        m_session->board->button(pin, pressed, error);
      };
      if (b.isSwitch) {
        connect(button, &QPushButton::toggled, this, set);
      } else {
        connect(button, &QPushButton::pressed, this, [set] { set(true); });
        connect(button, &QPushButton::released, this, [set] { set(false); });
      }
      l->addWidget(button);
    }
    l->addStretch();
    layout->addWidget(box);
  }
  if (s.wiring.keypad) {
    auto* box = new QGroupBox("Keypad");
    auto* grid = new QGridLayout(box);
    const std::string& keys = s.wiring.keypad->keys;
    // Exactly 16 keys are taken from `keys`, so it must hold at least 16 characters. Key i goes to
    // row i/4 and column i%4, so key 6 is at row 1, column 2.
    for (int i = 0; i < 16; ++i) {
      std::string name(1, keys[static_cast<size_t>(i)]);
      auto* key = new QPushButton(qs(name));
      key->setObjectName(qs("key_" + name));
      key->setFixedSize(44, 36);
      connect(key, &QPushButton::pressed, this, [this, name] {
        std::string error;
        m_session->board->key(name, true, error);
      });
      connect(key, &QPushButton::released, this, [this, name] {
        std::string error;
        m_session->board->key(name, false, error);
      });
      grid->addWidget(key, i / 4, i % 4);
    }
    layout->addWidget(box);
  }
  for (const ky::board::KnobWiring& k : s.wiring.knobs) {
    auto* box = new QGroupBox(qs("Knob on " + k.pin));
    auto* l = new QHBoxLayout(box);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(qs("knob_" + k.pin));
    slider->setRange(0, 500);
    // The slider counts hundredths of a volt over 0 to 5 V; the +0.5 rounds, so 3.3 V becomes 330.
    slider->setValue(static_cast<int>(k.volts * 100 + 0.5));
    auto* volts = new QLabel(QString::number(k.volts, 'f', 2) + " V");
    std::string pin = k.pin;
    connect(slider, &QSlider::valueChanged, this, [this, pin, volts](int centivolts) {
      std::string error;
      // Each move sends the voltage and relabels it: 257 becomes 2.57 V.
      m_session->board->knob(pin, centivolts / 100.0, error);
      volts->setText(QString::number(centivolts / 100.0, 'f', 2) + " V");
    });
    l->addWidget(slider);
    l->addWidget(volts);
    layout->addWidget(box);
  }
  for (const ky::board::TerminalWiring& t : s.wiring.terminals) {
    auto* box = new QGroupBox(qs("Terminal " + std::to_string(static_cast<int>(t.format.baud)) + " baud" +
                                 (t.tx.empty() ? "" : ", hears " + t.tx) +
                                 (t.rx.empty() ? "" : ", sends to " + t.rx)));
    auto* l = new QVBoxLayout(box);
    if (!t.tx.empty()) {
      auto* screen = new QPlainTextEdit;
      screen->setObjectName(qs("terminal_" + t.tx));
      screen->setReadOnly(true);
      screen->setFont(QFont("Monospace"));
      screen->setMinimumHeight(90);
      // Screens are keyed by the pin the terminal hears, which is the key refresh gets from
      // terminalNews.
      m_terminals[t.tx] = screen;
      l->addWidget(screen);
    }
    if (!t.rx.empty()) {
      auto* input = new QLineEdit;
      input->setObjectName(qs("terminal_input_" + t.rx));
      input->setPlaceholderText("type to send; Enter sends CR");
      std::string pin = t.rx;
      // a terminal sends each key as it is typed, not a line at once
      connect(input, &QLineEdit::textEdited, this, [this, pin](const QString& text) {
        std::string error;
        // Only the last character of the edited text is sent, so typing "ab" sends 'a' and then
        // 'b'.
        if (!text.isEmpty()) m_session->board->type(pin, text.right(1).toLatin1().toStdString(), error);
      });
      connect(input, &QLineEdit::returnPressed, this, [this, input, pin] {
        std::string error;
        // Enter sends a carriage return and empties the field, so the next edit starts from an
        // empty line.
        m_session->board->type(pin, "\r", error);
        input->clear();
      });
      l->addWidget(input);
    }
    layout->addWidget(box);
  }
  if (s.wiring.eeprom) {
    auto* box = new QGroupBox("I2C EEPROM 24C02");
    auto* l = new QVBoxLayout(box);
    m_eeprom = new QPlainTextEdit;
    m_eeprom->setObjectName("eeprom");
    m_eeprom->setReadOnly(true);
    m_eeprom->setFont(QFont("Monospace"));
    m_eeprom->setMinimumHeight(120);
    l->addWidget(m_eeprom);
    layout->addWidget(box);
  }
  for (const std::string& pin : s.wiring.speakers) {
    // Each label reads silent until refresh finds a tone for its pin.
    auto* label = new QLabel(qs("Speaker " + pin + ": silent"));
    label->setObjectName(qs("speaker_" + pin));
    m_speakers[pin] = label;
    layout->addWidget(label);
  }
  layout->addStretch();
}

void BoardWindow::buildSourcePanel(QWidget* panel) {
  auto* layout = new QVBoxLayout(panel);
  auto* controls = new QHBoxLayout;
  m_runButton = new QPushButton("Run");
  m_runButton->setObjectName("run");
  m_pauseButton = new QPushButton("Pause");
  m_pauseButton->setObjectName("pause");
  auto* stepButton = new QPushButton("Step");
  stepButton->setObjectName("step");
  auto* resetButton = new QPushButton("Reset");
  resetButton->setObjectName("reset");
  m_speed = new QComboBox;
  m_speed->setObjectName("speed");
  m_speed->addItems({"Real time", "As fast as possible"});
  auto* gpsim = new QPushButton("gpsim window");
  gpsim->setObjectName("gpsim");
  auto* keep = new QPushButton("Keep board");
  keep->setObjectName("keepBoard");
  // Saving only makes sense for a board proposed from the program; keepBoard disables this button
  // once it has saved.
  keep->setEnabled(m_session->boardPath.empty());
  m_time = new QLabel;
  m_time->setObjectName("time");
  for (QWidget* w : std::initializer_list<QWidget*>{m_runButton, m_pauseButton, stepButton, resetButton,
                                                    m_speed, gpsim, keep})
    controls->addWidget(w);
  controls->addStretch();
  layout->addLayout(controls);
  layout->addWidget(m_time);

  m_source = new QPlainTextEdit;
  m_source->setObjectName("source");
  m_source->setReadOnly(true);
  m_source->setFont(QFont("Monospace"));
  m_source->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_source->setPlainText(qs(ky::cp1252ToUtf8(m_session->source)));
  m_source->setToolTip("double-click a line to set or clear a breakpoint");
  // A plain text edit receives its mouse events on the viewport, so the filter must sit there and
  // not on the edit itself.
  m_source->viewport()->installEventFilter(this);
  auto* lower = new QSplitter(Qt::Vertical);
  lower->addWidget(m_source);
  m_variables = new QTableWidget(0, 2);
  m_variables->setObjectName("variables");
  m_variables->setHorizontalHeaderLabels({"Variable", "Value"});
  m_variables->horizontalHeader()->setStretchLastSection(true);
  m_variables->verticalHeader()->hide();
  m_variables->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lower->addWidget(m_variables);
  m_log = new QPlainTextEdit;
  m_log->setObjectName("log");
  m_log->setReadOnly(true);
  lower->addWidget(m_log);
  lower->setSizes({380, 160, 100});
  layout->addWidget(lower);

  connect(m_runButton, &QPushButton::clicked, this, &BoardWindow::run);
  connect(m_pauseButton, &QPushButton::clicked, this, &BoardWindow::pause);
  connect(stepButton, &QPushButton::clicked, this, &BoardWindow::step);
  connect(resetButton, &QPushButton::clicked, this, &BoardWindow::reset);
  connect(gpsim, &QPushButton::clicked, this, &BoardWindow::openGpsim);
  connect(keep, &QPushButton::clicked, this, &BoardWindow::keepBoard);
  // Switching speed rebases the real-time reference on the current cycle and time, so real time
  // continues from here instead of catching up with, or waiting for, what the fast mode ran.
  connect(m_speed, &QComboBox::currentIndexChanged, this, [this] {
    m_cyclesAtStart = m_session->chip->cycles();
    m_clock.restart();
  });
}

bool BoardWindow::eventFilter(QObject* watched, QEvent* event) {
  // Text blocks count from 0 and BASIC lines from 1, hence the + 1. Returning true consumes the
  // double-click, so the editor does not also select a word.
  if (watched == m_source->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    toggleBreakpoint(m_source->cursorForPosition(mouse->position().toPoint()).blockNumber() + 1);
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void BoardWindow::toggleBreakpoint(int line) {
  // A line that already has a breakpoint is cleared. Otherwise a breakpoint is set only where the
  // line maps to a first code address.
  if (m_breakpoints.remove(line)) {
    showLine();
    return;
  }
  if (!m_session->lines.firstAddress(line)) {
    log(QString("line %1 has no code: no breakpoint there").arg(line));
    return;
  }
  m_breakpoints.insert(line);
  showLine();
}

// Lines are turned into addresses on every call; a line that maps to no address is left out.
std::vector<uint32_t> BoardWindow::breakAddresses() const {
  std::vector<uint32_t> out;
  for (int line : m_breakpoints)
    if (auto a = m_session->lines.firstAddress(line)) out.push_back(*a);
  return out;
}

void BoardWindow::run() {
  // A second run while running would reset the real-time reference, so it is ignored.
  if (m_running) return;
  m_running = true;
  m_cyclesAtStart = m_session->chip->cycles();
  m_clock.start();
  m_timer.start();
  refresh();
}

void BoardWindow::pause() {
  m_running = false;
  m_timer.stop();
  refresh();
}

// Without breakpoints the chip simply runs. With them, a true result from runUntil pauses and logs
// the line of the pc, or 0 if the pc maps to no line.
void BoardWindow::runCycles(uint64_t cycles) {
  ky::sim::Chip& chip = *m_session->chip;
  std::vector<uint32_t> breaks = breakAddresses();
  if (breaks.empty()) {
    chip.run(cycles);
    return;
  }
  if (chip.runUntil(breaks, cycles)) {
    pause();
    log(QString("breakpoint at line %1").arg(m_session->lines.lineOf(chip.pc()).value_or(0)));
  }
}

// Real time: as many cycles as the crystal gives in the time that passed. Fast: as many as fit
// in most of a tick, so the window stays responsive.
void BoardWindow::tick() {
  ky::sim::Chip& chip = *m_session->chip;
  if (m_speed->currentIndex() == 0) {
    // Due cycles are the cycles of the elapsed time since the start: if cyclesOf gives 1,000,000
    // per second, 0.5 s makes due the start plus 500,000. At most a quarter second's cycles run
    // per tick, so a long stall does not freeze the window.
    uint64_t due = m_cyclesAtStart + chip.cyclesOf(static_cast<double>(m_clock.nsecsElapsed()) * 1e-9);
    if (due > chip.cycles()) runCycles(std::min<uint64_t>(due - chip.cycles(), chip.cyclesOf(0.25)));
  } else {
    QElapsedTimer slice;
    slice.start();
    runCycles(m_fastChunk);
    auto spent = std::chrono::nanoseconds(slice.nsecsElapsed());
    // For example, 20,000 cycles taking 5 ms doubles the chunk to 40,000, and taking 20 ms halves
    // it to 10,000. The chunk is never halved once it is 1,000 or less.
    if (spent < kFastSlice / 2) m_fastChunk *= 2;
    else if (spent > kFastSlice && m_fastChunk > 1000) m_fastChunk /= 2;
  }
  refresh();
}

void BoardWindow::step() {
  // Pausing first stops the timer, so a step never overlaps a tick. With no line starts known, one
  // cycle is run instead.
  pause();
  ky::sim::Chip& chip = *m_session->chip;
  std::vector<uint32_t> starts = m_session->lines.lineStarts();
  if (starts.empty()) {
    chip.run(1);
  } else if (!chip.runUntil(starts, chip.cyclesOf(kStepSeconds))) {
    log("no BASIC line reached within 10 s of the chip's time");
  }
  refresh();
}

void BoardWindow::reset() {
  // The chip is reset before the board powers on. The terminal screens are cleared and the
  // real-time reference is rebased on the new cycle count.
  m_session->chip->reset();
  m_session->board->powerOn();
  for (auto& [pin, screen] : m_terminals) screen->clear();
  m_cyclesAtStart = m_session->chip->cycles();
  m_clock.restart();
  log("reset");
  refresh();
}

void BoardWindow::keepBoard() {
  // The file sits beside the program as base + ".board".
  std::string path = m_base.toStdString() + ".board";
  std::string reason;
  if (!ky::writeFileWhole(path, ky::board::formatBoard(m_session->wiring), &reason)) {
    log(qs(path + " not written: " + reason));
    return;
  }
  // From now on the session counts as loaded from this file, as it would on the next start.
  m_session->boardPath = path;
  log(qs("board kept as " + path));
  if (auto* keep = findChild<QPushButton*>("keepBoard")) keep->setEnabled(false);
}

void BoardWindow::openGpsim() {
  // Opens a second, detached process of this executable with --gpsim and the base name; if it
  // cannot start, the failure is logged.
  if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {"--gpsim", m_base}))
    log("gpsim's window could not be started");
}

void BoardWindow::log(const QString& text) { m_log->appendPlainText(text); }

void BoardWindow::showLine() {
  QList<QTextEdit::ExtraSelection> marks;
  // Lines beyond the end of the document get no mark.
  auto mark = [&](int line, QColor colour) {
    QTextBlock block = m_source->document()->findBlockByNumber(line - 1);
    if (!block.isValid()) return;
    QTextEdit::ExtraSelection sel;
    sel.cursor = QTextCursor(block);
    sel.format.setBackground(colour);
    sel.format.setProperty(QTextFormat::FullWidthSelection, true);
    marks << sel;
  };
  // Breakpoints are pink. The current line is yellow, or orange when it is also a breakpoint.
  for (int line : m_breakpoints) mark(line, QColor(255, 190, 190));
  if (m_currentLine > 0)
    mark(m_currentLine, m_breakpoints.contains(m_currentLine) ? QColor(255, 150, 90) : QColor(255, 240, 140));
  m_source->setExtraSelections(marks);
  // The cursor jumps to the current line only while paused, so a running program does not keep
  // scrolling the source.
  if (m_currentLine > 0 && !m_running) {
    QTextCursor c(m_source->document()->findBlockByNumber(m_currentLine - 1));
    m_source->setTextCursor(c);
    m_source->ensureCursorVisible();
  }
}

void BoardWindow::refresh() {
  ky::board::Session& s = *m_session;
  ky::board::Board& board = *s.board;
  // inside a runtime routine the line that called it is marked: a call stands just before the
  // address it returns to
  if (auto line = s.lines.lineOf(s.chip->pc())) {
    m_currentLine = *line;
  } else {
    // On the 18 series return addresses count bytes; the flag tells callerOf how to read them. The
    // first return address with a caller wins; if none has one, m_currentLine keeps its previous
    // value.
    const bool byteAddresses = ky::Is18SeriesDevice(s.chip->symbols().device());
    for (uint32_t back : s.chip->returnAddresses())
      if (auto caller = s.lines.callerOf(back, byteAddresses)) {
        m_currentLine = *caller;
        break;
      }
  }
  showLine();
  m_runButton->setEnabled(!m_running);
  m_pauseButton->setEnabled(m_running);
  m_time->setText(QString("%1 ms, cycle %2%3")
                      .arg(s.chip->seconds() * 1e3, 0, 'f', 3)
                      .arg(s.chip->cycles())
                      .arg(m_running ? "" : QString(", line %1 (paused)").arg(m_currentLine)));
  if (m_lcd && board.lcd()) {
    std::vector<std::string> lines;
    // LCD lines are numbered from 1.
    for (int l = 1; l <= board.lcd()->lines(); ++l) lines.push_back(board.lcd()->line(l));
    m_lcd->show(lines);
  }
  for (auto& [pin, led] : m_leds) led->setLit(board.ledLevel(pin));
  std::vector<bool> levels;
  // Levels follow the order of wiring.pins() given to ChipView; a pin that cannot be resolved is
  // drawn low.
  for (const auto& [pin, what] : s.wiring.pins()) {
    ky::sim::Pin* p = ky::board::Board::resolvePin(*s.chip, pin);
    levels.push_back(p && p->level());
  }
  m_chip->setLevels(levels);
  // Output is shown as Latin-1 and carriage returns are dropped, so CR LF makes a single line
  // break; news for pins without a screen is ignored.
  for (const auto& [pin, text] : board.terminalNews())
    if (!text.empty() && m_terminals.count(pin)) {
      QPlainTextEdit* screen = m_terminals[pin];
      screen->moveCursor(QTextCursor::End);
      QString shown = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
      shown.remove('\r');
      screen->insertPlainText(shown);
    }
  if (m_eeprom) {
    std::vector<uint8_t> bytes = board.eepromBytes();
    QString dump;
    for (size_t row = 0; row < bytes.size(); row += 16) {
      // Each row is a two-digit hex offset and up to 16 bytes, for example "10: 00 FF ...". 256
      // bytes give 16 rows, the last starting at "F0:".
      dump += QString("%1:").arg(row, 2, 16, QChar('0')).toUpper();
      for (size_t i = row; i < row + 16 && i < bytes.size(); ++i)
        dump += QString(" %1").arg(bytes[i], 2, 16, QChar('0')).toUpper();
      dump += '\n';
    }
    // The text shown is trimmed, so the dump is compared with and without its trailing newline; an
    // unchanged dump is not rewritten on each tick.
    if (dump != m_eeprom->toPlainText() + '\n' && dump != m_eeprom->toPlainText())
      m_eeprom->setPlainText(dump.trimmed());
  }
  std::map<std::string, const ky::board::Tone*> last;
  std::vector<ky::board::Tone> tones = board.tones();
  // Later tones overwrite earlier ones, so each speaker shows the last tone listed for its pin.
  // The pointers refer into `tones`, which lives until the end of refresh.
  for (const ky::board::Tone& t : tones) last[t.pin] = &t;
  for (auto& [pin, label] : m_speakers) {
    auto it = last.find(pin);
    label->setText(it == last.end() ? qs("Speaker " + pin + ": silent")
                                    : QString("Speaker %1: %2 Hz for %3 ms at %4 ms")
                                          .arg(qs(pin))
                                          .arg(it->second->hertz, 0, 'f', 1)
                                          .arg(it->second->seconds * 1e3, 0, 'f', 1)
                                          .arg(it->second->startSeconds * 1e3, 0, 'f', 1));
  }
  for (const std::string& w : board.takeWarnings()) log("warning: " + qs(w));
  auto values = ky::board::variableValues(s);
  // The row count follows the values. Items are created once and their text is replaced only when
  // it differs.
  m_variables->setRowCount(static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) {
    const int row = static_cast<int>(i);
    for (int col = 0; col < 2; ++col) {
      QString text = col == 0 ? qs(values[i].first) : QString::number(values[i].second);
      if (!m_variables->item(row, col)) m_variables->setItem(row, col, new QTableWidgetItem(text));
      else if (m_variables->item(row, col)->text() != text) m_variables->item(row, col)->setText(text);
    }
  }
}

}  // namespace du
