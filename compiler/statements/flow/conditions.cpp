// IF ... THEN ... ELSE: the condition (bit test, zero test, inline byte comparison or the general
// 8/16/32-bit comparison), then the THEN and ELSE statements through the dispatcher.
#include <algorithm>
#include <cctype>
#include <string>

#include "compiler/core/dispatch.h"
#include "compiler/core/emit.h"
#include "compiler/core/generators.h"
#include "compiler/core/messages.h"
#include "compiler/core/target.h"
#include "compiler/core/tokens.h"
#include "compiler/statements/expressions.h"
#include "compiler/statements/flow/flow.h"

namespace ky::compiler {

namespace {

struct IfLabels {
  std::string then, otherwise, end;  // $_TNn, $_ELn, $_IFn
};

bool isDigitToken(const std::string& t) { return t.size() == 1 && t[0] >= '0' && t[0] <= '9'; }
bool isPort(const std::string& t) { return t.size() == 2 && t[0] == 'R' && t[1] >= 'A' && t[1] <= 'E'; }

int findToken(const CompilerState& s, const char* word) {
  for (int k = 1; k <= s.TokenCount; ++k)
    if (s.Tokens[k] == word) return k;
  return 0;
}

// "=<", "=>" and "==" are no comparison of this language.
bool malformedComparison(const CompilerState& s) {
  for (int k = 1; k <= s.TokenCount; ++k)
    if (s.Tokens[k].size() > 1 && s.Tokens[k][0] == '=') return true;
  return false;
}

bool isNumberToken(const std::string& t) {
  return !t.empty() && t.size() <= 2 && std::isdigit(static_cast<unsigned char>(t[0])) &&
         std::isdigit(static_cast<unsigned char>(t.back()));
}

// IF RB 3 = 1 THEN (a port and a bit), or IF FLAG = 0 THEN with FLAG a bit variable (register
// and bit number followed by "=", the value and THEN).
bool isBitTest(const CompilerState& s) {
  if (s.TokenCount < 2) return false;
  if (isPort(s.Tokens[1]) && isDigitToken(s.Tokens[2])) return true;
  return s.TokenCount >= 5 && s.Tokens[5] == "THEN" && isNumberToken(s.Tokens[2]);
}

void genBitTest(CompilerState& s, const IfLabels& l) {
  if (s.TokenCount < 4 || s.Tokens[3] != "=") {
    s.ErrorCode = msg::SyntaxError;
    return;
  }
  std::string reg = s.Tokens[1];
  int bit = std::stoi(s.Tokens[2]);
  bool word = KindOf(reg) == OperandKind::Word;
  if (bit > (word ? 15 : 7)) {
    s.ErrorCode = msg::BitTooLarge;
    return;
  }
  if (bit > 7) {
    reg = ByteOf(reg, 1);
    bit -= 8;
  }
  if (!isPort(reg) && reg.size() > 1 && reg[1] != '0' && IsRamOperand(reg)) {
    // a skip cannot jump over the bank selection of a banked variable: test a copy
    EmitOperand(s, "movf", reg, "W");
    EmitRegister(s, "movwf", "ARG0");
    reg = "ARG0";
  }
  const std::string& value = s.Tokens[4];
  if (value.empty() || (value[0] != '0' && value[0] != '1')) {
    s.ErrorCode = msg::BitTooLarge;
    return;
  }
  EmitJump(s, value[0] == '0' ? "jb" : "jnb", reg + "," + std::to_string(bit) + "," + l.otherwise);
}

bool isZeroTest(const CompilerState& s) {
  return s.TokenCount >= 4 && (s.Tokens[2] == "=" || s.Tokens[2] == "<>") && s.Tokens[3] == "0" &&
         s.Tokens[4] == "THEN" && (IsRamOperand(s.Tokens[1]) || KindOf(s.Tokens[1]) == OperandKind::DWord);
}

void genZeroTest(CompilerState& s, const IfLabels& l) {
  const std::string& v = s.Tokens[1];
  int bytes = OperandBits(v) / 8;
  EmitOperand(s, "movf", v, "W");
  for (int k = 1; k < bytes; ++k) EmitOperand(s, "iorwf", ByteOf(v, k), "W");
  EmitJump(s, s.Tokens[2] == "=" ? "jnz" : "jz", l.otherwise);
}

// Jumps on the flags of left - right (carry set: left >= right; zero: equal).
struct JumpRow {
  const char* op;
  const char* first;  // nullptr: none
  bool firstToThen;
  const char* second;
};
constexpr JumpRow kInlineJumps[] = {
    {"=", nullptr, false, "jnz"}, {"<>", nullptr, false, "jz"}, {">", "jnc", false, "jz"},
    {"<", "jc", false, "jz"},     {"<=", "jnc", true, "jnz"},   {">=", "jc", true, "jnz"},
};

const JumpRow* jumpRow(const std::string& op) {
  for (const JumpRow& row : kInlineJumps)
    if (op == row.op) return &row;
  return nullptr;
}

// Neither side a word or double word, a single operand on the right: one subtraction in W.
bool isInlineByteComparison(const CompilerState& s) {
  auto byteSide = [](const std::string& t) { return IsByteOperand(t) || IsConstant(t); };
  return s.TokenCount >= 4 && IsComparison(s.Tokens[2]) && s.Tokens[4] == "THEN" &&
         TargetOf(s).hasLiteralArithmetic() && byteSide(s.Tokens[1]) && byteSide(s.Tokens[3]);
}

void genInlineByteComparison(CompilerState& s, const IfLabels& l) {
  const std::string left = s.Tokens[1], right = s.Tokens[3];
  LoadW(s, right);
  if (s.ErrorCode) return;
  if (IsConstant(left)) {
    if (!ConstantValue(left) || *ConstantValue(left) > 255) {
      s.ErrorCode = msg::ConstantOutOfRange;
      return;
    }
    EmitInstruction(s, "sublw", left);
  } else {
    EmitOperand(s, "subwf", left, "w");
  }
  const JumpRow* row = jumpRow(s.Tokens[2]);
  if (row->first) EmitJump(s, row->first, row->firstToThen ? l.then : l.otherwise);
  EmitJump(s, row->second, l.otherwise);
  EmitLabel(s, l.then);
}

// A word against a word, a byte or a constant, each side a single operand, on a 14-bit core:
// high bytes first, the low bytes only when the high ones are equal, so that carry and zero end as
// after the 16-bit subtraction right - left. No skip passes over a bank selection.
bool wordSide(const std::string& t) {
  if (IsConstant(t)) return ConstantValue(t).value_or(0x10000) <= 0xFFFF;
  return KindOf(t) == OperandKind::Word || KindOf(t) == OperandKind::Byte;
}

bool isInlineWordComparison(const CompilerState& s) {
  if (s.TokenCount < 4 || !IsComparison(s.Tokens[2]) || s.Tokens[4] != "THEN" ||
      !TargetOf(s).hasMidrangeShortForms() || s.PlainCode)
    return false;
  const std::string& left = s.Tokens[1];
  const std::string& right = s.Tokens[3];
  return wordSide(left) && wordSide(right) && !(IsConstant(left) && IsConstant(right)) &&
         (KindOf(left) == OperandKind::Word || KindOf(right) == OperandKind::Word);
}

// W := byte k of a side (a byte variable's high byte is 0).
void loadSideByte(CompilerState& s, const std::string& t, int k) {
  if (IsConstant(t)) EmitInstruction(s, "movlw", std::to_string((*ConstantValue(t) >> (8 * k)) & 0xFF));
  else if (KindOf(t) == OperandKind::Word || k == 0) EmitOperand(s, "movf", ByteOf(t, k), "W");
  else EmitInstruction(s, "movlw", "0");
}

// W := byte k of right - W, with carry and zero.
void subtractFromSideByte(CompilerState& s, const std::string& t, int k) {
  if (IsConstant(t)) EmitInstruction(s, "sublw", std::to_string((*ConstantValue(t) >> (8 * k)) & 0xFF));
  else if (KindOf(t) == OperandKind::Word || k == 0) EmitOperand(s, "subwf", ByteOf(t, k), "w");
  else EmitInstruction(s, "sublw", "0");
}

void genInlineWordComparison(CompilerState& s, const IfLabels& l) {
  const std::string left = s.Tokens[1], right = s.Tokens[3], op = s.Tokens[2];
  const std::string lowDone = "$_WC" + l.then.substr(4);
  loadSideByte(s, left, 1);
  subtractFromSideByte(s, right, 1);
  EmitJump(s, "jnz", lowDone);
  loadSideByte(s, left, 0);
  subtractFromSideByte(s, right, 0);
  EmitLabel(s, lowDone);
  // bit 7 of ERR_ as the subtraction routine leaves it: set when right - left borrowed
  if (!ErrorFlagUnread(s)) {
    EmitRegister(s, "bcf", "ERR_", "7");
    EmitPlain(s, "btfss", "status,0");
    EmitRegister(s, "bsf", "ERR_", "7");
  }
  // carry: right >= left; zero: equal
  if (op == "=") EmitJump(s, "jnz", l.otherwise);
  else if (op == "<>") EmitJump(s, "jz", l.otherwise);
  else if (op == ">") EmitJump(s, "jc", l.otherwise);
  else if (op == "<=") EmitJump(s, "jnc", l.otherwise);
  else if (op == "<") {
    EmitJump(s, "jnc", l.otherwise);
    EmitJump(s, "jz", l.otherwise);
  } else {
    EmitJump(s, "jnc", l.then);
    EmitJump(s, "jnz", l.otherwise);
  }
  EmitLabel(s, l.then);
}

// The width of the comparison: the widest variable on either side, and inside an expression also
// the widest constant (the expression is computed that wide). A lone constant must fit it.
int comparisonBits(const CompilerState& s, int cmp, int thenPos) {
  int bits = 8;
  bool leftExpr = cmp > 2, rightExpr = thenPos > cmp + 2;
  for (int k = 1; k < thenPos; ++k) {
    const std::string& t = s.Tokens[k];
    bool inExpr = k < cmp ? leftExpr : rightExpr;
    if (!IsConstant(t) || inExpr) bits = std::max(bits, OperandBits(t));
    if (inExpr && (t == "*" || t == "/" || t == "MOD")) bits = std::max(bits, 16);
  }
  return bits;
}

bool constantFits(CompilerState& s, const std::string& t, int bits) {
  std::optional<uint32_t> v = ConstantValue(t);
  if (!IsConstant(t) || (v && (bits == 32 || *v < (1u << bits)))) return true;
  s.ErrorCode = msg::ValueOutOfRange;
  return false;
}

void setWidth(CompilerState& s, int bits) {
  s.Width16 = bits >= 16;
  s.Width32 = bits >= 32;
}

// IF is no statement of its own for the guard (the one after THEN is): a comparison through the
// runtime registers holds the interrupt routine off itself, until its flags are set.
bool guardsComparison(const CompilerState& s, int bits) {
  return InterruptGuardUsed(s) && !s.InInterruptProc && (!s.SaveAreaDefined || bits == 32);
}

void compareValues(CompilerState& s, int bits) {
  if (bits == 8) {
    EmitRegister(s, "movf", "ARG0", "W");
    EmitRegister(s, "subwf", "ARG2");
    return;
  }
  if (bits == 16) {
    for (int k = 0; k < 2; ++k) {
      EmitRegister(s, "movf", RegisterByte("ARG2", k), "W");
      EmitRegister(s, "movwf", RegisterByte("ARG1", k));
    }
  }
  CallRoutine(s, bits == 16 ? Routine::Sub16 : Routine::Sub32);
  // right - left borrowed exactly when left > right: that becomes the carry
  EmitPlain(s, "bcf", "status,0");
  EmitRegister(s, "btfsc", "ERR_", "7");
  EmitPlain(s, "bsf", "status,0");
}

// The zero flag of a wide result is taken from ERG before any jump: movf and iorwf keep the carry,
// and the guard's restore (which touches no flag) can then come before the jumps.
void jumpOnComparison(CompilerState& s, const std::string& op, int bits, const IfLabels& l) {
  const JumpRow* row = jumpRow(op);
  bool carryFirst = op != "=" && op != "<>";
  if (bits > 8) {
    EmitRegister(s, "movf", "ERG", "W");
    for (int k = 1; k < bits / 8; ++k) EmitRegister(s, "iorwf", RegisterByte("ERG", k), "W");
  }
  if (guardsComparison(s, bits)) RestoreInterrupts(s);
  if (carryFirst) {
    // 16/32 bits: the carry says left > right, so "<" and ">" swap their carry tests
    static constexpr const char* kWideCarry[][2] = {{">", "jnc"}, {"<", "jc"}, {"<=", "jnc"}, {">=", "jc"}};
    const char* jump = row->first;
    if (bits > 8)
      for (const auto& w : kWideCarry)
        if (op == w[0]) jump = w[1];
    EmitJump(s, jump, row->firstToThen ? l.then : l.otherwise);
  }
  EmitJump(s, row->second, l.otherwise);
}

void copyRegister(CompilerState& s, const std::string& from, const std::string& to, int bits) {
  for (int k = 0; k < bits / 8; ++k) {
    EmitRegister(s, "movf", RegisterByte(from, k), "W");
    EmitRegister(s, "movwf", RegisterByte(to, k));
  }
}

// Byte k of a 32-bit value kept while an expression runs: bytes no 32-bit routine touches
// ($$MULT32 and $$DIV32 work up to arith32+12, $$DIV32 also in ARG2..ARG2+3).
std::string keptByte32(int k) { return k < 3 ? "arith32+" + std::to_string(13 + k) : "ARG5"; }

// Where a 16-bit left value survives $$MLY16/$$DIV16 (they work in ARG1..ARG3 and ARG5): the
// 32-bit work area when it exists, else ARG4, which no loop keeps across its body (NEXT reloads
// it, or compares a constant end as a literal).
std::string keptRegister16(const CompilerState& s) { return s.Arith32Defined ? "arith32" : "ARG4"; }

bool hasRoutineOperator(const CompilerState& s, int from, int to) {
  for (int k = from; k < to; ++k)
    if (s.Tokens[k] == "*" || s.Tokens[k] == "/" || s.Tokens[k] == "MOD") return true;
  return false;
}

// "a < b" is "b > a": the order of the sides may change without changing the condition.
std::string mirrored(const std::string& op) {
  static const char* const kMirror[][2] = {{"<", ">"}, {">", "<"}, {"<=", ">="}, {">=", "<="}};
  for (const auto& m : kMirror)
    if (op == m[0]) return m[1];
  return op;
}

// Both sides are expressions; afterwards the left value is in leftReg and the right one in ERG.
// The routines of the right side work in ARG2, ARG3 and arith32, so a left value stored there
// first would be lost: it waits in registers they leave alone, or, when only the right side
// needs a routine, the right side goes first and the comparison is mirrored.
void evaluateBothSides(CompilerState& s, int cmp, int thenPos, int bits, const std::string& leftReg,
                       std::string& op) {
  bool leftRoutine = hasRoutineOperator(s, 2, cmp);
  bool rightRoutine = hasRoutineOperator(s, cmp + 1, thenPos);
  if (bits < 32 && !rightRoutine) {
    EvaluateExpression(s, 2);
    if (s.ErrorCode) return;
    copyRegister(s, "ERG", leftReg, bits);
    setWidth(s, bits);
    EvaluateExpression(s, 4);
    return;
  }
  if (bits < 32 && !leftRoutine) {
    EvaluateExpression(s, cmp + 2);
    if (s.ErrorCode) return;
    copyRegister(s, "ERG", leftReg, bits);
    setWidth(s, bits);
    EvaluateExpression(s, 2);
    op = mirrored(op);
    return;
  }
  std::string kept = bits == 32 ? "" : keptRegister16(s);
  EvaluateExpression(s, 2);
  if (s.ErrorCode) return;
  for (int k = 0; k < bits / 8; ++k) {
    EmitRegister(s, "movf", RegisterByte("ERG", k), "W");
    EmitRegister(s, "movwf", bits == 32 ? keptByte32(k) : RegisterByte(kept, k));
  }
  setWidth(s, bits);
  EvaluateExpression(s, 4);
  if (s.ErrorCode) return;
  for (int k = 0; k < bits / 8; ++k) {
    EmitRegister(s, "movf", bits == 32 ? keptByte32(k) : RegisterByte(kept, k), "W");
    EmitRegister(s, "movwf", RegisterByte(leftReg, k));
  }
}

// Left value to ARG2 (arith32 for 32 bits), right value to ARG0 = ERG, then compare and jump.
// A right-hand expression is computed before a single left operand is loaded: its routines work
// in ARG2, ARG3 and arith32 and would overwrite a left value loaded first.
void genGeneralComparison(CompilerState& s, const IfLabels& l) {
  int cmp = 2;
  while (cmp <= s.TokenCount && !IsComparison(s.Tokens[cmp]) && s.Tokens[cmp] != "THEN") ++cmp;
  int thenPos = findToken(s, "THEN");
  if (cmp > s.TokenCount || !IsComparison(s.Tokens[cmp]) || thenPos <= cmp + 1) {
    s.ErrorCode = msg::SyntaxError;  // IF X THEN ...: there is nothing to compare
    return;
  }
  int bits = comparisonBits(s, cmp, thenPos);
  if (guardsComparison(s, bits)) HoldOffInterrupts(s);
  const std::string leftReg = bits == 32 ? "arith32" : "ARG2";
  bool leftExpression = cmp > 2;
  bool rightExpression = thenPos > cmp + 2;
  std::string op = s.Tokens[cmp];
  setWidth(s, bits);
  if (leftExpression && rightExpression) {
    evaluateBothSides(s, cmp, thenPos, bits, leftReg, op);
    if (s.ErrorCode) return;
    compareValues(s, bits);
    jumpOnComparison(s, op, bits, l);
    EmitLabel(s, l.then);
    return;
  }
  if (leftExpression) {
    EvaluateExpression(s, 2);
    if (s.ErrorCode) return;
    copyRegister(s, "ERG", leftReg, bits);
  }
  // from here the left side is one token: the value itself or the placeholder of its expression
  const std::string left = s.Tokens[1];
  if (!leftExpression && !constantFits(s, left, bits)) return;
  if (!rightExpression && !constantFits(s, s.Tokens[3], bits)) return;
  setWidth(s, bits);
  if (rightExpression) EvaluateExpression(s, 4);
  if (s.ErrorCode) return;
  setWidth(s, bits);
  if (!leftExpression) LoadOperand(s, left, leftReg);
  if (!rightExpression) LoadOperand(s, s.Tokens[3], "ARG0");
  if (s.ErrorCode) return;
  compareValues(s, bits);
  jumpOnComparison(s, op, bits, l);
  EmitLabel(s, l.then);
}

void generateCondition(CompilerState& s, const IfLabels& l) {
  if (isBitTest(s)) genBitTest(s, l);
  else if (isZeroTest(s)) genZeroTest(s, l);
  else if (s.TokenCount < 3) s.ErrorCode = msg::SyntaxError;
  else if (isInlineByteComparison(s)) genInlineByteComparison(s, l);
  else if (isInlineWordComparison(s)) genInlineWordComparison(s, l);
  else genGeneralComparison(s, l);
}

void rememberJumpTarget(CompilerState& s) {
  if ((s.Tokens[1] == "GOTO" || s.Tokens[1] == "GOSUB") && s.TokenCount >= 2) s.IfGotoTarget = s.Tokens[2];
}

// The statement after THEN or ELSE: its first token is its keyword (or an assignment's target).
void generateBranch(CompilerState& s) {
  rememberJumpTarget(s);
  // a statement of its own: the comparison's width (or the THEN statement's) must not widen it
  s.Width16 = s.Width32 = false;
  s.Keyword = s.Tokens[1];
  Dispatch(s, true);
}

void deleteThrough(CompilerState& s, int k) {
  while (k-- > 0) DeleteToken(s, 1);
}

}  // namespace

void GenIf(CompilerState& s, const std::string& operands) {
  if (operands.find_first_not_of(' ') == std::string::npos) {
    s.ErrorCode = msg::WrongOperandCount;
    return;
  }
  int n = s.IfLabelCount++;
  IfLabels l{"$_TN" + std::to_string(n), "$_EL" + std::to_string(n), "$_IF" + std::to_string(n)};
  SplitStatement(s, operands);
  if (s.ErrorCode) return;
  ResolveNames(s);
  bool undefinedName = s.ErrorCode == msg::NameNotDefined;
  if (undefinedName) s.ErrorCode = 0;
  if (s.ErrorCode) return;
  if (malformedComparison(s)) {
    s.ErrorCode = msg::SyntaxError;
    return;
  }
  // in pass 1 a label after the line is not known yet: the THEN and ELSE statements must still
  // register their subroutines and routines
  if (undefinedName && isBitTest(s) && s.Pass != 1) {
    s.ErrorCode = msg::NameNotDefined;
    return;
  }
  generateCondition(s, l);
  if (s.ErrorCode) return;
  int thenPos = findToken(s, "THEN");
  if (thenPos == 0) {
    s.ErrorCode = msg::SyntaxError;
    return;
  }
  deleteThrough(s, thenPos);
  if (s.TokenCount == 0 || s.Tokens[1] == "ELSE") {
    s.ErrorCode = msg::ThenMissing;
    return;
  }
  generateBranch(s);
  if (s.ErrorCode) return;
  int elsePos = findToken(s, "ELSE");
  if (elsePos > 0) EmitInstruction(s, "goto", l.end);
  EmitLabel(s, l.otherwise);
  if (elsePos > 0) {
    deleteThrough(s, elsePos);
    if (s.TokenCount > 0) generateBranch(s);
    if (s.ErrorCode) return;
  }
  EmitLabel(s, l.end);
  if (undefinedName) s.ErrorCode = msg::NameNotDefined;  // held back so that THEN and ELSE could report first
}

}  // namespace ky::compiler
