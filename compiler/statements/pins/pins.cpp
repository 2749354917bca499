// HIGH, LOW, REVERS, OUTP, INP, TOGGLE, SET, RES, TRIS, INPUT and OUTPUT: inline code on single
// pins and whole ports. A variable bit number becomes a mask through $$D2BN; on 12-bit cores the
// write-only direction registers are kept in RAM shadows (RBTRIS_ ...) and written with tris.
#include "compiler/statements/pins/pins.h"
#include "compiler/core/messages.h"
#include "compiler/core/operand.h"
#include "compiler/statements/expressions.h"

#include <cctype>

#include "compiler/core/convert.h"
#include "compiler/core/emit.h"
#include "compiler/core/family.h"
#include "compiler/core/generators.h"
#include "compiler/core/target.h"
#include "compiler/core/tokens.h"
#include "compiler/runtime/library.h"

namespace ky::compiler {

namespace {

// Flips a mask held in W at run time; the pin code spells it "255", the bit statements as binary.
constexpr const char* kFlipPin = "255";
constexpr const char* kFlipMask = "11111111b";

// "B1~32" -> kind, bank, offset; false when the token has no such form.
bool splitTildeForm(const std::string& t, PinOperand& op) {
  std::optional<ResolvedOperand> r = ParseResolved(t);
  if (!r || r->address.empty() || !AllDigits(r->address) || r->address.size() > 5) return false;
  op.bank = r->bank;
  op.offset = r->offset();
  return true;
}

PinOperand::Kind kindOfLetter(char letter) {
  switch (letter) {
    case 'B': return PinOperand::Byte;
    case 'W': return PinOperand::Word;
    case 'D': return PinOperand::Double;
    case 'X': return PinOperand::Register;
    default: return PinOperand::Other;
  }
}

std::string portOperand(const CompilerState& s, char port) { return PortWriteOperand(s, port); }
std::string portLevels(const CompilerState& s, char port) { return PortReadOperand(s, port); }
std::string shadowOf(char port) { return Target::directionShadow(port); }

// The operands of a pin statement: where the pin is, and which bit.
struct PinTarget {
  PinOperand where;
  PinOperand bit;
  bool variableBit() const { return bit.kind != PinOperand::Number; }
};

// The mask of the bit in W: a literal for a constant bit, $$D2BN's result for a variable one.
// `inverted` leaves the complement (for clearing a bit with andwf).
void loadMask(CompilerState& s, const PinOperand& bit, bool inverted) {
  if (bit.kind == PinOperand::Number) {
    std::string mask = BitMaskLiteral(static_cast<int>(bit.value));
    EmitInstruction(s, "movlw", inverted ? InvertBitText(mask) : mask);
    return;
  }
  EmitInstruction(s, "movf", bit.text, "W");
  EmitInstruction(s, "call", RoutineEntry(Routine::BitMask));
  RequestRoutine(s, Routine::BitMask);
  EmitInstruction(s, "movf", "ERG", "W");
  if (inverted) EmitInstruction(s, "xorlw", kFlipMask);
}

void reloadDirectionsFromShadows(CompilerState& s) {
  for (char port : {'A', 'B', 'C'}) {
    if (s.Device.Ports[static_cast<size_t>(port - 'A')].empty()) continue;
    EmitInstruction(s, "movf", shadowOf(port), "W");
    EmitInstruction(s, "tris", portOperand(s, port));
  }
}

// fsr (and on 18-series fsr0h) = the address held in the pointer variable.
void loadPointer(CompilerState& s, const PinOperand& pointer) {
  EmitInstruction(s, "movf", pointer.text, "W");
  EmitInstruction(s, "movwf", "fsr");
  if (!TargetOf(s).fullIndirectPointer()) return;
  if (pointer.kind == PinOperand::Word) EmitInstruction(s, "movf", ByteOf(pointer.text, 1), "W");
  else EmitInstruction(s, "movlw", "0");
  EmitInstruction(s, "movwf", "fsr0h");
}

using PinOperation = void (*)(CompilerState& s, const PinTarget& t);

// Clears (andwf) or sets (iorwf) the pin's direction bit; `pinOperation` runs while W still
// holds the mask, which on 12-bit cores is before the shadow goes out through tris.
void updateDirectionOfPort(CompilerState& s, const PinTarget& t, bool setBit, PinOperation pinOperation) {
  const char* op = setBit ? "iorwf" : "andwf";
  char port = t.where.port;
  loadMask(s, t.bit, !setBit);
  const Target& target = TargetOf(s);
  if (target.directionShadowed()) {
    EmitInstruction(s, op, shadowOf(port));
    if (pinOperation) pinOperation(s, t);
    EmitInstruction(s, "movf", shadowOf(port), "W");
    EmitInstruction(s, "tris", portOperand(s, port));
    return;
  }
  int bankAddress = target.directionBankAddress(port);
  SelectBank(s, bankAddress);
  EmitInstruction(s, op, target.directionRegister(port));
  DeselectBank(s, bankAddress);
  if (pinOperation) pinOperation(s, t);
}

void updateDirectionThroughPointer(CompilerState& s, const PinTarget& t, bool setBit) {
  const char* op = setBit ? "iorwf" : "andwf";
  loadPointer(s, t.where);
  const Target& target = TargetOf(s);
  std::string fsrBit = target.directionPointerBit();
  if (fsrBit.empty()) {
    EmitInstruction(s, "movlw", target.directionPointerOffset());
    EmitInstruction(s, "addwf", "fsr");
    loadMask(s, t.bit, !setBit);
    EmitInstruction(s, op, "indirect");
    EmitInstruction(s, "movlw", target.directionPointerOffset());
    EmitInstruction(s, "subwf", "fsr");
    return;
  }
  loadMask(s, t.bit, !setBit);
  EmitInstruction(s, "bsf", fsrBit);
  EmitInstruction(s, op, "indirect");
  if (target.directionShadowed()) EmitInstruction(s, "movf", "indirect", "W");
  EmitInstruction(s, "bcf", fsrBit);
  if (target.directionShadowed()) reloadDirectionsFromShadows(s);
}

// The pin operations after the direction update: on a port W holds the inverted mask of a
// constant bit; with a variable bit the mask is taken from ERG again.
std::string pinRegister(const CompilerState& s, const PinTarget& t) {
  return t.where.kind == PinOperand::Port ? portOperand(s, t.where.port) : "indirect";
}

void maskFromErg(CompilerState& s) { EmitInstruction(s, "movf", "ERG", "W"); }

void driveHigh(CompilerState& s, const PinTarget& t) {
  bool port = t.where.kind == PinOperand::Port;
  if (t.variableBit()) {
    maskFromErg(s);
  } else if (port) {
    EmitInstruction(s, "xorlw", kFlipPin);
  } else if (!TargetOf(s).directionShadowed()) {
    EmitInstruction(s, "bsf", "indirect", std::to_string(t.bit.value));
    return;
  } else {
    EmitInstruction(s, "movlw", BitMaskLiteral(static_cast<int>(t.bit.value)));
  }
  EmitInstruction(s, "iorwf", pinRegister(s, t));
}

void driveLow(CompilerState& s, const PinTarget& t) {
  bool port = t.where.kind == PinOperand::Port;
  if (t.variableBit()) {
    maskFromErg(s);
    EmitInstruction(s, "xorlw", kFlipPin);
  } else if (!port && !TargetOf(s).directionShadowed()) {
    EmitInstruction(s, "bcf", "indirect", std::to_string(t.bit.value));
    return;
  } else if (!port) {
    EmitInstruction(s, "movlw", BitMaskLiteral(static_cast<int>(t.bit.value)));
    EmitInstruction(s, "xorlw", kFlipPin);
  }
  EmitInstruction(s, "andwf", pinRegister(s, t));
}

void invertPin(CompilerState& s, const PinTarget& t) {
  if (t.variableBit()) maskFromErg(s);
  else if (t.where.kind == PinOperand::Port) EmitInstruction(s, "xorlw", kFlipPin);
  else EmitInstruction(s, "movlw", BitMaskLiteral(static_cast<int>(t.bit.value)));
  EmitInstruction(s, "xorwf", pinRegister(s, t));
}

// Reads "where, bit" of HIGH, LOW, REVERS, OUTP and INP. A numeric first operand is the address
// of a port (INP 6,2 is INP RB,2). Errors 14, 16, 17 and 11 as the statements document them.
bool readPinTarget(CompilerState& s, const std::string& operands, PinTarget& t) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return false;
  if (s.TokenCount < 2) return (s.ErrorCode = msg::WrongOperandCount), false;
  t.where = ClassifyPinOperand(s.Tokens[1]);
  t.bit = ClassifyPinOperand(s.Tokens[2]);
  if (t.where.kind == PinOperand::Number) {
    const int base = TargetOf(s).portAddress('A');
    char port = PortAtAddress(static_cast<int>(t.where.value), base);
    if (!port) return (s.ErrorCode = msg::SyntaxError), false;
    t.where = ClassifyPinOperand(std::string("R") + port);
  }
  if (t.where.kind == PinOperand::Word && !TargetOf(s).fullIndirectPointer())
    return (s.ErrorCode = msg::ConstantOutOfRange), false;
  if (t.where.kind != PinOperand::Port && t.where.kind != PinOperand::Byte &&
      t.where.kind != PinOperand::Word)
    return (s.ErrorCode = msg::SyntaxError), false;
  bool bitOk = (t.bit.kind == PinOperand::Number && t.bit.value <= 7) || t.bit.kind == PinOperand::Byte ||
               t.bit.kind == PinOperand::Register;
  if (!bitOk) return (s.ErrorCode = msg::InvalidPort), false;
  return true;
}

// On the 8-pin 12-bit parts (and the 16C505) Timer0's clock input overrides TRIS while OPTION's
// T0CS bit is set, which it is unless the program names T0CS_INT: that pin cannot be an output.
bool isTimerClockInput(const CompilerState& s, char port, int bitMask) {
  if (s.Config.Timer0Internal || !TargetOf(s).directionShadowed()) return false;
  const std::string& name = s.Device.DeviceName;
  for (const char* family : {"12C5", "12E5", "12F5", "10F20"})
    if (name.starts_with(family)) return port == 'B' && (bitMask & 0x04);
  return name == "16C505" && port == 'C' && (bitMask & 0x20);
}

void generatePinStatement(CompilerState& s, const std::string& operands, bool setBit,
                          PinOperation pinOperation) {
  PinTarget t;
  if (!readPinTarget(s, operands, t)) return;
  if (t.where.kind == PinOperand::Port) {
    if (!setBit && t.bit.kind == PinOperand::Number && isTimerClockInput(s, t.where.port, 1 << t.bit.value))
      s.PendingWarning = msg::TimerClockPin;
    updateDirectionOfPort(s, t, setBit, pinOperation);
    return;
  }
  updateDirectionThroughPointer(s, t, setBit);
  if (pinOperation) pinOperation(s, t);
}

// --- TOGGLE, SET, RES -----------------------------------------------------------------------

// A constant bit: 0..7 (0..15 on a word); anything else is `error`.
bool readConstantBit(CompilerState& s, const PinOperand& bit, int highest, int error) {
  if (bit.kind != PinOperand::Number || bit.value > highest) {
    s.ErrorCode = error;
    return false;
  }
  return true;
}

bool isVariableBit(const PinOperand& bit) {
  return bit.kind == PinOperand::Byte || bit.kind == PinOperand::Register;
}

// IRP selects banks 2 and 3 for fsr on 14-bit cores.
bool needsIrp(const CompilerState& s, const PinOperand& op) {
  return TargetOf(s).indirectNeedsIrp() && op.bank >= 2 &&
         (op.kind == PinOperand::Byte || op.kind == PinOperand::Word);
}

// fsr = the variable's address; bit 7 of fsr stands for banks 1 and 3 on 14-bit cores (12-bit
// cores keep their bank bits in the offset itself).
void pointFsrAt(CompilerState& s, const PinOperand& var, int byteOffset) {
  EmitInstruction(s, "movlw", std::to_string(var.offset + byteOffset));
  EmitInstruction(s, "movwf", "fsr");
  const Target& target = TargetOf(s);
  if (target.fullIndirectPointer()) {
    EmitInstruction(s, "movlw", std::to_string(var.bank));
    EmitInstruction(s, "movwf", "fsr0h");
  } else if (target.banksContiguous() && (var.bank & 1)) {
    RegisterBit odd = target.indirectBankBits(1).front();
    EmitInstruction(s, "bsf", odd.reg, odd.bit);
  }
}

// Toggles through fsr. Bits 8 to 15 of a word lie in its high byte: a constant bit moves the
// address at compile time, a variable bit by testing bit 3 of the bit number at run time.
void toggleVariable(CompilerState& s, const PinOperand& var, const PinOperand& bit) {
  bool irp = needsIrp(s, var);
  if (irp) EmitInstruction(s, "bsf", "status", "7");
  if (bit.kind == PinOperand::Number) {
    pointFsrAt(s, var, static_cast<int>(bit.value / 8));
    EmitInstruction(s, "movlw", BitMaskLiteral(static_cast<int>(bit.value % 8)));
  } else {
    pointFsrAt(s, var, 0);
    if (var.kind == PinOperand::Word) {
      EmitInstruction(s, "btfsc", bit.text, "3");
      EmitInstruction(s, "incf", "fsr");
    }
    loadMask(s, bit, false);
  }
  EmitInstruction(s, "xorwf", "indirect");
  if (irp) EmitInstruction(s, "bcf", "status", "7");
}

// The register operand of SET/RES and TOGGLE on a port or register: its text for the emitter.
std::string registerText(const CompilerState& s, const PinOperand& op) {
  return op.kind == PinOperand::Port ? portOperand(s, op.port) : op.text;
}

void setOrClearBit(CompilerState& s, const std::string& operands, bool set) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return;
  if (s.TokenCount < 2) return void(s.ErrorCode = msg::WrongOperandCount);
  PinOperand reg = ClassifyPinOperand(s.Tokens[1]);
  PinOperand bit = ClassifyPinOperand(s.Tokens[2]);
  if (reg.kind == PinOperand::Double || bit.kind == PinOperand::Double)
    return void(s.ErrorCode = msg::DoubleWordNotAllowed);
  if (isVariableBit(bit)) {
    if (reg.kind == PinOperand::Number || reg.kind == PinOperand::Word || reg.kind == PinOperand::Other)
      return void(s.ErrorCode = msg::SyntaxError);
    bool irp = needsIrp(s, bit);
    if (irp) EmitInstruction(s, "bsf", "status", "7");
    loadMask(s, bit, !set);
    EmitInstruction(s, set ? "iorwf" : "andwf", registerText(s, reg));
    if (irp) EmitInstruction(s, "bcf", "status", "7");
    return;
  }
  int highest = reg.kind == PinOperand::Word ? 15 : 7;
  if (!readConstantBit(s, bit, highest, 11)) return;
  const char* op = set ? "bsf" : "bcf";
  std::string bitText = std::to_string(bit.value % 8);
  switch (reg.kind) {
    case PinOperand::Number: {
      int address = static_cast<int>(reg.value);
      SelectBank(s, address);
      EmitInstruction(s, op, std::to_string(address), bitText);
      DeselectBank(s, address);
      return;
    }
    case PinOperand::Word:
      EmitInstruction(s, op, bit.value > 7 ? ByteOf(reg.text, 1) : reg.text, bitText);
      return;
    case PinOperand::Port:
    case PinOperand::Byte:
    case PinOperand::Register: EmitInstruction(s, op, registerText(s, reg), bitText); return;
    default:
      // array elements and other names the emitter knows (INDIRECT, a device symbol)
      EmitInstruction(s, op, reg.text, bitText);
  }
}

// --- TRIS, INPUT, OUTPUT --------------------------------------------------------------------

// W = the value operand; a port name is written as its register address.
bool loadValue(CompilerState& s, const PinOperand& value) {
  if (value.kind == PinOperand::Port) EmitInstruction(s, "movf", portLevels(s, value.port), "W");
  else LoadW(s, value.text);
  return s.ErrorCode == 0;
}

void writeDirection(CompilerState& s, char port) {
  const Target& target = TargetOf(s);
  if (target.directionShadowed()) {
    EmitInstruction(s, "tris", portOperand(s, port));
    EmitInstruction(s, "movwf", shadowOf(port));
    return;
  }
  int bankAddress = target.directionBankAddress(port);
  SelectBank(s, bankAddress);
  EmitInstruction(s, "movwf", target.directionRegister(port));
  DeselectBank(s, bankAddress);
}

}  // namespace

PinOperand ClassifyPinOperand(const std::string& token) {
  PinOperand op;
  op.text = token;
  if (token.empty()) return op;
  std::string port = token.size() == 2 ? token : PortNameFromRegister(token);
  if (port.size() == 2 && port[0] == 'R' && port[1] >= 'A' && port[1] <= 'E') {
    op.kind = PinOperand::Port;
    op.port = port[1];
    return op;
  }
  if (std::isdigit(static_cast<unsigned char>(token[0]))) {
    op.kind = AllDigits(token) && token.size() <= 9 ? PinOperand::Number : PinOperand::Other;
    if (op.kind == PinOperand::Number) op.value = std::stol(token);
    return op;
  }
  if (splitTildeForm(token, op)) {
    op.kind = kindOfLetter(token[0]);
    return op;
  }
  op.kind = PinOperand::Other;
  return op;
}

void GenHigh(CompilerState& s, const std::string& operands) {
  generatePinStatement(s, operands, false, driveHigh);
}
void GenLow(CompilerState& s, const std::string& operands) {
  generatePinStatement(s, operands, false, driveLow);
}
void GenRevers(CompilerState& s, const std::string& operands) {
  generatePinStatement(s, operands, false, invertPin);
}
void GenOutp(CompilerState& s, const std::string& operands) {
  generatePinStatement(s, operands, false, nullptr);
}
void GenInp(CompilerState& s, const std::string& operands) {
  generatePinStatement(s, operands, true, nullptr);
}

void GenToggle(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return;
  if (s.TokenCount < 2) return void(s.ErrorCode = msg::WrongOperandCount);
  PinOperand where = ClassifyPinOperand(s.Tokens[1]);
  PinOperand bit = ClassifyPinOperand(s.Tokens[2]);
  bool variable = isVariableBit(bit);
  switch (where.kind) {
    case PinOperand::Port:
    case PinOperand::Register:
      if (!variable && !readConstantBit(s, bit, 7, 10)) return;
      if (variable) loadMask(s, bit, false);
      else EmitInstruction(s, "movlw", BitMaskLiteral(static_cast<int>(bit.value)));
      EmitInstruction(s, "xorwf", registerText(s, where));
      return;
    case PinOperand::Byte:
    case PinOperand::Word:
      if (!variable && !readConstantBit(s, bit, where.kind == PinOperand::Word ? 15 : 7, 10)) return;
      toggleVariable(s, where, bit);
      return;
    default: s.ErrorCode = msg::SyntaxError;
  }
}

void GenSet(CompilerState& s, const std::string& operands) { setOrClearBit(s, operands, true); }
void GenRes(CompilerState& s, const std::string& operands) { setOrClearBit(s, operands, false); }

void GenTris(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return;
  int count = OwnTokenCount(s);
  if (count == 3 && s.Tokens[2] == "=") DeleteToken(s, 2), --count;
  if (count != 2) return void(s.ErrorCode = msg::SyntaxError);
  PinOperand port = ClassifyPinOperand(s.Tokens[1]);
  PinOperand value = ClassifyPinOperand(s.Tokens[2]);
  if (port.kind != PinOperand::Port) return void(s.ErrorCode = value.kind == PinOperand::Number ? 35 : 17);
  if (value.kind == PinOperand::Number) {
    if (!DeviceHasPort(s, std::string("R") + port.port) || value.value > 255)
      return void(s.ErrorCode = msg::InvalidPort);
  } else if (value.kind != PinOperand::Byte && value.kind != PinOperand::Register) {
    return void(s.ErrorCode = msg::InvalidPort);
  }
  int bankAddress = TargetOf(s).directionBankAddress(port.port);
  if (bankAddress >= 0 && value.kind == PinOperand::Number) {
    // the literal goes in after the bank switch: TRISx is reached as PORTx in bank 1
    SelectBank(s, bankAddress);
    EmitInstruction(s, "movlw", std::to_string(value.value));
    EmitInstruction(s, "movwf", portOperand(s, port.port));
    DeselectBank(s, bankAddress);
    return;
  }
  if (value.kind == PinOperand::Number && isTimerClockInput(s, port.port, ~static_cast<int>(value.value)))
    s.PendingWarning = msg::TimerClockPin;
  loadValue(s, value);
  writeDirection(s, port.port);
}

void GenInput(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return;
  if (s.TokenCount < 2) return void(s.ErrorCode = msg::WrongOperandCount);
  PinOperand source = ClassifyPinOperand(s.Tokens[1]);
  PinOperand destination = ClassifyPinOperand(s.Tokens[2]);
  if (destination.kind == PinOperand::Number) return void(s.ErrorCode = msg::VariableRequired);
  if (destination.kind == PinOperand::Other || destination.kind == PinOperand::None)
    return void(s.ErrorCode = msg::SyntaxError);
  if (!loadValue(s, source)) return;
  EmitInstruction(s, "movwf", registerText(s, destination));
}

void GenOutput(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return;
  if (s.TokenCount < 2) return void(s.ErrorCode = msg::WrongOperandCount);
  PinOperand destination = ClassifyPinOperand(s.Tokens[1]);
  PinOperand value = ClassifyPinOperand(s.Tokens[2]);
  if (destination.kind == PinOperand::Byte) {  // a pointer to the register
    EmitInstruction(s, "movf", destination.text, "W");
    EmitInstruction(s, "movwf", "fsr");
    if (!loadValue(s, value)) return;
    EmitInstruction(s, "movwf", "indirect");
    return;
  }
  if (destination.kind != PinOperand::Port && destination.kind != PinOperand::Register &&
      destination.kind != PinOperand::Number)
    return void(s.ErrorCode = msg::SyntaxError);
  if (!loadValue(s, value)) return;
  EmitInstruction(s, "movwf", registerText(s, destination));
}

namespace {
// clang-format off
constexpr StatementEntry kStatements[] = {
    {"HIGH", GenHigh},
    {"LOW", GenLow},
    {"REVERS", GenRevers},
    {"OUTP", GenOutp},
    {"INP", GenInp},
    {"TOGGLE", GenToggle},
    {"SET", GenSet},
    {"RES", GenRes},
    {"TRIS", GenTris},
    {"INPUT", GenInput},
    {"OUTPUT", GenOutput},
};
// clang-format on
}  // namespace

std::string PortWriteOperand(const CompilerState& s, char port) { return TargetOf(s).outputRegister(port); }
std::string PortReadOperand(const CompilerState& s, char port) { return TargetOf(s).inputRegister(port); }

namespace families {
extern const Family pins;
const Family pins{"pins", kStatements, kPinRoutines, {}};
}  // namespace families

}  // namespace ky::compiler
