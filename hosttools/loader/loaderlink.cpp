/*
 * Carries out the loader's commands over a line on which every sent byte echoes back. send writes
 * the bytes, then reads and compares their echo; receive reads an exact count within a time limit.
 * Each command builds its bytes, sends them and reads its answer through answerByte, answerK or
 * receiveChecked. Every exchange adds to the sent and received counts, and a failure that heard
 * something records it as hex in m_heard for the caller's message. Nothing here retries: each
 * status goes back to the caller.
 */
#include "hosttools/loader/loaderlink.h"

#include <cstdio>

namespace ky::host {
namespace {

using std::chrono::milliseconds;

// The echo of our own bytes comes back while they go out; a slow adapter may hold them a while.
constexpr milliseconds kEchoSlack{200};
// A loader answers a whole command at once; the flash write before 'K' takes a few ms on a chip.
constexpr milliseconds kAnswerWithin{500};
// 9600 baud: ten bit times a byte, rounded up.
constexpr milliseconds kByteTime{2};

// Gives space-separated upper-case hex, so {0x57, 0x0C} becomes "57 0C"; a count of zero or less
// gives an empty string.
std::string hexBytes(const uint8_t* bytes, int count) {
  std::string text;
  char one[4];
  for (int k = 0; k < count; ++k) {
    std::snprintf(one, sizeof one, k ? " %02X" : "%02X", bytes[k]);
    text += one;
  }
  return text;
}

// Computes the checksum over bytes[from..]. For W 0C 00 12 34 with from = 1 the sum is 52h, so the
// result is AEh, and 52h + AEh = 100h, which is 0 mod 256. Starting at 1 leaves the command letter
// out.
uint8_t checksumOf(const std::vector<uint8_t>& bytes, size_t from) {
  unsigned sum = 0;
  for (size_t k = from; k < bytes.size(); ++k) sum += bytes[k];
  return static_cast<uint8_t>(-sum & 0xFF);
}

}  // namespace

const char* linkStatusText(LinkStatus status) {
  switch (status) {
    case LinkStatus::Ok: return "ok";
    case LinkStatus::NoEcho: return "echo lost";
    case LinkStatus::WrongEcho: return "echo changed";
    case LinkStatus::NoAnswer: return "no answer";
    case LinkStatus::BadChecksum: return "checksum of the answer wrong";
    case LinkStatus::Refused: return "address refused";
    case LinkStatus::Checksum: return "checksum refused";
    case LinkStatus::Unexpected: return "unexpected answer";
    case LinkStatus::PortGone: return "port gone";
  }
  return "?";
}

// Reads exactly `count` bytes or reports why not. The bytes of a short read still count as
// received and are kept in m_heard, and a hung-up port is told apart from silence.
LinkStatus LoaderLink::receive(uint8_t* buffer, int count, milliseconds within) {
  m_port.setReadTimeout(within);
  int got = m_port.read(buffer, count);
  if (got > 0) m_received += got;
  if (got == count) return LinkStatus::Ok;
  m_heard = hexBytes(buffer, got);
  return m_port.hungUp() ? LinkStatus::PortGone : LinkStatus::NoAnswer;
}

LinkStatus LoaderLink::send(const std::vector<uint8_t>& bytes) {
  const int count = static_cast<int>(bytes.size());
  int written = m_port.write(bytes.data(), count);
  m_sent += written > 0 ? written : 0;
  // A short write is PortGone when the line hung up or closed, and NoEcho otherwise.
  if (written != count)
    return m_port.hungUp() || !m_port.isOpen() ? LinkStatus::PortGone : LinkStatus::NoEcho;
  std::vector<uint8_t> echo(bytes.size());
  // The echo gets 2 ms a byte plus the slack, so a six-byte write command waits 212 ms. Silence
  // here means our own bytes never came back, so NoAnswer becomes NoEcho.
  LinkStatus status = receive(echo.data(), count, kByteTime * count + kEchoSlack);
  if (status == LinkStatus::NoAnswer) return LinkStatus::NoEcho;
  if (status != LinkStatus::Ok) return status;
  if (echo == bytes) return LinkStatus::Ok;
  m_heard = hexBytes(echo.data(), count);
  return LinkStatus::WrongEcho;
}

LinkStatus LoaderLink::answerByte(uint8_t& answer) { return receive(&answer, 1, kAnswerWithin); }

LinkStatus LoaderLink::probe(milliseconds answerWithin) {
  // Drops bytes left in the port, so a stale byte is not taken for the echo or for the '?'.
  m_port.purge();
  if (LinkStatus s = send({'U'}); s != LinkStatus::Ok) return s;
  uint8_t answer = 0;
  if (LinkStatus s = receive(&answer, 1, answerWithin); s != LinkStatus::Ok) return s;
  return answer == '?' ? LinkStatus::Ok : LinkStatus::Unexpected;
}

LinkStatus LoaderLink::read(unsigned address, int count, std::vector<uint16_t>& words) {
  // A count of 256 goes out as the byte 0, which the loader reads as 256.
  if (LinkStatus s = send({'R', uint8_t(address >> 8), uint8_t(address), uint8_t(count)});
      s != LinkStatus::Ok)
    return s;
  // The answer holds two bytes a word plus the checksum; `words` is replaced only when the whole
  // answer arrived and checked.
  std::vector<uint8_t> answer(static_cast<size_t>(2 * count + 1));
  if (LinkStatus s = receiveChecked(answer); s != LinkStatus::Ok) return s;
  words.clear();
  for (int k = 0; k < count; ++k)
    words.push_back(static_cast<uint16_t>(answer[2 * k] << 8 | answer[2 * k + 1]));
  return LinkStatus::Ok;
}

// The answer's bytes, the last a checksum over them all.
LinkStatus LoaderLink::receiveChecked(std::vector<uint8_t>& answer) {
  const int bytes = static_cast<int>(answer.size());
  // The time grows with the answer: 256 words are 513 bytes, allowed 500 + 1026 ms. Summing every
  // byte, the checksum included, must give 0 mod 256.
  if (LinkStatus s = receive(answer.data(), bytes, kAnswerWithin + kByteTime * bytes); s != LinkStatus::Ok)
    return s;
  unsigned sum = 0;
  for (uint8_t b : answer) sum += b;
  if ((sum & 0xFF) == 0) return LinkStatus::Ok;
  m_heard = hexBytes(answer.data(), bytes);
  return LinkStatus::BadChecksum;
}

// Any byte other than 'K' is kept in m_heard; only 'C' becomes Checksum.
LinkStatus LoaderLink::answerK() {
  uint8_t answer = 0;
  if (LinkStatus s = answerByte(answer); s != LinkStatus::Ok) return s;
  if (answer == 'K') return LinkStatus::Ok;
  m_heard = hexBytes(&answer, 1);
  return answer == 'C' ? LinkStatus::Checksum : LinkStatus::Unexpected;
}

LinkStatus LoaderLink::write(unsigned address, uint16_t word) {
  std::vector<uint8_t> command{'W', uint8_t(address >> 8), uint8_t(address), uint8_t(word >> 8),
                               uint8_t(word)};
  // The checksum covers the address and data but not the 'W'.
  command.push_back(checksumOf(command, 1));
  if (LinkStatus s = send(command); s != LinkStatus::Ok) return s;
  uint8_t answer = 0;
  if (LinkStatus s = answerByte(answer); s != LinkStatus::Ok) return s;
  switch (answer) {
    case 'K': return LinkStatus::Ok;
    case 'A': return LinkStatus::Refused;
    case 'C': return LinkStatus::Checksum;
    default: m_heard = hexBytes(&answer, 1); return LinkStatus::Unexpected;
  }
}

LinkStatus LoaderLink::quit() {
  if (LinkStatus s = send({'Q'}); s != LinkStatus::Ok) return s;
  uint8_t answer = 0;
  if (LinkStatus s = answerByte(answer); s != LinkStatus::Ok) return s;
  return answer == 'K' ? LinkStatus::Ok : LinkStatus::Unexpected;
}

// The first byte may take as long as `within`, since the program runs until it stops. Once 'B' has
// come, the address bytes must follow within the usual answer time: 'B' 0C 00 gives 0C00h.
LinkStatus LoaderLink::awaitStop(milliseconds within, unsigned& address) {
  uint8_t stop[3] = {};
  if (LinkStatus s = receive(stop, 1, within); s != LinkStatus::Ok) return s;
  if (stop[0] != 'B') {
    m_heard = hexBytes(stop, 1);
    return LinkStatus::Unexpected;
  }
  if (LinkStatus s = receive(stop + 1, 2, kAnswerWithin); s != LinkStatus::Ok) return s;
  address = static_cast<unsigned>(stop[1] << 8 | stop[2]);
  return LinkStatus::Ok;
}

// No answer follows 'g', so only the echo is checked.
LinkStatus LoaderLink::go() { return send({'g'}); }

// Sends nine bytes, 'm' and four addresses with each high byte first, and expects 'K' in answer.
LinkStatus LoaderLink::setBreakpoints(const uint16_t (&addresses)[4]) {
  std::vector<uint8_t> command{'m'};
  for (uint16_t a : addresses) {
    command.push_back(uint8_t(a >> 8));
    command.push_back(uint8_t(a));
  }
  if (LinkStatus s = send(command); s != LinkStatus::Ok) return s;
  return answerK();
}

LinkStatus LoaderLink::readData(bool eeprom, unsigned address, int count, std::vector<uint8_t>& bytes) {
  if (LinkStatus s =
          send({uint8_t(eeprom ? 'e' : 'r'), uint8_t(address >> 8), uint8_t(address), uint8_t(count)});
      s != LinkStatus::Ok)
    return s;
  // The answer holds n data bytes and the checksum; the checksum byte is cut off before the bytes
  // are handed back.
  std::vector<uint8_t> answer(static_cast<size_t>(count + 1));
  if (LinkStatus s = receiveChecked(answer); s != LinkStatus::Ok) return s;
  bytes.assign(answer.begin(), answer.end() - 1);
  return LinkStatus::Ok;
}

LinkStatus LoaderLink::writeRam(unsigned address, uint8_t value) {
  std::vector<uint8_t> command{'w', uint8_t(address >> 8), uint8_t(address), value};
  // As with 'W', the checksum covers the address and value but not the command letter.
  command.push_back(checksumOf(command, 1));
  if (LinkStatus s = send(command); s != LinkStatus::Ok) return s;
  return answerK();
}

}  // namespace ky::host
