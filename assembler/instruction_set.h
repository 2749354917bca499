// The PIC instruction sets as data: one row per mnemonic with its base opcode, the form of
// its operands, the words it takes and its cycles; pseudo-instructions expand into fixed rows.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/deviceclass.h"

namespace za {

using Core = ky::DeviceClass;

// How the operands of a machine instruction are placed into its word.
enum class OperandClass {
  None,      // clrw, nop, return ...
  File,      // clrf f, movwf f
  FileDest,  // addwf f,d (d defaults to f)
  FileBit,   // bcf f,b
  Literal8,  // movlw k
  Address,   // goto k, call k
  TrisPort,  // tris f (5..7)
  // 18-series forms; the access flag a is optional and follows the address when omitted
  // (access bank for 00h..7Fh and F80h..FFFh, else the bank BSR selects).
  FileAccess,      // clrf f[,a]
  FileDestAccess,  // addwf f[,d[,a]]; "addwf f,A" is the compiler's access-bank form with d = f
  FileBitAccess,   // bsf f,b[,a]
  Literal4,        // movlb k
  Branch8,         // bz n: a target within -128..127 words of the next instruction
  Branch11,        // bra n, rcall n: -1024..1023 words
  LongJump,        // goto k: two words
  LongCall,        // call k[,s]: two words, s = fast register stack
  Fast,            // return [s], retfie [s]
  Lfsr,            // lfsr f,k: two words
  Movff,           // movff fs,fd: two words
  // Enhanced 14-bit forms.
  Literal5,   // movlb k: bank 0..31
  Literal7,   // movlp k: PCLATH 0..127
  Branch9,    // bra n: -256..255 words from the next instruction
  FsrOffset,  // addfsr FSRn,k: k -32..31
  Indirect,   // moviw/movwi ++FSRn, --FSRn, FSRn++, FSRn-- or k[FSRn]
};

// Words a machine instruction of this class takes.
int wordsOf(OperandClass operands);

struct MachineOp {
  std::string_view mnemonic;  // lower case
  uint16_t opcode;
  OperandClass operands;
  int cycles;              // cycles when no skip or jump is taken
  int cyclesSkipping = 0;  // for btfsc, btfss, decfsz, incfsz: cycles when they skip
};

// One word of a pseudo-instruction's expansion. Operands come from the pseudo's own operands
// (`Operand0` ...), from fixed numbers, or from the page bits of the jump target.
// PageOfOperand0: the target's page for movlp (its address bits 8 and up).
enum class Arg { None, Fixed, Operand0, Operand1, Operand2, PageBit0Reg, PageBit1Reg, PageOfOperand0 };

struct ExpansionStep {
  std::string_view mnemonic;  // a machine mnemonic, or "pagebit0"/"pagebit1" (bsf or bcf by target)
  Arg first;
  int firstFixed;  // used when first == Fixed
  Arg second;
  int secondFixed;
};

struct PseudoOp {
  std::string_view mnemonic;
  int operandCount;  // operands the pseudo takes
  std::vector<ExpansionStep> steps;
  int cyclesNotTaken;  // straight through
  int cyclesTaken;     // when it jumps or calls
};

// Machine instructions of the core; nullptr when the core has no such mnemonic.
const MachineOp* findMachineOp(Core core, std::string_view lowerMnemonic);
const PseudoOp* findPseudoOp(Core core, std::string_view lowerMnemonic);
const std::vector<MachineOp>& machineOps(Core core);
const std::vector<PseudoOp>& pseudoOps(Core core);
// Program words of a machine or pseudo-instruction as the assembler places it (a pseudo takes
// its expansion's words); -1 when the core knows no such mnemonic.
int instructionWords(Core core, std::string_view lowerMnemonic);

// Register file layout that differs between the cores.
struct CoreTraits {
  int fileBits;       // 7 or 5 address bits in a file operand
  int addressBits;    // goto field width: 11 or 9
  int callBits;       // call field width: 11 or 8
  uint16_t wordMask;  // 0x3FFF or 0x0FFF
  int pageBitReg;     // pclath (0Ah) or status (3)
  int pageBit0;       // bit of the register selecting page bit 0 (3 or 5)
  int pageBit1;
  int configAddress;  // word address of the (first) configuration word (12/14-bit cores)
  int addressUnit;    // 1: addresses count words; 2: they count bytes (18-series)
  int fileLimit;      // file operands below this carry bank bits that are dropped
  int idAddress;      // word address of the four ID words (12/14-bit cores)
  int eepromAddress;  // word address where data-EEPROM bytes are placed in the HEX image
  int imageWords;     // words of the image: program memory up to the end of the data EEPROM
};
const CoreTraits& traitsOf(Core core);

}  // namespace za
