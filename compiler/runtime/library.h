// The runtime block: every requested routine written once, in the fixed order of groups A to E,
// with the jump stubs of 12-bit-core devices; each routine adds the words of its text as written.
// A routine's facts (entry label, stub, needs, text) are its record in the owning family
// (core/family.h); this file keeps only the order.
#pragma once
#include "compiler/core/family.h"
#include "compiler/core/state.h"
#include "compiler/runtime/requests.h"

namespace ky::compiler {

// Returns the record it replaces (tests put it back); nullptr removes the record.
const RoutineRecord* RegisterRoutineRecord(Routine id, const RoutineRecord* record);
const RoutineRecord* FindRoutine(Routine id);

// Asks for a routine and everything it needs, in either pass. A routine without a record stops
// the compilation with error 17: the program would call a label that is never written.
void RequestRoutine(CompilerState& s, Routine id);

// `call` to the routine's entry label, requesting it.
void CallRoutine(CompilerState& s, Routine id);

// The entry label of a routine that has a record ("" when none).
const char* RoutineEntry(Routine id);

// Called once by the program frame in pass 2, before the start-up code.
void WriteRuntimeLibrary(CompilerState& s);

// Writes a routine that the frame places itself (tables), counting its words; error 17 without
// a record.
void WriteRoutineAt(CompilerState& s, Routine id);

// The routine has a record and is written for this device class.
bool RoutineWrittenFor(const CompilerState& s, Routine id);

// The clrwdt/nop of the library's waiting loops: clrwdt only when the watchdog runs and
// $NOLIBCW was not given, so that a loop takes the same time either way.
const char* WaitLoopInstruction(const CompilerState& s);

}  // namespace ky::compiler
