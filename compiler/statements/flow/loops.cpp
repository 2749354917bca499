// FOR ... NEXT, GOTO, GOSUB, RETURN, ON ... GOTO/GOSUB and END, and the GOSUB stub table that
// the runtime library writes for 12-bit-core and paged devices.
#include <algorithm>
#include <string>

#include "compiler/core/diagnostics.h"
#include "compiler/core/emit.h"
#include "compiler/core/family.h"
#include "compiler/core/generators.h"
#include "compiler/core/messages.h"
#include "compiler/core/target.h"
#include "compiler/core/tokens.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/arithmetic/assign.h"
#include "compiler/statements/define.h"
#include "compiler/statements/expressions.h"
#include "compiler/statements/flow/flow.h"

namespace ky::compiler {

namespace {

constexpr size_t kMaxOpenLoops = 17;
constexpr int kMaxGosubCalls = 1450;
constexpr size_t kStubNameWidth = 16;

int findToken(const CompilerState& s, const char* word, int from = 1) {
  for (int k = from; k <= s.TokenCount; ++k)
    if (s.Tokens[k] == word) return k;
  return 0;
}

bool isPaged(const CompilerState& s) { return s.Device.RomSize > s.Device.PageSize; }

// "$" B0h + name: the stub that a 12-bit core (which calls only into the first half of a page) or a
// paged device calls instead of the subroutine.
std::string stubLabel(const std::string& target) { return "$\xB0" + target; }

// In pass 1 a label defined further down is not known yet; the undefined-name error of that pass
// is dropped anyway, and the target must still be recorded.
void forgiveForwardLabel(CompilerState& s) {
  if (s.Pass == 1 && s.ErrorCode == msg::NameNotDefined) s.ErrorCode = 0;
}

bool isLabel(CompilerState& s, const std::string& name) {
  if (FindLabel(s, name) >= 0) return true;
  if (s.Pass == 2) s.ErrorCode = msg::NameNotDefined;
  return false;
}

// ---- FOR and NEXT ----------------------------------------------------------------------------

// "TO N - 1" keeps N and the offset, so that every NEXT reads N again.
bool takeOffset(CompilerState& s, CompilerState::ForEntry& e, int toPos) {
  int after = toPos + 2;
  if (s.TokenCount != after + 1 || (s.Tokens[after] != "+" && s.Tokens[after] != "-") ||
      !IsConstant(s.Tokens[after + 1]))
    return false;
  e.offsetSign = s.Tokens[after] == "+" ? 1 : -1;
  e.offset = static_cast<long>(ConstantValue(s.Tokens[after + 1]).value_or(0));
  DeleteToken(s, after);
  DeleteToken(s, after);
  return true;
}

// The word that keeps the computed end of a loop at this nesting depth; loops at the same depth
// never run at the same time, so they share it.
std::string endSlot(CompilerState& s, bool wordVar) {
  size_t depth = s.ForStack.size();
  if (s.ForEndSlots.size() <= depth) s.ForEndSlots.resize(depth + 1);
  std::string& slot = s.ForEndSlots[depth];
  if (slot.empty()) slot = PlaceHiddenVariable(s, true);
  if (slot.empty()) return {};
  return wordVar ? slot : "B" + slot.substr(1);
}

// Any other tail is an expression, computed once at FOR. ARG4 cannot keep it through the body (a
// nested loop or any statement using ARG4 would replace it), so it goes to the depth's own word
// and NEXT loads it from there like a variable end.
void computeEnd(CompilerState& s, CompilerState::ForEntry& e, int toPos) {
  if (!IsOperator(s.Tokens[toPos + 2])) {
    s.ErrorCode = msg::SyntaxError;
    return;
  }
  bool wordVar = KindOf(e.variable) == OperandKind::Word;
  s.Width16 = wordVar;
  EvaluateExpression(s, toPos + 2);
  if (s.ErrorCode) return;
  if (s.Width16 && !wordVar) {
    s.ErrorCode = msg::VariableRequired;
    return;
  }
  std::string slot = endSlot(s, wordVar);
  if (s.ErrorCode) return;
  for (int k = 0; k < (wordVar ? 2 : 1); ++k) {
    EmitRegister(s, "movf", RegisterByte("ERG", k), "W");
    EmitOperand(s, "movwf", wordVar ? ByteOf(slot, k) : slot);
  }
  e.endValue = slot;
  e.computedEnd = true;
}

void GenFor(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, "FOR", operands);
  if (s.ErrorCode) return;
  ++s.ForCount;
  CompilerState::ForEntry e;
  e.variable = s.Tokens[1];
  if (!IsRamOperand(e.variable) || KindOf(e.variable) == OperandKind::Indirect) {
    s.ErrorCode = msg::VariableRequired;
    return;
  }
  if (findToken(s, "TO") == 0) {
    s.ErrorCode = msg::ToMissing;
    return;
  }
  GenerateAssignment(s);  // the start value; an expression stops at TO
  if (s.ErrorCode) return;
  if (s.ForStack.size() >= kMaxOpenLoops) {
    s.ErrorCode = msg::ForNestedTooDeep;
    return;
  }
  int toPos = findToken(s, "TO");
  if (toPos == 0 || toPos + 1 > s.TokenCount) {
    s.ErrorCode = toPos == 0 ? 4 : 17;
    return;
  }
  e.label = "$_FOR" + std::to_string(s.ForLabelCount++);
  e.endValue = s.Tokens[toPos + 1];
  if (s.TokenCount > toPos + 1 && !takeOffset(s, e, toPos)) computeEnd(s, e, toPos);
  if (s.ErrorCode) return;
  s.ForStack.push_back(e);
  EmitLabel(s, e.label);
}

// ARG4 := byte end +/- n.
void loadByteEnd(CompilerState& s, const CompilerState::ForEntry& e) {
  if (e.offsetSign == 0) {
    EmitOperand(s, "movf", e.endValue, "W");
  } else {
    EmitInstruction(s, "movlw", std::to_string(e.offset & 0xFF));
    EmitOperand(s, e.offsetSign > 0 ? "addwf" : "subwf", e.endValue, "w");
  }
  EmitRegister(s, "movwf", "ARG4");
}

// ARG4:ARG4+1 := word end +/- n, the carry of the low bytes collected in ARG5.
void loadWordEnd(CompilerState& s, const CompilerState::ForEntry& e) {
  if (e.offsetSign == 0) {
    for (int k = 0; k < 2; ++k) {
      EmitOperand(s, "movf", ByteOf(e.endValue, k), "W");
      EmitRegister(s, "movwf", RegisterByte("ARG4", k));
    }
    return;
  }
  const char* op = e.offsetSign > 0 ? "addwf" : "subwf";
  EmitRegister(s, "clrf", "ARG5");
  EmitInstruction(s, "movlw", std::to_string(e.offset & 0xFF));
  EmitOperand(s, op, e.endValue, "w");
  EmitRegister(s, "movwf", "ARG4");
  EmitPlain(s, e.offsetSign > 0 ? "btfsc" : "btfss", "status,0");
  EmitRegister(s, "incf", "ARG5");
  if (e.offset >= 256) {
    EmitInstruction(s, "movlw", std::to_string((e.offset >> 8) & 0xFF));
    EmitOperand(s, op, ByteOf(e.endValue, 1), "w");
  } else {
    EmitOperand(s, "movf", ByteOf(e.endValue, 1), "W");
  }
  EmitRegister(s, "movwf", "ARG4+1");
  EmitRegister(s, "btfsc", "ARG5", "0");
  EmitRegister(s, e.offsetSign > 0 ? "incf" : "decf", "ARG4+1");
}

// A constant end takes its offset at compile time: TO 10 - 1 ends at 9.
void loadConstantEnd(CompilerState& s, const CompilerState::ForEntry& e, bool wordVar) {
  std::optional<uint32_t> v = ConstantValue(e.endValue);
  if (!v) {
    s.ErrorCode = msg::SyntaxError;
    return;
  }
  long end = static_cast<long>(*v) + e.offsetSign * e.offset;
  if (end < 0 || end > 0xFFFF || (end > 0xFF && !wordVar)) {
    s.ErrorCode = msg::NotPossibleHere;
    return;
  }
  for (int k = 0; k < (wordVar ? 2 : 1); ++k) {
    int byte = static_cast<int>((end >> (8 * k)) & 0xFF);
    if (byte == 0) {
      EmitRegister(s, "clrf", RegisterByte("ARG4", k));
    } else {
      EmitInstruction(s, "movlw", std::to_string(byte));
      EmitRegister(s, "movwf", RegisterByte("ARG4", k));
    }
  }
}

void loadLimit(CompilerState& s, const CompilerState::ForEntry& e) {
  bool wordVar = KindOf(e.variable) == OperandKind::Word;
  if (IsConstant(e.endValue)) {
    loadConstantEnd(s, e, wordVar);
  } else if (KindOf(e.endValue) == OperandKind::Word) {
    loadWordEnd(s, e);
  } else if (IsByteOperand(e.endValue)) {
    loadByteEnd(s, e);
    if (wordVar) EmitRegister(s, "clrf", "ARG4+1");  // a byte end of a word loop
  } else {
    s.ErrorCode = msg::SyntaxError;
  }
}

// A constant end on a 14-bit core is compared as a literal, with the same flags and ARG5, instead
// of going through ARG4 on every pass.
std::optional<long> literalEnd(const CompilerState& s, const CompilerState::ForEntry& e) {
  if (!IsConstant(e.endValue) || !TargetOf(s).hasMidrangeShortForms() || s.PlainCode) return std::nullopt;
  std::optional<uint32_t> v = ConstantValue(e.endValue);
  if (!v) return std::nullopt;
  long end = static_cast<long>(*v) + e.offsetSign * e.offset;
  bool wordVar = KindOf(e.variable) == OperandKind::Word;
  if (end < 0 || end > 0xFFFF || (end > 0xFF && !wordVar)) return std::nullopt;  // loadLimit reports it
  return end;
}

// The value before the increment is compared with the limit (for a word and a constant end, the
// value after it with the end plus one); the body runs once more unless they were equal.
void loopTest(CompilerState& s, const CompilerState::ForEntry& e) {
  const std::string& v = e.variable;
  std::optional<long> literal = literalEnd(s, e);
  auto byteOfEnd = [&](int k) { return std::to_string((*literal >> (8 * k)) & 0xFF); };
  if (KindOf(v) != OperandKind::Word) {
    EmitOperand(s, "movf", v, "W");
    EmitOperand(s, "incf", v);
    if (literal) EmitInstruction(s, "sublw", byteOfEnd(0));
    else EmitRegister(s, "subwf", "ARG4", "w");
    EmitJump(s, "jnz", e.label);
    return;
  }
  if (literal) {
    // v was the end exactly when it is now one past it (both wrap alike): no copy of the test
    EmitStep(s, v, true, 2);
    for (int k = 0; k < 2; ++k) {
      EmitInstruction(s, "movlw", std::to_string(((*literal + 1) >> (8 * k)) & 0xFF));
      EmitOperand(s, "xorwf", ByteOf(v, k), "w");
      EmitJump(s, "jnz", e.label);
    }
    return;
  }
  for (int k = 0; k < 2; ++k) {
    EmitOperand(s, "movf", ByteOf(v, k), "W");
    EmitRegister(s, "xorwf", RegisterByte("ARG4", k), "w");
    EmitRegister(s, k == 0 ? "movwf" : "iorwf", "ARG5");
  }
  EmitStep(s, v, true, 2);
  EmitRegister(s, "movf", "ARG5", "f");
  EmitJump(s, "jnz", e.label);
}

void GenNext(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, "NEXT", operands);
  if (s.ErrorCode) return;
  ++s.NextCount;
  if (s.ForStack.empty()) {
    s.ErrorCode = msg::NextWithoutFor;
    return;
  }
  CompilerState::ForEntry e = s.ForStack.back();
  if (s.TokenCount < 1 || s.Tokens[1] != e.variable) {
    RaiseErrorAt(s, msg::NextVariableDiffers, s.TokenCount < 1 ? "NEXT" : s.Tokens[1],
                 "NEXT names the variable of its FOR");
    return;
  }
  if (!literalEnd(s, e)) loadLimit(s, e);
  if (s.ErrorCode) return;
  loopTest(s, e);
  s.IfGotoTarget = e.label;
  s.ForStack.pop_back();
}

// ---- jumps ------------------------------------------------------------------------------------

// The label after GOTO or GOSUB; "" with the error set when there is none to jump to.
std::string jumpTarget(CompilerState& s, const char* keyword, const std::string& operands) {
  TakeStatementTokens(s, keyword, operands);
  forgiveForwardLabel(s);
  if (s.ErrorCode) return {};
  if (s.TokenCount < 1) {
    s.ErrorCode = msg::SyntaxError;
    return {};
  }
  const std::string target = s.Tokens[1];
  if (!isLabel(s, target) && s.ErrorCode) return {};
  return target;
}

void GenGoto(CompilerState& s, const std::string& operands) {
  const std::string target = jumpTarget(s, "GOTO", operands);
  if (s.ErrorCode) return;
  EmitInstruction(s, "goto", target);
}

void registerGosubTarget(CompilerState& s, const std::string& target) {
  RequestRoutine(s, Routine::GosubStubs);
  if (s.Pass != 1) return;
  if (std::find(s.GosubTargets.begin(), s.GosubTargets.end(), target) == s.GosubTargets.end())
    s.GosubTargets.push_back(target);
  if (++s.GosubCallCount > kMaxGosubCalls) s.ErrorCode = msg::TableFull;
}

// The call itself, as GOSUB and ON ... GOSUB write it.
void emitGosubCall(CompilerState& s, const std::string& target) {
  if (s.GosubCounting) EmitRegister(s, "incf", "ERR_");
  bool stubs = TargetOf(s).needsStubs();
  bool stub = stubs || isPaged(s);
  const char* call = stubs && isPaged(s) ? "lcall" : "call";
  EmitInstruction(s, call, stub ? stubLabel(target) : target);
  if (std::string(call) == "lcall") AddProgramWords(s, 2);  // both page bits in front of the call
}

void GenGosub(CompilerState& s, const std::string& operands) {
  const std::string target = jumpTarget(s, "GOSUB", operands);
  if (s.ErrorCode) return;
  registerGosubTarget(s, target);
  if (s.ErrorCode) return;
  emitGosubCall(s, target);
}

void GenReturn(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, "RETURN", operands);
  if (s.ErrorCode) return;
  if (s.GosubCounting) EmitRegister(s, "decf", "ERR_");
  if (isPaged(s)) EmitInstruction(s, "goto", "$$RETSUBS");
  else EmitInstruction(s, "retlw", "0");
  s.IfGotoTarget = "???";
}

// ON X GOTO A B C: X = 0 takes A, 1 takes B ...; a value past the last label falls through.
// X stays in W, compared by xorlw with each index in turn (W = X xor k), so no runtime register
// is used that an interrupt routine could change between the comparisons.
void GenOn(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, "ON", operands);
  forgiveForwardLabel(s);
  if (s.ErrorCode) return;
  if (s.TokenCount < 2 || (s.Tokens[2] != "GOTO" && s.Tokens[2] != "GOSUB")) {
    s.ErrorCode = msg::SyntaxError;
    return;
  }
  bool gosub = s.Tokens[2] == "GOSUB";
  LoadW(s, s.Tokens[1]);
  if (s.ErrorCode) return;
  std::string exit = "$_ON" + std::to_string(s.OnExitCount++) + "X";
  for (int k = 3; k <= s.TokenCount && s.Tokens[k] != "ELSE" && s.ErrorCode == 0; ++k) {
    const std::string target = s.Tokens[k];
    if (!isLabel(s, target) && s.ErrorCode) return;
    int index = k - 3;
    // W = X xor (index - 1) before; xor with (index - 1) xor index leaves X xor index
    if (index == 0) EmitInstruction(s, "iorlw", "0");  // the zero flag, also after a movlw
    else EmitInstruction(s, "xorlw", std::to_string((index ^ (index - 1)) & 0xFF));
    if (!gosub) {
      EmitJump(s, "jz", target);
      continue;
    }
    std::string next = "$_ON" + std::to_string(s.IdcLabelCount++);
    EmitJump(s, "jnz", next);
    registerGosubTarget(s, target);
    emitGosubCall(s, target);
    EmitInstruction(s, "goto", exit);
    EmitLabel(s, next);
  }
  if (gosub) EmitLabel(s, exit);
}

// Sleep with the watchdog as the only wake-up: the start-up code resumes at the stored address,
// which goes back to sleep.
void GenEnd(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, "END", operands);
  if (s.ErrorCode) return;
  std::string sleepLabel = "$_END" + std::to_string(s.EndLabelCount);
  std::string resume = "$_END" + std::to_string(s.EndLabelCount + 1);
  s.EndLabelCount += 2;
  StartCode(s);
  EmitLabel(s, sleepLabel);
  const Target& target = TargetOf(s);
  if (target.resumesThroughWakeUp()) {
    EmitInstruction(s, "movlw", resume + " & 255");
    EmitRegister(s, "movwf", "ERG");
    if (target.pageBitsInStatus()) EmitPlain(s, "movf", "status,W");
    else EmitInstruction(s, "movlw", resume + ">>8");
    EmitRegister(s, "movwf", "ERG+1");
    EmitInstruction(s, "movlw", std::to_string(s.Config.OptionValue | 0x0F));
    if (target.optionByInstruction()) {
      EmitPlain(s, "option");  // status,5 is a page bit there, and there is no option register
    } else {
      EmitPlain(s, "bsf", "status,5");
      EmitPlain(s, "movwf", "option_r");
      EmitPlain(s, "bcf", "status,5");
    }
  }
  EmitInstruction(s, "sleep");
  EmitLabel(s, resume);
  EmitInstruction(s, "goto", sleepLabel);
}

// "$$RETSUBS retlw 0", then one "$°NAME            goto      NAME" per GOSUB target.
void writeGosubStubs(CompilerState& s) {
  WriteSrcLine(s, "$$RETSUBS retlw     0");
  for (const std::string& target : s.GosubTargets) {
    std::string name = target;
    if (name.size() < kStubNameWidth) name.append(kStubNameWidth - name.size(), ' ');
    WriteSrcLine(s, stubLabel(name) + "goto      " + target);
  }
  // a subroutine on another page than its stub: the pager selects that page in front of the goto
  AddProgramWords(s, 1 + static_cast<int>(s.GosubTargets.size()) * (isPaged(s) ? 3 : 1));
}

}  // namespace

namespace {
// clang-format off
constexpr RoutineRecord kFlowRoutines[] = {
    {.id = Routine::GosubStubs, .entry = "$$RETSUBS", .write = writeGosubStubs},
};
// clang-format on
// clang-format off
constexpr StatementEntry kStatements[] = {
    {kIfStatement, GenIf},
    {"FOR", GenFor},
    {"NEXT", GenNext},
    {"GOTO", GenGoto},
    {"GOSUB", GenGosub},
    {"RETURN", GenReturn},
    {"ON", GenOn},
    {"END", GenEnd},
};
// clang-format on
}  // namespace

namespace families {
extern const Family flow;
const Family flow{"flow", kStatements, kFlowRoutines, {}};
}  // namespace families

}  // namespace ky::compiler
