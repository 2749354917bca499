#include "compiler/core/emit.h"
#include "compiler/core/target.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/numbers/numbers.h"

namespace ky::compiler {

namespace {

// Routine lines: label (may be empty), mnemonic, operands.
struct Line {
  const char* label;
  const char* mnemonic;
  const char* operands;
};

void writeLines(CompilerState& s, std::span<const Line> lines) {
  for (const Line& l : lines) WriteLabelledLine(s, l.label, l.mnemonic, l.operands);
}

// 16-bit value in ARG1+1 (low) / ARG1 (high) to five ASCII digits ARG3 .. ARG5. Each power of
// ten is subtracted while the value stays positive, counting up the digit fsr points at; ERG
// counts the powers and then the digits that may be blanked. No call inside: on 12-bit cores
// the caller's return address is the only one the stack may hold.
constexpr Line kDecimalPowers[] = {
    {"", "movwf", "fsr"},
    {"", "clrf", "ERG"},
    {"", "movlw", "27h"},  // 10000 = 2710h
    {"", "movwf", "ARG2+1"},
    {"", "movlw", "10h"},
    {"", "goto", "$$LCDDZS"},
    {"$$LCDDZ1", "movlw", "3"},  // 1000 = 3E8h
    {"", "movwf", "ARG2+1"},
    {"", "movlw", "0E8h"},
    {"", "goto", "$$LCDDZS"},
    {"$$LCDDZ2", "clrf", "ARG2+1"},
    {"", "movlw", "100"},
    {"", "goto", "$$LCDDZS"},
    {"$$LCDDZ3", "clrf", "ARG2+1"},
    {"", "movlw", "10"},
    {"$$LCDDZS", "movwf", "ARG2"},
    {"", "movlw", "30h"},
    {"", "movwf", "indirect"},
    // value -= power; the high byte takes the low byte's borrow (no power's high byte is FFh)
    {"$$LCDDZL", "movf", "ARG2,w"},
    {"", "subwf", "ARG1+1"},
    {"", "movf", "ARG2+1,w"},
    {"", "btfss", "status,0"},
    {"", "incf", "ARG2+1,w"},
    {"", "subwf", "ARG1"},
    {"", "btfss", "status,0"},
    {"", "goto", "$$LCDDZR"},
    {"", "incf", "indirect"},
    {"", "goto", "$$LCDDZL"},
    // one too many: add it back (the carry of the low byte equals the borrow taken above)
    {"$$LCDDZR", "movf", "ARG2,w"},
    {"", "addwf", "ARG1+1"},
    {"", "movf", "ARG2+1,w"},
    {"", "btfsc", "status,0"},
    {"", "incf", "ARG2+1,w"},
    {"", "addwf", "ARG1"},
    {"", "incf", "fsr"},
    {"", "incf", "ERG"},
    {"", "btfsc", "ERG,2"},
    {"", "goto", "$$LCDDZE"},
    {"", "btfss", "ERG,1"},
    {"", "goto", "$$LCDDZ1"},
    {"", "btfss", "ERG,0"},
    {"", "goto", "$$LCDDZ2"},
    {"", "goto", "$$LCDDZ3"},
    {"$$LCDDZE", "movf", "ARG1+1,w"},
    {"", "iorlw", "30h"},
    {"", "movwf", "ARG5"},
};
// Leading zeros to blanks (30h -> 20h) from ARG3 on; the units digit always stays.
// clang-format off
constexpr Line kDecimalBlanks[] = {
    {"", "movwf", "fsr"},
    {"$$LCDDZB", "movlw", "30h"},
    {"", "xorwf", "indirect,w"},
    {"", "btfss", "status,2"},
    {"", "retlw", "0"},
    {"", "bcf", "indirect,4"},
    {"", "incf", "fsr"},
    {"", "decfsz", "ERG"},
    {"", "goto", "$$LCDDZB"},
    {"", "retlw", "0"},
};
// clang-format on

void writeDecimal(CompilerState& s) {
  WriteLabelledLine(s, TargetOf(s).needsStubs() ? "$$LCDDZ_" : "$$LCDDEZ", "movlw", "ARG3");
  // the digits lie in the access bank; FSR0H may still hold a bank a previous statement chose
  if (TargetOf(s).fullIndirectPointer()) WriteLabelledLine(s, "", "clrf", "FSR0H");
  writeLines(s, kDecimalPowers);
  // with NBLK the routine ends here; the blanking lines stay so that its size is one
  if (FamilyState<DecimalFormat>(s).keepLeadingZeros) WriteLabelledLine(s, "", "retlw", "0");
  else WriteLabelledLine(s, "", "movlw", "ARG3");
  writeLines(s, kDecimalBlanks);
}

// Byte in W -> ERG = ASCII of the high nibble, ARG1 = ASCII of the low nibble. No addlw, which
// 12-bit cores lack: 30h or 37h is chosen by the carry of nibble - 10.
// clang-format off
constexpr Line kHexDigits[] = {
    {"", "movwf", "ERG"},
    {"", "swapf", "ERG"},
    {"", "movlw", "0Fh"},
    {"", "andwf", "ERG"},
    {"", "andwf", "ARG1"},
    {"", "movlw", "10"},
    {"", "subwf", "ERG,w"},
    {"", "movlw", "30h"},
    {"", "btfsc", "status,0"},
    {"", "movlw", "37h"},
    {"", "addwf", "ERG"},
    {"", "movlw", "10"},
    {"", "subwf", "ARG1,w"},
    {"", "movlw", "30h"},
    {"", "btfsc", "status,0"},
    {"", "movlw", "37h"},
    {"", "addwf", "ARG1"},
    {"", "retlw", "0"},
};
// clang-format on

void writeHex(CompilerState& s) {
  WriteLabelledLine(s, TargetOf(s).needsStubs() ? "$$LCDHX_" : "$$LCDHEX", "movwf", "ARG1");
  writeLines(s, kHexDigits);
}

// Binary (ARG0 .. ARG1+1, least significant byte first) to packed BCD in the bytes from fsr
// downwards, tens in the high nibble, by shifting the value into the BCD bytes bit by bit and
// adding 3 to every digit of 5 or more before each shift. $$B2BCD1 takes 32 bits into five
// bytes, $$B2BCD2 16 bits into three, $$B2BCD3 8 bits into two; the shorter values are first
// moved to the top of ARG1, where the shift takes them out. Returns with fsr at the lowest byte.
constexpr Line kBcd32[] = {
    {"$$B2BCD1", "movlw", "32"},
    {"", "movwf", "ARG2+1"},
    {"", "movlw", "5"},
    {"", "goto", "$$B2BCDC"},
};
constexpr Line kBcd16[] = {
    {"$$B2BCD2", "movf", "ARG0,w"},
    {"", "movwf", "ARG1"},
    {"", "movf", "ARG0+1,w"},
    {"", "movwf", "ARG1+1"},
    {"", "movlw", "16"},
    {"", "movwf", "ARG2+1"},
    {"", "movlw", "3"},
    {"", "goto", "$$B2BCDC"},
};
// clang-format off
constexpr Line kBcd8[] = {
    {"$$B2BCD3", "movf", "ARG0,w"},
    {"", "movwf", "ARG1+1"},
    {"", "movlw", "8"},
    {"", "movwf", "ARG2+1"},
    {"", "movlw", "2"},
};
// clang-format on
constexpr Line kBcdLoop[] = {
    {"$$B2BCDC", "movwf", "ARG2"},  // ARG2 bytes, ARG2+1 bits
    {"", "movwf", "ARG3+1"},
    {"$$B2BCDZ", "clrf", "indirect"},
    {"", "decf", "fsr"},
    {"", "decfsz", "ARG3+1"},
    {"", "goto", "$$B2BCDZ"},
    {"", "incf", "fsr"},
    {"$$B2BCDL", "movf", "ARG2,w"},
    {"", "movwf", "ARG3+1"},
    {"$$B2BCDA", "movlw", "3"},
    {"", "addwf", "indirect,w"},
    {"", "movwf", "ARG3"},
    {"", "btfsc", "ARG3,3"},
    {"", "movwf", "indirect"},
    {"", "movlw", "30h"},
    {"", "addwf", "indirect,w"},
    {"", "movwf", "ARG3"},
    {"", "btfsc", "ARG3,7"},
    {"", "movwf", "indirect"},
    {"", "incf", "fsr"},
    {"", "decfsz", "ARG3+1"},
    {"", "goto", "$$B2BCDA"},
    {"", "movf", "ARG2,w"},
    {"", "subwf", "fsr"},
    {"", "rlf", "ARG0"},
    {"", "rlf", "ARG0+1"},
    {"", "rlf", "ARG1"},
    {"", "rlf", "ARG1+1"},
    {"", "movf", "ARG2,w"},  // the carry (the value's top bit) goes on into the lowest byte
    {"", "movwf", "ARG3+1"},
    {"$$B2BCDS", "rlf", "indirect"},
    {"", "incf", "fsr"},
    {"", "decfsz", "ARG3+1"},
    {"", "goto", "$$B2BCDS"},
    {"", "movf", "ARG2,w"},
    {"", "subwf", "fsr"},
    {"", "decfsz", "ARG2+1"},
    {"", "goto", "$$B2BCDL"},
    {"", "retlw", "0"},
};
// The 18-series form: incf would change the carry between the rotations, and FSR0L alone would
// not carry into FSR0H, so every step is an FSR0 access of its own (a movf through POSTINC0,
// PREINC0 or POSTDEC0 moves the whole pointer and leaves the carry alone). The walks alternate,
// digits down from the top byte and the rotation up from the lowest, so nothing is subtracted
// from the pointer. The cleared digits need no correction in the first pass. A digit is read
// with movf and corrected with addlw: gpsim's addwf reads INDF0 at the address from before the
// last POSTDEC0 step. Returns with FSR0 at the top byte.
constexpr Line kBcdLoop18[] = {
    {"$$B2BCDC", "movwf", "ARG2"},  // ARG2 bytes, ARG2+1 bits
    {"", "movwf", "ARG3+1"},
    {"$$B2BCDZ", "clrf", "POSTDEC0"},
    {"", "decfsz", "ARG3+1"},
    {"", "goto", "$$B2BCDZ"},
    {"", "goto", "$$B2BCDR"},
    {"$$B2BCDL", "movf", "ARG2,w"},
    {"", "movwf", "ARG3+1"},
    {"$$B2BCDA", "movf", "INDF0,w"},
    {"", "addlw", "3"},
    {"", "movwf", "ARG3"},
    {"", "btfsc", "ARG3,3"},
    {"", "movwf", "INDF0"},
    {"", "movf", "INDF0,w"},
    {"", "addlw", "30h"},
    {"", "movwf", "ARG3"},
    {"", "btfsc", "ARG3,7"},
    {"", "movwf", "INDF0"},
    {"", "movf", "POSTDEC0,w"},
    {"", "decfsz", "ARG3+1"},
    {"", "goto", "$$B2BCDA"},
    {"$$B2BCDR", "rlf", "ARG0"},
    {"", "rlf", "ARG0+1"},
    {"", "rlf", "ARG1"},
    {"", "rlf", "ARG1+1"},
    {"", "movf", "PREINC0,w"},  // the lowest byte
    {"", "movf", "ARG2,w"},
    {"", "movwf", "ARG3+1"},
    {"$$B2BCDS", "rlf", "POSTINC0"},
    {"", "decfsz", "ARG3+1"},
    {"", "goto", "$$B2BCDS"},
    {"", "movf", "POSTDEC0,w"},  // the top byte
    {"", "decfsz", "ARG2+1"},
    {"", "goto", "$$B2BCDL"},
    {"", "retlw", "0"},
};

// On 12-bit cores a call reaches only the first half of a page: the entries there are stubs that
// jump to these bodies, wherever the library has put them.
constexpr JumpStub kBcd32Stub[] = {{"$$B2BCD1", "$$BCD1_"}};
constexpr JumpStub kBcd16Stub[] = {{"$$B2BCD2", "$$BCD2_"}};
constexpr JumpStub kBcd8Stub[] = {{"$$B2BCD3", "$$BCD3_"}};

void writeBcd(CompilerState& s, std::span<const Line> lines, const JumpStub& stub) {
  WriteLabelledLine(s, TargetOf(s).needsStubs() ? stub.body : stub.entry, lines[0].mnemonic,
                    lines[0].operands);
  writeLines(s, lines.subspan(1));
}

void writeBcd32(CompilerState& s) { writeBcd(s, kBcd32, kBcd32Stub[0]); }
void writeBcd16(CompilerState& s) { writeBcd(s, kBcd16, kBcd16Stub[0]); }
void writeBcd8(CompilerState& s) {
  writeBcd(s, kBcd8, kBcd8Stub[0]);
  writeLines(s, TargetOf(s).fullIndirectPointer() ? std::span<const Line>(kBcdLoop18)
                                                  : std::span<const Line>(kBcdLoop));
}

// 32-bit value in ARG0 .. ARG1+1 written as ten characters through $$LCDDTA: leading zeros as
// blanks up to the first other digit, the units digit or the decimal point; ARG5 = number of
// decimals + 1 (21: none), so "." goes before the digit at which ARG4 + 1 = ARG5. ARG4 counts
// the digits left, ARG4+1 holds the address of the current pair, ARG3+1 bit 0 = still
// blanking, bit 1 = the low digit of the pair is next; $$LCDDTA leaves these alone.
constexpr Line kLcd32[] = {
    {"$$LCD32", "movlw", "PRTTAB+4"},
    {"", "movwf", "fsr"},
    {"", "call", "$$B2BCD1"},
    {"", "movlw", "PRTTAB+4"},
    {"", "movwf", "ARG4+1"},
    {"", "movlw", "10"},
    {"", "movwf", "ARG4"},
    {"", "movlw", "1"},
    {"", "movwf", "ARG3+1"},
    {"$$LCD32L", "movf", "ARG4+1,w"},
    {"", "movwf", "fsr"},
    {"", "swapf", "indirect,w"},
    {"", "btfsc", "ARG3+1,1"},
    {"", "movf", "indirect,w"},
    {"", "andlw", "0Fh"},
    {"", "movwf", "ARG3"},
    {"", "incf", "ARG4,w"},
    {"", "xorwf", "ARG5,w"},
    {"", "jnz", "$$LCD32A"},
    {"", "bcf", "ARG3+1,0"},
    {"", "movlw", "46"},
    {"", "call", "$$LCDDTA"},
    {"$$LCD32A", "movf", "ARG3,w"},
    {"", "btfss", "status,2"},
    {"", "bcf", "ARG3+1,0"},
    {"", "decf", "ARG4,w"},
    {"", "btfsc", "status,2"},
    {"", "bcf", "ARG3+1,0"},
    {"", "movlw", "30h"},
    {"", "btfsc", "ARG3+1,0"},
    {"", "movlw", "20h"},
    {"", "iorwf", "ARG3,w"},
    {"", "call", "$$LCDDTA"},
    {"", "btfsc", "ARG3+1,1"},
    {"", "decf", "ARG4+1"},
    {"", "movlw", "2"},
    {"", "xorwf", "ARG3+1"},
    {"", "decfsz", "ARG4"},
    {"", "goto", "$$LCD32L"},
    {"", "retlw", "0"},
};

void writeLcd32(CompilerState& s) {
  WriteLabelledLine(s, kLcd32[0].label, kLcd32[0].mnemonic, kLcd32[0].operands);
  // the digits lie in the access bank; FSR0H may still hold a bank a previous statement chose
  if (TargetOf(s).fullIndirectPointer()) WriteLabelledLine(s, "", "clrf", "FSR0H");
  writeLines(s, std::span<const Line>(kLcd32).subspan(1));
}

constexpr JumpStub kDecimalStub[] = {{"$$LCDDEZ", "$$LCDDZ_"}};
constexpr JumpStub kHexStub[] = {{"$$LCDHEX", "$$LCDHX_"}};
constexpr Routine kBcdCore[] = {Routine::Bcd3};
constexpr Routine kLcd32Needs[] = {Routine::Bcd1, Routine::Lcd};

// clang-format off
constexpr RoutineRecord kRecords[] = {
    {.id = Routine::LcdDecimal, .entry = "$$LCDDEZ", .write = writeDecimal, .stubs = kDecimalStub},
    {.id = Routine::LcdHex, .entry = "$$LCDHEX", .write = writeHex,
     .stubs = kHexStub},
    {.id = Routine::Bcd1, .entry = "$$B2BCD1", .write = writeBcd32,
     .needs = kBcdCore, .stubs = kBcd32Stub},
    {.id = Routine::Bcd2, .entry = "$$B2BCD2", .write = writeBcd16,
     .needs = kBcdCore, .stubs = kBcd16Stub},
    {.id = Routine::Bcd3, .entry = "$$B2BCD3", .write = writeBcd8,
     .stubs = kBcd8Stub},
    // PRTTAB, where the digits are kept, exists only on the larger cores
    {.id = Routine::Lcd32, .entry = "$$LCD32", .write = writeLcd32,
     .needs = kLcd32Needs, .cores = Cores::NotTwelveBit},
};
// clang-format on

}  // namespace

const std::span<const RoutineRecord> kNumberRoutines{kRecords};

}  // namespace ky::compiler
