#include "compiler/runtime/library.h"

#include <array>

#include "compiler/core/emit.h"

namespace ky::compiler {

namespace {

enum class Cores { All, NotTwelveBit, TwelveBitOnly };

// One row of the catalogue, in writing order: the routine, its program words on 12-bit-core and
// other devices (the text as written when asked for alone; a test counts them), and the device
// classes that get it.
struct CatalogueRow {
  Routine routine;
  int wordsTwelveBit;
  int wordsOther;
  Cores cores = Cores::All;
};

// Groups A (after $$CLK, the interrupt entry and before $$CERR) ...
constexpr CatalogueRow kGroupA[] = {
    {Routine::And, 5, 5},          {Routine::Or, 5, 5},
    {Routine::Xor, 5, 5},          {Routine::SaveTris, 8, 8, Cores::TwelveBitOnly},
    {Routine::BitMask, 12, 12},    {Routine::Add16, 10, 10},
    {Routine::Sub16, 13, 13},      {Routine::Mult16, 28, 24},
    {Routine::Div16, 36, 35},      {Routine::Setup, 10, 10},
    {Routine::Add32, 18, 18},      {Routine::Sub32, 18, 18},
    {Routine::Mult32, 60, 60},     {Routine::Div32, 79, 79},
    {Routine::And32, 9, 9},        {Routine::Or32, 9, 9},
    {Routine::Xor32, 9, 9},
};
// ... and B to E, after the jump stubs and the GOSUB stub table.
constexpr CatalogueRow kGroupsBToE[] = {
    {Routine::BaudRate, 13, 13},   {Routine::UartSend, 11, 11},   {Routine::UartReceive, 9, 9},
    {Routine::SerialIn, 37, 37},   {Routine::Parity, 13, 13},     {Routine::SerialOut, 30, 30},
    {Routine::BitDelay, 45, 45},
    {Routine::Pocnt, 15, 15},      {Routine::LowFreq, 39, 39},    {Routine::Dtmf, 35, 35},
    {Routine::Wait, 17, 17},       {Routine::EepromProgram, 16, 16, Cores::NotTwelveBit},
    {Routine::SerialEeprom, 92, 92}, {Routine::Inkey, 38, 40},
    // C
    {Routine::PcKeyIn, 77, 77},    {Routine::PcKeyOut, 79, 79},   {Routine::Measure, 41, 39},
    {Routine::FreqMeasure, 22, 22}, {Routine::AdInput, 15, 15, Cores::NotTwelveBit},
    // D
    {Routine::Random, 13, 13},     {Routine::Pwm, 36, 29},        {Routine::Sound, 21, 21},
    // E
    {Routine::RcTime, 28, 23},     {Routine::Lcd, 34, 34},        {Routine::LcdUserChars, 0, 0},
    {Routine::LcdPosition, 13, 13}, {Routine::LcdHex, 22, 22},    {Routine::LcdDecimal, 0, 0},
    {Routine::I2cMaster, 110, 95}, {Routine::I2cSlave, 111, 111}, {Routine::Bcd1, 49, 49},
    {Routine::Bcd2, 17, 17},       {Routine::Bcd3, 62, 62},       {Routine::Lcd32, 46, 46},
};

// 12-bit-core devices call these through a stub at the entry label that jumps to the body.
struct Stub {
  Routine routine;
  const char* entry;
  const char* body;
};
constexpr Stub kTwelveBitStubs[] = {
    {Routine::SerialIn, "$$SERI", "$$SERI_"},   {Routine::SerialOut, "$$SERO", "$$SERO_"},
    {Routine::Pocnt, "$$POCNT", "$$POCNT_"},    {Routine::Dtmf, "$$DTMF", "$$DTMF_"},
    {Routine::Inkey, "$$INKEY", "$$INKEY_"},    {Routine::LowFreq, "$$LFR", "$$LFR_"},
    {Routine::Wait, "$$WAIT", "$$WAIT_"},       {Routine::Random, "$$RAND", "$$RAND_"},
    {Routine::Measure, "$$MESS", "$$MESS_"},    {Routine::FreqMeasure, "$$FMES", "$$FMES_"},
    {Routine::RcTime, "$$RCTIME", "$$RCTIM_"},  {Routine::Pwm, "$$PWM", "$$PWM_"},
    {Routine::Sound, "$$SND", "$$SND_"},
    {Routine::Lcd, "$$LCDCMD", "$$LCDCD_"},     {Routine::Lcd, "$$LCDCML", "$$LCDCL_"},
    {Routine::Lcd, "$$LCDDTA", "$$LCDDT_"},     {Routine::Lcd, "$_LCDINI", "$_LCDIN_"},
    {Routine::Lcd, "$$LCDD1", "$$LCDD1_"},
    {Routine::LcdUserChars, "$$LCDCGA", "$$LCDCG_"}, {Routine::LcdPosition, "$$LCDPOS", "$$LCDPO_"},
    {Routine::LcdDecimal, "$$LCDDEZ", "$$LCDDZ_"},   {Routine::LcdHex, "$$LCDHEX", "$$LCDHX_"},
    {Routine::I2cMaster, "$$I2CRX", "$$I2CRX_"}, {Routine::I2cMaster, "$$I2CTX", "$$I2CTX_"},
    {Routine::I2cMaster, "$$I2CST", "$$I2CST_"}, {Routine::I2cMaster, "$$I2CSP", "$$I2CSP_"},
};

std::array<RoutineWriter, static_cast<size_t>(Routine::Count)>& writers() {
  static std::array<RoutineWriter, static_cast<size_t>(Routine::Count)> table{};
  return table;
}


bool coreGetsIt(const CompilerState& s, Cores cores) {
  switch (cores) {
    case Cores::All: return true;
    case Cores::NotTwelveBit: return !IsTwelveBitCore(s);
    case Cores::TwelveBitOnly: return IsTwelveBitCore(s);
  }
  return true;
}

// A routine that was asked for but whose text no family supplies: the program would call a
// label that does not exist, so the compilation stops here.
void writeRoutine(CompilerState& s, Routine routine, int words) {
  AddProgramWords(s, words);
  if (RoutineWriter w = FindRoutineWriter(routine)) w(s);
  else s.ErrorCode = 17;
}

void writeRows(CompilerState& s, const CatalogueRow* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const CatalogueRow& row = rows[i];
    if (s.Runtime.has(row.routine) && coreGetsIt(s, row.cores))
      writeRoutine(s, row.routine, IsTwelveBitCore(s) ? row.wordsTwelveBit : row.wordsOther);
  }
}

void writeClockAndInterruptEntry(CompilerState& s) {
  if (s.Runtime.has(Routine::Clock) && !IsTwelveBitCore(s)) {
    WriteLabelledLine(s, "$$CLK_U", "goto", "$$CLK");
    writeRoutine(s, Routine::Clock, 1);
  } else {
    WriteLabelledLine(s, "$$CLK", "nop", "");
    AddProgramWords(s, 1);
  }
  if (s.Runtime.has(Routine::Interrupt) && !IsTwelveBitCore(s)) {
    writeRoutine(s, Routine::Interrupt, s.StackDefined ? 24 : 0);
  } else {
    WriteSrcLine(s, InstructionLine(IsTwelveBitCore(s) ? "retlw" : "retfie", IsTwelveBitCore(s) ? "0" : ""));
    AddProgramWords(s, 1);
  }
}

void writeErrorFlagRoutines(CompilerState& s) {
  WriteLabelledLine(s, "$$CERR", "movlw", "80h");
  WriteSrcLine(s, InstructionLine("goto", "$$XERR"));
  WriteLabelledLine(s, "$$XERR", "iorwf", "ERR_");
  WriteSrcLine(s, InstructionLine("retlw", "0"));
}

void writeJumpStubs(CompilerState& s) {
  if (s.Runtime.has(Routine::UartSend)) WriteLabelledLine(s, "$$TXD", "goto", "$$TXD_");
  if (s.Runtime.has(Routine::UartReceive)) WriteLabelledLine(s, "$$RXD", "goto", "$$RXD_");
  if (!IsTwelveBitCore(s)) return;
  bool lcdCounted = false;
  for (const Stub& stub : kTwelveBitStubs) {
    if (!s.Runtime.has(stub.routine)) continue;
    WriteLabelledLine(s, stub.entry, "goto", stub.body);
    if (stub.routine != Routine::Lcd) AddProgramWords(s, 1);
    else if (!lcdCounted) AddProgramWords(s, 5), lcdCounted = true;
  }
}

void writeGosubStubs(CompilerState& s) {
  bool paged = IsTwelveBitCore(s) || s.Device.RomSize > s.Device.PageSize;
  if (paged && s.Runtime.has(Routine::GosubStubs)) writeRoutine(s, Routine::GosubStubs, 0);
}

// The shared bit delay serves software serial input, output and PWM alike.
void requestSharedDelay(CompilerState& s) {
  if (s.Runtime.has(Routine::SerialIn) || s.Runtime.has(Routine::SerialOut) || s.Runtime.has(Routine::Pwm))
    s.Runtime.request(Routine::BitDelay);
}

}  // namespace

RoutineWriter RegisterRoutineWriter(Routine routine, RoutineWriter writer) {
  RoutineWriter previous = writers()[static_cast<size_t>(routine)];
  writers()[static_cast<size_t>(routine)] = writer;
  return previous;
}

RoutineWriter FindRoutineWriter(Routine routine) { return writers()[static_cast<size_t>(routine)]; }

int RoutineWords(const CompilerState& s, Routine routine) {
  auto words = [&](const CatalogueRow& row) {
    if (!coreGetsIt(s, row.cores)) return 0;  // never written for this core
    return IsTwelveBitCore(s) ? row.wordsTwelveBit : row.wordsOther;
  };
  for (const CatalogueRow& row : kGroupA)
    if (row.routine == routine) return words(row);
  for (const CatalogueRow& row : kGroupsBToE)
    if (row.routine == routine) return words(row);
  return 0;
}

const char* WaitLoopInstruction(const CompilerState& s) {
  return s.WatchdogOn && !s.NoLibClrwdt ? "clrwdt" : "nop";
}

void WriteRuntimeLibrary(CompilerState& s) {
  if (s.Runtime.LibraryWritten) return;
  s.Runtime.LibraryWritten = true;
  requestSharedDelay(s);
  WriteSrcLine(s, ";******* runtime subroutines *******");
  writeClockAndInterruptEntry(s);
  writeRows(s, kGroupA, std::size(kGroupA));
  writeErrorFlagRoutines(s);
  writeJumpStubs(s);
  writeGosubStubs(s);
  writeRows(s, kGroupsBToE, std::size(kGroupsBToE));
}

}  // namespace ky::compiler
