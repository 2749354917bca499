// Pin and port statements, and the operand forms that every statement taking a pin shares: a
// port name, a variable in its resolved form, a device register or a number.
#pragma once
#include <string>

#include <span>

#include "compiler/core/family.h"

namespace ky::compiler {

struct PinOperand {
  enum Kind { None, Port, Byte, Word, Double, Register, Number, Other };
  Kind kind = None;
  char port = 0;     // 'A'..'E' for a port name
  int bank = 0;      // variables and registers
  int offset = 0;    // address within the bank
  long value = 0;    // numbers
  std::string text;  // the token as the statement wrote it
};

// "RB" (or its register form X0~6) -> Port; "B1~32" -> Byte bank 1 offset 32; "12" -> Number.
PinOperand ClassifyPinOperand(const std::string& token);

// The operand that writes the port (its latch on 18-series parts) and the one that reads its pins.
std::string PortWriteOperand(const CompilerState& s, char port);
std::string PortReadOperand(const CompilerState& s, char port);

void GenHigh(CompilerState& s, const std::string& operands);
void GenLow(CompilerState& s, const std::string& operands);
void GenRevers(CompilerState& s, const std::string& operands);
void GenOutp(CompilerState& s, const std::string& operands);
void GenInp(CompilerState& s, const std::string& operands);
void GenToggle(CompilerState& s, const std::string& operands);
void GenSet(CompilerState& s, const std::string& operands);
void GenRes(CompilerState& s, const std::string& operands);
void GenTris(CompilerState& s, const std::string& operands);
void GenInput(CompilerState& s, const std::string& operands);
void GenOutput(CompilerState& s, const std::string& operands);

// $$D2BN and the TRIS shadow pair (routines.cpp).
extern const std::span<const RoutineRecord> kPinRoutines;

}  // namespace ky::compiler
