// Sound, tones and PWM: SOUND with its routine here, LOFREQ (lofreq.cpp), DTMFOUT (dtmf.cpp) and
// PWM (pwm.cpp), and the family's routine records.
#include <cmath>
#include <optional>

#include "common/timing.h"

#include "compiler/core/emit.h"
#include "compiler/core/family.h"
#include "compiler/core/messages.h"
#include "compiler/core/target.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/expressions.h"
#include "compiler/statements/pulses/pin_access.h"
#include "compiler/statements/sound/sound.h"

namespace ky::compiler {

namespace {

// The tables stand in the frame, before the runtime block that reads them.
void writeDtmfTable(CompilerState& s) {
  if (s.Runtime.has(Routine::Dtmf)) WriteRoutineAt(s, Routine::DtmfTable);
}

// --- SOUND and LOFREQ -------------------------------------------------------------------------

}  // namespace

bool ReadToneOperands(CompilerState& s, const std::string& operands, ToneOperands& tone) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return false;
  if (s.TokenCount < 4) return (s.ErrorCode = msg::WrongOperandCount), false;
  if (!ReadMaskedPin(s, 1, tone.pin)) return false;
  PinOperand frequency = ClassifyPinOperand(s.Tokens[3]);
  PinOperand duration = ClassifyPinOperand(s.Tokens[4]);
  if (frequency.kind != PinOperand::Number || duration.kind != PinOperand::Number)
    return (s.ErrorCode = msg::NameOrNumberExpected), false;
  tone.hertz = frequency.value;
  tone.ms = duration.value;
  return true;
}

void EmitToneCall(CompilerState& s, const ToneOperands& tone, std::initializer_list<CountLoad> counts,
                  double periodCycles, Routine routine) {
  long periods = timing::tonePeriods(s.Runtime.XtalMHz, tone.ms, periodCycles);
  if (periods > 0xFFFF) return void(s.ErrorCode = msg::TimingOutOfRange);
  LoadPinMask(s, tone.pin);
  EmitInstruction(s, "movwf", "ARG5");
  for (const CountLoad& c : counts) {
    EmitInstruction(s, "movlw", std::to_string(c.value));
    EmitInstruction(s, "movwf", c.reg);
  }
  EmitInstruction(s, "movlw", std::to_string(periods & 255));
  EmitInstruction(s, "movwf", "ERG");
  EmitInstruction(s, "movlw", std::to_string(periods >> 8));
  EmitInstruction(s, "movwf", "ERG+1");
  LoadPinAddress(s, tone.pin);
  CallRoutine(s, routine);
}

namespace {

// One period of $$SND (timing::soundCounts): 2m(3c + 4) + 29 cycles, plus one for each of the
// four trim bits of ARG4 (bits 0 and 1 lengthen the high half, 2 and 3 the low half).

void writeHalfPeriod(CompilerState& s, const std::string& outer, const std::string& inner, int trimBit) {
  WriteLabelledLine(s, "", "movf", "ARG3+1,w");
  WriteLabelledLine(s, "", "movwf", "ARG1+1");
  WriteLabelledLine(s, outer, "movf", "ARG3,w");
  WriteLabelledLine(s, "", "movwf", "ARG1");
  WriteLabelledLine(s, inner, "decfsz", "ARG1");
  WriteLabelledLine(s, "", "goto", inner);
  WriteLabelledLine(s, "", "decfsz", "ARG1+1");
  WriteLabelledLine(s, "", "goto", outer);
  for (int bit : {trimBit, trimBit + 1}) {
    std::string trim = "$$SNDT" + std::to_string(bit);
    WriteLabelledLine(s, "", "btfsc", "ARG4," + std::to_string(bit));
    WriteLabelledLine(s, "", "goto", trim);
    WriteLabelledLine(s, trim, "nop");
  }
}

// ERG periods on the pin (fsr, mask ARG5): inner count ARG3, outer ARG3+1, trim bits ARG4.
void writeSound(CompilerState& s) {
  WriteLabelledLine(s, TargetOf(s).stubEntry("$$SND"), "movf", "ERG,w");
  WriteLabelledLine(s, "", "iorwf", "ERG+1,w");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "", "retlw", "0");
  WriteLabelledLine(s, "", "movf", "ARG5,w");
  WriteLabelledLine(s, "", "iorwf", "indirect");
  WriteLabelledLine(s, "", "movf", "ERG,f");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "", "decf", "ERG+1");
  WriteLabelledLine(s, "", "decf", "ERG");
  writeHalfPeriod(s, "$$SND1", "$$SND2", 0);
  WriteLabelledLine(s, "", "movf", "ARG5,w");
  WriteLabelledLine(s, "", "xorlw", "255");
  WriteLabelledLine(s, "", "andwf", "indirect");
  writeHalfPeriod(s, "$$SND3", "$$SND4", 2);
  WriteLabelledLine(s, "", "goto", TargetOf(s).stubEntry("$$SND"));
}

// SOUND pin, bit, frequency (Hz), duration (ms). Worked example, SOUND RB,0,1000,100 at 4 MHz:
// m = 1, c = 161, one trim cycle: periods of exactly 1000 cycles, 100 of them.
void GenSound(CompilerState& s, const std::string& operands) {
  ToneOperands tone;
  if (!ReadToneOperands(s, operands, tone)) return;
  std::optional<timing::SoundCounts> counts =
      timing::soundCounts(s.Runtime.XtalMHz, static_cast<double>(tone.hertz));
  if (!counts) return void(s.ErrorCode = msg::TimingOutOfRange);
  EmitToneCall(s, tone, {{"ARG3", counts->inner}, {"ARG3+1", counts->outer}, {"ARG4", counts->trim}},
               counts->periodCycles, Routine::Sound);
}

constexpr JumpStub kSoundStub[] = {{"$$SND", "$$SND_"}};
constexpr JumpStub kDtmfStub[] = {{"$$DTMF", "$$DTMF_"}};
constexpr JumpStub kPwmStub[] = {{"$$PWM", "$$PWM_"}};
constexpr JumpStub kLofreqStub[] = {{"$$LFR", "$$LFR_"}};
constexpr Routine kDtmfNeeds[] = {Routine::Wait};
constexpr Routine kPwmNeeds[] = {Routine::BitDelay};
// clang-format off
constexpr RoutineRecord kRoutines[] = {
    {.id = Routine::Sound, .entry = "$$SND", .write = writeSound,
     .stubs = kSoundStub},
    {.id = Routine::Dtmf, .entry = "$$DTMF", .write = WriteDtmf,
     .needs = kDtmfNeeds, .stubs = kDtmfStub},
    {.id = Routine::DtmfTable, .entry = "$$DTMFTA", .write = WriteDtmfTables},
    {.id = Routine::LowFreq, .entry = "$$LFR", .write = WriteLofreq,
     .stubs = kLofreqStub},
    {.id = Routine::Pwm, .entry = "$$PWM", .write = WritePwm,
     .needs = kPwmNeeds, .stubs = kPwmStub},
};
// clang-format on
constexpr StatementEntry kStatements[] = {
    {"SOUND", GenSound}, {"DTMFOUT", GenDtmfout}, {"PWM", GenPwm}, {"LOFREQ", GenLofreq}};
constexpr FrameHookEntry kHooks[] = {{FrameHook::DtmfTable, writeDtmfTable}};

}  // namespace

namespace families {
extern const Family sound;
const Family sound{"sound", kStatements, kRoutines, kHooks};
}  // namespace families

}  // namespace ky::compiler
