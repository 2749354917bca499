#include "assembler/instruction_set.h"

#include <algorithm>

namespace za {
namespace {

using OC = OperandClass;

// 14-bit core (PIC16 midrange): opcodes as in the data sheets' instruction tables.
// clang-format off
const std::vector<MachineOp> kMidrangeOps = {
    {"addwf", 0x0700, OC::FileDest, 1}, {"andwf", 0x0500, OC::FileDest, 1},
    {"clrf", 0x0180, OC::File, 1},      {"clrw", 0x0103, OC::None, 1},
    {"comf", 0x0900, OC::FileDest, 1},  {"decf", 0x0300, OC::FileDest, 1},
    {"decfsz", 0x0B00, OC::FileDest, 1, 2}, {"incf", 0x0A00, OC::FileDest, 1},
    {"incfsz", 0x0F00, OC::FileDest, 1, 2}, {"iorwf", 0x0400, OC::FileDest, 1},
    {"movf", 0x0800, OC::FileDest, 1},  {"movwf", 0x0080, OC::File, 1},
    {"nop", 0x0000, OC::None, 1},       {"rlf", 0x0D00, OC::FileDest, 1},
    {"rrf", 0x0C00, OC::FileDest, 1},   {"subwf", 0x0200, OC::FileDest, 1},
    {"swapf", 0x0E00, OC::FileDest, 1}, {"xorwf", 0x0600, OC::FileDest, 1},
    {"bcf", 0x1000, OC::FileBit, 1},    {"bsf", 0x1400, OC::FileBit, 1},
    {"btfsc", 0x1800, OC::FileBit, 1, 2},  {"btfss", 0x1C00, OC::FileBit, 1, 2},
    {"addlw", 0x3E00, OC::Literal8, 1}, {"andlw", 0x3900, OC::Literal8, 1},
    {"call", 0x2000, OC::Address, 2},   {"clrwdt", 0x0064, OC::None, 1},
    {"goto", 0x2800, OC::Address, 2},   {"iorlw", 0x3800, OC::Literal8, 1},
    {"movlw", 0x3000, OC::Literal8, 1}, {"retfie", 0x0009, OC::None, 2},
    {"retlw", 0x3400, OC::Literal8, 2}, {"return", 0x0008, OC::None, 2},
    {"sleep", 0x0063, OC::None, 1},     {"sublw", 0x3C00, OC::Literal8, 1},
    {"xorlw", 0x3A00, OC::Literal8, 1}, {"option", 0x0062, OC::None, 1},
    {"tris", 0x0060, OC::TrisPort, 1},
};
// clang-format on

// Enhanced 14-bit core (12F1xxx/16F1xxx): the 14-bit set with carry-in arithmetic, shifts, bank
// and page literals, relative and computed branches, the FSR instructions and a software reset.
// clang-format off
const std::vector<MachineOp> kEnhancedOps = {
    {"addwf", 0x0700, OC::FileDest, 1},  {"addwfc", 0x3D00, OC::FileDest, 1},
    {"andwf", 0x0500, OC::FileDest, 1},  {"asrf", 0x3700, OC::FileDest, 1},
    {"lslf", 0x3500, OC::FileDest, 1},   {"lsrf", 0x3600, OC::FileDest, 1},
    {"clrf", 0x0180, OC::File, 1},       {"clrw", 0x0103, OC::None, 1},
    {"comf", 0x0900, OC::FileDest, 1},   {"decf", 0x0300, OC::FileDest, 1},
    {"incf", 0x0A00, OC::FileDest, 1},   {"iorwf", 0x0400, OC::FileDest, 1},
    {"movf", 0x0800, OC::FileDest, 1},   {"movwf", 0x0080, OC::File, 1},
    {"rlf", 0x0D00, OC::FileDest, 1},    {"rrf", 0x0C00, OC::FileDest, 1},
    {"subwf", 0x0200, OC::FileDest, 1},  {"subwfb", 0x3B00, OC::FileDest, 1},
    {"swapf", 0x0E00, OC::FileDest, 1},  {"xorwf", 0x0600, OC::FileDest, 1},
    {"decfsz", 0x0B00, OC::FileDest, 1, 2}, {"incfsz", 0x0F00, OC::FileDest, 1, 2},
    {"bcf", 0x1000, OC::FileBit, 1},     {"bsf", 0x1400, OC::FileBit, 1},
    {"btfsc", 0x1800, OC::FileBit, 1, 2},   {"btfss", 0x1C00, OC::FileBit, 1, 2},
    {"addlw", 0x3E00, OC::Literal8, 1},  {"andlw", 0x3900, OC::Literal8, 1},
    {"iorlw", 0x3800, OC::Literal8, 1},  {"movlb", 0x0020, OC::Literal5, 1},
    {"movlp", 0x3180, OC::Literal7, 1},  {"movlw", 0x3000, OC::Literal8, 1},
    {"sublw", 0x3C00, OC::Literal8, 1},  {"xorlw", 0x3A00, OC::Literal8, 1},
    {"bra", 0x3200, OC::Branch9, 2},     {"brw", 0x000B, OC::None, 2},
    {"call", 0x2000, OC::Address, 2},    {"callw", 0x000A, OC::None, 2},
    {"goto", 0x2800, OC::Address, 2},    {"retfie", 0x0009, OC::None, 2},
    {"retlw", 0x3400, OC::Literal8, 2},  {"return", 0x0008, OC::None, 2},
    {"clrwdt", 0x0064, OC::None, 1},     {"nop", 0x0000, OC::None, 1},
    {"option", 0x0062, OC::None, 1},     {"reset", 0x0001, OC::None, 1},
    {"sleep", 0x0063, OC::None, 1},      {"tris", 0x0060, OC::TrisPort, 1},
    // The opcode is the pre/post increment form; k[FSRn] is 3F00h (moviw) or 3F80h (movwi).
    {"addfsr", 0x3100, OC::FsrOffset, 1},
    {"moviw", 0x0010, OC::Indirect, 1},  {"movwi", 0x0018, OC::Indirect, 1},
};
// clang-format on

// 12-bit core (PIC10/12C5xx/16C5x): no addlw, sublw, return or retfie.
// clang-format off
const std::vector<MachineOp> kBaselineOps = {
    {"addwf", 0x1C0, OC::FileDest, 1}, {"andwf", 0x140, OC::FileDest, 1},
    {"clrf", 0x060, OC::File, 1},      {"clrw", 0x040, OC::None, 1},
    {"comf", 0x240, OC::FileDest, 1},  {"decf", 0x0C0, OC::FileDest, 1},
    {"decfsz", 0x2C0, OC::FileDest, 1, 2}, {"incf", 0x280, OC::FileDest, 1},
    {"incfsz", 0x3C0, OC::FileDest, 1, 2}, {"iorwf", 0x100, OC::FileDest, 1},
    {"movf", 0x200, OC::FileDest, 1},  {"movwf", 0x020, OC::File, 1},
    {"nop", 0x000, OC::None, 1},       {"rlf", 0x340, OC::FileDest, 1},
    {"rrf", 0x300, OC::FileDest, 1},   {"subwf", 0x080, OC::FileDest, 1},
    {"swapf", 0x380, OC::FileDest, 1}, {"xorwf", 0x180, OC::FileDest, 1},
    {"bcf", 0x400, OC::FileBit, 1},    {"bsf", 0x500, OC::FileBit, 1},
    {"btfsc", 0x600, OC::FileBit, 1, 2},  {"btfss", 0x700, OC::FileBit, 1, 2},
    {"andlw", 0xE00, OC::Literal8, 1}, {"call", 0x900, OC::Address, 2},
    {"clrwdt", 0x004, OC::None, 1},    {"goto", 0xA00, OC::Address, 2},
    {"iorlw", 0xD00, OC::Literal8, 1}, {"movlw", 0xC00, OC::Literal8, 1},
    {"option", 0x002, OC::None, 1},    {"retlw", 0x800, OC::Literal8, 2},
    {"sleep", 0x003, OC::None, 1},     {"tris", 0x000, OC::TrisPort, 1},
    {"xorlw", 0xF00, OC::Literal8, 1},
};
// clang-format on

// 18-series (PIC18): the data sheets' instruction set summary. Skips take 2 cycles, 3 when they
// skip a two-word instruction; the listing shows 2.
// clang-format off
const std::vector<MachineOp> kPic18Ops = {
    {"addwf", 0x2400, OC::FileDestAccess, 1},  {"addwfc", 0x2000, OC::FileDestAccess, 1},
    {"andwf", 0x1400, OC::FileDestAccess, 1},  {"clrf", 0x6A00, OC::FileAccess, 1},
    {"comf", 0x1C00, OC::FileDestAccess, 1},   {"cpfseq", 0x6200, OC::FileAccess, 1, 2},
    {"cpfsgt", 0x6400, OC::FileAccess, 1, 2},  {"cpfslt", 0x6000, OC::FileAccess, 1, 2},
    {"decf", 0x0400, OC::FileDestAccess, 1},   {"decfsz", 0x2C00, OC::FileDestAccess, 1, 2},
    {"dcfsnz", 0x4C00, OC::FileDestAccess, 1, 2}, {"incf", 0x2800, OC::FileDestAccess, 1},
    {"incfsz", 0x3C00, OC::FileDestAccess, 1, 2}, {"infsnz", 0x4800, OC::FileDestAccess, 1, 2},
    {"iorwf", 0x1000, OC::FileDestAccess, 1},  {"movf", 0x5000, OC::FileDestAccess, 1},
    {"movff", 0xC000, OC::Movff, 2},           {"movwf", 0x6E00, OC::FileAccess, 1},
    {"mulwf", 0x0200, OC::FileAccess, 1},      {"negf", 0x6C00, OC::FileAccess, 1},
    {"rlcf", 0x3400, OC::FileDestAccess, 1},   {"rlncf", 0x4400, OC::FileDestAccess, 1},
    {"rrcf", 0x3000, OC::FileDestAccess, 1},   {"rrncf", 0x4000, OC::FileDestAccess, 1},
    {"setf", 0x6800, OC::FileAccess, 1},       {"subfwb", 0x5400, OC::FileDestAccess, 1},
    {"subwf", 0x5C00, OC::FileDestAccess, 1},  {"subwfb", 0x5800, OC::FileDestAccess, 1},
    {"swapf", 0x3800, OC::FileDestAccess, 1},  {"tstfsz", 0x6600, OC::FileAccess, 1, 2},
    {"xorwf", 0x1800, OC::FileDestAccess, 1},
    {"bcf", 0x9000, OC::FileBitAccess, 1},     {"bsf", 0x8000, OC::FileBitAccess, 1},
    {"btfsc", 0xB000, OC::FileBitAccess, 1, 2}, {"btfss", 0xA000, OC::FileBitAccess, 1, 2},
    {"btg", 0x7000, OC::FileBitAccess, 1},
    {"bc", 0xE200, OC::Branch8, 1, 2},         {"bn", 0xE600, OC::Branch8, 1, 2},
    {"bnc", 0xE300, OC::Branch8, 1, 2},        {"bnn", 0xE700, OC::Branch8, 1, 2},
    {"bnov", 0xE500, OC::Branch8, 1, 2},       {"bnz", 0xE100, OC::Branch8, 1, 2},
    {"bov", 0xE400, OC::Branch8, 1, 2},        {"bz", 0xE000, OC::Branch8, 1, 2},
    {"bra", 0xD000, OC::Branch11, 2},          {"rcall", 0xD800, OC::Branch11, 2},
    {"call", 0xEC00, OC::LongCall, 2},         {"goto", 0xEF00, OC::LongJump, 2},
    {"clrwdt", 0x0004, OC::None, 1},           {"daw", 0x0007, OC::None, 1},
    {"nop", 0x0000, OC::None, 1},              {"pop", 0x0006, OC::None, 1},
    {"push", 0x0005, OC::None, 1},             {"reset", 0x00FF, OC::None, 1},
    {"sleep", 0x0003, OC::None, 1},            {"retfie", 0x0010, OC::Fast, 2},
    {"return", 0x0012, OC::Fast, 2},
    {"addlw", 0x0F00, OC::Literal8, 1},        {"andlw", 0x0B00, OC::Literal8, 1},
    {"iorlw", 0x0900, OC::Literal8, 1},        {"lfsr", 0xEE00, OC::Lfsr, 2},
    {"movlb", 0x0100, OC::Literal4, 1},        {"movlw", 0x0E00, OC::Literal8, 1},
    {"mullw", 0x0D00, OC::Literal8, 1},        {"retlw", 0x0C00, OC::Literal8, 2},
    {"sublw", 0x0800, OC::Literal8, 1},        {"xorlw", 0x0A00, OC::Literal8, 1},
    {"tblrd*", 0x0008, OC::None, 2},           {"tblrd*+", 0x0009, OC::None, 2},
    {"tblrd*-", 0x000A, OC::None, 2},          {"tblrd+*", 0x000B, OC::None, 2},
    {"tblwt*", 0x000C, OC::None, 2},           {"tblwt*+", 0x000D, OC::None, 2},
    {"tblwt*-", 0x000E, OC::None, 2},          {"tblwt+*", 0x000F, OC::None, 2},
};
// clang-format on

// STATUS is register 3 on both cores: C is bit 0, DC bit 1, Z bit 2.
constexpr int kStatus = 3;

// The runtime routines count on these exact sequences: a conditional jump is one skip and one
// goto (2 cycles straight through, 3 when it jumps), so `$$WAIT`'s nop/nop/decf/jnz is 6 cycles.
// clang-format off
const std::vector<PseudoOp> kPseudoOps = {
    {"jz", 1, {{"btfsc", Arg::Fixed, kStatus, Arg::Fixed, 2}, {"goto", Arg::Operand0, 0, Arg::None, 0}}, 2, 3},
    {"jnz", 1, {{"btfss", Arg::Fixed, kStatus, Arg::Fixed, 2}, {"goto", Arg::Operand0, 0, Arg::None, 0}}, 2, 3},
    {"jc", 1, {{"btfsc", Arg::Fixed, kStatus, Arg::Fixed, 0}, {"goto", Arg::Operand0, 0, Arg::None, 0}}, 2, 3},
    {"jnc", 1, {{"btfss", Arg::Fixed, kStatus, Arg::Fixed, 0}, {"goto", Arg::Operand0, 0, Arg::None, 0}}, 2, 3},
    {"jdc", 1, {{"btfsc", Arg::Fixed, kStatus, Arg::Fixed, 1}, {"goto", Arg::Operand0, 0, Arg::None, 0}}, 2, 3},
    {"jb", 3, {{"btfsc", Arg::Operand0, 0, Arg::Operand1, 0}, {"goto", Arg::Operand2, 0, Arg::None, 0}}, 2, 3},
    {"jnb", 3, {{"btfss", Arg::Operand0, 0, Arg::Operand1, 0}, {"goto", Arg::Operand2, 0, Arg::None, 0}}, 2, 3},
    // Call when carry is set: the multiply loop adds only for a 1 bit of the multiplier.
    {"cc", 1, {{"btfsc", Arg::Fixed, kStatus, Arg::Fixed, 0}, {"call", Arg::Operand0, 0, Arg::None, 0}}, 2, 3},
    // Long call and jump: both page bits are always written, so the size never depends on the
    // target and the two passes agree. The page bits stay set after the call returns.
    {"lcall", 1, {{"pagebit0", Arg::PageBit0Reg, 0, Arg::None, 0},
                  {"pagebit1", Arg::PageBit1Reg, 0, Arg::None, 0},
                  {"call", Arg::Operand0, 0, Arg::None, 0}}, 4, 4},
    {"ljmp", 1, {{"pagebit0", Arg::PageBit0Reg, 0, Arg::None, 0},
                 {"pagebit1", Arg::PageBit1Reg, 0, Arg::None, 0},
                 {"goto", Arg::Operand0, 0, Arg::None, 0}}, 4, 4},
};
// clang-format on

// The enhanced core selects a page with one movlp, which also reaches beyond 8K words.
// clang-format off
const std::vector<PseudoOp> kEnhancedPseudoOps = [] {
  std::vector<PseudoOp> ops;
  for (const PseudoOp& p : kPseudoOps)
    if (p.mnemonic != "lcall" && p.mnemonic != "ljmp") ops.push_back(p);
  ops.push_back({"lcall", 1, {{"movlp", Arg::PageOfOperand0, 0, Arg::None, 0}, {"call", Arg::Operand0, 0, Arg::None, 0}}, 3, 3});
  ops.push_back({"ljmp", 1, {{"movlp", Arg::PageOfOperand0, 0, Arg::None, 0}, {"goto", Arg::Operand0, 0, Arg::None, 0}}, 3, 3});
  return ops;
}();
// clang-format on

// The compiler's texts for the 12- and 14-bit cores, in their 18-series forms. STATUS is FD8h
// (access bank); a jump stays a skip and a two-word goto, 3 cycles either way, so that `$$WAIT`'s
// inner pass is 6 cycles as on the other cores. No page bits: call and goto reach everything.
constexpr int kStatus18 = 0xFD8;
constexpr int kWreg18 = 0xFE8;
// clang-format off
const std::vector<PseudoOp> kPic18PseudoOps = {
    {"jz", 1, {{"btfsc", Arg::Fixed, kStatus18, Arg::Fixed, 2}, {"goto", Arg::Operand0, 0, Arg::None, 0}}, 3, 3},
    {"jnz", 1, {{"btfss", Arg::Fixed, kStatus18, Arg::Fixed, 2}, {"goto", Arg::Operand0, 0, Arg::None, 0}}, 3, 3},
    {"jc", 1, {{"btfsc", Arg::Fixed, kStatus18, Arg::Fixed, 0}, {"goto", Arg::Operand0, 0, Arg::None, 0}}, 3, 3},
    {"jnc", 1, {{"btfss", Arg::Fixed, kStatus18, Arg::Fixed, 0}, {"goto", Arg::Operand0, 0, Arg::None, 0}}, 3, 3},
    {"jdc", 1, {{"btfsc", Arg::Fixed, kStatus18, Arg::Fixed, 1}, {"goto", Arg::Operand0, 0, Arg::None, 0}}, 3, 3},
    {"jb", 3, {{"btfsc", Arg::Operand0, 0, Arg::Operand1, 0}, {"goto", Arg::Operand2, 0, Arg::None, 0}}, 3, 3},
    {"jnb", 3, {{"btfss", Arg::Operand0, 0, Arg::Operand1, 0}, {"goto", Arg::Operand2, 0, Arg::None, 0}}, 3, 3},
    {"cc", 1, {{"btfsc", Arg::Fixed, kStatus18, Arg::Fixed, 0}, {"call", Arg::Operand0, 0, Arg::None, 0}}, 3, 3},
    {"lcall", 1, {{"call", Arg::Operand0, 0, Arg::None, 0}}, 2, 2},
    {"ljmp", 1, {{"goto", Arg::Operand0, 0, Arg::None, 0}}, 2, 2},
    {"clrw", 0, {{"clrf", Arg::Fixed, kWreg18, Arg::None, 0}}, 1, 1},
};
// clang-format on

// The 14-bit names of the rotations through carry, as the compiler's routine texts write them.
struct Alias {
  std::string_view name;
  std::string_view machine;
};
constexpr Alias kPic18Aliases[] = {{"rlf", "rlcf"}, {"rrf", "rrcf"}};

const CoreTraits kMidrangeTraits = {7, 11, 11, 0x3FFF, 0x0A, 3, 4, 0x2007, 1, 0x200, 0x2000, 0x2100, 0x2200};
const CoreTraits kBaselineTraits = {5, 9, 8, 0x0FFF, 0x03, 5, 6, 0x0FFF, 1, 0x80, 0x2000, 0x2100, 0x2200};
const CoreTraits kPic18Traits = {8, 20, 20, 0xFFFF, 0, 0, 0, 0, 2, 0x1000, 0x2000, 0x2100, 0x2200};
// 32 banks of 128 bytes; ID words at 8000h, CONFIG1/CONFIG2 at 8007h/8008h, data EEPROM at F000h.
const CoreTraits kEnhancedTraits = {7, 11, 11, 0x3FFF, 0x0A, 3, 4, 0x8007, 1, 0x1000, 0x8000, 0xF000, 0xF100};

template <typename T>
const T* findByMnemonic(const std::vector<T>& table, std::string_view m) {
  auto it = std::find_if(table.begin(), table.end(), [&](const T& op) { return op.mnemonic == m; });
  return it == table.end() ? nullptr : &*it;
}

}  // namespace

int wordsOf(OperandClass operands) {
  switch (operands) {
    case OC::LongJump:
    case OC::LongCall:
    case OC::Lfsr:
    case OC::Movff: return 2;
    default: return 1;
  }
}

const std::vector<MachineOp>& machineOps(Core core) {
  switch (core) {
    case Core::Midrange14: return kMidrangeOps;
    case Core::Enhanced14: return kEnhancedOps;
    case Core::Series18: return kPic18Ops;
    default: return kBaselineOps;
  }
}

const std::vector<PseudoOp>& pseudoOps(Core core) {
  switch (core) {
    case Core::Series18: return kPic18PseudoOps;
    case Core::Enhanced14: return kEnhancedPseudoOps;
    default: return kPseudoOps;
  }
}

const MachineOp* findMachineOp(Core core, std::string_view m) {
  if (core == Core::Series18)
    for (const Alias& a : kPic18Aliases)
      if (a.name == m) m = a.machine;
  return findByMnemonic(machineOps(core), m);
}

const PseudoOp* findPseudoOp(Core core, std::string_view m) { return findByMnemonic(pseudoOps(core), m); }

int instructionWords(Core core, std::string_view m) {
  if (const MachineOp* op = findMachineOp(core, m)) return wordsOf(op->operands);
  const PseudoOp* p = findPseudoOp(core, m);
  if (!p) return -1;
  int words = 0;
  for (const ExpansionStep& step : p->steps)
    if (const MachineOp* op = findMachineOp(core, step.mnemonic)) words += wordsOf(op->operands);
    else ++words;  // the page-bit steps of the 12/14-bit cores
  return words;
}

const CoreTraits& traitsOf(Core core) {
  switch (core) {
    case Core::Midrange14: return kMidrangeTraits;
    case Core::Enhanced14: return kEnhancedTraits;
    case Core::Series18: return kPic18Traits;
    default: return kBaselineTraits;
  }
}

}  // namespace za
