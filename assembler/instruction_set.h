// The two PIC instruction sets as data: one row per mnemonic with its base opcode, the form of
// its operands, the words it takes and its cycles; pseudo-instructions expand into fixed rows.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace za {

enum class Core { Baseline12, Midrange14 };

// How the operands of a machine instruction are placed into its word.
enum class OperandClass {
  None,        // clrw, nop, return ...
  File,        // clrf f, movwf f
  FileDest,    // addwf f,d (d defaults to f)
  FileBit,     // bcf f,b
  Literal8,    // movlw k
  Address,     // goto k, call k
  TrisPort,    // tris f (5..7)
};

struct MachineOp {
  std::string_view mnemonic;  // lower case
  uint16_t opcode;
  OperandClass operands;
  int cycles;                 // cycles when no skip or jump is taken
  int cyclesSkipping = 0;     // for btfsc, btfss, decfsz, incfsz: cycles when they skip
};

// One word of a pseudo-instruction's expansion. Operands come from the pseudo's own operands
// (`Operand0` ...), from fixed numbers, or from the page bits of the jump target.
enum class Arg { None, Fixed, Operand0, Operand1, Operand2, PageBit0Reg, PageBit1Reg };

struct ExpansionStep {
  std::string_view mnemonic;  // a machine mnemonic, or "pagebit0"/"pagebit1" (bsf or bcf by target)
  Arg first;
  int firstFixed;             // used when first == Fixed
  Arg second;
  int secondFixed;
};

struct PseudoOp {
  std::string_view mnemonic;
  int operandCount;           // operands the pseudo takes
  std::vector<ExpansionStep> steps;
  int cyclesNotTaken;         // straight through
  int cyclesTaken;            // when it jumps or calls
};

// Machine instructions of the core; nullptr when the core has no such mnemonic.
const MachineOp* findMachineOp(Core core, std::string_view lowerMnemonic);
const PseudoOp* findPseudoOp(std::string_view lowerMnemonic);
const std::vector<MachineOp>& machineOps(Core core);
const std::vector<PseudoOp>& pseudoOps();

// Register file layout that differs between the cores.
struct CoreTraits {
  int fileBits;         // 7 or 5 address bits in a file operand
  int addressBits;      // goto field width: 11 or 9
  int callBits;         // call field width: 11 or 8
  uint16_t wordMask;    // 0x3FFF or 0x0FFF
  int pageBitReg;       // pclath (0Ah) or status (3)
  int pageBit0;         // bit of the register selecting page bit 0 (3 or 5)
  int pageBit1;
  int configAddress;    // word address of the configuration word
};
const CoreTraits& traitsOf(Core core);

}  // namespace za
