/*
 * Turns segment masks into port bytes for a given wiring and formats them as a LOOKUP line or as
 * DATA lines. A mask has segment n in bit n. portByte moves each lit segment to its wired port bit
 * and inverts the byte for common anode. tableLines calls portByte for each symbol. portByte
 * relies on every bitOf value lying in 0..7, which validWiring checks.
 */
#include "utilities/core/sevenseg.h"

#include <algorithm>

namespace ky::utilities {

namespace {
constexpr std::size_t kDataValuesPerLine = 16;
}

const char* segmentName(int segment) {
  static const char* const kNames[kSegmentCount] = {"a", "b", "c", "d", "e", "f", "g", "dp"};
  // There is no bounds check, so `segment` must be in 0..7.
  return kNames[segment];
}

bool validWiring(const SegmentWiring& wiring) {
  unsigned seen = 0;
  for (int bit : wiring.bitOf) {
    // `seen` collects the bits already used. Moving dp to bit 0, for example, collides with a and
    // fails. Eight segments on eight distinct bits means every bit is used once.
    if (bit < 0 || bit > 7 || (seen & (1u << bit))) return false;
    seen |= 1u << bit;
  }
  return true;
}

std::uint8_t portByte(std::uint8_t mask, const SegmentWiring& wiring) {
  unsigned byte = 0;
  for (int seg = 0; seg < kSegmentCount; ++seg)
    if (mask & (1u << seg)) byte |= 1u << wiring.bitOf[seg];
  // "1" is mask 0x06, which plain wiring leaves as 0x06 and common anode turns into 0xF9 = 249.
  return static_cast<std::uint8_t>(wiring.commonAnode ? ~byte : byte);
}

std::vector<SegmentSymbol> hexDigitSymbols() {
  auto m = [](std::initializer_list<Segment> segs) {
    unsigned mask = 0;
    for (Segment s : segs) mask |= 1u << s;
    return static_cast<std::uint8_t>(mask);
  };
  return {
      {"0", m({SegA, SegB, SegC, SegD, SegE, SegF})},
      {"1", m({SegB, SegC})},
      {"2", m({SegA, SegB, SegD, SegE, SegG})},
      {"3", m({SegA, SegB, SegC, SegD, SegG})},
      {"4", m({SegB, SegC, SegF, SegG})},
      {"5", m({SegA, SegC, SegD, SegF, SegG})},
      {"6", m({SegA, SegC, SegD, SegE, SegF, SegG})},
      {"7", m({SegA, SegB, SegC})},
      {"8", m({SegA, SegB, SegC, SegD, SegE, SegF, SegG})},
      {"9", m({SegA, SegB, SegC, SegD, SegF, SegG})},
      {"A", m({SegA, SegB, SegC, SegE, SegF, SegG})},
      {"b", m({SegC, SegD, SegE, SegF, SegG})},
      {"C", m({SegA, SegD, SegE, SegF})},
      {"d", m({SegB, SegC, SegD, SegE, SegG})},
      {"E", m({SegA, SegD, SegE, SegF, SegG})},
      {"F", m({SegA, SegE, SegF, SegG})},
  };
}

std::vector<std::string> tableLines(const std::vector<SegmentSymbol>& symbols, const SegmentWiring& wiring,
                                    TableForm form, const std::string& destination,
                                    const std::string& index) {
  std::string names;
  for (const SegmentSymbol& s : symbols) names += " " + s.name;
  std::vector<std::string> lines{std::string("' 7-segment, common ") +
                                 (wiring.commonAnode ? "anode" : "cathode") + ":" + names};
  if (form == TableForm::Lookup) {
    std::string line = "LOOKUP " + destination + " " + index;
    // Symbols beyond the 48th are left out of the LOOKUP line without notice.
    std::size_t count = std::min<std::size_t>(symbols.size(), kMostLookupValues);
    for (std::size_t i = 0; i < count; ++i) line += " " + std::to_string(portByte(symbols[i].mask, wiring));
    lines.push_back(line);
    return lines;
  }
  // DATA holds 16 values per line, so 17 symbols give a line of 16 and a line of 1. With no
  // symbols there is only the comment line.
  for (std::size_t first = 0; first < symbols.size(); first += kDataValuesPerLine) {
    std::string line = "DATA ";
    for (std::size_t i = first; i < std::min(symbols.size(), first + kDataValuesPerLine); ++i)
      line += (i > first ? ", " : "") + std::to_string(portByte(symbols[i].mask, wiring));
    lines.push_back(line);
  }
  return lines;
}

}  // namespace ky::utilities
