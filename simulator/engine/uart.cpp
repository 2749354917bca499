/*
 * Models serial framing on a tick clock with a fractional bit time; `SerialLine` uses chip cycles.
 * The transmitter queues frames as bit patterns with exact start times and answers the line level
 * at a given tick. The receiver stores level edges, and `advance` decodes a frame only once time
 * has reached its samples. Each bit is decided by a majority of three samples near its middle.
 * `inverted` flips mark and space at both ends.
 */
#include "simulator/engine/uart.h"

#include <bit>
#include <cmath>

namespace ky::sim {

// Gives the bit that completes the parity. For 0x07 with 8 data bits (three ones), even parity
// gives 1 and odd parity gives 0.
bool parityBit(unsigned value, int dataBits, Parity parity) {
  unsigned mask = (1u << dataBits) - 1;
  bool odd = std::popcount(value & mask) % 2 != 0;
  return parity == Parity::Even ? odd : !odd;
}

// The bit time stays fractional: 1e6 ticks/s at 9600 baud is about 104.17 ticks.
UartTransmitter::UartTransmitter(UartFormat format, double ticksPerSecond)
    : m_format(format), m_bitTicks(ticksPerSecond / format.baud) {}

uint64_t UartTransmitter::freeAt() const {
  if (m_frames.empty()) return 0;
  return static_cast<uint64_t>(std::ceil(m_frames.back().start + m_format.frameBits() * m_bitTicks));
}

std::vector<uint64_t> UartTransmitter::send(uint8_t byte, uint64_t notBefore) {
  double start = static_cast<double>(notBefore);
  // Starts are kept as doubles, so rounding does not build up across back-to-back frames.
  if (!m_frames.empty()) start = std::max(start, m_frames.back().start + m_format.frameBits() * m_bitTicks);
  // Layout: bit 0 is the start bit, then data LSB first, then parity if any, then the stop bits as
  // ones.
  uint16_t bits = 0;  // bit 0 is the start bit (0)
  int n = 1;
  for (int i = 0; i < m_format.dataBits; ++i, ++n)
    if (byte & (1u << i)) bits |= static_cast<uint16_t>(1u << n);
  if (m_format.parity != Parity::None) {
    if (parityBit(byte, m_format.dataBits, m_format.parity)) bits |= static_cast<uint16_t>(1u << n);
    ++n;
  }
  for (int i = 0; i < m_format.stopBits; ++i, ++n) bits |= static_cast<uint16_t>(1u << n);
  m_frames.push_back({start, bits});
  std::vector<uint64_t> edges;
  // Returns n + 1 times, one per bit boundary plus the frame end, each rounded up. At 104.17 ticks
  // per bit from 0 they are 0, 105, 209, and so on.
  for (int i = 0; i <= n; ++i) edges.push_back(static_cast<uint64_t>(std::ceil(start + i * m_bitTicks)));
  return edges;
}

bool UartTransmitter::level(uint64_t tick) {
  const double t = static_cast<double>(tick);
  const int frameBits = m_format.frameBits();
  while (!m_frames.empty() && t >= m_frames.front().start + frameBits * m_bitTicks) m_frames.pop_front();
  bool mark = true;
  if (!m_frames.empty() && t >= m_frames.front().start) {
    int bit = static_cast<int>((t - m_frames.front().start) / m_bitTicks);
    mark = (m_frames.front().bits >> bit) & 1u;
  }
  return mark != m_format.inverted;
}

UartReceiver::UartReceiver(UartFormat format, double ticksPerSecond)
    : m_format(format), m_bitTicks(ticksPerSecond / format.baud), m_level(true), m_baseLevel(true) {}

// Repeated levels are ignored, so only real transitions are stored.
void UartReceiver::edge(uint64_t tick, bool level) {
  bool mark = level != m_format.inverted;
  if (mark == m_level) return;
  m_level = mark;
  m_edges.emplace_back(tick, mark);
}

// Returns the base level until the first stored edge, then the level of the last edge at or before
// `tick`.
bool UartReceiver::levelAt(double tick) const {
  bool level = m_baseLevel;
  for (const auto& [t, l] : m_edges) {
    if (static_cast<double>(t) > tick) break;
    level = l;
  }
  return level;
}

void UartReceiver::dropEdgesBefore(double tick) {
  while (!m_edges.empty() && static_cast<double>(m_edges.front().first) <= tick) {
    m_baseLevel = m_edges.front().second;
    m_edges.pop_front();
  }
}

void UartReceiver::advance(uint64_t now) {
  const int frameBits = m_format.frameBits();
  for (;;) {
    if (!m_inFrame) {
      // the next fall from mark to space starts a frame
      while (!m_edges.empty() && !(m_baseLevel && !m_edges.front().second)) {
        m_baseLevel = m_edges.front().second;
        m_edges.pop_front();
      }
      if (m_edges.empty()) return;
      m_inFrame = true;
      m_frameStart = m_edges.front().first;
    }
    const double start = static_cast<double>(m_frameStart);
    auto sample = [&](int bit) {
      int ones = 0;
      // Samples each bit at 7/16, 8/16 and 9/16 of its span. For bit 1 of a frame at 1000 with
      // 104.17 ticks per bit, that is about 1149.7, 1156.3 and 1162.8.
      for (int sixteenth : {7, 8, 9}) ones += levelAt(start + (bit + sixteenth / 16.0) * m_bitTicks);
      return ones >= 2;
    };
    // a start bit that is gone by its middle was a glitch: look for the next fall
    const double startMiddle = start + (9 / 16.0) * m_bitTicks;
    if (static_cast<double>(now) < startMiddle) return;
    if (sample(0)) {
      m_inFrame = false;
      dropEdgesBefore(startMiddle);
      continue;
    }
    // The index of the first stop bit: 9 in a 10-bit frame with one stop bit. Only that stop bit
    // is checked.
    const int stopBit = frameBits - m_format.stopBits;
    const double lastSample = start + (stopBit + 9 / 16.0) * m_bitTicks;
    if (static_cast<double>(now) < lastSample) return;
    UartByte b;
    b.tick = m_frameStart;
    int bit = 1;
    for (int i = 0; i < m_format.dataBits; ++i, ++bit)
      if (sample(bit)) b.value = static_cast<uint8_t>(b.value | (1u << i));
    if (m_format.parity != Parity::None) {
      b.parityError = sample(bit) != parityBit(b.value, m_format.dataBits, m_format.parity);
      ++bit;
    }
    b.framingError = !sample(stopBit);
    m_out.push_back(b);
    m_inFrame = false;
    // Edges up to the last sample are consumed, leaving the stop level as the base, so the next
    // fall starts a new frame.
    dropEdgesBefore(lastSample);
  }
}

std::vector<UartByte> UartReceiver::take() {
  std::vector<UartByte> out;
  // The swap leaves the queue empty.
  out.swap(m_out);
  return out;
}

}  // namespace ky::sim
