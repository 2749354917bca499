/*
 * Checks the firmware-date codec, voltage and timing settings, and ProgrammerLink's exchange,
 * sync, identify, abort, poll and search steps against BoardChannel's in-process board.
 * LinkFixture wires every LinkEvents callback into recorded fields and turns sleeping into a list
 * of pauses. Each test drives the link, then compares the bytes written, what the board ended up
 * holding and which events fired. Tests steer the board by making it silent, injecting stray bytes
 * or installing a tamper hook that rewrites the answer to one written byte, for instance to
 * shorten or replace the identify reply.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "boardchannel.h"
#include "common/devicetable.h"
#include "programmer/link.h"

using ky::ProgrammerLink;
using kytest::BoardChannel;

namespace {

TEST(FirmwareDate, DecodesThePackedDigits) {
  struct {
    uint8_t a, b;
    const char* date;
  } cases[] = {
      {0x44, 0x93, "20030411"}, {0x40, 0xE6, "19960710"},
      {0x44, 0x90, "20000411"}, {0x44, 0x86, "19960411"},  // year value 6
      {0x44, 0x99, "20090411"}, {0x49, 0x38, "20080912"},
      {0xC6, 0x48, "19981231"},  // month 12: tens in A bit 1, units 2 in B; day 31
  };
  // The bytes are printed as ints so a failure shows numbers rather than characters.
  for (auto c : cases) EXPECT_EQ(ky::decodeFirmwareDate(c.a, c.b), c.date) << int(c.a) << "," << int(c.b);
}

TEST(FirmwareDate, BoardEncodingRoundTrips) {
  for (const char* date :
       {"19900101", "19960710", "19980101", "19980102", "20030411", "20050905", "20091231", "20151130"}) {
    uint8_t a = 0, b = 0;
    ASSERT_TRUE(ky::encodeFirmwareDate(date, a, b)) << date;
    // Each date in the encodable span must come back unchanged through the board's two bytes.
    EXPECT_EQ(ky::decodeFirmwareDate(a, b), date);
  }
  uint8_t a, b;
  // The encoder refuses dates before 1990 or after 2015 and a date one digit short, leaving the
  // caller to test its result.
  EXPECT_FALSE(ky::encodeFirmwareDate("19891231", a, b));
  EXPECT_FALSE(ky::encodeFirmwareDate("20160101", a, b));
  EXPECT_FALSE(ky::encodeFirmwareDate("2003041", a, b));
  // The display form reorders to day, month, year with dots; an empty date stays empty.
  EXPECT_EQ(ky::firmwareDateDisplay("20030411"), "11.04.2003");
  EXPECT_EQ(ky::firmwareDateDisplay(""), "");
}

TEST(FirmwareDate, DecidesWhichDevicesAreOffered) {
  struct {
    const char* date;
    int device;
    bool ok;
  } cases[] = {
      {"20030410", 62, true}, {"20030410", 63, false}, {"20030411", 63, true}, {"20030422", 60, false},
      {"20030423", 61, true}, {"20030425", 66, false}, {"20030426", 66, true}, {"20050904", 81, false},
      {"20050904", 86, true}, {"20050905", 85, true},  {"", 34, true},         {"", 97, false},
  };
  for (auto c : cases) EXPECT_EQ(ky::firmwareSupports(c.date, c.device), c.ok) << c.date << " " << c.device;
}

TEST(Voltage, LabelAndCodes) {
  EXPECT_EQ(ky::voltageLabel(0), "Vpp=13.2V   Vcc=2.00V");
  EXPECT_EQ(ky::voltageLabel(12), "Vpp=13.2V   Vcc=5.00V");
  EXPECT_EQ(ky::voltageLabel(18), "Vpp=13.2V   Vcc=6.50V");

  BoardChannel ch;
  ProgrammerLink link(ch);
  link.setVoltageIndex(12);
  // Index 12 is sent as 'V' followed by code 194, and the board keeps that code.
  link.sendVoltage();
  EXPECT_EQ(ch.written, (std::vector<uint8_t>{'V', 194}));
  EXPECT_EQ(ch.board.voltageCode(), 194);
  // An index past the top is clamped to 18, the highest labelled setting.
  link.setVoltageIndex(40);
  EXPECT_EQ(link.voltageIndex(), 18);
}

// A link over an in-process board that records the pauses instead of sleeping.
struct LinkFixture : ::testing::Test {
  // ch is declared before link, so it is built first and the link receives a finished channel; the
  // lambdas capture this and touch the recording fields only when called, after construction.
  explicit LinkFixture(ky::BoardConfig config = {}) : ch(config), link(ch, makeEvents()) {
    link.setSleeper([this](std::chrono::milliseconds ms) { pauses.push_back(ms.count()); });
    ch.open();
  }
  ky::LinkEvents makeEvents() {
    ky::LinkEvents e;
    e.error = [this](int line) { errors.push_back(line); };
    e.warning = [this](int line) { warnings.push_back(line); };
    e.askYesAbort = [this](const std::vector<int>& lines) {
      questions.push_back(lines);
      return answerYes;
    };
    // Records whether the last exchange failed and the running error count reported with it.
    e.exchangeResult = [this](bool failed, int count) { lastFailed = failed, lastCount = count; };
    e.onlineChanged = [this](bool on) { online.push_back(on); };
    e.modeShown = [this](char m) { shownMode = m; };
    e.closeProgram = [this] { closed = true; };
    return e;
  }
  // Counts how often a byte value was written over the whole test, answers and commands alike.
  int count(uint8_t byte) const {
    return static_cast<int>(std::count(ch.written.begin(), ch.written.end(), byte));
  }

  BoardChannel ch;
  ProgrammerLink link;
  std::vector<long long> pauses;
  std::vector<int> errors, warnings;
  std::vector<std::vector<int>> questions;
  std::vector<bool> online;
  bool answerYes = false, closed = false, lastFailed = false;
  int lastCount = -1;
  char shownMode = 0;
};

TEST_F(LinkFixture, ExchangeCountsFailuresAndForgetsStaleAnswers) {
  link.sendByte(ky::kSyncByte);
  EXPECT_EQ(link.reply()[0], ky::kSyncAnswer);
  EXPECT_FALSE(lastFailed);
  ch.silent = true;
  // With the board silent, the 0xF5 answered to the first sync is not reused, so the reply
  // differs, the state turns to no answer and the error count reaches 1.
  link.sendByte(ky::kSyncByte);
  EXPECT_NE(link.reply()[0], ky::kSyncAnswer);  // the old 0xF5 is not taken for an answer
  EXPECT_EQ(link.linkState(), ky::kLinkNoAnswer);
  EXPECT_TRUE(lastFailed);
  EXPECT_EQ(lastCount, 1);
  link.sendByte(ky::kSyncByte);
  EXPECT_EQ(link.errorCount(), 2);
  link.clearErrorCount();
  // Clearing the count reports 0 through the same exchangeResult callback.
  EXPECT_EQ(lastCount, 0);
}

TEST_F(LinkFixture, ExchangeDrainsOldBytesAndWritesNothingWhileStopped) {
  ch.inject({1, 2, 3});
  link.sendByte(ky::kSyncByte);
  // The three stray bytes are drained before the exchange, so the first reply byte is the sync
  // answer and not 1.
  EXPECT_EQ(link.reply()[0], ky::kSyncAnswer);

  link.setStopFlag(true);
  link.sendByte(ky::kSyncByte);
  link.setStopFlag(false);
  link.setAbortRequest(true);
  link.sendByte(ky::kSyncByte);
  // Of three sends only the first went out: both the stop flag and a pending abort request
  // suppress writing.
  EXPECT_EQ(count(ky::kSyncByte), 1);
  EXPECT_EQ(link.linkState(), ky::kLinkNoAnswer);
}

TEST_F(LinkFixture, ReadsUseTheByteAndLongTimeOuts) {
  ch.inject({0x42});
  EXPECT_EQ(link.receiveByte(), 0x42);
  EXPECT_EQ(ch.readTimeout, ky::kByteTimeOut);
  link.setLongRead(true);
  // With long reads on, the empty queue yields 0 and marks the link as unanswered; the time-out
  // set on the channel switches to the long one.
  EXPECT_EQ(link.receiveByte(), 0);
  EXPECT_EQ(ch.readTimeout, ky::kLongReadTimeOut);
  EXPECT_EQ(link.linkState(), ky::kLinkNoAnswer);
}

TEST_F(LinkFixture, SyncOnTheSecondTryIsAcceptedWithoutMessage) {
  int syncs = 0;
  ch.tamper = [&](uint8_t written, std::vector<uint8_t>& answer) {
    // Only the first sync answer is dropped, so the second attempt succeeds.
    if (written == ky::kSyncByte && ++syncs == 1) answer.clear();
  };
  EXPECT_TRUE(link.synchronise());
  EXPECT_EQ(count(ky::kSyncByte), 2);
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(link.stopFlag());
}

TEST_F(LinkFixture, SyncGivesUpAfterFiveAttempts) {
  // Every answer is a wrong single byte, so all five attempts fail, error 47 is raised once and
  // the stop flag is set.
  ch.tamper = [](uint8_t, std::vector<uint8_t>& answer) { answer = {0x00}; };
  EXPECT_FALSE(link.synchronise());
  EXPECT_EQ(count(ky::kSyncByte), 5);
  EXPECT_EQ(errors, std::vector<int>{47});
  EXPECT_TRUE(link.stopFlag());
}

TEST_F(LinkFixture, IdentifyReadsDateModeAndAlgorithm) {
  link.setDevice(34);
  link.readFirmwareDate();
  EXPECT_EQ(link.linkState(), ky::kLinkGood);
  // The board's default date and mode are read back and the online event fires once with true.
  EXPECT_EQ(link.firmwareDate(), "20080912");
  EXPECT_EQ(link.mode(), 'S');
  EXPECT_EQ(shownMode, 'S');
  EXPECT_EQ(online, std::vector<bool>{true});
  EXPECT_EQ(ch.board.mode(), 'S');
  // The board already runs the 16F84's algorithm, so no device selection follows.
  EXPECT_EQ(count('D'), 0);

  // Device 0 needs a different algorithm and parallel mode, so exactly one 'D' follows and the
  // board switches to 'P' and device 0.
  link.setDevice(0);  // 16C54, parallel, another algorithm
  link.readFirmwareDate();
  EXPECT_EQ(ch.board.mode(), 'P');
  EXPECT_EQ(link.mode(), 'P');
  EXPECT_EQ(count('D'), 1);
  EXPECT_EQ(ch.board.device(), 0);
}

TEST_F(LinkFixture, ShortIdentifyKeepsThePreviousDate) {
  link.setDevice(34);
  link.readFirmwareDate();
  ASSERT_EQ(link.firmwareDate(), "20080912");
  ch.tamper = [](uint8_t written, std::vector<uint8_t>& answer) {
    if (written == ky::kIdentifyByte) {
      answer = {0x40, 0x44, 0x93, 0x0B};  // one byte short, and another date
    }
  };
  // A four-byte reply is treated as no answer: the earlier date is kept and online turns false.
  link.readFirmwareDate();
  EXPECT_EQ(link.linkState(), ky::kLinkNoAnswer);
  EXPECT_EQ(link.firmwareDate(), "20080912");
  EXPECT_EQ(online.back(), false);
}

TEST_F(LinkFixture, OldFirmwareIsReported) {
  ch.tamper = [](uint8_t written, std::vector<uint8_t>& answer) {
    if (written == ky::kIdentifyByte) answer = {0x40, 0x40, 0x85, 0x0B, 'S'};  // 19950410
  };
  link.setDevice(34);
  link.readFirmwareDate();
  EXPECT_EQ(link.firmwareDate(), "19950410");
  // A date this old raises error 28 while the date itself is still stored.
  EXPECT_EQ(errors, std::vector<int>{28});
}

TEST_F(LinkFixture, BoardVariantAnswersLowerCaseS) {
  ch.tamper = [](uint8_t written, std::vector<uint8_t>& answer) {
    // Only the final mode byte is changed to lower case; the mode is still read as 'S'.
    if (written == ky::kIdentifyByte) answer.back() = 's';
  };
  link.setDevice(34);
  link.readFirmwareDate();
  EXPECT_TRUE(link.boardVariant());
  EXPECT_EQ(link.mode(), 'S');
  ch.tamper = nullptr;
  // Without the hook the next identify clears the variant flag again.
  link.readFirmwareDate();
  EXPECT_FALSE(link.boardVariant());
}

TEST_F(LinkFixture, AbortRequestRunsTheAbortSequenceOnce) {
  link.setDevice(34);
  link.setAbortRequest(true);
  ch.events.clear();
  EXPECT_TRUE(link.pollStep());
  EXPECT_FALSE(link.abortRequest());
  // The abort closes the port, reopens it at 2400, writes ten bytes there, then closes and reopens
  // at 9600; BoardChannel logs a write only when the speed is not 9600.
  std::vector<std::string> expected = {"close", "open 2400"};
  for (int i = 0; i < 10; ++i) expected.push_back("write at 2400");
  expected.insert(expected.end(), {"close", "open 9600"});
  EXPECT_EQ(ch.events, expected);

  ch.events.clear();
  // The request was cleared by the first step, so a second step does nothing on the channel.
  EXPECT_TRUE(link.pollStep());
  EXPECT_TRUE(ch.events.empty());
}

TEST_F(LinkFixture, PollStepSetsUpTheBoard) {
  link.setDevice(65);
  link.setVoltageIndex(4);
  EXPECT_TRUE(link.pollStep());
  // Voltage index 4 reaches the board as code 116.
  EXPECT_EQ(ch.board.voltageCode(), 116);
  // The four "A" parts share algorithm and select parameter; the board takes the first of them.
  EXPECT_EQ(ch.board.device(), 62);
  EXPECT_EQ(ch.board.algorithm(), 13);
  EXPECT_EQ(ch.board.selectParameter(), 4);
  EXPECT_EQ(ch.board.timing(), (std::pair<int, int>{13, 8}));
}

TEST_F(LinkFixture, PollStepGivesUpOnASilentBoard) {
  link.setDevice(34);
  ch.silent = true;
  EXPECT_FALSE(link.pollStep());
  EXPECT_EQ(link.linkState(), ky::kLinkNoAnswer);
  // A silent board costs exactly kSyncAttempts sync bytes, and no 'M' is written after the failed
  // sync.
  EXPECT_EQ(count(ky::kSyncByte), ky::kSyncAttempts);
  EXPECT_EQ(online, std::vector<bool>{false});
  EXPECT_EQ(count('M'), 0);
}

TEST_F(LinkFixture, SearchWithoutDeviceClosesTheProgram) {
  // With no device chosen, the search closes the program without writing a byte.
  link.findProgrammer();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(ch.written.empty());
  EXPECT_FALSE(link.searching());
}

TEST_F(LinkFixture, SearchFindsTheBoard) {
  link.setDevice(34);
  link.findProgrammer();
  EXPECT_FALSE(link.stopFlag());
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(link.firmwareDate(), "20080912");
  EXPECT_FALSE(closed);
}

TEST_F(LinkFixture, SearchOnASilentBoardAsksWhetherToGoOn) {
  link.setDevice(34);
  ch.silent = true;
  answerYes = true;
  link.findProgrammer();
  // The failed sync raises error 47 and then asks question 40; answering yes leaves the stop flag
  // clear.
  EXPECT_EQ(errors, std::vector<int>{47});
  EXPECT_EQ(questions, (std::vector<std::vector<int>>{{40}}));
  EXPECT_FALSE(link.stopFlag());  // "Yes" lets the start-up offer the port dialog

  answerYes = false;
  link.findProgrammer();
  // Answering no to the same question sets the stop flag.
  EXPECT_TRUE(link.stopFlag());
}

TEST_F(LinkFixture, SearchThatLosesTheBoardAfterIdentifyOffersThePortDialog) {
  link.setDevice(34);
  int identifies = 0;
  // Once the board has been identified, every later sync goes unanswered, so the board is lost
  // after identify.
  ch.tamper = [&](uint8_t written, std::vector<uint8_t>& answer) {
    if (written == ky::kIdentifyByte) ++identifies;
    if (identifies > 0 && written == ky::kSyncByte) answer.clear();
  };
  link.findProgrammer();
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0], (std::vector<int>{47, 79}));
  EXPECT_EQ(questions[1], std::vector<int>{40});
  EXPECT_TRUE(closed);
  EXPECT_TRUE(link.stopFlag());
}

// 'D' carries the select parameter, and 'I' follows, only for firmware later than 19980101.
struct SelectCase {
  // date is the board's firmware date and select says whether the select parameter and 'I' must
  // follow 'D'.
  const char* date;
  bool select;
};

class SelectByDate : public ::testing::TestWithParam<SelectCase> {};

TEST_P(SelectByDate, SendsTheSelectParameterOnlyToNewerFirmware) {
  ky::BoardConfig config;
  ASSERT_TRUE(ky::encodeFirmwareDate(GetParam().date, config.dateA, config.dateB));
  // The board starts on device 0, so choosing 34 forces a 'D' to be sent.
  config.device = 0;
  BoardChannel ch(config);
  ch.open();
  ProgrammerLink link(ch);
  std::vector<long long> pauses;
  link.setSleeper([&](std::chrono::milliseconds ms) { pauses.push_back(ms.count()); });
  link.setDevice(34);
  link.readFirmwareDate();
  ASSERT_EQ(link.firmwareDate(), GetParam().date);
  auto d = std::find(ch.written.begin(), ch.written.end(), 'D');
  ASSERT_NE(d, ch.written.end());
  std::vector<uint8_t> tail(d, ch.written.end());
  if (GetParam().select) {
    // Newer firmware gets 'D' with two bytes and then 'I' with two more, each step followed by a 2
    // ms pause; older firmware gets 'D' with one byte and two pauses.
    EXPECT_EQ(tail, (std::vector<uint8_t>{'D', 11, 16, 'I', 13, 8}));
    EXPECT_EQ(pauses, (std::vector<long long>{2, 2, 2}));
  } else {
    EXPECT_EQ(tail, (std::vector<uint8_t>{'D', 11}));
    EXPECT_EQ(pauses, (std::vector<long long>{2, 2}));
  }
  // Either way the board ends up on algorithm 11.
  EXPECT_EQ(ch.board.algorithm(), 11);
  EXPECT_EQ(link.linkState(), ky::kLinkGood);  // the board expected exactly what was sent
}

INSTANTIATE_TEST_SUITE_P(Dates, SelectByDate,
                         ::testing::Values(SelectCase{"19971231", false}, SelectCase{"19980101", false},
                                           SelectCase{"19980102", true}, SelectCase{"20080912", true}));

TEST_F(LinkFixture, SpeedModesSetTheTimingBytes) {
  // Before any speed mode is set the delay is 13.
  EXPECT_EQ(link.timing().delay, 13);
  struct {
    int mode, delay, count;
  } cases[] = {{0, 15, 10}, {1, 25, 15}, {2, 6, 6}};
  for (auto c : cases) {
    link.setSpeedMode(c.mode);
    EXPECT_EQ(link.timing().delay, c.delay);
    EXPECT_EQ(link.timing().count, c.count);
  }
}

TEST_F(LinkFixture, DeviceRefusedByOldFirmwareWarns) {
  ch.tamper = [](uint8_t written, std::vector<uint8_t>& answer) {
    if (written == ky::kIdentifyByte) answer = {0x40, 0x44, 0x93, 0x0B, 'S'};  // 20030411
  };
  link.setDevice(34);
  link.readFirmwareDate();
  // With firmware from 20030411, device 63 is accepted, while 66 is refused and warning 66 is
  // raised.
  EXPECT_TRUE(link.acceptDevice(63));
  EXPECT_FALSE(link.acceptDevice(66));
  EXPECT_EQ(warnings, std::vector<int>{66});
}

}  // namespace
