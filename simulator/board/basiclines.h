// Which BASIC line each program address belongs to, from the assembler's listing (NAME.LST):
// the compiler puts each BASIC line before its code as a comment (";\xF8~\xF800012 LET ..."),
// and the listing gives each code line its address.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ky::board {

class BasicLines {
 public:
  // From the listing's text; empty when it has no BASIC lines (an assembler program).
  static BasicLines fromListing(const std::string& listing);

  // The BASIC line of the instruction at `address`; nothing for the runtime library and frame.
  std::optional<int> lineOf(uint32_t address) const;
  // The line whose call returns to `returnAddress`: the call stands just before it, one word on
  // the 12- and 14-bit cores; on the 18 series (byte addresses) an rcall of two bytes or a call of
  // four.
  std::optional<int> callerOf(uint32_t returnAddress, bool byteAddresses) const;
  // The address where line `line`'s code begins; nothing for a line without code.
  std::optional<uint32_t> firstAddress(int line) const;
  // The first address of every line with code, for stepping line by line.
  std::vector<uint32_t> lineStarts() const;
  bool empty() const { return m_lines.empty(); }

 private:
  std::map<uint32_t, int> m_lines;
  std::map<int, uint32_t> m_first;
};

}  // namespace ky::board
