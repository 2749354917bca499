#include "assembler/instruction_set.h"

#include <algorithm>

namespace za {
namespace {

using OC = OperandClass;

// 14-bit core (PIC16 midrange): opcodes as in the data sheets' instruction tables.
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

// 12-bit core (PIC10/12C5xx/16C5x): no addlw, sublw, return or retfie.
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

// STATUS is register 3 on both cores: C is bit 0, DC bit 1, Z bit 2.
constexpr int kStatus = 3;

// The runtime routines count on these exact sequences: a conditional jump is one skip and one
// goto (2 cycles straight through, 3 when it jumps), so `$$WAIT`'s nop/nop/decf/jnz is 6 cycles.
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

const CoreTraits kMidrangeTraits = {7, 11, 11, 0x3FFF, 0x0A, 3, 4, 0x2007};
const CoreTraits kBaselineTraits = {5, 9, 8, 0x0FFF, 0x03, 5, 6, 0x0FFF};

template <typename T>
const T* findByMnemonic(const std::vector<T>& table, std::string_view m) {
  auto it = std::find_if(table.begin(), table.end(), [&](const T& op) { return op.mnemonic == m; });
  return it == table.end() ? nullptr : &*it;
}

}  // namespace

const std::vector<MachineOp>& machineOps(Core core) {
  return core == Core::Midrange14 ? kMidrangeOps : kBaselineOps;
}

const std::vector<PseudoOp>& pseudoOps() { return kPseudoOps; }

const MachineOp* findMachineOp(Core core, std::string_view m) {
  return findByMnemonic(machineOps(core), m);
}

const PseudoOp* findPseudoOp(std::string_view m) { return findByMnemonic(kPseudoOps, m); }

const CoreTraits& traitsOf(Core core) {
  return core == Core::Midrange14 ? kMidrangeTraits : kBaselineTraits;
}

}  // namespace za
