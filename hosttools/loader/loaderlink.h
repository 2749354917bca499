// The host side of the serial loader's commands over one pin. The cable joins the host's TX and
// RX on that pin, so every byte the host sends comes back to it first (the echo); the loader's
// answer follows the whole command.
//   'R' ah al n        -> n words (n = 0: 256), high byte first, then a checksum byte
//   'W' ah al dh dl cs -> 'K' written, 'C' checksum wrong, 'A' address refused
//   'Q'                -> 'K', and the program starts
//   anything else      -> '?'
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
  NoEcho,      // our own bytes did not come back whole: the cable or the pin
  WrongEcho,   // they came back changed
  NoAnswer,    // the loader said nothing within the time
  BadChecksum, // a read answer whose checksum is wrong
  Refused,     // 'A'
  Checksum,    // 'C': the loader got a damaged write
  Unexpected,  // an answer byte that is none of the expected ones
  PortGone,    // the line hung up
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

  // Bytes sent and received (echo included) since the start, for the figures of a download.
  long bytesSent() const { return m_sent; }
  long bytesReceived() const { return m_received; }
  // What the last failed exchange heard, as hex bytes ("57 0C" ...), for the message.
  const std::string& lastHeard() const { return m_heard; }

 private:
  LinkStatus send(const std::vector<uint8_t>& bytes);
  LinkStatus receive(uint8_t* buffer, int count, std::chrono::milliseconds within);
  LinkStatus answerByte(uint8_t& answer);

  ByteChannel& m_port;
  long m_sent = 0;
  long m_received = 0;
  std::string m_heard;
};

}  // namespace ky::host
