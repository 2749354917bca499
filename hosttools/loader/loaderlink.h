// The host side of the serial loader's commands over one pin. The cable joins the host's TX and
// RX on that pin, so every byte the host sends comes back to it first (the echo); the loader's
// answer follows the whole command.
//   'R' ah al n        -> n words (n = 0: 256), high byte first, then a checksum byte
//   'W' ah al dh dl cs -> 'K' written, 'C' checksum wrong, 'A' address refused
//   'Q'                -> 'K', and the program starts
//   anything else      -> '?'
// At a stop of the single step ($DEBUG) the chip has sent 'B' ah al (the statement's address) and
// waits for the host:
//   'g'                -> nothing: the program goes on
//   'm' 4 x (ah al)    -> 'K': breakpoints 0..3 (FFFFh in the first: every statement)
//   'r' ah al n        -> n RAM bytes (n = 0: 256), then a checksum byte
//   'e' ah al n        -> the same from the data EEPROM ('?' where the part has none)
//   'w' ah al d cs     -> 'K' written, 'C' checksum wrong
// A checksum makes the bytes it closes add up to 0 (mod 256).
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "programmer/serial/channel.h"

namespace ky::host {

enum class LinkStatus {
  Ok,
  NoEcho,       // our own bytes did not come back whole: the cable or the pin
  WrongEcho,    // they came back changed
  NoAnswer,     // the loader said nothing within the time
  BadChecksum,  // a read answer whose checksum is wrong
  Refused,      // 'A'
  Checksum,     // 'C': the loader got a damaged write
  Unexpected,   // an answer byte that is none of the expected ones
  PortGone,     // the line hung up
};

const char* linkStatusText(LinkStatus status);

class LoaderLink {
 public:
  explicit LoaderLink(ByteChannel& port) : m_port(port) {}

  // One byte the loader answers with '?': proof that it listens.
  LinkStatus probe(std::chrono::milliseconds answerWithin);
  // Reads `count` (1..256) words from `address` (the loader's address) into `words`.
  LinkStatus read(unsigned address, int count, std::vector<uint16_t>& words);
  LinkStatus write(unsigned address, uint16_t word);
  LinkStatus quit();

  // The single step. A stop: 'B' and the address within `within`.
  LinkStatus awaitStop(std::chrono::milliseconds within, unsigned& address);
  LinkStatus go();
  // One byte, its echo heard; no answer awaited.
  LinkStatus sendByte(uint8_t byte) { return send({byte}); }
  LinkStatus setBreakpoints(const uint16_t (&addresses)[4]);
  // Reads `count` (1..256) bytes of RAM (or of the data EEPROM) from `address`.
  LinkStatus readData(bool eeprom, unsigned address, int count, std::vector<uint8_t>& bytes);
  LinkStatus writeRam(unsigned address, uint8_t value);

  // Bytes sent and received (echo included) since the start, for the figures of a download.
  long bytesSent() const { return m_sent; }
  long bytesReceived() const { return m_received; }
  // What the last failed exchange heard, as hex bytes ("57 0C" ...), for the message.
  const std::string& lastHeard() const { return m_heard; }

 private:
  LinkStatus send(const std::vector<uint8_t>& bytes);
  LinkStatus receive(uint8_t* buffer, int count, std::chrono::milliseconds within);
  LinkStatus answerByte(uint8_t& answer);
  LinkStatus receiveChecked(std::vector<uint8_t>& answer);
  LinkStatus answerK();

  ByteChannel& m_port;
  long m_sent = 0;
  long m_received = 0;
  std::string m_heard;
};

}  // namespace ky::host
