#include "compiler/statements/pulses/pin_access.h"

#include "compiler/core/convert.h"
#include "compiler/core/emit.h"
#include "compiler/core/messages.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/expressions.h"

namespace ky::compiler {

bool ReadMaskedPin(CompilerState& s, int k, MaskedPin& pin) {
  if (k + 1 > s.TokenCount) return (s.ErrorCode = msg::WrongOperandCount), false;
  pin.where = ClassifyPinOperand(s.Tokens[k]);
  pin.bit = ClassifyPinOperand(s.Tokens[k + 1]);
  if (pin.where.kind == PinOperand::Word && !IsEighteenSeries(s))
    return (s.ErrorCode = msg::ConstantOutOfRange), false;
  if (pin.where.kind != PinOperand::Port && pin.where.kind != PinOperand::Byte &&
      pin.where.kind != PinOperand::Word)
    return (s.ErrorCode = msg::SyntaxError), false;
  if (pin.bit.kind == PinOperand::Word || pin.bit.kind == PinOperand::Double)
    return (s.ErrorCode = msg::ConstantOutOfRange), false;
  bool bitOk = (pin.bit.kind == PinOperand::Number && pin.bit.value <= 7) ||
               pin.bit.kind == PinOperand::Byte || pin.bit.kind == PinOperand::Register;
  if (!bitOk) return (s.ErrorCode = msg::InvalidPort), false;
  return true;
}

void LoadPinAddress(CompilerState& s, const MaskedPin& pin) {
  if (pin.where.kind == PinOperand::Port) {
    // 18-series: PORTA..PORTE at F80h..F84h; a write there goes to the latch, a read gives the pins
    int address = IsEighteenSeries(s) ? EighteenPortOffset(pin.where.port, false) : PortAddress(pin.where.port);
    EmitInstruction(s, "movlw", std::to_string(address));
    EmitInstruction(s, "movwf", "fsr");
    if (IsEighteenSeries(s)) {
      EmitInstruction(s, "movlw", std::to_string(kEighteenPortBank));
      EmitInstruction(s, "movwf", "fsr0h");
    }
    return;
  }
  EmitInstruction(s, "movf", pin.where.text, "W");
  EmitInstruction(s, "movwf", "fsr");
  if (!IsEighteenSeries(s)) return;
  if (pin.where.kind == PinOperand::Word) EmitInstruction(s, "movf", ByteOf(pin.where.text, 1), "W");
  else EmitInstruction(s, "movlw", "0");
  EmitInstruction(s, "movwf", "fsr0h");
}

void LoadPinMask(CompilerState& s, const MaskedPin& pin) {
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
  if (t != "0" && t != "1") return (s.ErrorCode = msg::BitTooLarge), false;
  state = t == "1";
  return true;
}

bool StoreResult(CompilerState& s, int k, bool byteOnly, int wordError) {
  if (k > s.TokenCount) return (s.ErrorCode = msg::WrongOperandCount), false;
  const std::string& target = s.Tokens[k];
  OperandKind kind = KindOf(target);
  bool variable = kind == OperandKind::Byte || kind == OperandKind::Word || kind == OperandKind::Indirect;
  if (!variable || ClassifyPinOperand(target).kind == PinOperand::Port || target.find(',') != std::string::npos)
    return (s.ErrorCode = msg::VariableRequired), false;
  if (kind == OperandKind::Word && byteOnly) return (s.ErrorCode = wordError), false;
  EmitRegister(s, "movf", "ERG", "W");
  EmitOperand(s, "movwf", target);
  if (kind == OperandKind::Word) {
    EmitRegister(s, "movf", "ERG+1", "W");
    EmitOperand(s, "movwf", ByteOf(target, 1));
  }
  return true;
}

void WritePinDirection(CompilerState& s, const std::string& label, const char* mask, bool input) {
  if (IsEighteenSeries(s)) {  // TRISx lies 12h above PORTx
    WriteLabelledLine(s, label, "movlw", "12h");
    WriteLabelledLine(s, "", "addwf", "fsr");
    WriteLabelledLine(s, "", input ? "movf" : "comf", std::string(mask) + ",w");
    WriteLabelledLine(s, "", input ? "iorwf" : "andwf", "indirect");
    WriteLabelledLine(s, "", "movlw", "12h");
    WriteLabelledLine(s, "", "subwf", "fsr");
    return;
  }
  bool twelve = IsTwelveBitCore(s);
  const char* directionBit = twelve ? "fsr,4" : "fsr,7";
  WriteLabelledLine(s, label, "bsf", directionBit);
  WriteLabelledLine(s, "", input ? "movf" : "comf", std::string(mask) + ",w");
  WriteLabelledLine(s, "", input ? "iorwf" : "andwf", "indirect");
  WriteLabelledLine(s, "", "bcf", directionBit);
  if (!twelve) return;
  for (char port : {'A', 'B', 'C'}) {
    if (s.Device.Ports[static_cast<size_t>(port - 'A')].empty()) continue;
    WriteLabelledLine(s, "", "movf", std::string("R") + port + "TRIS_,w");
    WriteLabelledLine(s, "", "tris", std::to_string(port - 60));
  }
}

std::string PinRegister(const CompilerState& s, const MaskedPin& pin) {
  if (pin.where.kind != PinOperand::Port) return "indirect";
  return IsEighteenSeries(s) ? std::string("LAT") + pin.where.port : std::to_string(PortAddress(pin.where.port));
}

}  // namespace ky::compiler
