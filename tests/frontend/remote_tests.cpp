// Ky_RUR16 --remote as a script runs it: a separate process against ky-board's terminal.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>

#include "common/devicetable.h"
#include "common/objfile.h"
#include "common/textfile.h"
#include "programmer/board/ptyboard.h"

using namespace ky;
namespace fs = std::filesystem;

namespace {

struct RemoteRun {
  int exitCode = -1;
  QStringList lines;
  QString errors;
};

// The program folder is a copy so that its settings file belongs to the test.
struct RemoteFixture {
  fs::path folder;
  PtyBoard board;

  RemoteFixture(BoardConfig config, FaultPlan faults = {}, std::string tag = {}) : board(config, faults) {
    folder =
        fs::temp_directory_path() / ("ky_remote_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + tag);
    for (char& ch : tag)
      if (ch == ' ') ch = '_';
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* f : {"Ky_RUR16", "ky_rur16.txt", "Ky_DOD16.PIC", "ENHANCED.EQU"})
      fs::copy_file(fs::path(KY_PROGRAM_DIR) / f, folder / f);
    EXPECT_TRUE(board.open());
    board.start();
  }
  ~RemoteFixture() {
    board.stop();
    fs::remove_all(folder);
  }
  std::string copyObject(const std::string& name) {
    fs::copy_file(std::string(KY_SOURCE_DIR) + "/tests/frontend/testdata/" + name, folder / name);
    return (folder / name).string();
  }
  RemoteRun run(const QStringList& arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");  // the program chooses offscreen by itself
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(folder.string()));
    p.start(QString::fromStdString((folder / "Ky_RUR16").string()),
            QStringList{"--port", QString::fromStdString(board.path())} + arguments);
    EXPECT_TRUE(p.waitForFinished(60000));
    RemoteRun r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    r.errors = QString::fromUtf8(p.readAllStandardError());
    return r;
  }
  uint16_t word(int a) {
    uint16_t w = 0;
    board.withBoard([&](VirtualBoard& b) { w = b.word(a) & wordMask(b.device()); });
    return w;
  }
};

TEST(RemoteMode, ErasesProgramsCodeAndDataAndQuits) {
  BoardConfig config;
  config.device = 34;
  RemoteFixture f(config);
  f.board.withBoard([](VirtualBoard& b) { b.setWord(0x300, 0x1234); });
  std::string file = f.copyObject("blink_16f84.obj");
  RemoteRun r = f.run({"--remote", "ERASE,PROGCODE,PROGDATA,QUIT", QString::fromStdString(file)});
  EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
  EXPECT_EQ(r.lines, (QStringList{"ERASE: OK", "PROGCODE: OK", "PROGDATA: OK", "QUIT: OK"}));
  MemoryImage expected;
  ASSERT_TRUE(readObjFile(file, expected));
  for (int a = 0; a < 1024; ++a) ASSERT_EQ(f.word(a), expected.code[a] & 0x3FFF) << a;
  EXPECT_TRUE(fs::exists(f.folder / "Ky_RUR16.ini"));
}

// The whole way a user goes: BASIC source, the real build chain, then the programmer.
TEST(RemoteMode, CompiledProgramsAreProgrammedAsBuilt) {
  struct Case {
    int device;
    const char* name;
    std::string source;
    int words;
  };
  const Case cases[] = {
      {34, "blink", "", 1024},  // examples/blink.bas, 16F84
      {65, "count",
       "DEFINE DEVICE 16F877A, HS_OSC, WDT_OFF\r\nDEFINE LOOPS = AUTO\r\n"
       "FOR LOOPS = 1 TO 10\r\nTOGGLE RB,1\r\nNEXT LOOPS\r\nEND\r\n",
       8192},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardConfig config;
    config.device = c.device;
    RemoteFixture f(config);
    fs::path source = f.folder / (std::string(c.name) + ".bas");
    if (c.source.empty()) fs::copy_file(std::string(KY_SOURCE_DIR) + "/examples/blink.bas", source);
    else std::ofstream(source, std::ios::binary) << c.source;
    QProcess chain;
    chain.start(QString::fromStdString((fs::path(KY_PROGRAM_DIR) / "Ky_BAS").string()),
                QStringList{"--console", QString::fromStdString(source.string())});
    ASSERT_TRUE(chain.waitForFinished(60000));
    ASSERT_EQ(chain.exitCode(), 0) << chain.readAllStandardError().toStdString();
    std::string object = (f.folder / (std::string(c.name) + ".OBJ")).string();
    RemoteRun r = f.run({"--remote", "ERASE,PROGCODE,QUIT", QString::fromStdString(object)});
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    MemoryImage expected;
    ASSERT_TRUE(readObjFile(object, expected));
    EXPECT_EQ(expected.device, c.device);
    int used = 0;
    for (int a = 0; a < c.words; ++a) {
      ASSERT_EQ(f.word(a), expected.code[a] & 0x3FFF) << a;
      if ((expected.code[a] & 0x3FFF) != 0x3FFF) ++used;
    }
    EXPECT_GT(used, 20);  // a real program, not an erased image
  }
}

// EEDATA of a BASIC program: through the chain into NAME.OBJ's data part, then by PROGDATA into
// the board's EEPROM; the cells EEDATA does not name stay erased.
TEST(RemoteMode, EedataValuesReachTheBoardsEeprom) {
  BoardConfig config;
  config.device = 34;  // 16F84
  RemoteFixture f(config);
  fs::path source = f.folder / "eecount.bas";
  std::ofstream(source, std::ios::binary) << "DEFINE DEVICE 16F84, WDT_OFF\r\nDEFINE CNT = AUTO\r\n"
                                             "EEDATA(0) 7, 8, $FE\r\nEEDATA(63) 42\r\nREAD 0 CNT\r\nEND\r\n";
  QProcess chain;
  chain.start(QString::fromStdString((fs::path(KY_PROGRAM_DIR) / "Ky_BAS").string()),
              QStringList{"--console", QString::fromStdString(source.string())});
  ASSERT_TRUE(chain.waitForFinished(60000));
  ASSERT_EQ(chain.exitCode(), 0) << chain.readAllStandardError().toStdString();
  std::string object = (f.folder / "eecount.OBJ").string();
  RemoteRun r = f.run({"--remote", "ERASE,PROGCODE,PROGDATA,QUIT", QString::fromStdString(object)});
  EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
  EXPECT_EQ(r.lines, (QStringList{"ERASE: OK", "PROGCODE: OK", "PROGDATA: OK", "QUIT: OK"}));
  const std::pair<int, int> kCells[] = {{0, 7}, {1, 8}, {2, 0xFE}, {3, 0xFF}, {62, 0xFF}, {63, 42}};
  for (auto [address, value] : kCells) {
    int got = -1;
    f.board.withBoard([&](VirtualBoard& b) { got = b.eeprom(address); });
    EXPECT_EQ(got, value) << "EEPROM cell " << address;
  }
}

TEST(RemoteMode, AFailingCommandGivesExitCodeOne) {
  FaultPlan faults;
  faults.silentAfter = 300;
  RemoteFixture f(BoardConfig{}, faults);
  std::string file = f.copyObject("blink_16f84.obj");
  RemoteRun r = f.run({"--remote", "PROGCODE,QUIT", QString::fromStdString(file)});
  EXPECT_EQ(r.exitCode, 1);
  ASSERT_FALSE(r.lines.isEmpty());
  EXPECT_TRUE(r.lines[0].startsWith("PROGCODE: FEHLER")) << r.lines[0].toStdString();
}

TEST(RemoteMode, SerialNumberIsCountedAndSavedWithoutAQuestion) {
  RemoteFixture f(BoardConfig{});
  std::string file = f.copyObject("blink_16f84.obj");
  MemoryImage before;
  ASSERT_TRUE(readObjFile(file, before));
  RemoteRun r = f.run({"--remote", "SERIAL 0,SERIAL 0,SAVE,QUIT", QString::fromStdString(file)});
  EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
  MemoryImage after;
  ASSERT_TRUE(readObjFile(file, after));
  EXPECT_EQ(after.data[0], static_cast<uint8_t>(before.data[0] + 2));
  EXPECT_EQ(after.data[1], static_cast<uint8_t>(before.data[1] + (before.data[0] >= 0xFE ? 1 : 0)));
  EXPECT_EQ(after.code[0], before.code[0]);
}

TEST(RemoteMode, DeviceFromTheCommandLineAndUnknownCommands) {
  BoardConfig config;
  config.device = 65;
  RemoteFixture f(config);
  RemoteRun r = f.run({"--device", "16F877A", "--remote", "SERIAL 4,FROB,QUIT"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.lines, (QStringList{"SERIAL 4: OK", "FROB: FEHLER: unbekannter Befehl", "QUIT: OK"}));
  EXPECT_EQ(f.run({"--device", "16X99", "--remote", "QUIT"}).exitCode, 2);
  // a part the compiler knows but the board cannot program is named as such
  RemoteRun k = f.run({"--device", "18F4550", "--remote", "QUIT"});
  EXPECT_EQ(k.exitCode, 2);
  EXPECT_TRUE(k.errors.contains("cannot program the 18F4550")) << k.errors.toStdString();
  // and so is a part whose symbols alone are shipped (the enhanced 14-bit core)
  RemoteRun e = f.run({"--device", "PIC16F1825", "--remote", "QUIT"});
  EXPECT_EQ(e.exitCode, 2);
  EXPECT_TRUE(e.errors.contains("cannot program the 16F1825")) << e.errors.toStdString();
}

TEST(RemoteMode, NoBoardOnThePortEndsWithExitCodeOne) {
  RemoteFixture f(BoardConfig{});
  QProcess p;
  p.start(QString::fromStdString((f.folder / "Ky_RUR16").string()),
          {"--port", QString::fromStdString((f.folder / "no-such-port").string()), "--remote", "ERASE,QUIT"});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
}

}  // namespace

namespace {

// What a script sees when something is wrong: exit 1, a reason on standard error, the board's
// memory as it must be, and all of it well within half a minute.
struct FaultCase {
  const char* name;
  FaultPlan faults;
  std::vector<std::string> fileLines;  // empty: the good object file
  const char* commands;
  const char* reason;   // part of the message on standard error (UTF-8)
  bool boardUntouched;  // the board heard nothing at all
};

FaultPlan plan(int drop, int corrupt, int delayMs, long silentAfter) {
  FaultPlan p;
  p.dropEvery = drop;
  p.corruptEvery = corrupt;
  p.delay = std::chrono::milliseconds(delayMs);
  p.silentAfter = silentAfter;
  return p;
}

TEST(RemoteMode, EveryFailureSaysWhyAndLeavesTheBoardAsItMustBe) {
  const std::string good = ":040000008316013032";
  const FaultCase cases[] = {
      {"missing", {}, {"-"}, "ERASE,PROGCODE,QUIT", "No such file", true},
      {"empty", {}, {""}, "ERASE,PROGCODE,QUIT", "Die Datei ist leer", true},
      {"text", {}, {"DEFINE DEVICE 16F84", good, ":00000001FF"}, "PROGCODE,QUIT", "Zeile 1", true},
      {"truncated", {}, {good, ":10001000FF3FFF3F"}, "PROGCODE,QUIT", "Zeile 2", true},
      {"checksum", {}, {good, ":0400080083160130B7", ":00000001FF"}, "PROGCODE,QUIT", "Prüfsumme", true},
      {"no end", {}, {good}, "PROGCODE,QUIT", "Ende-Datensatz", true},
      {"silent data", plan(0, 0, 0, 60), {}, "PROGDATA,QUIT", "PROGDATA: FEHLER", false},
      {"slow", plan(0, 0, 6000, -1), {}, "ERASE,PROGCODE,QUIT", "Keine Antwort", false},
      {"drops", plan(2, 0, 0, -1), {}, "ERASE,PROGCODE,QUIT", "Keine Antwort", false},
      {"inverted", plan(0, 1, 0, -1), {}, "ERASE,PROGCODE,QUIT", "Keine Antwort", false},
  };
  // The cases wait out real time-outs, so their runs go side by side: all started, then awaited.
  struct Running {
    std::unique_ptr<RemoteFixture> fixture;
    std::unique_ptr<QProcess> process;
    std::string file;
    std::chrono::steady_clock::time_point start;
  };
  std::vector<Running> runs;
  for (const FaultCase& c : cases) {
    Running run;
    run.fixture = std::make_unique<RemoteFixture>(BoardConfig{}, c.faults, c.name);
    RemoteFixture& f = *run.fixture;
    f.board.withBoard([](VirtualBoard& b) {
      b.setWord(0x300, 0x1234);
      b.setConfig(0x3FF1);
    });
    run.file = f.copyObject("blink_16f84.obj");
    if (!c.fileLines.empty()) {
      run.file = (f.folder / "prog.obj").string();
      if (c.fileLines[0] != "-")
        writeLines(run.file, c.fileLines[0].empty() ? std::vector<std::string>{} : c.fileLines);
    }
    run.process = std::make_unique<QProcess>();
    run.start = std::chrono::steady_clock::now();
    run.process->start(QString::fromStdString((f.folder / "Ky_RUR16").string()),
                       {"--port", QString::fromStdString(f.board.path()), "--remote", c.commands,
                        QString::fromStdString(run.file)});
    runs.push_back(std::move(run));
  }
  double longest = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    const FaultCase& c = cases[i];
    Running& run = runs[i];
    RemoteFixture& f = *run.fixture;
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(run.process->waitForFinished(60000));
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.start).count();
    longest = std::max(longest, took);
    const QString out = QString::fromUtf8(run.process->readAllStandardOutput());
    const QString errors = QString::fromUtf8(run.process->readAllStandardError());
    EXPECT_EQ(run.process->exitCode(), 1) << out.toStdString();
    EXPECT_TRUE((errors + out).contains(QString::fromUtf8(c.reason)))
        << errors.toStdString() << out.toStdString();
    EXPECT_LT(took, 30.0);
    if (c.boardUntouched) {
      EXPECT_TRUE(out.isEmpty());
      EXPECT_TRUE(errors.contains(QString::fromStdString(run.file)));
      EXPECT_EQ(f.board.bytesReceived(), 0);
      EXPECT_EQ(f.word(0x300), 0x1234);
    }
    // Never a blank image, never code protection from a configuration word nobody read.
    uint16_t partConfig = 0;
    f.board.withBoard([&](VirtualBoard& b) { partConfig = b.config() & 0x3FFF; });
    EXPECT_NE(partConfig, 0);
  }
  // Every run was started at once, so the last one awaited took about as long as the longest.
  std::printf("[ time     ] longest failure: %.1f s\n", longest);
}

TEST(RemoteMode, PortsThatAreNoSerialPortSayWhy) {
  RemoteFixture f(BoardConfig{});
  std::string file = f.copyObject("blink_16f84.obj");
  std::ofstream(f.folder / "plain.txt") << "x";
  fs::create_directories(f.folder / "dir");
  struct Case {
    std::string port;
    const char* reason;
  };
  const Case cases[] = {{(f.folder / "no-such-port").string(), "No such file"},
                        {(f.folder / "plain.txt").string(), "keine serielle Schnittstelle"},
                        {(f.folder / "dir").string(), "Is a directory"}};
  for (const Case& c : cases) {
    QProcess p;
    p.start(
        QString::fromStdString((f.folder / "Ky_RUR16").string()),
        {"--port", QString::fromStdString(c.port), "--remote", "ERASE,QUIT", QString::fromStdString(file)});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1) << c.port;
    const QString errors = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(errors.contains(QString::fromUtf8("Die Schnittstelle kann nicht geöffnet werden")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QString::fromUtf8(c.reason))) << errors.toStdString();
  }
}

}  // namespace

namespace {

// What a script may do to a part: only a file it names, only into the part that file was built
// for, and nothing more after a command that failed on the part.
TEST(RemoteMode, ProgramsOnlyANamedFileThatFitsThePartAndStopsAtAFailure) {
  struct Case {
    const char* name;
    FaultPlan faults;
    QStringList arguments;           // "FILE" stands for the copied file
    const char* file;                // testdata file, or "" for none
    std::vector<std::string> lines;  // a file of these lines instead (prog.hex)
    bool remembered;                 // the settings name the good object file
    QStringList expected;            // the result lines exactly
    const char* reason;              // on standard error
    bool boardUntouched;
  };
  // gpasm for a 16F877A (goto 0; org 1000h; dw 3412h): code past a 16F84's 1K words.
  const std::vector<std::string> big = {":020000000028D6", ":02200000123498", ":00000001FF"};
  // clang-format off
  const Case cases[] = {
      {"other part", {}, {"--device", "16F84", "--remote", "ERASE,PROGCODE,QUIT", "FILE"}, "blink_16f877a.obj", {},
       false, {}, "16F877A, eingestellt ist PIC16F84", true},
      {"too big", {}, {"--device", "16F84", "--remote", "ERASE,PROGCODE,QUIT", "FILE"}, "", big, false, {},
       "PIC16F84: Daten an Adresse 1000h", true},
      {"nothing remembered", {}, {"--device", "16F84", "--remote", "PROGCODE,QUIT"}, "", {}, true,
       {QString::fromUtf8("PROGCODE: FEHLER: Es ist keine Datei geladen.")}, "", false},
      {"failed erase", plan(0, 0, 0, 13), {"--remote", "ERASE,PROGCODE,QUIT", "FILE"}, "blink_16f84.obj", {}, false,
       {}, "ERASE: FEHLER", false},
      {"verify", {}, {"--remote", "ERASE,PROGCODE,VERIFY,QUIT", "FILE"}, "blink_16f84.obj", {}, false,
       {"ERASE: OK", "PROGCODE: OK", "VERIFY: OK", "QUIT: OK"}, "", false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoteFixture f(BoardConfig{}, c.faults, c.name);
    f.board.withBoard([](VirtualBoard& b) { b.setWord(0x300, 0x1234); });
    std::string file;
    if (*c.file) file = f.copyObject(c.file);
    if (!c.lines.empty()) {
      ASSERT_TRUE(writeLines(file = (f.folder / "prog.hex").string(), c.lines));
    }
    if (c.remembered) {
      const std::string good = f.copyObject("blink_16f84.obj");
      ASSERT_TRUE(writeLines((f.folder / "Ky_RUR16.ini").string(), {"[FILENAME]", "NAME=" + good}));
    }
    QStringList arguments = c.arguments;
    arguments.replaceInStrings("FILE", QString::fromStdString(file));
    RemoteRun r = f.run(arguments);
    const bool allOk = !c.expected.isEmpty() && c.expected.last() == "QUIT: OK";
    EXPECT_EQ(r.exitCode, allOk ? 0 : 1) << r.errors.toStdString();
    if (!c.expected.isEmpty()) {
      EXPECT_EQ(r.lines, c.expected) << r.errors.toStdString();
    }
    EXPECT_TRUE(r.errors.contains(QString::fromUtf8(c.reason)) ||
                r.lines.join("\n").contains(QString::fromUtf8(c.reason)))
        << r.errors.toStdString() << r.lines.join("\n").toStdString();
    // After a failed erase nothing else runs.
    if (std::string(c.name) == "failed erase") {
      EXPECT_EQ(r.lines.size(), 1) << r.lines.join("\n").toStdString();
    }
    if (c.boardUntouched) {
      EXPECT_TRUE(r.lines.isEmpty());
      EXPECT_EQ(f.board.bytesReceived(), 0);
    }
    if (std::string(c.name) == "nothing remembered") {
      EXPECT_EQ(f.word(0), 0x3FFF);
    }
  }
}

// SAVE writes the format its name asks for: a .HEX name gets plain Intel HEX (no trailer record,
// the configuration word at 2007h as gpasm writes it), an .OBJ name our own format.
TEST(RemoteMode, SaveWritesTheFormatItsNameAsksFor) {
  RemoteFixture f(BoardConfig{});
  const std::string object = f.copyObject("blink_16f84.obj");
  MemoryImage original;
  ASSERT_TRUE(readObjFile(object, original));
  const std::string hex = (f.folder / "blink.hex").string();
  fs::copy_file(object, hex);
  RemoteRun r = f.run({"--remote", "SERIAL 0,SAVE,QUIT", QString::fromStdString(hex)});
  EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
  auto lines = readLines(hex);
  ASSERT_TRUE(lines);
  for (const std::string& line : *lines) {
    EXPECT_NE(line.substr(0, 7), ":061FFA") << line;
    EXPECT_NE(line.substr(0, 7), ":064100") << line;
  }
  MemoryImage saved;
  ASSERT_TRUE(readObjFile(hex, saved));
  EXPECT_EQ(saved.device, kNoDevice);
  EXPECT_EQ(saved.config & 0xFF, original.config & 0xFF);  // the bits the trailer carried
  EXPECT_EQ(saved.data[0], static_cast<uint8_t>(original.data[0] + 1));
  for (int a = 0; a < 1024; ++a) ASSERT_EQ(saved.code[a] & 0x3FFF, original.code[a] & 0x3FFF) << a;
}

}  // namespace

namespace {

// A board whose firmware we do not know, or that is too old for the part, programs nothing.
TEST(RemoteMode, UnknownOrTooOldFirmwareStops) {
  struct Case {
    const char* name;
    const char* date;  // YYYYMMDD, or "" for the raw bytes below
    uint8_t a, b;
    int device;
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"before 1996", "19950601", 0, 0, 34, "blink_16f84.obj",
       "Die Firmware des Programmers ist zu alt! (01.06.1995"},
      {"before the 16F877A", "20030101", 0, 0, 65, "blink_16f877a.obj", "zu alt! (01.01.2003, PIC16F877A)"},
      {"no date", "", 0x03, 0xE0, 34, "blink_16f84.obj", "Unbekannte Firmware des Programmers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardConfig config;
    config.device = c.device;
    if (*c.date) {
      ASSERT_TRUE(encodeFirmwareDate(c.date, config.dateA, config.dateB));
    } else {
      config.dateA = c.a;
      config.dateB = c.b;
    }
    RemoteFixture f(config, {}, c.name);
    f.board.withBoard([](VirtualBoard& b) { b.setWord(0x300, 0x1234); });
    RemoteRun r = f.run({"--remote", "ERASE,PROGCODE,QUIT", QString::fromStdString(f.copyObject(c.file))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.lines.isEmpty()) << r.lines.join("\n").toStdString();
    EXPECT_TRUE(r.errors.contains(QString::fromUtf8(c.reason))) << r.errors.toStdString();
    EXPECT_EQ(f.word(0x300), 0x1234);
  }
}

}  // namespace

namespace {

// A word the part does not take: the failure names the operation, the address, the word written
// and the word read back.
TEST(RemoteMode, AFailedVerifyNamesTheAddressAndBothWords) {
  BoardConfig config;
  config.stuckWord = 5;
  RemoteFixture f(config);
  const std::string file = f.copyObject("blink_16f84.obj");
  MemoryImage image;
  ASSERT_TRUE(readObjFile(file, image));
  ASSERT_NE(image.code[5] & 0x3FFF, 0x3FFF);
  RemoteRun r = f.run({"--remote", "ERASE,PROGCODE,QUIT", QString::fromStdString(file)});
  EXPECT_EQ(r.exitCode, 1);
  ASSERT_EQ(r.lines.size(), 2) << r.lines.join("\n").toStdString();
  const QString expected = QString::fromStdString("Vergleich fehlerhaft bei 0005h: geschrieben " +
                                                  hexWordText(image.code[5] & 0x3FFF) + "h, gelesen 3FFFh");
  EXPECT_TRUE(r.lines[1].startsWith("PROGCODE: FEHLER")) << r.lines[1].toStdString();
  EXPECT_TRUE(r.lines[1].contains(expected)) << r.lines[1].toStdString();
}

}  // namespace

namespace {

// Before an erase the part's calibration word is read and printed; an erase that fails says
// which value the part lost.
TEST(RemoteMode, CalibrationWordIsPrintedBeforeTheErase) {
  struct Case {
    const char* name;
    long silentAfter;
    QStringList lines;
    const char* reason;
  };
  const Case cases[] = {
      {"good", -1, {"OSCCAL = 3456h, bleibt erhalten", "ERASE: OK", "QUIT: OK"}, ""},
      {"fails", 10, {"OSCCAL = 3456h, bleibt erhalten"}, "der Kalibrierwert des PIC ist OSCCAL = 3456h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardConfig config;
    config.device = 61;  // 12F675
    config.calibrationWord = 0x3456;
    RemoteFixture f(config, plan(0, 0, 0, c.silentAfter), c.name);
    RemoteRun r = f.run({"--device", "12F675", "--remote", "ERASE,QUIT"});
    ASSERT_GE(r.lines.size(), c.lines.size()) << r.lines.join("\n").toStdString();
    EXPECT_EQ(r.lines.mid(0, c.lines.size()), c.lines) << r.lines.join("\n").toStdString();
    EXPECT_TRUE(r.errors.contains(QString::fromUtf8(c.reason))) << r.errors.toStdString();
  }
}

}  // namespace

namespace {

// A board that answers every byte late, but each within the byte time-out, meets the operation's
// deadline (scaled by the part's size) instead of running for many minutes.
TEST(RemoteMode, ABoardAnsweringEveryByteLateEndsAtTheDeadline) {
  RemoteFixture f(BoardConfig{}, plan(0, 0, 150, -1));
  const auto start = std::chrono::steady_clock::now();
  RemoteRun r = f.run({"--remote", "PROGCODE,QUIT", QString::fromStdString(f.copyObject("blink_16f84.obj"))});
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.exitCode, 1);
  ASSERT_EQ(r.lines.size(), 1) << r.lines.join("\n").toStdString();
  EXPECT_TRUE(r.lines[0].startsWith(
      QString::fromUtf8("PROGCODE: FEHLER: Zeitlimit der Operation überschritten: 35 s")))
      << r.lines[0].toStdString();
  // 2048 bytes at 150 ms each would take over five minutes.
  EXPECT_LT(took, 50.0);
}

}  // namespace

namespace {

// Every remote text follows the language: the result words and the messages on standard error.
TEST(RemoteMode, TextsFollowTheChosenLanguage) {
  BoardConfig config;
  config.device = 65;
  RemoteFixture f(config);
  fs::copy_file(fs::path(KY_PROGRAM_DIR) / "ky_rur16_EN.txt", f.folder / "ky_rur16_EN.txt");
  struct Case {
    const char* lang;
    QStringList lines;
  } cases[] = {
      {"en_US.UTF-8", {"FROB: ERROR: unknown command", "PROGCODE: ERROR: No file is loaded."}},
      {"de_DE.UTF-8", {"FROB: FEHLER: unbekannter Befehl", "PROGCODE: FEHLER: Es ist keine Datei geladen."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("LC_ALL");
    env.remove("LC_MESSAGES");
    env.insert("LANG", c.lang);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(f.folder.string()));
    p.start(QString::fromStdString((f.folder / "Ky_RUR16").string()),
            {"--port", QString::fromStdString(f.board.path()), "--device", "16F877A", "--remote",
             "FROB,PROGCODE"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), c.lines);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(c.lines[1].section(": ", 2)));
  }
}

}  // namespace
