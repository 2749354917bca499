// A serial line on one pin of a chip, as the one-wire loader cable makes it: the host's TX
// reaches the pin through a resistor and the host's RX is the wire itself, so the host hears
// each byte it sends (the echo) as well as what the chip sends. Bytes heard are told apart by
// their start: one that begins where a sent frame began is that frame's echo.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "simulator/engine/chip.h"
#include "simulator/engine/uart.h"

namespace ky::sim {

struct HeardByte {
  uint8_t value = 0;
  bool framingError = false;
  bool parityError = false;
  uint64_t cycle = 0;
  bool echo = false;       // the echo of a byte sent on this line
  uint64_t sentIndex = 0;  // which one (counted from 0 over the line's life)
};

class SerialLine {
 public:
  SerialLine(Chip& chip, Pin& pin, UartFormat format, double ohms = 2200);
  ~SerialLine();
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  // Queues a byte; it goes onto the line when the frame before it has ended. `beforeSend`, when
  // set, may change it at that moment (a fault of the line) and sees its index.
  void send(uint8_t byte);
  std::function<uint8_t(uint8_t byte, uint64_t index)> beforeSend;
  size_t pending() const { return m_pending.size(); }
  // Holds the wire low (a break) until released; bytes wait meanwhile.
  void hold(bool low);
  bool holding() const { return m_holding; }

  // Everything decoded up to the chip's present cycle.
  std::vector<HeardByte> take();
  // The wire has been high, with no frame being read, for `frames` frame times.
  bool quietFor(double frames) const;
  // Forgets queued bytes and frames (a reset); the wire goes back to idle.
  void clear();
  double frameCycles() const { return m_format.frameBits() * m_tx.bitTicks(); }

 private:
  struct Sent {
    uint64_t start;
    uint64_t index;
  };
  void drive();
  void feed();

  Chip& m_chip;
  Pin& m_pin;
  UartFormat m_format;
  double m_ohms;
  UartTransmitter m_tx;
  UartReceiver m_rx;
  bool m_holding = false;
  int m_driven = -1;  // not yet
  uint64_t m_lastChange = 0;
  uint64_t m_sentCount = 0;
  // actions scheduled on the chip check it: those of a cleared or destroyed line do nothing
  std::shared_ptr<uint64_t> m_generation = std::make_shared<uint64_t>(0);
  std::deque<uint8_t> m_pending;
  std::deque<Sent> m_sent;
};

}  // namespace ky::sim
