// The device definition reader on small device files: keys, section rules and their quirks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "compiler/core/device.h"

namespace ky {
namespace {

// A device file as the data folder would hold it, one entry per line.
const std::vector<std::string> kSample = {
    ";sample devices",
    ":16F84",
    "ROM 1024",
    "RAM 68",
    "RAM1 0",
    "PAGE 2048",
    "VAR8 A-P",
    "VAR16 Q-Z",
    "VARB0 0C",
    "VARE0 4F",
    "I/O RA5",
    "I/O RB8",
    "EERAM 64",
    "EEDTA 08",
    "EEADR 09",
    "EECON1 88",
    "EECON2 89",
    "OSCMASK 03",
    "OSCLP 0 LP_OSC",
    "OSCXT 1 XT_OSC",
    "OSCHS 2 HS_OSC",
    "OSCRC 3 RC_OSC",
    "WDTEN 0004 2007",
    "PWRTEN 0008 2007 /",
    "CP 0010 2007 /",
    "COMP 0",
    "VRCON 0",
    "ADBIT 0",
    "STACK 20",
    ":",
    ":16F877",
    "ROM 8192",
    "RAM 96",
    "RAM1 80",
    "RAM2 96",
    "RAM3 96",
    "PAGE 2048",
    "ERASE 4",
    "VARB0 20",
    "VARE0 6F",
    "VARB1 A0",
    "VARE1 EF",
    "I/O RA6",
    "I/O RB8",
    "I/O RC8",
    "I/O RD8",
    "I/O RE3",
    "TXD RC6",
    "RXD RC7",
    "SCL RC3",
    "SDA RC4",
    "TMR1L 0E",
    "TMR1H 0F",
    "EERAM 256",
    "COMP 2",
    "VRCON 9D",
    "ANALOG   RA01235RE012",
    "ADBIT 10",
    "ADCHSM 38",
    "ADGO 2",
    "ADCSXREG ADCON0",
    "ADCSXM C0",
    "WRT 0200 2007",
    ":",
    ":12F675",
    "ROM 1024",
    "I/O RA6 GP",
    "OSCCAL",
    "ANSEL 9F",
    "OSCMASK 07",
    "OSCINT 4 IRC_OSC",
    "OSCCON 8F",
    "OSCTUNE 90",
    "OSC_IO 1",
    "BODEN 0040 2007",
    ":",
};

class DeviceReader : public ::testing::Test {
 protected:
  // Each call fills a freshly constructed DeviceRecord, so any field the chosen section does not
  // name keeps its constructor value. By default the lines come from kSample.
  DeviceRecord read(const std::string& device, const std::vector<std::string>& lines = kSample) {
    DeviceRecord r;
    ReadDeviceLines(lines, device, r);
    return r;
  }
};

TEST_F(DeviceReader, ReadsMemoryAndVariableKeys) {
  DeviceRecord r = read("16F84");
  EXPECT_EQ(r.RomSize, 1024);
  EXPECT_EQ(r.RamBank[0], 68);
  EXPECT_EQ(r.RamBank[1], 0);
  EXPECT_EQ(r.PageSize, 2048);
  // The 16F84 section has no ERASE line, so the erase block keeps -1. The 16F877 test below reads
  // 4 from "ERASE 4".
  EXPECT_EQ(r.EraseBlock, -1);
  // "VAR8 A-P" is a letter range that expands to every letter from A to P inclusive, 16 in all.
  // "VAR16 Q-Z" gives the 10 letters Q to Z.
  EXPECT_EQ(r.Var8Letters, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(r.Var16Letters, "QRSTUVWXYZ");
  EXPECT_EQ(r.VarBlockStart[0], 0x0C);
  EXPECT_EQ(r.VarBlockEnd[0], 0x4F);
  // A VARB0 line marks block 0 as present, so its allocation start is 0.
  EXPECT_EQ(r.VarBlockAllocStart[0], 0);
  EXPECT_EQ(r.VarBlockAllocStart[1], -1);  // no VARB1: block 1 absent
  EXPECT_EQ(r.StackArea, "32");            // hexadecimal 20 kept as decimal text
}

TEST_F(DeviceReader, ReadsPortsPinsAndPeripherals) {
  DeviceRecord r = read("16F877");
  EXPECT_EQ(r.Ports, (std::array<std::string, 5>{"RA6", "RB8", "RC8", "RD8", "RE3"}));
  EXPECT_EQ(r.TxdPin, "RC6");
  EXPECT_EQ(r.RxdPin, "RC7");
  EXPECT_EQ(r.SclPin, "RC3");
  EXPECT_EQ(r.SdaPin, "RC4");
  EXPECT_EQ(r.Tmr1L, 0x0E);
  EXPECT_EQ(r.Tmr1H, 0x0F);
  EXPECT_EQ(r.EepromSize, 256);
  EXPECT_EQ(r.EraseBlock, 4);
  // The four bank sizes come in order from RAM, RAM1, RAM2 and RAM3: 96, 80, 96 and 96.
  EXPECT_EQ(r.RamBank, (std::array<int, 4>{96, 80, 96, 96}));
  EXPECT_EQ(r.VarBlockStart[1], 0xA0);
  EXPECT_EQ(r.ComparatorCount, 2);
  EXPECT_EQ(r.VrconReg, 0x9D);
  // "ANALOG" plus three blanks fills columns 1 to 9. The value therefore starts at "RA01235RE012",
  // and the 8-character limit cuts it to "RA01235R".
  EXPECT_EQ(r.AnalogText, "RA01235R");  // from column 10, at most 8 characters
  EXPECT_EQ(r.AdBits, 10);
  EXPECT_EQ(r.AdChannelMask, 0x38);
  EXPECT_EQ(r.AdGoBit, 2);
  // The ADCSXREG value is kept as register-name text, not parsed as a number.
  EXPECT_EQ(r.AdClockReg, "ADCON0");
  EXPECT_EQ(r.AdClockMask, 0xC0);
}

TEST_F(DeviceReader, ReadsEepromRegisters) {
  DeviceRecord r = read("16F84");
  EXPECT_EQ(r.EedataReg, 0x08);
  EXPECT_EQ(r.EeadrReg, 0x09);
  EXPECT_EQ(r.Eecon1Reg, 0x88);
  EXPECT_EQ(r.Eecon2Reg, 0x89);
  // The 16F84 section has no bare OSCCAL line and no ANSEL line. HasOscCal stays false and the
  // ANSEL register keeps -1.
  EXPECT_FALSE(r.HasOscCal);
  EXPECT_EQ(r.AnselReg, -1);
}

// In "I/O RA6 GP" the character at column 6 (A or B) picks the port slot. The second record shows
// "RB6 GP" landing in the RB slot and leaving RA empty.
TEST_F(DeviceReader, GpioPortTakesTheSlotNamedInColumnSix) {
  DeviceRecord r = read("12F675");
  EXPECT_EQ(r.Ports[kPortRA], "RA6");
  EXPECT_EQ(r.Ports[kPortRB], "");
  DeviceRecord b = read("X", {":X", "I/O RB6 GP", ":"});
  EXPECT_EQ(b.Ports[kPortRB], "RB6");
  EXPECT_EQ(b.Ports[kPortRA], "");
}

TEST_F(DeviceReader, OscillatorOptionsSkipRegisterLinesAndRestartAtMask) {
  // The 16F84 names OSCLP, OSCXT, OSCHS and OSCRC, so four options are kept in file order. Index 1
  // is XT_OSC with value 1, and "OSCMASK 03" gives mask 3.
  DeviceRecord r = read("16F84");
  ASSERT_EQ(r.OscOptions.size(), 4u);
  EXPECT_EQ(r.OscOptions[1].name, "XT_OSC");
  EXPECT_EQ(r.OscOptions[1].value, 1);
  EXPECT_EQ(r.OscOptions[3].name, "RC_OSC");
  EXPECT_EQ(r.OscMask, 3);

  // OSCCAL, OSCCON, OSCTUNE and OSC_ lines are no oscillator choices; OSCMASK empties the list.
  DeviceRecord c = read("12F675");
  // A bare OSCCAL line sets HasOscCal. "ANSEL 9F" and "OSCMASK 07" are read as hexadecimal.
  EXPECT_TRUE(c.HasOscCal);
  EXPECT_EQ(c.AnselReg, 0x9F);
  EXPECT_EQ(c.OscMask, 7);
  ASSERT_EQ(c.OscOptions.size(), 1u);
  EXPECT_EQ(c.OscOptions[0].name, "IRC_OSC");
  EXPECT_EQ(c.OscOptions[0].value, 4);
}

TEST_F(DeviceReader, OscillatorValueIsOneDigitAndListHoldsSixteen) {
  // This vector has no closing ":" line, so the section runs to the last line. "OSCMASK 13" comes
  // before the options because an OSCMASK line empties the list.
  std::vector<std::string> lines = {":X", "OSCMASK 13", "OSCA 12 EXT_OSC", "OSCB $12 ERC_OSC"};
  for (int i = 0; i < 20; ++i) lines.push_back("OSCN 1 N" + std::to_string(i));
  DeviceRecord r = read("X", lines);
  // Options 0 and 1 come from OSCA and OSCB. N0 to N13 then fill slots 2 to 15, and the six later
  // OSCN lines are dropped at the cap of 16.
  ASSERT_EQ(r.OscOptions.size(), 16u);
  EXPECT_EQ(r.OscOptions[0].value, 1);     // "12": only the first digit counts
  EXPECT_EQ(r.OscOptions[1].value, 0x12);  // "$12": a whole hexadecimal number
  EXPECT_EQ(r.OscOptions[15].name, "N13");
}

// One configuration-key line with the option slot it fills and the mask, word address and
// active-low mask expected after reading it.
struct ConfigCase {
  const char* line;
  ConfigOptionIndex index;
  int mask, word, activeLow;
};

class DeviceConfigKeys : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(DeviceConfigKeys, StoreMaskWordAndActiveLow) {
  const ConfigCase& c = GetParam();
  DeviceRecord r;
  // Each line is read alone inside a one-device section. Any slot it does not name stays zero, and
  // a trailing "/" copies the mask into the active-low mask.
  ReadDeviceLines({":X", c.line, ":"}, "X", r);
  EXPECT_EQ(r.ConfigOptions[c.index].mask, c.mask) << c.line;
  EXPECT_EQ(r.ConfigOptions[c.index].wordAddress, c.word) << c.line;
  EXPECT_EQ(r.ConfigOptions[c.index].activeLowMask, c.activeLow) << c.line;
}

// Without "$", only the leading digit run is taken, as hexadecimal: "0010" gives 0x10 and "3F30"
// stops at F, giving 3. With "$", hex letters count too, as in "$3FF0". A six-digit word such as
// 300003 is read whole.
INSTANTIATE_TEST_SUITE_P(Lines, DeviceConfigKeys,
                         ::testing::Values(ConfigCase{"WDTEN 0004 2007", kCfgWdten, 4, 0x2007, 0},
                                           ConfigCase{"CP 0010 2007 /", kCfgCp, 0x10, 0x2007, 0x10},
                                           ConfigCase{"CP 3F30 2007", kCfgCp, 3, 0x2007,
                                                      0},  // read up to the letter
                                           ConfigCase{"CP $3FF0 2007 /", kCfgCp, 0x3FF0, 0x2007, 0x3FF0},
                                           ConfigCase{"WDTEN 0001 300003", kCfgWdten, 1, 0x300003, 0},
                                           ConfigCase{"CPD 0100 2007 /", kCfgCpd, 0x100, 0x2007, 0x100},
                                           ConfigCase{"MCLRE 0020 2007", kCfgMclre, 0x20, 0x2007, 0},
                                           ConfigCase{"IESO 0002 2008", kCfgIeso, 2, 0x2008, 0},
                                           ConfigCase{"FCMEN 0001 2008", kCfgFcmen, 1, 0x2008, 0},
                                           ConfigCase{"BOR4V 0100 2008 /", kCfgBor4v, 0x100, 0x2008, 0x100},
                                           ConfigCase{"LVP 0080 2007", kCfgLvp, 0x80, 0x2007, 0},
                                           ConfigCase{"DEBUG 0800 2007 /", kCfgDebug, 0x800, 0x2007, 0x800},
                                           ConfigCase{"WRT 0600 2007", kCfgWrt, 0x600, 0x2007, 0},
                                           ConfigCase{"BOREN 0040 2007", kCfgBoren, 0x40, 0x2007, 0},
                                           ConfigCase{"BODEN 0040 2007", kCfgBoden, 0x40, 0x2007, 0},
                                           ConfigCase{"PWRTEN 0008 2007 /", kCfgPwrten, 8, 0x2007, 8}));

TEST_F(DeviceReader, CpKeyDoesNotTakeCpdLines) {
  // The CP key must not match the longer CPD key, so a CPD line leaves the CP mask at zero.
  DeviceRecord r = read("X", {":X", "CPD 0100 2007", ":"});
  EXPECT_EQ(r.ConfigOptions[kCfgCp].mask, 0);
  EXPECT_EQ(r.ConfigOptions[kCfgCpd].mask, 0x100);
}

TEST_F(DeviceReader, SectionWithoutClosingLineRunsIntoTheNextDevice) {
  // The 16F84 section has no closing ":". Reading it runs on through the 16F628 lines, so ROM
  // becomes 2048 and ANSEL is 0x9F. Reading 16F628 starts at its own header, so the 16F84 EERAM
  // value is absent. "ROM 4096" after the ":" is read for neither device.
  std::vector<std::string> lines = {":16F84",   "ROM 1024", "EERAM 64", ":16F628",
                                    "ROM 2048", "ANSEL 9F", ":",        "ROM 4096"};
  DeviceRecord a = read("16F84", lines);
  EXPECT_EQ(a.RomSize, 2048);
  EXPECT_EQ(a.EepromSize, 64);
  EXPECT_EQ(a.AnselReg, 0x9F);
  DeviceRecord b = read("16F628", lines);
  EXPECT_EQ(b.RomSize, 2048);
  EXPECT_EQ(b.EepromSize, 0);
}

TEST_F(DeviceReader, TrailingBlanksAndIgnoredLines) {
  // Trailing blanks are trimmed from the header, keys and values, so ":16F84   " still selects the
  // section and ":  " still closes it. ":RAM 77" does not end the section, since the VARB0 line
  // after it is still read.
  DeviceRecord r = read("16F84", {":16F84   ", "ROM 512   ", "OSCCAL  ", " RAM 99", ":RAM 77", "", "rom 9",
                                  "VARB0 0C  ", ":  "});
  EXPECT_EQ(r.RomSize, 512);
  EXPECT_TRUE(r.HasOscCal);
  EXPECT_EQ(r.RamBank[0], 0);  // blank- and colon-led lines and lower-case keys are ignored
  EXPECT_EQ(r.VarBlockStart[0], 0x0C);
}

TEST_F(DeviceReader, MissingSectionLeavesRecordUnchanged) {
  DeviceRecord r = read("16F877");
  // Reading a device that has no section leaves every field as it was, shown by comparing against
  // a copy taken before the call.
  DeviceRecord before = r;
  ReadDeviceLines(kSample, "16F999", r);
  EXPECT_EQ(r.RomSize, before.RomSize);
  EXPECT_EQ(r.Ports, before.Ports);
  EXPECT_EQ(r.TxdPin, "RC6");
}

TEST_F(DeviceReader, AnotherDeviceKeepsFileFieldsButNotPortsItLacks) {
  DeviceRecord r = read("16F877");
  // Reading a second device into a filled record replaces the port list: the 16F84 has only RA and
  // RB, so the other three slots become empty. Fields the 16F84 section does not name, such as WRT
  // and ANALOG, keep their 16F877 values.
  ReadDeviceLines(kSample, "16F84", r);
  EXPECT_EQ(r.Ports, (std::array<std::string, 5>{"RA5", "RB8", "", "", ""}));
  EXPECT_EQ(r.ConfigOptions[kCfgWrt].mask, 0x200);  // not in the 16F84 section: kept
  EXPECT_EQ(r.AnalogText, "RA01235R");
}

TEST_F(DeviceReader, ResetSetsOnlyTheFieldsWithDefaults) {
  DeviceRecord r = read("16F877");
  r.DeviceName = "16F877";
  // ResetDeviceRecord restores only fields with defaults: name "16C84", erase block -1, pins and
  // registers empty or zero, RAM bank 0 zero. RamBank[1], RomSize, the comparator count and the
  // ports keep what the file gave.
  ResetDeviceRecord(r);
  EXPECT_EQ(r.DeviceName, "16C84");
  EXPECT_EQ(r.EraseBlock, -1);
  EXPECT_EQ(r.TxdPin, "");
  EXPECT_EQ(r.Tmr1L, 0);
  EXPECT_EQ(r.EepromSize, 0);
  EXPECT_EQ(r.VarBlockStart[0], 0);
  EXPECT_EQ(r.VarBlockAllocStart[0], -1);
  EXPECT_EQ(r.RamBank[0], 0);
  EXPECT_EQ(r.RamBank[1], 80);  // from the file
  EXPECT_EQ(r.RomSize, 8192);
  EXPECT_EQ(r.ComparatorCount, 2);
  EXPECT_EQ(r.Ports[kPortRE], "RE3");
}

TEST_F(DeviceReader, BadHexValueLeavesTheFieldAlone) {
  // "VARE0 4F 5" carries an extra word and "xyz" is not hexadecimal. Neither changes its field, so
  // the end stays 0x4F from the first line and VRCON keeps 0.
  DeviceRecord r = read("X", {":X", "VARE0 4F", "VARE0 4F 5", "VRCON xyz", ":"});
  EXPECT_EQ(r.VarBlockEnd[0], 0x4F);
  EXPECT_EQ(r.VrconReg, 0);
}

TEST(DeviceFile, ReadsFromTheProgramFolderOrReportsError57) {
  namespace fs = std::filesystem;
  // The process id in the folder name keeps concurrent test runs apart.
  fs::path dir = fs::temp_directory_path() / ("ky_device_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  DeviceRecord r;
  // With no device file in the folder, the reader returns kErrorDeviceFileMissing.
  EXPECT_EQ(ReadDeviceFile(dir.string(), "16F84", r), kErrorDeviceFileMissing);
  {
    std::ofstream f(dir / "ky_dod16.pic", std::ios::binary);  // any spelling of the name
    // The file uses CRLF line ends, which the reader must strip for the "1024" value to parse.
    f << ":16F84\r\nROM 1024\r\n:\r\n";
  }
  // A folder path ending in "/" works as well as one without.
  EXPECT_EQ(ReadDeviceFile(dir.string() + "/", "16F84", r), 0);
  EXPECT_EQ(r.RomSize, 1024);
  fs::remove_all(dir);
}

struct ClassCase {
  const char* name;
  bool baseline, series18;
};

TEST(DeviceClasses, FollowTheNamePrefixes) {
  // Near misses sit beside the real classes. 16C554 and the bare "16C5" are not baseline, while
  // 16C505 and 16C57 are. Only the 18F names count as 18-series.
  const ClassCase cases[] = {
      {"16C54", true, false},   {"16C57", true, false},  {"16C554", false, false},  {"16C505", true, false},
      {"16F54", true, false},   {"16F57", true, false},  {"12C508", true, false},   {"12E519", true, false},
      {"12F509", true, false},  {"10F200", true, false}, {"10F206", true, false},   {"12C671", false, false},
      {"12F675", false, false}, {"16F84", false, false}, {"16F877A", false, false}, {"18F452", false, true},
      {"18F4520", false, true}, {"16C5", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsBaselineDevice(c.name), c.baseline) << c.name;
    EXPECT_EQ(Is18SeriesDevice(c.name), c.series18) << c.name;
  }
}

}  // namespace
}  // namespace ky
