// The arithmetic routines of the runtime block: 16-bit AND/OR/XOR, addition, subtraction,
// multiplication and division on ERG (left, result) and ARG1 (right), and the 32-bit routines on
// ERG..ERG+3 and arith32..arith32+3. Multi-byte carries use the incfsz idiom: when the carry
// would make a byte of the right operand wrap to zero, the add is skipped and the carry stands.
// Loads are written "movf x,W": the peephole pass leaves them alone, so every load stays and
// still sets the Z flag even right after "movwf x".
#include <string>
#include <vector>

#include "compiler/core/emit.h"
#include "compiler/core/target.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/arithmetic/assign.h"
#include "compiler/statements/expressions.h"

namespace ky::compiler {

namespace {

// Routine text is written as lines of label (own line), mnemonic and operands.
class Text {
 public:
  explicit Text(CompilerState& s) : m_s(s) {}
  Text& label(const std::string& name) {
    WriteSrcLine(m_s, name);
    return *this;
  }
  Text& op(const std::string& mnemonic, const std::string& operands = {}) {
    if (operands.find("$$CERR") != std::string::npos) m_s.Runtime.ErrorEntryCalled = true;
    WriteSrcLine(m_s, InstructionLine(mnemonic, operands));
    return *this;
  }
  CompilerState& state() { return m_s; }

 private:
  CompilerState& m_s;
};

bool twelveBit(Text& t) { return !TargetOf(t.state()).routinesCallRoutines(); }
bool uses(Text& t, Routine r) { return t.state().Runtime.has(r); }

std::string at(const std::string& reg, int k) { return k == 0 ? reg : reg + "+" + std::to_string(k); }

void writeLogic16(Text& t, const char* label, const char* mnemonic) {
  t.label(label);
  for (int k = 0; k < 2; ++k) t.op("movf", at("ARG1", k) + ",W").op(mnemonic, at("ERG", k));
  t.op("retlw", "0");
}

// clang-format off
void writeAnd(CompilerState& s) { Text t(s); writeLogic16(t, "$$AND", "andwf"); }
void writeOr(CompilerState& s) { Text t(s); writeLogic16(t, "$$OR", "iorwf"); }
void writeXor(CompilerState& s) { Text t(s); writeLogic16(t, "$$XOR", "xorwf"); }
// clang-format on

// dest += src over `bytes` bytes; the carry out is in the carry flag.
void addBytes(Text& t, const std::string& dest, const std::string& src, int bytes) {
  t.op("movf", src + ",W").op("addwf", dest);
  for (int k = 1; k < bytes; ++k)
    t.op("movf", at(src, k) + ",W")
        .op("btfsc", "status,0")
        .op("incfsz", at(src, k) + ",w")
        .op("addwf", at(dest, k));
}

// dest -= src over `bytes` bytes; the carry flag is clear after a borrow.
void subtractBytes(Text& t, const std::string& dest, const std::string& src, int bytes) {
  t.op("movf", src + ",W").op("subwf", dest);
  for (int k = 1; k < bytes; ++k)
    t.op("movf", at(src, k) + ",W")
        .op("btfss", "status,0")
        .op("incfsz", at(src, k) + ",w")
        .op("subwf", at(dest, k));
}

void rotate(Text& t, const char* mnemonic, const std::string& reg, int first, int last) {
  int step = first <= last ? 1 : -1;
  for (int k = first;; k += step) {
    t.op(mnemonic, at(reg, k));
    if (k == last) break;
  }
}

// ERG := ERG + ARG1. On 12-bit cores the multiplication and the pulse counter jump here instead
// of calling, so the routine jumps back to them; that comes before the carry check, which would
// otherwise return from the caller's caller.
void writeAdd16(CompilerState& s) {
  Text t(s);
  t.label("$$ADD16").op("bcf", "ERR_,7");
  addBytes(t, "ERG", "ARG1", 2);
  if (twelveBit(t)) {
    if (uses(t, Routine::Pocnt)) t.op("jb", "ERR_,5,$$POCNTX");
    if (uses(t, Routine::Mult16)) t.op("jb", "ERR_,6,$$MLOOPX");
  }
  t.op("jc", "$$CERR").op("retlw", "0");
}

// ERG := ERG - ARG1; bit 7 of ERR_ on a borrow. A high byte of FFh plus the low borrow wraps to
// zero: the high byte stays as it is and the borrow is certain.
void writeSub16(CompilerState& s) {
  Text t(s);
  t.label("$$SUB16").op("bcf", "ERR_,7").op("movf", "ARG1,W").op("subwf", "ERG");
  t.op("clrw").op("btfss", "status,0").op("movlw", "1").op("addwf", "ARG1+1,w");
  t.op("jc", "$$CERR").op("subwf", "ERG+1").op("jnc", "$$CERR").op("retlw", "0");
}

void writeSetup(CompilerState& s) {
  Text t(s);
  t.label("$$SETUP").op("movlw", "16").op("movwf", "ARG5").op("bcf", "ERR_,7");
  t.op("movf", "ERG,W").op("movwf", "ARG3").op("movf", "ERG+1,W").op("movwf", "ARG3+1");
  t.op("clrf", "ERG").op("clrf", "ERG+1");
  if (!twelveBit(t)) {
    t.op("retlw", "0");
    return;
  }
  if (uses(t, Routine::Div16)) t.op("jnb", "ERR_,5,$$DIV16X");
  if (uses(t, Routine::Mult16)) t.op("goto", "$$MLY16X");
  else t.op("nop");
}

// The full product is only needed for the overflow flag: a program that never reads ERR_ gets the
// low half alone, and the 12-bit cores (jumps instead of calls, shared with MEASURE) keep the
// 32-bit loop.
bool fullProduct(CompilerState& s) { return IsTwelveBitCore(s) || !ErrorFlagUnread(s); }

// Shift and add over 16 steps with the 32-bit accumulator ERG:ARG2; the high half ends in ARG1.
void writeMult16Full(Text& t) {
  t.label("$$MLY16");
  if (twelveBit(t)) t.op("bsf", "ERR_,5").op("goto", "$$SETUP").label("$$MLY16X").op("bcf", "ERR_,5");
  else t.op("call", "$$SETUP");
  t.label("$$MLOOP").op("rrf", "ARG3+1").op("rrf", "ARG3");
  if (twelveBit(t)) t.op("bsf", "ERR_,6").op("jc", "$$ADD16").label("$$MLOOPX").op("bcf", "ERR_,6");
  else t.op("cc", "$$ADD16");
  t.op("rrf", "ERG+1").op("rrf", "ERG").op("rrf", "ARG2+1").op("rrf", "ARG2");
  t.op("decf", "ARG5").op("jnz", "$$MLOOP");
  t.op("movf", "ERG,W")
      .op("movwf", "ARG1")
      .op("iorwf", "ERG+1,w")
      .op("btfss", "status,2")
      .op("bsf", "ERR_,7");
  t.op("movf", "ERG+1,W").op("movwf", "ARG1+1").op("movf", "ARG2,W").op("movwf", "ERG");
  t.op("movf", "ARG2+1,W").op("movwf", "ERG+1");
  if (twelveBit(t) && uses(t, Routine::Measure)) t.op("jb", "ERR_,4,$$MESSX");
  t.op("retlw", "0");
}

// The low half only: the multiplicand moves to ARG3 and doubles while the multiplier in ARG1
// is shifted out from its low end; the loop stops when no set bit is left in the multiplier.
void writeMult16Low(Text& t) {
  t.label("$$MLY16").op("movf", "ERG,W").op("movwf", "ARG3").op("movf", "ERG+1,W").op("movwf", "ARG3+1");
  t.op("clrf", "ERG").op("clrf", "ERG+1");
  t.label("$$MLOOP").op("bcf", "status,0").op("rrf", "ARG1+1").op("rrf", "ARG1").op("jnc", "$$MSHIFT");
  t.op("movf", "ARG3,W").op("addwf", "ERG").op("btfsc", "status,0").op("incf", "ERG+1");
  t.op("movf", "ARG3+1,W").op("addwf", "ERG+1");
  t.label("$$MSHIFT").op("bcf", "status,0").op("rlf", "ARG3").op("rlf", "ARG3+1");
  t.op("movf", "ARG1,W").op("iorwf", "ARG1+1,w").op("jnz", "$$MLOOP");
  t.op("retlw", "0");
}

// The 18-series multiplier: the low half from three 8x8 products (the high bytes' product only
// reaches bits 16 and up).
void writeMult16Hardware(Text& t) {
  t.label("$$MLY16")
      .op("movf", "ERG,W")
      .op("mulwf", "ARG1")
      .op("movff", "PRODL,ARG3")
      .op("movff", "PRODH,ARG3+1");
  t.op("mulwf", "ARG1+1").op("movf", "PRODL,W").op("addwf", "ARG3+1");
  t.op("movf", "ERG+1,W").op("mulwf", "ARG1").op("movf", "PRODL,W").op("addwf", "ARG3+1,W");
  t.op("movwf", "ERG+1").op("movf", "ARG3,W").op("movwf", "ERG");
  t.op("retlw", "0");
}

void writeMult16(CompilerState& s) {
  Text t(s);
  if (fullProduct(s)) writeMult16Full(t);
  else if (IsEighteenSeries(s)) writeMult16Hardware(t);
  else writeMult16Low(t);
}

void prepareMult16(CompilerState& s) {
  if (!fullProduct(s)) return;
  RequestRoutine(s, Routine::Add16);
  RequestRoutine(s, Routine::Setup);
}

// Restoring division: quotient in ERG, remainder in ARG1. The partial remainder can reach 17
// bits after its shift (divisors above 8000h); that bit forces the subtraction.
void writeDiv16(CompilerState& s) {
  Text t(s);
  t.label("$$DIV16");
  if (twelveBit(t)) t.op("bcf", "ERR_,5").op("goto", "$$SETUP");
  else t.op("call", "$$SETUP");
  t.label("$$DIV16X").op("clrf", "ARG2").op("clrf", "ARG2+1");
  t.label("$$DLOOP").op("bcf", "status,0").op("rlf", "ARG3").op("rlf", "ARG3+1");
  t.op("rlf", "ARG2").op("rlf", "ARG2+1").op("jc", "$$DSUB");
  t.op("movf", "ARG1+1,W").op("subwf", "ARG2+1,w").op("jnz", "$$NOCHK");
  t.op("movf", "ARG1,W").op("subwf", "ARG2,w");
  t.label("$$NOCHK").op("jnc", "$$NOGO");
  t.label("$$DSUB").op("movf", "ARG1,W").op("subwf", "ARG2").op("btfss", "status,0").op("decf", "ARG2+1");
  t.op("movf", "ARG1+1,W").op("subwf", "ARG2+1").op("bsf", "status,0");
  t.label("$$NOGO").op("rlf", "ERG").op("rlf", "ERG+1").op("decf", "ARG5").op("jnz", "$$DLOOP");
  t.op("movf", "ARG2,W").op("movwf", "ARG1").op("movf", "ARG2+1,W").op("movwf", "ARG1+1");
  t.op("retlw", "0");
}

// ---- 32 bits: left and result ERG..ERG+3, right arith32..arith32+3; arith32+4.. is work space.

void writeLogic32(Text& t, const char* label, const char* mnemonic) {
  t.label(label);
  for (int k = 0; k < 4; ++k) t.op("movf", at("arith32", k) + ",W").op(mnemonic, at("ERG", k));
  t.op("retlw", "0");
}

// clang-format off
void writeAnd32(CompilerState& s) { Text t(s); writeLogic32(t, "$$AND32", "andwf"); }
void writeOr32(CompilerState& s) { Text t(s); writeLogic32(t, "$$OR32", "iorwf"); }
void writeXor32(CompilerState& s) { Text t(s); writeLogic32(t, "$$XOR32", "xorwf"); }
// clang-format on

void writeAdd32(CompilerState& s) {
  Text t(s);
  t.label("$$ADD32").op("bcf", "ERR_,7");
  addBytes(t, "ERG", "arith32", 4);
  t.op("jc", "$$CERR").op("retlw", "0");
}

void writeSub32(CompilerState& s) {
  Text t(s);
  t.label("$$SUB32").op("bcf", "ERR_,7");
  subtractBytes(t, "ERG", "arith32", 4);
  t.op("jnc", "$$CERR").op("retlw", "0");
}

void copyFourBytes(Text& t, const std::string& from, int fromOffset, const std::string& to, int toOffset) {
  for (int k = 0; k < 4; ++k) t.op("movf", at(from, fromOffset + k) + ",W").op("movwf", at(to, toOffset + k));
}

// Shift and add over 32 steps: multiplier in arith32+4..+7, the 64-bit accumulator ERG (high)
// : arith32+8..+11 (low), step counter arith32+12. A non-zero high half sets bit 7 of ERR_.
void writeMult32(CompilerState& s) {
  Text t(s);
  t.label("$$MULT32").op("bcf", "ERR_,7").op("movlw", "32").op("movwf", "arith32+12");
  copyFourBytes(t, "ERG", 0, "arith32", 4);
  for (int k = 0; k < 4; ++k) t.op("clrf", at("ERG", k));
  t.label("$$M32L");
  rotate(t, "rrf", "arith32", 7, 4);
  t.op("jnc", "$$M32N");
  addBytes(t, "ERG", "arith32", 4);
  t.label("$$M32N");
  rotate(t, "rrf", "ERG", 3, 0);
  rotate(t, "rrf", "arith32", 11, 8);
  t.op("decfsz", "arith32+12").op("goto", "$$M32L");
  t.op("movf", "ERG,W").op("iorwf", "ERG+1,w").op("iorwf", "ERG+2,w").op("iorwf", "ERG+3,w");
  t.op("btfss", "status,2").op("bsf", "ERR_,7");
  copyFourBytes(t, "arith32", 8, "ERG", 0);
  t.op("retlw", "0");
}

// Restoring division over 32 steps: dividend shifted out of arith32+4..+7 into the remainder
// ARG2..ARG2+3, quotient bits shifted into ERG. A divisor of 0 gives FFFFFFFFh and the dividend
// as remainder, as the 16-bit division does.
void writeDiv32(CompilerState& s) {
  Text t(s);
  t.label("$$DIV32").op("movlw", "32").op("movwf", "arith32+12");
  copyFourBytes(t, "ERG", 0, "arith32", 4);
  for (int k = 0; k < 4; ++k) t.op("clrf", at("ARG2", k));
  t.label("$$D32L").op("bcf", "status,0");
  rotate(t, "rlf", "arith32", 4, 7);
  rotate(t, "rlf", "ARG2", 0, 3);
  t.op("jc", "$$D32S");  // a 33rd remainder bit exceeds every divisor
  subtractBytes(t, "ARG2", "arith32", 4);
  t.op("jc", "$$D32Q");
  addBytes(t, "ARG2", "arith32", 4);  // restore after a borrow
  t.op("bcf", "status,0").op("goto", "$$D32Q");
  t.label("$$D32S");
  subtractBytes(t, "ARG2", "arith32", 4);
  t.op("bsf", "status,0");
  t.label("$$D32Q");
  rotate(t, "rlf", "ERG", 0, 3);
  t.op("decfsz", "arith32+12").op("goto", "$$D32L");
  t.op("retlw", "0");
}

// The full-product multiplication adds through $$ADD16 (prepareMult16); multiplication and
// division share the loop set-up.
constexpr Routine kDivNeeds[] = {Routine::Setup};

// clang-format off
constexpr RoutineRecord kRecords[] = {
    {.id = Routine::And, .entry = "$$AND", .write = writeAnd},
    {.id = Routine::Or, .entry = "$$OR", .write = writeOr},
    {.id = Routine::Xor, .entry = "$$XOR", .write = writeXor},
    {.id = Routine::Add16, .entry = "$$ADD16", .write = writeAdd16},
    {.id = Routine::Sub16, .entry = "$$SUB16", .write = writeSub16},
    {.id = Routine::Setup, .entry = "$$SETUP", .write = writeSetup},
    {.id = Routine::Mult16, .entry = "$$MLY16", .write = writeMult16, .prepare = prepareMult16},
    {.id = Routine::Div16, .entry = "$$DIV16", .write = writeDiv16, .needs = kDivNeeds},
    {.id = Routine::Add32, .entry = "$$ADD32", .write = writeAdd32},
    {.id = Routine::Sub32, .entry = "$$SUB32", .write = writeSub32},
    {.id = Routine::Mult32, .entry = "$$MULT32", .write = writeMult32},
    {.id = Routine::Div32, .entry = "$$DIV32", .write = writeDiv32},
    {.id = Routine::And32, .entry = "$$AND32", .write = writeAnd32},
    {.id = Routine::Or32, .entry = "$$OR32", .write = writeOr32},
    {.id = Routine::Xor32, .entry = "$$XOR32", .write = writeXor32},
};
// clang-format on

}  // namespace

const std::span<const RoutineRecord> kArithmeticRoutines{kRecords};

}  // namespace ky::compiler
