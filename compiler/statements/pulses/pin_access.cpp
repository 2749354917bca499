/*
 * Turns a pin written as a place and a bit into code: ReadMaskedPin checks the two tokens,
 * LoadPinAddress points fsr (and fsr0h where the pointer is full-width) at the port or at the
 * address a variable holds, and LoadPinMask leaves the one-bit mask in W. ReadState and
 * StoreResult check and handle the remaining operands, WritePinDirection emits the
 * direction-register update through the same pointer, and PinRegister names the operand that
 * reaches the pin. Each checker sets s.ErrorCode and returns false on the first failure.
 */
#include "compiler/statements/pulses/pin_access.h"

#include "compiler/core/convert.h"
#include "compiler/core/emit.h"
#include "compiler/core/messages.h"
#include "compiler/core/target.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/expressions.h"

namespace ky::compiler {

// Tokens k and k+1 are the place and the bit, so both must exist within TokenCount.
bool ReadMaskedPin(CompilerState& s, int k, MaskedPin& pin) {
  if (k + 1 > s.TokenCount) return (s.ErrorCode = msg::WrongOperandCount), false;
  pin.where = ClassifyPinOperand(s.Tokens[k]);
  pin.bit = ClassifyPinOperand(s.Tokens[k + 1]);
  // A word variable supplies a two-byte address, which only a full-width indirect pointer can use.
  if (pin.where.kind == PinOperand::Word && !TargetOf(s).fullIndirectPointer())
    return (s.ErrorCode = msg::ConstantOutOfRange), false;
  if (pin.where.kind != PinOperand::Port && pin.where.kind != PinOperand::Byte &&
      pin.where.kind != PinOperand::Word)
    return (s.ErrorCode = msg::SyntaxError), false;
  if (pin.bit.kind == PinOperand::Word || pin.bit.kind == PinOperand::Double)
    return (s.ErrorCode = msg::ConstantOutOfRange), false;
  // A constant bit must be 0..7; a byte variable or register is resolved at run time through
  // $$D2BN.
  bool bitOk = (pin.bit.kind == PinOperand::Number && pin.bit.value <= 7) ||
               pin.bit.kind == PinOperand::Byte || pin.bit.kind == PinOperand::Register;
  if (!bitOk) return (s.ErrorCode = msg::InvalidPort), false;
  return true;
}

void LoadPinAddress(CompilerState& s, const MaskedPin& pin) {
  if (pin.where.kind == PinOperand::Port) {
    EmitInstruction(s, "movlw", std::to_string(TargetOf(s).portPointer(pin.where.port, false)));
    EmitInstruction(s, "movwf", "fsr");
    if (TargetOf(s).fullIndirectPointer()) {
      EmitInstruction(s, "movlw", std::to_string(kEighteenPortBank));
      EmitInstruction(s, "movwf", "fsr0h");
    }
    return;
  }
  EmitInstruction(s, "movf", pin.where.text, "W");
  EmitInstruction(s, "movwf", "fsr");
  if (!TargetOf(s).fullIndirectPointer()) return;
  // The high pointer byte comes from the word's second byte, or is 0 for a byte variable, which
  // can only address the lowest bank.
  if (pin.where.kind == PinOperand::Word) EmitInstruction(s, "movf", ByteOf(pin.where.text, 1), "W");
  else EmitInstruction(s, "movlw", "0");
  EmitInstruction(s, "movwf", "fsr0h");
}

void LoadPinMask(CompilerState& s, const MaskedPin& pin) {
  // For a constant bit the literal is built at compile time, e.g. bit 3 gives the mask for 1 << 3.
  if (!pin.variableBit()) {
    EmitInstruction(s, "movlw", BitMaskLiteral(static_cast<int>(pin.bit.value)));
    return;
  }
  EmitInstruction(s, "movf", pin.bit.text, "W");
  CallRoutine(s, Routine::BitMask);
  EmitInstruction(s, "movf", "ERG", "W");
}

bool ReadState(CompilerState& s, int k, int& state) {
  if (k > s.TokenCount) return (s.ErrorCode = msg::WrongOperandCount), false;
  const std::string& t = s.Tokens[k];
  // Only the literal tokens "0" and "1" pass, so state is 0 or 1.
  if (t != "0" && t != "1") return (s.ErrorCode = msg::BitTooLarge), false;
  state = t == "1";
  return true;
}

bool StoreResult(CompilerState& s, int k, bool byteOnly, int wordError) {
  if (k > s.TokenCount) return (s.ErrorCode = msg::WrongOperandCount), false;
  const std::string& target = s.Tokens[k];
  OperandKind kind = KindOf(target);
  bool variable = kind == OperandKind::Byte || kind == OperandKind::Word || kind == OperandKind::Indirect;
  // Port names and comma forms are rejected even when KindOf reports a variable.
  if (!variable || ClassifyPinOperand(target).kind == PinOperand::Port ||
      target.find(',') != std::string::npos)
    return (s.ErrorCode = msg::VariableRequired), false;
  if (kind == OperandKind::Word && byteOnly) return (s.ErrorCode = wordError), false;
  // The value is taken from ERG, low byte first, with ERG+1 as the high byte for word targets.
  EmitRegister(s, "movf", "ERG", "W");
  EmitOperand(s, "movwf", target);
  if (kind == OperandKind::Word) {
    EmitRegister(s, "movf", "ERG+1", "W");
    EmitOperand(s, "movwf", ByteOf(target, 1));
  }
  return true;
}

// Assumes fsr already points at the port; mask names a register whose bits are set for input or
// cleared for output.
void WritePinDirection(CompilerState& s, const std::string& label, const char* mask, bool input) {
  const Target& target = TargetOf(s);
  std::string directionBit = target.directionPointerBit();
  // Without a bank bit, the direction register is reached by moving fsr up by the offset and back
  // down afterwards.
  if (directionBit.empty()) {
    WriteLabelledLine(s, label, "movlw", target.directionPointerOffset());
    WriteLabelledLine(s, "", "addwf", "fsr");
    WriteLabelledLine(s, "", input ? "movf" : "comf", std::string(mask) + ",w");
    WriteLabelledLine(s, "", input ? "iorwf" : "andwf", "indirect");
    WriteLabelledLine(s, "", "movlw", target.directionPointerOffset());
    WriteLabelledLine(s, "", "subwf", "fsr");
    return;
  }
  WriteLabelledLine(s, label, "bsf", directionBit);
  WriteLabelledLine(s, "", input ? "movf" : "comf", std::string(mask) + ",w");
  WriteLabelledLine(s, "", input ? "iorwf" : "andwf", "indirect");
  WriteLabelledLine(s, "", "bcf", directionBit);
  // On parts using the shadowed direction registers, each existing port A..C is rewritten from its
  // shadow with tris.
  if (!target.directionShadowed()) return;
  for (char port : {'A', 'B', 'C'}) {
    if (s.Device.Ports[static_cast<size_t>(port - 'A')].empty()) continue;
    WriteLabelledLine(s, "", "movf", Target::directionShadow(port) + ",w");
    WriteLabelledLine(s, "", "tris", target.outputRegister(port));
  }
}

// Anything other than a port name is reached through the pointer set by LoadPinAddress.
std::string PinRegister(const CompilerState& s, const MaskedPin& pin) {
  if (pin.where.kind != PinOperand::Port) return "indirect";
  return TargetOf(s).outputRegister(pin.where.port);
}

}  // namespace ky::compiler
