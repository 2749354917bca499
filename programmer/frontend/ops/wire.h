// What the operations' files share about the bytes on the wire: a word is sent high byte first,
// a user-ID location carries one hex digit of the ID, and the board needs a pause after a write.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "common/objfile.h"

namespace ky::wire {

using namespace std::chrono_literals;

constexpr auto kAfterProgramWait = 100ms;

inline uint8_t high(unsigned w) { return static_cast<uint8_t>((w >> 8) & 0xFF); }
inline uint8_t low(unsigned w) { return static_cast<uint8_t>(w & 0xFF); }

// The k-th digit of the ID (0..3); missing or foreign digits count as 0.
inline int idNibble(const std::string& id, int k) {
  std::string padded = id;
  padded.resize(4, '0');
  int v = hexByte(padded.substr(k, 1));
  return v < 0 ? 0 : v;
}

}  // namespace ky::wire
