// Ky_BAS with the real compiler, pager and assembler of the program folder, on a source in a
// folder whose name has a blank: the files the programmer loads, the error line on failure, and
// the configuration word against gpasm's for the same choice.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "chaindriver/driver.h"
#include "common/devicetable.h"
#include "common/errorfile.h"
#include "common/memimage.h"
#include "common/objfile.h"
#include "common/paths.h"
#include "common/process.h"
#include "common/textfile.h"
#include "tests/intel_hex.h"
#include "toolfolder.h"

#ifdef KY_TEST_WINDOW
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include "chaindriver/tky_bas.h"
#endif

namespace {

namespace fs = std::filesystem;
using kytest::Outcome;
using kytest::ToolFolder;

// The source lines of a fixture program with its DEFINE DEVICE line naming `device`.
std::vector<std::string> programFor(const std::string& fixture, const std::string& device) {
  auto lines = ky::readLines(std::string(KY_CHAIN_PROGRAMS) + "/" + fixture);
  EXPECT_TRUE(lines) << fixture;
  if (!lines) return {};
  for (std::string& l : *lines)
    if (ky::upper(l).rfind("DEFINE DEVICE", 0) == 0) l = "DEFINE DEVICE = " + device;
  return *lines;
}

// A line no compiler accepts, put in after line `after`; returns its line number.
int breakProgram(std::vector<std::string>& lines, size_t after) {
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after), "LET CNT = = 2");
  return static_cast<int>(after) + 1;
}

class RealChain : public ::testing::Test {
 protected:
  void writeSource(const std::string& name, const std::vector<std::string>& lines) {
    ASSERT_TRUE(ky::writeLines(m_folder.sourceFolder() + name + ".bas", lines));
  }
  std::string file(const std::string& name) const { return m_folder.sourceFolder() + name; }
  Outcome runConsole(const std::string& name) {
    return kytest::runProgram(KY_BAS_PATH, {"--console", name}, m_folder.sourceFolder(), kytest::kNoDisplay);
  }
  // The device number the programmer reads from the object file's trailer.
  static int objectDevice(const std::string& path) {
    auto image = std::make_unique<ky::MemoryImage>();
    return ky::readObjFile(path, *image) ? image->device : ky::kNoDevice;
  }

  ToolFolder m_folder{"my work"};
};

class RealChainDevices : public RealChain, public ::testing::WithParamInterface<const char*> {};

TEST_P(RealChainDevices, BuildsObjectAndHexWithTheDeviceInTheTrailer) {
  const std::string device = GetParam();
  writeSource("count up", programFor("count.bas", device));
  Outcome r = runConsole("count up");
  EXPECT_EQ(r.exitCode, ky::kExitBuilt) << r.err;
  EXPECT_TRUE(ky::fileExists(file("count up.HEX")));
  ASSERT_TRUE(ky::fileExists(file("count up.OBJ")));
  int expected = ky::deviceNumberByName(device);
  ASSERT_NE(expected, ky::kNoDevice) << device;
  EXPECT_EQ(objectDevice(file("count up.OBJ")), expected);
  // The last line names the HEX file and its size.
  ASSERT_FALSE(r.out.empty());
  std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
  EXPECT_EQ(last.rfind(file("count up.HEX") + ": ", 0), 0u) << r.out;
  EXPECT_NE(last.find(" words ("), std::string::npos) << last;
  EXPECT_EQ(r.out.find("/E 2"), std::string::npos) << r.out;
}

// A 14-bit part, a paged 14-bit part (the pager rewrites the text) and a 12-bit flash part, whose
// trailers are laid out differently.
INSTANTIATE_TEST_SUITE_P(Devices, RealChainDevices, ::testing::Values("16F84", "16F877A", "12F508"));

// The size line against the part's data sheet (program words, general-purpose RAM), the words
// the HEX file holds below the program memory's end, and the bytes the program DEFINEs.
TEST_F(RealChain, SizeLineCountsWordsOfThePartAndRamOfTheVariables) {
  struct Case {
    const char* device;
    int romWords, ramBytes;
  } cases[] = {{"16F84", 1024, 68}, {"16F877A", 8192, 368}, {"12F508", 512, 25}, {"18F452", 16384, 1536}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    std::map<std::string, int> ramUsed;
    // AA, CC: a byte each; BB: a word. The difference between the two builds is 4 bytes.
    for (const char* variant : {"plain", "vars"}) {
      std::vector<std::string> lines = {"DEFINE DEVICE = " + std::string(c.device), "LOOP: WAIT 1",
                                        "GOTO LOOP"};
      if (variant == std::string("vars"))
        lines.insert(lines.begin() + 1, {"DEFINE AA = AUTO", "DEFINE BB = AUTO AS WORD", "DEFINE CC = AUTO",
                                         "LET AA = 1", "LET BB = 2", "LET CC = 3"});
      writeSource(variant, lines);
      Outcome r = runConsole(variant);
      ASSERT_EQ(r.exitCode, ky::kExitBuilt) << r.err;
      int words = 0;
      for (const auto& [address, byte] : kytest::hexBytes(file(std::string(variant) + ".HEX")))
        if (address % 2 == 0 && address / 2 < c.romWords) ++words;
      ASSERT_GT(words, 0);
      const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
      int shownWords = -1, shownRom = -1, percent = -1, used = -1, total = -1;
      ASSERT_EQ(
          std::sscanf(last.c_str() + last.find(".HEX: ") + 6, "%d of %d words (%d %%), RAM %d of %d bytes",
                      &shownWords, &shownRom, &percent, &used, &total),
          5)
          << last;
      EXPECT_EQ(shownWords, words);
      EXPECT_EQ(shownRom, c.romWords);
      EXPECT_EQ(percent, (words * 100 + c.romWords / 2) / c.romWords);
      EXPECT_EQ(total, c.ramBytes);
      ramUsed[variant] = used;
    }
    EXPECT_EQ(ramUsed["vars"] - ramUsed["plain"], 4);
    EXPECT_GT(ramUsed["plain"], 0);  // the runtime registers
    // The 18F452's runtime registers fill the access bank (00h-7Fh; its AUTO blocks start at
    // 80h): banks 4 and 5, which no AUTO block reaches, are free, not taken.
    if (c.device == std::string("18F452")) {
      EXPECT_EQ(ramUsed["plain"], 128);
    }
  }
}

// Code the compiler lets through but the page bits push past the part's end: the pager's error
// names the BASIC line whose code no longer fits (the goto, once the call's bits are in).
TEST_F(RealChain, AProgramPageBitsPushPastTheEndIsToldItDoesNotFitAtItsBasicLine) {
  writeSource("fit", {"DEFINE DEVICE = 16F877A", "START: WAIT 1", "ASM", "          org       1FFDh",
                      "          call      START", "          goto      START", "          nop", "ENDASM",
                      "GOTO START"});
  Outcome r = runConsole("fit");
  EXPECT_EQ(r.exitCode, ky::kExitFailed);
  EXPECT_NE(r.err.find(file("fit.bas") + ":6: error: program does not fit into the 8192 words of 16F877A"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(ky::fileExists(file("fit.HEX")));
}

TEST_F(RealChain, TheShippedExampleBuilds) {
  auto lines = ky::readLines(KY_EXAMPLE_BLINK);
  ASSERT_TRUE(lines);
  writeSource("blink", *lines);
  Outcome r = runConsole("blink.bas");
  EXPECT_EQ(r.exitCode, ky::kExitBuilt) << r.err;
  EXPECT_TRUE(ky::fileExists(file("blink.HEX")));
  EXPECT_EQ(objectDevice(file("blink.OBJ")), ky::deviceNumberByName("16F84"));
}

TEST_F(RealChain, ACompilerErrorNamesTheLineAndLeavesNoObjectFile) {
  auto lines = programFor("count.bas", "16F84");
  int bad = breakProgram(lines, 6);
  writeSource("count up", lines);
  Outcome r = runConsole("count up");
  EXPECT_EQ(r.exitCode, ky::kExitFailed);
  auto err = ky::readLines(file("count up.ERR"));
  ASSERT_TRUE(err);
  ky::ErrorReport report = ky::parseErrorLines(*err);
  EXPECT_TRUE(report.failed);
  EXPECT_EQ(report.line, bad) << report.text;
  EXPECT_NE(r.err.find(file("count up.bas") + ":" + std::to_string(bad) + ": error: "), std::string::npos)
      << r.err;
  EXPECT_FALSE(ky::fileExists(file("count up.OBJ")));
  EXPECT_FALSE(ky::fileExists(file("count up.HEX")));
}

// The oscillator names a part's section of the device file lists ("OSCXT 1 XT_OSC").
std::set<std::string> listedOscillators(const std::string& device) {
  std::set<std::string> names;
  auto lines = ky::readLines(ky::folderOf(KY_BAS_PATH) + "Ky_DOD16.PIC");
  EXPECT_TRUE(lines) << "device file beside Ky_BAS";
  if (!lines) return names;
  bool inside = false;
  for (const std::string& l : *lines) {
    if (l.starts_with(":")) inside = l == ":" + device;
    if (!inside || !l.starts_with("OSC")) continue;
    size_t last = l.rfind(' ');
    if (last != std::string::npos && l.ends_with("_OSC")) names.insert(l.substr(last + 1));
  }
  return names;
}

// An oscillator as the DEVICE line names it, and gputils' symbol for the same choice.
struct Oscillator {
  const char* ours;
  const char* theirs;
};

struct OscillatorPart {
  const char* device;
  const char* processor;  // gpasm's spelling
  // The __config lines for the same program, "{}" standing for the oscillator symbol and "|"
  // between lines. The compiler always turns low-voltage programming off.
  const char* config;
  std::vector<std::pair<int, int>> compared;  // byte address and its implemented bits
  std::vector<Oscillator> oscillators;
};

const std::vector<std::pair<int, int>> kWord14 = {{0x400E, 0xFF}, {0x400F, 0x3F}};

const OscillatorPart kOscillatorParts[] = {
    {"16F84",
     "16f84",
     "__config {} & _WDT_OFF",
     kWord14,
     {{"LP_OSC", "_LP_OSC"}, {"XT_OSC", "_XT_OSC"}, {"HS_OSC", "_HS_OSC"}, {"RC_OSC", "_RC_OSC"}}},
    {"16F877A",
     "16f877a",
     "__config {} & _WDT_OFF & _LVP_OFF",
     kWord14,
     {{"LP_OSC", "_LP_OSC"}, {"XT_OSC", "_XT_OSC"}, {"HS_OSC", "_HS_OSC"}, {"RC_OSC", "_RC_OSC"}}},
    // FOSC2 is bit 4, away from FOSC1:0.
    {"16F628A",
     "16f628a",
     "__config {} & _WDT_OFF & _LVP_OFF",
     kWord14,
     {{"LP_OSC", "_LP_OSC"},
      {"XT_OSC", "_XT_OSC"},
      {"HS_OSC", "_HS_OSC"},
      {"EXT_OSC", "_EXTCLK_OSC"},
      {"RC_OSC", "_ER_OSC_CLKOUT"},
      {"ERC_OSC", "_ER_OSC_NOCLKOUT"},
      {"ERCP_OSC", "_ER_OSC_NOCLKOUT"},
      {"ERCC_OSC", "_ER_OSC_CLKOUT"},
      {"IRC_OSC", "_INTOSC_OSC_NOCLKOUT"},
      {"IRCP_OSC", "_INTOSC_OSC_NOCLKOUT"},
      {"IRCC_OSC", "_INTOSC_OSC_CLKOUT"}}},
    {"12F675",
     "12f675",
     "__config {} & _WDT_OFF",
     kWord14,
     {{"LP_OSC", "_LP_OSC"},
      {"XT_OSC", "_XT_OSC"},
      {"HS_OSC", "_HS_OSC"},
      {"EXT_OSC", "_EC_OSC"},
      {"RC_OSC", "_EXTRC_OSC_CLKOUT"},
      {"ERC_OSC", "_EXTRC_OSC_NOCLKOUT"},
      {"ERCP_OSC", "_EXTRC_OSC_NOCLKOUT"},
      {"ERCC_OSC", "_EXTRC_OSC_CLKOUT"},
      {"IRC_OSC", "_INTRC_OSC_NOCLKOUT"},
      {"IRCP_OSC", "_INTRC_OSC_NOCLKOUT"},
      {"IRCC_OSC", "_INTRC_OSC_CLKOUT"}}},
    // The 12-bit word sits at FFFh.
    {"12F509",
     "12f509",
     "__config {} & _WDT_OFF",
     {{0x1FFE, 0xFF}, {0x1FFF, 0x0F}},
     {{"LP_OSC", "_LP_OSC"}, {"XT_OSC", "_XT_OSC"}, {"IRC_OSC", "_IntRC_OSC"}, {"RC_OSC", "_ExtRC_OSC"}}},
    // The internal oscillator is the only one: the name is taken, no bit is its own.
    {"10F200",
     "10f200",
     "__config {} & _WDT_OFF",
     {{0x1FFE, 0xFF}, {0x1FFF, 0x0F}},
     {{"IRC_OSC", "_IntRC_OSC"}}},
    // CONFIG1H (oscillator), CONFIG2H (watchdog) and CONFIG4L (low-voltage programming).
    {"18F452",
     "18f452",
     "__config _CONFIG1H, {}|__config _CONFIG2H, _WDT_OFF_2H|__config _CONFIG4L, _LVP_OFF_4L",
     {{0x300001, 0x27}, {0x300003, 0x0F}, {0x300006, 0x85}},
     {{"LP_OSC", "_LP_OSC_1H"},
      {"XT_OSC", "_XT_OSC_1H"},
      {"HS_OSC", "_HS_OSC_1H"},
      {"HSPLL_OSC", "_HSPLL_OSC_1H"},
      {"RC_OSC", "_RC_OSC_1H"},
      {"ERC_OSC", "_RCIO_OSC_1H"},
      {"ERCP_OSC", "_RCIO_OSC_1H"},
      {"EXT_OSC", "_EC_OSC_1H"}}},
    // Four FOSC bits and the internal oscillator block.
    {"18F4520",
     "18f4520",
     "__config _CONFIG1H, {}|__config _CONFIG2H, _WDT_OFF_2H",
     {{0x300001, 0xCF}, {0x300003, 0x1F}},
     {{"LP_OSC", "_OSC_LP_1H"},
      {"XT_OSC", "_OSC_XT_1H"},
      {"HS_OSC", "_OSC_HS_1H"},
      {"HSPLL_OSC", "_OSC_HSPLL_1H"},
      {"RC_OSC", "_OSC_RC_1H"},
      {"ERC_OSC", "_OSC_RCIO6_1H"},
      {"ERCP_OSC", "_OSC_RCIO6_1H"},
      {"EXT_OSC", "_OSC_EC_1H"},
      {"IRC_OSC", "_OSC_INTIO67_1H"},
      {"IRCP_OSC", "_OSC_INTIO67_1H"},
      {"IRCC_OSC", "_OSC_INTIO7_1H"}}},
};

// What gpasm writes for the part with this oscillator, assembled in `folder`.
std::map<int, int> gpasmConfiguration(const std::string& gpasm, const std::string& folder,
                                      const OscillatorPart& part, const Oscillator& osc) {
  std::vector<std::string> source = {std::string("  list p=") + part.processor,
                                     std::string("  #include <p") + part.processor + ".inc>"};
  std::string config = part.config;
  config.replace(config.find("{}"), 2, osc.theirs);
  for (size_t from = 0; from <= config.size();) {
    size_t bar = config.find('|', from);
    if (bar == std::string::npos) bar = config.size();
    source.push_back("  " + config.substr(from, bar - from));
    from = bar + 1;
  }
  source.push_back("  end");
  const std::string asmPath = folder + "reference.asm", hexPath = folder + "reference.hex";
  EXPECT_TRUE(ky::writeLines(asmPath, source));
  ky::Started p = ky::startProcess(gpasm, {"-q", "-o", hexPath, asmPath}, folder);
  EXPECT_TRUE(p.ok());
  EXPECT_EQ(ky::waitProcess(p.pid, {}, std::chrono::milliseconds(20000)), std::optional<int>(0))
      << "gpasm refused " << asmPath;
  return kytest::hexBytes(hexPath);
}

std::string hexText(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// Every oscillator the device file lists for a part, named on its DEVICE line, reaches the
// configuration word of the HEX file with the bits gpasm gives the same choice.
TEST_F(RealChain, TheDeviceLinesOscillatorReachesTheConfigurationWord) {
  const std::string gpasm = ky::findOnPath("gpasm");
  if (gpasm.empty()) GTEST_SKIP() << "gpasm (gputils) is not installed";
  for (const OscillatorPart& part : kOscillatorParts) {
    std::set<std::string> tabled;
    for (const Oscillator& osc : part.oscillators) tabled.insert(osc.ours);
    EXPECT_EQ(tabled, listedOscillators(part.device)) << part.device << ": every listed oscillator, no other";
    for (const Oscillator& osc : part.oscillators) {
      SCOPED_TRACE(std::string(part.device) + ", " + osc.ours);
      writeSource("osc", programFor("count.bas", std::string(part.device) + ", " + osc.ours + ", WDT_OFF"));
      Outcome r = runConsole("osc");
      ASSERT_EQ(r.exitCode, ky::kExitBuilt) << r.err;
      std::map<int, int> ours = kytest::hexBytes(file("osc.HEX"));
      std::map<int, int> theirs = gpasmConfiguration(gpasm, m_folder.sourceFolder(), part, osc);
      for (auto [address, bits] : part.compared) {
        ASSERT_TRUE(ours.count(address) && theirs.count(address)) << std::hex << address;
        EXPECT_EQ(hexText(ours[address] & bits), hexText(theirs[address] & bits))
            << "configuration byte " << std::hex << address;
      }
    }
  }
}

#ifdef KY_TEST_WINDOW
// The window on the offscreen platform, run until its chain is done.
std::unique_ptr<TKy_BAS> runWindow(const std::string& name) {
  auto form = std::make_unique<TKy_BAS>(ky::folderOf(KY_BAS_PATH), ky::DriverOptions{false, name, true, {}});
  form->show();
  QElapsedTimer clock;
  clock.start();
  while (!form->chainDone() && clock.elapsed() < 20000) QApplication::processEvents();
  QApplication::processEvents();
  return form;
}

TEST_F(RealChain, TheWindowClosesAfterABuildAndShowsTheErrorLineAfterAFailure) {
  kytest::CurrentFolder cwd(m_folder.sourceFolder());
  writeSource("count up", programFor("count.bas", "16F84"));
  auto built = runWindow("count up");
  EXPECT_EQ(built->exitCode(), ky::kExitBuilt);
  EXPECT_FALSE(built->isVisible());
  EXPECT_TRUE(ky::fileExists(file("count up.OBJ")));

  auto lines = programFor("count.bas", "16F84");
  int bad = breakProgram(lines, 4);
  writeSource("count down", lines);
  auto failed = runWindow("count down");
  EXPECT_EQ(failed->exitCode(), ky::kExitFailed);
  EXPECT_TRUE(failed->isVisible());
  auto* errorFeld = failed->findChild<QPlainTextEdit*>("ErrorFeld");
  ASSERT_NE(errorFeld, nullptr);
  std::string shown = errorFeld->toPlainText().toStdString();
  EXPECT_NE(shown.find("(" + std::to_string(bad) + "): ERROR:"), std::string::npos) << shown;
  failed->close();
}
#endif

}  // namespace
