/*
 * Checks the configuration-word helpers against fixed device numbers and words. configView turns a
 * device's word into box states and an oscillator choice; chooseOscillator and clickBox edit the
 * word; protectionFromBoxes rebuilds the protection bits from three box states. A ConfigModes
 * value carries the split modes from one clickBox call to the next and into configView, so a
 * shift-click changes how later views read the same bits. One test also drives a ProgrammerLink
 * over a BoardChannel to show that a normalized word keeps its low bits once programmed.
 */
#include <gtest/gtest.h>

#include "boardchannel.h"
#include "programmer/configword.h"
#include "programmer/link.h"

using ky::ConfigBox;

namespace {

TEST(ConfigView, SixteenF84WithXtAndPowerUpTimer) {
  // The view widens the stored word: 0x3FF1 comes back as 0xFFF1, so the two bits above bit 13
  // read as set.
  ky::ConfigView v = ky::configView(34, 0x3FF1);
  EXPECT_EQ(v.oscillator, 1);  // XT
  EXPECT_FALSE(v.box(ConfigBox::Watchdog).ticked);
  EXPECT_TRUE(v.box(ConfigBox::PowerUpTimer).ticked);
  EXPECT_FALSE(v.box(ConfigBox::CodeProtection0).ticked);
  EXPECT_EQ(v.word, 0xFFF1);
  EXPECT_TRUE(v.box(ConfigBox::MasterClear).ticked);  // fixed on this part
  EXPECT_FALSE(v.box(ConfigBox::MasterClear).enabled);
  EXPECT_FALSE(v.box(ConfigBox::BrownOut).enabled);
  EXPECT_FALSE(v.oscillatorEnabled[4]);

  // Only bit 4 differs from the word above (0x3FF1 becomes 0x3FE1), and with it clear the
  // protection box ticks.
  ky::ConfigView protectedView = ky::configView(34, 0x3FE1);
  EXPECT_TRUE(protectedView.box(ConfigBox::CodeProtection0).ticked);
}

TEST(ConfigView, TenF200RunsOnItsInternalOscillator) {
  // Every one of these words, all zero bits included, still reads as the internal oscillator, and
  // no other oscillator is offered.
  for (uint16_t word : {0x0FFB, 0x0000, 0x0FF8}) {
    ky::ConfigView v = ky::configView(73, word);
    EXPECT_EQ(v.oscillator, ky::kIntrcIo);
    for (int i = 0; i < ky::kOscillatorCount; ++i) EXPECT_EQ(v.oscillatorEnabled[i], i == ky::kIntrcIo);
  }
  // The word kept after showing has bits 0-1 set, and so has what is programmed.
  uint16_t kept = ky::normalizeConfig(73, 0x0FF8);
  EXPECT_EQ(kept & 3, 3);
  // The board is built for device 73 and the sleeper does nothing, so the pauses the link asks for
  // take no time.
  ky::BoardConfig config;
  config.device = 73;
  kytest::BoardChannel ch(config);
  ch.open();
  ky::ProgrammerLink link(ch);
  link.setSleeper([](std::chrono::milliseconds) {});
  link.setDevice(73);
  link.Rom_datum();
  // Erasing first means the config read afterwards holds only what Fuse wrote.
  ch.board.erase();
  // The state is forced to good before Fuse, so the check after it shows that Fuse left the link
  // good.
  link.setLinkState(ky::kLinkGood);
  ky::Fuse(link, 73, kept);
  EXPECT_EQ(link.linkState(), ky::kLinkGood);
  EXPECT_EQ(ch.board.config() & 3, 3);
}

TEST(ConfigView, BoxesFollowTheirDeviceBits) {
  struct Case { int device; uint16_t word; ConfigBox box; bool ticked, enabled; };
  // Pairs differ in one field, e.g. device 65 with 0x3F72 and 0x3FF2 differ only in bit 7 and flip
  // LowVoltage, and 77 with 0x3FFF and 0x2FFF differ in bit 12 and flip Ccp2; cases with enabled
  // false show a box the part does not have.
  const Case cases[] = {
      {65, 0x3F72, ConfigBox::LowVoltage, false, true},   {65, 0x3FF2, ConfigBox::LowVoltage, true, true},
      {65, 0x3E72, ConfigBox::DataProtect, true, true},   {65, 0x3772, ConfigBox::Debug, true, true},
      {65, 0x3F72, ConfigBox::WriteEnable, true, true},   {65, 0x3F72, ConfigBox::BrownOut, true, true},
      {77, 0x3FFF, ConfigBox::Ccp2, true, true},          {77, 0x2FFF, ConfigBox::Ccp2, false, true},
      {77, 0x3EFF, ConfigBox::DataProtect, false, true},  // "BORV 1": ticked when set
      {34, 0x3FF1, ConfigBox::Ccp2, false, false},        {0, 0x0FFB, ConfigBox::PowerUpTimer, false, false},
      {61, 0x31C4, ConfigBox::MasterClear, false, true},  {61, 0x31E4, ConfigBox::MasterClear, true, true},
      {89, 0x3CFF, ConfigBox::BrownOut, false, true},     {89, 0x3DFF, ConfigBox::BrownOut, true, true},
      {92, 0x3EFF, ConfigBox::BrownOut, false, true},     {61, 0x31C4, ConfigBox::Watchdog, false, true},
      {61, 0x31CC, ConfigBox::Watchdog, true, true},      {59, 0x3F62, ConfigBox::CodeProtection1, false, false},
  };
  for (const Case& c : cases) {
    ky::BoxState s = ky::configView(c.device, c.word).box(c.box);
    // Device, word and box number are printed, so a failure names its row in the table.
    EXPECT_EQ(s.ticked, c.ticked) << c.device << " " << c.word << " box " << static_cast<int>(c.box);
    EXPECT_EQ(s.enabled, c.enabled) << c.device << " " << c.word << " box " << static_cast<int>(c.box);
  }
}

TEST(ConfigEdit, OscillatorChoice) {
  EXPECT_EQ(ky::chooseOscillator(59, 0x3F62, ky::kIntrcIo), 0x3F70);  // bit 4 set, bits 0-1 clear
  EXPECT_EQ(ky::chooseOscillator(59, 0x3F70, 2), 0x3F62);
  EXPECT_EQ(ky::chooseOscillator(61, 0x31C4, 7), 0x31C7);
  EXPECT_EQ(ky::chooseOscillator(34, 0x3FF1, 2), 0x3FF2);
  // For all eight values the edited word reads back as the chosen oscillator, so the editor and
  // the view agree for device 59.
  for (int value = 0; value < 8; ++value)
    EXPECT_EQ(ky::configView(59, ky::chooseOscillator(59, 0x3F62, value)).oscillator, value);
}

TEST(ConfigEdit, ClicksToggleTheDeviceBits) {
  struct Case { int device; ConfigBox box; uint16_t before, after; };
  // E.g. Watchdog on device 34 turns 0x3FF1 into 0x3FF5 by setting bit 2; CodeProtection1 on
  // device 34 leaves the word as it is; the two WriteEnable rows show that a click toggles bits 9
  // and 10 back and forth.
  const Case cases[] = {
      {34, ConfigBox::CodeProtection0, 0x3FF1, 0x3FE1}, {65, ConfigBox::CodeProtection0, 0x3F72, 0x3F42},
      {59, ConfigBox::CodeProtection0, 0x3F62, 0x0362}, {0, ConfigBox::CodeProtection0, 0x0FFB, 0x0FF3},
      {34, ConfigBox::Watchdog, 0x3FF1, 0x3FF5},        {61, ConfigBox::Watchdog, 0x31C4, 0x31CC},
      {34, ConfigBox::PowerUpTimer, 0x3FF1, 0x3FF9},    {89, ConfigBox::BrownOut, 0x3CFF, 0x3FFF},
      {65, ConfigBox::LowVoltage, 0x3F72, 0x3FF2},      {89, ConfigBox::DataProtect, 0x3FFF, 0x3F7F},
      {65, ConfigBox::Debug, 0x3F72, 0x3772},           {77, ConfigBox::Ccp2, 0x3FFF, 0x2FFF},
      {81, ConfigBox::MasterClear, 0x0FEA, 0x0FFA},     {34, ConfigBox::CodeProtection1, 0x3FF1, 0x3FF1},
      {65, ConfigBox::WriteEnable, 0x3F72, 0x3972},     {65, ConfigBox::WriteEnable, 0x3972, 0x3F72},
  };
  for (const Case& c : cases) {
    // A fresh ConfigModes for each case keeps a split mode from leaking into the next row.
    ky::ConfigModes modes;
    EXPECT_EQ(ky::clickBox(c.device, c.before, c.box, false, modes), c.after)
        << c.device << " box " << static_cast<int>(c.box);
  }
}

TEST(ConfigEdit, ShiftClicksSwitchTheSplitModes) {
  ky::ConfigModes modes;
  // A shift-click on the protection box only switches the mode: the word comes back unchanged.
  EXPECT_EQ(ky::clickBox(42, 0x3F72, ConfigBox::CodeProtection0, true, modes), 0x3F72);
  EXPECT_TRUE(modes.protectionSplit);
  // Split: the second box shows bit 5 on its own.
  ky::ConfigView v = ky::configView(42, 0x3F52, modes);  // bit 4 set, bit 5 clear
  EXPECT_FALSE(v.box(ConfigBox::CodeProtection0).ticked);
  EXPECT_TRUE(v.box(ConfigBox::CodeProtection1).ticked);
  // From 0x3FFF the box states (true, false, true) clear bits 4 and 12, giving 0x2FEF; (true,
  // false, false) also clears bits 5 and 13, giving 0x0FCF; all false sets those four bits again.
  EXPECT_EQ(ky::protectionFromBoxes(0x3FFF, true, false, true), 0x2FEF);
  EXPECT_EQ(ky::protectionFromBoxes(0x3FFF, true, false, false), 0x0FCF);
  EXPECT_EQ(ky::protectionFromBoxes(0x0FCF, false, false, false), 0x3FFF);
  // A second shift-click switches the split mode off again.
  ky::clickBox(42, 0x3F72, ConfigBox::CodeProtection0, true, modes);
  EXPECT_FALSE(modes.protectionSplit);

  ky::clickBox(62, 0x3F72, ConfigBox::WriteEnable, true, modes);
  EXPECT_TRUE(modes.writeSplit);
  // While writeSplit is on, a shift-click leaves bit 10 set and bit 9 clear in that field.
  EXPECT_EQ(ky::clickBox(62, 0x3F72, ConfigBox::WriteEnable, true, modes) & 0x0600, 0x0400);
  // A plain click also ends the write split.
  ky::clickBox(62, 0x3F72, ConfigBox::WriteEnable, false, modes);
  EXPECT_FALSE(modes.writeSplit);
}

TEST(ConfigEdit, Captions) {
  // Captions depend on the device: the same LowVoltage box is "BORV 0" on device 77 but a plain
  // name on 65, and the Ccp2 caption follows the last argument.
  EXPECT_EQ(ky::boxCaption(77, ConfigBox::LowVoltage, false), "BORV 0");
  EXPECT_EQ(ky::boxCaption(78, ConfigBox::DataProtect, false), "BORV 1");
  EXPECT_EQ(ky::boxCaption(65, ConfigBox::LowVoltage, false), "Low Voltage Programming");
  EXPECT_EQ(ky::boxCaption(77, ConfigBox::Ccp2, false), "CCP2 -> RB3");
  EXPECT_EQ(ky::boxCaption(77, ConfigBox::Ccp2, true), "CCP2 -> RC1");
  EXPECT_EQ(ky::oscillatorCaption(20, 2), "InRC");
  EXPECT_EQ(ky::oscillatorCaption(82, 3), "ExRC");
  EXPECT_EQ(ky::oscillatorCaption(34, 2), "HS");
  EXPECT_EQ(ky::oscillatorCaption(34, 4), "INTRC I/O");
  // Index 8 is past the oscillator choices and gets an empty caption.
  EXPECT_EQ(ky::oscillatorCaption(34, 8), "");
}

}  // namespace
