/*
 * Makes one chip pin the host end of a serial wire and decodes that wire back. `send` queues
 * bytes, and `feed` starts a frame only when the transmitter is idle. `feed` books a `drive` on
 * the chip at each bit edge through `Chip::at`, and the last edge also calls `feed` again, so
 * queued bytes go out back to back. The pin's `onChange` passes every level change to the
 * receiver. `take` then matches decoded bytes against the starts of sent frames to mark echoes. A
 * shared generation counter turns the scheduled actions of a cleared or destroyed line into
 * no-ops.
 */
#include "simulator/engine/serialline.h"

#include <cmath>

namespace ky::sim {

SerialLine::SerialLine(Chip& chip, Pin& pin, UartFormat format, double ohms)
    : m_chip(chip),
      m_pin(pin),
      m_format(format),
      m_ohms(ohms),
      m_tx(format, chip.crystal() / 4),
      m_rx(format, chip.crystal() / 4) {
  // The receiver also hears the levels this line drives itself, which is where echoes come from;
  // `m_lastChange` is what `quietFor` measures from.
  m_pin.onChange = [this](uint64_t cycle, bool level) {
    m_rx.edge(cycle, level);
    m_lastChange = cycle;
  };
  drive();
}

SerialLine::~SerialLine() {
  // The chip keeps the actions already booked, so bumping the counter makes each of them see
  // `live()` false.
  ++*m_generation;
  m_pin.onChange = nullptr;
}

void SerialLine::drive() {
  // A hold drives the space level (low unless `inverted`). Caching `m_driven` redrives the pin
  // only on a change, and its start value of -1 forces the first drive.
  bool level = m_holding ? m_format.inverted : m_tx.level(m_chip.cycles());
  if (m_driven == static_cast<int>(level)) return;
  m_pin.drive(level, m_ohms);
  m_driven = level;
}

void SerialLine::send(uint8_t byte) {
  m_pending.push_back(byte);
  feed();
}

void SerialLine::hold(bool low) {
  if (low == m_holding) return;
  m_holding = low;
  m_lastChange = m_chip.cycles();
  drive();
  feed();
}

void SerialLine::feed() {
  const uint64_t now = m_chip.cycles();
  if (m_holding || m_pending.empty() || !m_tx.idle(now)) return;
  uint8_t byte = m_pending.front();
  m_pending.pop_front();
  const uint64_t index = m_sentCount++;
  // The index is taken before `beforeSend`, so an altered byte keeps its place in the count.
  if (beforeSend) byte = beforeSend(byte, index);
  std::vector<uint64_t> edges = m_tx.send(byte, now);
  // The start-bit edge is what `take` compares heard bytes against.
  m_sent.push_back({edges.front(), index});
  // Captures the shared counter and its present value; `clear` or the destructor makes them
  // differ.
  auto live = [token = m_generation, generation = *m_generation] { return *token == generation; };
  for (size_t i = 0; i + 1 < edges.size(); ++i)
    m_chip.at(edges[i], [this, live] {
      if (live()) drive();
    });
  m_chip.at(edges.back(), [this, live] {
    if (!live()) return;
    drive();
    feed();
  });
}

std::vector<HeardByte> SerialLine::take() {
  m_rx.advance(m_chip.cycles());
  std::vector<HeardByte> out;
  for (const UartByte& b : m_rx.take()) {
    HeardByte h{b.value, b.framingError, b.parityError, b.tick};
    // an echo drowned in a collision leaves its record behind
    while (!m_sent.empty() &&
           static_cast<double>(m_sent.front().start) + 2 * frameCycles() < static_cast<double>(b.tick))
      m_sent.pop_front();
    // A heard byte counts as the echo of the oldest sent frame when it starts within one bit of
    // it. At 1 MHz ticks and 9600 baud that is about 104 cycles.
    if (!m_sent.empty() && std::fabs(static_cast<double>(b.tick) -
                                     static_cast<double>(m_sent.front().start)) <= m_tx.bitTicks()) {
      h.echo = true;
      h.sentIndex = m_sent.front().index;
      m_sent.pop_front();
    }
    out.push_back(h);
  }
  return out;
}

bool SerialLine::quietFor(double frames) const {
  // The idle (mark) level is high unless the format is inverted.
  bool idle = m_pin.level() != m_format.inverted;
  return idle && !m_rx.busy() &&
         static_cast<double>(m_chip.cycles() - m_lastChange) >= frames * frameCycles();
}

void SerialLine::clear() {
  ++*m_generation;
  m_tx.clear();
  m_pending.clear();
  m_sent.clear();
  // Decoding up to now and throwing the result away drops any half-heard frame of the old traffic.
  m_rx.advance(m_chip.cycles());
  m_rx.take();
  drive();
}

}  // namespace ky::sim
