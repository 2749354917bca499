// Zar7Adoz's model: seven segments and the point, which port bit drives each, common anode or
// cathode, and the LOOKUP or DATA line of the port bytes.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ky::utilities {

// a .. g and the point, as the data sheets letter them; bit n of a segment mask is segment n.
enum Segment { SegA, SegB, SegC, SegD, SegE, SegF, SegG, SegDp, kSegmentCount };
const char* segmentName(int segment);  // "a" .. "g", "dp"

// The port bit (0..7) that drives each segment; the plain wiring puts a on bit 0.
struct SegmentWiring {
  std::array<int, kSegmentCount> bitOf{0, 1, 2, 3, 4, 5, 6, 7};
  bool commonAnode = false;  // a segment lights when its pin is low
};
// Every bit used exactly once.
bool validWiring(const SegmentWiring& wiring);

// The byte on the port that lights the segments of `mask`.
std::uint8_t portByte(std::uint8_t mask, const SegmentWiring& wiring);

struct SegmentSymbol {
  std::string name;
  std::uint8_t mask = 0;
};
// 0 .. 9 and A, b, C, d, E, F: the shapes every 7-segment data sheet shows.
std::vector<SegmentSymbol> hexDigitSymbols();

enum class TableForm { Lookup, Data };
// LOOKUP destination index b0 b1 ... in one line (at most 48 values, the statement's token
// limit), or DATA lines of up to 16 values; a comment line names the symbols first.
inline constexpr int kMostLookupValues = 48;
std::vector<std::string> tableLines(const std::vector<SegmentSymbol>& symbols, const SegmentWiring& wiring,
                                    TableForm form, const std::string& destination = "SEG",
                                    const std::string& index = "DIGIT");

}  // namespace ky::utilities
