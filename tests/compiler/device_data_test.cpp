// Checks over the shipped device files: every device has a definition and a symbol section, its
// runtime registers are all defined, and they overlap neither each other nor the AUTO blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/paths.h"
#include "common/textfile.h"
#include "compiler/core/device.h"

namespace ky {
namespace {

// Directory of the shipped data files, fixed at build time; every test here reads Ky_DOD16.PIC,
// DEFAULT.EQU or KY_DOD16.EQU from it.
const char* const kDataDir = KY_DATA_DIR;

// The devices of the programmer's table and the 18-series devices the compiler serves.
// clang-format off
const char* const kDevices[] = {
    "16C54",  "16C55",  "16C56",   "16C57",   "16C71",   "16C84",   "16C58",   "16C53",   "16C72",  "16C73",
    "16C74",  "16C61",  "16C62",   "16C64",   "16C65",   "16C620",  "16C621",  "16C622",  "16C63",  "16C83",
    "12C508", "12C509", "16C66",   "16C67",   "16C710",  "16C711",  "16C62A",  "16C64A",  "16C65A", "16C66A",
    "16C67A", "16C73A", "16C74A",  "16F83",   "16F84",   "12C671",  "12C672",  "16C505",  "16C554", "16C556",
    "16C558", "16C715", "16F873",  "16F874",  "16F876",  "16F877",  "16E623",  "16E624",  "16E625", "16C76",
    "16C77",  "12E518", "12E519",  "12E673",  "12E674",  "16F872",  "16F870",  "16F871",  "16F627", "16F628",
    "12F629", "12F675", "16F873A", "16F874A", "16F876A", "16F877A", "16F818",  "16F819",  "16F630", "16F676",
    "16F87",  "16F88",  "16F628A", "10F200",  "10F202",  "10F204",  "10F206",  "16F737",  "16F747", "16F767",
    "16F777", "12F508", "12F509",  "16F54",   "16F57",   "16F59",   "16F627A", "16F648A", "12F635", "12F683",
    "16F636", "16F639", "16F684",  "16F685",  "16F687",  "16F688",  "16F689",  "16F690",  "18F242", "18F252",
    "18F442", "18F452", "18F2520", "18F4520", "16F882", "16F883", "16F884", "16F886", "16F887", "16F913",
    "16F914", "16F916", "16F917", "18F2550", "18F4550", "18F2620", "18F4620", "18F2420", "18F4420", "18F14K22",
    "18F26K22", "18F46K22", "12F1822", "12F1840", "16F1503", "16F1705", "16F1709", "16F1823", "16F1825",
    "16F1827", "16F1847", "16F1938", "16F1939",
};
// clang-format on

struct Symbol {
  int address = 0;
  // -1 means the value had no ",bit" part, so the symbol names a whole register.
  int bit = -1;
};

// "NAME      EQU       0A0H" or "GIE       EQU       0BH,7"; nullopt for any other form.
std::optional<std::pair<std::string, Symbol>> parseEqu(const std::string& line) {
  std::istringstream in(line);
  std::string name, equ, value;
  // Only three tokens are read, so anything after the value, such as a trailing comment, is
  // ignored; a line whose second token is not EQU is refused.
  if (!(in >> name >> equ >> value) || equ != "EQU") return std::nullopt;
  Symbol s;
  auto comma = value.find(',');
  if (comma != std::string::npos) {
    // The bit is split off before the hex check: "0BH,7" gives bit 7 and leaves "0BH".
    s.bit = std::stoi(value.substr(comma + 1));
    value.erase(comma);
  }
  // The value must start with a digit and end in H: "0A0H" passes, while "A0H" or a plain "160"
  // returns nullopt and is counted as a bad line by readSymbolSection.
  if (value.empty() || value.back() != 'H' || !std::isdigit(static_cast<unsigned char>(value[0])))
    return std::nullopt;
  // The trailing H is dropped and the rest is read as hex, so "0A0H" becomes 160.
  s.address = std::stoi(value.substr(0, value.size() - 1), nullptr, 16);
  return std::make_pair(name, s);
}

struct SymbolSection {
  // Set once the ":DEVICE" header line has been seen.
  bool found = false;
  std::map<std::string, Symbol> symbols;
  // Lines inside the section that parseEqu refuses.
  std::vector<std::string> badLines;
  std::vector<std::string> duplicates;  // the assembler compares names without regard to case
  // Names starting with CONF plus a digit, such as CONF0 and CONF1.
  std::set<std::string> confLines;
};

// Skips lines until the header ":" + device, then collects EQU lines until a bare ":" line. Lines
// of a section that never meets a bare ":" are read up to the end of the file. A following
// ":OTHER" header fails parseEqu and counts as a bad line, so each section must be closed by a
// bare ":".
SymbolSection readSymbolSection(const std::vector<std::string>& lines, const std::string& device) {
  SymbolSection out;
  std::set<std::string> upperNames;
  bool in = false;
  for (std::string line : lines) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!in) {
      in = line == ":" + device;
      out.found |= in;
      continue;
    }
    if (line == ":") break;
    // Blank lines, comment lines and indented lines are skipped inside the section.
    if (line.empty() || line[0] == ';' || line[0] == ' ') continue;
    auto equ = parseEqu(line);
    if (!equ) {
      out.badLines.push_back(line);
      continue;
    }
    // Names are compared upper-cased, so "Status" after "STATUS" is reported as a duplicate.
    if (!upperNames.insert(upper(equ->first)).second) out.duplicates.push_back(equ->first);
    // Because indented lines were skipped, line[4] is the name's fifth character: "CONF0 EQU ..."
    // counts, "CONFIG EQU ..." does not.
    if (equ->first.rfind("CONF", 0) == 0 && line.size() > 4 &&
        std::isdigit(static_cast<unsigned char>(line[4])))
      out.confLines.insert(equ->first);
    // A later line with exactly the same name overwrites the earlier one.
    out.symbols[equ->first] = equ->second;
  }
  return out;
}

// first and last are both inclusive addresses.
struct Span {
  std::string name;
  int first, last;
};

int bankSize(const std::string& device) {
  // Bytes per RAM bank: 32 on baseline parts, 256 on 18-series parts, 128 otherwise.
  if (IsBaselineDevice(device)) return 0x20;
  return Is18SeriesDevice(device) ? 0x100 : 0x80;
}

bool selfProgramming(const std::string& d) {
  // Decided from the name from its third character on: "16F877A" gives "F87" and "16F628A" gives
  // "F628", both true; "16F84" gives "F84", which is false.
  return Is18SeriesDevice(d) || d.substr(2, 3) == "F87" || d.substr(2, 3) == "F81" ||
         d.substr(2, 3) == "F88" || d.substr(2, 4) == "F628" || d.substr(2, 4) == "F648";
}

// Runtime registers every device of the class must define, with their sizes in bytes.
std::vector<std::pair<std::string, int>> requiredRuntime(const std::string& device,
                                                         const DeviceRecord& record) {
  // These seven are required on every device; the sizes become span lengths in the overlap test.
  std::vector<std::pair<std::string, int>> names = {{"ARG0", 2}, {"ARG1", 2}, {"ARG2", 2}, {"ARG3", 2},
                                                    {"ARG4", 2}, {"ARG5", 1}, {"ERR_", 1}};
  if (IsBaselineDevice(device)) {
    for (const auto& port : record.Ports)
      if (!port.empty()) names.push_back({port.substr(0, 2) + "TRIS_", 1});
  } else {
    for (const char* n : {"PUPOPW", "PUPOPS", "PUPOPF", "PUPOPP", "TIMERX"}) names.push_back({n, 1});
    names.push_back({"PRTTAB", 5});
    names.push_back({"datptr_", 2});  // DATA is refused on 12-bit cores
  }
  if (Is18SeriesDevice(device)) {
    names.push_back({"PUPOPU", 1});
    names.push_back({"PUPOPB", 1});
    names.push_back({"ARITH32", 16});  // DEFINE ARITH32 places nothing on these parts
  }
  if (selfProgramming(device)) {
    for (const char* n : {"APCNT_H", "APCNT_L", "SPBCNT"}) names.push_back({n, 1});
    // Adds brpnt0l, brpnt0h and so on up to brpnt3h, eight names.
    for (int i = 0; i < 4; ++i)
      for (char hl : {'l', 'h'}) names.push_back({"brpnt" + std::to_string(i) + hl, 1});
  }
  return names;
}

// The AUTO blocks as absolute addresses; blocks 1..3 are kept as bank offsets + 128.
std::vector<Span> autoBlocks(const std::string& device, const DeviceRecord& r) {
  std::vector<Span> blocks;
  for (int n = 0; n < 4; ++n) {
    // A negative AllocStart marks a block the device does not have.
    if (r.VarBlockAllocStart[n] < 0) continue;
    // For n > 0 the stored address is the bank offset plus 128, so the base is n banks minus 128.
    // On a 128-byte bank a stored block 2 start of 90h gives 128 + 144 = 110h, which is offset 10h
    // in bank 2.
    int base = n == 0 ? 0 : n * bankSize(device) - 128;
    blocks.push_back({"block " + std::to_string(n), base + r.VarBlockStart[n], base + r.VarBlockEnd[n]});
  }
  return blocks;
}

// Touching spans overlap: [20h,21h] and [21h,22h] do, [20h,21h] and [22h,23h] do not.
bool overlap(const Span& a, const Span& b) { return a.first <= b.last && b.first <= a.last; }

class ShippedDevice : public ::testing::TestWithParam<const char*> {
 protected:
  // The three files are read once for all devices; a missing file becomes an empty vector, so each
  // test fails on its checks instead of crashing.
  static void SetUpTestSuite() {
    s_pic = readLines(std::string(kDataDir) + "/Ky_DOD16.PIC").value_or(std::vector<std::string>{});
    s_equ = readLines(std::string(kDataDir) + "/DEFAULT.EQU").value_or(std::vector<std::string>{});
    s_old = readLines(std::string(kDataDir) + "/KY_DOD16.EQU").value_or(std::vector<std::string>{});
  }
  // The record is reset before the device's section is read, so nothing left from earlier reads
  // can leak into it.
  DeviceRecord definition() const {
    DeviceRecord r;
    ResetDeviceRecord(r);
    ReadDeviceLines(s_pic, GetParam(), r);
    return r;
  }
  static std::vector<std::string> s_pic, s_equ, s_old;
};
std::vector<std::string> ShippedDevice::s_pic, ShippedDevice::s_equ, ShippedDevice::s_old;

TEST_P(ShippedDevice, DefinitionSectionDescribesTheDevice) {
  const std::string device = GetParam();
  DeviceRecord r = definition();
  // A zero RomSize is taken to mean the section is missing, and the remaining checks would be
  // meaningless.
  ASSERT_GT(r.RomSize, 0) << device << ": no definition section";
  EXPECT_GT(r.PageSize, 0);
  EXPECT_EQ(r.VarBlockAllocStart[0], 0) << "no AUTO block 0";
  EXPECT_LE(r.VarBlockStart[0], r.VarBlockEnd[0]);
  EXPECT_FALSE(r.Var8Letters.empty());
  EXPECT_TRUE(std::any_of(r.Ports.begin(), r.Ports.end(), [](auto& p) { return !p.empty(); }));
  EXPECT_NE(r.ConfigOptions[kCfgWdten].mask, 0) << "every device has a watchdog bit";
  EXPECT_NE(r.ConfigOptions[kCfgCp].mask, 0) << "every device has code protection";
  if (!Is18SeriesDevice(device)) {
    // A non-18-series device needs either an oscillator option list or OSCCAL.
    EXPECT_FALSE(r.OscOptions.empty() && !r.HasOscCal) << "no oscillator choice";
    // Each oscillator option may only use bits inside OscMask.
    for (const auto& o : r.OscOptions) EXPECT_EQ(o.value & ~r.OscMask, 0) << o.name;
  }
}

TEST_P(ShippedDevice, SymbolSectionsReadAndDefineTheRuntimeRegisters) {
  const std::string device = GetParam();
  DeviceRecord r = definition();
  // Both symbol files must pass the same checks for every device.
  for (const auto* file : {&s_equ, &s_old}) {
    SymbolSection section = readSymbolSection(*file, device);
    ASSERT_TRUE(section.found) << device;
    // The message is built only when the expectation fails, so front() is only reached on a
    // non-empty vector.
    EXPECT_TRUE(section.badLines.empty()) << device << ": " << section.badLines.front();
    EXPECT_TRUE(section.duplicates.empty()) << device << ": " << section.duplicates.front();
    EXPECT_TRUE(section.confLines.count("CONF0") && section.confLines.count("CONF1"));
    const auto& sym = section.symbols;
    for (const auto& [name, size] : requiredRuntime(device, r))
      EXPECT_TRUE(sym.count(name)) << device << ": " << name << " undefined";
    // This guards the at() calls below, which would throw on a missing name.
    ASSERT_TRUE(sym.count("ERG") && sym.count("ARG0"));
    // ERG and ARG0 share one address, and ARG1 lies two bytes above it.
    EXPECT_EQ(sym.at("ERG").address, sym.at("ARG0").address);
    EXPECT_EQ(sym.at("ARG1").address, sym.at("ERG").address + 2) << "ERG+2 must be ARG1";
    // The decimal routines step through ARG3, ARG3+1, ARG4, ARG4+1, ARG5 with FSR.
    EXPECT_EQ(sym.at("ARG4").address, sym.at("ARG3").address + 2);
    EXPECT_EQ(sym.at("ARG5").address, sym.at("ARG4").address + 2);
  }
}

// Only DEFAULT.EQU addresses are checked for overlap.
TEST_P(ShippedDevice, RuntimeRegistersAndAutoBlocksDoNotOverlap) {
  const std::string device = GetParam();
  DeviceRecord r = definition();
  SymbolSection section = readSymbolSection(s_equ, device);
  std::vector<Span> spans;
  for (const auto& [name, size] : requiredRuntime(device, r)) {
    auto it = section.symbols.find(name);
    if (it == section.symbols.end()) continue;  // reported by the test above
    int a = it->second.address;
    // The span covers size bytes: ARG0 at 20h with size 2 gives [20h,21h].
    spans.push_back({name, a, a + size - 1});
    // the routines name them without a bank: on 18-series parts that is the access bank's RAM
    int reach = Is18SeriesDevice(device) ? 0x80 : bankSize(device);
    // For example, with a 128-byte bank, PRTTAB at 7Ch with 5 bytes ends at 80h and fails.
    EXPECT_LT(a + size - 1, reach) << name << " must be reachable in bank 0";
  }
  std::vector<Span> blocks = autoBlocks(device, r);
  for (size_t i = 0; i < spans.size(); ++i) {
    // Each pair of runtime registers is compared once, and then each register against each AUTO
    // block.
    for (size_t j = i + 1; j < spans.size(); ++j)
      EXPECT_FALSE(overlap(spans[i], spans[j])) << device << ": " << spans[i].name << " / " << spans[j].name;
    for (const auto& b : blocks)
      EXPECT_FALSE(overlap(spans[i], b)) << device << ": " << spans[i].name << " in " << b.name;
  }
  // AUTO blocks must not overlap one another either.
  for (size_t i = 0; i < blocks.size(); ++i)
    for (size_t j = i + 1; j < blocks.size(); ++j)
      EXPECT_FALSE(overlap(blocks[i], blocks[j]))
          << device << ": " << blocks[i].name << " / " << blocks[j].name;
}

// On baseline devices each port's TRIS shadow must lie 10h above its port register; that register
// is PORT plus the port's second letter, or GPIO when no PORTx is defined.
TEST(ShippedDeviceFiles, TrisShadowsLieSixteenAbovePortsOnBaselineDevices) {
  auto pic = readLines(std::string(kDataDir) + "/Ky_DOD16.PIC").value_or(std::vector<std::string>{});
  auto equ = readLines(std::string(kDataDir) + "/DEFAULT.EQU").value_or(std::vector<std::string>{});
  int checked = 0;
  for (const char* device : kDevices) {
    if (!IsBaselineDevice(device)) continue;
    DeviceRecord r;
    // No ResetDeviceRecord is called here; each device starts from a freshly built record.
    ReadDeviceLines(pic, device, r);
    const auto sym = readSymbolSection(equ, device).symbols;
    for (const auto& port : r.Ports) {
      if (port.empty()) continue;
      std::string reg = "PORT" + port.substr(1, 1);
      int address = sym.count(reg) ? sym.at(reg).address : sym.count("GPIO") ? sym.at("GPIO").address : -1;
      ASSERT_GE(address, 0) << device << ": no register for " << port;
      ASSERT_TRUE(sym.count(port.substr(0, 2) + "TRIS_")) << device << " " << port;
      EXPECT_EQ(sym.at(port.substr(0, 2) + "TRIS_").address, address + 0x10) << device << " " << port;
      ++checked;
    }
  }
  // At least 20 ports must have been checked, so an empty device list or symbol file cannot pass
  // this test.
  EXPECT_GE(checked, 20);
}

// Register names that the compiler's output and runtime routines write.
TEST_P(ShippedDevice, RegistersTheCompilerUsesAreDefined) {
  const std::string device = GetParam();
  DeviceRecord r = definition();
  const auto& sym = readSymbolSection(s_equ, device).symbols;
  // These names are required everywhere; more are added below by core and by the features the
  // definition reports.
  std::vector<std::string> names = {"STATUS", "FSR", "PC", "INDIRECT", "RTCC"};
  if (!IsBaselineDevice(device)) names.insert(names.end(), {"PCLATH", "INTCON", "GIE", "T0IE", "T0IF"});
  if (!IsBaselineDevice(device) && !Is18SeriesDevice(device)) names.push_back("OPTION_R");
  if (Is18SeriesDevice(device)) names.insert(names.end(), {"FSR0H", "INTCON2", "RCON", "TABLAT"});
  if (r.Tmr1L) names.insert(names.end(), {"T1CON", "TMR1IE", "TMR1IF", "TMR1H", "PEIE"});
  // Converters wider than 8 bits need ADRESH, others ADRES.
  if (!r.AnalogText.empty()) names.push_back(r.AdBits > 8 ? "ADRESH" : "ADRES");
  // CMCON0 is required only on 10F20x parts with comparators; CMCON, further down, is required on
  // every part with comparators.
  if (r.ComparatorCount > 0 && device.rfind("10F20", 0) == 0) names.push_back("CMCON0");
  if (r.HasOscCal) names.push_back("OSCCAL_");
  if (r.Eecon1Reg >= 0)
    names.insert(names.end(), {"EEDTA", "EEADR", "EECON1", "EECON2", "RD_", "WR_", "WREN"});
  if (!r.AnalogText.empty()) names.insert(names.end(), {"ADCON0", "GO_DONE", "ADON"});
  if (r.ComparatorCount > 0) names.push_back("CMCON");
  if (r.VrconReg > 0) names.push_back("VRCON");
  if (r.AnselReg >= 0) names.push_back("ANSEL");
  if (!r.TxdPin.empty())
    names.insert(names.end(), {"TXSTA", "RCSTA", "TXREG", "RCREG", "SPBRG", "TRMT", "RCIE"});
  for (const auto& port : r.Ports)
    if (!port.empty() && !sym.count("GPIO")) names.push_back("PORT" + port.substr(1, 1));
  for (const auto& n : names) EXPECT_TRUE(sym.count(n)) << device << ": " << n;
  // Register addresses in the definition file agree with the symbol file.
  if (r.Eecon1Reg >= 0 && sym.count("EECON1")) {
    // Addresses the compiler takes from the definition file must match the symbol file.
    EXPECT_EQ(sym.at("EECON1").address, r.Eecon1Reg);
  }
  if (r.AnselReg >= 0 && sym.count("ANSEL")) {
    EXPECT_EQ(sym.at("ANSEL").address, r.AnselReg);
  }
  if (r.Tmr1L && sym.count("TMR1L")) {
    EXPECT_EQ(sym.at("TMR1L").address, r.Tmr1L);
  }
}

// Each device name becomes the test name suffix.
INSTANTIATE_TEST_SUITE_P(AllDevices, ShippedDevice, ::testing::ValuesIn(kDevices),
                         [](const auto& info) { return std::string(info.param); });

struct KnownDevice {
  const char* name;
  // An empty string means the device has no such port; the others are compared with the
  // definition's port entries.
  std::array<const char*, 5> ports;
  int rom, eeprom;
  bool oscCal, analog;
};

// A few data-sheet facts, to catch a generator that reads its sources wrongly.
TEST(ShippedDeviceFiles, AgreeWithDataSheetFacts) {
  // Each entry gives the port entries, ROM and EEPROM sizes, OSCCAL and analog facts that the
  // device's definition must match.
  const KnownDevice known[] = {
      {"16C84", {"RA5", "RB8", "", "", ""}, 1024, 64, false, false},
      {"16F84", {"RA5", "RB8", "", "", ""}, 1024, 64, false, false},
      {"16F877A", {"RA6", "RB8", "RC8", "RD8", "RE3"}, 8192, 256, false, true},
      {"16C57", {"RA4", "RB8", "RC8", "", ""}, 2048, 0, false, false},
      {"12F675", {"RA6", "", "", "", ""}, 1024, 128, true, true},
      {"12C508", {"", "RB6", "", "", ""}, 512, 0, true, false},
      {"12E518", {"", "RB6", "", "", ""}, 512, 16, true, false},  // serial EEPROM
      {"16F628A", {"RA8", "RB8", "", "", ""}, 2048, 128, false, false},
      {"18F452", {"RA7", "RB8", "RC8", "RD8", "RE3"}, 16384, 256, false, true},
      // 28-pin parts keep RE3 (the reset pin) alone on port E
      {"16F882", {"RA8", "RB8", "RC8", "", "RE4"}, 2048, 128, false, true},
      {"16F887", {"RA8", "RB8", "RC8", "RD8", "RE4"}, 8192, 256, false, true},
      {"16F917", {"RA8", "RB8", "RC8", "RD8", "RE4"}, 8192, 256, false, true},
      {"18F2550", {"RA7", "RB8", "RC8", "", "RE4"}, 16384, 256, false, true},
      {"18F4620", {"RA8", "RB8", "RC8", "RD8", "RE4"}, 32768, 1024, false, true},
      {"18F14K22", {"RA6", "RB8", "RC8", "", ""}, 8192, 256, false, true},
      {"18F26K22", {"RA8", "RB8", "RC8", "", "RE4"}, 32768, 1024, false, true},
      // enhanced core: 16F1709 has RB4..RB7 only, and no data EEPROM
      {"12F1840", {"RA6", "", "", "", ""}, 4096, 256, false, true},
      {"16F1825", {"RA6", "", "RC6", "", ""}, 8192, 256, false, true},
      {"16F1709", {"RA6", "RB8", "RC8", "", ""}, 8192, 0, false, true},
  };
  auto pic = readLines(std::string(kDataDir) + "/Ky_DOD16.PIC").value_or(std::vector<std::string>{});
  for (const auto& k : known) {
    DeviceRecord r;
    ReadDeviceLines(pic, k.name, r);
    // Each port entry must match exactly, including "" for an absent port.
    for (int p = 0; p < kPortCount; ++p) EXPECT_EQ(r.Ports[p], k.ports[p]) << k.name << " port " << p;
    EXPECT_EQ(r.RomSize, k.rom) << k.name;
    EXPECT_EQ(r.EepromSize, k.eeprom) << k.name;
    EXPECT_EQ(r.HasOscCal, k.oscCal) << k.name;
    EXPECT_EQ(!r.AnalogText.empty(), k.analog) << k.name;
  }
}

// The definition file's section headers must be exactly the kDevices list, with none extra and
// none missing.
TEST(ShippedDeviceFiles, ListExactlyTheSupportedDevices) {
  auto pic = readLines(std::string(kDataDir) + "/Ky_DOD16.PIC");
  ASSERT_TRUE(pic.has_value());
  std::set<std::string> sections;
  for (const auto& line : *pic)
    if (line.size() > 1 && line[0] == ':') sections.insert(line.substr(1));
  EXPECT_EQ(sections, std::set<std::string>(std::begin(kDevices), std::end(kDevices)));
}

}  // namespace
}  // namespace ky
