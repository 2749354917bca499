/*
 * Builds the timing calculator's table for one crystal. calculate() runs the row builders in a
 * fixed order: WAIT, DELAY, CLOCK, CLOCK1, UART, SERIN/SEROUT, PULSOUT, SOUND. Each builder adds
 * its rows through Rows, which stamps the current group and picks the language of each item. The
 * counts themselves come from the timing functions. This code formats them, adds the percentage
 * deviation from the nominal value, and shows the out-of-range text wherever a timing function
 * returns no result.
 */
#include "utilities/core/calculator.h"

#include <cstdio>
#include <utility>

#include "common/timing.h"

namespace ky::utilities {

namespace {

// Fixed decimals through "%.*f": number(104.1667, 2) gives "104.17".
std::string number(double value, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

// Only non-negative values get an explicit "+" (0 gives "+0.00 %"); negative values carry printf's
// own minus sign.
std::string percent(double value) { return (value >= 0 ? "+" : "") + number(value, 2) + " %"; }

// Collects rows in order. group() sets the label stamped on every later add(), so each builder
// calls it before adding. take() moves the rows out.
class Rows {
 public:
  explicit Rows(Language l) : m_language(l) {}
  void group(const char* name) { m_group = name; }
  void add(Text item, const std::string& value) { m_rows.push_back({m_group, item.in(m_language), value}); }
  const char* say(Text t) const { return t.in(m_language); }
  std::vector<CalculatorRow> take() { return std::move(m_rows); }

 private:
  Language m_language;
  std::string m_group;
  std::vector<CalculatorRow> m_rows;
};

const Text kOutOfRange{"not possible with this crystal", "mit diesem Quarz nicht möglich"};

void waitRows(Rows& rows, const CalculatorInput& in, bool tenths) {
  rows.group(tenths ? "DELAY" : "WAIT");
  timing::WaitCounts c = timing::waitCounts(in.xtalMHz, in.eighteenSeries, tenths);
  bool fits = c.inner >= 1 && c.inner <= 255;
  rows.add({"inner count (ARG1)", "innere Zählung (ARG1)"}, std::to_string(c.inner) + (fits ? "" : " !"));
  rows.add({"passes per unit", "Durchläufe je Einheit"}, std::to_string(1 << c.doublings));
  double unit = timing::waitUnitMicroseconds(in.xtalMHz, c);
  double nominal = tenths ? 100.0 : 1000.0;
  rows.add({"real unit", "echte Einheit"},
           number(unit, 2) + " us (" + percent((unit - nominal) / nominal * 100) + ")");
}

void clockRows(Rows& rows, const CalculatorInput& in) {
  rows.group("CLOCK");
  if (auto t = timing::timer0Clock(in.xtalMHz, in.clockPeriodMs)) {
    rows.add({"Timer0 prescaler", "Timer0-Vorteiler"}, "1:" + std::to_string(t->prescale));
    rows.add({"reload (TMR0 = 256 - n)", "Nachladen (TMR0 = 256 - n)"},
             std::to_string(t->reload) + " (TMR0 = " + std::to_string((256 - t->reload) & 0xFF) + ")");
    rows.add({"interrupts per count", "Interrupts je Zählschritt"}, std::to_string(t->perTick));
    rows.add({"error", "Fehler"}, percent(t->errorPercent));
  } else {
    rows.add({"Timer0", "Timer0"}, rows.say(kOutOfRange));
  }
  rows.group("CLOCK1");
  if (auto t = timing::timer1Clock(in.xtalMHz, in.clk1XtalHz, in.clockPeriodMs)) {
    char reload[16];
    // Four hex digits, zero-padded: a reload of 1000 prints "03E8h = 1000".
    std::snprintf(reload, sizeof reload, "%04lXh", t->reload);
    rows.add({"Timer1 reload (1:4)", "Timer1 nachladen (1:4)"},
             std::string(reload) + " = " + std::to_string(t->reload));
    rows.add({"10 ms interrupts per count", "10-ms-Interrupts je Zählschritt"}, std::to_string(t->perTick));
    rows.add({"rounding error", "Rundungsfehler"}, percent(t->errorPercent));
  } else {
    rows.add({"Timer1", "Timer1"}, rows.say(kOutOfRange));
  }
}

void uartRows(Rows& rows, const CalculatorInput& in) {
  rows.group("UART");
  if (auto u = timing::uartDivisor(in.xtalMHz, in.baud)) {
    rows.add({"SPBRG", "SPBRG"}, std::to_string(u->spbrg));
    rows.add({"BRGH", "BRGH"}, u->brgh ? "1" : "0");
    rows.add({"real baud rate", "echte Baudrate"}, number(u->realBaud, 1));
    rows.add({"error", "Fehler"}, percent(u->errorPercent));
  } else {
    rows.add({"SPBRG", "SPBRG"}, rows.say(kOutOfRange));
  }
}

void softSerialRows(Rows& rows, const CalculatorInput& in) {
  rows.group("SERIN/SEROUT");
  // The 18-series passes 6 instead of 5 and adds one to each loop's overhead; both values go
  // unchanged to softBitCounts and softBitMicroseconds.
  const int pass = in.eighteenSeries ? 6 : 5;
  const int extra = in.eighteenSeries ? 1 : 0;
  struct Loop {
    Text name;
    int overhead;
  } loops[] = {{{"send: outer, inner", "Senden: außen, innen"}, timing::kSendBitOverhead + extra},
               {{"receive: outer, inner", "Empfangen: außen, innen"}, timing::kReceiveBitOverhead + extra}};
  for (const Loop& loop : loops) {
    timing::SoftBitCounts c = timing::softBitCounts(in.xtalMHz, in.baud, loop.overhead, pass);
    if (c.fit == timing::SoftSerialFit::OutOfRange) {
      rows.add(loop.name, rows.say(kOutOfRange));
      continue;
    }
    double bit = timing::softBitMicroseconds(in.xtalMHz, c, loop.overhead, pass);
    // The nominal bit time in microseconds is 1e6 / baud; 9600 Bd gives 104.17 us. A Coarse fit is
    // printed but marked " !".
    double nominal = 1e6 / static_cast<double>(in.baud);
    rows.add(loop.name, std::to_string(c.outer) + ", " + std::to_string(c.inner) + "  (" + number(bit, 2) +
                            " us, " + percent((bit - nominal) / nominal * 100) + ")" +
                            (c.fit == timing::SoftSerialFit::Coarse ? " !" : ""));
  }
}

void pulseRows(Rows& rows, const CalculatorInput& in) {
  rows.group("PULSOUT");
  rows.add({"inner count (ARG1)", "innere Zählung (ARG1)"},
           std::to_string(timing::pulsoutInnerCount(in.xtalMHz)));
  rows.add({"passes", "Durchläufe"}, std::to_string(timing::pulsoutPasses(in.xtalMHz, in.pulsoutUnits)));
  double us = timing::pulsoutMicroseconds(in.xtalMHz, in.pulsoutUnits);
  // With zero PULSOUT units the nominal time is 0, so the percentage is left out instead of
  // dividing by zero.
  double nominal = static_cast<double>(in.pulsoutUnits) * timing::kPulsoutUnitUs;
  rows.add({"real pulse", "echter Puls"},
           number(us, 1) + " us" + (nominal > 0 ? " (" + percent((us - nominal) / nominal * 100) + ")" : ""));

  rows.group("SOUND");
  if (auto c = timing::soundCounts(in.xtalMHz, static_cast<double>(in.toneHertz))) {
    rows.add({"inner, outer, trim", "innen, außen, Feinabgleich"},
             std::to_string(c->inner) + ", " + std::to_string(c->outer) + ", " + std::to_string(c->trim));
    // The real frequency is the instruction rate (crystal Hz / 4) divided by the cycles per
    // period. At 4 MHz, 1,000,000 / 1000 cycles gives 1000.00 Hz.
    double hz = in.xtalMHz * 1e6 / 4 / c->periodCycles;
    rows.add({"real frequency", "echte Frequenz"},
             number(hz, 2) + " Hz (" + percent((hz - in.toneHertz) / in.toneHertz * 100) + ")");
    rows.add({"periods", "Perioden"},
             std::to_string(timing::tonePeriods(in.xtalMHz, in.toneMs, c->periodCycles)));
  } else {
    rows.add({"SOUND", "SOUND"}, rows.say(kOutOfRange));
  }
}

}  // namespace

std::vector<CalculatorRow> calculate(const CalculatorInput& in, Language language) {
  Rows rows(language);
  // A crystal of zero or below yields an empty table, not rows of out-of-range text.
  if (in.xtalMHz <= 0) return rows.take();
  waitRows(rows, in, false);
  waitRows(rows, in, true);
  clockRows(rows, in);
  uartRows(rows, in);
  softSerialRows(rows, in);
  pulseRows(rows, in);
  return rows.take();
}

}  // namespace ky::utilities
