// Every mnemonic the compiler really writes must be known to the assembler on the core it was
// written for. The texts come from compilations: the statement programs here on devices of both
// cores, the simulated-run programs, the examples, and the frame of every shipped 12- and 14-bit
// device.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "assembler/assembler.h"
#include "assembler/device_info.h"
#include "assembler/instruction_set.h"
#include "assembler/source_line.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "compiler/core/driver.h"
#include "shipped_parts.h"

namespace {

namespace fs = std::filesystem;

// Each program is compiled once for every device of its row (its DEFINE DEVICE line replaced).
struct ProgramRow {
  const char* file;
  std::vector<const char*> devices;
};
const ProgramRow kPrograms[] = {
    {"statements.bas", {"16F84", "16F628A", "16F877A", "12F508", "12C508", "12F509", "16C56", "16F57"}},
    {"arrays.bas", {"16F84", "16F877A", "16F57"}},
    {"arith32.bas", {"16F84", "16F877A"}},
    {"pins_timing.bas", {"16F84", "16F628A", "16F877A", "12F508", "12F509", "16C56", "16F57"}},
    {"clock0.bas", {"16F84", "16F877A"}},
};

// One text the compiler wrote, and the device its DEVICE line names.
struct Compiled {
  std::string origin;  // "statements.bas on 12F508", for messages
  std::vector<std::string> src;
};

// Where a (mnemonic, core) pair was first seen.
struct Sighting {
  std::string origin;
  std::string line;
};
using Inventory = std::map<std::pair<std::string, za::Core>, Sighting>;

class Compilations {
 public:
  Compilations() {
    m_dir = fs::temp_directory_path() / ("za_mnemonics_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
  }
  ~Compilations() { fs::remove_all(m_dir); }

  // Compiles the program text as NAME.bas; the SRC lines, or an empty list with `error` filled.
  Compiled compile(const std::string& origin, const std::vector<std::string>& lines, std::string& error) {
    const std::string base = "PROG";
    ky::writeLines((m_dir / (base + ".bas")).string(), lines);
    fs::remove(m_dir / (base + ".SRC"));
    fs::path before = fs::current_path();
    fs::current_path(m_dir);
    std::istringstream in;
    std::ostringstream console;
    ky::compiler::Invocation call{{base, "/E"}, std::string(KY_DATA_DIR) + "/", &in, &console};
    int result = ky::compiler::compileProgram(call);
    fs::current_path(before);
    Compiled c{origin, {}};
    auto err = ky::readLines((m_dir / (base + ".ERR")).string());
    if (result != ky::compiler::kResultOk) {
      error = origin + ": " + (err && !err->empty() ? err->back() : "compilation failed");
      return c;
    }
    if (auto src = ky::readLines((m_dir / (base + ".SRC")).string())) c.src = *src;
    if (c.src.empty()) error = origin + ": no SRC file";
    return c;
  }

 private:
  fs::path m_dir;
};

std::vector<std::string> withDevice(std::vector<std::string> lines, const std::string& device) {
  for (std::string& l : lines)
    if (ky::upper(l).rfind("DEFINE DEVICE", 0) == 0) l = "DEFINE DEVICE = " + device;
  return lines;
}

// The core named by the first DEVICE line of a compiled text.
std::optional<za::Core> coreOf(const std::vector<std::string>& src) {
  for (size_t i = 0; i < src.size(); ++i) {
    za::SourceLine l = za::splitSourceLine(src[i], static_cast<int>(i + 1));
    if (l.lowerMnemonic == "device" && !l.operands.empty()) {
      auto cls = za::classOfDevice(za::deviceNameFromOperands(std::string(l.operands[0])));
      if (cls == za::DeviceClass::Series18) return za::Core::Series18;
      return cls == za::DeviceClass::Baseline12 ? za::Core::Baseline12 : za::Core::Midrange14;
    }
  }
  return std::nullopt;
}

// Adds the mnemonics of a compiled text; false when it names no 12- or 14-bit device.
bool collect(const Compiled& c, Inventory& inventory) {
  std::optional<za::Core> core = coreOf(c.src);
  if (!core) return false;
  for (size_t i = 0; i < c.src.size(); ++i) {
    const std::string& text = c.src[i];
    if (text.empty() || text[0] == ';') continue;
    za::SourceLine l = za::splitSourceLine(text, static_cast<int>(i + 1));
    if (l.lowerMnemonic.empty()) continue;
    inventory.try_emplace({l.lowerMnemonic, *core}, Sighting{c.origin, text});
  }
  return true;
}

const char* coreName(za::Core core) {
  return core == za::Core::Baseline12 ? "12-bit" : core == za::Core::Series18 ? "18-series" : "14-bit";
}

// A mnemonic outside the instruction tables must be one of the assembler's directives: assembled
// on its own, the line may fail for its operands but not for its mnemonic.
bool assemblerTakesAsDirective(const Sighting& s, za::Core core) {
  const char* device = core == za::Core::Baseline12 ? "16C56"
                       : core == za::Core::Series18 ? "18F452"
                                                    : "16F84";
  za::Assembly a = za::assemble({std::string("          device    ") + device, s.line});
  for (const za::AsmError& e : a.errors)
    if (e.text.find("unknown mnemonic") != std::string::npos ||
        e.text.find("does not exist on") != std::string::npos)
      return false;
  return true;
}

bool knownInstruction(const std::string& mnemonic, za::Core core) {
  return za::findMachineOp(core, mnemonic) || za::findPseudoOp(core, mnemonic);
}

// A simulated-run variant ("sim base FILE") holds only comments; its program is FILE, read anyway.
bool isVariant(const std::vector<std::string>& lines) {
  for (const std::string& l : lines)
    if (l.find("sim base ") != std::string::npos) return true;
  return false;
}

class EmittedMnemonics : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_inventory = new Inventory;
    s_errors = new std::vector<std::string>;
    s_frames18 = new std::vector<Compiled>;
    Compilations compilations;
    auto add = [&](const std::string& origin, const std::vector<std::string>& lines) {
      std::string error;
      Compiled c = compilations.compile(origin, lines, error);
      if (error.empty() && !collect(c, *s_inventory))
        error = origin + ": no DEVICE line of a 12- or 14-bit device";
      if (!error.empty()) s_errors->push_back(error);
    };
    for (const ProgramRow& row : kPrograms) {
      auto lines = ky::readLines(std::string(KY_MNEMONIC_PROGRAMS) + "/" + row.file);
      if (!lines) {
        s_errors->push_back(std::string(row.file) + ": cannot read");
        continue;
      }
      for (const char* device : row.devices)
        add(std::string(row.file) + " on " + device, withDevice(*lines, device));
    }
    for (const char* folder : {KY_SIM_PROGRAMS, KY_EXAMPLE_PROGRAMS})
      for (const auto& entry : fs::directory_iterator(folder)) {
        if (ky::upper(entry.path().extension().string()) != ".BAS") continue;
        auto lines = ky::readLines(entry.path().string());
        if (lines && !isVariant(*lines)) add(entry.path().filename().string(), *lines);
      }
    for (const std::string& device : ky::test::shippedParts()) {
      std::string error;
      bool series18 = za::classOfDevice(device) == za::DeviceClass::Series18;
      std::vector<std::string> program = {"DEFINE DEVICE = " + device, "END"};
      // a program that can enable interrupts keeps the interrupt entry at its vector
      if (series18) program.insert(program.begin() + 1, "SET INTCON,7");
      Compiled c = compilations.compile("frame of " + device, program, error);
      if (error.empty() && !collect(c, *s_inventory)) error = c.origin + ": no DEVICE line";
      if (!error.empty()) s_errors->push_back(error);
      else if (series18) s_frames18->push_back(c);
    }
  }
  static void TearDownTestSuite() {
    delete s_inventory;
    delete s_errors;
    delete s_frames18;
  }
  static Inventory* s_inventory;
  static std::vector<std::string>* s_errors;
  static std::vector<Compiled>* s_frames18;
};
Inventory* EmittedMnemonics::s_inventory = nullptr;
std::vector<std::string>* EmittedMnemonics::s_errors = nullptr;
std::vector<Compiled>* EmittedMnemonics::s_frames18 = nullptr;

TEST_F(EmittedMnemonics, EveryProgramCompiles) {
  for (const std::string& e : *s_errors) ADD_FAILURE() << e;
}

TEST_F(EmittedMnemonics, TheCollectionReachesBothCores) {
  // Guards the collection itself: a reader that found no instruction lines would pass the
  // next test with nothing checked.
  for (za::Core core : {za::Core::Baseline12, za::Core::Midrange14})
    for (const char* m : {"goto", "call", "movwf", "retlw", "btfsc", "jnz", "equ", "org"})
      EXPECT_TRUE(s_inventory->count({m, core})) << m << " never seen on the " << coreName(core) << " core";
  for (const char* m : {"option", "lcall"}) EXPECT_TRUE(s_inventory->count({m, za::Core::Baseline12})) << m;
  for (const char* m : {"retfie", "addlw", "sublw"})
    EXPECT_TRUE(s_inventory->count({m, za::Core::Midrange14})) << m;
}

// Every shipped 18-series device's frame becomes words at byte addresses: the reset goto at 0,
// the interrupt entry at the vector 8, the configuration bytes CONF0..CONF13 at 300000h.
TEST_F(EmittedMnemonics, EveryEighteenSeriesFrameAssembles) {
  ASSERT_EQ(s_frames18->size(), 15u) << "18F242, 18F252, 18F442, 18F452, 18F2520, 18F4520, 18F2550, 18F4550, "
                                        "18F2620, 18F4620, 18F2420, 18F4420, 18F14K22, 18F26K22, 18F46K22";
  for (const Compiled& c : *s_frames18) {
    SCOPED_TRACE(c.origin);
    za::AssemblerOptions options{std::string(KY_DATA_DIR) + "/Ky_DOD16.PIC"};
    za::Assembly a = za::assemble(c.src, options);
    for (const za::AsmError& e : a.errors) ADD_FAILURE() << "line " << e.line << ": " << e.text;
    EXPECT_EQ(a.image[0] & 0xFF00, 0xEF00) << "goto at the reset vector";
    const auto intup = std::find_if(a.symbols.begin(), a.symbols.end(),
                                    [](const za::SymbolValue& s) { return s.name == "$_INTUP"; });
    ASSERT_NE(intup, a.symbols.end());
    EXPECT_EQ(intup->value, 8);
    ASSERT_EQ(a.config18.size(), static_cast<size_t>(za::kConfig18Bytes));
    // erased bytes but low-voltage programming and the extended instruction set off (300006h
    // bits 2 and 6), as the compiler leaves them
    for (size_t n = 0; n < a.config18.size(); ++n)
      EXPECT_EQ(a.config18[n], n == 6 ? 0xBB : 0xFF) << "CONF" << n;
  }
}

TEST_F(EmittedMnemonics, TheAssemblerKnowsEveryOne) {
  for (const auto& [key, seen] : *s_inventory) {
    const auto& [mnemonic, core] = key;
    if (knownInstruction(mnemonic, core)) continue;
    EXPECT_TRUE(assemblerTakesAsDirective(seen, core))
        << "'" << mnemonic << "' is not known on the " << coreName(core) << " core; written in "
        << seen.origin << ": " << seen.line;
  }
}

}  // namespace
