// Operations against the in-process board: what reaches the device and what the user is told.
#include <gtest/gtest.h>

#include <algorithm>

#include "boardchannel.h"
#include "programmer/configword.h"
#include "programmer/devicetable.h"
#include "programmer/objfile.h"
#include "programmer/operations.h"

using kytest::BoardChannel;
using ky::MessageKind;
using ky::MessagePart;

namespace {

// One message the operations reported through the message callback, kept whole so a test can match
// its kind and every part.
struct Shown {
  MessageKind kind;
  std::vector<MessagePart> parts;
};

// The member order matters: ch, link, image and ops are built in that order, so link gets a built
// channel and ops gets a built link and image; reordering the members would hand unbuilt objects
// to the constructors.
struct Bench {
  explicit Bench(int device, ky::BoardConfig config = {}) : ch(withDevice(config, device)), link(ch), ops(link, image, events()) {
    // The link's waits go through this lambda, which returns at once, so the tests do not pause.
    link.setSleeper([](std::chrono::milliseconds) {});
    ch.open();
    link.setDevice(device);
    link.Rom_datum();
    // The image names the same part as the board, so the operations work with the part the board
    // was built for.
    image.device = device;
  }
  // The config is taken by value, so the caller's BoardConfig keeps its own device.
  static ky::BoardConfig withDevice(ky::BoardConfig c, int device) {
    c.device = device;
    return c;
  }
  // Every callback captures this, so the results land in this Bench's fields; a copied or moved
  // Bench would still feed the original.
  ky::OperationEvents events() {
    ky::OperationEvents e;
    e.message = [this](MessageKind k, const std::vector<MessagePart>& p) { shown.push_back({k, p}); };
    // Each question is logged in asked; queued answers are used front first, then `yes` answers
    // all the rest, e.g. answers {false} gives No to the first question and `yes` afterwards.
    e.askYesNo = [this](const std::vector<MessagePart>& p) {
      asked.push_back(p);
      if (answers.empty()) return yes;
      bool answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    };
    // The line number is logged as a one-part message, and the answer is always `yes`.
    e.askYesAbort = [this](int line) {
      asked.push_back({line});
      return yes;
    };
    e.internalOscillator = [this] { return internal; };
    // The word offered is stored, so -1 left in calibrationShown shows the part was never asked;
    // the reply is typedCalibration, empty unless a test sets it.
    e.askCalibration = [this](uint16_t shownWord) {
      calibrationShown = shownWord;
      return typedCalibration;
    };
    return e;
  }
  // The parameters of the first command with this letter the board received.
  std::vector<uint8_t> after(uint8_t command) const {
    // The log is scanned in order, and byte 0 of an entry is the command letter; a command never
    // sent gives an empty vector, which no test case expects.
    for (const auto& entry : ch.board.commandLog())
      if (entry[0] == command) return std::vector<uint8_t>(entry.begin() + 1, entry.end());
    return {};
  }
  // Parts must match exactly and in order, so a message with an extra part does not count.
  bool told(MessageKind kind, std::vector<MessagePart> parts) const {
    return std::any_of(shown.begin(), shown.end(), [&](const Shown& s) { return s.kind == kind && s.parts == parts; });
  }

  BoardChannel ch;
  ky::ProgrammerLink link;
  ky::MemoryImage image;
  ky::Operations ops;
  std::vector<Shown> shown;
  std::vector<std::vector<MessagePart>> asked;
  bool yes = true, internal = false;
  std::vector<bool> answers;  // given to Yes/No questions in turn before `yes`
  std::optional<uint16_t> typedCalibration;
  // A shown word is a uint16_t, so it can never equal -1.
  int calibrationShown = -1;
};

// For 16F84 (34), trim rounds the last used word up to the end of its 256-word block: 299 gives
// 511, 256 gives 511 and 255 gives 255. With nothing used it still gives 255, one block. Device 0
// gets c back unchanged.
TEST(Trim, CutsToWholeBlocksOfUsedWords) {
  struct { int device; int lastUsed; int c; int trimmed; } cases[] = {
      {34, 299, 1023, 511}, {34, 1023, 1023, 1023}, {34, -1, 1023, 255}, {34, 256, 1023, 511},
      {34, 255, 1023, 255}, {65, 511, 8191, 511},   {0, 10, 511, 511},    // 12-bit parts are not cut
  };
  for (auto c : cases) {
    Bench b(c.device);
    // 0x0000 differs from the blank word, so this word counts as used.
    if (c.lastUsed >= 0) b.image.code[c.lastUsed] = 0x0000;
    EXPECT_EQ(b.ops.trim(c.c), c.trimmed) << c.device << " " << c.lastUsed;
  }
}

// Traced from the cases: for 16F84, 0x3FF1 comes out as 0xFFF1, but 0x3FE1, with bit 4 clear,
// keeps only 0x0001. For device 65, clearing bit 9 (0x3D72) also clears bit 10, giving 0x3972.
TEST(ConfigWord, Normalisation) {
  struct { int device; uint16_t in, out; } cases[] = {
      {34, 0x3FF1, 0xFFF1}, {34, 0x3FE1, 0x0001},  // 16F84: protected keeps bits 0..3
      {73, 0x0FF8, 0xFFFB}, {73, 0x0FF0, 0x0003},                        // 10F200: bits 0-1 always set
      {0, 0x0FFB, 0xFFFB}, {0, 0x0FF3, 0x0003},
      {61, 0x3FFF, 0x01FF}, {88, 0x0000, 0xFC00},
      {59, 0x3F62, 0x3D62}, {59, 0x3B62, 0x0162}, {59, 0x3F72 | 0x0400, 0x3D72},
      {65, 0x3F72, 0x3F72}, {65, 0x3D72, 0x3972},  // bit 9 clear also clears bit 10
  };
  for (auto c : cases) EXPECT_EQ(ky::normalizeConfig(c.device, c.in), c.out) << c.device << " " << c.in;
  // With writeSplit set, device 62 keeps 0x3D72 unchanged, where device 65 would drop bit 10.
  ky::ConfigModes split;
  split.writeSplit = true;
  EXPECT_EQ(ky::normalizeConfig(62, 0x3D72, split), 0x3D72);
}

TEST(ConfigWord, ProgrammedWordReadsBackAlikeOnEveryFamily) {
  struct { int device; uint16_t word; } cases[] = {
      {34, 0x3FF1}, {5, 0x3FF2}, {65, 0x3F72}, {42, 0x3F72}, {59, 0x3F62}, {61, 0x31C4}, {68, 0x3184},
      {13, 0x3FFD}, {0, 0x0FFB}, {81, 0x0FEA}, {74, 0x0FEB}, {37, 0x0FF4}, {88, 0x3FE4}, {72, 0x3F70},
      {77, 0x3FFF}, {35, 0x3FFC},
  };
  for (auto c : cases) {
    Bench b(c.device);
    // The state starts good, so any change Fuse makes shows up in the check below.
    b.link.setLinkState(ky::kLinkGood);
    ky::Fuse(b.link, c.device, c.word);
    EXPECT_EQ(b.link.linkState(), ky::kLinkGood) << c.device;
  }
}

TEST(ConfigWord, DifferentReadBackSetsStateSeven) {
  Bench b(34);
  // Only the 17-byte answer is changed, and its bit 2 is flipped, so the word read back is 0x3FF5
  // instead of 0x3FF1.
  b.ch.tamper = [](uint8_t, std::vector<uint8_t>& answer) {
    if (answer.size() == 17) answer[16] ^= 0x04;  // the low byte of the word at 0x2007
  };
  b.link.setLinkState(ky::kLinkGood);
  ky::Fuse(b.link, 34, 0x3FF1);
  EXPECT_EQ(b.link.linkState(), ky::kLinkConfigDiffers);
}

// announced holds the parameters of the 'S' command; verifiedWords is the count the 'L' command
// must carry.
struct ProgramCase { int device; int lastUsed; std::vector<uint8_t> announced; int verifiedWords; };

class ProgramRun : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramRun, ProgramsVerifiesAndWritesTheConfiguration) {
  const ProgramCase c = GetParam();
  Bench b(c.device);
  // Multiplying by 37 makes neighbouring words differ, so a word written to the wrong address is
  // caught.
  for (int w = 0; w <= c.lastUsed; ++w) b.image.code[w] = static_cast<uint16_t>((w * 37) & 0x3FFF);
  b.image.config = 0x3FF1;
  b.image.id = "12AB";
  b.ops.programCode();
  EXPECT_TRUE(b.told(MessageKind::Information, {6}));
  EXPECT_EQ(b.after('S'), c.announced);
  // The verify reads the trimmed count plus 2 in the +1 form.
  const int n = c.verifiedWords + 1;
  // For example 512 verified words give n = 513 and the bytes {3, 1}; 1024 give n = 1025 and {5,
  // 1}.
  EXPECT_EQ(b.after('L'), (std::vector<uint8_t>{static_cast<uint8_t>(n / 256 + 1), static_cast<uint8_t>(n % 256)}));
  for (int w = 0; w <= c.lastUsed; ++w) ASSERT_EQ(b.ch.board.word(w), b.image.code[w] & 0x3FFF) << w;
  // Each ID location holds one hex digit in its low four bits; the fourth digit of "12AB" is B.
  EXPECT_EQ(b.ch.board.word(b.ch.board.idAddress(3)) & 0xF, 0xB);
  EXPECT_EQ(b.ch.board.config(), ky::normalizeConfig(c.device, 0x3FF1) & 0x3FFF);
}

// The 'S' bytes follow the trimmed size: 299 used trims to 511, which is 512 words and {2, 0};
// 1023 used gives 1024 words and {4, 0}.
INSTANTIATE_TEST_SUITE_P(Devices, ProgramRun,
                         ::testing::Values(ProgramCase{34, 299, {2, 0}, 512},     // 16F84: 512 words
                                           ProgramCase{34, 1023, {4, 0}, 1024},   // word 1023 used
                                           ProgramCase{65, 511, {1, 0}, 512},     // 256 blocks of 8
                                           ProgramCase{67, 100, {1, 0}, 256}));   // 16F819: blocks of 4

TEST(Programming, TwelveBitPartsWithIds) {
  Bench b(0);  // 16C54, parallel
  b.image.code[0] = 0x0A05;
  b.image.code[511] = 0x0A00;
  b.image.config = 0x0FFB;
  b.image.id = "5678";
  b.ops.programCode();
  EXPECT_TRUE(b.told(MessageKind::Information, {6})) << b.shown.size();
  EXPECT_EQ(b.ch.board.word(0), 0x0A05);
  EXPECT_EQ(b.ch.board.word(511), 0x0A00);
  EXPECT_EQ(b.ch.board.word(b.ch.board.idAddress(0)) & 0xF, 5);
  // 0x0FFB & 0x1F is 0x1B; only these low five bits are checked.
  EXPECT_EQ(b.ch.board.config() & 0x1F, 0x1B);
}

TEST(Programming, VerifyReportsTheFirstDifference) {
  Bench b(34);
  b.image.code[0x10] = 0x1234;
  b.image.config = 0x3FFF;
  b.ops.verify();
  // The address of the first difference is given as four hex digits.
  EXPECT_TRUE(b.told(MessageKind::Error, {2, "0010"}));  // words 0..0x10 compared
  b.ch.board.setWord(0x10, 0x1234);
  b.shown.clear();
  b.ops.verify();
  EXPECT_TRUE(b.told(MessageKind::Information, {3}));
  b.image.config = 0x3FF0;
  b.shown.clear();
  b.ops.verify();
  // A configuration difference is reported with "CFG." in place of an address.
  EXPECT_TRUE(b.told(MessageKind::Error, {2, "CFG."}));
}

// Board and image agree, and the configuration 0x3FEF has bit 4 clear; verify must still report a
// match.
TEST(Programming, ProtectedPartIsComparedScrambled) {
  Bench b(13);  // 16C64
  b.image.code[3] = 0x2805;
  b.ch.board.setWord(3, 0x2805);
  b.ch.board.setConfig(0x3FEF);
  b.image.config = 0x3FEF;
  b.ops.verify();
  EXPECT_TRUE(b.told(MessageKind::Information, {3}));
}

TEST(Programming, SilentBoardEndsWithTheFailureMessage) {
  Bench b(34);
  b.image.code[0] = 0;
  b.ch.silent = true;
  b.ops.programCode();
  EXPECT_TRUE(b.told(MessageKind::Error, {7}));
  EXPECT_GT(b.link.errorCount(), 0);
}

TEST(Programming, AbortStopsBetweenWordsWithoutMessage) {
  Bench b(34);
  for (int w = 0; w < 1024; ++w) b.image.code[w] = 0;
  int words = 0;
  // Every board answer is counted, and the abort is raised at the 200th; the write log must stay
  // well under the 1024 words.
  b.ch.tamper = [&](uint8_t, std::vector<uint8_t>&) {
    if (++words == 200) b.link.setAbortRequest(true);
  };
  b.ops.programCode();
  EXPECT_TRUE(b.shown.empty());
  EXPECT_LT(b.ch.written.size(), 300u);
}

TEST(BlankCheck, OneTimeProgrammablePartSaysSo) {
  ky::BoardConfig config;
  // 0xFD is the status that makes blankCheck report a one-time programmable part, shown as one
  // message.
  config.otpStatus = 0xFD;
  Bench b(0, config);
  b.ops.blankCheck();
  ASSERT_EQ(b.shown.size(), 1u);
  EXPECT_EQ(b.shown[0].parts, (std::vector<MessagePart>{5, "\n\rO.T.P.\n\r", 54}));
}

TEST(BlankCheck, UsedPartGivesItsAddress) {
  struct { int device; int used; } cases[] = {{34, 0x123}, {65, 0x0}, {81, 0x10}};
  for (auto c : cases) {
    Bench b(c.device);
    b.ch.board.setWord(c.used, 0x0000);
    b.ops.blankCheck();
    ASSERT_EQ(b.shown.size(), 1u) << c.device;
    EXPECT_EQ(b.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(b.shown[0].parts[0], MessagePart(ky::kLinkNotBlank));
    // For these 12-bit parts the message is not checked for the address.
    if (!ky::isOtherTwelveBit(c.device)) {
      EXPECT_EQ(b.shown[0].parts[1], MessagePart(ky::hexWordText(c.used)));
    }
  }
  Bench blank(81);
  blank.ops.blankCheck();
  EXPECT_TRUE(blank.told(MessageKind::Information, {5}));
}

TEST(Erase, KeepsTheCalibrationWordOfThe12F675) {
  ky::BoardConfig config;
  config.calibrationWord = 0x3480;
  Bench b(61, config);
  b.ch.board.setWord(5, 0x0000);
  b.ops.erase();
  ASSERT_GE(b.asked.size(), 2u);
  EXPECT_EQ(b.asked[0], std::vector<MessagePart>{57});
  // The second question shows the calibration word read before erasing; the default yes writes it
  // back at 0x3FF.
  EXPECT_EQ(b.asked[1], (std::vector<MessagePart>{"OSCCAL = 3480", 15}));
  EXPECT_EQ(b.ch.board.lastErase(), 'e');
  EXPECT_EQ(b.ch.board.word(5), 0x3FFF);
  EXPECT_EQ(b.ch.board.word(0x3FF), 0x3480);
  // Every word below 0x3FF must read as erased, 0x3FFF.
  for (int w = 0; w < 0x3FF; ++w) ASSERT_EQ(b.ch.board.word(w), 0x3FFF) << w;
  EXPECT_FALSE(std::any_of(b.shown.begin(), b.shown.end(), [](const Shown& s) { return s.kind == MessageKind::Error; }));
}

TEST(Erase, AnsweringNoLeavesTheCalibrationWordErased) {
  ky::BoardConfig config;
  config.calibrationWord = 0x3480;
  Bench b(61, config);
  // The one queued No goes to the first Yes/No question; any later questions get `yes`.
  b.answers = {false};
  b.ops.erase();
  EXPECT_EQ(b.asked.back(), (std::vector<MessagePart>{"OSCCAL = 3480", 15}));
  EXPECT_EQ(b.ch.board.word(0x3FF), 0x3FFF);
}

TEST(Programming, TenF200WithoutCalibrationValueAsksForOne) {
  ky::BoardConfig config;
  config.calibrationWord = 0x0FFF;
  Bench b(73, config);
  b.internal = true;
  b.typedCalibration = 0x0C18;
  b.image.code[0] = 0x0A05;
  b.image.config = 0x0FFB;
  b.ops.programCode();
  // The image is blank at 0xFF, so 0xFFFF is offered; the typed 0x0C18 is programmed there and
  // kept as the calibration value.
  EXPECT_EQ(b.calibrationShown, 0xFFFF);  // the image's word at the calibration address
  EXPECT_EQ(b.ch.board.word(0xFF), 0x0C18);
  EXPECT_EQ(b.ch.board.word(0), 0x0A05);
  EXPECT_EQ(b.ops.calibrationValue(), 0x0C18);
}

TEST(Programming, TwelveF508KeepsItsCalibrationWord) {
  ky::BoardConfig config;
  config.calibrationWord = 0x0C2A;
  Bench b(81, config);
  b.internal = true;
  b.image.code[0] = 0x0A05;
  b.image.config = 0x0FEA;
  b.ops.eraseAndProgramCode(false);
  EXPECT_TRUE(b.told(MessageKind::Information, {6}));
  EXPECT_EQ(b.ch.board.word(0x1FF), 0x0C2A);
  EXPECT_EQ(b.ch.board.word(0), 0x0A05);
  // 0x0C2A is already on the part, so no value is asked for and calibrationShown stays -1.
  EXPECT_EQ(b.calibrationShown, -1);
}

TEST(DataEeprom, ProgramVerifyAndRead) {
  Bench b(34);
  for (int i = 0; i < 64; ++i) b.image.data[i] = static_cast<uint8_t>(i ^ 0x5A);
  b.ops.programData();
  EXPECT_TRUE(b.told(MessageKind::Information, {76}));
  EXPECT_EQ(b.ch.board.eeprom(63), 63 ^ 0x5A);

  // One byte is spoiled on the board; programming again rewrites it, so the compare matches again.
  b.ch.board.setEeprom(7, 0);
  b.shown.clear();
  b.ops.programData();
  EXPECT_TRUE(b.told(MessageKind::Information, {76}));  // written again, so equal again

  b.ch.tamper = [](uint8_t written, std::vector<uint8_t>& answer) {
    // Only answers to the written byte 64 that are longer than 10 bytes are changed, by flipping
    // bit 0 of byte 10, so the read-back differs.
    if (written == 64 && answer.size() > 10) answer[10] ^= 1;
  };
  b.shown.clear();
  b.ops.programData();
  EXPECT_TRUE(b.told(MessageKind::Error, {75}));
  EXPECT_EQ(b.link.linkState(), ky::kLinkDataDiffers);

  b.ch.tamper = nullptr;
  // The image is zeroed first, so data[64] staying 0 shows readData stops at the part's 64 bytes.
  b.image.data.fill(0);
  b.ops.readData();
  EXPECT_EQ(b.image.data[63], 63 ^ 0x5A);
  EXPECT_EQ(b.image.data[64], 0);  // beyond the part's 64 bytes
}

TEST(Reading, ProgramIntoTheImage) {
  Bench b(34);
  b.ch.board.setWord(0, 0x2805);
  b.ch.board.setWord(1023, 0x0123);
  b.ch.board.setConfig(0x3FF2);
  // The low nibbles 10..13 of the ID words read back as "ABCD".
  for (int k = 0; k < 4; ++k) b.ch.board.setWord(b.ch.board.idAddress(k), static_cast<uint16_t>(0x3FF0 | (k + 10)));
  b.image.device = 5;
  b.ops.readProgram();
  EXPECT_EQ(b.image.code[0], 0x2805);
  EXPECT_EQ(b.image.code[1023], 0x0123);
  EXPECT_EQ(b.image.config, 0x3FF2);
  EXPECT_EQ(b.image.id, "ABCD");
  // Reading replaces the image's device 5 with the board's part.
  EXPECT_EQ(b.image.device, 34);

  Bench t(20);  // 12C508
  t.ch.board.setWord(0, 0x0A05);
  t.ch.board.setConfig(0x0FEA);
  for (int k = 0; k < 4; ++k) t.ch.board.setWord(t.ch.board.idAddress(k), static_cast<uint16_t>(0xFF0 | (k + 1)));
  t.ops.readProgram();
  // Only the low 12 bits of this 12-bit part are compared.
  EXPECT_EQ(t.image.code[0] & 0x0FFF, 0x0A05);
  EXPECT_EQ(t.image.config & 0x0FFF, 0x0FEA);
  EXPECT_EQ(t.image.id, "1234");
}

}  // namespace
