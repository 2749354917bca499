// The serial component, and the link against ky-board over a pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "common/devicetable.h"
#include "common/objfile.h"
#include "common/process.h"
#include "programmer/board/ptyboard.h"
#include "programmer/link.h"
#include "programmer/serial/serial.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Polls `done` until it holds or `limit` has passed; the answer is whether it held.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 3s) {
  // The deadline is fixed once, and `done` is checked before the clock, so a condition that
  // already holds returns true even when `limit` is zero. A wait can run past `limit` by up to one
  // 5 ms sleep plus one call of `done`.
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// duration_cast truncates toward zero, so 199.9 ms counts as 199. The lower bounds in the tests
// below leave room for this.
long long msSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(SerialSettings, StringRoundTripsAndIsChecked) {
  ky::SerialSettings s;
  s.port = 3;
  s.baudrate = ky::br_002400;
  s.parity = ky::TParityBit::even;
  s.stopBits = ky::sb_2;
  s.handshakeXOnXOff = true;
  s.recTimeOut = 5000;
  s.xOffLimit = 1000;
  std::string text = ky::settingsToString(s);
  ASSERT_EQ(text.size(), 91u);
  EXPECT_EQ(text.substr(0, 9), "RRS000306");
  ky::SerialSettings back = ky::settingsFromString(text);
  EXPECT_TRUE(back.valid);
  EXPECT_EQ(back.port, 3);
  EXPECT_EQ(back.baudrate, ky::br_002400);
  EXPECT_EQ(back.parity, ky::TParityBit::even);
  EXPECT_EQ(back.stopBits, ky::sb_2);
  EXPECT_TRUE(back.handshakeXOnXOff);
  EXPECT_EQ(back.recTimeOut, 5000);
  EXPECT_EQ(back.xOffLimit, 1000);

  std::string wrongCheck = text;
  // A '0' becomes '1' and anything else becomes '0', so the last character always differs from the
  // original.
  wrongCheck[90] = wrongCheck[90] == '0' ? '1' : '0';
  std::string wrongRate = text;
  wrongRate.replace(7, 2, "20");
  // The strings to reject are: a changed last character, a changed field, a 4-character stub, an
  // empty string, the wrong first four characters, and the text one character short. Each must
  // parse as invalid.
  for (const std::string& bad : {wrongCheck, wrongRate, std::string("RRS0"), std::string(),
                                 "XXS0" + text.substr(4), text.substr(0, 90)})
    EXPECT_FALSE(ky::settingsFromString(bad).valid) << bad;
}

TEST(SerialSettings, PropertyRules) {
  ky::TSerial port;
  port.setBufSizeRec(1000);
  EXPECT_EQ(port.XOffLimit(), 1000);
  EXPECT_LT(port.XOnLimit(), port.XOffLimit());
  // The assertions before and after this call require XOnLimit to stay below XOffLimit, even when
  // 5000 is asked for with a 1000-byte limit.
  port.setXOnLimit(5000);
  EXPECT_LT(port.XOnLimit(), port.XOffLimit());
  // A transmit buffer request of 3 reads back as 16.
  port.setBufSizeTrm(3);
  EXPECT_EQ(port.BufSizeTrm(), 16);
  port.setRecTimeOut(-5);
  EXPECT_EQ(port.RecTimeOut(), 0);
  port.setParityBit(ky::TParityBit::odd);
  EXPECT_TRUE(port.parityCheck());
  port.setParityBit(ky::TParityBit::none);
  EXPECT_FALSE(port.parityCheck());
  EXPECT_EQ(ky::baudrateValue(ky::br_009600), 9600);
  EXPECT_EQ(ky::baudrateValue(ky::br_921600), 921600);

  ky::SerialSettings invalid;
  invalid.valid = false;
  invalid.bufSizeRec = 99;
  port.setSettings(invalid);
  EXPECT_EQ(port.BufSizeRec(), 1000);
}

TEST(SerialPorts, ListHoldsAddedPathsAndOpeningNeedsAPort) {
  ky::TSerial port;
  port.setCOMPort(0);
  EXPECT_FALSE(port.setActive(true));
  // Adding a path that is already listed hands back its existing number instead of making a second
  // entry.
  int n = port.addPort("/nonexistent/ttyX");
  EXPECT_EQ(port.addPort("/nonexistent/ttyX"), n);
  EXPECT_EQ(port.portName(n), "/nonexistent/ttyX");
  EXPECT_TRUE(port.portExists(n));
  EXPECT_FALSE(port.portExists(n + 1));
  port.setCOMPort(n);
  EXPECT_FALSE(port.setActive(true));
  // An added path survives a refresh, even though the path does not exist.
  port.refreshPorts();
  EXPECT_EQ(port.portNumber("/nonexistent/ttyX"), n);
  for (const std::string& p : port.Ports())
    EXPECT_TRUE(p.rfind("/dev/tty", 0) == 0 || p == "/nonexistent/ttyX") << p;
}

// A board served on its own thread and a TSerial on the other end of its terminal.
struct PtyFixture : ::testing::Test {
  // The board is opened and serving before the port is attached to its path and activated. A
  // failed ASSERT here only leaves this helper.
  void startBoard(ky::FaultPlan faults = {}, ky::BoardConfig config = {}) {
    board = std::make_unique<ky::PtyBoard>(config, faults);
    ASSERT_TRUE(board->open());
    board->start();
    port.setCOMPort(port.addPort(board->path()));
    port.setRecTimeOut(300);
    ASSERT_TRUE(port.setActive(true));
    link.setDevice(34);
  }
  // The port is closed before the board stops. `board` is null when a test never called
  // startBoard.
  void TearDown() override {
    port.setActive(false);
    if (board) board->stop();
  }
  ky::TSerial port;
  std::unique_ptr<ky::PtyBoard> board;
  // `link` is declared after `port`, which it is built on, so it is destroyed first.
  ky::ProgrammerLink link{port};
};

TEST_F(PtyFixture, PortIsExclusiveAndReopens) {
  startBoard();
  ky::TSerial second;
  second.setCOMPort(second.addPort(board->path()));
  // A second TSerial is refused on a terminal that is already open.
  EXPECT_FALSE(second.setActive(true));
  EXPECT_FALSE(port.setActive(true));  // already open
  port.setActive(false);
  EXPECT_TRUE(port.setActive(true));
}

TEST_F(PtyFixture, LinkIdentifiesAndSelectsOverTheTerminal) {
  startBoard();
  link.setDevice(59);
  link.findProgrammer();
  EXPECT_FALSE(link.stopFlag());
  EXPECT_EQ(link.firmwareDate(), "20080912");
  EXPECT_TRUE(link.online());
  EXPECT_TRUE(link.pollStep());
  board->withBoard([](ky::VirtualBoard& b) {
    // The 16F84 in the socket takes the 16F628's algorithm and select parameter as its own.
    EXPECT_EQ(b.device(), 34);
    EXPECT_EQ(b.algorithm(), 11);
    EXPECT_EQ(b.voltageCode(), 194);
  });
  EXPECT_EQ(link.errorCount(), 0);
}

TEST_F(PtyFixture, SilentBoardGivesABoundedWaitAndLinkStateOne) {
  ky::FaultPlan faults;
  faults.silentAfter = 2;  // answers the first sync and 'M', then nothing
  startBoard(faults);
  // The board answers this first sync, which puts the link in kLinkGood before the board goes
  // silent.
  link.sendByte(ky::kSyncByte);
  ASSERT_EQ(link.linkState(), ky::kLinkGood);
  auto start = Clock::now();
  link.readFirmwareDate();
  EXPECT_EQ(link.linkState(), ky::kLinkNoAnswer);
  EXPECT_FALSE(link.online());
  EXPECT_TRUE(link.firmwareDate().empty());
  EXPECT_FALSE(link.pollStep());
  // readFirmwareDate: one missed echo; the poll: five missed syncs, 300 ms each.
  EXPECT_LT(msSince(start), 6 * 300 + 1500);
  // At least six errors: the one missed echo plus the five missed syncs.
  EXPECT_GE(link.errorCount(), 6);
}

TEST_F(PtyFixture, ReadTimeOutIsKeptWhenNothingComes) {
  startBoard();
  uint8_t byte;
  port.setRecTimeOut(200);
  auto start = Clock::now();
  EXPECT_EQ(port.read(&byte, 1), 0);
  long long took = msSince(start);
  // The lower bound is 190 rather than 200 to allow for truncation in msSince and for clock slack.
  EXPECT_GE(took, 190);
  EXPECT_LT(took, 1000);
}

TEST_F(PtyFixture, FaultsReachThePc) {
  struct Case {
    ky::FaultPlan faults;
    bool synced;
    long long minimumMs;
  };
  ky::FaultPlan drop, corrupt, delay, dropSecond;
  drop.dropEvery = 1;
  corrupt.corruptEvery = 1;
  delay.delay = 150ms;
  dropSecond.dropEvery = 2;
  // Dropping or corrupting every byte makes synchronise fail. A 150 ms delay still syncs, but
  // takes at least 140 ms. Dropping every second byte still syncs.
  for (const Case& c :
       {Case{drop, false, 0}, Case{corrupt, false, 0}, Case{delay, true, 140}, Case{dropSecond, true, 0}}) {
    // TearDown stops the previous case's board. On the first pass `board` is still null.
    TearDown();
    port.setActive(false);
    startBoard(c.faults);
    // Each case uses a new link, so link state and error counts do not carry over from earlier
    // cases.
    ky::ProgrammerLink fresh(port);
    auto start = Clock::now();
    EXPECT_EQ(fresh.synchronise(), c.synced);
    EXPECT_GE(msSince(start), c.minimumMs);
  }
}

TEST_F(PtyFixture, PacedAnswerTakesTheLineTime) {
  ky::FaultPlan faults;
  faults.pace = true;
  startBoard(faults);
  for (uint8_t b : {uint8_t('r'), uint8_t(1), uint8_t(64)}) link.sendByte(b);
  std::vector<uint8_t> data(128);
  auto start = Clock::now();
  EXPECT_EQ(link.readBytes(data.data(), 128), 128);
  // 128 bytes of 10 bits at 9600 baud: 133 ms.
  EXPECT_GE(msSince(start), 110);
}

TEST_F(PtyFixture, AbortStopsALongAnswer) {
  ky::FaultPlan faults;
  faults.pace = true;
  startBoard(faults);
  link.sendByte('L');
  // 8193 / 256 + 1 = 33 and 8193 % 256 = 1, so the bytes sent after 'L' are 33 and 1.
  link.sendByte(static_cast<uint8_t>(8193 / 256 + 1));
  link.sendByte(static_cast<uint8_t>(8193 % 256));          // 16 seconds of words at 9600 baud
  // Waiting for queued bytes makes the abort land in the middle of the answer.
  ASSERT_TRUE(waitFor([&] { return link.queued() > 0; }));  // the answer is under way
  link.abortOperation();
  // The board has stopped when nothing more arrives in far longer than a paced byte takes (1 ms).
  int last = -1;
  // Each probe sleeps 30 ms and compares the queued count with the previous probe's count. Because
  // `last` starts at -1, at least two probes (about 60 ms) are needed before the wait can succeed.
  ASSERT_TRUE(waitFor([&] {
    std::this_thread::sleep_for(30ms);
    const int now = link.queued();
    const bool still = now == last;
    last = now;
    return still;
  }));
  // Leftover answer bytes are dropped and the state reset, so the sync that follows starts clean.
  // The port must also be back at 9600 baud.
  link.dropQueued();
  link.setLinkState(ky::kLinkGood);
  EXPECT_TRUE(link.synchronise());
  EXPECT_EQ(port.Baudrate(), ky::br_009600);
}

TEST(KyBoardProgram, ServesATerminalAndDumpsTheDeviceOnExit) {
  char tmpl[] = "/tmp/kyboardprogXXXXXX";
  // mkdtemp fills in the XXXXXX of tmpl in place, giving a directory for the link and the dump.
  fs::path dir = mkdtemp(tmpl);
  const std::string linkPath = (dir / "tty").string(), dump = (dir / "out.hex").string();
  ky::Started board =
      ky::startProcess(std::string(KY_BOARD_PATH),
                       {"--device", "16F628", "--date", "20030411", "--link", linkPath, "--dump", dump});
  ASSERT_TRUE(board.ok());
  // The board process creates the link path itself, so the port is only opened once that path
  // appears.
  ASSERT_TRUE(waitFor([&] { return fs::exists(linkPath); }));

  ky::TSerial port;
  port.setCOMPort(port.addPort(linkPath));
  ASSERT_TRUE(port.setActive(true));
  ky::ProgrammerLink link(port);
  EXPECT_EQ(port.RecTimeOut(), 5000);  // the link never leaves the port without a time-out
  port.setRecTimeOut(500);
  link.setDevice(59);
  link.readFirmwareDate();
  EXPECT_EQ(link.firmwareDate(), "20030411");
  // 0x3F and 0x62 reappear in the dump as the configuration word 0x3F62: high byte first, then low
  // byte.
  for (uint8_t b : {uint8_t('F'), uint8_t(0x3F), uint8_t(0x62)}) link.sendByte(b);
  std::vector<uint8_t> readBack(16);
  EXPECT_EQ(link.readBytes(readBack.data(), 16), 16);
  port.setActive(false);

  // The dump is read only after the process is terminated, because the board writes it on exit.
  // The link path is expected to be gone by then.
  ky::terminateProcess(board.pid);
  ky::MemoryImage image;
  ASSERT_TRUE(ky::readObjFile(dump, image));
  EXPECT_EQ(image.device, 59);
  EXPECT_EQ(image.code[ky::kConfigAddress], 0x3F62);
  EXPECT_FALSE(fs::exists(linkPath));
  fs::remove_all(dir);
}

}  // namespace
