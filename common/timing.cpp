#include "common/timing.h"

#include <algorithm>
#include <cmath>

namespace ky::timing {

namespace {

constexpr int kByteMax = 255;
// $$WAIT inner counts per MHz of crystal, before the quarter: one millisecond (WAIT), and ten
// tenths (DELAY, divided by ten afterwards; 160 leaves room for the statement's own cycles).
constexpr double kMillisecondPerMHz = 165;
constexpr double kTenthPerMHz = 160;

// Compile-time loop counts round to the nearest integer, ties to even (the default mode).
long roundEven(double x) { return std::lrint(x); }

double cycleMicroseconds(double xtalMHz) { return 4.0 / xtalMHz; }

}  // namespace

// Worked example, WAIT at 20 MHz: 825 -> 412 -> 206 (412.5 rounds to even), two doublings.
// 18-series parts then take the count whose pass of 6 * inner + 12 cycles comes nearest the unit
// divided by the doublings already made.
WaitCounts waitCounts(double xtalMHz, bool eighteenSeries, bool tenths) {
  WaitCounts c;
  double perMHz = tenths && !eighteenSeries ? kTenthPerMHz : kMillisecondPerMHz;
  c.inner = roundEven(xtalMHz / 4 * perMHz);
  while (c.inner >= 256) {
    c.inner = roundEven(c.inner / 2.0);
    ++c.doublings;
  }
  if (eighteenSeries) {
    double cycles = xtalMHz / 4 * (tenths ? 100 : 1000) / (1 << c.doublings);
    c.inner = std::lrint((cycles - 12) / 6);
  } else if (tenths) {
    c.inner /= 10;
  }
  return c;
}

double waitUnitMicroseconds(double xtalMHz, const WaitCounts& c) {
  long inner = std::clamp(c.inner, 1L, static_cast<long>(kByteMax));
  return waitPassCycles(inner) * static_cast<double>(1 << c.doublings) * cycleMicroseconds(xtalMHz);
}

// Without a period the variable counts seconds: 100 (or 128 for the slowest crystals)
// interrupts per second, the prescaler as large as the crystal needs.
static std::optional<Timer0Clock> secondsClock(double xtal) {
  Timer0Clock t;
  t.prescale = xtal >= 1.0 ? 256 : xtal < 0.1 ? 16 : 32;
  t.prescaleField = t.prescale == 256 ? 7 : t.prescale == 32 ? 4 : 3;
  t.ratePerSecond = t.prescale == 16 ? 128 : 100;
  double f = xtal * kCyclesPerMHz / t.prescale;
  t.reload = roundEven(f / t.ratePerSecond);
  t.perTick = t.ratePerSecond;
  // above about 25 MHz one interrupt would need more than 256 timer counts: two per count
  while (t.reload > 256 && t.perTick <= 128) {
    t.reload /= 2;
    t.perTick *= 2;
  }
  if (t.reload > 256 || t.reload < 1) return std::nullopt;
  t.errorPercent = (f / (t.reload * (t.perTick / t.ratePerSecond)) - t.ratePerSecond) / t.ratePerSecond * 100;
  return t;
}

static std::optional<Timer0Clock> periodClock(double xtal, long periodMs) {
  if (xtal < 2.0) return std::nullopt;
  Timer0Clock t;
  t.prescale = 32;
  t.prescaleField = 4;
  long cycles = roundEven(xtal * kCyclesPerMHz * periodMs / 1000);
  t.reload = roundEven(static_cast<double>(cycles) / t.prescale);
  t.perTick = 1;
  while (t.reload > 256) {
    t.reload /= 2;
    t.perTick *= 2;
  }
  if (t.perTick > 256 || t.reload < 1) return std::nullopt;
  double actualMs = static_cast<double>(t.reload) * t.prescale * t.perTick / (xtal * kCyclesPerMHz) * 1000;
  t.errorPercent = (actualMs - periodMs) / periodMs * 100;
  return t;
}

std::optional<Timer0Clock> timer0Clock(double xtalMHz, long periodMs) {
  return periodMs ? periodClock(xtalMHz, periodMs) : secondsClock(xtalMHz);
}

std::optional<Timer1Clock> timer1Clock(double xtalMHz, double clk1Hz, long periodMs) {
  Timer1Clock t;
  t.perTick = periodMs ? periodMs / 10 : 100;
  if (t.perTick < 1 || t.perTick > 200) return std::nullopt;
  t.counts = (clk1Hz > 0 ? clk1Hz : xtalMHz * kCyclesPerMHz) / 4 / 100;
  t.reload = roundEven(65536 - t.counts);
  if (t.reload < 0 || t.reload > 65535) return std::nullopt;
  t.errorPercent = (65536 - t.reload - t.counts) / t.counts * 100;
  return t;
}

std::optional<UartDivisor> uartDivisor(double xtalMHz, long baud) {
  if (baud <= 0) return std::nullopt;
  double fosc = xtalMHz * 1e6;
  UartDivisor u;
  long n = std::lrint(fosc / (baud * 64.0) - 1);
  if (n < 8) {
    n = std::lrint(fosc / (baud * 16.0) - 1);
    u.brgh = true;
  }
  if (n < 0 || n > kByteMax) return std::nullopt;
  u.spbrg = static_cast<int>(n);
  u.realBaud = fosc / ((u.brgh ? 16.0 : 64.0) * (n + 1));
  u.errorPercent = (u.realBaud - baud) / baud * 100;
  return u;
}

// The fewest outer passes that keep the inner count within a byte, the inner count rounded to
// the nearest. Worked example, 9600 baud at 4 MHz sending: (104.17 - 19 - 5) / 4 = 20.
SoftBitCounts softBitCounts(double xtalMHz, long baud, int overheadCycles, int passCycles) {
  constexpr int kFewestInner = 10;  // below: out of range
  constexpr int kCoarseInner = 30;  // below: usable, but the bit time is coarse
  constexpr int kFewestTotal = 15;
  SoftBitCounts c;
  if (baud <= 0) return c.fit = SoftSerialFit::OutOfRange, c;
  double usable = xtalMHz * kCyclesPerMHz / static_cast<double>(baud) - overheadCycles;
  auto innerFor = [&](int outer) { return std::lrint((usable / outer - passCycles) / 4); };
  c.inner = static_cast<int>(innerFor(1));
  if (c.inner < kFewestInner) return c.fit = SoftSerialFit::OutOfRange, c;
  if (c.inner < kCoarseInner) c.fit = SoftSerialFit::Coarse;
  while (innerFor(c.outer) > kByteMax) {
    c.outer *= 2;
    if (c.outer > kByteMax) return c.fit = SoftSerialFit::OutOfRange, c;
  }
  c.inner = static_cast<int>(innerFor(c.outer));
  if (c.inner * c.outer < kFewestTotal) c.fit = SoftSerialFit::OutOfRange;
  return c;
}

double softBitMicroseconds(double xtalMHz, const SoftBitCounts& c, int overheadCycles, int passCycles) {
  return (c.outer * (4.0 * c.inner + passCycles) + overheadCycles) * cycleMicroseconds(xtalMHz);
}

int pulsoutInnerCount(double xtalMHz) {
  long a = std::lround((16.9 * xtalMHz / 4 - 12) / 6);
  return static_cast<int>(std::clamp(a, 1L, static_cast<long>(kByteMax)));
}

// The routine's entry and exit take 9 cycles beside the passes.
long pulsoutPasses(double xtalMHz, long units) {
  double cycles = units * kPulsoutUnitUs * xtalMHz / 4 - 9;
  return cycles <= 0 ? 0 : std::lround(cycles / waitPassCycles(pulsoutInnerCount(xtalMHz)));
}

double pulsoutMicroseconds(double xtalMHz, long units) {
  double passes = static_cast<double>(pulsoutPasses(xtalMHz, units));
  return (passes * waitPassCycles(pulsoutInnerCount(xtalMHz)) + 9) * cycleMicroseconds(xtalMHz);
}

std::optional<SoundCounts> soundCounts(double xtalMHz, double hertz) {
  constexpr int kFixedCycles = 29;
  if (hertz < 1) return std::nullopt;
  double period = xtalMHz * 1e6 / 4 / hertz;
  double loops = period - kFixedCycles;
  int outer = std::max(1, static_cast<int>(std::ceil(loops / (2.0 * (3 * kByteMax + 4)))));
  int inner = static_cast<int>(std::floor((loops / (2.0 * outer) - 4) / 3));
  if (inner < 1 || outer > kByteMax) return std::nullopt;
  double base = 2.0 * outer * (3 * inner + 4) + kFixedCycles;
  // the trim reaches 4 cycles; nearer to the next inner count, take that one
  if (period - base > 4.5 && inner < kByteMax) {
    ++inner;
    base += 6.0 * outer;
  }
  long extra = std::clamp(std::lround(period - base), 0L, 4L);
  static constexpr int kTrimBits[] = {0, 1, 5, 7, 15};  // balanced between the halves
  return SoundCounts{inner, outer, kTrimBits[extra], base + static_cast<double>(extra)};
}

long tonePeriods(double xtalMHz, long ms, double periodCycles) {
  return std::lround(static_cast<double>(ms) * xtalMHz * 1e3 / 4 / periodCycles);
}

}  // namespace ky::timing
