#include <gtest/gtest.h>

#include "programmer/frontend/ops/configword.h"

using namespace ky;

namespace {

TEST(ConfigNormalise, FamiliesKeepTheirFixedBits) {
  struct Case {
    int device;
    uint16_t in, out;
  };
  const Case cases[] = {
      {34, 0x3FF1, 0xFFF1},  // 16F84: top bits set, protection bit 4 kept
      {34, 0x3FE1, 0x0001},  // protected 16F84 keeps only the low nibble
      {0, 0x0FFD, 0xFFFD},   // 16C54: bit 3 set -> 0xFFF0
      {0, 0x0FF5, 0x0005},   // bit 3 clear -> low nibble
      {20, 0x0FEA, 0xFFEA},  // 12C508: 0xFFE0
      {73, 0x0FEB, 0xFFEB},  // 10F200: bits 0-1 forced set
      {73, 0x0FE8, 0xFFEB},
      {61, 0x31C4, 0x31C4},  // 12F675: band-gap bits 12-13 and data protection go as given
      {60, 0x3EFF, 0x3EFF},
      {59, 0x3F70, 0x3D70},  // 16F628: bit 10 set -> 0x3C00 and bit 9 dropped
      {59, 0x3B70, 0x0170},
      {92, 0x00C4, 0xFCC4},  // 16F684
      {65, 0x3F72, 0x3F72},  // 16F877A: bit 9 set -> bit 10 set with it, bits 12-13 follow bit 4
      {65, 0x3D62, 0x0962},  // bit 4 clear: no 0x3030; bit 9 clear -> bits 9-10 cleared
  };
  for (const Case& c : cases)
    EXPECT_EQ(normaliseConfig(c.device, c.in, {}), c.out)
        << "device " << c.device << " word " << std::hex << c.in;
}

TEST(ConfigNormalise, SplitModesLeaveTheirBitsAlone) {
  // 16F873 protection split: bits 12-13 no longer follow bits 4-5.
  EXPECT_EQ(normaliseConfig(42, 0x0F72, {}), 0x3B72);
  EXPECT_EQ(normaliseConfig(42, 0x0F72, {true, false}), 0x0B72);
  // 16F873A write split: bit 10 is left as it is.
  EXPECT_EQ(normaliseConfig(62, 0x3D72, {}), 0x3972);
  EXPECT_EQ(normaliseConfig(62, 0x3D72, {false, true}), 0x3D72);
}

TEST(ConfigView, SixteenF84WordFromTheEdgeCase) {
  ConfigView v = viewConfig(34, 0x3FF1, {});
  EXPECT_EQ(v.word, 0xFFF1);
  EXPECT_EQ(v.oscillator, 1);  // XT
  EXPECT_FALSE(v.boxes[kWatchdog].checked);
  EXPECT_TRUE(v.boxes[kPowerUpTimer].checked);
  EXPECT_TRUE(v.boxes[kPowerUpTimer].enabled);
  EXPECT_FALSE(v.boxes[kCodeProtection0].checked);
  EXPECT_FALSE(v.boxes[kBrownOut].enabled);
  EXPECT_FALSE(v.boxes[kDataProtect].enabled);
  EXPECT_TRUE(v.boxes[kMasterClear].checked);
  EXPECT_FALSE(v.boxes[kMasterClear].enabled);
  EXPECT_FALSE(v.oscillatorEnabled[4]);
  EXPECT_EQ(v.oscillatorCaptions[2], "HS");
}

TEST(ConfigView, DeviceSpecificControls) {
  ConfigView tiny = viewConfig(73, 0x0FEB, {});
  EXPECT_EQ(tiny.oscillator, kIntrcIo);
  for (int i = 0; i < kOscillatorCount; ++i) EXPECT_EQ(tiny.oscillatorEnabled[i], i == kIntrcIo) << i;
  EXPECT_FALSE(tiny.boxes[kPowerUpTimer].enabled);  // 12-bit

  ConfigView c508 = viewConfig(20, 0x0FFE, {});
  EXPECT_EQ(c508.oscillatorCaptions[2], "InRC");
  EXPECT_EQ(c508.oscillatorCaptions[3], "ExRC");
  EXPECT_EQ(c508.oscillator, 2);

  ConfigView bor = viewConfig(77, 0x3FBF, {});
  EXPECT_EQ(bor.captions[kLowVoltage], "BORV 0");
  EXPECT_EQ(bor.captions[kDataProtect], "BORV 1");
  EXPECT_TRUE(bor.boxes[kCcp2].checked);
  EXPECT_EQ(bor.captions[kCcp2], "CCP2 -> RC1");
  EXPECT_EQ(viewConfig(77, 0x2FBF, {}).captions[kCcp2], "CCP2 -> RB3");

  ConfigView f628 = viewConfig(59, 0x3F10, {});  // oscillator 4: bit 4 is the high bit
  EXPECT_EQ(f628.oscillator, kIntrcIo);
  EXPECT_TRUE(f628.oscillatorEnabled[7]);

  ConfigView f877a = viewConfig(65, 0x3F72, {});
  EXPECT_TRUE(f877a.boxes[kWriteEnable].checked);
  EXPECT_FALSE(f877a.boxes[kDebug].checked);  // bit 11 set: debugger off
  EXPECT_FALSE(f877a.boxes[kLowVoltage].checked);
  EXPECT_TRUE(f877a.boxes[kDataProtect].enabled);
  EXPECT_FALSE(f877a.boxes[kCodeProtection1].enabled);
}

TEST(ConfigEdit, OscillatorButtons) {
  EXPECT_EQ(clickOscillator(59, 0x3F03, kIntrcIo), 0x3F10);  // 16F628: bit 4 set, bits 0-1 clear
  EXPECT_EQ(clickOscillator(61, 0x01C4, 7), 0x01C7);         // 12F675: bits 0-2
  EXPECT_EQ(clickOscillator(34, 0x3FF1, 2), 0x3FF2);         // 16F84: bits 0-1
}

TEST(ConfigEdit, CheckBoxesToggleTheirBits) {
  struct Case {
    int device;
    ConfigBox box;
    uint16_t in, out;
  };
  // clang-format off
  const Case cases[] = {
      {34, kCodeProtection0, 0x3FF1, 0x3FE1},
      {0, kCodeProtection0, 0x000D, 0x0005},
      {65, kCodeProtection0, 0x3F72, 0x3F42},
      {59, kCodeProtection0, 0x3F70, 0x0370},
      {61, kCodeProtection0, 0x01C4, 0x0144},
      {34, kWatchdog, 0x3FF1, 0x3FF5},
      {61, kWatchdog, 0x01C4, 0x01CC},
      {34, kPowerUpTimer, 0x3FF1, 0x3FF9},
      {92, kBrownOut, 0x00C4, 0x03C4},
      {65, kLowVoltage, 0x3F72, 0x3FF2},
      {92, kDataProtect, 0x00C4, 0x0044},
      {65, kDebug, 0x3F72, 0x3772},
      {61, kMasterClear, 0x01C4, 0x01E4},
      {77, kCcp2, 0x3FBF, 0x2FBF},
      {34, kLowVoltage, 0x3FF1, 0x3FF1},  // not on this device
  };
  // clang-format on
  for (const Case& c : cases) {
    ConfigModes modes;
    EXPECT_EQ(clickConfigBox(c.device, c.in, c.box, false, modes), c.out)
        << "device " << c.device << " box " << c.box;
  }
}

TEST(ConfigEdit, WriteEnableFollowsBitNineAndTheShiftMode) {
  ConfigModes modes;
  EXPECT_EQ(clickConfigBox(65, 0x3F72, kWriteEnable, false, modes), 0x3972);  // bits 9-10 cleared
  EXPECT_EQ(clickConfigBox(65, 0x3972, kWriteEnable, false, modes), 0x3F72);  // set again, bit 10 too
  EXPECT_EQ(clickConfigBox(62, 0x3F72, kWriteEnable, true, modes), 0x3D72);   // split keeps bit 10
  EXPECT_TRUE(modes.writeSplit);
  clickConfigBox(62, 0x3D72, kWriteEnable, false, modes);
  EXPECT_FALSE(modes.writeSplit);
}

TEST(ConfigEdit, ShiftClickSplitsTheProtectionBoxes) {
  ConfigModes modes;
  EXPECT_EQ(clickConfigBox(42, 0x3B72, kCodeProtection0, true, modes), 0x3B72);
  EXPECT_TRUE(modes.protectionSplit);
  ConfigView v = viewConfig(42, 0x3B52, modes);  // bit 5 clear, bit 4 set
  EXPECT_TRUE(v.boxes[kCodeProtection1].enabled);
  EXPECT_TRUE(v.boxes[kCodeProtection1].checked);
  EXPECT_FALSE(v.boxes[kCodeProtection0].checked);
  EXPECT_EQ(clickConfigBox(42, 0x3B52, kCodeProtection1, false, modes), 0x3B72);
  // Without the split mode the second box mirrors the first and is display only.
  ConfigView joined = viewConfig(42, 0x3B42, {});
  EXPECT_FALSE(joined.boxes[kCodeProtection1].enabled);
  EXPECT_EQ(joined.boxes[kCodeProtection1].checked, joined.boxes[kCodeProtection0].checked);
}

TEST(ConfigEdit, ProtectionTicksOfTheSixteenF873) {
  EXPECT_EQ(protectionFromTicks(0x0B42, false, false, false), 0x3B72);
  EXPECT_EQ(protectionFromTicks(0x3B72, true, true, false), 0x0B42);
  EXPECT_EQ(protectionFromTicks(0x3B72, true, false, true), 0x2B62);
  EXPECT_EQ(protectionFromTicks(0x3B72, false, true, true), 0x1B52);
}

TEST(ConfigFuse, WordSentPerGroup) {
  EXPECT_EQ(fuseWord(73, 0x001C, {}), 0xFFFF);  // 10F200 programs bits 0-1 set
  EXPECT_EQ(fuseWord(73, 0x0014, {}), 0x0007);
  EXPECT_EQ(fuseWord(0, 0x000D, {}), 0xFFFD);
  EXPECT_EQ(fuseWord(83, 0x0005, {}), 0x0005);
  EXPECT_EQ(fuseWord(34, 0x3FF1, {}), 0xFFF1);
}

TEST(ConfigFuse, ReadBackComparison) {
  struct Case {
    int device;
    uint16_t word;
    uint8_t d, r;
    bool match;
  };
  // clang-format off
  const Case cases[] = {
      {34, 0xFFF1, 0x3F, 0xF1, true},
      {34, 0xFFF1, 0x3F, 0xF5, false},   // watchdog differs
      {34, 0x0001, 0x3F, 0xC1, true},    // protected: bits 4-5 clear
      {65, 0x3B72, 0x3B, 0x72, true},
      {65, 0x3B72, 0x3B, 0x76, false},
      {61, 0x01C4, 0x31, 0xC4, true},
      {61, 0x01C4, 0x31, 0xC5, false},
      {0, 0xFFFD, 0xFF, 0x0D, true},     // parallel: nibble answer
      {0, 0xFFFD, 0xFF, 0x0C, false},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(fuseReadBackMatches(c.device, c.word, c.d, c.r), c.match)
        << "device " << c.device << " d " << int(c.d) << " r " << int(c.r);
  EXPECT_TRUE(fuseReadBackMatches12(73, 0xFFEC, 0x0F));
  EXPECT_FALSE(fuseReadBackMatches12(81, 0xFFEA, 0xEB));
  EXPECT_TRUE(fuseReadBackMatches12(83, 0x0005, 0xF5));  // 16F54 compares four bits
}

}  // namespace
