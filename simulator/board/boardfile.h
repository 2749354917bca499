// NAME.board: what hangs on which pin of the simulated chip, one part a line (see
// simulator/README.md), and the board proposed from a program's own statements when the
// project has none.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "simulator/engine/uart.h"

namespace ky::board {

struct LcdSpec {
  int lines = 2;
  int columns = 16;
  std::string e, rs;
  std::vector<std::string> data;  // D4-D7 (four) or D0-D7 (eight)
  std::string clk, dat;           // a serial module: the shift register's clock and data
  bool serial() const { return !clk.empty(); }
};
struct ButtonSpec {
  std::string pin;
  bool activeHigh = false;  // pressed gives +5 V (pulled down when open); else to ground, pulled up
  bool isSwitch = false;
  double bounceSeconds = 0;
};
struct KeypadSpec {
  std::vector<std::string> rows, columns;
  std::string keys = "0123456789ABCDEF";  // row by row: the name a script presses
};
struct KnobSpec {
  std::string pin;
  double volts = 2.5;
};
struct TerminalSpec {
  std::string tx, rx;  // the chip's transmit pin (the terminal listens), its receive pin
  sim::UartFormat format;
};
struct EepromSpec {
  std::string sda, scl;
  int address = 0xA0;
  int size = 256;
};

struct BoardSpec {
  double xtalMHz = 4;
  std::optional<LcdSpec> lcd;
  std::vector<std::string> leds;
  std::vector<ButtonSpec> buttons;
  std::optional<KeypadSpec> keypad;
  std::vector<KnobSpec> knobs;
  std::vector<TerminalSpec> terminals;
  std::optional<EepromSpec> eeprom;
  std::vector<std::string> speakers;

  // Every pin the board names, with the part that names it ("lcd E"), for the check against the part.
  std::vector<std::pair<std::string, std::string>> pins() const;
};

// "RB.0", "rb0", "GP2" -> "RB0", "GP2"; "" when it is not a pin name.
std::string pinName(const std::string& text);

// Reads a board file's text; each wrong line adds "line N: reason" to `errors`.
BoardSpec parseBoard(const std::string& text, std::vector<std::string>& errors);
std::string formatBoard(const BoardSpec& board);

// The board a program's statements imply: its LCD (LCDTYPE, LCDINIT), key matrix (DEFINE KEYS),
// EEPROM (I2CINIT), terminals (SEROUT, SERIN, PRINT at their baud), knobs (ADINP), speakers
// (SOUND, DTMFOUT), buttons (pins it reads) and LEDs (pins it sets). `hasPin` tells which pins
// the part has; `device` picks the A/D channels' pins.
BoardSpec proposeBoard(const std::string& basicSource, const std::string& device,
                       const std::function<bool(const std::string&)>& hasPin);

// The pin of A/D channel `channel` on `device` ("" when unknown).
std::string analogPin(const std::string& device, int channel);

}  // namespace ky::board
