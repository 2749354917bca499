// The window on the offscreen platform against ky-board's pseudo-terminal, driven through the
// documented control names.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/devicetable.h"
#include "common/inifile.h"
#include "common/objfile.h"
#include "common/textfile.h"
#include "programmer/board/ptyboard.h"
#include "programmerwindow.h"

using namespace ky;
namespace fs = std::filesystem;

namespace {

// Ends in "/" so that file names can be appended directly.
const std::string kTestData = std::string(KY_SOURCE_DIR) + "/tests/frontend/testdata/";

// Reads a cell's display text. Address = (row-1)*16 + (column-1): row 1 column 3 is code[2], row 2
// column 3 is 0x12, and row 3 column 2 is data 0x21.
QString cellText(QTableView* grid, int row, int column) {
  return grid->model()->index(row, column).data().toString();
}

// A program folder with the message file, a board on a pseudo-terminal, and the window.
struct Window {
  // The process id and test name keep the folder apart from other runs and tests. Any leftover
  // copy is removed first, so copy_file below finds no existing target.
  fs::path folder;
  PtyBoard board;
  // Held by pointer so a test can drop the window and build another from different start values on
  // the same board and folder.
  std::unique_ptr<ProgrammerWindow> form;
  std::vector<std::pair<Severity, QString>> reports;
  std::vector<QString> questions;
  bool answer = true;

  // The board is opened and started before the window is built, because the window gets the
  // board's path as its port. The window is not started here: each test calls start() itself. The
  // hooks replace dialogs, and the sleeper and settle pause make the link wait for nothing.
  explicit Window(BoardConfig config = {}, FaultPlan faults = {}, QString file = {}) : board(config, faults) {
    folder = fs::temp_directory_path() / ("ky_form_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(std::string(KY_SOURCE_DIR) + "/data/ky_rur16.txt", folder / "ky_rur16.txt");
    EXPECT_TRUE(board.open());
    board.start();
    FrontendStart start;
    start.programFolder = QString::fromStdString(folder.string() + "/");
    start.port = QString::fromStdString(board.path());
    start.fileArgument = file;
    form = std::make_unique<ProgrammerWindow>(start);
    form->askHook = [this](const QString& q) {
      questions.push_back(q);
      return answer;
    };
    form->reportHook = [this](Severity s, const QString& t) { reports.push_back({s, t}); };
    form->link().setSleeper([](std::chrono::milliseconds) {});
    form->operations().setSettlePause(std::chrono::milliseconds(0));
  }
  // The window goes first, so it lets go of the port before the board stops; the folder is removed
  // last.
  ~Window() {
    form.reset();
    board.stop();
    fs::remove_all(folder);
  }

  // Looks up a control by object name. A missing control fails the test but still comes back as
  // nullptr.
  template <typename T>
  T* find(const char* name) {
    T* w = form->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void trigger(const char* action) { find<QAction>(action)->trigger(); }
  // Message lines are converted from CP1252 to UTF-8 so they compare equal to the window's
  // captions.
  QString line(int n) const { return QString::fromStdString(cp1252ToUtf8(form->messages().text(n))); }
  QString lastReport() const { return reports.empty() ? QString() : reports.back().second; }
  uint16_t boardWord(int a) {
    uint16_t w = 0;
    // Masked to the word width of the board's current device, as in BoardSession.
    board.withBoard([&](VirtualBoard& b) { w = b.word(a) & wordMask(b.device()); });
    return w;
  }
  // Overwrites any earlier copy, so a test can copy the same file twice; returns the full path.
  std::string copyIntoFolder(const std::string& name) {
    fs::copy_file(kTestData + name, folder / name, fs::copy_options::overwrite_existing);
    return (folder / name).string();
  }
};

// The window made by the constructor is dropped and rebuilt so the file can be passed as the start
// argument; the hooks are set before start() so nothing from startup escapes them.
TEST(Window, StartsOnlineWithTheFileFromTheCommandLine) {
  BoardConfig config;
  Window w(config);
  std::string file = w.copyIntoFolder("blink_16f84.obj");
  // The command line names the file without extension only when it is an .OBJ; here it is given.
  w.form.reset();
  FrontendStart start;
  start.programFolder = QString::fromStdString(w.folder.string() + "/");
  start.port = QString::fromStdString(w.board.path());
  start.fileArgument = QString::fromStdString(file);
  w.form = std::make_unique<ProgrammerWindow>(start);
  w.form->askHook = [&](const QString&) { return true; };
  w.form->reportHook = [&](Severity s, const QString& t) { w.reports.push_back({s, t}); };
  w.form->start();

  // Label3 shows the part read from the file; Label1 shows message 44, the same text later tests
  // treat as online.
  EXPECT_EQ(w.find<QLabel>("Label3")->text(), "16F84");
  EXPECT_EQ(w.find<QLabel>("Label1")->text(), w.line(44));
  EXPECT_EQ(w.find<QLabel>("Label4")->text(), w.line(42));
  EXPECT_EQ(w.find<QWidget>("StatusBar1Panel0")->property("text").toString(), QString::fromStdString(file));
  EXPECT_EQ(cellText(w.find<QTableView>("StringGrid1"), 1, 1), "2804");  // goto start
  EXPECT_TRUE(w.find<QGroupBox>("GroupBox1")->title().startsWith(w.line(48)));
  EXPECT_TRUE(w.find<QGroupBox>("GroupBox1")->title().endsWith("H"));
  EXPECT_EQ(w.find<QAction>("Laden1")->text(), w.line(111));
  EXPECT_TRUE(w.find<QAction>("Loeschen1")->isEnabled());
  // A clean start reports nothing at all.
  EXPECT_TRUE(w.reports.empty()) << w.lastReport().toStdString();
}

TEST(Window, ProgramsTheLoadedFileThroughTheMenu) {
  Window w;
  w.form->start();
  w.form->loadFile(QString::fromStdString(w.copyIntoFolder("blink_16f877a.obj")));
  EXPECT_EQ(w.find<QLabel>("Label3")->text(), "16F877A");
  // Code1 runs programming: the window asks message 60 and finally reports message 6. The first
  // 0x20 words on the board must then equal the image masked to 14 bits.
  w.trigger("Code1");
  ASSERT_FALSE(w.reports.empty());
  EXPECT_EQ(w.lastReport(), w.line(6));
  EXPECT_EQ(w.questions.back(), w.line(60));
  for (int a = 0; a < 0x20; ++a) EXPECT_EQ(w.boardWord(a), w.form->image().code[a] & 0x3FFF) << a;
  EXPECT_FALSE(w.find<QWidget>("Panel3")->isVisible());
}

// The fault plan makes the board go quiet during a 1024-word run. The run must end in an error
// ending with message 1, and leave the menus and configuration group enabled.
TEST(Window, SilentBoardEndsTheRunAndTheWindowStaysUsable) {
  FaultPlan faults;
  faults.silentAfter = 400;
  Window w(BoardConfig{}, faults);
  w.form->start();
  MemoryImage& image = w.form->image();
  for (int a = 0; a < 1024; ++a) image.code[a] = static_cast<uint16_t>(a);
  w.trigger("Code1");
  ASSERT_FALSE(w.reports.empty());
  EXPECT_EQ(w.reports.back().first, Severity::Error);
  EXPECT_TRUE(w.lastReport().endsWith(w.line(1))) << w.lastReport().toStdString();
  EXPECT_TRUE(w.form->menuBar()->isEnabled());
  EXPECT_TRUE(w.find<QGroupBox>("GroupBox1")->isEnabled());
  EXPECT_FALSE(w.find<QWidget>("Panel3")->isHidden() == false && w.find<QWidget>("Panel3")->isVisible());
  // The menus still answer, without waiting on the silent board.
  auto start = std::chrono::steady_clock::now();
  // The software date is answered from the window alone, so it returns quickly even though the
  // board no longer answers.
  w.trigger("DatumSoftware1");
  EXPECT_TRUE(w.lastReport().contains("4.97"));
  w.form->showDeviceChoice();
  EXPECT_TRUE(w.find<QWidget>("Panel1")->isVisibleTo(w.form.get()));
  w.form->cancelDeviceChoice();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  // The next poll finds the board silent and shows the programmer offline, in bounded time.
  start = std::chrono::steady_clock::now();
  // Polling a silent board must give up within four seconds and switch Label1 to message 43.
  w.form->pollBoard();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_EQ(w.find<QLabel>("Label1")->text(), w.line(43));
}

// The timer fires the Abort click after 300 ms. It can only land while trigger is still running,
// so the run has to let Qt events through between words. The pace option keeps the run slow enough
// for that.
TEST(Window, AbortButtonStopsProgrammingBetweenWords) {
  FaultPlan paced;
  paced.pace = true;  // slow enough for the click to come in the middle
  Window w(BoardConfig{}, paced);
  w.form->start();
  // The device grid is ten cells wide: index 97 gives row 9, column 7, the cell later chosen for
  // device 65.
  int f84 = nameIndexOfDevice(34);
  w.form->chooseDeviceCell(f84 / 10, f84 % 10);
  for (int a = 0; a < 1024; ++a) w.form->image().code[a] = static_cast<uint16_t>(a);
  QTimer::singleShot(300, w.find<QPushButton>("Button2"), &QPushButton::click);
  auto start = std::chrono::steady_clock::now();
  w.reports.clear();
  w.trigger("Code1");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_TRUE(w.reports.empty()) << w.lastReport().toStdString();  // no message after Abbruch
  // Word 1 was written before the abort; word 1000 still holds the erased value 0x3FFF.
  EXPECT_EQ(w.boardWord(1), 1);
  EXPECT_EQ(w.boardWord(1000), 0x3FFF);  // never reached
  EXPECT_TRUE(w.form->menuBar()->isEnabled());
  // The next poll sends the abort sequence once more, clears the request and finds the board.
  w.form->pollBoard();
  // After an abort the poll must clear the request and find the board online again (message 44).
  EXPECT_FALSE(w.form->link().abortRequest());
  EXPECT_EQ(w.find<QLabel>("Label1")->text(), w.line(44));
}

TEST(Window, OffersToReloadAChangedFile) {
  Window w;
  w.form->start();
  std::string file = w.copyIntoFolder("blink_16f84.obj");
  w.form->loadFile(QString::fromStdString(file));
  w.questions.clear();
  // Right after loading, the file is unchanged, so reloadIfChanged must stay quiet.
  w.form->reloadIfChanged();
  EXPECT_TRUE(w.questions.empty());  // unchanged: no question

  MemoryImage changed;
  ASSERT_TRUE(readObjFile(file, changed));
  changed.code[2] = 0x0ABC;
  ASSERT_TRUE(writeObjFile(file, changed));
  // The time is moved on by two seconds so the rewritten file's time differs from the one seen at
  // load, even if both writes fall in the same clock tick.
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
  w.answer = true;
  w.form->reloadIfChanged();
  // Answering yes reloads the file: code[2] and its cell (row 1, column 3) show 0x0ABC. A second
  // call without another change asks nothing.
  ASSERT_EQ(w.questions.size(), 1u);
  EXPECT_EQ(w.questions[0], w.line(83));
  EXPECT_EQ(w.form->image().code[2], 0x0ABC);
  EXPECT_EQ(cellText(w.find<QTableView>("StringGrid1"), 1, 3), "0ABC");
  w.form->reloadIfChanged();
  EXPECT_EQ(w.questions.size(), 1u);  // asked once per change
}

TEST(Window, DeviceSelectionGridAndEraseItems) {
  Window w;
  w.form->start();
  w.form->showDeviceChoice();
  // Cell (9, 7) is index 97, which must select device 65, enable the full erase item and hide the
  // choice panel.
  w.form->chooseDeviceCell(9, 7);
  EXPECT_EQ(w.form->link().device(), 65);
  EXPECT_EQ(w.find<QLabel>("Label3")->text(), "16F877A");
  EXPECT_TRUE(w.find<QAction>("EraseAndCodeAndData")->isEnabled());
  EXPECT_TRUE(w.find<QWidget>("Panel1")->isHidden());

  int c54 = nameIndexOfDevice(0);
  w.form->chooseDeviceCell(c54 / 10, c54 % 10);
  EXPECT_EQ(w.find<QLabel>("Label3")->text(), "16C54");
  for (const char* item : {"Loeschen1", "EraseAndCode", "EraseAndCodeAndData"})
    EXPECT_FALSE(w.find<QAction>(item)->isEnabled()) << item;
  // For the 16C54 the erase items are disabled and the code/data switch (Label13) is hidden.
  EXPECT_FALSE(w.find<QLabel>("Label13")->isVisibleTo(w.form.get()));

  int f59 = nameIndexOfDevice(85);  // 16F59: adapter socket
  w.form->chooseDeviceCell(f59 / 10, f59 % 10);
  // For this part, message 85 is appended to the part name in Label3.
  EXPECT_EQ(w.find<QLabel>("Label3")->text(), "16F59" + w.line(85));
}

TEST(Window, TooNewDeviceForTheFirmwareIsRefused) {
  BoardConfig old;
  // An old firmware date is encoded into the board, so the newer part below must be refused.
  ASSERT_TRUE(encodeFirmwareDate("20030101", old.dateA, old.dateB));
  Window w(old);
  w.form->start();
  const int before = w.form->link().device();
  int f690 = nameIndexOfDevice(97);
  w.form->chooseDeviceCell(f690 / 10, f690 % 10);
  // The device stays as it was, and the window warns with message 66.
  EXPECT_EQ(w.form->link().device(), before);
  ASSERT_FALSE(w.reports.empty());
  EXPECT_EQ(w.reports.back().first, Severity::Warning);
  EXPECT_EQ(w.lastReport(), w.line(66));
}

TEST(Window, CellEditingAndTheCodeDataSwitch) {
  Window w;
  w.form->start();
  auto* grid = w.find<QTableView>("StringGrid1");
  auto* edit = w.find<QLineEdit>("Edit1");
  // Double-clicking row 2, column 3 opens the edit group on address 0x12, whose old value 3FFF is
  // shown.
  emit grid->doubleClicked(grid->model()->index(2, 3));  // address 0x12
  EXPECT_TRUE(w.find<QWidget>("GroupBox3")->isVisibleTo(w.form.get()));
  EXPECT_EQ(w.find<QLabel>("Label14")->text(), "3FFF");
  struct Step {
    const char* typed;
    uint16_t word;
    const char* cell;
  };
  // Non-hex characters are dropped and the last four hex digits are kept, in upper case: "12A4x5"
  // gives 12A45, then 2A45.
  for (Step s : {Step{"1", 0x0001, "0001"}, Step{"12a", 0x012A, "012A"}, Step{"12A4x5", 0x2A45, "2A45"}}) {
    edit->setText("");
    emit edit->textEdited(s.typed);
    EXPECT_EQ(w.form->image().code[0x12], s.word) << s.typed;
    EXPECT_EQ(cellText(grid, 2, 3), s.cell) << s.typed;
  }

  w.form->image().data[0x21] = 0x5A;
  // One left-button press is sent to both labels; Label13 switches to the data view and Label12
  // back to code.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(w.find<QLabel>("Label13"), &press);
  EXPECT_TRUE(w.form->operations().dataView());
  EXPECT_EQ(w.find<QLabel>("Label12")->text(), w.line(71));
  EXPECT_EQ(cellText(grid, 3, 2), "5A");
  emit grid->doubleClicked(grid->model()->index(3, 2));
  // For a data byte only the last two hex digits count: "7c3" gives 0xC3.
  emit edit->textEdited("7c3");
  EXPECT_EQ(w.form->image().data[0x21], 0xC3);
  QApplication::sendEvent(w.find<QLabel>("Label12"), &press);
  EXPECT_FALSE(w.form->operations().dataView());
  // Going back to code shows the word edited above, so the switch only changes the view.
  EXPECT_EQ(cellText(grid, 2, 3), "2A45");
}

TEST(Window, ConfigurationBoxesEditTheWord) {
  Window w;
  w.form->start();
  int f84 = nameIndexOfDevice(34);
  w.form->chooseDeviceCell(f84 / 10, f84 % 10);
  // For the 16F84 the image word 0x3FF1 becomes 0xFFF1, so a watchdog click that sets bit 2 gives
  // 0xFFF5. The group title is message 48, then the word in hex and "H".
  w.form->image().config = 0x3FF1;
  w.form->showAndSendConfig();
  auto* watchdog = w.find<QCheckBox>("CheckBox3");
  EXPECT_FALSE(watchdog->isChecked());
  watchdog->click();
  EXPECT_EQ(w.form->image().config, 0xFFF5);
  EXPECT_TRUE(watchdog->isChecked());
  EXPECT_EQ(w.find<QGroupBox>("GroupBox1")->title(), w.line(48) + "FFF5H");
  w.find<QWidget>("RadioButton3")->setProperty("checked", true);
  // The button is set checked and its clicked signal is emitted by hand, so the window's handler
  // runs as for a real click; HS puts 2 in bits 0-1.
  emit static_cast<QAbstractButton*>(w.find<QWidget>("RadioButton3"))->clicked();
  EXPECT_EQ(w.form->image().config & 3, 2);  // HS

  // 16F873: Shift-click on "Code Protection 0" splits the two protection boxes.
  int f873 = nameIndexOfDevice(42);
  w.form->chooseDeviceCell(f873 / 10, f873 % 10);
  // The Shift press reaches the window before the click, so the click counts as a Shift-click. The
  // split mode then shows the box in red and enables CheckBox2.
  QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  QApplication::sendEvent(w.form.get(), &shift);
  ASSERT_EQ(w.form->link().device(), 42);
  w.find<QCheckBox>("CheckBox1")->click();
  EXPECT_TRUE(w.form->operations().configModes().protectionSplit);
  EXPECT_EQ(w.find<QCheckBox>("CheckBox1")->styleSheet(), "color: red");
  EXPECT_TRUE(w.find<QCheckBox>("CheckBox2")->isEnabled());
}

// A program built through the real chain with an oscillator on its DEVICE line: loading its
// object file selects that oscillator (LP, XT, HS, RC, INTRC I/O, INTRC CLKOUT, EXTRC I/O,
// EXTRC CLKOUT) in the oscillator group.
TEST(Window, LoadedObjectShowsTheOscillatorOfItsDeviceLine) {
  struct Case {
    const char* deviceLine;
    const char* device;
    // Buttons are counted from 1, so button 2 is XT in the caption order listed above.
    int button;  // 1-based, in caption order
  };
  const Case cases[] = {
      {"16F84, XT_OSC", "16F84", 2},
      {"16F877A, HS_OSC", "16F877A", 3},
      {"16F628A, IRCP_OSC", "16F628A", 5},  // FOSC2 (bit 4) is the high bit
      {"12F675, ERCC_OSC", "12F675", 8},
  };
  Window w;
  w.form->start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deviceLine);
    fs::path source = w.folder / "osc.bas";
    std::ofstream(source, std::ios::binary)
        << "DEFINE DEVICE " << c.deviceLine << ", WDT_OFF\r\nDEFINE CNT = AUTO\r\nINC CNT\r\nEND\r\n";
    // Ky_BAS is run from the program directory with --console, for up to a minute, and must write
    // osc.OBJ next to the source. Each case overwrites osc.bas.
    QProcess chain;
    chain.start(QString::fromStdString((fs::path(KY_PROGRAM_DIR) / "Ky_BAS").string()),
                QStringList{"--console", QString::fromStdString(source.string())});
    ASSERT_TRUE(chain.waitForFinished(60000));
    ASSERT_EQ(chain.exitCode(), 0) << chain.readAllStandardError().toStdString();
    ASSERT_TRUE(w.form->loadFile(QString::fromStdString((w.folder / "osc.OBJ").string())));
    EXPECT_EQ(w.find<QLabel>("Label3")->text(), c.device);
    // Exactly one of the oscillator buttons may be checked: the one given for the case.
    for (int b = 1; b <= kOscillatorCount; ++b) {
      std::string name = "RadioButton" + std::to_string(b);
      EXPECT_EQ(w.find<QRadioButton>(name.c_str())->isChecked(), b == c.button) << name;
    }
  }
}

TEST(Window, ExitWritesTheSettings) {
  Window w;
  w.form->start();
  w.form->loadFile(QString::fromStdString(w.copyIntoFolder("blink_16f84.obj")));
  // Leaving the program writes Ky_RUR16.ini into the program folder, with the file format, the
  // device (34 for the loaded 16F84), the delay and count values, and the loaded file's name.
  w.form->exitProgram();
  IniFile ini((w.folder / "Ky_RUR16.ini").string());
  EXPECT_EQ(ini.readString("FILEFORMAT", "FORMAT"), "1");
  EXPECT_EQ(ini.readInt("DEVICE", "PIC", -1), 34);
  EXPECT_EQ(ini.readString("PROGDELAY", "PRGDLY"), "13");
  EXPECT_EQ(ini.readString("PROGCOUNT", "PRGCNT"), "8");
  EXPECT_TRUE(ini.readString("FILENAME", "NAME").ends_with("blink_16f84.obj"));
}

}  // namespace

namespace {

// Started as the editor starts it: a base name and a port that is not there. The file is loaded,
// at most one question comes (the port, with the machine's ports), cancelling it leaves the window
// open and offline, and the port menu then reaches the board.
TEST(Window, AMissingPortAsksOnceAndTheWindowStaysOpen) {
  Window w;
  w.copyIntoFolder("blink_16f84.obj");
  // Renamed so the start argument can name the file without extension; the window must find
  // blink.OBJ itself.
  fs::rename(w.folder / "blink_16f84.obj", w.folder / "blink.OBJ");
  w.form.reset();
  FrontendStart start;
  start.programFolder = QString::fromStdString(w.folder.string() + "/");
  // A path inside the test folder that does not exist, as the start port.
  start.port = QString::fromStdString((w.folder / "ttyGONE").string());
  start.fileArgument = QString::fromStdString((w.folder / "blink").string());
  w.form = std::make_unique<ProgrammerWindow>(start);
  w.form->askHook = [&](const QString& q) {
    w.questions.push_back(q);
    // A "no" answer would show up in questions; the test expects only the port choice to be asked.
    return false;  // "No" to whatever is asked
  };
  w.form->reportHook = [&](Severity s, const QString& t) { w.reports.push_back({s, t}); };
  int portQuestions = 0;
  // Returning an empty choice cancels the port question; the test fills it in later.
  std::optional<QString> choice;  // cancel first
  w.form->portChoiceHook = [&](const QStringList& ports) {
    ++portQuestions;
    EXPECT_TRUE(ports.contains(QString::fromStdString((w.folder / "ttyGONE").string())));
    return choice;
  };
  bool finished = false;
  // Set by the window's finished signal, so the test can tell that cancelling did not close the
  // window.
  QObject::connect(w.form.get(), &ProgrammerWindow::finished, [&](int) { finished = true; });
  w.form->link().setSleeper([](std::chrono::milliseconds) {});
  w.form->start();
  // Lets queued work from start() run before the results are checked.
  QCoreApplication::processEvents();

  EXPECT_FALSE(finished);
  EXPECT_EQ(portQuestions, 1);
  EXPECT_TRUE(w.questions.empty()) << w.questions.front().toStdString();
  EXPECT_LE(w.reports.size(), 1u);
  EXPECT_EQ(w.form->currentFile(), QString::fromStdString((w.folder / "blink.OBJ").string()));
  EXPECT_EQ(cellText(w.find<QTableView>("StringGrid1"), 1, 1), "2804");
  EXPECT_TRUE(w.find<QAction>("Schnittstelle1")->isEnabled());
  EXPECT_NE(w.find<QLabel>("Label1")->text(), w.line(44));  // not online

  // The second port question is answered with the board's path, so the port menu alone must bring
  // the window online.
  choice = QString::fromStdString(w.board.path());
  w.trigger("Schnittstelle1");
  EXPECT_EQ(portQuestions, 2);
  EXPECT_FALSE(finished);
  EXPECT_EQ(w.find<QLabel>("Label1")->text(), w.line(44));  // online
}

}  // namespace

namespace {

// The window, with every control it shows, fits a screen 800 pixels high (title bar and task
// bar take about 70 of them).
TEST(Window, FitsAnEightHundredPixelHighScreen) {
  Window w;
  w.form->start();
  w.form->loadFile(QString::fromStdString(w.copyIntoFolder("blink_16f877a.obj")));
  w.form->show();
  QCoreApplication::processEvents();
  // 730 is the 800-pixel screen minus about 70 for the title bar and task bar.
  EXPECT_LE(w.form->minimumSizeHint().height(), 730);
  EXPECT_LE(w.form->height(), 730);
  EXPECT_LE(w.form->minimumSizeHint().width(), 1280);
  // Prints the actual size into the test log.
  std::printf("[ size     ] window %d x %d\n", w.form->width(), w.form->height());
}

}  // namespace

namespace {

// With an English locale and the English message file every caption of the window is English;
// a German locale keeps the German ones.
TEST(Window, CaptionsFollowTheChosenLanguage) {
  struct Case {
    const char* lang;
    const char *load, *part, *edit, *oscillator;
    const char *slow, *fast, *board, *newValue, *ok;
  } cases[] = {
      {"en_US.UTF-8", "&Load", "  Choose a new part", "  Change code/data", "Oscillator", "Slow", "Fast",
       "Board", "new value:", "&OK"},
      {"de_DE.UTF-8", "&Laden", "  Neuer Baustein auswählen", "  Code-/Daten ändern", "Oszillatortyp",
       "Langsam", "Schnell", "Platine", "neuer Wert:", "&Ok"},
  };
  // LANG is saved here and restored after the loop, so later tests see the environment unchanged.
  const char* saved = std::getenv("LANG");
  const std::string kept = saved ? saved : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    ::setenv("LANG", c.lang, 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    // LC_ALL and LC_MESSAGES are cleared above because either would override LANG.
    Window w;
    // The English message file is copied after the window is built but before start, which is when
    // the test expects the language to be applied.
    fs::copy_file(std::string(KY_SOURCE_DIR) + "/data/ky_rur16_EN.txt", w.folder / "ky_rur16_EN.txt");
    w.form->start();
    EXPECT_EQ(w.find<QAction>("Laden1")->text(), QString::fromUtf8(c.load));
    EXPECT_EQ(w.find<QGroupBox>("Panel1")->title(), QString::fromUtf8(c.part));
    EXPECT_EQ(w.find<QGroupBox>("GroupBox3")->title(), QString::fromUtf8(c.edit));
    EXPECT_EQ(w.find<QGroupBox>("GroupBox2")->title(), QString::fromUtf8(c.oscillator));
    EXPECT_EQ(w.find<QAction>("slow1")->text(), QString::fromUtf8(c.slow));
    EXPECT_EQ(w.find<QAction>("Fast1")->text(), QString::fromUtf8(c.fast));
    EXPECT_EQ(w.find<QPushButton>("BitBtn1")->text(), QString::fromUtf8(c.board));
    EXPECT_EQ(w.find<QLabel>("NewValueLabel")->text(), QString::fromUtf8(c.newValue));
    // The port dialog is modal: its button is read while it is open, then it is cancelled.
    QString okCaption;
    // With a zero delay, the callback runs once the modal dialog's own event loop is going, while
    // trigger is still blocked. Closing the dialog lets trigger return; an ASSERT here leaves only
    // the callback.
    QTimer::singleShot(0, [&] {
      auto* dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr);
      if (auto* ok = dialog->findChild<QPushButton*>("BitBtnOk")) okCaption = ok->text();
      dialog->close();
    });
    w.find<QAction>("Schnittstelle1")->trigger();
    EXPECT_EQ(okCaption, QString::fromUtf8(c.ok));
  }
  // Puts back the saved LANG, or removes it if none was set.
  if (saved) ::setenv("LANG", kept.c_str(), 1);
  else ::unsetenv("LANG");
}

}  // namespace
