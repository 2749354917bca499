/*
 * Keeps a registry of runtime routine records indexed by Routine. Generators request routines
 * (together with every routine each one needs) and emit calls to them, and the requested routines
 * are then written into the program in a fixed order. RequestRoutine marks routines in s.Runtime.
 * WriteRuntimeLibrary runs once: it calls each requested record's prepare hook, then writes the
 * clock and interrupt entry, group A, the error-flag routines, the jump stubs and GOSUB stub
 * table, and groups B to E, moving the stubs ahead of group A on the 12-bit core. Each routine's
 * word count is reconciled with the lines it produced.
 */
#include "compiler/runtime/library.h"

#include <array>

#include "compiler/core/emit.h"
#include "compiler/core/frame.h"
#include "compiler/core/messages.h"
#include "compiler/core/target.h"

namespace ky::compiler {

namespace {

// The writing order of the runtime block. Group A follows $$CLK and the interrupt entry and comes
// before $$CERR ...
// clang-format off
constexpr Routine kGroupA[] = {
    Routine::And,   Routine::Or,    Routine::Xor,    Routine::SaveTris, Routine::BitMask, Routine::Add16,
    Routine::Sub16, Routine::Mult16, Routine::Div16, Routine::Setup,    Routine::Add32,   Routine::Sub32,
    Routine::Mult32, Routine::Div32, Routine::And32, Routine::Or32,     Routine::Xor32,
};
// clang-format on
// ... and B to E follow the jump stubs and the GOSUB stub table.
// clang-format off
constexpr Routine kGroupsBToE[] = {
    // B
    Routine::BaudRate, Routine::UartSend, Routine::UartReceive, Routine::SerialIn, Routine::Parity,
    Routine::SerialOut, Routine::BitDelay, Routine::Pocnt, Routine::LowFreq, Routine::Dtmf, Routine::Wait,
    Routine::EepromProgram, Routine::SerialEeprom, Routine::Inkey,
    // C
    Routine::PcKeyIn, Routine::PcKeyOut, Routine::Measure, Routine::FreqMeasure, Routine::AdInput,
    // D
    Routine::Random, Routine::Pwm, Routine::Sound,
    // E
    Routine::RcTime, Routine::Lcd, Routine::LcdUserChars, Routine::LcdPosition, Routine::LcdHex,
    Routine::LcdDecimal, Routine::I2cMaster, Routine::I2cSlave, Routine::Bcd1, Routine::Bcd2, Routine::Bcd3,
    Routine::Lcd32,
    Routine::Button,
};
// clang-format on
// The order of the jump stubs (the records hold the labels).
constexpr Routine kStubOrder[] = {
    Routine::UartSend,  Routine::UartReceive,  Routine::SerialIn,    Routine::SerialOut,  Routine::Pocnt,
    Routine::Dtmf,      Routine::Inkey,        Routine::LowFreq,     Routine::Wait,       Routine::Random,
    Routine::Measure,   Routine::FreqMeasure,  Routine::RcTime,      Routine::Pwm,        Routine::Sound,
    Routine::Lcd,       Routine::LcdUserChars, Routine::LcdPosition, Routine::LcdDecimal, Routine::LcdHex,
    Routine::I2cMaster, Routine::Button,       Routine::I2cSlave,    Routine::Bcd1,       Routine::Bcd2,
    Routine::Bcd3,
};

// A function-local static is built on first use, so it exists whenever RegisterRoutineRecord is
// first called; unregistered slots stay null.
std::array<const RoutineRecord*, static_cast<size_t>(Routine::Count)>& records() {
  static std::array<const RoutineRecord*, static_cast<size_t>(Routine::Count)> table{};
  return table;
}

// The 12-bit core is told apart by needsStubs(): NotTwelveBit routines are left out there, and
// TwelveBitOnly routines are left out everywhere else.
bool coreGetsIt(const CompilerState& s, Cores cores) {
  switch (cores) {
    case Cores::All: return true;
    case Cores::NotTwelveBit: return !TargetOf(s).needsStubs();
    case Cores::TwelveBitOnly: return TargetOf(s).needsStubs();
  }
  return true;
}

// A routine's words are those of its text as the assembler places it; where its writer counted
// more itself (the page selections the pager will add), that count stands.
void writeRoutine(CompilerState& s, Routine id) {
  const RoutineRecord* r = FindRoutine(id);
  if (!r) return void(s.ErrorCode = msg::SyntaxError);
  const size_t from = s.Out.lines().size();
  const int counted = s.ProgramWords;
  r->write(s);
  // Example: a routine whose lines take 10 words but whose writer added only 8 gets 2 more; if the
  // writer added 12 for page selections, nothing is taken back.
  if (int more = WordsOfLinesFrom(s, from) - (s.ProgramWords - counted); more > 0) AddProgramWords(s, more);
}

void writeRows(CompilerState& s, std::span<const Routine> order) {
  for (Routine id : order) {
    // Unrequested routines are skipped. A requested routine without a record sets SyntaxError, and
    // one meant for other cores is silently left out.
    if (!s.Runtime.has(id)) continue;
    const RoutineRecord* r = FindRoutine(id);
    if (!r) s.ErrorCode = msg::SyntaxError;
    else if (coreGetsIt(s, r->cores)) writeRoutine(s, id);
  }
}

void writeClockAndInterruptEntry(CompilerState& s) {
  if (FrameTrimmed(s) && !InterruptVectorNeeded(s)) return;  // nothing can arrive at $$CLK
  const Target& target = TargetOf(s);
  if (s.Runtime.has(Routine::Clock) && target.hasInterrupts()) {
    WriteLabelledLine(s, "$$CLK_U", "goto", "$$CLK");
    writeRoutine(s, Routine::Clock);
  } else {
    // Without a clock routine the label $$CLK is still written, on a one-word nop.
    WriteLabelledLine(s, "$$CLK", "nop", "");
    AddProgramWords(s, 1);
  }
  if (s.Runtime.has(Routine::Interrupt) && target.hasInterrupts()) {
    writeRoutine(s, Routine::Interrupt);
  } else {
    // Without an interrupt routine the entry is a single word built from the target's
    // interruptReturnMnemonic and returnOperand.
    WriteSrcLine(s, InstructionLine(target.interruptReturnMnemonic(), target.returnOperand()));
    AddProgramWords(s, 1);
  }
}

void writeErrorFlagRoutines(CompilerState& s) {
  if (FrameTrimmed(s) && !s.Runtime.ErrorEntryCalled) return;
  // $$CERR loads 80h and jumps into $$XERR, which ORs W into ERR_ and returns with retlw 0; a
  // caller entering $$XERR directly ORs its own W. Four words in all.
  WriteLabelledLine(s, "$$CERR", "movlw", "80h");
  WriteSrcLine(s, InstructionLine("goto", "$$XERR"));
  WriteLabelledLine(s, "$$XERR", "iorwf", "ERR_");
  WriteSrcLine(s, InstructionLine("retlw", "0"));
  AddProgramWords(s, 4);
}

void writeJumpStubs(CompilerState& s) {
  for (Routine id : kStubOrder) {
    const RoutineRecord* r = FindRoutine(id);
    // A requested routine gets its stubs where its record has them on every core or the target
    // needs stubs; each stub is one goto word.
    if (!s.Runtime.has(id) || !r || !(r->stubsOnEveryCore || TargetOf(s).needsStubs())) continue;
    for (const JumpStub& stub : r->stubs) WriteLabelledLine(s, stub.entry, "goto", stub.body);
    AddProgramWords(s, static_cast<int>(r->stubs.size()));
  }
}

void writeGosubStubs(CompilerState& s) {
  // The GOSUB stub table is written on a stub-needing core, or when ROM spans more than one page.
  bool paged = TargetOf(s).needsStubs() || s.Device.RomSize > s.Device.PageSize;
  if (paged && s.Runtime.has(Routine::GosubStubs)) writeRoutine(s, Routine::GosubStubs);
}

}  // namespace

const RoutineRecord* RegisterRoutineRecord(Routine id, const RoutineRecord* record) {
  const RoutineRecord* previous = records()[static_cast<size_t>(id)];
  records()[static_cast<size_t>(id)] = record;
  return previous;
}

const RoutineRecord* FindRoutine(Routine id) { return records()[static_cast<size_t>(id)]; }

void RequestRoutine(CompilerState& s, Routine id) {
  // Marking before recursing stops repeats and ends mutual needs, because a routine that is
  // already marked returns at once.
  if (s.Runtime.has(id)) return;
  const RoutineRecord* r = FindRoutine(id);
  if (!r) {
    s.ErrorCode = msg::SyntaxError;
    return;
  }
  s.Runtime.request(id);
  for (Routine need : r->needs) RequestRoutine(s, need);
}

const char* RoutineEntry(Routine id) {
  const RoutineRecord* r = FindRoutine(id);
  return r ? r->entry : "";
}

void CallRoutine(CompilerState& s, Routine id) {
  RequestRoutine(s, id);
  // No call is written while s.ErrorCode is set, whether the request set it or an earlier step
  // did.
  if (s.ErrorCode) return;
  EmitPlain(s, "call", RoutineEntry(id));
}

void WriteRoutineAt(CompilerState& s, Routine id) { writeRoutine(s, id); }

bool RoutineWrittenFor(const CompilerState& s, Routine id) {
  const RoutineRecord* r = FindRoutine(id);
  // Tells whether the routine would be written on this core; it does not check that the routine
  // was requested.
  return r && coreGetsIt(s, r->cores);
}

const char* WaitLoopInstruction(const CompilerState& s) {
  // clrwdt keeps the watchdog from resetting the device inside library wait loops; NoLibClrwdt
  // asks for nop instead.
  return s.WatchdogOn && !s.NoLibClrwdt ? "clrwdt" : "nop";
}

void WriteRuntimeLibrary(CompilerState& s) {
  // LibraryWritten makes any later call do nothing, so the block is written once.
  if (s.Runtime.LibraryWritten) return;
  s.Runtime.LibraryWritten = true;
  // Each requested routine's prepare hook runs, in Routine order, before any line of the block is
  // written.
  for (size_t k = 0; k < static_cast<size_t>(Routine::Count); ++k) {
    const RoutineRecord* r = records()[k];
    if (r && r->prepare && s.Runtime.has(r->id)) r->prepare(s);
  }
  WriteSrcLine(s, ";******* runtime subroutines *******");
  writeClockAndInterruptEntry(s);
  // A 12-bit call reaches only the first 256 words of a page: the one-word stubs every call
  // goes through stand before the long arithmetic routines, so that those cannot push them out.
  if (IsTwelveBitCore(s)) {
    writeJumpStubs(s);
    writeGosubStubs(s);
  }
  writeRows(s, kGroupA);
  writeErrorFlagRoutines(s);
  // On the other cores the stubs come after group A and the error-flag routines.
  if (!IsTwelveBitCore(s)) {
    writeJumpStubs(s);
    writeGosubStubs(s);
  }
  writeRows(s, kGroupsBToE);
}

}  // namespace ky::compiler
