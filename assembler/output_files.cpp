#include "assembler/output_files.h"

#include <cstdio>

#include "assembler/instruction_set.h"
#include "programmer/objfile.h"

namespace za {

std::vector<std::string> hexRecords(const Assembly& a) {
  std::vector<int32_t> image = a.image;
  image[traitsOf(a.device.core()).configAddress] = a.configWord;
  std::vector<std::string> out;
  // Records never span a gap: each run of placed words is cut into 8-word pieces.
  std::vector<uint8_t> data;
  int start = -1;
  auto flush = [&]() {
    if (!data.empty()) out.push_back(ky::hexRecord(static_cast<unsigned>(data.size()), static_cast<unsigned>(start * 2), data));
    data.clear();
    start = -1;
  };
  for (int w = 0; w < kImageWords; ++w) {
    if (image[w] < 0 || (start >= 0 && (w % 8 == 0))) flush();
    if (image[w] < 0) continue;
    if (start < 0) start = w;
    data.push_back(static_cast<uint8_t>(image[w] & 0xFF));
    data.push_back(static_cast<uint8_t>((image[w] >> 8) & 0xFF));
  }
  flush();
  out.push_back(":00000001FF");
  return out;
}

std::vector<std::string> listingLines(const Assembly& a, const std::vector<std::string>& source,
                                      const std::string& sourceName) {
  std::vector<std::string> out;
  out.push_back("Za_ZUZ16 listing of " + sourceName + ", device " + a.device.name);
  out.push_back("");
  char buf[64];
  for (size_t i = 0; i < source.size(); ++i) {
    const ListingEntry& e = i < a.listing.size() ? a.listing[i] : ListingEntry{};
    std::string head;
    if (e.address >= 0 && e.wordCount > 0) {
      std::snprintf(buf, sizeof buf, "%04X ", e.address);
      head = buf;
      for (int k = 0; k < e.wordCount && k < 3; ++k) {
        int32_t w = e.address + k < kImageWords ? a.image[e.address + k] : -1;
        std::snprintf(buf, sizeof buf, w >= 0 ? "%04X " : "---- ", static_cast<unsigned>(w));
        head += buf;
      }
    } else if (e.value) {
      std::snprintf(buf, sizeof buf, "     =%04X ", static_cast<unsigned>(*e.value & 0xFFFF));
      head = buf;
    }
    head.resize(20, ' ');
    // Cycles, "2/3" where a skip or a conditional jump makes the difference.
    std::string cycles;
    if (e.cycles > 0) cycles = std::to_string(e.cycles);
    if (e.cyclesTaken > 0) cycles += "/" + std::to_string(e.cyclesTaken);
    cycles.resize(4, ' ');
    head += cycles;
    std::snprintf(buf, sizeof buf, "%5zu ", i + 1);
    out.push_back(head + buf + source[i]);
    for (const AsmError& err : a.errors)
      if (err.line == static_cast<int>(i + 1)) out.push_back("***** ERROR: " + err.text);
  }
  out.push_back("");
  out.push_back("SYMBOLS");
  for (const SymbolValue& s : a.symbols) {
    std::string line = s.name;
    if (line.size() < 20) line.resize(20, ' ');
    std::snprintf(buf, sizeof buf, " %s %04X", s.isLabel ? "L" : "=", static_cast<unsigned>(s.value & 0xFFFF));
    line += buf;
    if (s.bit >= 0) line += "," + std::to_string(s.bit);
    out.push_back(line);
  }
  std::snprintf(buf, sizeof buf, "CONFIG %04X", a.configWord);
  out.push_back(buf);
  return out;
}

std::vector<std::string> errorLines(const std::vector<AsmError>& errors, const std::string& sourceName) {
  std::vector<std::string> out;
  for (const AsmError& e : errors)
    out.push_back(sourceName + " (" + std::to_string(e.line) + "): ERROR: " + e.text);
  return out;
}

}  // namespace za
