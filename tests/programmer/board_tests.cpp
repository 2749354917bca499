// The board's answers decoded the way the programmer's operations decode them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "boardchannel.h"
#include "common/devicetable.h"
#include "programmer/link.h"

using kytest::BoardChannel;

namespace {

// The PC side of one board: commands with echoed parameters, and reads of the data that follows.
struct Pc {
  // ch is declared before link, so it is built first and link can take it; the sleeper that does
  // nothing turns the link's pauses into no-ops.
  explicit Pc(int device) : ch(config(device)), link(ch) {
    link.setSleeper([](std::chrono::milliseconds) {});
    ch.open();
    link.setDevice(device);
    link.readFirmwareDate();
  }
  static ky::BoardConfig config(int device) {
    ky::BoardConfig c;
    c.device = device;
    return c;
  }
  void command(uint8_t c, std::vector<uint8_t> params = {}) {
    link.sendByte(c);
    for (uint8_t p : params) link.sendByte(p);
  }
  // A count in the +1 form: (n div 256) + 1, n mod 256.
  static std::vector<uint8_t> plusOne(int n) {
    // For 300: 300 / 256 + 1 = 2 and 300 % 256 = 44, sent as 2, 44; 0 gives 1, 0.
    return {static_cast<uint8_t>(n / 256 + 1), static_cast<uint8_t>(n % 256)};
  }
  std::vector<uint8_t> read(int n) {
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    // readBytes returns how many bytes arrived; the vector shrinks to that, so callers catch a
    // short answer through its size.
    bytes.resize(static_cast<size_t>(link.readBytes(bytes.data(), n)));
    return bytes;
  }
  void sendWords(const std::vector<uint16_t>& words, bool parallel) {
    for (uint16_t w : words) {
      // Parallel parts take the word as w >> 4 then its low nibble, 0A05h as A0h, 05h; serial ones
      // take the high then the low byte, 0Ah, 05h.
      link.sendByte(static_cast<uint8_t>(parallel ? w >> 4 : w >> 8));
      link.sendByte(static_cast<uint8_t>(parallel ? w & 0x0F : w & 0xFF));
    }
  }
  ky::VirtualBoard& board() { return ch.board; }

  BoardChannel ch;
  ky::ProgrammerLink link;
};

TEST(BoardRead, FourteenBitPartsSendWordsThenTheConfigurationArea) {
  Pc pc(34);
  pc.board().setWord(0, 0x2805);
  pc.board().setWord(1023, 0x0123);
  pc.board().setConfig(0x3FF1);
  for (int k = 0; k < 4; ++k)
    pc.board().setWord(pc.board().idAddress(k), static_cast<uint16_t>(0x3FF0 | (k + 1)));
  const int n = ky::readCount(34);
  pc.command('L', Pc::plusOne(n));
  // 2n word bytes, then a 16-byte configuration area with the configuration word in its last two
  // bytes.
  std::vector<uint8_t> b = pc.read(2 * n + 16);
  ASSERT_EQ(b.size(), static_cast<size_t>(2 * n + 16));
  auto word = [&](int j) { return (b[2 * j] << 8) + b[2 * j + 1]; };
  EXPECT_EQ(word(0), 0x2805);
  EXPECT_EQ(word(1), 0x3FFF);
  EXPECT_EQ(word(1023), 0x0123);
  EXPECT_EQ((b[2 * n + 14] << 8) + b[2 * n + 15], 0x3FF1);
  const int p = 2 * n + 1;
  // The ids sit from byte 2n+1 with their nibble in every other byte: 1 and 2 make 12h, 3 and 4
  // make 34h.
  EXPECT_EQ((b[p] & 0xF) * 16 + (b[p + 2] & 0xF), 0x12);
  EXPECT_EQ((b[p + 4] & 0xF) * 16 + (b[p + 6] & 0xF), 0x34);
  EXPECT_EQ(pc.ch.inQueue(), 0);
}

struct TwelveBitCase {
  int device;
  // shift joins a word's two bytes: 4 for nibble pairs, 8 for whole bytes; idBack is the distance
  // from the answer's end to the first id.
  int shift;
  int idBack;
};

class BoardReadTwelveBit : public ::testing::TestWithParam<TwelveBitCase> {};

TEST_P(BoardReadTwelveBit, ConfigurationFirstThenWordsAndIds) {
  const TwelveBitCase c = GetParam();
  Pc pc(c.device);
  const int words = ky::codeWords(c.device);
  pc.board().setConfig(0x0FEA);
  pc.board().setWord(0, 0x0A05);
  pc.board().setWord(words - 2, 0x0C55);
  for (int k = 0; k < 4; ++k)
    pc.board().setWord(pc.board().idAddress(k), static_cast<uint16_t>(0xFF0 | (k + 5)));
  // The count asks six words beyond readCount; the answer opens with the configuration word in
  // bytes 0 and 1, and the words follow from byte 2.
  const int n = ky::readCount(c.device) + 6;
  pc.command('L', Pc::plusOne(n));
  std::vector<uint8_t> b = pc.read(2 * n);
  ASSERT_EQ(b.size(), static_cast<size_t>(2 * n));
  auto word = [&](int j) { return ((b[2 + 2 * j] << c.shift) + b[3 + 2 * j]) & 0x0FFF; };
  EXPECT_EQ(((b[0] << c.shift) + b[1]) & 0x0FFF, 0x0FEA);
  EXPECT_EQ(word(0), 0x0A05);
  EXPECT_EQ(word(words - 2), 0x0C55);
  EXPECT_EQ(word(1), 0x0FFF);
  const int p = 2 * n - c.idBack;
  // Ids with 5 to 8 in their low nibbles pair up as 56h and 78h, two bytes apart as in the 14-bit
  // layout.
  EXPECT_EQ((b[p] & 0xF) * 16 + (b[p + 2] & 0xF), 0x56);
  EXPECT_EQ((b[p + 4] & 0xF) * 16 + (b[p + 6] & 0xF), 0x78);
}

INSTANTIATE_TEST_SUITE_P(Parts, BoardReadTwelveBit,
                         ::testing::Values(TwelveBitCase{0, 4, 7},      // 16C54, nibble pairs
                                           TwelveBitCase{3, 4, 7},      // 16C57
                                           TwelveBitCase{20, 8, 11},    // 12C508
                                           TwelveBitCase{82, 8, 11},    // 12F509
                                           TwelveBitCase{84, 8, 11}));  // 16F57

TEST(BoardRead, BlankSerialTwelveBitPartPassesTheReadBlankCheck) {
  Pc pc(81);
  pc.command('e');
  const int n = ky::readCount(81) + 6;
  pc.command('L', Pc::plusOne(n));
  std::vector<uint8_t> b = pc.read(2 * n);
  const int count = ky::blankCheckCount(81);
  ASSERT_GT(static_cast<int>(b.size()), count);
  // After 'e', bytes 0 to count alternate: even ones must have the bits of CFh set, bits 4 and 5
  // not checked, and odd ones are FFh.
  for (int i = 0; i <= count; ++i) {
    if (i % 2 == 0) EXPECT_EQ(b[i] & 0xCF, 0xCF) << i;
    else EXPECT_EQ(b[i], 0xFF) << i;
  }
}

TEST(BoardRead, ProtectedPartGivesScrambledWords) {
  Pc pc(13);  // 16C64
  pc.board().setWord(5, 0x1234);
  pc.board().setConfig(0x3FEF);  // bit 4 clear: protected
  const int n = ky::readCount(13);
  pc.command('L', Pc::plusOne(n));
  std::vector<uint8_t> b = pc.read(2 * n + 16);
  const int w = 0x1234;
  // Word 5 sits at bytes 10 and 11; 1234h gives 24h ^ 34h = 10h, then ^ 7Fh = 6Fh.
  EXPECT_EQ((b[10] << 8) + b[11], (((w >> 7) & 0x7F) ^ (w & 0x7F)) ^ 0x7F);
}

TEST(BoardProgram, BlockWritesAreCountedInBlocks) {
  Pc pc(65);
  ASSERT_EQ(pc.board().algorithm(), 13);
  // 512 words round up to 2048, announced as 256 blocks of 8: 1, 0.
  pc.command('S', {1, 0});
  std::vector<uint16_t> words(2048, 0x3FFF);
  words[0] = 0x3001;
  words[511] = 0x0064;
  pc.sendWords(words, false);
  // Four more words for the configuration area; the fourth is read back at 2003h.
  pc.sendWords({0x3FF1, 0x3FF2, 0x3FF3, 0x3FF4}, false);
  EXPECT_EQ(pc.board().word(0), 0x3001);
  EXPECT_EQ(pc.board().word(511), 0x0064);
  EXPECT_EQ(pc.board().word(0x2003), 0x3FF4);
  EXPECT_EQ(pc.link.linkState(), ky::kLinkGood);
  pc.link.sendByte(ky::kSyncByte);  // the board is back at the command level
  EXPECT_EQ(pc.link.reply()[0], ky::kSyncAnswer);
}

TEST(BoardProgram, SerialTwelveBitStreamKeepsCalibrationAndIds) {
  Pc pc(81);  // 12F508: 512 words, calibration word at 511
  pc.command('e');
  const int count = ky::programCount(81);
  // programCount goes out as a plain high and low byte, not in the +1 form.
  pc.command('S', {static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count & 0xFF)});
  std::vector<uint16_t> stream{0xFFFF};  // configuration slot left alone
  for (int i = 0; i < 511; ++i) stream.push_back(i == 0 ? 0x0A12 : 0x0FFF);
  stream.push_back(0x0C22);  // the calibration value
  for (int k = 0; k < 4; ++k) stream.push_back(static_cast<uint16_t>(0xFF00 | 0xF0 | (k + 1)));
  for (int k = 0; k < 3; ++k) stream.push_back(0xFFFF);
  // The stream holds 1 configuration slot, 511 words, the calibration word, 4 ids with FFh high
  // bytes and 3 fillers: 520 words.
  pc.sendWords(stream, false);
  EXPECT_EQ(pc.board().word(0), 0x0A12);
  EXPECT_EQ(pc.board().word(511), 0x0C22);
  EXPECT_EQ(pc.board().word(pc.board().idAddress(3)) & 0xF, 4);
  EXPECT_EQ(pc.board().config() & 0x0FFF, 0x0FFF);
  pc.link.sendByte(ky::kSyncByte);
  EXPECT_EQ(pc.link.reply()[0], ky::kSyncAnswer);
}

TEST(BoardProgram, SerialTwelveBitConfigurationThroughS) {
  Pc pc(74);  // 10F202
  pc.command('e');
  // 1, 1 is the +1 form of one word: the configuration word 0FEBh, followed by four FFFFh words.
  pc.command('S', {1, 1});
  pc.sendWords({0x0FEB, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, false);
  // Whatever the board queued after the write is dropped, so the next read starts with the 'L'
  // answer.
  pc.link.dropQueued();
  pc.command('L', {1, 3});
  std::vector<uint8_t> b = pc.read(16);
  ASSERT_EQ(b.size(), 16u);
  // The configuration comes at byte 1 or, after a leading FFh, at byte 2; its low five bits must
  // be 0FEBh & 1Fh = 0Bh.
  int readBack = b[0] == 0xFF ? b[2] : b[1];
  EXPECT_EQ(readBack & 0x1F, 0x0B);
}

TEST(BoardConfiguration, ReadBackLayouts) {
  Pc serial(34);
  serial.command('F', {0x3F, 0xF1});
  std::vector<uint8_t> b = serial.read(16);
  ASSERT_EQ(b.size(), 16u);
  EXPECT_EQ(b[14], 0x3F);
  EXPECT_EQ(b[15], 0xF1);

  Pc parallel(0);
  parallel.command('F', {0x0F, 0xFB});
  b = parallel.read(2);
  ASSERT_EQ(b.size(), 2u);
  // Parallel parts answer with two bytes joined as a nibble pair; 0FFBh & 1Fh = 1Bh.
  EXPECT_EQ(((b[0] << 4) + (b[1] & 0x0F)) & 0x1F, 0x1B);
  EXPECT_EQ(parallel.ch.inQueue(), 0);
}

TEST(BoardBlankCheck, ReportsTheFirstUsedAddress) {
  struct Case {
    int device;
    int used;
  };
  for (Case c : {Case{34, -1}, Case{34, 300}, Case{34, 0}, Case{61, -1}, Case{61, 1000}, Case{0, 17}}) {
    Pc pc(c.device);
    if (c.used >= 0) pc.board().setWord(c.used, 0x0000);
    const int b = ky::blankCheckCount(c.device);
    // The blank check is asked for b - 2 in the +1 form and answers four bytes, the position in
    // bytes 2 and 3.
    pc.command('B', Pc::plusOne(b - 2));
    std::vector<uint8_t> r = pc.read(4);
    ASSERT_EQ(r.size(), 4u);
    int f = ky::isParallelGroup(c.device) ? r[2] : r[2] & 0x3F, d = r[3];
    if (c.used < 0) {
      EXPECT_EQ(f + d, 0) << c.device;  // the 12F675's calibration word does not count
    } else {
      EXPECT_NE(f + d, 0);
      // f:d counts down from b - 4, so the first used word is b - 4 - (f * 256 + d); word 0 used
      // gives f:d = b - 4.
      EXPECT_EQ(b - (f * 256 + d) - 4, c.used) << c.device;
    }
  }
}

TEST(BoardBlankCheck, SizeNamedByTheCountPicksAmongLookAlikes) {
  Pc pc(34);  // a 16F84 in the socket, the PC works with a 16F628
  pc.link.setDevice(59);
  pc.link.sendDevice();
  EXPECT_EQ(pc.board().device(), 34);  // same algorithm and select parameter
  pc.command('B', Pc::plusOne(ky::blankCheckCount(59) - 2));
  EXPECT_EQ(pc.read(4).size(), 4u);
  EXPECT_EQ(pc.board().device(), 59);
  pc.command('B', Pc::plusOne(ky::blankCheckCount(0) - 2));  // no look-alike of that size
  pc.read(4);
  EXPECT_EQ(pc.board().device(), 59);
}

TEST(BoardBlankCheck, OneTimeProgrammablePartsSayWhatTheyAre) {
  ky::BoardConfig config;
  config.device = 0;
  config.otpStatus = 0xFD;
  BoardChannel ch(config);
  ky::ProgrammerLink link(ch);
  ch.open();
  for (uint8_t byte : {uint8_t('B'), uint8_t(3), uint8_t(3)}) link.sendByte(byte);
  std::vector<uint8_t> r(4);
  ASSERT_EQ(link.readBytes(r.data(), 4), 4);
  EXPECT_EQ(r, (std::vector<uint8_t>{0xFD, 0xFF, 0x00, 0x00}));
}

TEST(BoardErase, ElectricallyErasablePartsOnly) {
  struct Case {
    int device;
    char command;
    bool erased;
  };
  // Device 0 takes 'E' but keeps its word and EEPROM byte; lastErase records the command either
  // way.
  for (Case c : {Case{34, 'E', true}, Case{61, 'e', true}, Case{65, 'C', true}, Case{0, 'E', false}}) {
    Pc pc(c.device);
    pc.board().setWord(3, 0x0000);
    pc.board().setEeprom(2, 0x55);
    pc.board().setConfig(0x0000);
    pc.command(static_cast<uint8_t>(c.command));
    EXPECT_EQ(pc.board().lastErase(), c.command);
    EXPECT_EQ(pc.board().word(3) == 0x0000, !c.erased) << c.device;
    EXPECT_EQ(pc.board().eeprom(2) == 0x55, !c.erased) << c.device;
    if (c.device == 61) {
      EXPECT_EQ(pc.board().word(1023) & 0x3FFF, 0x3FFF);  // the calibration word is gone too
    }
  }
}

TEST(BoardEeprom, ProgramThenReadBack) {
  Pc pc(58);  // 16F627: 128 bytes
  // 1, 128 announces 128 bytes; each goes as two bytes, 00h then the value.
  pc.command('p', {1, 128});
  for (int i = 0; i < 128; ++i) {
    pc.link.sendByte(0x00);
    pc.link.sendByte(static_cast<uint8_t>(i * 3));
  }
  EXPECT_EQ(pc.board().eeprom(127), static_cast<uint8_t>(127 * 3));
  pc.command('r');
  EXPECT_EQ(pc.link.reply()[0], 'r');
  // After the 'r' echo, the count goes as a byte of 1 and a parameter of 128; each value comes
  // back in the odd byte of its pair.
  pc.command(1, {128});
  std::vector<uint8_t> b = pc.read(256);
  ASSERT_EQ(b.size(), 256u);
  for (int i = 0; i < 128; ++i) EXPECT_EQ(b[2 * i + 1], static_cast<uint8_t>(i * 3)) << i;
}

TEST(BoardEeprom, AllTwoHundredFiftySixBytesAsZeroCount) {
  Pc pc(65);
  pc.board().setEeprom(255, 0x77);
  // 1, 0 is a zero count, taken as all 256 bytes: 512 bytes come back, byte 255's value last.
  pc.command('r', {1, 0});
  std::vector<uint8_t> b = pc.read(512);
  ASSERT_EQ(b.size(), 512u);
  EXPECT_EQ(b[511], 0x77);
}

TEST(BoardAbort, BytesAtTheSlowRateResetTheCommand) {
  ky::VirtualBoard board;
  board.receive('L');
  board.receive(0x21);  // one of two count bytes
  // A byte at rate 2400 in the middle of 'L' gets no answer and raises the abort flag.
  EXPECT_TRUE(board.receive(0x00, 2400).empty());
  // takeAbort reads and clears the flag; after it the board answers the sync byte at the command
  // level.
  EXPECT_TRUE(board.takeAbort());
  EXPECT_FALSE(board.takeAbort());
  EXPECT_EQ(board.receive(ky::kSyncByte), std::vector<uint8_t>{ky::kSyncAnswer});
}

TEST(BoardFiles, DumpAndLoadKeepTheDevice) {
  char tmpl[] = "/tmp/kyboardXXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  ky::BoardConfig config;
  config.device = 61;  // 12F675
  config.calibrationWord = 0x3470;
  ky::VirtualBoard first(config);
  EXPECT_EQ(first.word(1023), 0x3470);
  first.setWord(0, 0x2805);
  first.setConfig(0x31C4);
  first.setEeprom(5, 0xA5);
  for (int k = 0; k < 4; ++k) first.setWord(first.idAddress(k), static_cast<uint16_t>(0x3FF0 | (9 - k)));
  // The dump carries the device, so a default board loading it becomes a 12F675 with the same
  // words, calibration, configuration, EEPROM and ids.
  ASSERT_TRUE(first.dumpHex((dir / "dev.hex").string()));

  ky::VirtualBoard second;
  ASSERT_TRUE(second.loadHex((dir / "dev.hex").string()));
  EXPECT_EQ(second.device(), 61);
  EXPECT_EQ(second.word(0), 0x2805);
  EXPECT_EQ(second.word(1023), 0x3470);
  EXPECT_EQ(second.config(), 0x31C4);
  EXPECT_EQ(second.eeprom(5), 0xA5);
  EXPECT_EQ(second.word(second.idAddress(0)) & 0xF, 9);
  EXPECT_EQ(second.word(second.idAddress(3)) & 0xF, 6);
  EXPECT_FALSE(second.loadHex((dir / "none.hex").string()));
  std::filesystem::remove_all(dir);
}

}  // namespace
