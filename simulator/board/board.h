// The parts of a board file put on the pins of a running chip: they follow the pins the program
// drives (LCD, LEDs, speaker, terminal, EEPROM) and drive the ones it reads (buttons, keys,
// knobs, terminal, EEPROM). Plain C++ over the engine: the console run and the window share it.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "simulator/board/boardfile.h"
#include "simulator/board/hd44780.h"
#include "simulator/engine/chip.h"

namespace ky::board {

struct Tone {
  std::string pin;
  double startSeconds = 0;
  double seconds = 0;
  double hertz = 0;
};

class Board {
 public:
  // The parts of `wiring` on `chip`; null with `error` when a pin is one the part lacks.
  static std::unique_ptr<Board> attach(sim::Chip& chip, const BoardWiring& wiring, std::string& error);
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  const BoardWiring& wiring() const { return m_wiring; }
  sim::Chip& chip() { return m_chip; }

  // After the chip's reset: the LCD starts as at power-on, the terminals forget what they heard;
  // the EEPROM keeps its bytes.
  void powerOn();

  // Inputs. Each returns false (and says why in `error`) for a part the board does not have.
  bool key(const std::string& name, bool down, std::string& error);
  bool button(const std::string& pin, bool pressed, std::string& error);
  bool knob(const std::string& pin, double volts, std::string& error);
  // Sends text from the terminal on `pin` (the chip's receive pin; "" for the first terminal).
  bool type(const std::string& pin, const std::string& text, std::string& error);

  // Outputs.
  const Hd44780* lcd() const { return m_lcd.get(); }
  // What each terminal heard from the chip so far, by the chip's transmit pin.
  std::vector<std::pair<std::string, std::string>> terminalText();
  // Text that came since the last call, by the chip's transmit pin.
  std::vector<std::pair<std::string, std::string>> terminalNews();
  std::vector<uint8_t> eepromBytes() const;
  // Tones heard on the speaker pins: bursts of a steady frequency.
  std::vector<Tone> tones() const;
  // Warnings of the parts (an LCD write too early), each once.
  std::vector<std::string> takeWarnings();
  bool ledLevel(const std::string& pin) const;
  double knobVolts(const std::string& pin) const;
  bool keyDown(int index) const;
  bool buttonPressed(const std::string& pin) const;

  // The chip's pin of a board name: "RB0" is "GP0" on a part whose one port is GPIO.
  static sim::Pin* resolvePin(sim::Chip& chip, const std::string& name);

  struct Parts;

 private:
  Board(sim::Chip& chip, BoardWiring wiring);
  sim::Chip& m_chip;
  BoardWiring m_wiring;
  std::unique_ptr<Hd44780> m_lcd;
  std::unique_ptr<Parts> m_parts;
  size_t m_warningsTaken = 0;
};

}  // namespace ky::board
