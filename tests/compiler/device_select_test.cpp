// DEFINE DEVICE, CONFIG and CONFn on a small device file: option table, configuration bytes,
// option register, A/D, comparator and voltage reference, and their errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "compiler/core/generators.h"
#include "compiler/core/state.h"
#include "compiler/core/tokens.h"
#include "compiler/statements/device/device_select.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

// Six device sections for the statement tests. 16F628A masks 0x13 so that FOSC2 (0x10) sits apart
// from FOSC1:0, 18F452 puts its words at 3000xxh, and 12C508 is a baseline part with OSCCAL.
const char* const kDeviceFile =
    ":16F84\n"
    "ROM 1024\n"
    "OSCMASK 03\n"
    "OSCRC 3 RC_OSC\n"
    "OSCXT 1 XT_OSC\n"
    "WDTEN 0004 2007\n"
    "PWRTEN 0008 2007 /\n"
    "CP $3FF0 2007 /\n"
    "WRT 0000 2007\n"
    ":\n"
    ":16F877\n"
    "ROM 8192\n"
    "OSCCAL\n"
    "OSCMASK 03\n"
    "OSCXT 1 XT_OSC\n"
    "WDTEN 0004 2007\n"
    "CP 3030 2007 /\n"
    "WRT 0200 2007\n"
    "BOREN 0040 2007\n"
    "LVP 0080 2007\n"
    "DEBUG 0800 2007 /\n"
    "IESO 0002 2008\n"
    "COMP 2\n"
    "VRCON 9D\n"
    "ANALOG   RA01235\n"
    ":\n"
    ":12F675\n"
    "ROM 1024\n"
    "ANSEL 9F\n"
    "ANALOG   RA0124\n"
    "WDTEN 0008 2007\n"
    "COMP 0\n"
    "VRCON 0\n"
    ":\n"
    ":16F628A\n"
    "ROM 2048\n"
    "OSCMASK 13\n"
    "OSCIRC $10 IRC_OSC\n"
    "OSCXT 1 XT_OSC\n"
    "OSCRC $13 RC_OSC\n"
    "WDTEN 0004 2007\n"
    ":\n"
    ":18F452\n"
    "ROM 16384\n"
    "OSCMASK 07\n"
    "OSCHSPLL 6 HSPLL_OSC\n"
    "OSCHS 2 HS_OSC\n"
    "WDTEN 0001 300003\n"
    "PWRTEN 0001 300002 /\n"
    "LVP 0004 300006\n"
    ":\n"
    ":12C508\n"
    "ROM 512\n"
    "OSCCAL\n"
    ":\n";

class DeviceSelect : public ::testing::Test {
 protected:
  // Each run writes the device file into a fresh folder and resets the device record and
  // configuration. It then points the context at fixture members so that DefineDevice and
  // ConfigStatement write their results where the tests can read them.
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("ky_select_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
    std::ofstream(m_dir / "Ky_DOD16.PIC", std::ios::binary) << kDeviceFile;
    m_device = DeviceRecord{};  // fields read from the file survive a reset, not a new record
    ResetDeviceRecord(m_device);
    ResetDeviceConfig(m_config);
    m_context.programDir = m_dir.string();
    m_context.deviceName = &m_name;
    m_context.deviceLine = &m_line;
    m_context.watchdogOn = &m_watchdog;
    m_context.objectFileMode = &m_objectMode;
    m_context.objectLinesWritten = &m_objectWritten;
    m_context.device = &m_device;
    m_context.config = &m_config;
    // Counts every symbol load and returns m_symbolError, so a test can make loading fail.
    m_context.loadSymbols = [this] {
      ++m_symbolLoads;
      return m_symbolError;
    };
    // Lines written to the output are collected instead of emitted, for the 18-series LIST checks.
    m_context.writeLine = [this](const std::string& line) { m_written.push_back(line); };
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // Tokens come already split, keyword first; the pass decides which work the statement does.
  int define(const std::vector<std::string>& tokens, int pass = 1) {
    m_context.pass = pass;
    return DefineDevice(m_context, tokens);
  }
  int config(const std::vector<std::string>& tokens, int pass = 1) {
    m_context.pass = pass;
    return ConfigStatement(m_context, tokens);
  }

  fs::path m_dir;
  DeviceRecord m_device;
  DeviceConfig m_config;
  DeviceContext m_context;
  std::string m_name = "16C84";
  // The starting name and line hold what the DEVICE statement must replace.
  std::string m_line = "device  16C84,wdt_on,protect_off";
  bool m_watchdog = false, m_objectMode = false, m_objectWritten = false;
  int m_symbolLoads = 0, m_symbolError = 0;
  std::vector<std::string> m_written;
};

TEST_F(DeviceSelect, DefineDeviceSetsLineWatchdogAndProtectionBits) {
  m_config.ConfigBytes[0] = m_config.ConfigBytes[1] = 0;  // so that every bit set shows
  // The line is rebuilt upper-case, "DEVICE" padded to 10 columns and options joined by commas.
  // With PROTECT_OFF, CP's active-low mask 0x3FF0 sets F0 in byte 0 and 3F in byte 1; WDT_ON adds
  // 0x04, giving F4. Symbols load once in pass 1.
  ASSERT_EQ(define({"DEVICE", "16F84", "WDT_ON", "PROTECT_OFF"}), 0);
  EXPECT_EQ(m_line, "DEVICE    16F84,WDT_ON,PROTECT_OFF");
  EXPECT_EQ(m_name, "16F84");
  EXPECT_EQ(m_device.RomSize, 1024);
  EXPECT_TRUE(m_watchdog);
  EXPECT_EQ(m_config.ConfigBytes[0], 0xF4);  // CP off (F0) and WDTEN (04)
  EXPECT_EQ(m_config.ConfigBytes[1], 0x3F);
  EXPECT_EQ(m_symbolLoads, 1);
}

TEST_F(DeviceSelect, ProtectionOnClearsActiveLowBits) {
  // Starting from the reset value 0xFF, PROTECT_ON clears 0x3FF0: byte 1 becomes FF & ~3F = C0.
  ASSERT_EQ(define({"DEVICE", "16F84", "PROTECT_ON", "WDT_OFF"}), 0);
  EXPECT_FALSE(m_watchdog);
  EXPECT_EQ(m_config.ConfigBytes[0], 0x0B);  // FF without F0 (CP) and 04 (WDTEN)
  EXPECT_EQ(m_config.ConfigBytes[1], 0xC0);
}

TEST_F(DeviceSelect, StatementErrors) {
  struct Case {
    std::vector<std::string> tokens;
    bool isDefine;
    int pass, error;
  };
  const Case cases[] = {
      {{"DEVICE", "16F84", "FAST_OSC"}, true, 1, 17},          // no such option
      {{"DEVICE", "16F84", "JW", "PROTECT_ON"}, true, 1, 17},  // windowed: no protection
      {{"DEVICE", "Z80"}, true, 1, 17},
      {{"WRT_ON"}, false, 1, 20},            // "WRT 0000": not on this device
      {{"XT_OSC", "WDT_ON"}, false, 1, 14},  // one option per CONFIG
      {{"ADCFG7"}, false, 1, 22},            // no A/D converter
      {{"CMCFG2"}, false, 1, 69},
      {{"VRCFG5"}, false, 1, 69},
  };
  // Every case rebuilds the fixture and preloads the 16F84 record. Error 17 marks an unknown
  // option or device, 14 too many tokens, 20 a bit the device lacks, 22 no A/D converter and 69 no
  // comparator or voltage reference.
  for (const auto& c : cases) {
    SetUp();
    ReadDeviceFile(m_dir.string(), "16F84", m_device);
    int error = c.isDefine ? define(c.tokens, c.pass) : config(c.tokens, c.pass);
    EXPECT_EQ(error, c.error) << c.tokens.front() << " ... " << c.tokens.back();
    TearDown();
  }
}

TEST_F(DeviceSelect, EqualsSignAfterDeviceIsTheSameStatement) {
  // An "=" after DEVICE is dropped from the line. A later DEVICE statement replaces the whole line
  // rather than adding to it.
  ASSERT_EQ(define({"DEVICE", "=", "16F84", "WDT_ON", "PROTECT_OFF"}), 0);
  EXPECT_EQ(m_line, "DEVICE    16F84,WDT_ON,PROTECT_OFF");
  EXPECT_EQ(define({"DEVICE", "=", "16F84", "XT_OSC", "WDT_OFF", "PWRTE_ON"}), 0);
  EXPECT_EQ(m_line, "DEVICE    16F84,XT_OSC,WDT_OFF,PWRTE_ON");
}

// The line the PIC parameter dialog writes: every option counts, however many there are.
TEST_F(DeviceSelect, LongOptionListSetsEveryOption) {
  ASSERT_EQ(define({"DEVICE", "16F84", "XT_OSC", "WDT_OFF", "PWRTE_ON", "PROTECT_ON", "RBPU_ON", "T0CS_INT",
                    "PSA0", "PSV3"}),
            0);
  EXPECT_EQ(m_line, "DEVICE    16F84,XT_OSC,WDT_OFF,PWRTE_ON,PROTECT_ON,RBPU_ON,T0CS_INT,PSA0,PSV3");
  EXPECT_FALSE(m_watchdog);
  EXPECT_EQ(m_config.ConfigBytes[0], 0x01);  // XT (01); WDTEN (04), /PWRTE (08) and CP (F0) cleared
  EXPECT_EQ(m_config.ConfigBytes[1], 0xC0);
  EXPECT_EQ(m_config.OptionValue, 0x53);  // /RBPU 0, INTEDG kept, T0CS 0, T0SE 1, PSA 0, PS 3
  // One unknown option anywhere in an otherwise valid list fails the whole statement with 17.
  EXPECT_EQ(define({"DEVICE", "16F84", "XT_OSC", "WDT_OFF", "PWRTE_ON", "FAST_OSC"}), 17);
}

TEST_F(DeviceSelect, JwWithoutProtectionIsAccepted) {
  // JW is rejected only together with PROTECT_ON.
  EXPECT_EQ(define({"DEVICE", "16F84", "JW", "PROTECT_OFF"}), 0);
  EXPECT_EQ(m_line, "DEVICE    16F84,JW,PROTECT_OFF");
}

TEST_F(DeviceSelect, ConfigOscillatorSetsConf0LowBits) {
  ASSERT_EQ(define({"DEVICE", "16F84"}), 0);
  // OSCMASK 03 limits the change to bits 1..0, which take XT's value 1 while the other six bits
  // stay set. The statement is stored with CONFIG padded to 10 columns.
  ASSERT_EQ(config({"XT_OSC"}), 0);
  EXPECT_EQ(m_config.ConfigBytes[0] & 3, 1);
  EXPECT_EQ(m_config.ConfigBytes[0] & ~3, 0xFC);
  EXPECT_EQ(m_config.ConfigLines, std::vector<std::string>{"CONFIG    XT_OSC"});
  EXPECT_EQ(config({"HS_OSC"}), 74);  // the device file offers no HS_OSC
}

// The oscillator, named on the DEVICE line or by CONFIG, sets the field the part's file gives it:
// FOSC2 apart from FOSC1:0 on the 16F628A, CONFIG1H (CONF1) on 18-series parts. Only a name the
// part lists counts, whole.
TEST_F(DeviceSelect, OscillatorOptionsSetTheirField) {
  struct Statement {
    bool isDefine;
    std::vector<std::string> tokens;
    int pass = 1;
  };
  struct Case {
    std::vector<Statement> statements;
    int error;  // of the last statement
    int conf0, conf1;
  };
  // Values worked from the file. 16F84: FF & ~03 | 01 = FD, and WDT_OFF clears 04, giving F9.
  // 16F628A: FF & ~13 = EC, and IRC ($10) gives FC, XT gives ED. 18F452 in CONF1: F8 | 2 = FA for
  // HS, F8 | 6 = FE for HSPLL.
  const Case cases[] = {
      {{{true, {"DEVICE", "16F84", "XT_OSC", "WDT_OFF"}}}, 0, 0xF9, 0xFF},
      {{{true, {"DEVICE", "16F84", "RC_OSC"}}}, 0, 0xFF, 0xFF},
      {{{true, {"DEVICE", "16F84"}}, {false, {"XT_OSC"}}}, 0, 0xFD, 0xFF},
      {{{true, {"DEVICE", "16F628A", "IRC_OSC"}}}, 0, 0xFC, 0xFF},
      {{{true, {"DEVICE", "16F628A", "XT_OSC"}}}, 0, 0xED, 0xFF},
      {{{true, {"DEVICE", "18F452", "HS_OSC"}}}, 0, 0xFF, 0xFA},
      {{{true, {"DEVICE", "18F452"}}, {false, {"HSPLL_OSC"}}}, 0, 0xFF, 0xFE},
      // CONFIG in pass 1 comes after the DEVICE line; the DEVICE line of pass 2 leaves it.
      {{{true, {"DEVICE", "16F84", "XT_OSC"}}, {false, {"RC_OSC"}}, {true, {"DEVICE", "16F84", "XT_OSC"}, 2}},
       0,
       0xFF,
       0xFF},
      {{{true, {"DEVICE", "16F84", "HS_OSC"}}}, 74, 0xFF, 0xFF},
      {{{true, {"DEVICE", "18F452", "IRC_OSC"}}}, 74, 0xFF, 0xFF},
      {{{true, {"DEVICE", "16F84"}}, {false, {"ERC_OSC"}}}, 74, 0xFF, 0xFF},  // not RC_OSC
      {{{true, {"DEVICE", "16F84", "HSPLL_OSC"}}}, 17, 0xFF, 0xFF},           // listed for no part here
  };
  // Statements run in order on one fixture; only the last one's error is checked.
  for (const auto& c : cases) {
    SetUp();
    int error = 0;
    for (const Statement& st : c.statements)
      error = st.isDefine ? define(st.tokens, st.pass) : config(st.tokens, st.pass);
    const Statement& last = c.statements.back();
    SCOPED_TRACE(last.tokens.front() + " ... " + last.tokens.back());
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(m_config.ConfigBytes[0], c.conf0);
    EXPECT_EQ(m_config.ConfigBytes[1], c.conf1);
    TearDown();
  }
}

TEST_F(DeviceSelect, ConfigLinesAreCollectedInPassOneOnlyAndAtMost51) {
  ASSERT_EQ(define({"DEVICE", "16F84"}), 0);
  // Sixty pass-1 CONFIG statements all succeed, but only the first 51 lines are kept.
  for (int i = 0; i < 60; ++i) ASSERT_EQ(config({"WDT_OFF"}), 0);
  EXPECT_EQ(m_config.ConfigLines.size(), 51u);
  // In pass 2 no line is added, yet the option still takes effect.
  ASSERT_EQ(config({"WDT_ON"}, 2), 0);
  EXPECT_EQ(m_config.ConfigLines.size(), 51u);
  EXPECT_TRUE(m_watchdog);
}

TEST_F(DeviceSelect, FieldValuesWordTwoAndPassOneClearing) {
  ASSERT_EQ(define({"DEVICE", "16F877"}), 0);
  // 16F877 masks worked. DEBUG 0x800 is active-low, so "off" sets bit 3 of byte 1. "WRT_ 1" puts
  // field value 1 at WRT's mask 0x200, bit 1 of byte 1. IESO 0x0002 in word 2008 clears bit 1 of
  // byte 2, giving FD.
  EXPECT_EQ(m_config.ConfigBytes[0] & 0x80, 0);     // LVP cleared in pass 1
  EXPECT_EQ(m_config.ConfigBytes[1] & 0x08, 0x08);  // DEBUG off = its active-low bit set
  ASSERT_EQ(config({"WRT_", "1"}, 2), 0);           // pass 2 takes two tokens
  EXPECT_EQ(m_config.ConfigBytes[1] & 0x02, 0x02);
  ASSERT_EQ(config({"WRT_OFF"}, 2), 0);
  EXPECT_EQ(m_config.ConfigBytes[1] & 0x02, 0);
  ASSERT_EQ(config({"IESO_OFF"}, 2), 0);
  EXPECT_EQ(m_config.ConfigBytes[2], 0xFD);  // second configuration word
  EXPECT_EQ(m_config.ConfigBytes[3], 0xFF);
  ASSERT_EQ(config({"MCLR_EXT"}, 2), 20);  // no MCLRE bit on this device
}

// The configuration bytes of an 18-series device are CONF0..CONF13 at 300000h..30000Dh, one
// byte each: WDTEN is bit 0 of 300003h, LVP and XINST (cleared in pass 1) bits 2 and 6 of 300006h.
TEST_F(DeviceSelect, EighteenSeriesSetsConfigBytesAndWritesObjectLinesOnce) {
  // In pass 1 the object-file mode is set but nothing is written. Pass 2 writes the two LIST lines
  // only once, however many DEVICE statements follow. Byte 6 is FF & ~(04|40) = BB.
  ASSERT_EQ(define({"DEVICE", "18F452", "WDT_OFF"}, 1), 0);
  EXPECT_TRUE(m_objectMode);
  EXPECT_TRUE(m_written.empty());
  EXPECT_EQ(m_config.ConfigBytes[3], 0xFE);
  EXPECT_EQ(m_config.ConfigBytes[6], 0xBB);
  ASSERT_EQ(define({"DEVICE", "18F452", "WDT_OFF"}, 2), 0);
  ASSERT_EQ(define({"DEVICE", "18F452", "WDT_OFF"}, 2), 0);
  EXPECT_EQ(m_written,
            (std::vector<std::string>{"                  LIST /M_OBJ", "                  LIST OBJ2HEX"}));
  EXPECT_EQ(m_config.ConfigBytes[0], 0xFF);
  ASSERT_EQ(define({"DEVICE", "18F452", "WDT_ON", "PWRTE_ON"}, 2), 0);
  EXPECT_TRUE(m_watchdog);
  EXPECT_EQ(m_config.ConfigBytes[3], 0xFF);
  EXPECT_EQ(m_config.ConfigBytes[2], 0xFE);  // power-up timer on: its active-low bit cleared
  EXPECT_EQ(define({"DEVICE", "18F452", "PROTECT_ON"}, 2), 20);  // no CP entry in this file
}

TEST_F(DeviceSelect, SymbolsLoadAtDefineInPassOneOrEveryStatementOfPassTwoWithOldVar) {
  // Without oldVar, only a pass-1 DEVICE loads symbols: one load here. With oldVar, pass 1 loads
  // nothing and every pass-2 statement loads, giving 1 + 2 = 3. A failing load makes the statement
  // return the loader's error.
  ASSERT_EQ(define({"DEVICE", "16F84"}, 1), 0);
  ASSERT_EQ(config({"WDT_ON"}, 1), 0);
  ASSERT_EQ(define({"DEVICE", "16F84"}, 2), 0);
  EXPECT_EQ(m_symbolLoads, 1);
  m_context.oldVar = true;
  ASSERT_EQ(define({"DEVICE", "16F84"}, 1), 0);
  ASSERT_EQ(define({"DEVICE", "16F84"}, 2), 0);
  ASSERT_EQ(config({"WDT_ON"}, 2), 0);
  EXPECT_EQ(m_symbolLoads, 3);
  m_symbolError = 51;
  EXPECT_EQ(config({"WDT_ON"}, 2), 51);
}

TEST_F(DeviceSelect, CalibrationWordDroppedInPassTwoWithoutOscCal) {
  // The calibration word is set after a pass-1 DEVICE and dropped in pass 2 when the part has no
  // OSCCAL line. The 16F877 below has one, so it is kept.
  ASSERT_EQ(define({"DEVICE", "16F84"}, 1), 0);
  EXPECT_TRUE(m_config.CalibrationWord);
  ASSERT_EQ(define({"DEVICE", "16F84"}, 2), 0);
  EXPECT_FALSE(m_config.CalibrationWord);
}

TEST_F(DeviceSelect, CalibrationWordKeptWithOscCal) {
  ASSERT_EQ(define({"DEVICE", "16F877"}, 2), 0);
  EXPECT_TRUE(m_config.CalibrationWord);
}

TEST_F(DeviceSelect, MissingDeviceFileIsError57) {
  fs::remove(m_dir / "Ky_DOD16.PIC");
  // The DEVICE statement passes on the reader's missing-file error 57.
  EXPECT_EQ(define({"DEVICE", "16F84"}), 57);
}

struct OptionCase {
  const char* device;
  std::vector<std::string> options;
  int expected;
};

TEST_F(DeviceSelect, OptionRegisterValue) {
  // Option register from FF. RBPU_ON clears bit 7, giving 7F. T0CS_INT and PSA0 clear bits 5 and
  // 3, giving D7. PSV2 sets PS to 2 and T0SE0 clears bit 4, giving EA. On 12C508, GPWU_ON and
  // GPPU_ON clear bits 7 and 6, and RBPU_ON clears bit 6. On 18F452, PSV0 alone gives F8.
  const OptionCase cases[] = {
      {"16F84", {}, 0xFF},
      {"16F84", {"RBPU_ON"}, 0x7F},
      {"16F84", {"T0CS_INT", "PSA0"}, 0xD7},
      {"16F84", {"PSV2", "T0SE0"}, 0xEA},
      {"16F877", {"GPPU_ON"}, 0x7F},
      {"12C508", {"GPWU_ON", "GPPU_ON"}, 0x3F},
      {"12C508", {"RBPU_ON"}, 0xBF},
      {"18F452", {"RBPU_ON", "PSV0"}, 0xF8},  // bit 7 is not /RBPU there
  };
  for (const auto& c : cases) {
    SetUp();
    std::vector<std::string> tokens = {"DEVICE", c.device};
    tokens.insert(tokens.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(define(tokens), 0) << c.device;
    EXPECT_EQ(m_config.OptionValue, c.expected) << c.device << " " << tokens.size();
    TearDown();
  }
}

// The options of a second DEVICE statement, with the A/D, ANSEL and ANSELH values expected after
// it; -1 means the value was never set.
struct AnalogCase {
  const char* device;
  std::vector<std::string> options;
  bool vcfg;
  int error, adValue, anselValue, anselhValue;
  bool notStarted;
};

TEST_F(DeviceSelect, AnalogSettings) {
  // ADCFG7 alone gives 0x87, while "ADCFG 4 L" gives 4 with bit 7 clear, and "*" marks the
  // converter as not started. A part with an ANSEL register takes only the ANSEL forms and one
  // without takes only ADCFG; either mismatch is 75. With VCFG given, ANSEL5 sets AdValue 0xC0.
  const AnalogCase cases[] = {
      {"16F877", {"ADCFG7"}, false, 0, 0x87, -1, -1, false},
      {"16F877", {"ADCFG", "4", "L"}, false, 0, 4, -1, -1, false},
      {"16F877", {"ADCFG6", "*"}, false, 0, 0x86, -1, -1, true},
      {"16F877", {"ADCFGX"}, false, 17, -1, -1, -1, false},
      {"16F877", {"ANSEL3"}, false, 75, -1, -1, -1, false},
      {"12F675", {"ADCFG3"}, false, 75, -1, -1, -1, false},
      {"12F675", {"ANSEL5"}, true, 0, 0xC0, 5, -1, false},
      {"12F675", {"ANSELH", "2", "L"}, false, 0, 0, -1, 2, false},
      {"16F84", {"ADCFG7"}, false, 22, -1, -1, -1, false},
  };
  for (const auto& c : cases) {
    SetUp();
    m_context.vcfgGiven = c.vcfg;
    ASSERT_EQ(define({"DEVICE", c.device}), 0);
    std::vector<std::string> tokens = {"DEVICE"};  // the device is selected already
    tokens.insert(tokens.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(define(tokens), c.error) << c.device << " " << c.options.front();
    // The A/D is marked configured exactly when the statement succeeded.
    EXPECT_EQ(m_config.AdConfigured, c.error == 0) << c.options.front();
    EXPECT_EQ(m_config.AdValue, c.adValue) << c.options.front();
    EXPECT_EQ(m_config.AnselValue, c.anselValue) << c.options.front();
    EXPECT_EQ(m_config.AnselhValue, c.anselhValue) << c.options.front();
    EXPECT_EQ(m_config.AdNotStarted, c.notStarted) << c.options.front();
    TearDown();
  }
}

TEST_F(DeviceSelect, AdcfgLeavesTheDeviceLine) {
  // ADCFG options and their operands are applied but left out of the rebuilt DEVICE line.
  ASSERT_EQ(define({"DEVICE", "16F877", "ADCFG7", "R"}), 0);
  EXPECT_EQ(m_line, "DEVICE    16F877");
  ASSERT_EQ(define({"DEVICE", "16F877", "ADCFG", "2"}), 0);
  EXPECT_EQ(m_line, "DEVICE    16F877");
  ASSERT_EQ(define({"DEVICE", "16F877", "ADCFG2", "WDT_ON"}), 0);
  EXPECT_EQ(m_line, "DEVICE    16F877,WDT_ON");
}

TEST_F(DeviceSelect, ComparatorAndVoltageReference) {
  // The CMCFG and VRCFG numbers are taken as decimal and set their "used" flags. The 12F675's
  // "COMP 0" makes CMCFG error 69.
  ASSERT_EQ(define({"DEVICE", "16F877", "CMCFG7", "VRCFG236"}), 0);
  EXPECT_TRUE(m_config.CmconUsed);
  EXPECT_EQ(m_config.CmconValue, 7);
  EXPECT_TRUE(m_config.VrconUsed);
  EXPECT_EQ(m_config.VrconValue, 236);
  EXPECT_EQ(define({"DEVICE", "12F675", "CMCFG7"}), 69);
}

// A CONFn keyword with its operand tokens, the pass, and the expected error plus the byte to
// inspect.
struct ConfCase {
  const char* keyword;
  std::vector<std::string> tokens;
  int pass, error, index, value;
};

TEST(ConfByte, StoresOneByteInPassOne) {
  // Operands may be decimal, "$" hex or "%" binary after an optional "=". Two values, or "=" with
  // none, give 14. "X", or a CONF number past 13, gives 17 and writes nothing. In pass 2 the byte
  // keeps its reset 0xFF.
  const ConfCase cases[] = {
      {"CONF1", {"=", "63"}, 1, 0, 1, 0x3F}, {"CONF0", {"$3A"}, 1, 0, 0, 0x3A},
      {"CONF13", {"%101"}, 1, 0, 13, 5},     {"CONF2", {"1", "2"}, 1, 14, 2, 0xFF},
      {"CONF3", {"="}, 1, 14, 3, 0xFF},      {"CONF4", {"X"}, 1, 17, 4, 0xFF},
      {"CONF14", {"1"}, 1, 17, 0, 0xFF},     {"CONF5", {"9"}, 2, 0, 5, 0xFF},  // pass 2 changes nothing
  };
  for (const auto& c : cases) {
    DeviceConfig config;
    ResetDeviceConfig(config);
    EXPECT_EQ(ConfByteStatement(config, c.pass, c.keyword, c.tokens), c.error) << c.keyword;
    EXPECT_EQ(config.ConfigBytes[c.index], c.value) << c.keyword;
  }
}

TEST(ConfigBits, MaskWordAndActiveLow) {
  DeviceConfig config;
  ResetDeviceConfig(config);
  // In word 2007, a mask in bits 7..0 lands in byte 0 and bits 15..8 in byte 1; word 2008 uses
  // bytes 2 and 3. WDT off clears 0x04, giving FB. CPD is active-low, so "on" clears 0x100, giving
  // byte 1 FE.
  ConfigOption wdt{0x0004, 0x2007, 0};
  EXPECT_EQ(SetConfigBits("16F84", wdt, false, std::nullopt, config), 0);
  EXPECT_EQ(config.ConfigBytes[0], 0xFB);
  ConfigOption cpd{0x0100, 0x2007, 0x0100};
  EXPECT_EQ(SetConfigBits("16F877", cpd, true, std::nullopt, config), 0);
  EXPECT_EQ(config.ConfigBytes[1], 0xFE);
  ConfigOption boren{0x0300, 0x2008, 0};
  // BOREN field 2 in bits 9..8 is binary 10, so byte 3 becomes FE. Field 7 is cut to the two bits
  // (11), giving FF. An empty option is error 20.
  EXPECT_EQ(SetConfigBits("16F690", boren, true, 2, config), 0);
  EXPECT_EQ(config.ConfigBytes[3], 0xFE);  // field 2 in bits 9..8
  EXPECT_EQ(SetConfigBits("16F690", boren, true, 7, config), 0);
  EXPECT_EQ(config.ConfigBytes[3], 0xFF);  // too wide a field stays inside its bits
  EXPECT_EQ(SetConfigBits("16F84", ConfigOption{}, true, std::nullopt, config), 20);
}

// The statements inside a compilation: the dispatcher's generators and the tokenizer in front.
namespace compiler_state {

using ky::compiler::CompilerState;

class DeviceStatements : public ::testing::Test {
 protected:
  // Unlike the fixture above, this one runs inside a whole compiler state. It writes a DEFAULT.EQU
  // with one PORTB symbol per part, registers the statement families and reads the device
  // definitions before resetting the state. ProgramDir here ends with "/".
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("ky_stmt_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
    std::ofstream(m_dir / "Ky_DOD16.PIC", std::ios::binary) << kDeviceFile;
    std::ofstream(m_dir / "DEFAULT.EQU", std::ios::binary)
        << ":16F84\nPORTB     EQU       06H\n:\n:16F877\nPORTB     EQU       06H\n:\n";
    ky::compiler::RegisterStatementFamilies();
    m_state.ProgramDir = m_dir.string() + "/";
    ky::compiler::ReadDeviceDefinitions(m_state);
    ky::compiler::ResetCompilerState(m_state);
    m_state.Pass = 1;
  }
  void TearDown() override { fs::remove_all(m_dir); }
  // Keywords CONF0..CONF13 all go to the single "CONF" generator, while CONFIG keeps its own. The
  // result is the state's error code, cleared first.
  int run(const std::string& keyword, const std::string& operands) {
    m_state.ErrorCode = 0;
    m_state.Keyword = keyword;
    auto generator =
        ky::compiler::FindGenerator(keyword.rfind("CONF", 0) == 0 && keyword != "CONFIG" ? "CONF" : keyword);
    EXPECT_NE(generator, nullptr) << keyword;
    if (generator) generator(m_state, operands);
    return m_state.ErrorCode;
  }
  // The operand text passes through the tokenizer before the DEVICE generator runs.
  int defineDevice(const std::string& operands) {
    m_state.ErrorCode = 0;
    ky::compiler::SplitStatement(m_state, operands);
    ky::compiler::GenerateDefineDevice(m_state);
    return m_state.ErrorCode;
  }
  fs::path m_dir;
  CompilerState m_state;
};

TEST_F(DeviceStatements, DefineDeviceThroughTheTokenizer) {
  // Blanks around commas are dropped by the tokenizer, giving the same line as the token form.
  ASSERT_EQ(defineDevice("DEVICE 16F84, WDT_ON, PROTECT_OFF "), 0);
  EXPECT_EQ(m_state.Device.DeviceName, "16F84");
  EXPECT_EQ(m_state.DeviceLine, "DEVICE    16F84,WDT_ON,PROTECT_OFF");
  EXPECT_TRUE(m_state.WatchdogOn);
  EXPECT_EQ(m_state.Device.RomSize, 1024);
  ASSERT_EQ(defineDevice("DEVICE 16F84, XT_OSC, WDT_OFF, PWRTE_ON "), 0);
  EXPECT_EQ(m_state.DeviceLine, "DEVICE    16F84,XT_OSC,WDT_OFF,PWRTE_ON");
  // The statement's tokens are still bounded by the tokenizer.
  std::string tooMany = "DEVICE 16F84";
  for (int k = 0; k < 60; ++k) tooMany += ", WDT_ON";
  // Sixty extra options exceed the tokenizer's token limit, giving 14, though DefineDevice itself
  // accepts long lists.
  EXPECT_EQ(defineDevice(tooMany + " "), 14);
}

TEST_F(DeviceStatements, ConfigAndConfBytesThroughTheDispatcherTable) {
  ASSERT_EQ(defineDevice("DEVICE 16F84 "), 0);
  ASSERT_EQ(run("CONFIG", "XT_OSC "), 0);
  EXPECT_EQ(m_state.Config.ConfigBytes[0] & 3, 1);
  EXPECT_EQ(m_state.Config.ConfigLines.back(), "CONFIG    XT_OSC");
  EXPECT_EQ(run("CONFIG", "WRT_ON "), 20);
  ASSERT_EQ(run("CONF1", "= 63 "), 0);
  EXPECT_EQ(m_state.Config.ConfigBytes[1], 0x3F);
  ASSERT_EQ(run("CONF2", "$1F "), 0);
  EXPECT_EQ(m_state.Config.ConfigBytes[2], 0x1F);
}

TEST_F(DeviceStatements, DefineStatementHandsDeviceOver) {
  m_state.Keyword = "DEFINE";
  auto define = ky::compiler::FindGenerator("DEFINE");
  ASSERT_NE(define, nullptr);
  // DEFINE hands "DEVICE ..." to the device statement, and the symbols load from DEFAULT.EQU's
  // 16F877 section. Options without a part keep the chosen device and load nothing more; naming a
  // different part gives 1017.
  define(m_state, "DEVICE 16F877, WDT_OFF ");
  EXPECT_EQ(m_state.ErrorCode, 0);
  EXPECT_EQ(m_state.Device.DeviceName, "16F877");
  EXPECT_EQ(m_state.DeviceLine, "DEVICE    16F877,WDT_OFF");
  ASSERT_EQ(m_state.Symbols.size(), 1u);  // the device's symbols, loaded in pass 1
  EXPECT_EQ(m_state.Symbols[0].name, "PORTB");
  define(m_state, "DEVICE WDT_ON ");
  EXPECT_EQ(m_state.ErrorCode, 0);
  EXPECT_EQ(m_state.DeviceLine, "DEVICE    16F877,WDT_ON");  // options alone keep the part
  EXPECT_EQ(m_state.Symbols.size(), 1u);
  define(m_state, "DEVICE 12F675 ");
  EXPECT_EQ(m_state.ErrorCode, 1017);  // a second part: the program names its device once
}

TEST_F(DeviceStatements, StateResetRestoresTheDefaults) {
  ASSERT_EQ(defineDevice("DEVICE 16F877, CMCFG7 "), 0);
  // The state reset restores the default name, clears the comparator use and sets the
  // configuration bytes back to FF. Fields read from the device file stay.
  ky::compiler::ResetCompilerState(m_state);
  EXPECT_EQ(m_state.Device.DeviceName, "16C84");
  EXPECT_FALSE(m_state.Config.CmconUsed);
  EXPECT_EQ(m_state.Config.ConfigBytes[0], 0xFF);
  EXPECT_EQ(m_state.Device.RomSize, 8192);  // from the file: kept until the next selection
}

}  // namespace compiler_state

}  // namespace
}  // namespace ky
