// The LCD family's settings (LCDTYPE, LCDDELAY, LCDCTRST, LCDINIT) as the statements and the
// routine texts read them.
#pragma once
#include <span>
#include <string>

#include "compiler/core/family.h"

namespace ky::compiler {

// Where E, RS and the four data lines sit on the LCD port.
struct LcdWiring {
  int dataMask;  // the data bits D4-D7
  int enableBit;
  int selectBit;   // RS
  bool dataHigh;   // data on bits 4-7 (the byte's high nibble goes out unswapped)
  int outputMask;  // AND into the direction register: the six LCD pins outputs
};

struct LcdState {
  int type = 0;
  int delayUnit = 1;
  int contrast = 0;
  char port = 0;  // 'A'..'E'
  int lines = 0;
  int columns = 0;
  int wiring = 0;  // 0 standard, 1 UPLINES, 2 UPLINESX
  bool cursorOn = false;
  bool scroll = false;
  int initPass = 0;  // the pass whose LCDINIT has been met
  // types 3 and 4: a shift register before an 8-bit bus
  int clockBit = 0, dataBit = 1, enableBit = 2;
  std::string wrapVar;  // byte variable counting the columns written
};

inline bool IsSerialLcd(const LcdState& lcd) { return lcd.type == 3 || lcd.type == 4; }

LcdState& Lcd(CompilerState& s);
const LcdWiring& WiringOf(const LcdState& lcd);
// The loop count of the routines' delay: crystal MHz / 4 x 20 x unit, rounded (0: above 255).
int LcdDelayCount(const CompilerState& s, int unit);
// The DDRAM address at which a line starts.
int LcdLineStart(const LcdState& lcd, int line);

// $$LCDCMD/$$LCDDTA, $$LCDCGA, $$LCDPOS (routines.cpp).
extern const std::span<const RoutineRecord> kLcdRoutines;

}  // namespace ky::compiler
