// PEEK, POKE and VARPTR reach a RAM byte by its address through the indirect register; RANDOM
// steps a pseudo-random state kept in the user's own variable through $$RAND.
#include "compiler/core/emit.h"
#include "compiler/core/family.h"
#include "compiler/core/messages.h"
#include "compiler/core/operand.h"
#include "compiler/core/target.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/expressions.h"

namespace ky::compiler {

namespace {

constexpr uint32_t kHighBankAddress = 256;  // from here the 14-bit indirect access needs IRP
constexpr uint32_t kLastAddress = 511;
constexpr uint32_t kLastAddressEighteen = 0xFFF;  // FSR0 reaches every bank, F80h.. the registers

bool isWide(const std::string& op) {
  OperandKind k = KindOf(op);
  return k == OperandKind::Word || k == OperandKind::DWord;
}

// Two byte operands (variables or constants up to 511, the address token `addressAt` on 18-series
// parts up to FFFh) or an error.
bool takeTwoBytes(CompilerState& s, const std::string& keyword, const std::string& operands, int addressAt) {
  TakeStatementTokens(s, keyword, operands);
  if (s.ErrorCode) return false;
  if (OwnTokenCount(s) != 2) {
    s.ErrorCode = msg::WrongOperandCount;
    return false;
  }
  for (int k = 1; k <= 2; ++k) {
    const std::string& t = s.Tokens[k];
    std::optional<uint32_t> v = ConstantValue(t);
    uint32_t last = k == addressAt && TargetOf(s).fullIndirectPointer() ? kLastAddressEighteen : kLastAddress;
    bool fits = IsByteOperand(t) || (v && *v <= last);
    if (isWide(t) || !fits) {
      s.ErrorCode = msg::ConstantOutOfRange;
      return false;
    }
  }
  return true;
}

// FSR := the address. Returns true when a constant address set IRP, which the caller clears.
bool pointAt(CompilerState& s, const std::string& address) {
  if (!IsConstant(address)) {
    EmitOperand(s, "movf", address, "W");
    EmitRegister(s, "movwf", "fsr");
    if (TargetOf(s).fullIndirectPointer()) EmitRegister(s, "clrf", "FSR0H");
    return false;
  }
  uint32_t a = *ConstantValue(address);
  if (TargetOf(s).fullIndirectPointer()) {
    PointFsr0At(s, static_cast<int>(a));
    return false;
  }
  bool high = a >= kHighBankAddress && TargetOf(s).indirectNeedsIrp();
  if (high) EmitRegister(s, "bsf", "status", "7");
  EmitInstruction(s, "movlw", std::to_string(a & 255));
  EmitRegister(s, "movwf", "fsr");
  return high;
}

// On 12-bit cores FSR's bits 5 and 6 select the bank of every direct access too.
void releasePointer(CompilerState& s, bool irpSet) {
  if (irpSet) EmitRegister(s, "bcf", "status", "7");
  const Target& target = TargetOf(s);
  for (const RegisterBit& b : target.indirectBankBits(target.indirectBankToRelease(0)))
    EmitRegister(s, "bcf", b.reg, b.bit);
}

void GenPoke(CompilerState& s, const std::string& operands) {
  if (!takeTwoBytes(s, "POKE", operands, 1)) return;
  const std::string address = s.Tokens[1], value = s.Tokens[2];
  s.InterruptControlSeen = true;  // the address may be INTCON's: the frame keeps the interrupt vector
  if (TargetOf(s).fsrSelectsBank()) {
    // the value is read while bank 0 is still selected and waits in ERG, which every bank shares
    LoadW(s, value);
    EmitRegister(s, "movwf", "ERG");
    bool irp = pointAt(s, address);
    EmitRegister(s, "movf", "ERG", "W");
    EmitRegister(s, "movwf", "indirect");
    releasePointer(s, irp);
    return;
  }
  bool irp = pointAt(s, address);
  LoadW(s, value);
  EmitRegister(s, "movwf", "indirect");
  releasePointer(s, irp);
}

void GenPeek(CompilerState& s, const std::string& operands) {
  if (!takeTwoBytes(s, "PEEK", operands, 2)) return;
  const std::string variable = s.Tokens[1], address = s.Tokens[2];
  if (!IsByteOperand(variable)) {
    s.ErrorCode = msg::ConstantOutOfRange;
    return;
  }
  // PEEK can reach the arithmetic error flag by its address, so its updates must stay
  s.ErrorFlagRead = true;
  bool irp = pointAt(s, address);
  EmitRegister(s, "movf", "indirect", "W");
  releasePointer(s, irp);
  EmitOperand(s, "movwf", variable);
}

void GenVarptr(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, "VARPTR", operands);
  if (s.ErrorCode) return;
  if (OwnTokenCount(s) != 2) {
    s.ErrorCode = msg::WrongOperandCount;
    return;
  }
  const std::string variable = s.Tokens[1], name = s.Tokens[2];
  if (!IsByteOperand(variable) || !IsByteOperand(name) || name == "indirect") {
    s.ErrorCode = msg::ConstantOutOfRange;
    return;
  }
  // the emitter writes the bank-relative address of the resolved operand
  EmitInstruction(s, "movlw", name);
  EmitOperand(s, "movwf", variable);
}

void GenRandom(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, "RANDOM", operands);
  if (s.ErrorCode) return;
  if (OwnTokenCount(s) < 1) {
    s.ErrorCode = msg::WrongOperandCount;
    return;
  }
  const std::string v = s.Tokens[1];
  bool word = KindOf(v) == OperandKind::Word;
  if (!word && !IsByteOperand(v)) {
    s.ErrorCode = msg::VariableRequired;
    return;
  }
  EmitOperand(s, "movf", v, "W");
  EmitRegister(s, "movwf", "ERG");
  if (word) {
    EmitOperand(s, "movf", ByteOf(v, 1), "W");
    EmitRegister(s, "movwf", "ERG+1");
  }
  CallRoutine(s, Routine::Random);
  EmitRegister(s, "movf", "ERG", "W");
  EmitOperand(s, "movwf", v);
  if (word) {
    EmitRegister(s, "movf", "ERG+1", "W");
    EmitOperand(s, "movwf", ByteOf(v, 1));
  }
  FinishArrayAccess(s);
}

// State in ERG (low) and ERG+1 (high); ERG comes back as the new random byte. The timer at
// address 1 is mixed in, so the sequence also depends on when it is asked for.
void writeRandom(CompilerState& s) {
  // 18-series decf and incf change the carry, which the sequence carries on with: the counting
  // there is done with decfsz/infsnz (and a nop each), which leave the flags alone
  const Target& target = TargetOf(s);
  bool eighteen = target.countingChangesCarry();
  const std::string label = target.stubEntry("$$RAND");
  if (eighteen) {
    WriteLabelledLine(s, label, "decfsz", "ERG,F");
    WriteLabelledLine(s, "", "nop");
  } else {
    WriteLabelledLine(s, label, "decf", "ERG");
  }
  WriteLabelledLine(s, "", "btfss", "ERG,3");
  WriteLabelledLine(s, "", "bsf", "status,0");
  WriteLabelledLine(s, "", "rrf", "ERG");
  WriteLabelledLine(s, "", "rrf", "ERG+1");
  WriteLabelledLine(s, "", "rrf", "ERG,w");
  WriteLabelledLine(s, "", "andlw", "5AH");
  WriteLabelledLine(s, "", "xorwf", std::string(target.timer0Register()) + ",w");
  WriteLabelledLine(s, "", "xorwf", "ERG+1");
  WriteLabelledLine(s, "", "bsf", "status,2");
  if (eighteen) {
    WriteLabelledLine(s, "", "infsnz", "ERG+1,F");
    WriteLabelledLine(s, "", "nop");
  } else {
    WriteLabelledLine(s, "", "incf", "ERG+1");
  }
  WriteLabelledLine(s, "", "rrf", "ERG+1");
  WriteLabelledLine(s, "", "rrf", "ERG+1,w");
  WriteLabelledLine(s, "", "xorwf", "ERG");
  WriteLabelledLine(s, "", "retlw", "0");
}

constexpr JumpStub kRandomStubs[] = {{"$$RAND", "$$RAND_"}};
// clang-format off
constexpr RoutineRecord kRoutines[] = {
    {.id = Routine::Random, .entry = "$$RAND", .write = writeRandom,
     .stubs = kRandomStubs},
};
// clang-format on

constexpr StatementEntry kStatements[] = {
    {"POKE", GenPoke}, {"PEEK", GenPeek}, {"VARPTR", GenVarptr}, {"RANDOM", GenRandom}};

}  // namespace

namespace families {
extern const Family memory;
const Family memory{"memory", kStatements, kRoutines, {}};
}  // namespace families

}  // namespace ky::compiler
