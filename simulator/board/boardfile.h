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

struct LcdWiring {
  int lines = 2;
  int columns = 16;
  std::string e, rs;
  std::vector<std::string> data;  // D4-D7 (four) or D0-D7 (eight)
  std::string clk, dat;           // a serial module: the shift register's clock and data
  bool serial() const { return !clk.empty(); }
};
struct ButtonWiring {
  std::string pin;
  bool activeHigh = false;  // pressed gives +5 V (pulled down when open); else to ground, pulled up
  bool isSwitch = false;
  double bounceSeconds = 0;
};
struct KeypadWiring {
  std::vector<std::string> rows, columns;
  std::string keys = "0123456789ABCDEF";  // row by row: the name a script presses
};
struct KnobWiring {
  std::string pin;
  double volts = 2.5;
};
struct TerminalWiring {
  std::string tx, rx;  // the chip's transmit pin (the terminal listens), its receive pin
  sim::UartFormat format;
};
struct EepromWiring {
  std::string sda, scl;
  int address = 0xA0;
  int size = 256;
};

struct BoardWiring {
  double xtalMHz = 4;
  std::optional<LcdWiring> lcd;
  std::vector<std::string> leds;
  std::vector<ButtonWiring> buttons;
  std::optional<KeypadWiring> keypad;
  std::vector<KnobWiring> knobs;
  std::vector<TerminalWiring> terminals;
  std::optional<EepromWiring> eeprom;
  std::vector<std::string> speakers;

  // Every pin the board names, with the part that names it ("lcd E"), for the check against the part.
  std::vector<std::pair<std::string, std::string>> pins() const;
};

// "RB.0", "rb0", "GP2" -> "RB0", "GP2"; "" when it is not a pin name.
std::string pinName(const std::string& text);

// Reads a board file's text; each wrong line adds "line N: reason" to `errors`.
BoardWiring parseBoard(const std::string& text, std::vector<std::string>& errors);
std::string formatBoard(const BoardWiring& board);

// The board a program's statements imply: its LCD (LCDTYPE, LCDINIT), key matrix (DEFINE KEYS),
// EEPROM (I2CINIT), terminals (SEROUT, SERIN, PRINT at their baud), knobs (ADINP), speakers
// (SOUND, DTMFOUT), buttons (pins it reads) and LEDs (pins it sets). `hasPin` tells which pins
// the part has; `device` picks the A/D channels' pins.
BoardWiring proposeBoard(const std::string& basicSource, const std::string& device,
                         const std::function<bool(const std::string&)>& hasPin);

// The pin of A/D channel `channel` on `device` ("" when unknown).
std::string analogPin(const std::string& device, int channel);

}  // namespace ky::board
