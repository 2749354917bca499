// SHL, SHR, ROTL, ROTR, ROTL8, ROTR8, SWAP and BITPOS: a variable changed in place by one bit
// position. A byte is worked on directly; a word or double word is walked byte by byte through
// the indirect register, so the carry runs from byte to byte as one wide shift.
#include "compiler/core/emit.h"
#include "compiler/core/family.h"
#include "compiler/core/messages.h"
#include "compiler/core/operand.h"
#include "compiler/core/target.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/expressions.h"

namespace ky::compiler {

namespace {

int bytesOf(const std::string& op) {
  switch (KindOf(op)) {
    case OperandKind::Word: return 2;
    case OperandKind::DWord: return 4;
    default: return 1;
  }
}

bool isVariable(const std::string& op) {
  OperandKind k = KindOf(op);
  return IsByteOperand(op) || k == OperandKind::Word || k == OperandKind::DWord;
}

int bankOf(const std::string& op) {
  std::optional<ResolvedOperand> r = ParseResolved(op);
  return r ? r->bank : 0;
}

// An 18-series variable's address in data memory, when its offset is a number.
std::optional<int> addressOf(const std::string& op) {
  std::optional<ResolvedOperand> r = ParseResolved(op);
  if (!r) return std::nullopt;
  std::string offset = r->withoutBit();
  if (offset.empty() || offset.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return r->bank * 256 + r->offset();
}

// The indirect register's bank bits: IRP (status,7) and fsr,7 on 14-bit cores, fsr,5/fsr,6 on
// 12-bit cores, where FSR also selects the bank of direct accesses; 18-series cores take the
// bank whole into FSR0H.
void indirectBankBits(CompilerState& s, const char* op, int bank) {
  const Target& target = TargetOf(s);
  if (target.fullIndirectPointer()) {
    if (op[1] != 's') return;  // FSR0H needs no clearing afterwards
    EmitInstruction(s, "movlw", std::to_string(bank));
    EmitRegister(s, "movwf", "FSR0H");
    return;
  }
  for (const RegisterBit& b : target.indirectBankBits(bank)) EmitRegister(s, op, b.reg, b.bit);
}

// The result back into the variable. An 18-series line needs the destination written out:
// "rlf 66,1" would read as d = 1 in the access bank, not as the banked byte.
std::string intoFile(const CompilerState& s) { return TargetOf(s).selectsBanksByBits() ? "" : "F"; }

enum class Walk { Up, Down };

// Worked example (word W1~40, SHL): movlw 40 / movwf fsr / movlw 2 / movwf ARG5 / bsf fsr,7 /
// $_ALB0 rlf indirect / incf fsr / decf ARG5 / jnz $_ALB0. The caller sets the carry first.
void walkBytes(CompilerState& s, const std::string& v, const char* op, Walk dir) {
  int bytes = bytesOf(v), bank = bankOf(v);
  std::string label = "$_ALB" + std::to_string(s.IdcLabelCount++);
  std::optional<int> whole = TargetOf(s).fullIndirectPointer() ? addressOf(v) : std::nullopt;
  if (whole) {
    // the first byte's whole address: its bank may be the next one (a word at 1FFh, downwards)
    PointFsr0At(s, *whole + (dir == Walk::Up ? 0 : bytes - 1));
  } else {
    EmitInstruction(s, "movlw", dir == Walk::Up ? v : ByteOf(v, bytes - 1));
    EmitRegister(s, "movwf", "fsr");
  }
  EmitInstruction(s, "movlw", std::to_string(bytes));
  EmitRegister(s, "movwf", "ARG5");
  if (!whole) indirectBankBits(s, "bsf", bank);
  EmitLabel(s, label);
  if (TargetOf(s).fullIndirectPointer()) {
    // incf, decf and jnz's decf change the carry there: the FSR steps with the access itself
    // and the count runs down with decfsz, which leaves the flags alone
    EmitRegister(s, op, dir == Walk::Up ? "POSTINC0" : "POSTDEC0", "F");
    EmitRegister(s, "decfsz", "ARG5", "F");
    EmitInstruction(s, "goto", label);
    return;
  }
  EmitRegister(s, op, "indirect");
  EmitRegister(s, dir == Walk::Up ? "incf" : "decf", "fsr");
  EmitRegister(s, "decf", "ARG5");
  EmitJump(s, "jnz", label);
  // the walk may have stepped FSR over a bank line: a 12-bit core's later direct accesses need bank 0
  for (const RegisterBit& b : TargetOf(s).indirectBankBits(TargetOf(s).indirectBankToRelease(bank)))
    EmitRegister(s, "bcf", b.reg, b.bit);
}

// Token 1 as the variable the statement changes; errors 12 (no variable) and 14 (count).
bool takeTarget(CompilerState& s, const std::string& keyword, const std::string& operands) {
  TakeStatementTokens(s, keyword, operands);
  if (s.ErrorCode) return false;
  if (OwnTokenCount(s) != 1) {
    s.ErrorCode = msg::WrongOperandCount;
    return false;
  }
  if (!isVariable(s.Tokens[1])) {
    s.ErrorCode = msg::VariableRequired;
    return false;
  }
  return true;
}

void clearCarry(CompilerState& s) { EmitRegister(s, "bcf", "status", "0"); }

void GenShl(CompilerState& s, const std::string& operands) {
  if (!takeTarget(s, "SHL", operands)) return;
  const std::string v = s.Tokens[1];
  clearCarry(s);
  if (bytesOf(v) == 1) EmitOperand(s, "rlf", v, intoFile(s));
  else walkBytes(s, v, "rlf", Walk::Up);
  FinishArrayAccess(s);
}

void GenShr(CompilerState& s, const std::string& operands) {
  if (!takeTarget(s, "SHR", operands)) return;
  const std::string v = s.Tokens[1];
  clearCarry(s);
  if (bytesOf(v) == 1) EmitOperand(s, "rrf", v, intoFile(s));
  else walkBytes(s, v, "rrf", Walk::Down);
  FinishArrayAccess(s);
}

// ROTL/ROTR on a byte rotate through the carry (nine bits); ROTL8/ROTR8 first copy the outgoing
// bit into the carry, a true eight-bit rotation. A wider variable always rotates truly.
void rotate(CompilerState& s, const char* keyword, const std::string& operands, bool left, bool eightBit) {
  if (!takeTarget(s, keyword, operands)) return;
  const std::string v = s.Tokens[1];
  const char* op = left ? "rlf" : "rrf";
  int bytes = bytesOf(v);
  if (bytes == 1) {
    if (eightBit) EmitOperand(s, op, v, "W");
    EmitOperand(s, op, v, intoFile(s));
  } else {
    EmitOperand(s, op, left ? ByteOf(v, bytes - 1) : v, "W");
    walkBytes(s, v, op, left ? Walk::Up : Walk::Down);
  }
  FinishArrayAccess(s);
}

void GenRotl(CompilerState& s, const std::string& operands) { rotate(s, "ROTL", operands, true, false); }
void GenRotr(CompilerState& s, const std::string& operands) { rotate(s, "ROTR", operands, false, false); }
void GenRotl8(CompilerState& s, const std::string& operands) { rotate(s, "ROTL8", operands, true, true); }
void GenRotr8(CompilerState& s, const std::string& operands) { rotate(s, "ROTR8", operands, false, true); }

void GenSwap(CompilerState& s, const std::string& operands) {
  if (!takeTarget(s, "SWAP", operands)) return;
  const std::string v = s.Tokens[1];
  if (bytesOf(v) != 1) {
    s.ErrorCode = msg::ConstantOutOfRange;
    return;
  }
  EmitOperand(s, "swapf", v, intoFile(s));
  FinishArrayAccess(s);
}

// A word destination takes the mask in its low byte for bits 0-7 and in its high byte for bits
// 8-15. A word that needs a bank selection is reached through FSR: the skip on ARG5,3 must not
// land on a bank bit or a movlb instead of the store.
void bitposIntoWord(CompilerState& s, const std::string& dest) {
  EmitRegister(s, "movwf", "ARG5");
  CallRoutine(s, Routine::BitMask);
  std::optional<ResolvedOperand> r = ParseResolved(dest);
  int bank = r ? r->bank : 0;
  int unbanked = TargetOf(s).unbankedSize();
  if (bank == 0 && (r ? r->offset() : 0) + 1 < unbanked) {
    EmitRegister(s, "movf", "ERG", "W");
    EmitRegister(s, "btfss", "ARG5", "3");
    EmitOperand(s, "movwf", dest);
    EmitRegister(s, "btfsc", "ARG5", "3");
    EmitOperand(s, "movwf", ByteOf(dest, 1));
    return;
  }
  if (std::optional<int> whole = TargetOf(s).fullIndirectPointer() ? addressOf(dest) : std::nullopt) {
    // FSR0 takes the whole address, so that the step to the high byte may cross into the next bank
    PointFsr0At(s, *whole);
    EmitRegister(s, "btfsc", "ARG5", "3");
    EmitRegister(s, "movf", "POSTINC0", "W");
    EmitRegister(s, "movf", "ERG", "W");
    EmitRegister(s, "movwf", "indirect");
    return;
  }
  EmitInstruction(s, "movlw", dest);
  EmitRegister(s, "movwf", "fsr");
  EmitRegister(s, "btfsc", "ARG5", "3");
  EmitRegister(s, "incf", "fsr");
  indirectBankBits(s, "bsf", bank);
  EmitRegister(s, "movf", "ERG", "W");
  EmitRegister(s, "movwf", "indirect");
  indirectBankBits(s, "bcf", TargetOf(s).indirectBankToRelease(bank));
}

void GenBitpos(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, "BITPOS", operands);
  if (s.ErrorCode) return;
  if (OwnTokenCount(s) != 2) {
    s.ErrorCode = msg::WrongOperandCount;
    return;
  }
  const std::string dest = s.Tokens[1], bit = s.Tokens[2];
  bool wordDest = KindOf(dest) == OperandKind::Word;
  bool bitOk = IsByteOperand(bit) || (wordDest && IsConstant(bit));
  if (!bitOk || !(wordDest || IsByteOperand(dest))) {
    s.ErrorCode = msg::VariableKindNotAllowed;
    return;
  }
  LoadW(s, bit);
  if (s.ErrorCode) return;
  if (wordDest) {
    bitposIntoWord(s, dest);
  } else {
    CallRoutine(s, Routine::BitMask);
    EmitRegister(s, "movf", "ERG", "W");
    EmitOperand(s, "movwf", dest);
  }
  FinishArrayAccess(s);
}

constexpr StatementEntry kStatements[] = {
    {"SHL", GenShl},     {"SHR", GenShr},     {"ROTL", GenRotl}, {"ROTR", GenRotr},
    {"ROTL8", GenRotl8}, {"ROTR8", GenRotr8}, {"SWAP", GenSwap}, {"BITPOS", GenBitpos},
};

}  // namespace

namespace families {
extern const Family bits;
const Family bits{"bits", kStatements, {}, {}};
}  // namespace families

}  // namespace ky::compiler
