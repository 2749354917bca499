// The data-EEPROM family's parts that its two files share: the serial-EEPROM lines of the parts
// whose data memory hangs on internal I2C lines, and their routine texts (serial.cpp).
#pragma once
#include <optional>
#include <string>

#include "compiler/core/state.h"
#include "compiler/runtime/requests.h"

namespace ky::compiler {

// Where the serial EEPROM's lines are: the port register, the data bit and the clock bit.
struct SerialEepromPins {
  const char* prefix;  // device names beginning so
  const char* port;
  int data, clock;
  bool portInBankOne;  // reached through FSR, so no routine switches banks
  bool inlineDelays;   // the delay loops stand at each place instead of shared entries
};

// The lines of the selected device, or nothing when its data memory is not a serial EEPROM.
std::optional<SerialEepromPins> SerialEepromLines(const CompilerState& s);

// $$IICW, $$IICR and their line and delay routines.
void WriteSerialEepromRoutines(CompilerState& s);
// The start-up lines that raise both lines (and on 16E62x parts the EEPROM's supply).
void WriteSerialEepromStartup(CompilerState& s);

}  // namespace ky::compiler
