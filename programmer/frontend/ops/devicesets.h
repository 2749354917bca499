// Device-number lists as the per-device rules state them: "0-3, 6, 7, 20, 21" reads as
// in(d, {{0, 3}, 6, 7, 20, 21}), so a rule and its list can be compared line by line.
#pragma once
#include <initializer_list>

namespace ky {

struct Span {
  int lo, hi;
  constexpr Span(int n) : lo(n), hi(n) {}
  constexpr Span(int a, int b) : lo(a), hi(b) {}
};

constexpr bool in(int device, std::initializer_list<Span> spans) {
  for (const Span& s : spans)
    if (device >= s.lo && device <= s.hi) return true;
  return false;
}

constexpr bool bitSet(unsigned word, int bit) { return (word >> bit) & 1u; }

}  // namespace ky
