// The pin operand of the measuring and sound statements: a port name or a byte variable holding
// a port address, then a constant or variable bit. The routines reach the pin through fsr and a
// mask register, so one routine serves every pin.
#pragma once
#include <string>

#include "compiler/core/state.h"
#include "compiler/statements/pins/pins.h"

namespace ky::compiler {

struct MaskedPin {
  PinOperand where;
  PinOperand bit;
  bool variableBit() const { return bit.kind != PinOperand::Number; }
};

// Tokens k and k + 1 as a pin: errors 11 (bit above 7 or no bit), 16 (word variable as bit or
// as port pointer), 17 (no port). False after an error.
bool ReadMaskedPin(CompilerState& s, int k, MaskedPin& pin);

// fsr (and fsr0h on 18-series devices) = the port's address.
void LoadPinAddress(CompilerState& s, const MaskedPin& pin);

// W = the pin's one-bit mask (a variable bit through $$D2BN, which uses ARG1 and ERG).
void LoadPinMask(CompilerState& s, const MaskedPin& pin);

// The 0/1 state operand at token k into W as the mask of that state (mask or 0), with the
// pin's mask already in `maskRegister`. A variable or another digit is error 19.
bool ReadState(CompilerState& s, int k, int& state);

// ERG (and ERG+1 for a word) into the variable at token k; anything but a variable is error 12.
// `byteOnly`: a word variable is `wordError`.
bool StoreResult(CompilerState& s, int k, bool byteOnly = false, int wordError = 0);

// Routine text: makes the pin (fsr, one-bit mask in `mask`) an input or an output through its
// direction register, bank 1 via fsr bit 7, on 18-series parts 12h above the port, or on 12-bit
// cores the shadow via fsr bit 4 and a reload of every port's direction register from its shadow. `label`
// goes on the first line.
void WritePinDirection(CompilerState& s, const std::string& label, const char* mask, bool input);

// The register or the port name's address as an emitter operand (18-series: the latch).
std::string PinRegister(const CompilerState& s, const MaskedPin& pin);

}  // namespace ky::compiler
