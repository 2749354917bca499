// The timing formulas of the compiler's statements, as plain functions of the crystal: the
// compiler loads the counts they give and DuraDidi shows them, so the two cannot disagree.
#pragma once
#include <optional>

namespace ky::timing {

// Instruction cycles per second for each MHz of crystal (four clocks a cycle).
inline constexpr double kCyclesPerMHz = 250000.0;

// WAIT (milliseconds) and DELAY (tenths of a millisecond) run ERG passes of $$WAIT, each
// 6 * inner + 12 cycles; a crystal too fast for a byte-sized inner count doubles the passes
// instead (the statement shifts its count left `doublings` times).
struct WaitCounts {
  long inner = 1;  // unclamped: 0 or above 255 means the crystal is out of range
  int doublings = 0;
};
WaitCounts waitCounts(double xtalMHz, bool eighteenSeries, bool tenths);
inline int waitPassCycles(long inner) { return static_cast<int>(6 * inner + 12); }
// The real length of one WAIT or DELAY unit in microseconds with these counts.
double waitUnitMicroseconds(double xtalMHz, const WaitCounts& c);

// CLOCK/CLOCK0 on Timer0: reloaded with 256 - reload, every `perTick` interrupts the variable
// counts one (seconds without a period, else periods of `periodMs`).
struct Timer0Clock {
  int prescale = 256;     // 1:prescale
  int prescaleField = 7;  // OPTION's PS bits
  long reload = 0;
  long perTick = 0;
  int ratePerSecond = 0;  // 100 or 128 when counting seconds, 0 with a period
  double errorPercent = 0;
};
std::optional<Timer0Clock> timer0Clock(double xtalMHz, long periodMs);

// CLOCK1 on Timer1 (prescaler 1:4): 10 ms interrupts from the reload, `perTick` of them a count.
struct Timer1Clock {
  long reload = 0;  // written to TMR1H:TMR1L
  long perTick = 0;
  double counts = 0;  // timer counts per 10 ms (a fraction means a rounding error)
  double errorPercent = 0;
};
// clk1Hz: the Timer1 oscillator of CLK1XTAL, 0 for the instruction clock.
std::optional<Timer1Clock> timer1Clock(double xtalMHz, double clk1Hz, long periodMs);

// The hardware UART's divisor: SPBRG with BRGH clear (x64) unless that gets too coarse.
struct UartDivisor {
  int spbrg = 0;
  bool brgh = false;
  double realBaud = 0;
  double errorPercent = 0;
};
std::optional<UartDivisor> uartDivisor(double xtalMHz, long baud);

// The software serial routines: one bit is outer * (4 * inner + passCycles) + overhead cycles.
enum class SoftSerialFit { Ok, Coarse, OutOfRange };
struct SoftBitCounts {
  int inner = 0;
  int outer = 1;
  SoftSerialFit fit = SoftSerialFit::Ok;
};
// Bit overhead of the sending and the receiving loop on 14-bit cores (12-bit cores add their
// continuation dispatch; 18-series parts one cycle for the call).
inline constexpr int kSendBitOverhead = 19;
inline constexpr int kReceiveBitOverhead = 16;
SoftBitCounts softBitCounts(double xtalMHz, long baud, int overheadCycles, int passCycles = 5);
double softBitMicroseconds(double xtalMHz, const SoftBitCounts& c, int overheadCycles, int passCycles = 5);

// PULSOUT: units of 10 us, made of $$WAIT passes with an inner count near 16.9 us.
inline constexpr double kPulsoutUnitUs = 10.0;
int pulsoutInnerCount(double xtalMHz);
long pulsoutPasses(double xtalMHz, long units);
double pulsoutMicroseconds(double xtalMHz, long units);

// SOUND: one period of $$SND is 2 * outer * (3 * inner + 4) + 29 cycles plus the trim bits.
struct SoundCounts {
  int inner = 0, outer = 0, trim = 0;
  double periodCycles = 0;
};
std::optional<SoundCounts> soundCounts(double xtalMHz, double hertz);
// How many periods of `periodCycles` a tone of `ms` milliseconds lasts.
long tonePeriods(double xtalMHz, long ms, double periodCycles);

}  // namespace ky::timing
