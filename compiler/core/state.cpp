#include "compiler/core/state.h"

namespace ky::compiler {

namespace {
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

bool IsTwelveBitCore(const std::string& n) {
  for (const char* p : {"12C5", "12E5", "12F5", "16F5", "16C50", "10F20"})
    if (startsWith(n, p)) return true;
  return startsWith(n, "16C5") && n.size() == 5;
}

bool IsEighteenSeries(const std::string& n) { return startsWith(n, "18"); }

bool IsTwelveBitCore(const CompilerState& s) { return IsTwelveBitCore(s.DeviceName); }
bool IsEighteenSeries(const CompilerState& s) { return IsEighteenSeries(s.DeviceName); }

void ReadDeviceDefinitions(CompilerState& s) { s.Device = InterimDevice{}; }

std::string Message(const CompilerState& s, int number) {
  if (number >= 1 && number <= static_cast<int>(s.MessageTable.size()))
    return s.MessageTable[number - 1];
  return std::to_string(number);
}

void ResetCompilerState(CompilerState& s) {
  s.Symbols.clear();
  s.FirstUserSymbol = 0;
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
  s.ObjListWritten = false;
  s.ObjMode = false;
  s.OldVar = false;
  s.NoCalibration = false;
  s.I2C4x = false;
  s.ForCount = 0;
  s.NextCount = 0;
  s.ProgramWords = 0;
  s.FrameWritten = false;
  s.FrameBusy = false;
}

void ResetBeforePass2(CompilerState& s) {
  s.ProgramWords = 0;
  s.TotalLineCount = 0;
  s.MainLineNumber = 0;
  s.IncludeLevel = 0;
  s.ReadingInclude = false;
  s.IncludeLineNumber[0] = 0;
  // FOR and NEXT are counted again so that the end-of-pass check sees one pass only
  s.ForCount = 0;
  s.NextCount = 0;
}

void ResetLineState(CompilerState& s) {
  s.PendingWarning = 0;
  s.TokenCount = 0;
  s.CurrentBank18 = -1;
  s.CodeOnLine = false;
  s.Width16 = false;
  s.Width32 = false;
  s.SingleStepArmed = false;
}

}  // namespace ky::compiler
