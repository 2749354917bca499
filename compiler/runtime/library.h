// The runtime block: every requested routine written once, in the fixed order of groups A to E,
// with the jump stubs of 12-bit-core devices and the program-word estimate for each routine.
#pragma once
#include "compiler/core/state.h"
#include "compiler/runtime/requests.h"

namespace ky::compiler {

// Writes a routine's text through WriteSrcLine (words are counted by the library writer).
using RoutineWriter = void (*)(CompilerState& s);

// A family registers the text of each routine it owns (compiler/runtime/<family>.cpp).
RoutineWriter RegisterRoutineWriter(Routine routine, RoutineWriter writer);

RoutineWriter FindRoutineWriter(Routine routine);

// Called once by the program frame in pass 2, before the start-up code.
void WriteRuntimeLibrary(CompilerState& s);

// Program words a routine adds for this device class (catalogue data).
int RoutineWords(const CompilerState& s, Routine routine);

// The clrwdt/nop of the library's waiting loops: clrwdt only when the watchdog runs and
// $NOLIBCW was not given, so that a loop takes the same time either way.
const char* WaitLoopInstruction(const CompilerState& s);

}  // namespace ky::compiler
