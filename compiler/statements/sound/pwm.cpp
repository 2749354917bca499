// PWM: a burst of periods whose high and low parts are $$DLY waits of duty and 255 - duty inner
// passes; the pin is an output only during the burst, so an RC filter holds the level after it.
#include "compiler/core/emit.h"
#include "compiler/core/messages.h"
#include "compiler/core/target.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/expressions.h"
#include "compiler/statements/pulses/pin_access.h"
#include "compiler/statements/sound/sound.h"

namespace ky::compiler {

namespace {

// One $$DLY wait of `count` inner passes and one outer pass, going on at `next`. On 12-bit cores
// a jump with the continuation index (a routine never calls another there).
void delayThen(CompilerState& s, const char* count, const char* next, int index) {
  WriteLabelledLine(s, "", "movf", std::string(count) + ",w");
  WriteLabelledLine(s, "", "movwf", "ARG1+1");
  WriteLabelledLine(s, "", "movlw", "1");
  WriteLabelledLine(s, "", "movwf", "ARG2+1");
  if (!TargetOf(s).routinesCallRoutines()) {
    WriteLabelledLine(s, "", "movlw", std::to_string(index * 16));
    WriteLabelledLine(s, "", "iorwf", "ERR_");
    WriteLabelledLine(s, "", "goto", "$$DLY");
  } else {
    WriteLabelledLine(s, "", "call", "$$DLY");
  }
  WriteLabelledLine(s, next, "movf", "ARG4+1,w");
}

}  // namespace

// Pin: fsr and mask ARG4+1; duty ARG3 (0 acts as 1, 255 as 254), periods ARG3+1.
void WritePwm(CompilerState& s) {
  WriteLabelledLine(s, TargetOf(s).stubEntry("$$PWM"), "comf", "ARG4+1,w");
  WriteLabelledLine(s, "", "andwf", "indirect");
  WritePinDirection(s, "", "ARG4+1", false);
  WriteLabelledLine(s, "", "movf", "ARG3,w");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "", "incf", "ARG3");
  WriteLabelledLine(s, "", "incf", "ARG3,w");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "", "decf", "ARG3");
  WriteLabelledLine(s, "", "comf", "ARG3,w");
  WriteLabelledLine(s, "", "movwf", "ARG4");
  WriteLabelledLine(s, "$$PWML", "movf", "ARG4+1,w");
  WriteLabelledLine(s, "", "xorwf", "indirect");
  delayThen(s, "ARG3", "$$PWMLX1", 6);
  WriteLabelledLine(s, "", "xorwf", "indirect");
  delayThen(s, "ARG4", "$$PWMLX2", 7);
  WriteLabelledLine(s, "", "decfsz", "ARG3+1");
  WriteLabelledLine(s, "", "goto", "$$PWML");
  WritePinDirection(s, "", "ARG4+1", true);
  WriteLabelledLine(s, "", "retlw", "0");
}

// PWM pin, bit, duty (1..255), periods (1..254)
void GenPwm(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return;
  if (s.TokenCount < 4) return void(s.ErrorCode = msg::WrongOperandCount);
  MaskedPin pin;
  if (!ReadMaskedPin(s, 1, pin)) return;
  PinOperand duty = ClassifyPinOperand(s.Tokens[3]);
  PinOperand periods = ClassifyPinOperand(s.Tokens[4]);
  for (const PinOperand* op : {&duty, &periods}) {
    if (op->kind == PinOperand::Word || op->kind == PinOperand::Double)
      return void(s.ErrorCode = msg::ConstantOutOfRange);
    if (op->kind != PinOperand::Number && op->kind != PinOperand::Byte && op->kind != PinOperand::Register)
      return void(s.ErrorCode = msg::NameOrNumberExpected);
  }
  if (duty.kind == PinOperand::Number && (duty.value < 1 || duty.value > 255))
    return void(s.ErrorCode = msg::TimingOutOfRange);
  if (periods.kind == PinOperand::Number && (periods.value < 1 || periods.value > 254))
    return void(s.ErrorCode = msg::TimingOutOfRange);
  LoadPinMask(s, pin);
  EmitInstruction(s, "movwf", "ARG4+1");
  LoadW(s, duty.text);
  EmitInstruction(s, "movwf", "ARG3");
  LoadW(s, periods.text);
  EmitInstruction(s, "movwf", "ARG3+1");
  LoadPinAddress(s, pin);
  CallRoutine(s, Routine::Pwm);
}

}  // namespace ky::compiler
