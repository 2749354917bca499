// PULSOUT, PULSIN, PULS_IN, FREQIN, RCTIME and BUTTON (ADINP and ADDELAY: adinp.cpp). Loop counts come from
// the crystal at compile time; the routines find the pin through fsr and a mask, so one text serves every
// pin.
#include "compiler/statements/pulses/pulses.h"
#include "common/timing.h"

#include <cmath>

#include "compiler/core/convert.h"
#include "compiler/core/emit.h"
#include "compiler/core/messages.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/expressions.h"
#include "compiler/statements/pulses/pin_access.h"

namespace ky::compiler {

namespace {

constexpr double kFreqPassesPerMHz10ms = 263.4;  // $$FMES passes in 10 ms of gate per MHz / 4

bool isVariable(const PinOperand& op) {
  return op.kind == PinOperand::Byte || op.kind == PinOperand::Register || op.kind == PinOperand::Word;
}

// The 16-bit operand at token k into reg / reg+1: a constant up to 65535, a byte or a word.
bool loadSixteen(CompilerState& s, int k, const std::string& reg) {
  PinOperand op = ClassifyPinOperand(s.Tokens[k]);
  switch (op.kind) {
    case PinOperand::Number:
      if (op.value > 0xFFFF) return (s.ErrorCode = msg::ConstantOutOfRange), false;
      EmitInstruction(s, "movlw", std::to_string(op.value & 255));
      EmitInstruction(s, "movwf", reg);
      EmitInstruction(s, "movlw", std::to_string(op.value >> 8));
      EmitInstruction(s, "movwf", reg + "+1");
      return true;
    case PinOperand::Byte:
    case PinOperand::Register:
      EmitInstruction(s, "movf", op.text, "W");
      EmitInstruction(s, "movwf", reg);
      EmitInstruction(s, "clrf", reg + "+1");
      return true;
    case PinOperand::Word:
      EmitInstruction(s, "movf", op.text, "W");
      EmitInstruction(s, "movwf", reg);
      EmitInstruction(s, "movf", ByteOf(op.text, 1), "W");
      EmitInstruction(s, "movwf", reg + "+1");
      return true;
    default: s.ErrorCode = msg::SyntaxError; return false;
  }
}

// --- PULSOUT ---------------------------------------------------------------------------------

enum class PulseForm { Invert, Low, High };

// The pin operation before (first) or after (!first) the wait.
void pulseEdge(CompilerState& s, const MaskedPin& pin, PulseForm form, bool first) {
  std::string reg = PinRegister(s, pin);
  if (form == PulseForm::Invert) {
    if (pin.variableBit()) EmitInstruction(s, "movf", "ARG5", "W");
    else EmitInstruction(s, "movlw", BitMaskLiteral(static_cast<int>(pin.bit.value)));
    EmitInstruction(s, "xorwf", reg);
    return;
  }
  bool clear = (form == PulseForm::Low) == first;
  if (pin.variableBit()) {
    EmitInstruction(s, "movf", clear ? "ARG4" : "ARG5", "W");
    EmitInstruction(s, clear ? "andwf" : "iorwf", reg);
  } else {
    EmitInstruction(s, clear ? "bcf" : "bsf", reg, std::to_string(pin.bit.value));
  }
}

// Worked example, PULSOUT RB,0,100 at 4 MHz: a = 1, passes of 18 cycles; 1000 us - 9 cycles of
// entry and exit is 55 passes (999 us).
void GenPulsout(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return;
  if (s.TokenCount < 3) return void(s.ErrorCode = msg::WrongOperandCount);
  MaskedPin pin;
  if (!ReadMaskedPin(s, 1, pin)) return;
  PulseForm form = PulseForm::Invert;
  if (s.TokenCount >= 4 && s.Tokens[4] != "ELSE") {
    if (s.Tokens[4] == "L") form = PulseForm::Low;
    else if (s.Tokens[4] == "H") form = PulseForm::High;
    else return void(s.ErrorCode = msg::SyntaxError);
  }
  double xtal = s.Runtime.XtalMHz;
  long inner = std::lround((16.9 * xtal / 4 - 12) / 6);
  if (inner < 1 || inner > 255) s.PendingWarning = msg::TimingOutOfRange;
  int a = PulsoutInnerCount(xtal);
  if (pin.variableBit()) {
    LoadPinMask(s, pin);
    EmitInstruction(s, "movwf", "ARG5");
    if (form != PulseForm::Invert) {
      EmitInstruction(s, "xorlw", "255");
      EmitInstruction(s, "movwf", "ARG4");
    }
  }
  PinOperand time = ClassifyPinOperand(s.Tokens[3]);
  if (time.kind == PinOperand::Number) {
    if (time.value > 0xFFFF) return void(s.ErrorCode = msg::ConstantOutOfRange);
    long passes = timing::pulsoutPasses(xtal, time.value);
    EmitInstruction(s, "movlw", std::to_string(passes & 255));
    EmitInstruction(s, "movwf", "ERG");
    EmitInstruction(s, "movlw", std::to_string(passes >> 8));
    EmitInstruction(s, "movwf", "ERG+1");
  } else if (isVariable(time)) {
    if (!loadSixteen(s, 3, "ARG1")) return;
    CallRoutine(s, Routine::Pocnt);
  } else {
    return void(s.ErrorCode = msg::SyntaxError);
  }
  EmitInstruction(s, "movlw", std::to_string(a));
  EmitInstruction(s, "movwf", "ARG1");
  if (pin.where.kind != PinOperand::Port) LoadPinAddress(s, pin);
  pulseEdge(s, pin, form, true);
  CallRoutine(s, Routine::Wait);
  pulseEdge(s, pin, form, false);
}

// --- PULSIN, PULS_IN -------------------------------------------------------------------------

// fsr, the mask in ARG2 and the state's mask (or 0) in ARG2+1.
bool loadPinAndState(CompilerState& s, const MaskedPin& pin, int state) {
  LoadPinAddress(s, pin);
  LoadPinMask(s, pin);
  EmitInstruction(s, "movwf", "ARG2");
  if (state) EmitInstruction(s, "movwf", "ARG2+1");
  else EmitInstruction(s, "clrf", "ARG2+1");
  return s.ErrorCode == 0;
}

// "TIMEOUT = n" after the variable; the last one of pass 1 goes into $$MESS.
bool readTimeout(CompilerState& s, int k) {
  long timeout = 65535;
  if (k <= s.TokenCount && s.Tokens[k] != "ELSE") {
    if (s.Tokens[k] != "TIMEOUT") return (s.ErrorCode = msg::SyntaxError), false;
    if (k + 1 > s.TokenCount || s.Tokens[k + 1] != "=") return (s.ErrorCode = msg::EqualsExpected), false;
    PinOperand n = k + 2 <= s.TokenCount ? ClassifyPinOperand(s.Tokens[k + 2]) : PinOperand{};
    if (n.kind != PinOperand::Number) return (s.ErrorCode = msg::NameOrNumberExpected), false;
    if (n.value > 0xFFFF) return (s.ErrorCode = msg::ConstantOutOfRange), false;
    timeout = n.value;
  }
  if (s.Pass == 1) Pulses(s).timeout = timeout;
  return true;
}

void generateMeasure(CompilerState& s, const std::string& operands, bool raw) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return;
  if (s.TokenCount < 4) return void(s.ErrorCode = msg::WrongOperandCount);
  MaskedPin pin;
  int state = 0;
  if (!ReadMaskedPin(s, 1, pin) || !ReadState(s, 3, state) || !readTimeout(s, 5)) return;
  if (!loadPinAndState(s, pin, state)) return;
  EmitInstruction(s, "movlw", raw ? "1" : "0");
  EmitInstruction(s, "movwf", "ARG3");
  CallRoutine(s, Routine::Measure);
  StoreResult(s, 4);
}

void GenPulsin(CompilerState& s, const std::string& operands) { generateMeasure(s, operands, true); }
void GenPulsInMicroseconds(CompilerState& s, const std::string& operands) {
  generateMeasure(s, operands, false);
}

// --- FREQIN ----------------------------------------------------------------------------------

// Worked example, FREQIN RB,0,1000,X at 4 MHz: c = 263, b = 100, 26300 passes (188, 103).
void GenFreqin(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return;
  if (s.TokenCount < 4) return void(s.ErrorCode = msg::WrongOperandCount);
  MaskedPin pin;
  if (!ReadMaskedPin(s, 1, pin)) return;
  PinOperand gate = ClassifyPinOperand(s.Tokens[3]);
  if (gate.kind != PinOperand::Number) return void(s.ErrorCode = msg::SyntaxError);
  long b = std::lround(gate.value / 10.0);
  long c = std::lround(s.Runtime.XtalMHz / 4 * kFreqPassesPerMHz10ms);
  // a gate that rounds to no pass at all would count 65536 x 256 passes
  if (b < 1 || b > 1000 || c * b > 65535) return void(s.ErrorCode = msg::FreqinTimeRange);
  long passes = c * b;
  long low = passes & 255, high = passes / 256 + (low ? 1 : 0);
  LoadPinAddress(s, pin);
  LoadPinMask(s, pin);
  EmitInstruction(s, "movwf", "ARG2");
  EmitInstruction(s, "movlw", std::to_string(low));
  EmitInstruction(s, "movwf", "ARG3");
  EmitInstruction(s, "movlw", std::to_string(high));
  EmitInstruction(s, "movwf", "ARG3+1");
  CallRoutine(s, Routine::FreqMeasure);
  StoreResult(s, 4);
}

// --- RCTIME ----------------------------------------------------------------------------------

void GenRcTime(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return;
  if (s.TokenCount < 4) return void(s.ErrorCode = msg::WrongOperandCount);
  MaskedPin pin;
  if (!ReadMaskedPin(s, 1, pin)) return;
  PinOperand state = ClassifyPinOperand(s.Tokens[3]);
  bool constantState = state.kind == PinOperand::Number;
  if (constantState && state.value > 1) return void(s.ErrorCode = msg::BitTooLarge);
  if (!constantState && state.kind != PinOperand::Byte && state.kind != PinOperand::Register)
    return void(s.ErrorCode = msg::BitTooLarge);
  PinOperand target = ClassifyPinOperand(s.Tokens[4]);
  if (target.kind == PinOperand::Word) return void(s.ErrorCode = msg::VariableKindNotAllowed);
  LoadPinAddress(s, pin);
  LoadPinMask(s, pin);
  EmitInstruction(s, "movwf", "ARG2");
  if (constantState) {
    EmitInstruction(s, "movlw", std::to_string(state.value));
  } else {
    EmitInstruction(s, "movf", state.text, "W");
    EmitInstruction(s, "andlw", "1");
  }
  EmitInstruction(s, "movwf", "ARG2+1");
  CallRoutine(s, Routine::RcTime);
  StoreResult(s, 4, true, msg::VariableKindNotAllowed);
}

// --- BUTTON ----------------------------------------------------------------------------------

// BUTTON pin, bit, down-state, debounce ms, rate, state variable, label.
void GenButton(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, s.Keyword, operands);
  // the label may stand further down: pass 1 does not know it yet
  if (s.Pass == 1 && s.ErrorCode == msg::NameNotDefined) s.ErrorCode = 0;
  if (s.ErrorCode) return;
  int count = s.TokenCount;
  for (int k = 1; k <= s.TokenCount; ++k)
    if (s.Tokens[k] == "ELSE") count = k - 1;
  if (count != 7) return void(s.ErrorCode = msg::WrongOperandCount);
  MaskedPin pin;
  int down = 0;
  if (!ReadMaskedPin(s, 1, pin) || !ReadState(s, 3, down)) return;
  PinOperand rate = ClassifyPinOperand(s.Tokens[5]);
  PinOperand state = ClassifyPinOperand(s.Tokens[6]);
  const std::string label = s.Tokens[7];
  if (rate.kind == PinOperand::Number && rate.value > 255) return void(s.ErrorCode = msg::ConstantOutOfRange);
  if (rate.kind == PinOperand::Word) return void(s.ErrorCode = msg::ConstantOutOfRange);
  if (rate.kind != PinOperand::Number && rate.kind != PinOperand::Byte && rate.kind != PinOperand::Register)
    return void(s.ErrorCode = msg::SyntaxError);
  if (state.kind != PinOperand::Byte) return void(s.ErrorCode = msg::VariableRequired);
  if (s.Pass == 2 && FindLabel(s, label) < 0) return void(s.ErrorCode = msg::NameNotDefined);
  MillisecondLoop ms = ButtonMillisecond(s.Runtime.XtalMHz);
  LoadPinAddress(s, pin);
  LoadPinMask(s, pin);
  EmitInstruction(s, "movwf", "ARG4");
  if (down) EmitInstruction(s, "movwf", "ARG4+1");
  else EmitInstruction(s, "clrf", "ARG4+1");
  if (!loadSixteen(s, 4, "ERG")) return;
  LoadW(s, rate.text);
  EmitInstruction(s, "movwf", "ARG2");
  EmitInstruction(s, "movlw", std::to_string(ms.inner));
  EmitInstruction(s, "movwf", "ARG1");
  EmitInstruction(s, "movlw", std::to_string(ms.middle));
  EmitInstruction(s, "movwf", "ARG1+1");
  EmitInstruction(s, "movf", state.text, "W");
  EmitInstruction(s, "movwf", "ARG3");
  CallRoutine(s, Routine::Button);
  EmitInstruction(s, "movwf", "ARG5");
  EmitInstruction(s, "movf", "ARG3", "W");
  EmitInstruction(s, "movwf", state.text);
  EmitJump(s, "jb", "ARG5,0," + label);
}

constexpr StatementEntry kStatements[] = {
    {"PULSOUT", GenPulsout}, {"PULSIN", GenPulsin},   {"PULS_IN", GenPulsInMicroseconds},
    {"FREQIN", GenFreqin},   {"RCTIME", GenRcTime},   {"BUTTON", GenButton},
    {"ADINP", GenAdinp},     {"ADDELAY", GenAdDelay},
};

}  // namespace

namespace families {
extern const Family pulses;
const Family pulses{"pulses", kStatements, kPulseRoutines, {}};
}  // namespace families

}  // namespace ky::compiler
