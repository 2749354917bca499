// A UART line as levels in time: a transmitter that turns bytes into the levels of a line and a
// receiver that turns levels back into bytes the way a real UART does. Time is counted in ticks
// (a simulated chip's instruction cycles) at a given rate, so the models need no simulator.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

namespace ky::sim {

enum class Parity { None, Even, Odd };

// 8N1 by default; the serial statements also send 7 or 8 data bits with an even or odd parity
// bit, and an inverted line (idle low) for a direct connection without a level converter.
struct UartFormat {
  double baud = 9600;
  int dataBits = 8;
  Parity parity = Parity::None;
  int stopBits = 1;
  bool inverted = false;

  int frameBits() const { return 1 + dataBits + (parity == Parity::None ? 0 : 1) + stopBits; }
};

// The parity bit that makes the data's ones even (or odd) together with it.
bool parityBit(unsigned value, int dataBits, Parity parity);

class UartTransmitter {
 public:
  UartTransmitter(UartFormat format, double ticksPerSecond);

  // The byte's frame starts when the line is free, not before `notBefore`; gives the ticks at
  // which its bits begin, and the frame's end last.
  std::vector<uint64_t> send(uint8_t byte, uint64_t notBefore);
  // The line level at `tick` (ticks must not go back); frames that have ended are forgotten.
  bool level(uint64_t tick);
  bool idle(uint64_t tick) const { return m_frames.empty() || tick >= freeAt(); }
  // The tick at which the last queued frame ends.
  uint64_t freeAt() const;
  double bitTicks() const { return m_bitTicks; }
  void clear() { m_frames.clear(); }

 private:
  struct Frame {
    double start;
    uint16_t bits;  // line bits from the start bit, logical (1 = mark)
  };
  UartFormat m_format;
  double m_bitTicks;
  std::deque<Frame> m_frames;
};

struct UartByte {
  uint8_t value = 0;
  uint64_t tick = 0;  // where the start bit began
  bool framingError = false;
  bool parityError = false;
};

// Finds a start bit at the falling edge, then takes each bit as the majority of three samples
// around its middle (at 7, 8 and 9 sixteenths), as the 16-times-oversampling UARTs do; the stop
// bit is checked, so a line slower or faster by more than about 5 % gives framing errors.
class UartReceiver {
 public:
  UartReceiver(UartFormat format, double ticksPerSecond);

  // The line changed to `level` at `tick` (ticks in order).
  void edge(uint64_t tick, bool level);
  // Decodes every frame whose last sample lies at or before `now`.
  void advance(uint64_t now);
  std::vector<UartByte> take();
  bool busy() const { return m_inFrame; }
  bool lineLevel() const { return m_level; }

 private:
  bool levelAt(double tick) const;
  void dropEdgesBefore(double tick);

  UartFormat m_format;
  double m_bitTicks;
  bool m_level;                                   // the line's logical level now (1 = mark)
  bool m_baseLevel;                               // the logical level before the first edge in m_edges
  std::deque<std::pair<uint64_t, bool>> m_edges;  // logical levels
  bool m_inFrame = false;
  uint64_t m_frameStart = 0;
  std::vector<UartByte> m_out;
};

}  // namespace ky::sim
