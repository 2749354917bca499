// The fixed frame around the user's code: the head written before the first instruction or label
// of pass 2 (device line, equates, cold start, interrupt entry, runtime block, start-up code), and
// the end of the program after pass 2.
#pragma once
#include <string>

#include "compiler/core/state.h"

namespace ky::compiler {

void EnsureFrame(CompilerState& s);

// Places of the frame that statement families fill, in the frame's order: the interrupt entry
// (after the cold start), the DTMF and keypad tables (before the runtime block), the hardware UART
// set-up (after the DATA pointer), the single-step start lines (after the variable clearing; debug
// mode only), the lines after the program's end and the serial-EEPROM lines (before the DATA
// pointer). A hook writes through WriteSrcLine or the
// emitters; a place without a writer stays empty. One family owns each place.
// ColdStart stands between $_COLDX and $_COLDY (the loader of the self-programming modes that
// live there); AfterProgramEnd follows ProgramEnd (the loader of the other modes).
enum class FrameHook {
  InterruptEntry,
  DtmfTable,
  KeyTable,
  UartSetup,
  DebugStart,
  ProgramEnd,
  EepromPins,
  ColdStart,
  AfterProgramEnd,
  Count
};
using FrameHookWriter = void (*)(CompilerState& s);

// Returns the writer it replaces, so that a caller can put it back.
FrameHookWriter RegisterFrameHook(FrameHook hook, FrameHookWriter writer);
void WriteProgramEnd(CompilerState& s);
// The frame holds only what the program uses; $PLAINCODE, $OLDVAR, debug mode and a loader in the
// cold start keep all of it.
bool FrameTrimmed(const CompilerState& s);
// Interrupts may run: the interrupt entry, $$CLK and its return stay (never on 12-bit cores).
bool InterruptVectorNeeded(const CompilerState& s);

// Queues a line for the frame (pass 1); more than 150 is error 14.
void DeferLine(CompilerState& s, const DeferredLine& line);

// The value a user symbol gets in the equates: "B1~32" -> "160", "B0~6,3" -> "6,3".
std::string EquateValue(CompilerState& s, const std::string& replacement);

}  // namespace ky::compiler
