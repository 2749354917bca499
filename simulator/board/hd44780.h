// An HD44780 character LCD controller as the bus sees it: bytes (or nibbles on a 4-bit bus) with
// the register select, at instruction cycles. It keeps the display RAM, the character generator,
// the address counter and the display shift, and the busy time of each instruction: a write
// while the controller is busy is lost, as on a real module, and noted in the warnings.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ky::board {

class Hd44780 {
 public:
  // `cyclesPerSecond`: the chip's instruction rate, the clock of every time given here.
  // `powerOn`: the cycle at which the supply came up (the reset of a board run again).
  Hd44780(int lines, int columns, double cyclesPerSecond, uint64_t powerOn = 0);

  // One transfer latched by E's falling edge: on an 8-bit bus `value` is D7..D0; on a 4-bit bus
  // D7..D4 in its high nibble (the first of a pair is the high half of the byte).
  void latch(uint64_t cycle, bool rs, uint8_t value);
  void setFourBitWiring(bool fourBit) { m_wiredFourBit = fourBit; }

  int lines() const { return m_lines; }
  int columns() const { return m_columns; }
  // What line 1..lines shows, `columns` characters; CGRAM characters as bytes 0..7.
  std::string line(int number) const;
  const std::vector<std::string>& warnings() const { return m_warnings; }
  bool displayOn() const { return m_displayOn; }
  bool fourBitMode() const { return !m_eightBit; }
  int cursorAddress() const { return m_address; }
  const std::array<uint8_t, 64>& cgram() const { return m_cgram; }

 private:
  void execute(uint64_t cycle, bool rs, uint8_t byte);
  void command(uint64_t cycle, uint8_t byte);
  void data(uint8_t byte);
  void step(int direction);
  int lineStart(int number) const;
  void warn(uint64_t cycle, const std::string& text);

  int m_lines;
  int m_columns;
  double m_cyclesPerSecond;
  bool m_wiredFourBit = false;
  bool m_eightBit = true;
  bool m_twoLineMode = false;
  bool m_secondNibble = false;
  uint8_t m_firstNibble = 0;
  uint64_t m_firstCycle = 0;
  int m_functionSets = 0;  // 8-bit function sets of the reset sequence seen so far
  uint64_t m_busyUntil;
  std::array<uint8_t, 128> m_ddram{};
  std::array<uint8_t, 64> m_cgram{};
  int m_address = 0;
  bool m_toCgram = false;
  bool m_increment = true;
  bool m_shiftOnWrite = false;
  bool m_displayOn = false;
  int m_shift = 0;
  std::vector<std::string> m_warnings;
};

}  // namespace ky::board
