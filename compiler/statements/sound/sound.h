// Sound, tones and PWM: what the generators of this folder share with the routine texts.
#pragma once
#include <array>
#include <string>

#include <initializer_list>

#include "compiler/core/state.h"
#include "compiler/runtime/requests.h"
#include "compiler/statements/pulses/pin_access.h"

namespace ky::compiler {

// The loop of $$DTMF: one pass is 15 cycles plus `pad` (0..8, chosen per crystal so that the
// eight tones come out nearest to their frequencies); every `prescale` passes take 4 cycles more
// and count one unit of the tone time. counts[i]: passes per half period, rows then columns.
struct DtmfTiming {
  int pad = 0;
  int prescale = 1;
  std::array<int, 8> counts{};
  double passCycles = 15;  // the mean pass, prescale step included
  double worstErrorPercent = 0;
  bool valid = false;
};
DtmfTiming ComputeDtmfTiming(double xtalMHz);

// The nominal DTMF frequencies in table order: 697, 770, 852, 941, 1209, 1336, 1477, 1633 Hz.
extern const std::array<int, 8> kDtmfHertz;

// Inner count of a $$WAIT pass for 1/2^doublings ms, with the doublings needed to keep it a byte.
struct WaitSplit {
  int inner = 1, doublings = 0;
};
WaitSplit MillisecondWait(double xtalMHz);

void GenDtmfout(CompilerState& s, const std::string& operands);
void WriteDtmf(CompilerState& s);
void WriteDtmfTables(CompilerState& s);

// SOUND and LOFREQ: pin, bit, frequency (Hz), duration (ms); the last two numeric constants
// (error 35), too few operands error 14.
struct ToneOperands {
  MaskedPin pin;
  long hertz = 0, ms = 0;
};
bool ReadToneOperands(CompilerState& s, const std::string& operands, ToneOperands& tone);

// Pin mask into ARG5, the counts, the periods of the duration into the ERG pair (error 18 above
// 65535), fsr, and the call.
struct CountLoad {
  const char* reg;
  long value;
};
void EmitToneCall(CompilerState& s, const ToneOperands& tone, std::initializer_list<CountLoad> counts,
                  double periodCycles, Routine routine);

void GenLofreq(CompilerState& s, const std::string& operands);
void WriteLofreq(CompilerState& s);

void GenPwm(CompilerState& s, const std::string& operands);
void WritePwm(CompilerState& s);

}  // namespace ky::compiler
