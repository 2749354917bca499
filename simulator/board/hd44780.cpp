#include "simulator/board/hd44780.h"

#include <cstdio>

namespace ky::board {

namespace {

// Execution times of the data sheet (at 270 kHz), and the waits of the reset sequence.
constexpr double kPowerOnSeconds = 15e-3;
constexpr double kFirstResetSeconds = 4.1e-3;
constexpr double kSecondResetSeconds = 100e-6;
constexpr double kClearSeconds = 1.52e-3;
constexpr double kCommandSeconds = 37e-6;
constexpr double kDataSeconds = 41e-6;  // 37 us plus the address counter's 4 us

}  // namespace

Hd44780::Hd44780(int lines, int columns, double cyclesPerSecond, uint64_t powerOn)
    : m_lines(lines), m_columns(columns), m_cyclesPerSecond(cyclesPerSecond) {
  m_busyUntil = powerOn + static_cast<uint64_t>(kPowerOnSeconds * cyclesPerSecond);
  m_ddram.fill(' ');
}

void Hd44780::warn(uint64_t cycle, const std::string& text) {
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%.3f ms: ", static_cast<double>(cycle) * 1e3 / m_cyclesPerSecond);
  m_warnings.push_back(stamp + text);
}

void Hd44780::latch(uint64_t cycle, bool rs, uint8_t value) {
  // D0-D3 of a 4-bit wiring are not connected: in 8-bit mode they read as 0.
  if (m_wiredFourBit) value &= 0xF0;
  if (m_eightBit) return execute(cycle, rs, value);
  if (!m_secondNibble) {
    m_firstNibble = value & 0xF0;
    m_firstCycle = cycle;
    m_secondNibble = true;
    return;
  }
  m_secondNibble = false;
  execute(m_firstCycle, rs, static_cast<uint8_t>(m_firstNibble | (value >> 4)));
}

void Hd44780::execute(uint64_t cycle, bool rs, uint8_t byte) {
  if (cycle < m_busyUntil) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %02Xh lost: the controller is busy for %.0f us more",
                  rs ? "data" : "command", byte,
                  static_cast<double>(m_busyUntil - cycle) * 1e6 / m_cyclesPerSecond);
    warn(cycle, text);
    return;
  }
  double seconds = kCommandSeconds;
  if (rs) {
    data(byte);
    seconds = kDataSeconds;
  } else {
    if (byte <= 3) seconds = kClearSeconds;
    if ((byte & 0xF0) == 0x30 && m_eightBit && m_functionSets < 2)
      seconds = m_functionSets++ == 0 ? kFirstResetSeconds : kSecondResetSeconds;
    command(cycle, byte);
  }
  m_busyUntil = cycle + static_cast<uint64_t>(seconds * m_cyclesPerSecond + 0.5);
}

void Hd44780::command(uint64_t cycle, uint8_t byte) {
  if (byte & 0x80) {
    m_address = byte & 0x7F;
    m_toCgram = false;
  } else if (byte & 0x40) {
    m_address = byte & 0x3F;
    m_toCgram = true;
  } else if (byte & 0x20) {
    bool eightBit = byte & 0x10;
    if (eightBit != m_eightBit) m_secondNibble = false;
    m_eightBit = eightBit;
    m_twoLineMode = byte & 0x08;
  } else if (byte & 0x10) {
    int direction = (byte & 0x04) ? 1 : -1;
    if (byte & 0x08) m_shift -= direction;  // the display moves right: the window moves left
    else step(direction);
  } else if (byte & 0x08) {
    m_displayOn = byte & 0x04;
  } else if (byte & 0x04) {
    m_increment = byte & 0x02;
    m_shiftOnWrite = byte & 0x01;
  } else if (byte & 0x02) {
    m_address = 0;
    m_toCgram = false;
    m_shift = 0;
  } else if (byte & 0x01) {
    m_ddram.fill(' ');
    m_address = 0;
    m_toCgram = false;
    m_increment = true;
    m_shift = 0;
  } else {
    warn(cycle, "command 00h has no meaning");
  }
}

// The address counter runs from the end of one line to the start of the other: 27h to 40h and
// 67h to 00h with two lines, 4Fh to 00h with one.
void Hd44780::step(int direction) {
  if (m_toCgram) {
    m_address = (m_address + direction) & 0x3F;
    return;
  }
  if (!m_twoLineMode) {
    m_address = (m_address + direction + 80) % 80;
    return;
  }
  int half = m_address & 0x40;
  int offset = (m_address & 0x3F) + direction;
  if (offset > 0x27) m_address = half ^ 0x40;
  else if (offset < 0) m_address = (half ^ 0x40) + 0x27;
  else m_address = half + offset;
}

void Hd44780::data(uint8_t byte) {
  if (m_toCgram) m_cgram[m_address & 0x3F] = byte & 0x1F;
  else m_ddram[m_address & 0x7F] = byte;
  step(m_increment ? 1 : -1);
  if (m_shiftOnWrite && !m_toCgram) m_shift += m_increment ? 1 : -1;
}

std::string Hd44780::line(int number) const {
  std::string text(static_cast<size_t>(m_columns), ' ');
  if (!m_displayOn || number < 1 || number > m_lines) return text;
  // Lines 3 and 4 are the continuation of lines 1 and 2 in the controller's memory.
  int row = number - 1;
  if (!m_twoLineMode && row > 0) return text;
  int lineLength = m_twoLineMode ? 40 : 80;
  int half = m_twoLineMode ? (row % 2) * 0x40 : 0;
  int first = m_twoLineMode ? (row / 2) * m_columns : 0;
  for (int c = 0; c < m_columns; ++c) {
    int offset = ((first + c + m_shift) % lineLength + lineLength) % lineLength;
    uint8_t code = m_ddram[static_cast<size_t>(half + offset)];
    text[static_cast<size_t>(c)] = static_cast<char>(code < 16 ? code & 7 : code);
  }
  return text;
}

}  // namespace ky::board
