// The PIC parameter dialog's logic without its form: device list and facts, the options taken
// from a line, pin patterns and A/D values, and the line composed back. The last test composes
// lines for every shipped device and has the real compiler accept each of them.
#include <gtest/gtest.h>

#include <map>

#include "common/paths.h"
#include "common/process.h"
#include "common/textfile.h"
#include "editor/core/picparameter.h"
#include "testdir.h"

using namespace ky::tav;

namespace {

const std::string kData = KY_DATA_DIR "/";

std::vector<std::string> shippedLines(const char* name) {
  auto lines = ky::readLines(kData + name);
  EXPECT_TRUE(lines) << name;
  return lines ? *lines : std::vector<std::string>{};
}

const std::vector<std::string>& definitions() {
  static const auto lines = shippedLines("Ky_DOD16.PIC");
  return lines;
}

PicParameterModel modelFor(const std::string& line, const std::vector<std::string>& file = definitions()) {
  PicParameterModel m;
  std::string device = PicParameterModel::deviceOf(line);
  m.load(line, device, readPicDevice(file, device));
  return m;
}

// Sets the port's pins from letters for bits 7 .. 0: A analog, V reference, D input, X untouched.
void setPins(PicParameterModel& m, int port, const std::string& letters) {
  for (int i = 0; i < kPortBits; ++i) {
    PinCell& pin = m.pins[port][kPortBits - 1 - i];
    if (!pin.exists() || letters[i] == 'X') continue;
    bool taken = letters[i] == 'A'   ? pin.take(PinFunction::Analog)
                 : letters[i] == 'V' ? pin.take(PinFunction::VRef)
                                     : pin.take(PinFunction::Input);
    ASSERT_TRUE(taken) << "port " << port << " bit " << kPortBits - 1 - i;
  }
  m.setTris();
}

bool has(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

// A small definition file: a family-1 A/D device with a reference pin, a kind-1 comparator, and
// a second device whose opening line follows without a closing ":" (it belongs to the first).
const std::vector<std::string> kFixture = {
    "; comment lines are skipped",
    ":16C71",
    "ROM 1024",
    "RAM 36",
    "I/O RA5",
    "DIGITAL RA01234",
    "I/O RB8",
    "DIGITAL RB01234567",
    "INP RB7",
    "OSC 0123",
    "ADCFG 1",
    "ADBIT 8",
    "ANALOG   RA0123",
    "VREF RA3",
    "COMP 1",
    "PWRTE",
    ":16X99",
    "BODEN 0040 2007",
    ":",
    ":16F84",
    "OSC 01",
    ":",
};

}  // namespace

TEST(PicDeviceList, NamesFromTheSymbolFile) {
  EXPECT_EQ(
      picDeviceList({":16F84", "ARG0 EQU 20h", ":16F84", ":KY_VANTA", ":18F452", ":X", ":", ":10F200\r"}),
      (std::vector<std::string>{"10F200", "16F84", "18F452", "KY_VANTA"}));
  auto shipped = picDeviceList(shippedLines("DEFAULT.EQU"));
  EXPECT_EQ(shipped.size(), 133u);
  for (const char* d : {"16F84", "16F877A", "12F675", "10F200", "18F4520", "16F887", "16F917", "18F4550",
                        "18F26K22", "16F1825", "12F1840"})
    EXPECT_NE(std::find(shipped.begin(), shipped.end(), d), shipped.end()) << d;
}

TEST(PicDeviceList, WordsOfTheLine) {
  EXPECT_EQ(deviceLineWords("   Define Device 16f84,xt_osc ,  WDT_OFF\t adcfg 7"),
            (std::vector<std::string>{"16F84", "XT_OSC", "WDT_OFF", "ADCFG", "7"}));
  EXPECT_TRUE(deviceLineWords("LET A = 1").empty());
  EXPECT_EQ(PicParameterModel::deviceOf("define device"), kDefaultPicDevice);
  EXPECT_EQ(PicParameterModel::deviceOf("DEFINE DEVICE = 12F675, IRC_OSC"), "12F675");
}

TEST(PicDeviceFacts, SectionKeysOfTheShippedData) {
  PicDeviceFacts f = readPicDevice(definitions(), "16F877A");
  ASSERT_TRUE(f.found);
  std::map<std::string, std::string> rows;
  for (size_t r = 0; r < f.properties.size(); ++r)
    rows[std::to_string(r) + f.properties[r].first] = f.properties[r].second;
  EXPECT_EQ(rows["0ROM"], "8192 (2000H)");
  EXPECT_EQ(rows["2RA"], "6");
  EXPECT_EQ(rows["6RE"], "3");
  EXPECT_EQ(rows["8ADC"], "RA01235");
  EXPECT_EQ(rows["9ADC"], "RE012");
  // Timer 2, the two CCP modules and the MSSP's SPI pins as the 16F877A data sheet places them.
  EXPECT_EQ(rows["13TIMER 2"], "ja");
  EXPECT_EQ(rows["15CCP / PWM 0"], "CCP1 RC2");
  EXPECT_EQ(rows["16CCP / PWM 1"], "CCP2 RC1");
  EXPECT_EQ(rows["19SPI"], "SCK RC3 SDI RC4 SDO RC5");
  EXPECT_EQ(rows["14TIMER 3"], "-");
  EXPECT_EQ(f.oscDigits, "0123");
  EXPECT_EQ(f.adFamily, 3);
  EXPECT_EQ(f.adBits, 10);
  EXPECT_EQ(f.comparatorKind, 2);
  EXPECT_FALSE(f.hasAnsel);
  using F = PinFunction;
  EXPECT_EQ(f.pins[0][0].offered, (std::vector<F>{F::Input, F::Output, F::Analog}));
  EXPECT_EQ(f.pins[0][4].offered, (std::vector<F>{F::Input, F::Output}));
  EXPECT_FALSE(f.pins[0][6].exists());
  EXPECT_TRUE(f.pins[4][2].exists());
  EXPECT_FALSE(f.pins[4][3].exists());

  PicDeviceFacts g = readPicDevice(definitions(), "12F675");
  EXPECT_EQ(g.pins[0][3].offered, (std::vector<F>{F::Input}));  // INP RA3: no output
  EXPECT_EQ(g.oscDigits, "012345");
  EXPECT_EQ(g.mclrPin, "1");
  EXPECT_TRUE(g.hasAnsel);

  EXPECT_FALSE(readPicDevice(definitions(), "16F999").found);
}

TEST(PicDeviceFacts, SectionEndsOnlyAtAShortColonLine) {
  PicDeviceFacts f = readPicDevice(kFixture, "16C71");
  EXPECT_TRUE(f.brownOut);  // from the lines after ":16X99"
  EXPECT_TRUE(f.powerUp);
  EXPECT_EQ(f.pins[0][3].offered, (std::vector<PinFunction>{PinFunction::Input, PinFunction::Output,
                                                            PinFunction::Analog, PinFunction::VRef}));
  EXPECT_EQ(f.pins[1][7].offered, (std::vector<PinFunction>{PinFunction::Input}));
  EXPECT_EQ(readPicDevice(kFixture, "16F84").oscDigits, "01");
}

TEST(PicParameterCompose, DefaultsLeftOutOrWritten) {
  PicParameterModel m = modelFor("define device 16F84, xt_osc, wdt_off");
  ASSERT_TRUE(m.powerUp.enabled());
  m.powerUp.select(0);
  // The prescaler at its reset state (to the watchdog, 1:128) is a default as well.
  EXPECT_EQ(m.compose(), "         define device 16F84, xt_osc, wdt_off");
  m.noDefaults = false;
  EXPECT_EQ(m.compose(), "         define device 16F84, xt_osc, pwrte_off, wdt_off, protect_off, psa1, psv7");
  m.noDefaults = true;
  m.watchdog.select(1);
  m.powerUp.select(1);
  m.protect.select(1);
  EXPECT_EQ(m.compose(), "         define device 16F84, xt_osc, pwrte_on, wdt_on, protect_on");
  m.prescalerValue.select(6);
  EXPECT_EQ(m.compose(), "         define device 16F84, xt_osc, pwrte_on, wdt_on, protect_on, psa1, psv6");
}

TEST(PicParameterCompose, WrittenInTheCaseOfTheLine) {
  struct {
    const char* line;
    const char* composed;
  } cases[] = {
      {"DEFINE DEVICE 16F84, XT_OSC, WDT_ON", "         DEFINE DEVICE 16F84, XT_OSC, WDT_ON"},
      {"define device 16F84, xt_osc, wdt_on", "         define device 16F84, xt_osc, wdt_on"},
  };
  for (auto c : cases) {
    PicParameterModel m = modelFor(c.line);
    EXPECT_EQ(m.finalLine(), c.composed);
  }
}

TEST(PicParameterCompose, OptionsOfTheLineSelectTheirEntries) {
  PicParameterModel m = modelFor(
      "define device 12F675, irc_osc, pwrte_on, wdt_on, mclr_int, protect_on, gppu_on, boden_off, t0cs_int, "
      "t0se0, psa0, psv3, ansel9, R, cmcfg2, lvp_off");
  EXPECT_EQ(m.osc.index, 5);
  EXPECT_EQ(m.mclr.index, 0);
  EXPECT_EQ(m.pullUps.index, 0);
  EXPECT_EQ(m.prescaler.index, 0);
  EXPECT_EQ(m.prescalerValue.items.front(), "1:2");
  EXPECT_EQ(m.prescalerValue.index, 3);
  EXPECT_EQ(m.pins[0][0].function(), PinFunction::Analog);  // AN0
  EXPECT_EQ(m.pins[0][4].function(), PinFunction::Analog);  // AN3
  EXPECT_EQ(m.pins[0][1].function(), PinFunction::Input);
  m.noDefaults = false;
  EXPECT_EQ(
      m.finalLine(),
      "         define device 12F675, irc_osc, pwrte_on, wdt_on, mclr_int, protect_on, rbpu_on, boden_off, "
      "t0cs_int, t0se0, psa0, psv3, ansel9,R, cmcfg2, lvp_off");
}

TEST(PicParameterCompose, PrescalerOwnerChangesTheValueListAndKeepsItsPosition) {
  PicParameterModel m = modelFor("define device 16F84, psa0, psv3");
  EXPECT_EQ(m.prescalerValue.items.back(), "1:256");
  m.prescaler.select(1);
  m.rebuildPrescalerValues();
  EXPECT_EQ(m.prescalerValue.items.front(), "1:1");
  EXPECT_EQ(m.prescalerValue.items.back(), "1:128");
  EXPECT_EQ(m.prescalerValue.index, 3);
  EXPECT_TRUE(has(m.compose(), ", psa1, psv3"));
}

TEST(PicParameterAnalog, FamilyPatternsGiveTheirValue) {
  struct Case {
    std::string ra;
    int value;
    bool ok;
  };
  // clang-format off
  const Case cases[] = {
      {"XXXDAAAA", 0, true},  // RA4 is a digital pin: the pattern's X stands for it
      {"XXXDVAAA", 1, true},
      {"XXXDDDAA", 2, true},
      {"XXXDDDDD", 3, true},
      {"XXXDDDAD", 3, false},  // no such setting: the value stays, the check fails
  };
  // clang-format on
  for (const Case& c : cases) {
    PicParameterModel m = modelFor("define device 16C71", kFixture);
    setPins(m, 0, c.ra);
    EXPECT_EQ(m.portPattern(0), c.ra);
    EXPECT_EQ(m.adValue, c.value) << c.ra;
    EXPECT_EQ(m.adOk, c.ok) << c.ra;
    EXPECT_TRUE(has(m.compose(), ", adcfg" + std::to_string(c.value) + ",")) << m.compose();
  }
}

TEST(PicParameterAnalog, ShippedFamiliesAndChannels) {
  PicParameterModel a = modelFor("define device 16F877A");
  EXPECT_EQ(a.adValue, 7);  // all digital
  setPins(a, 0, "XXDDDDDA");
  EXPECT_EQ(a.adValue, 14);
  setPins(a, 4, "XXXXXDDA");
  EXPECT_FALSE(a.adOk);
  EXPECT_EQ(a.adValue, 14);
  EXPECT_TRUE(has(a.compose(), ", adcfg14,L, cmcfg7"));
  // Read back from a line, the setting shows in the pins.
  PicParameterModel b = modelFor("define device 16F877A, adcfg2, R");
  EXPECT_EQ(b.portPattern(0), "XXADAAAA");
  EXPECT_EQ(b.portPattern(4), "XXXXXDDD");
  EXPECT_TRUE(has(b.compose(), ", adcfg2,R"));

  // ANSEL devices: one bit per channel, RA before RC before RB (16F676: RA4 is AN3, RC0 AN4;
  // 16F690: RC6 is AN8, the first bit of ANSELH).
  PicParameterModel c = modelFor("define device 16F676");
  setPins(c, 0, "XXXAXXXX");
  setPins(c, 2, "XXXXAXXA");
  EXPECT_TRUE(has(c.compose(), ", ansel152,L")) << c.compose();
  PicParameterModel h = modelFor("define device 16F690, anselh0");
  const int highBefore = h.adValue >> 8;
  setPins(h, 2, "XAXXXXXX");
  EXPECT_EQ(h.adValue >> 8, highBefore | 1);
  EXPECT_TRUE(has(h.compose(), ", anselh" + std::to_string(highBefore | 1) + ",L")) << h.compose();
  PicParameterModel d = modelFor("define device 16F88");
  setPins(d, 0, "XXXAXXXA");
  setPins(d, 1, "AXXXXXXX");
  EXPECT_EQ(d.adValue, 0x51);  // AN0, AN4, AN6 (RB7)
}

TEST(PicParameterComparator, KindOneBoxes) {
  PicParameterModel m = modelFor("define device 16C71", kFixture);
  EXPECT_TRUE(has(m.compose(), ", cmcfg113"));
  m.comparatorBoxes[0] = true;  // on: +8
  m.comparatorBoxes[4] = true;  // output at the pin: no longer +0x40
  EXPECT_TRUE(has(m.compose(), ", cmcfg57"));
  PicParameterModel back = modelFor("define device 16C71, cmcfg57", kFixture);
  EXPECT_EQ(back.comparatorBoxes, m.comparatorBoxes);
}

TEST(PicParameterTris, DirectionValues) {
  PicParameterModel m = modelFor("define device 16F877A");
  m.pins[0][0].take(PinFunction::Output);
  m.setTris();
  EXPECT_EQ(m.trisText(0), "62 (3EH)");
  EXPECT_EQ(m.trisText(3), "255 (FFH)");
  EXPECT_EQ(m.trisText(4), "247 (F7H)");
  EXPECT_EQ(modelFor("define device 16F84").trisText(4), "0 (00H)");
}

// Every shipped device, a spread of choices per device; each line must read back to itself and
// compile on its own with the real compiler.
TEST(PicParameterAllDevices, ComposedLinesCompile) {
  const auto devices = picDeviceList(shippedLines("DEFAULT.EQU"));
  kytest::TempDir dir("kypicpar");
  const std::string prog = KY_PROGRAM_DIR "/";
  int compiled = 0;
  for (const std::string& device : devices) {
    PicDeviceFacts facts = readPicDevice(definitions(), device);
    ASSERT_TRUE(facts.found) << device;
    const int count = std::max<int>(facts.oscDigits.size(), 4);
    for (int k = 0; k < count; ++k) {
      // A/D settings come in through the line; the pins follow them.
      std::string start = "define device " + device;
      if (facts.adFamily == 0) start += k % 2 ? ", ansel" + std::to_string(0x55 << (k / 2 % 2)) : ", ansel0";
      else if (facts.adFamily > 0) start += ", adcfg" + std::to_string(facts.adFamily == 4 ? 0 : k * 3 % 8);
      PicParameterModel m;
      m.load(start, device, facts);
      m.noDefaults = k >= 2;
      m.osc.select(k % std::max<int>(facts.oscDigits.size(), 1));
      for (Choice* c : {&m.osc2, &m.osc1, &m.mclr, &m.powerUp, &m.watchdog, &m.protect, &m.pullUps, &m.wakeUp,
                        &m.brownOut, &m.timer0Clock, &m.timer0Edge, &m.prescaler, &m.justify})
        c->select(k % 2);
      m.rebuildPrescalerValues();
      m.prescalerValue.select(k * 5 % 8);
      if (facts.comparatorKind == 1)
        for (int b = 0; b < 8; ++b) m.comparatorBoxes[b] = (k * 37 >> b) & 1;
      if (facts.comparatorKind >= 2) m.comparatorValue = k % 8;
      const std::string line = m.finalLine();

      PicParameterModel back;
      back.noDefaults = m.noDefaults;
      back.load(line, device, facts);
      EXPECT_EQ(back.finalLine(), line);

      ky::removeFile(dir / "$$$RES.TC$");
      ASSERT_TRUE(ky::writeLines(dir / "p.bas", {line}));
      ky::Started s = kytest::quietly([&] {
        return ky::startProcess(prog + "Ky_DOD16", {dir / "p", "/E"}, dir.folder());
      });
      ASSERT_TRUE(s.ok());
      auto status = ky::waitProcess(s.pid, {}, std::chrono::seconds(20));
      ASSERT_TRUE(status) << "the compiler did not end: " << line;
      std::string result = kytest::readFile(dir / "$$$RES.TC$");
      EXPECT_EQ(result.substr(0, 1), "0") << line << "\n" << kytest::readFile(dir / "p.ERR");
      compiled += *status == 0 && result.substr(0, 1) == "0";
    }
  }
  std::printf("%d lines of %zu devices compiled\n", compiled, devices.size());
  EXPECT_GE(compiled, 4 * static_cast<int>(devices.size()));
}
