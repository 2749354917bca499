// The configuration the compiler derives from a DEVICE line (oscillator, watchdog, power-up
// timer, reset pin, brown-out ...) must be the bits gpasm writes for the same __CONFIG choice,
// spelled with gputils' own option names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <set>

#include "chain_build.h"
#include "gpasm_tool.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* program;                 // the DEVICE line (and CONFIG lines), "|" between lines
  const char* processor;               // gpasm's name
  std::vector<std::string> reference;  // __CONFIG lines for gpasm
};

// The compiler always switches low-voltage programming and (18-series) the extended instruction
// set off, so the references do too.
// clang-format off
const Case kCases[] = {
    {"DEFINE DEVICE 16F887, HS_OSC, WDT_OFF, PWRTE_ON|CONFIG BOR4V_OFF", "16f887",
     {"__CONFIG _CONFIG1, _HS_OSC & _WDT_OFF & _PWRTE_ON & _LVP_OFF", "__CONFIG _CONFIG2, _BOR4V_BOR21V"}},
    {"DEFINE DEVICE 16F882, IRC_OSC, WDT_OFF, MCLR_INT", "16f882",
     {"__CONFIG _CONFIG1, _INTRC_OSC_NOCLKOUT & _WDT_OFF & _MCLRE_OFF & _LVP_OFF"}},
    {"DEFINE DEVICE 16F917, XT_OSC, WDT_OFF, PWRTE_ON", "16f917",
     {"__CONFIG _CONFIG, _XT_OSC & _WDT_OFF & _PWRTE_ON"}},
    {"DEFINE DEVICE 16F913, IRCC_OSC, WDT_ON, MCLR_INT", "16f913",
     {"__CONFIG _CONFIG, _INTRC_OSC_CLKOUT & _WDT_ON & _MCLRE_OFF"}},
    {"DEFINE DEVICE 18F4620, HS_OSC, WDT_OFF, PWRTE_ON", "18f4620",
     {"__CONFIG _CONFIG1H, _OSC_HS_1H", "__CONFIG _CONFIG2L, _PWRT_ON_2L", "__CONFIG _CONFIG2H, _WDT_OFF_2H",
      "__CONFIG _CONFIG4L, _LVP_OFF_4L & _XINST_OFF_4L"}},
    {"DEFINE DEVICE 18F2420, XT_OSC, WDT_OFF", "18f2420",
     {"__CONFIG _CONFIG1H, _OSC_XT_1H", "__CONFIG _CONFIG2H, _WDT_OFF_2H", "__CONFIG _CONFIG4L, _LVP_OFF_4L & _XINST_OFF_4L"}},
    {"DEFINE DEVICE 18F4550, HSPLL_OSC, WDT_OFF, MCLR_INT", "18f4550",
     {"__CONFIG _CONFIG1H, _FOSC_HSPLL_HS_1H", "__CONFIG _CONFIG2H, _WDT_OFF_2H", "__CONFIG _CONFIG3H, _MCLRE_OFF_3H",
      "__CONFIG _CONFIG4L, _LVP_OFF_4L & _XINST_OFF_4L"}},
    {"DEFINE DEVICE 18F2550, IRC_OSC, WDT_OFF", "18f2550",
     {"__CONFIG _CONFIG1H, _FOSC_INTOSCIO_EC_1H", "__CONFIG _CONFIG2H, _WDT_OFF_2H", "__CONFIG _CONFIG4L, _LVP_OFF_4L & _XINST_OFF_4L"}},
    {"DEFINE DEVICE 18F14K22, XT_OSC, WDT_OFF, PWRTE_ON", "18f14k22",
     {"__CONFIG _CONFIG1H, _FOSC_XT_1H", "__CONFIG _CONFIG2L, _PWRTEN_ON_2L", "__CONFIG _CONFIG2H, _WDTEN_OFF_2H",
      "__CONFIG _CONFIG4L, _LVP_OFF_4L & _XINST_OFF_4L"}},
    {"DEFINE DEVICE 18F26K22, IRC_OSC, WDT_OFF, MCLR_INT", "18f26k22",
     {"__CONFIG _CONFIG1H, _FOSC_INTIO67_1H", "__CONFIG _CONFIG2H, _WDTEN_OFF_2H",
      "__CONFIG _CONFIG3H, _MCLRE_INTMCLR_3H", "__CONFIG _CONFIG4L, _LVP_OFF_4L & _XINST_OFF_4L"}},
    {"DEFINE DEVICE 18F46K22, HS_OSC, WDT_ON", "18f46k22",
     {"__CONFIG _CONFIG1H, _FOSC_HSHP_1H", "__CONFIG _CONFIG4L, _LVP_OFF_4L & _XINST_OFF_4L"}},
};
// clang-format on

std::vector<std::string> splitBars(const std::string& text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '|') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// Address of a configuration word's name (_CONFIG1, _CONFIG2H ...) in gputils' header of the part.
std::optional<int> configAddress(const std::string& processor, const std::string& name) {
  auto lines = ky::readLines("/usr/share/gputils/header/p" + processor + ".inc");
  if (!lines) return std::nullopt;
  std::regex equ("^" + name + "\\s+EQU\\s+H'([0-9A-Fa-f]+)'.*");
  std::smatch m;
  for (const std::string& l : *lines)
    if (std::regex_match(l, m, equ)) return std::stoi(m[1].str(), nullptr, 16);
  return std::nullopt;
}

// The configuration cells (HEX byte addresses) the reference names: both bytes of a 14-bit word
// (2007h is byte 400Eh), one byte at 300000h.. on 18-series parts.
std::set<int> namedCells(const Case& c, bool series18) {
  std::set<int> cells;
  for (const std::string& line : c.reference) {
    std::string name = line.substr(9, line.find(',') - 9);
    std::optional<int> address = configAddress(c.processor, name);
    EXPECT_TRUE(address) << name;
    if (!address) continue;
    if (series18) cells.insert(*address);
    else cells.insert({*address * 2, *address * 2 + 1});
  }
  return cells;
}

TEST(ConfigWords, AgreeWithGpasmForTheSameChoice) {
  std::string gpasm = kytest::findGpasm();
  if (gpasm.empty()) GTEST_SKIP() << "gpasm (gputils) is not installed";
  fs::path dir = fs::temp_directory_path() / ("ky_config_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.program);
    ky::MemoryFiles files;
    std::vector<std::string> program = splitBars(c.program);
    program.push_back("END");
    ky::test::Verdict v = ky::test::buildProgram(program, files);
    ASSERT_EQ(v.outcome, ky::test::Outcome::Built) << v.detail;
    auto hex = files.readLines("PROG.HEX");
    ASSERT_TRUE(hex);
    std::string failure;
    std::vector<std::string> reference = {std::string("#include <p") + c.processor + ".inc>"};
    reference.insert(reference.end(), c.reference.begin(), c.reference.end());
    auto theirs = kytest::gpasmHexBytes(gpasm, dir, c.processor, reference, failure);
    ASSERT_TRUE(theirs) << failure;
    bool series18 = c.processor[1] == '8';
    // Every named cell as gpasm writes it; every other cell erased, as nothing chose a value there
    // (gpasm fills the partner byte of a named one with the part's default, which is no choice).
    const std::set<int> named = namedCells(c, series18);
    const std::map<int, int> ours = kytest::hexBytesOfLines(*hex);
    const int first = series18 ? 0x300000 : 0x400E;
    for (int a = first; a < first + (series18 ? 14 : 4); ++a) {
      auto our = ours.find(a);
      int value = our == ours.end() ? -1 : our->second;
      if (named.count(a)) {
        auto their = theirs->find(a);
        EXPECT_EQ(value, their == theirs->end() ? -1 : their->second) << std::hex << "at " << a;
      } else {
        int erased = series18 || a % 2 == 0 ? 0xFF : 0x3F;
        EXPECT_TRUE(value == -1 || value == erased) << std::hex << "at " << a << ": " << value;
      }
    }
  }
  fs::remove_all(dir);
}

}  // namespace
