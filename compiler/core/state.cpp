/*
 * Keeps the reset routines and small queries of the single CompilerState record.
 * ResetCompilerState clears tables, requests and switches before pass 1. ResetBeforePass2 restarts
 * only the read position and the counters, so pass 2 reads the same source against what pass 1
 * collected. ResetLineState clears the per-statement flags. Both pass resets call
 * ResetFlowCounters, so label numbers come out the same in both passes.
 */
#include "compiler/core/state.h"

namespace ky::compiler {

// Worked out from the device name on every call, so a later device selection changes the answer.
bool IsTwelveBitCore(const CompilerState& s) { return IsBaselineDevice(s.Device.DeviceName); }
bool IsEighteenSeries(const CompilerState& s) { return Is18SeriesDevice(s.Device.DeviceName); }

void ReadDeviceDefinitions(CompilerState& s) {
  // Fills s.Device itself, reading through s.Storage rather than the disk directly.
  ReadDeviceFile(s.ProgramDir, s.Device.DeviceName, s.Device, *s.Storage);
}

std::string Message(const CompilerState& s, int number) {
  // Message numbers start at 1: number 5 reads MessageTable[4]. Zero, a negative number or one
  // past the table's end comes back as its decimal text, such as "101".
  if (number >= 1 && number <= static_cast<int>(s.MessageTable.size())) return s.MessageTable[number - 1];
  return std::to_string(number);
}

void ResetFlowCounters(CompilerState& s) {
  s.ForStack.clear();
  s.ForLabelCount = s.IfLabelCount = s.IdcLabelCount = s.OnExitCount = s.EndLabelCount = 0;
}

void ResetCompilerState(CompilerState& s) {
  ResetDeviceRecord(s.Device);
  ResetDeviceConfig(s.Config);
  s.Symbols.clear();
  s.FirstUserSymbol = 0;
  // LoadDeviceSymbols records the count only while this is negative, so -1 lets the next load set
  // it again.
  s.SymbolsBeforeDevice = -1;
  s.SymbolsDevice.clear();
  s.LabelTable.clear();
  s.DataItemCount = 0;
  s.TokenCount = 0;
  s.IncludeLevel = 0;
  s.ReadingInclude = false;
  s.CondLevel = 0;
  s.CondSkip.fill(false);
  s.InAsmBlock = false;
  s.InInterruptProc = false;
  s.InterruptsUsed = false;
  s.InterruptArith32 = false;
  s.StatementOrdinal = 0;
  s.Arith32Statements.clear();
  s.SaveAreaDefined = false;
  s.WatchdogOn = false;
  s.NoAutoClrwdt = false;
  s.DebugMode = false;
  s.TraceOn = false;
  s.CarryCheck = true;
  s.GosubCounting = false;
  s.NoLibClrwdt = false;
  s.OscconValue = 0x60;
  s.OscconWanted = false;
  s.VcfgValue = 0;
  s.VcfgSet = false;
  s.DbgLineOffset.clear();
  s.PllOn = false;
  s.NoDataLimit = false;
  s.InitVariables = false;
  s.ObjectLinesWritten = false;
  s.ObjectFileMode = false;
  s.OldVar = false;
  s.PlainCode = false;
  s.ErrorFlagRead = false;
  s.SleepUsed = false;
  s.InterruptControlSeen = false;
  s.FullFrameHead = false;
  s.LabelsWritten = 0;
  s.CalibrationValue = 128;
  s.Arith32Defined = false;
  s.StackDefined = false;
  s.StackArea.clear();
  s.SoftSerialIn = s.SoftSerialOut = false;
  s.AllocStarted = false;
  s.AllocBlock = s.AllocBase = s.AllocLimit = 0;
  s.AllocUsed = -1;
  s.I2C4x = false;
  s.ForCount = 0;
  s.ForEndSlots.clear();
  s.NextCount = 0;
  // Also empties ForStack, which is not cleared anywhere else in this function.
  ResetFlowCounters(s);
  s.GosubTargets.clear();
  s.GosubCallCount = 0;
  s.Runtime = RuntimeRequests{};
  s.Families.clear();
  s.ProgramWords = 0;
  s.FrameWritten = false;
  s.StartupWritten = false;
  s.DeferredLines.clear();
  s.FrameBusy = false;
}

void ResetBeforePass2(CompilerState& s) {
  s.ProgramWords = 0;
  s.TotalLineCount = 0;
  s.MainLineNumber = 0;
  s.IncludeLevel = 0;
  s.ReadingInclude = false;
  // Only entry 0 is cleared; the include entries keep their pass-1 values.
  s.IncludeLineNumber[0] = 0;
  // FOR and NEXT are counted again so that the end-of-pass check sees one pass only
  s.ForCount = 0;
  s.NextCount = 0;
  // Counted from zero again so pass 2 gives statements the same ordinals that Arith32Statements
  // holds from pass 1.
  s.StatementOrdinal = 0;
  ++s.LabelsWritten;  // nothing kept from pass 1 matches a place of pass 2
  ResetFlowCounters(s);
}

void ResetLineState(CompilerState& s) {
  s.PendingWarning = 0;
  s.TokenCount = 0;
  s.CurrentBank18 = -1;
  s.CodeOnLine = false;
  s.Width16 = false;
  s.Width32 = false;
  s.ExprStoredDirect = false;
  s.IrpSet = false;
  s.FsrBankBits = 0;
  s.SpanningIndex.clear();
  s.SpanningFsr = false;
  s.ArrayUsed = false;
  s.SingleStepArmed = false;
  s.IfGotoTarget.clear();
}

}  // namespace ky::compiler
