// The Di_Rezor window offscreen, driven through its object names against a model of the
// chip's single step: breakpoints from the margin, Run, Step, run to a line, and the variables
// panel read at each stop and written by editing a value.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "common/cli.h"
#include "fake_stepper.h"
#include "rezorform.h"

namespace {

// A program as the compiler and assembler leave it: the source, the listing's statement hooks
// (the address each statement reports is that of its "movlw $ & 255"), the variables.
struct Program {
  std::string dir, base;
  ky::host::DebugProgram program;
  Program() {
    char name[] = "/tmp/rezor_form_XXXXXX";
    dir = mkdtemp(name);
    base = dir + "/prog";
    std::ofstream(base + ".bas")
        << "DEFINE DEVICE = 16F877A\r\nDEFINE XB = AUTO\r\nDEFINE XW = AUTO AS WORD\r\n"
           "LET XB = 1\r\n\r\nLET XW = 2\r\nLOOP: GOTO LOOP\r\n";
    {
      std::ofstream lst(base + ".LST");
      lst << "Za_ZUZ16 listing of PROG.SRC, device 16F877A\r\n";
      const char* statements[][2] = {
          {"00004LET XB = 1", "0026"}, {"00006LET XW = 2", "0030"}, {"00007LOOP: GOTO LOOP", "003A"}};
      for (auto& [text, address] : statements)
        lst << "                          9 ;\xF8~\xF8" << text << "\r\n"
            << address << " 3026           1    12           movlw     $ & 255\r\n";
    }
    std::ofstream(base + ".tds") << "XB~B0~32\r\nXW~W0~33\r\n";
    EXPECT_EQ(program.load(base), ky::host::ProgramFault::None);
  }
  ~Program() { std::filesystem::remove_all(dir); }
};

struct Window {
  Program p;
  kytest::FakeStepper chip{{{0x26, {{32, 1}}}, {0x30, {{33, 2}, {34, 0}}}, {0x3A, {}}}};
  std::unique_ptr<RezorForm> form;
  Window() {
    ky::host::DebugStart start;
    start.base = p.base;
    start.port = chip.path;
    start.connectWithin = std::chrono::milliseconds(3000);
    form = std::make_unique<RezorForm>(start, p.program, ky::host::ProgramFault::None);
    EXPECT_TRUE(form->connectNow()) << status();
  }
  template <class T>
  T* child(const char* name) {
    return form->findChild<T*>(name);
  }
  std::string status() { return child<QLabel>("status")->text().toStdString(); }
  std::string value(int row) { return child<QTableWidget>("variables")->item(row, 2)->text().toStdString(); }
  bool stoppedAt(int line) {
    return QTest::qWaitFor([&] { return form->currentLine() == line; }, 5000);
  }
};

TEST(RezorForm, MarginBreakpointRunAndTheVariablesPanel) {
  Window w;
  EXPECT_TRUE(w.form->windowTitle().startsWith("Di_Rezor"));
  auto* vars = w.child<QTableWidget>("variables");
  ASSERT_EQ(vars->rowCount(), 2);
  EXPECT_EQ(vars->item(1, 0)->text(), "XW");
  EXPECT_EQ(vars->item(1, 1)->text(), "word");
  // a click on the margin of the empty line 5 takes the next statement's line, and says so
  w.form->toggleBreakpoint(0, 5);
  EXPECT_NE(w.status().find("Line 5 has no statement"), std::string::npos) << w.status();
  auto* source = w.child<QsciScintilla>("source");
  EXPECT_EQ(source->markerFindNext(0, 1 << 1), 5);  // line 6, counted from 0
  w.child<QPushButton>("run")->click();
  ASSERT_TRUE(w.stoppedAt(6)) << w.status();
  EXPECT_EQ(w.value(0), "1");  // LET XB = 1 ran, LET XW = 2 not yet
  EXPECT_EQ(w.value(1), "0");
  // a value typed into the panel goes to the chip, low byte first
  vars->item(1, 2)->setText("513");
  EXPECT_EQ(w.chip.ram(33), 1);
  EXPECT_EQ(w.chip.ram(34), 2);
  EXPECT_EQ(w.value(1), "513");
  vars->item(0, 2)->setText("300");  // past a byte: refused, nothing written
  EXPECT_NE(w.status().find("does not fit XB"), std::string::npos) << w.status();
  EXPECT_EQ(w.chip.ram(32), 1);
  w.child<QPushButton>("step")->click();
  ASSERT_TRUE(w.stoppedAt(7)) << w.status();
  EXPECT_EQ(w.value(1), "2");
  // the margin again removes the breakpoint
  w.form->toggleBreakpoint(0, 6);
  EXPECT_EQ(source->markerFindNext(0, 1 << 1), -1);
}

TEST(RezorForm, MarginTogglesAndRunToThisLine) {
  Window w;
  for (int line : {4, 6, 7}) w.form->toggleBreakpoint(0, line);
  w.form->toggleBreakpoint(0, 1);  // the first statement after line 1 is line 4's: taken already
  EXPECT_NE(w.status().find("removed"), std::string::npos) << w.status();
  w.form->toggleBreakpoint(0, 4);
  w.form->toggleBreakpoint(0, 5);  // line 6 has one: removed as well
  w.child<QsciScintilla>("source")->setCursorPosition(6, 0);
  w.child<QPushButton>("runTo")->click();
  ASSERT_TRUE(w.stoppedAt(7)) << w.status();
  EXPECT_EQ(w.value(1), "2");
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ky::preparePrivateRuntimeDir();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
