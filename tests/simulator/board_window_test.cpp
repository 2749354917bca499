// Du_RAZ16's board window driven through its object names on a compiled example. gpsim holds
// one chip a process, so each test runs in a process of its own (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "boardwindow.h"
#include "simulator/simulator.h"

namespace {

namespace fs = std::filesystem;

// A program through the chain in a fresh folder: an example, or `source` under that name.
std::string buildExample(const std::string& name, const std::string& source = "") {
  fs::path work = fs::temp_directory_path() / ("board-window-" + name + "-" + std::to_string(::getpid()));
  fs::create_directories(work);
  if (source.empty())
    fs::copy_file(fs::path(KY_SOURCE_DIR) / "examples" / (name + ".bas"), work / (name + ".bas"),
                  fs::copy_options::overwrite_existing);
  else std::ofstream(work / (name + ".bas")) << source;
  const std::string base = (work / name).string();
  for (const auto& [tool, extra] :
       {std::pair<const char*, QStringList>{"Ky_DOD16", {"/E"}}, {"Ve_DIVI0", {}}, {"Za_ZUZ16", {}}}) {
    QProcess p;
    p.setWorkingDirectory(KY_PROGRAM_DIR);
    p.start(QString(KY_PROGRAM_DIR) + "/" + tool, QStringList{QString::fromStdString(base)} + extra);
    EXPECT_TRUE(p.waitForFinished(120000)) << tool;
  }
  EXPECT_TRUE(fs::exists(base + ".HEX")) << "the chain did not build " << name;
  return base;
}

struct Opened {
  std::unique_ptr<du::BoardWindow> window;
  qint64 startMs = 0;
};

Opened open(const std::string& base) {
  QElapsedTimer clock;
  clock.start();
  auto session = std::make_unique<ky::board::Session>();
  std::string error;
  du::Program p = du::findProgram(base);
  EXPECT_EQ(ky::board::openSession({p.base, p.device, "", ""}, *session, error), 0) << error;
  Opened o;
  o.window = std::make_unique<du::BoardWindow>(std::move(session), QString::fromStdString(base));
  o.window->show();
  QApplication::processEvents();
  o.startMs = clock.elapsed();
  std::cout << "window up after " << o.startMs << " ms (load, board, window)\n";
  return o;
}

uint64_t cyclesOf(du::BoardWindow& w, double seconds) { return w.session().chip->cyclesOf(seconds); }

std::string lcdText(du::BoardWindow& w) { return w.findChild<du::LcdView*>("lcd")->text().toStdString(); }

std::string lcdLine(du::BoardWindow& w, int line) {
  QString text = w.findChild<du::LcdView*>("lcd")->text().split('\n').value(line - 1);
  return text.trimmed().toStdString();
}

std::string variable(du::BoardWindow& w, const QString& name) {
  auto* table = w.findChild<QTableWidget*>("variables");
  for (int r = 0; r < table->rowCount(); ++r)
    if (table->item(r, 0)->text() == name) return table->item(r, 1)->text().toStdString();
  return "?";
}

void screenshot(du::BoardWindow& w, const char* name) {
  if (const char* dir = std::getenv("KY_SCREENSHOT_DIR")) w.grab().save(QString(dir) + "/" + name + ".png");
}

int lineContaining(const std::string& base, const std::string& text) {
  std::ifstream in(base + ".bas");
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    if (line.find(text) != std::string::npos) return n;
  }
  return 0;
}

void press(du::BoardWindow& w, const char* key, double seconds) {
  auto* button = w.findChild<QPushButton*>(key);
  ASSERT_NE(button, nullptr) << key;
  QTest::mousePress(button, Qt::LeftButton);
  w.runCycles(cyclesOf(w, seconds));
  QTest::mouseRelease(button, Qt::LeftButton);
  w.runCycles(cyclesOf(w, seconds));
  w.pause();  // refreshes the views
}

TEST(BoardWindow, KeypadKeysBreakpointStepAndReset) {
  const std::string base = buildExample("keypad");
  Opened o = open(base);
  du::BoardWindow& w = *o.window;
  ASSERT_NE(w.findChild<QPushButton*>("key_F"), nullptr);
  w.runCycles(cyclesOf(w, 0.1));
  w.pause();
  EXPECT_EQ(lcdText(w), "Keys:           \n" + std::string(16, ' '));
  press(w, "key_A", 0.05);
  press(w, "key_7", 0.05);
  EXPECT_EQ(lcdLine(w, 2), "A7");
  EXPECT_EQ(variable(w, "COLUMN"), "3");

  // a breakpoint on INC COLUMN: the run stops there before the count changes; a step goes on
  const int inc = lineContaining(base, "INC COLUMN");
  ASSERT_GT(inc, 0);
  w.toggleBreakpoint(inc);
  auto* key = w.findChild<QPushButton*>("key_0");
  QTest::mousePress(key, Qt::LeftButton);
  w.run();
  w.runCycles(cyclesOf(w, 0.5));
  EXPECT_FALSE(w.running());
  EXPECT_EQ(w.currentLine(), inc);
  EXPECT_EQ(variable(w, "COLUMN"), "3");
  w.step();
  EXPECT_EQ(w.currentLine(), inc + 1);
  EXPECT_EQ(variable(w, "COLUMN"), "4");
  QTest::mouseRelease(key, Qt::LeftButton);
  w.toggleBreakpoint(inc);
  EXPECT_TRUE(w.breakpoints().isEmpty());
  w.runCycles(cyclesOf(w, 0.05));
  w.pause();
  EXPECT_EQ(lcdLine(w, 2), "A70");
  screenshot(w, "keypad");

  // reset: the program starts again and the LCD too
  w.reset();
  EXPECT_EQ(lcdLine(w, 1) + lcdLine(w, 2), "");
  w.runCycles(cyclesOf(w, 0.1));
  w.pause();
  EXPECT_EQ(lcdLine(w, 1), "Keys:");
  EXPECT_EQ(variable(w, "COLUMN"), "1");
  // waiting for a key the program spends its time in WAIT's routine, called from a WAIT line
  const int line = w.currentLine();
  EXPECT_TRUE(line == lineContaining(base, "SCAN: WAIT 10") || line == lineContaining(base, "HELD: WAIT 10"))
      << line;
}

TEST(BoardWindow, Series18PausedInARoutineMarksTheLineThatCalledIt) {
  const std::string base =
      buildExample("wait18", "DEFINE DEVICE = 18F452\nXTAL 4\nLOOP: TOGGLE RB.0\nWAIT 50\nGOTO LOOP\n");
  Opened o = open(base);
  du::BoardWindow& w = *o.window;
  w.runCycles(cyclesOf(w, 0.125));
  w.pause();
  // nearly all the time goes by in WAIT's routine
  EXPECT_EQ(w.currentLine(), lineContaining(base, "WAIT 50"));
}

TEST(BoardWindow, SerialEchoTerminalTypesAndHears) {
  const std::string base = buildExample("serial_echo");
  Opened o = open(base);
  du::BoardWindow& w = *o.window;
  w.runCycles(cyclesOf(w, 0.05));
  auto* input = w.findChild<QLineEdit*>("terminal_input_RB3");
  ASSERT_NE(input, nullptr);
  QTest::keyClicks(input, "A");
  w.runCycles(cyclesOf(w, 0.1));
  QTest::keyClick(input, Qt::Key_Return);
  EXPECT_TRUE(input->text().isEmpty());
  w.runCycles(cyclesOf(w, 0.1));
  w.pause();
  // "A" as typed, then the CR of Enter: each echoed with its count in a ten-character field
  // (the screen drops carriage returns and breaks lines at line feeds)
  EXPECT_EQ(w.findChild<QPlainTextEdit*>("terminal_RB0")->toPlainText().toStdString(),
            "ready\nA count:         1\n count:         2\n");
  EXPECT_EQ(variable(w, "WCOUNT"), "2");
  screenshot(w, "serial_echo");
}

TEST(BoardWindow, RealTimeKeepsToTheClock) {
  const std::string base = buildExample("blink");
  Opened o = open(base);
  du::BoardWindow& w = *o.window;
  w.run();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 600) QApplication::processEvents(QEventLoop::AllEvents, 20);
  w.pause();
  // 600 ms of the wall clock are about as many of the chip's: the LED went off at 500 ms
  const double seconds = w.session().chip->seconds();
  EXPECT_GT(seconds, 0.5);
  EXPECT_LT(seconds, 0.75);
  EXPECT_FALSE(w.findChild<du::LedView*>("led_RB0")->lit());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
