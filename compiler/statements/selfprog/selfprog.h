// The serial loader ($SELFPRG, SELFPROG) and the single-step support ($DEBUG) that talks to the
// host through it: what the directives set and what the loader text needs.
#pragma once
#include "compiler/core/family.h"
#include "compiler/statements/serial/serial.h"

namespace ky::compiler {

// Kept through both passes: the frame of pass 2 needs to know whether pass 1 met SELFPROG.
struct SelfProgState {
  bool selfProgramming = false;  // $SELFPRG
  bool configured = false;       // a loader pin and mode ($SELFPRG or $DEBUG with operands)
  int mode = 0;
  int port = 6, bit = 0;      // port register address 5..9 (18-series F80h..F88h)
  BitCounts counts;           // one bit at 9600 baud
  bool selfprogSeen = false;  // SELFPROG anywhere (pass 1)
  int returnPointPass = 0;    // the pass that wrote $$SPRET_
};

// Instruction cycles of one bit of the loader's send and receive loops besides the delay passes.
inline constexpr int kLoaderBitOverhead = 18;
inline constexpr long kLoaderBaud = 9600;

// Devices whose program memory the loader reads and writes (the EEADR..EECON2 layout at 10Ch).
bool LoaderReachesFlash(const CompilerState& s);
// Devices whose data EEPROM the single step reads at a stop.
bool HasDataEeprom(const CompilerState& s);

// The loader, with or without the single-step routines, and those alone; each counts its words.
void WriteLoader(CompilerState& s, bool withSingleStep);
void WriteSingleStep(CompilerState& s);
// The single-step start at the end of the start-up code.
void WriteSingleStepStart(CompilerState& s);

// The teaching board's step entry $$_S_S_I: at this fixed address, a jump to the step routine.
inline constexpr int kStepEntryAddress = 254;
int StepEntryWords(const CompilerState& s);
void WriteStepEntry(CompilerState& s);

}  // namespace ky::compiler
