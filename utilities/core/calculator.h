// DuraDidi's figures for one crystal: what the compiler will load for WAIT, DELAY, CLOCK,
// CLOCK1, the UART, the software serial routines, PULSOUT and SOUND (common/timing.h).
#pragma once
#include <string>
#include <vector>

#include "utilities/core/language.h"

namespace ky::utilities {

struct CalculatorInput {
  double xtalMHz = 4;
  bool eighteenSeries = false;  // else a 14-bit core
  long baud = 9600;
  long clockPeriodMs = 0;  // 0: CLOCK counts seconds
  double clk1XtalHz = 0;   // CLK1XTAL; 0: Timer1 counts the instruction clock
  long pulsoutUnits = 100;
  long toneHertz = 1000;
  long toneMs = 100;
};

struct CalculatorRow {
  std::string group;  // "WAIT", "UART" ...
  std::string item;
  std::string value;
};

std::vector<CalculatorRow> calculate(const CalculatorInput& in, Language language);

}  // namespace ky::utilities
