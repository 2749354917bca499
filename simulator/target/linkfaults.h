// ky-target's line faults, for the download tool's tests: the host's bytes are split into loader
// commands ('R', 'r' and 'e' and three bytes, 'W' and five, 'w' and four, 'm' and eight, any
// other byte alone) and numbered
// from 1; a fault names the command it starts at.
#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace ky::sim {

struct FaultPlan {
  long dropFrom = 0;              // drop@N: the chip's answers from command N on never reach the host
  long noEchoFrom = 0;            // noecho@N: from command N on the host hears no echo of its bytes
  long vanishAt = 0;              // vanish@N: the terminal goes away when command N begins
  std::set<long> checksumWrites;  // checksum@N: the N-th write arrives with a damaged checksum
  long checksumFrom = 0;          // checksum@N+: every write from the N-th on
  std::set<uint32_t> refused;     // refuse@ADDR: writes to ADDR are answered 'A', nothing written

  // "drop@3", "checksum@2+", "refuse@0x0C00" ...; false for a fault it does not know.
  bool add(const std::string& text);
};

class LinkFaults {
 public:
  explicit LinkFaults(FaultPlan plan) : m_plan(std::move(plan)) {}

  // The byte the chip receives for one the host sent; counts commands.
  uint8_t fromHost(uint8_t byte);
  // The command the last byte from the host belonged to (0 before any).
  long command() const { return m_command; }
  bool vanishNow() const { return m_plan.vanishAt > 0 && m_command >= m_plan.vanishAt; }
  // What the host hears of its own byte sent within `command`.
  std::optional<uint8_t> echo(uint8_t sent, long command) const;
  // What the host hears of a byte the chip sent.
  std::optional<uint8_t> answer(uint8_t byte) const;
  // The host starts afresh (a reset): the next byte begins a command.
  void restart() { m_left = 0; }

 private:
  FaultPlan m_plan;
  long m_command = 0;
  long m_writes = 0;
  int m_left = 0;      // bytes still to come in the current command
  int m_position = 0;  // the current byte's place in its command
  uint8_t m_kind = 0;
  uint32_t m_address = 0;
  bool m_refusing = false;  // the chip's 'C' for the current write is heard as 'A'
};

}  // namespace ky::sim
