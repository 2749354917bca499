/*
 * Splits the host's byte stream into loader commands and applies a FaultPlan to them. fromHost
 * must see every host byte in order, because it finds command boundaries by counting bytes,
 * numbers commands and writes, and damages a write's checksum. echo and answer then filter what
 * the host hears using that state.
 */
#include "simulator/target/linkfaults.h"

#include <cstdlib>

namespace ky::sim {

namespace {

// Counts include the command byte itself: 'W' is the letter plus five bytes.
int commandLength(uint8_t first) {
  switch (first) {
    case 'R':
    case 'r':
    case 'e': return 4;
    case 'w': return 5;
    case 'W': return 6;
    case 'm': return 9;
    default: return 1;
  }
}

// Base 0 takes "0x0C00" as hex; trailing text and negatives are refused.
bool number(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 0);
  return end && *end == '\0' && value >= 0;
}

}  // namespace

bool FaultPlan::add(const std::string& text) {
  size_t at = text.find('@');
  if (at == std::string::npos) return false;
  std::string kind = text.substr(0, at), arg = text.substr(at + 1);
  bool onward = !arg.empty() && arg.back() == '+';
  if (onward) arg.pop_back();
  long n = 0;
  if (!number(arg, n)) return false;
  // refuse alone accepts 0, an address; refuse@N+ falls through and is refused below.
  if (kind == "refuse" && !onward) {
    refused.insert(static_cast<uint32_t>(n));
    return true;
  }
  if (n < 1) return false;
  if (kind == "checksum") {
    if (onward) checksumFrom = n;
    else checksumWrites.insert(n);
    return true;
  }
  if (onward) return false;
  if (kind == "drop") dropFrom = n;
  else if (kind == "noecho") noEchoFrom = n;
  else if (kind == "vanish") vanishAt = n;
  else return false;
  return true;
}

uint8_t LinkFaults::fromHost(uint8_t byte) {
  if (m_left == 0) {
    ++m_command;
    m_kind = byte;
    m_left = commandLength(byte);
    m_position = 0;
    m_address = 0;
    m_refusing = false;
    if (byte == 'W') ++m_writes;
  }
  --m_left;
  int position = m_position++;
  if (m_kind != 'W') return byte;
  // Positions 1 and 2 build the address high byte first; position 5 is the checksum.
  if (position == 1 || position == 2) m_address = (m_address << 8) | byte;
  if (position != 5) return byte;
  bool damaged = m_plan.checksumWrites.count(m_writes) != 0 ||
                 (m_plan.checksumFrom > 0 && m_writes >= m_plan.checksumFrom);
  // A damaged write is not also refused, so its 'C' is heard unchanged.
  m_refusing = !damaged && m_plan.refused.count(m_address) != 0;
  // a checksum the chip refuses: it answers 'C' and writes nothing
  return damaged || m_refusing ? static_cast<uint8_t>(byte ^ 0x55) : byte;
}

std::optional<uint8_t> LinkFaults::echo(uint8_t sent, long command) const {
  if (m_plan.noEchoFrom > 0 && command >= m_plan.noEchoFrom) return std::nullopt;
  return sent;
}

std::optional<uint8_t> LinkFaults::answer(uint8_t byte) const {
  // Uses the current command, not the one the answer replies to.
  if (m_plan.dropFrom > 0 && m_command >= m_plan.dropFrom) return std::nullopt;
  if (m_refusing && byte == 'C') return static_cast<uint8_t>('A');
  return byte;
}

}  // namespace ky::sim
