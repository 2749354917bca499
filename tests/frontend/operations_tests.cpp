/*
 * Drives Operations against a simulated board held by a BoardSession. Each test fills s.image and
 * calls one operation. It then checks the return value, the reports and questions the session's UI
 * recorded, the link state, and the board's memory through onBoard or boardWord. Report texts are
 * compared against message-catalogue lines fetched with line(). FaultPlan settings make the board
 * drop, invert or delay bytes, or stop answering, so failure paths and their time limits can be
 * checked. Some tests bring their own UI or run cases side by side on separate boards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>

#include <unistd.h>

#include "boardsession.h"
#include "common/devicetable.h"
#include "common/objfile.h"

using namespace ky;
using kytest::BoardSession;
using kytest::boardWith;

namespace {

// Device numbers as boardWith and the device-table functions take them; the names follow the tests
// that use them.
constexpr int k16F84 = 34;
constexpr int k16F877A = 65;
constexpr int k12F675 = 61;
constexpr int k10F200 = 73;

// A program with distinct words at 0 .. used-1, a configuration word and an ID.
void fillProgram(MemoryImage& image, int device, int used, uint16_t config) {
  // Clearing first means every word past used holds what clearProgramMemory leaves, so full-memory
  // comparisons also cover the unused part.
  clearProgramMemory(image, kCodePart);
  image.device = device;
  // Words differ from their neighbours: address 1 gives 1*37 + 0x0123 = 0x148, which is then
  // masked to the device's word width.
  for (int a = 0; a < used; ++a) image.code[a] = static_cast<uint16_t>((a * 37 + 0x0123) & wordMask(device));
  image.config = config;
  // The ID "1234" reaches the part one digit per ID location, in the low four bits (see the checks
  // at kIdAddress).
  image.id = "1234";
}

std::string line(const BoardSession& s, int n) { return s.messages.text(n); }

TEST(Programming, SixteenF84ProgramsTheUsedPartAndVerifies) {
  struct Case {
    int used;
    int programmed;
  };
  // 300 used words lead to 512 programmed, while 1024 lead to 1024, so the programmed count is not
  // simply the used count.
  for (Case c : {Case{300, 512}, Case{1024, 1024}}) {
    BoardSession s(boardWith(k16F84));
    fillProgram(s.image, k16F84, c.used, 0x3FF1);
    ASSERT_TRUE(s.ops.programCode(false)) << s.ui.lastReport();
    EXPECT_EQ(s.ops.programmedWords(), c.programmed);
    // On success the report is message 6, and exactly one question, message 60, is asked.
    EXPECT_EQ(s.ui.lastReport(), line(s, 6));
    ASSERT_EQ(s.ui.questions.size(), 1u);
    EXPECT_EQ(s.ui.questions[0], line(s, 60));
    // All 1024 words are compared, including those past used.
    for (int a = 0; a < 1024; ++a) ASSERT_EQ(s.boardWord(a), s.image.code[a] & 0x3FFF) << "address " << a;
    EXPECT_EQ(s.onBoard([](VirtualBoard& b) { return b.config(); }), 0x3FF1);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(s.boardWord(kIdAddress + k) & 0x0F, k + 1);
  }
}

TEST(Programming, SixteenF877AWritesWholeBlocks) {
  BoardSession s(boardWith(k16F877A));
  fillProgram(s.image, k16F877A, 512, 0x3F72);
  s.image.code[511] = 0x2FFF;
  ASSERT_TRUE(s.ops.programCode(false)) << s.ui.lastReport();
  EXPECT_EQ(s.ops.programmedWords(), 2048);  // announced as 1, 0: 256 blocks of 8 words
  for (int a = 0; a < 2048; ++a) ASSERT_EQ(s.boardWord(a), s.image.code[a] & 0x3FFF) << "address " << a;
  // Bit 9 set: bit 10 goes with it; protection off: bits 12-13 follow bits 4-5.
  EXPECT_EQ(s.onBoard([](VirtualBoard& b) { return b.config(); }), 0x3F72);
}

TEST(Programming, CompiledExampleFromAnObjectFile) {
  for (const char* name : {"blink_16f84.obj", "blink_16f877a.obj"}) {
    MemoryImage file;
    // KY_SOURCE_DIR is the source-tree path the build supplies, under which the test object files
    // lie.
    ASSERT_TRUE(readObjFile(std::string(KY_SOURCE_DIR) + "/tests/frontend/testdata/" + name, file)) << name;
    BoardSession s(boardWith(file.device));
    s.image = file;
    ASSERT_TRUE(s.ops.programCode(false)) << name << ": " << s.ui.lastReport();
    for (int a = 0; a < codeWords(file.device); ++a)
      ASSERT_EQ(s.boardWord(a), file.code[a] & 0x3FFF) << name << " address " << a;
    // Reading the part back gives the file's words and configuration word again.
    clearProgramMemory(s.image, kCodePart);
    // Zeroing config and clearing the code makes the comparisons below see values read from the
    // part, not values left over from the file.
    s.image.config = 0;
    ASSERT_TRUE(s.ops.readProgram(false));
    for (int a = 0; a < codeWords(file.device); ++a)
      ASSERT_EQ(s.image.code[a] & 0x3FFF, file.code[a] & 0x3FFF) << name << " address " << a;
    EXPECT_EQ(s.image.config & 0x3FFF, s.onBoard([](VirtualBoard& b) { return b.config(); }) & 0x3FFF)
        << name;
    // A file without an ID reads back as "0000".
    EXPECT_EQ(s.image.id, file.id.empty() ? "0000" : file.id) << name;
  }
}

TEST(Programming, VerifyNamesTheFirstDifferingAddress) {
  BoardSession s(boardWith(k16F84));
  fillProgram(s.image, k16F84, 300, 0x3FF1);
  ASSERT_TRUE(s.ops.programCode(false));
  ASSERT_TRUE(s.ops.verifyProgram());
  // A successful verify reports message 3.
  EXPECT_EQ(s.ui.lastReport(), line(s, 3));

  s.image.code[0x64] ^= 0x0001;
  s.image.code[0x90] ^= 0x0001;
  EXPECT_FALSE(s.ops.verifyProgram());
  EXPECT_EQ(s.ops.linkState(), kLinkCodeDiffers);
  // Two addresses differ, but the report names only the first one, 0x64, as four hex digits after
  // message 2.
  EXPECT_EQ(s.ui.lastReport(), line(s, 2) + "0064");

  s.image.code[0x64] ^= 0x0001;
  s.image.code[0x90] ^= 0x0001;
  s.image.config ^= 0x0004;  // watchdog
  EXPECT_FALSE(s.ops.verifyProgram());
  // With the code matching again, a configuration mismatch is named "CFG." instead of an address.
  EXPECT_EQ(s.ui.lastReport(), line(s, 2) + "CFG.");
}

TEST(Programming, VerifyOfAProtectedPartComparesTheScrambledWords) {
  BoardSession s(boardWith(k16F84));
  fillProgram(s.image, k16F84, 40, 0x3FE1);  // code protection on
  ASSERT_TRUE(s.ops.programCode(false)) << s.ui.lastReport();
  EXPECT_TRUE(s.ops.verifyProgram()) << s.ui.lastReport();
  // compare holds what verify read back. Under code protection those words differ from the image,
  // yet verify still succeeds.
  EXPECT_NE(s.image.compare[1] & 0x3FFF, s.image.code[1] & 0x3FFF);  // the part hides its words
}

TEST(checkBlank, ProgrammedAndErasedParts) {
  BoardSession s(boardWith(k16F84));
  s.onBoard([](VirtualBoard& b) {
    // A single zero word at 0x1A0 on an otherwise blank part.
    b.setWord(0x1A0, 0x0000);
    return 0;
  });
  EXPECT_FALSE(s.ops.blankCheck());
  EXPECT_EQ(s.ops.linkState(), kLinkNotBlank);
  EXPECT_EQ(s.ui.lastReport(), line(s, 4) + "01A0");
  // A part that is not blank gives an Error report: message 4 followed by the address.
  EXPECT_EQ(s.ui.reports.back().first, Severity::Error);

  // Answering yes to the confirmation lets the erase go ahead.
  s.ui.answer = true;
  ASSERT_TRUE(s.ops.erase()) << s.ui.lastReport();
  // The 16F84 erase is recorded as 'E', while the 12F675 erase below is recorded as 'e'.
  EXPECT_EQ(s.onBoard([](VirtualBoard& b) { return b.lastErase(); }), 'E');
  EXPECT_TRUE(s.ops.blankCheck());
  EXPECT_EQ(s.ui.lastReport(), line(s, 5));
}

TEST(checkBlank, SerialTwelveBitPartsAreReadOutWhole) {
  struct Case {
    int device;
    int address;
    bool blank;
  };
  // 12F508 (81): the calibration word on top stays; a word in the upper half is found.
  for (Case c : {Case{81, -1, true}, Case{81, 400, false}, Case{81, 0, false}, Case{83, 500, false}}) {
    BoardSession s(boardWith(c.device));
    // Address -1 leaves the part untouched, so that case expects blank.
    if (c.address >= 0)
      s.onBoard([&](VirtualBoard& b) {
        b.setWord(c.address, 0x0123);
        return 0;
      });
    EXPECT_EQ(s.ops.blankCheck(), c.blank) << c.device << " " << c.address;
    EXPECT_EQ(s.ui.lastReport(), line(s, c.blank ? 5 : 4)) << c.device << " " << c.address;
  }
}

TEST(checkBlank, OneTimeProgrammablePartsGetTheirRemark) {
  struct Case {
    int status;
    int remark;
  };
  for (Case c : {Case{253, 54}, Case{254, 55}, Case{252, 56}}) {
    BoardConfig config = boardWith(0);  // 16C54
    // otpStatus values 253, 254 and 252 select remarks 54, 55 and 56. Each is appended after
    // "O.T.P." on the blank-check report.
    config.otpStatus = c.status;
    BoardSession s(config);
    ASSERT_TRUE(s.ops.blankCheck()) << s.ui.lastReport();
    EXPECT_EQ(s.ui.lastReport(), line(s, 5) + "\n\rO.T.P.\n\r" + line(s, c.remark));
  }
}

TEST(Erase, KeepsTheCalibrationWord) {
  BoardSession s(boardWith(k12F675, 0x3480));
  s.onBoard([](VirtualBoard& b) {
    b.setWord(5, 0x1234);
    return 0;
  });
  ASSERT_TRUE(s.ops.erase()) << s.ui.lastReport();
  // Erasing a calibrated part asks twice: first message 57, then a question with the OSCCAL value
  // read from the part, followed by message 15.
  ASSERT_EQ(s.ui.questions.size(), 2u);
  EXPECT_EQ(s.ui.questions[0], line(s, 57));
  EXPECT_EQ(s.ui.questions[1], "OSCCAL = 3480" + line(s, 15));
  EXPECT_EQ(s.onBoard([](VirtualBoard& b) { return b.lastErase(); }), 'e');
  // With both questions answered yes, the top word keeps 0x3480, while other words such as 5
  // return to 0x3FFF.
  EXPECT_EQ(s.boardWord(0x3FF), 0x3480);
  EXPECT_EQ(s.boardWord(5), 0x3FFF);
}

TEST(Erase, AnsweringNoLosesTheCalibrationWord) {
  struct AnswerFirstOnly : kytest::RecordingUi {
    bool askYesNo(const std::string& text) override {
      questions.push_back(text);
      // Only the first question, the erase confirmation, gets yes; the second, about the
      // calibration word, gets no.
      return questions.size() == 1;
    }
  };
  BoardSession s(boardWith(k12F675, 0x3480));
  AnswerFirstOnly ui;
  // This Operations uses the session's link, image and messages but this UI, so s.ops and s.ui
  // play no part here.
  Operations ops(s.link, s.image, s.messages, ui);
  // A zero settle pause keeps the test from waiting between steps.
  ops.setSettlePause(std::chrono::milliseconds(0));
  ops.erase();
  EXPECT_EQ(ui.questions.size(), 2u);
  // Declining the second question leaves the top word erased.
  EXPECT_EQ(s.boardWord(0x3FF), 0x3FFF);
}

TEST(Programming, KeepsTheCalibrationWordOfAnInternalOscillatorPart) {
  BoardSession s(boardWith(k12F675, 0x3468));
  fillProgram(s.image, k12F675, 100, 0x01C4);  // INTRC I/O
  ASSERT_TRUE(s.ops.programCode(false)) << s.ui.lastReport();
  // With this configuration all 1024 words are programmed although only 100 are used, and the top
  // calibration word is still kept. With the XT configuration further down, only 256 words are
  // programmed.
  EXPECT_EQ(s.ops.programmedWords(), 1024);
  EXPECT_EQ(s.boardWord(0x3FF), 0x3468);
  EXPECT_EQ(s.boardWord(99), s.image.code[99] & 0x3FFF);
}

TEST(Programming, TenF200WithoutCalibrationAsksForOne) {
  {
    BoardSession s(boardWith(k10F200, 0x0FFF));
    fillProgram(s.image, k10F200, 20, 0x001C);
    EXPECT_FALSE(s.ops.programCode(false));  // nobody typed a value
    // A top word of 0x0FFF counts as no calibration. The UI is shown 0xFFFF and, with no value
    // typed, programming fails.
    EXPECT_EQ(s.ui.shownCalibration, 0xFFFF);
  }
  BoardSession s(boardWith(k10F200, 0x0FFF));
  fillProgram(s.image, k10F200, 20, 0x001C);
  s.ui.calibrationAnswer = 0x0C1A;
  ASSERT_TRUE(s.ops.programCode(false)) << s.ui.lastReport();
  // The typed value lands in the top word, 0xFF.
  EXPECT_EQ(s.boardWord(0xFF), 0x0C1A);
  EXPECT_EQ(s.boardWord(19), s.image.code[19] & 0x0FFF);
  EXPECT_EQ(s.onBoard([](VirtualBoard& b) { return b.config(); }) & 0x1F, 0x1F);  // bits 0-1 set
}

TEST(DataEeprom, RoundTrip) {
  for (int device : {k16F84, k16F877A}) {
    BoardSession s(boardWith(device));
    const int size = dataBytes(device);
    // i*3+1 is cut to eight bits: on a 256-byte part, i = 255 gives 766, which is stored as 0xFE.
    for (int i = 0; i < size; ++i) s.image.data[i] = static_cast<uint8_t>(i * 3 + 1);
    ASSERT_TRUE(s.ops.programData(false)) << s.ui.lastReport();
    // Message 76 reports successful data programming.
    EXPECT_EQ(s.ui.lastReport(), line(s, 76));
    for (int i = 0; i < size; ++i)
      ASSERT_EQ(s.onBoard([&](VirtualBoard& b) { return b.eeprom(i); }), s.image.data[i]) << i;

    s.onBoard([](VirtualBoard& b) {
      b.setEeprom(3, 0x55);
      return 0;
    });
    // Clearing the image data before reading makes both the changed byte 3 and the untouched last
    // byte come from the part.
    s.image.data.fill(0);
    ASSERT_TRUE(s.ops.readData());
    EXPECT_EQ(s.image.data[3], 0x55);
    EXPECT_EQ(s.image.data[size - 1], static_cast<uint8_t>((size - 1) * 3 + 1));
    EXPECT_TRUE(s.ops.dataView());
  }
}

TEST(Configuration, ReadBackAfterProgrammingTheWordOnly) {
  BoardSession s(boardWith(k16F84));
  s.image.config = 0x3FF2;  // HS, watchdog off
  ASSERT_TRUE(s.ops.configurationOnly()) << s.ui.lastReport();
  EXPECT_EQ(s.onBoard([](VirtualBoard& b) { return b.config(); }), 0x3FF2);
  s.image.config = 0;
  ASSERT_TRUE(s.ops.readProgram(false));
  // The configuration word written alone is read back by readProgram.
  EXPECT_EQ(s.image.config, 0x3FF2);
}

TEST(Configuration, ADifferingReadBackIsTriedSixTimesThenReported) {
  FaultPlan faults;
  faults.corruptEvery = 1;  // every byte the board sends arrives inverted
  BoardSession s(boardWith(k16F84), faults);
  // The garbled identify may have left the board waiting for one more parameter.
  s.link.abortOperation();
  s.image.config = 0x3FF2;
  // Counting 'F' bytes from here on separates this operation's configuration writes from the
  // session setup.
  const int before = s.received('F');
  EXPECT_FALSE(s.ops.configurationOnly());
  EXPECT_EQ(s.ops.linkState(), kLinkConfigDiffers);
  EXPECT_EQ(s.ui.lastReport(), line(s, 7));
  // Six 'F' commands reach the board: the write is retried until six read-backs have differed, and
  // then message 7 is reported.
  EXPECT_EQ(s.received('F') - before, 6);
}

TEST(SilentBoard, ProgrammingEndsWithNoAnswerInBoundedTime) {
  FaultPlan faults;
  faults.silentAfter = 600;  // in the middle of the program words
  BoardSession s(boardWith(k16F84), faults);
  fillProgram(s.image, k16F84, 1024, 0x3FF1);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(s.ops.programCode(false));
  auto took = std::chrono::steady_clock::now() - start;
  // The operation must give up within 15 seconds rather than wait through every remaining word.
  EXPECT_LT(took, std::chrono::seconds(15));
  EXPECT_EQ(s.ops.linkState(), kLinkNoAnswer);
  // The report is message 7, then "\n\r", then message 1.
  EXPECT_EQ(s.ui.lastReport(), line(s, 7) + "\n\r" + line(s, 1));
}

TEST(Remote, SerialNumberCountsUpWithCarry) {
  BoardSession s(boardWith(k16F84));
  s.image.data[10] = 0xFF;
  s.image.data[11] = 0xFF;
  s.image.data[12] = 0x01;
  // Bytes from the given offset form a little-endian counter: FF FF 01 plus one carries to 00 00
  // 02.
  s.ops.incrementSerial(10);
  EXPECT_EQ(s.image.data[10], 0x00);
  EXPECT_EQ(s.image.data[11], 0x00);
  EXPECT_EQ(s.image.data[12], 0x02);
  s.image.data.fill(0xFF);
  s.ops.incrementSerial(254);  // the counter ends at the last byte
  EXPECT_EQ(s.image.data[254], 0x00);
  EXPECT_EQ(s.image.data[255], 0x00);
  // At offset 254 both bytes roll over to 00, and byte 253, below the offset, is left as it was.
  EXPECT_EQ(s.image.data[253], 0xFF);
}

}  // namespace

namespace {

// After a lost echo the board may still be inside a word phase; the next operation must find it
// taking commands again, and nothing of that operation may land in program memory.
TEST(SilentBoard, ALostEchoLeavesTheBoardTakingCommands) {
  FaultPlan faults;
  // Every 400th byte is dropped, so an echo goes missing partway through the program words.
  faults.dropEvery = 400;
  BoardSession s(boardWith(k16F84), faults);
  fillProgram(s.image, k16F84, 1024, 0x3FF1);
  EXPECT_FALSE(s.ops.programCode(false));
  EXPECT_EQ(s.ops.linkState(), kLinkNoAnswer);
  const int before = s.onBoard([](VirtualBoard& b) { return b.commandsSeen(); });
  // The link state left at no-answer is set back to good before the board is addressed directly.
  s.link.setLinkState(kLinkGood);
  s.link.sendByte(kSyncByte);
  EXPECT_EQ(s.link.reply()[0], kSyncAnswer);
  // Exactly one more command is counted, so the sync byte was taken as a command and not as word
  // data.
  EXPECT_EQ(s.onBoard([](VirtualBoard& b) { return b.commandsSeen(); }), before + 1);
}

// Every operation on a board that falls silent ends at its first missing answer: one or two
// time-outs, not one per byte left, and the link's own time-out is in force afterwards.
TEST(SilentBoard, EveryOperationGivesUpWithinItsFirstTimeOuts) {
  static constexpr long kSetupBytes = 3;  // the session's identify: 'M', mode, '@'
  struct Case {
    const char* name;
    int device;
    long silentAfter;
    std::function<bool(Operations&)> run;
  };
  const Case cases[] = {
      {"data", k16F84, 40, [](Operations& o) { return o.programData(false); }},
      {"data read", k16F84, 2, [](Operations& o) { return o.readData(); }},
      {"erase", k12F675, 10, [](Operations& o) { return o.erase(); }},
      {"erase 16F877A", k16F877A, 0, [](Operations& o) { return o.erase(); }},
      {"blank check", k16F84, 0, [](Operations& o) { return o.blankCheck(); }},
      {"configuration", k16F84, 0, [](Operations& o) { return o.configurationOnly(); }},
      {"verify", k16F84, 1, [](Operations& o) { return o.verifyProgram(); }},
  };
  // Each case waits out real time-outs on a board of its own, so they wait side by side.
  auto check = [](const Case& c) {
    SCOPED_TRACE(c.name);
    FaultPlan faults;
    // silentAfter counts from the session's first byte. Adding kSetupBytes makes c.silentAfter
    // count from the start of the operation, so 0 means the board answers none of it.
    faults.silentAfter = kSetupBytes + c.silentAfter;
    BoardSession s(boardWith(c.device), faults);
    const long talked = s.board.bytesReceived();
    // 64 used words give the operations that write code a real image.
    fillProgram(s.image, c.device, 64, 0x3FF1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.run(s.ops));
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(12));
    EXPECT_EQ(s.ops.linkState(), kLinkNoAnswer);
    EXPECT_FALSE(s.ui.reports.empty());
    // After the failure, the port's receive time-out must be back at kLinkReadTimeOut, and
    // longRead must be off.
    EXPECT_EQ(s.serial.RecTimeOut(), kLinkReadTimeOut.count());
    EXPECT_FALSE(s.link.longRead());
    // A handful of bytes after the board fell silent, not the rest of the operation.
    EXPECT_LT(s.board.bytesReceived() - talked - c.silentAfter, 40) << s.board.bytesReceived();
    EXPECT_EQ(talked, kSetupBytes);
  };
  std::vector<std::future<void>> running;
  // Each case runs on its own thread. std::cref passes the case by reference, and cases lives
  // until every future below has been waited on.
  for (const Case& c : cases) running.push_back(std::async(std::launch::async, check, std::cref(c)));
  // get() waits for each case and rethrows any exception raised in it.
  for (auto& r : running) r.get();
}

TEST(Erase, ThenProgrammingVerifiesAndKeepsTheCalibrationWord) {
  BoardSession s(boardWith(k12F675, 0x3480));
  s.onBoard([](VirtualBoard& b) {
    b.setWord(5, 0x1234);
    return 0;
  });
  ASSERT_TRUE(s.ops.erase()) << s.ui.lastReport();
  fillProgram(s.image, k12F675, 100, 0x31C1);  // XT: the short program leaves the top alone
  ASSERT_TRUE(s.ops.programCode(false)) << s.ui.lastReport();
  EXPECT_EQ(s.boardWord(0x3FF), 0x3480);
  EXPECT_EQ(s.boardWord(99), s.image.code[99] & 0x3FFF);
  // Only 256 words are programmed here, and the calibration word at 0x3FF is left alone.
  EXPECT_EQ(s.ops.programmedWords(), 256);
}

TEST(Programming, SixteenF877AUsingTheTopPageVerifies) {
  BoardSession s(boardWith(k16F877A));
  // With used 0 all code stays cleared, so only word 0 and the top page hold program.
  fillProgram(s.image, k16F877A, 0, 0x3F72);
  // Each top-page word equals its own address, so 0x1FFF holds 0x1FFF.
  for (int a = 0x1F00; a < 0x2000; ++a) s.image.code[a] = static_cast<uint16_t>(a & 0x3FFF);
  s.image.code[0] = 0x2F00;
  ASSERT_TRUE(s.ops.programCode(false)) << s.ui.lastReport();
  EXPECT_EQ(s.boardWord(0x1FFF), 0x1FFF);
  EXPECT_TRUE(s.ops.verifyProgram()) << s.ui.lastReport();
  for (int k = 0; k < 4; ++k) EXPECT_EQ(s.boardWord(kIdAddress + k) & 0x0F, k + 1);
}

// A file goes through the object writer and reader to the part: whatever the device group, the
// part's configuration word is then the file's, and the factory calibration word stays unless
// the file's is asked for.
TEST(Programming, ThePartsConfigurationWordIsTheFilesInEveryGroup) {
  struct Case {
    int device;
    uint16_t config;
    HexFormat format;
  };
  const Case cases[] = {
      {0, 0x0FFA, HexFormat::IntelHex8},    // 16C54, parallel
      {81, 0x0FEA, HexFormat::IntelHex8},   // 12F508, serial 12-bit with calibration word
      {73, 0x0FEB, HexFormat::IntelHex16},  // 10F200
      {34, 0x3FF2, HexFormat::IntelHex8},   // 16F84
      {34, 0x3FF2, HexFormat::IntelHex16},
      {59, 0x3D62, HexFormat::IntelHex16},  // 16F628, long trailer only in the byte form
      {42, 0x3B72, HexFormat::IntelHex8},   // 16F873
      {65, 0x3F72, HexFormat::IntelHex8},   // 16F877A, block writes
      {61, 0x31C4, HexFormat::IntelHex8},   // 12F675: data protection off, band-gap bits set
      {61, 0x3084, HexFormat::IntelHex16},  // 12F675: protection on
      {71, 0x3F6A, HexFormat::IntelHex8},   // 16F88
      {89, 0x3FC4, HexFormat::IntelHex8},   // 12F683
      {77, 0x3DE2, HexFormat::IntelHex8},   // 16F737
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("device " + std::to_string(c.device));
    // Calibrated parts get a factory calibration word on the board; the others are built with -1,
    // no calibration word.
    const bool calibrated = keepsCalibrationWord(c.device);
    const uint16_t factory = isTwelveBit(c.device) ? 0x0C12 : 0x3474;
    BoardSession s(boardWith(c.device, calibrated ? factory : -1));
    auto file = std::make_unique<MemoryImage>();
    fillProgram(*file, c.device, 48, c.config);
    file->format = c.format;
    const int top = codeWords(c.device) - 1;
    // The file's top word differs from the factory word, so the check below shows which of the two
    // reached the part.
    if (calibrated) file->code[top] = isTwelveBit(c.device) ? 0x0C55 : 0x3455;
    // The process ID and device number in the name keep concurrent test processes and cases from
    // sharing a file.
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("ky_cfg_" + std::to_string(::getpid()) + "_" + std::to_string(c.device) + ".obj"))
            .string();
    ASSERT_TRUE(writeObjFile(path, *file));
    // Writing and then loading the file puts the configuration word through the object format for
    // each HexFormat.
    ASSERT_TRUE(loadObjFile(path, s.image).ok());
    std::filesystem::remove(path);
    // Electrically erasable parts are erased first; the others are programmed directly.
    if (isElectricallyErasable(c.device)) {
      ASSERT_TRUE(s.ops.eraseChip(true)) << s.ui.lastReport();
    }
    ASSERT_TRUE(s.ops.programCode(false)) << s.ui.lastReport();
    const unsigned mask = wordMask(c.device);
    // Only the bits inside the device's word mask are compared.
    EXPECT_EQ(s.onBoard([](VirtualBoard& b) { return b.config(); }) & mask, c.config & mask);
    EXPECT_EQ(s.boardWord(20), file->code[20] & mask);
    if (calibrated) {
      EXPECT_EQ(s.boardWord(top), factory);
    }
  }
}

TEST(Programming, TheFilesCalibrationWordOnlyWhenAskedFor) {
  for (bool fromFile : {false, true}) {
    BoardSession s(boardWith(k12F675, 0x3474));
    fillProgram(s.image, k12F675, 1024, 0x31C4);  // every word, the calibration word too
    s.image.code[0x3FF] = 0x3455;
    s.ops.setCalibrationFromFile(fromFile);
    ASSERT_TRUE(s.ops.programCode(false)) << s.ui.lastReport();
    // Only with setCalibrationFromFile(true) does the file's 0x3455 replace the factory 0x3474.
    EXPECT_EQ(s.boardWord(0x3FF), fromFile ? 0x3455 : 0x3474);
    EXPECT_EQ(s.boardWord(0x3FE), s.image.code[0x3FE] & 0x3FFF);
  }
}

}  // namespace
