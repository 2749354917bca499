// LET and the assignment without keyword after THEN/ELSE, INC, DEC and ERR.
#include "compiler/statements/arithmetic/assign.h"

#include <cstdlib>

#include "compiler/core/convert.h"
#include "compiler/core/dispatch.h"
#include "compiler/core/emit.h"
#include "compiler/core/family.h"
#include "compiler/core/family_state.h"
#include "compiler/core/generators.h"
#include "compiler/core/messages.h"
#include "compiler/core/operand.h"
#include "compiler/core/target.h"
#include "compiler/core/tokens.h"
#include "compiler/runtime/requests.h"
#include "compiler/statements/expressions.h"

namespace ky::compiler {

namespace {

constexpr int kMaxListValues = 10;

int bytesOf(const std::string& operand) {
  switch (KindOf(operand)) {
    case OperandKind::Word: return 2;
    case OperandKind::DWord: return 4;
    default: return 1;
  }
}

// "RB" -> "B0~6"; GPIO is the port at 6 on the small 8-pin devices and at 5 elsewhere.
// 18-series ports lie in bank 15: PORTx (F80h..) is read, a destination is the latch LATx (F89h..).
void portToVariable(CompilerState& s, int k, bool written) {
  if (k > s.TokenCount) return;
  std::string& t = s.Tokens[k];
  if (t.size() == 2 && t[0] == 'R' && t[1] >= 'A' && t[1] <= 'E') {
    const Target& target = TargetOf(s);
    t = ResolvedOperand::Format('B', target.portBank(), std::to_string(target.portPointer(t[1], written)));
  } else if (t == "GPIO") {
    const std::string& d = s.Device.DeviceName;
    bool small =
        d.starts_with("12C5") || d.starts_with("12F5") || d.starts_with("12E5") || d.starts_with("10F20");
    t = small ? "B0~6" : "B0~5";
  }
}

void assignConstant(CompilerState& s, const std::string& dest, uint32_t value) {
  int bytes = bytesOf(dest);
  if ((bytes == 1 && value > 0xFF) || (bytes == 2 && value > 0xFFFF)) {
    s.ErrorCode = msg::ConstantTooLarge;
    return;
  }
  for (int k = 0; k < bytes; ++k) {
    int byte = static_cast<int>((value >> (8 * k)) & 0xFF);
    // byte 0 of a non-zero value is always loaded, so that LET W = 256 reads as two moves
    if (value == 0 || (k > 0 && byte == 0)) {
      EmitOperand(s, "clrf", ByteOf(dest, k));
    } else {
      EmitInstruction(s, "movlw", std::to_string(byte));
      EmitOperand(s, "movwf", ByteOf(dest, k));
    }
  }
}

void assignVariable(CompilerState& s, const std::string& dest, const std::string& src) {
  int destBytes = bytesOf(dest);
  int copied = std::min(destBytes, bytesOf(src));
  for (int k = 0; k < copied; ++k) {
    EmitOperand(s, "movf", ByteOf(src, k), "W");
    EmitOperand(s, "movwf", ByteOf(dest, k));
  }
  for (int k = copied; k < destBytes; ++k) EmitOperand(s, "clrf", ByteOf(dest, k));
}

void assignValue(CompilerState& s, const std::string& dest, const std::string& src) {
  if (IsConstant(src)) {
    std::optional<uint32_t> v = ConstantValue(src);
    if (!v) s.ErrorCode = msg::ConstantTooLarge;
    else assignConstant(s, dest, *v);
  } else if (IsRamOperand(src) || KindOf(src) == OperandKind::DWord) {
    assignVariable(s, dest, src);
  } else {
    s.ErrorCode = msg::SyntaxError;
  }
}

// "B0~20+05H" -> "B0~20+06H"; an element reached through FSR moves with incf FSR.
std::string nextElement(CompilerState& s, const std::string& element) {
  if (element == "indirect") {
    EmitPlain(s, "incf", "fsr");
    return element;
  }
  size_t cut = element.find_last_of("+~");
  if (cut == std::string::npos || element.back() != 'H') return element;
  int value = std::stoi(element.substr(cut + 1, element.size() - cut - 2), nullptr, 16);
  return element.substr(0, cut + 1) + HexByteText(value + 1) + "H";
}

void assignValueList(CompilerState& s) {
  if (s.TokenCount - 2 > kMaxListValues) {
    s.ErrorCode = msg::WrongOperandCount;
    return;
  }
  std::string dest = s.Tokens[1];
  for (int k = 3; k <= s.TokenCount && s.ErrorCode == 0; ++k) {
    if (k > 3) dest = nextElement(s, dest);
    assignValue(s, dest, s.Tokens[k]);
  }
}

// ---- arrays spanning banks 1 to 3 on 12-bit cores --------------------------------------------
// While the FSR carries an element's bank bits, every direct access to 10h..1Fh reaches that bank,
// so values are read before the bits are set or after they are cleared; ARG1+1 (unbanked, and
// left alone by the index computation) carries a value across.

bool isSimpleAssignment(const CompilerState& s);

// One variable value into the element the FSR points at: the FSR waits in ARG1 meanwhile.
void storeVariableThroughBankedFsr(CompilerState& s, const std::string& src) {
  EmitPlain(s, "movf", "fsr,W");
  EmitRegister(s, "movwf", "ARG1");
  EmitPlain(s, "bcf", "fsr,5");
  EmitPlain(s, "bcf", "fsr,6");
  EmitOperand(s, "movf", src, "W");
  EmitRegister(s, "movwf", "ARG1+1");
  EmitRegister(s, "movf", "ARG1", "W");
  EmitPlain(s, "movwf", "fsr");
  EmitRegister(s, "movf", "ARG1+1", "W");
  EmitOperand(s, "movwf", "indirect");
}

// The next element: register 1Fh of one bank is followed by 10h of the next (FSR 3Fh -> 50h).
void nextSpanningElement(CompilerState& s) {
  EmitPlain(s, "incf", "fsr");
  EmitInstruction(s, "movlw", "10H");
  EmitPlain(s, "btfss", "fsr,4");
  EmitPlain(s, "addwf", "fsr");
}

void spanningValue(CompilerState& s, const std::string& src) {
  if (IsConstant(src)) {
    assignValue(s, "indirect", src);
  } else if (IsRamOperand(src)) {
    storeVariableThroughBankedFsr(s, src);
  } else {
    s.ErrorCode = msg::SyntaxError;
  }
}

void assignToSpanningElement(CompilerState& s) {
  const std::string src = s.Tokens[3];
  if (isSimpleAssignment(s) && IsRamOperand(src)) {
    EmitOperand(s, "movf", src, "W");
    EmitRegister(s, "movwf", "ARG1+1");
    ComputeSpanningIndex(s);
    EmitRegister(s, "movf", "ARG1+1", "W");
    EmitOperand(s, "movwf", "indirect");
  } else if (isSimpleAssignment(s)) {
    ComputeSpanningIndex(s);
    spanningValue(s, src);
  } else if (IsOperator(s.Tokens[4])) {
    s.Width16 = s.Width32 = false;
    EvaluateExpression(s, 4);  // into ERG, which the index computation leaves alone
    if (s.ErrorCode) return;
    ComputeSpanningIndex(s);
    EmitRegister(s, "movf", "ERG", "W");
    EmitOperand(s, "movwf", "indirect");
  } else if (s.TokenCount - 2 > kMaxListValues) {
    s.ErrorCode = msg::WrongOperandCount;
  } else {
    ComputeSpanningIndex(s);
    for (int k = 3; k <= s.TokenCount && s.ErrorCode == 0; ++k) {
      if (k > 3) nextSpanningElement(s);
      spanningValue(s, s.Tokens[k]);
    }
  }
}

// The element is read while the bits are set; W keeps it while they are cleared.
void assignFromSpanningElement(CompilerState& s, const std::string& dest) {
  EmitOperand(s, "movf", "indirect", "W");
  ClearSpanningBits(s);
  EmitOperand(s, "movwf", dest);
  for (int k = 1; k < bytesOf(dest); ++k) EmitOperand(s, "clrf", ByteOf(dest, k));
}

void storeResult(CompilerState& s, const std::string& dest) {
  for (int k = 0; k < bytesOf(dest); ++k) {
    EmitRegister(s, "movf", RegisterByte("ERG", k), "W");
    EmitOperand(s, "movwf", ByteOf(dest, k));
  }
}

bool checkDestination(CompilerState& s) {
  const std::string& dest = s.Tokens[1];
  bool ramDest = IsRamOperand(dest);
  if (ramDest && s.TokenCount >= 3 && KindOf(s.Tokens[3]) == OperandKind::DWord)
    s.ErrorCode = msg::ValueOutOfRange;
  else if (!ramDest && KindOf(dest) != OperandKind::DWord) s.ErrorCode = msg::VariableRequired;
  return s.ErrorCode == 0;
}

// Array element on either side: the element takes the place of name ( index ).
bool takeArrayElements(CompilerState& s, bool& arrayDest, bool& arraySource) {
  arrayDest = s.TokenCount >= 2 && s.Tokens[2] == "(";
  arraySource = s.TokenCount >= 4 && s.Tokens[4] == "(";
  if (arrayDest && arraySource) {
    s.ErrorCode = msg::BracketNotAllowed;
    return false;
  }
  if (arrayDest) ArrayElement(s, 1);
  if (arrayDest && s.ErrorCode == 0 && s.TokenCount >= 4 && s.Tokens[4] == "(")
    s.ErrorCode = msg::BracketNotAllowed;
  if (arraySource) ArrayElement(s, 3);
  if (s.ErrorCode) return false;
  if (s.TokenCount < 2 || s.Tokens[2] != "=") {
    s.ErrorCode = msg::EqualsExpected;
    return false;
  }
  return true;
}

bool isSimpleAssignment(const CompilerState& s) {
  return s.TokenCount == 3 || s.Tokens[4] == "TO" || s.Tokens[4] == "ELSE";
}

// The tail after an array source would be swallowed as a value list; X = A(I) + 1 is refused
// instead of silently storing A(I) alone.
bool sourceStandsAlone(CompilerState& s, bool arraySource) {
  if (!arraySource || isSimpleAssignment(s)) return true;
  s.ErrorCode = msg::WrongOperandCount;
  return false;
}

// ---- d = a + b and d = a - b on words and double words, without the routine ------------------
// On 14-bit cores the sum is formed in d itself with the routine's carry idiom, and bit 7 of ERR_
// ends as the routine leaves it. A skip cannot pass over a bank selection, so d and b must lie
// in bank 0; a partly overlapping d (fewer bytes apart than its width) takes the routine.

bool addSubSide(const std::string& t, int destBytes) {
  if (IsConstant(t))
    return ConstantValue(t).value_or(0xFFFFFFFFu) <= (destBytes == 4 ? 0xFFFFFFFFu : 0xFFFFu);
  OperandKind k = KindOf(t);
  return k == OperandKind::Word || k == OperandKind::Byte || (destBytes == 4 && k == OperandKind::DWord);
}

bool inBankZero(const std::string& t) {
  std::optional<ResolvedOperand> r = ParseResolved(t);
  return IsConstant(t) || (r && r->bank == 0);
}

// b is another name for some of d's bytes: writing d would change b midway.
bool overlapsPartly(const std::string& d, const std::string& b) {
  std::optional<ResolvedOperand> x = ParseResolved(d), y = ParseResolved(b);
  if (!x || !y || x->bank != y->bank || IsConstant(b) || b == d) return false;
  return x->offset() < y->offset() + bytesOf(b) && y->offset() < x->offset() + bytesOf(d);
}

bool isInlineAddSub(CompilerState& s) {
  if (!TargetOf(s).hasMidrangeShortForms() || s.OldVar || s.PlainCode || s.TokenCount < 5 ||
      s.Tokens[2] != "=" || (s.Tokens[4] != "+" && s.Tokens[4] != "-") ||
      (s.TokenCount > 5 && s.Tokens[6] != "ELSE"))
    return false;
  const std::string &d = s.Tokens[1], &a = s.Tokens[3], &b = s.Tokens[5];
  OperandKind kind = KindOf(d);
  if (kind != OperandKind::Word && kind != OperandKind::DWord) return false;
  int n = bytesOf(d);
  if (!addSubSide(a, n) || !addSubSide(b, n) || (IsConstant(a) && IsConstant(b))) return false;
  // a 32-bit constant still needs the ARITH32 declaration; the routine form reports its absence
  for (const std::string* t : {&a, &b})
    if (IsConstant(*t) && *ConstantValue(*t) > 0xFFFF && !s.Arith32Defined) return false;
  bool swap = b == d && s.Tokens[4] == "+";  // d = a + d is d = d + a
  const std::string& left = swap ? b : a;
  const std::string& right = swap ? a : b;
  if (right == d || !inBankZero(d) || !inBankZero(right) || overlapsPartly(d, left) ||
      overlapsPartly(d, right))
    return false;  // d = a - d takes the routine
  if (swap) std::swap(s.Tokens[3], s.Tokens[5]);
  return true;
}

int constantByte(const std::string& t, int k) {
  return static_cast<int>((*ConstantValue(t) >> (8 * k)) & 0xFF);
}

void copyInto(CompilerState& s, const std::string& d, const std::string& a) {
  for (int k = 0; k < bytesOf(d); ++k) {
    bool zero = IsConstant(a) ? constantByte(a, k) == 0 : k >= bytesOf(a);
    if (zero) {
      EmitOperand(s, "clrf", ByteOf(d, k));
      continue;
    }
    if (IsConstant(a)) EmitInstruction(s, "movlw", std::to_string(constantByte(a, k)));
    else EmitOperand(s, "movf", ByteOf(a, k), "W");
    EmitOperand(s, "movwf", ByteOf(d, k));
  }
}

void emitInlineAddSub(CompilerState& s) {
  const std::string d = s.Tokens[1], a = s.Tokens[3], b = s.Tokens[5];
  bool add = s.Tokens[4] == "+";
  const char* op = add ? "addwf" : "subwf";
  const char* carryIn = add ? "btfsc" : "btfss";  // skips unless the byte below carried / borrowed
  if (a != d) copyInto(s, d, a);
  if (IsConstant(b)) EmitInstruction(s, "movlw", std::to_string(constantByte(b, 0)));
  else EmitOperand(s, "movf", b, "W");
  EmitOperand(s, op, d);
  for (int k = 1; k < bytesOf(d); ++k) {
    if (!IsConstant(b) && k < bytesOf(b)) {
      EmitOperand(s, "movf", ByteOf(b, k), "W");
      EmitPlain(s, carryIn, "status,0");
      EmitOperand(s, "incfsz", ByteOf(b, k), "w");  // FFh plus the carry: d's byte stays, the carry stands
    } else {
      int high = IsConstant(b) ? constantByte(b, k) : 0;
      EmitInstruction(s, "movlw", std::to_string(high));
      if (high == 0xFF) {
        EmitPlain(s, add ? "btfss" : "btfsc", "status,0");
      } else {
        EmitPlain(s, carryIn, "status,0");
        EmitInstruction(s, "movlw", std::to_string(high + 1));
      }
    }
    EmitOperand(s, op, ByteOf(d, k));
  }
  if (ErrorFlagUnread(s)) return;
  EmitRegister(s, "bcf", "ERR_", "7");
  EmitPlain(s, add ? "btfsc" : "btfss", "status,0");
  EmitRegister(s, "bsf", "ERR_", "7");
}

// ---- d = a / b and d = a MOD b on words: one division for both --------------------------------
// The division leaves the quotient in ERG and the remainder in ARG1, and the store takes it from
// there. When the next statement divides the same operands and nothing was written and no label
// stood in between, both are still there.

struct KeptDivision {
  std::string left, right;
  int words = -1;
  int labels = -1;
};

bool isWordDivision(CompilerState& s) {
  if (s.PlainCode || s.TokenCount < 5 || s.Tokens[2] != "=" || (s.Tokens[4] != "/" && s.Tokens[4] != "MOD") ||
      (s.TokenCount > 5 && s.Tokens[6] != "ELSE"))
    return false;
  const std::string &d = s.Tokens[1], &a = s.Tokens[3], &b = s.Tokens[5];
  OperandKind kind = KindOf(d);
  return (kind == OperandKind::Word || kind == OperandKind::Byte) && addSubSide(a, 2) && addSubSide(b, 2) &&
         !(IsConstant(a) && IsConstant(b));
}

void emitWordDivision(CompilerState& s) {
  const std::string d = s.Tokens[1], a = s.Tokens[3], b = s.Tokens[5];
  KeptDivision& kept = FamilyState<KeptDivision>(s);
  bool stillThere = !s.InterruptsUsed && !s.InInterruptProc && kept.words == s.ProgramWords &&
                    kept.labels == s.LabelsWritten && kept.left == a && kept.right == b;
  if (!stillThere) {
    s.Width16 = true;
    LoadOperand(s, a, "ARG0");
    LoadOperand(s, b, "ARG1");
    CallRoutine(s, Routine::Div16);
    if (s.ErrorCode) return;
  }
  const char* result = s.Tokens[4] == "/" ? "ERG" : "ARG1";
  for (int k = 0; k < bytesOf(d); ++k) {
    EmitRegister(s, "movf", RegisterByte(result, k), "W");
    EmitOperand(s, "movwf", ByteOf(d, k));
  }
  kept = KeptDivision{};
  if (d != a && d != b && !overlapsPartly(d, a) && !overlapsPartly(d, b))
    kept = KeptDivision{a, b, s.ProgramWords, s.LabelsWritten};
}

void GenLet(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, "LET", operands);
  if (s.ErrorCode) return;
  if (s.TokenCount < 3 || s.TokenCount == 4) {
    s.ErrorCode = msg::SyntaxError;
    return;
  }
  GenerateAssignment(s);
}

void GenAssignmentWithoutLet(CompilerState& s, const std::string&) { GenerateAssignment(s); }

}  // namespace

void EmitStep(CompilerState& s, const std::string& v, bool inc, int bytes) {
  std::string label = "$_IDC" + std::to_string(s.IdcLabelCount++);
  bool banked = v.size() > 1 && v[1] != '0';
  EmitOperand(s, inc ? "incf" : "decf", v);
  for (int k = 1; k < bytes; ++k) {
    if (!inc) EmitOperand(s, "incf", ByteOf(v, k - 1), "w");  // zero exactly after a wrap to FFh
    if (banked || (!inc && bytes == 4)) {
      // a skip cannot jump over the bank selection the emitter puts around a banked operand
      EmitJump(s, "jnz", label);
    } else {
      EmitPlain(s, "btfsc", "status,2");
    }
    EmitOperand(s, inc ? "incf" : "decf", ByteOf(v, k));
  }
  if (bytes > 1 && (banked || (!inc && bytes == 4))) EmitLabel(s, label);
}

namespace {

void genIncDec(CompilerState& s, const std::string& keyword, const std::string& operands) {
  TakeStatementTokens(s, keyword, operands);
  if (s.ErrorCode) return;
  portToVariable(s, 1, true);
  const std::string v = s.Tokens[1];
  if (s.TokenCount < 1 || (!IsRamOperand(v) && KindOf(v) != OperandKind::DWord)) {
    s.ErrorCode = msg::SyntaxError;
    return;
  }
  EmitStep(s, v, keyword == "INC", bytesOf(v));
}

void GenInc(CompilerState& s, const std::string& operands) { genIncDec(s, "INC", operands); }
void GenDec(CompilerState& s, const std::string& operands) { genIncDec(s, "DEC", operands); }

void GenErr(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, "ERR", operands);
  if (s.ErrorCode) return;
  portToVariable(s, 1, true);
  const std::string t = s.Tokens[1];
  if (IsConstant(t)) {
    std::optional<uint32_t> v = ConstantValue(t);
    if (!v || *v > 255) {
      s.ErrorCode = msg::ConstantOutOfRange;
      return;
    }
    EmitInstruction(s, "movlw", t);
    EmitRegister(s, "movwf", "ERR_");
  } else if (IsRamOperand(t)) {
    s.ErrorFlagRead = true;
    EmitRegister(s, "movf", "ERR_", "W");
    if (InterruptGuardUsed(s)) EmitInstruction(s, "andlw", "0BFh");  // the guard's flag is no error
    EmitOperand(s, "movwf", t);
    if (KindOf(t) == OperandKind::Word) EmitOperand(s, "clrf", ByteOf(t, 1));
  } else {
    s.ErrorCode = msg::SyntaxError;
  }
}

}  // namespace

void GenerateAssignment(CompilerState& s) {
  portToVariable(s, 1, true);
  portToVariable(s, 3, false);
  if (!checkDestination(s)) return;
  bool arrayDest = false, arraySource = false;
  if (!takeArrayElements(s, arrayDest, arraySource) || !sourceStandsAlone(s, arraySource)) return;
  const std::string dest = s.Tokens[1];
  if (!s.SpanningIndex.empty()) {
    assignToSpanningElement(s);
  } else if (arraySource && s.SpanningFsr) {
    assignFromSpanningElement(s, dest);
  } else if (arrayDest && !isSimpleAssignment(s) && !IsOperator(s.Tokens[4])) {
    assignValueList(s);
  } else if (isSimpleAssignment(s)) {
    assignValue(s, dest, s.Tokens[3]);
  } else if (isInlineAddSub(s)) {
    emitInlineAddSub(s);
  } else if (isWordDivision(s)) {
    emitWordDivision(s);
  } else {
    EvaluateExpression(s, 4, true);
    if (s.ErrorCode == 0 && !s.ExprStoredDirect) storeResult(s, dest);
  }
  FinishArrayAccess(s);
}

namespace {
// clang-format off
constexpr StatementEntry kStatements[] = {
    {"LET", GenLet},
    {kAssignment, GenAssignmentWithoutLet},
    {"INC", GenInc},
    {"DEC", GenDec},
    {"ERR", GenErr},
};
// clang-format on
}  // namespace

namespace families {
extern const Family arithmetic;
const Family arithmetic{"arithmetic", kStatements, kArithmeticRoutines, {}};
}  // namespace families

}  // namespace ky::compiler
