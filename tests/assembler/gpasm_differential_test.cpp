// Every instruction of the 12- and 14-bit cores, the enhanced 14-bit core and the 18 series, with the edge
// values of its operands, must give the same words as gputils' gpasm. The pseudo-instructions are compared
// with the machine sequences they stand for, written out here independently of the assembler's own tables.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "assembler/assembler.h"
#include "assembler/instruction_set.h"
#include "assembler/output_files.h"
#include "common/process.h"
#include "common/textfile.h"
#include "gpasm_tool.h"

namespace {

namespace fs = std::filesystem;

// Word address -> word of a HEX file's bytes.
std::map<int, int> wordsOf(const std::map<int, int>& bytes) {
  std::map<int, int> words;
  for (auto [address, low] : bytes) {
    auto high = bytes.find(address + 1);
    if (address % 2 == 0 && high != bytes.end()) words[address / 2] = high->second * 256 + low;
  }
  return words;
}

struct CoreSetup {
  za::Core core;
  const char* ourDevice;
  const char* gpasmProcessor;
  int maxFile;
  int maxGoto;
  int maxCall;
};

const CoreSetup kMidrange = {za::Core::Midrange14, "16F877A", "16f877a", 127, 2047, 2047};
// Enhanced core: file operands up to FFFh (bank 31, bank bits dropped as gpasm does).
const CoreSetup kEnhanced = {za::Core::Enhanced14, "16F1825", "16f1825", 0xFFF, 2047, 2047};
const CoreSetup kBaseline = {za::Core::Baseline12, "16C57", "16c57", 31, 511, 255};
// 18-series: byte addresses; maxGoto is the last even address of the 18F452's 32 KB.
const CoreSetup kPic18 = {za::Core::Series18, "18F452", "18f452", 0xFFF, 0x7FFE, 0x7FFE};

// File operands at the edges of the access bank (7Fh/80h, F7Fh/F80h), with the access flag
// left to the address and given as 0 and 1. A full address outside the access bank with the
// flag 0 is left out: gpasm encodes another register there, the assembler refuses it.
std::vector<std::string> fileAccessOperands(const std::string& middle) {
  std::vector<std::string> out;
  for (int f : {0, 0x7F, 0x80, 0xFF, 0x1FF, 0xF7F, 0xF80, 0xFFF})
    for (const char* a : {"", ",0", ",1"})
      if (!(f > 0xFF && f < 0xF80 && std::string(a) == ",0")) out.push_back(std::to_string(f) + middle + a);
  return out;
}

std::vector<std::string> pic18Operands(const za::MachineOp& op, const CoreSetup& s) {
  std::vector<std::string> out;
  switch (op.operands) {
    case za::OperandClass::FileAccess: return fileAccessOperands("");
    case za::OperandClass::FileDestAccess:
      out = fileAccessOperands(",0");
      for (const std::string& o : fileAccessOperands(",1")) out.push_back(o);
      out.push_back("128");  // destination left out: f
      return out;
    case za::OperandClass::FileBitAccess:
      for (const char* b : {",0", ",7"})
        for (const std::string& o : fileAccessOperands(b)) out.push_back(o);
      return out;
    case za::OperandClass::Literal4: return {"0", "15"};
    // Relative targets at both ends of the reach, counted from the next instruction.
    case za::OperandClass::Branch8: return {"$+2", "$+2+254", "$+2-256", "$"};
    case za::OperandClass::Branch11: return {"$+2", "$+2+2046", "$+2-2048", "$"};
    case za::OperandClass::LongJump: return {"0", "2", std::to_string(s.maxGoto)};
    case za::OperandClass::LongCall: return {"0", "2,1", std::to_string(s.maxCall) + ",0"};
    case za::OperandClass::Fast: return {"", "0", "1"};
    case za::OperandClass::Lfsr: return {"0,0", "1,2049", "2,4095"};
    // gpasm refuses PCL and TOSL..TOSU (FF9h, FFDh..FFFh) as destinations.
    case za::OperandClass::Movff: return {"0,4092", "4095,0", "291,3968"};
    default: return {};
  }
}

// FSR0 is register 4 and FSR1 register 6; the indirect moves also name them by INDF0/INDF1 (0, 1).
std::vector<std::string> enhancedOperands(const za::MachineOp& op) {
  switch (op.operands) {
    case za::OperandClass::Literal5: return {"0", "1", "31"};
    case za::OperandClass::Literal7: return {"0", "1", "127"};
    case za::OperandClass::Branch9: return {"$+1", "$+1+255", "$+1-256", "$"};
    case za::OperandClass::FsrOffset: return {"4,0", "4,31", "6,-32", "6,-1"};
    case za::OperandClass::Indirect:
      return {"++4", "--4", "4++",  "4--",   "++6",    "--6",   "6++",  "6--",
              "++0", "1--", "0[4]", "31[4]", "-32[6]", "-1[6]", "5[1]", "4"};
    default: return {};
  }
}

// One instruction line per operand combination at the edges of each operand's range.
std::vector<std::string> machineLines(const CoreSetup& s) {
  std::vector<std::string> out;
  // Far enough from 0 that the backward branches stay inside program memory.
  if (s.core == za::Core::Series18) out.push_back("org 4096");
  if (s.core == za::Core::Enhanced14) out.push_back("org 512");
  for (const za::MachineOp& op : za::machineOps(s.core)) {
    std::string m(op.mnemonic);
    auto add = [&](const std::string& operands) { out.push_back(m + " " + operands); };
    if (s.core == za::Core::Series18 && op.operands != za::OperandClass::None &&
        op.operands != za::OperandClass::Literal8) {
      for (const std::string& o : pic18Operands(op, s)) add(o);
      continue;
    }
    if (!enhancedOperands(op).empty()) {
      for (const std::string& o : enhancedOperands(op)) add(o);
      continue;
    }
    switch (op.operands) {
      case za::OperandClass::None: out.push_back(m); break;
      case za::OperandClass::File:
        for (int f : {0, 1, s.maxFile}) add(std::to_string(f));
        break;
      case za::OperandClass::FileDest:
        for (int f : {0, s.maxFile})
          for (int d : {0, 1}) add(std::to_string(f) + "," + std::to_string(d));
        break;
      case za::OperandClass::FileBit:
        for (int f : {0, 9, s.maxFile})
          for (int b : {0, 3, 7}) add(std::to_string(f) + "," + std::to_string(b));
        break;
      case za::OperandClass::Literal8:
        for (int k : {0, 1, 128, 255}) add(std::to_string(k));
        break;
      case za::OperandClass::Address:
        for (int a : {0, 1, m == "call" ? s.maxCall : s.maxGoto}) add(std::to_string(a));
        break;
      case za::OperandClass::TrisPort:
        for (int p : {5, 6, 7}) add(std::to_string(p));
        break;
      default: break;
    }
  }
  return out;
}

struct PseudoCase {
  const char* ours;
  const char* machine;  // the same program as gpasm reads it, lines separated by "|"
};

// Status is register 3 (C bit 0, DC bit 1, Z bit 2); the long forms set both page bits.
// clang-format off
const PseudoCase kMidrangePseudo[] = {
    {"jz 100", "btfsc 3,2|goto 100"},        {"jnz 100", "btfss 3,2|goto 100"},
    {"jc 100", "btfsc 3,0|goto 100"},        {"jnc 100", "btfss 3,0|goto 100"},
    {"jdc 100", "btfsc 3,1|goto 100"},       {"jb 33,5,7", "btfsc 33,5|goto 7"},
    {"jnb 127,0,2047", "btfss 127,0|goto 2047"}, {"cc 1000", "btfsc 3,0|call 1000"},
    {"lcall 1500", "bcf 10,3|bcf 10,4|call 1500"}, {"lcall 3000", "bsf 10,3|bcf 10,4|call 3000"},
    {"lcall 5000", "bcf 10,3|bsf 10,4|call 5000"}, {"ljmp 8000", "bsf 10,3|bsf 10,4|goto 8000"},
};
// clang-format on
// The enhanced core's long forms are movlp with the target's bits 8 and up, as gpasm's lcall.
const PseudoCase kEnhancedPseudo[] = {
    {"jz 100", "btfsc 3,2|goto 100"},   {"jnb 4095,7,2047", "btfss 4095,7|goto 2047"},
    {"cc 1000", "btfsc 3,0|call 1000"}, {"lcall 5000", "movlp 19|call 5000"},
    {"lcall 255", "movlp 0|call 255"},  {"ljmp 8191", "movlp 31|goto 8191"},
    {"ljmp 2048", "movlp 8|goto 2048"},
};
const PseudoCase kBaselinePseudo[] = {
    {"jz 100", "btfsc 3,2|goto 100"},         {"jnb 31,7,511", "btfss 31,7|goto 511"},
    {"cc 200", "btfsc 3,0|call 200"},         {"lcall 1100", "bcf 3,5|bsf 3,6|call 1100"},
    {"ljmp 700", "bsf 3,5|bcf 3,6|goto 700"}, {"lcall 1560", "bsf 3,5|bsf 3,6|call 1560"},
};

// STATUS is FD8h (4056) and WREG FE8h (4072); jumps keep the skip-and-goto form, without page bits.
// clang-format off
const PseudoCase kPic18Pseudo[] = {
    {"jz 100", "btfsc 4056,2|goto 100"},     {"jnz 100,A", "btfss 4056,2|goto 100"},
    {"jc 32766", "btfsc 4056,0|goto 32766"}, {"jnc 0", "btfss 4056,0|goto 0"},
    {"jdc 64", "btfsc 4056,1|goto 64"},      {"jb 4033,3,16", "btfsc 4033,3|goto 16"},
    {"jnb 200,7,8", "btfss 200,7|goto 8"},   {"cc 300", "btfsc 4056,0|call 300"},
    {"lcall 1000", "call 1000"},             {"ljmp 2000", "goto 2000"},
    {"rlf 5,1", "rlcf 5,1"},                 {"rrf 200,0", "rrcf 200,0"},
    {"clrw", "clrf 4072"},                   {"decf 129,A", "decf 129,1,0"},
};
// clang-format on

class GpasmDifferential : public kytest::GpasmTest<> {
 protected:
  std::map<int, int> gpasmWords(const CoreSetup& s, const std::vector<std::string>& lines) {
    std::string failure;
    auto bytes = kytest::gpasmHexBytes(m_gpasm, m_dir, s.gpasmProcessor, lines, failure);
    EXPECT_TRUE(bytes) << failure;
    return bytes ? wordsOf(*bytes) : std::map<int, int>{};
  }

  std::map<int, int> ourWords(const CoreSetup& s, const std::vector<std::string>& lines) {
    std::vector<std::string> src = {std::string("          device    ") + s.ourDevice};
    for (const auto& l : lines) src.push_back("          " + l);
    za::Assembly a = za::assemble(src);
    for (const auto& e : a.errors)
      ADD_FAILURE() << "line " << e.line << ": " << e.text << " in " << src[e.line - 1];
    std::map<int, int> words;
    for (int w = 0; w < za::kIdAddress; ++w)
      if (a.image[w] >= 0) words[w] = a.image[w];
    return words;
  }

  void compare(const CoreSetup& s, const std::vector<std::string>& ours,
               const std::vector<std::string>& theirs, const std::vector<std::string>& shown) {
    auto mine = ourWords(s, ours);
    auto ref = gpasmWords(s, theirs);
    ASSERT_FALSE(ref.empty());
    ASSERT_EQ(mine.size(), ref.size());
    for (const auto& [addr, word] : ref) {
      std::string what = addr < static_cast<int>(shown.size()) ? shown[addr] : "?";
      EXPECT_EQ(mine[addr], word) << "word " << addr << " of " << what;
    }
  }

  void compareMachine(const CoreSetup& s) {
    auto lines = machineLines(s);
    compare(s, lines, lines, lines);
  }

  template <size_t N>
  void comparePseudo(const CoreSetup& s, const PseudoCase (&cases)[N]) {
    std::vector<std::string> ours, theirs, shown;
    for (const auto& c : cases) {
      ours.push_back(c.ours);
      std::string m = c.machine;
      size_t start = 0;
      while (true) {
        size_t bar = m.find('|', start);
        theirs.push_back(m.substr(start, bar - start));
        shown.push_back(c.ours);
        if (bar == std::string::npos) break;
        start = bar + 1;
      }
    }
    compare(s, ours, theirs, shown);
  }
};

TEST_F(GpasmDifferential, MidrangeInstructions) { compareMachine(kMidrange); }
TEST_F(GpasmDifferential, BaselineInstructions) { compareMachine(kBaseline); }
TEST_F(GpasmDifferential, MidrangePseudoInstructions) { comparePseudo(kMidrange, kMidrangePseudo); }
TEST_F(GpasmDifferential, BaselinePseudoInstructions) { comparePseudo(kBaseline, kBaselinePseudo); }
TEST_F(GpasmDifferential, EnhancedInstructions) { compareMachine(kEnhanced); }
TEST_F(GpasmDifferential, EnhancedPseudoInstructions) { comparePseudo(kEnhanced, kEnhancedPseudo); }

// CONFIG1/CONFIG2 at 8007h/8008h and data EEPROM at F000h: the whole HEX file, byte for byte.
TEST_F(GpasmDifferential, EnhancedConfigurationAndEeprom) {
  std::vector<std::string> src = {"          device    16F1825", "          movlb 3",
                                  "          __config 8007h, 3FE4h", "          __config 8008h, 1DFFh",
                                  "          EEPROM[0] 1,255,66"};
  za::Assembly a = za::assemble(src);
  for (const auto& e : a.errors) ADD_FAILURE() << "line " << e.line << ": " << e.text;
  std::string failure;
  auto ref = kytest::gpasmHexBytes(
      m_gpasm, m_dir, "16f1825",
      {"movlb 3", "__config 0x8007, 0x3FE4", "__config 0x8008, 0x1DFF", "org 0xF000", "de 1,255,66"},
      failure);
  ASSERT_TRUE(ref) << failure;
  EXPECT_EQ(kytest::hexBytesOfLines(za::hexRecords(a)), *ref);
}

TEST_F(GpasmDifferential, Series18Instructions) { compareMachine(kPic18); }
TEST_F(GpasmDifferential, Series18PseudoInstructions) { comparePseudo(kPic18, kPic18Pseudo); }

}  // namespace
