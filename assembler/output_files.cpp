#include "assembler/output_files.h"

#include <algorithm>
#include <cstdio>

#include "assembler/instruction_set.h"
#include "common/objfile.h"

namespace za {

namespace {

// Data records of one 64K segment: each run of placed bytes cut into pieces that never cross a
// 16-byte boundary. `bytes[i]` is the byte at segment offset i, -1 where nothing was placed.
void appendByteRecords(const std::vector<int32_t>& bytes, std::vector<std::string>& out) {
  std::vector<uint8_t> data;
  int start = -1;
  auto flush = [&]() {
    if (!data.empty())
      out.push_back(ky::hexRecord(static_cast<unsigned>(data.size()), static_cast<unsigned>(start), data));
    data.clear();
    start = -1;
  };
  for (int i = 0; i < static_cast<int>(bytes.size()); ++i) {
    if (bytes[i] < 0 || (start >= 0 && i % 16 == 0)) flush();
    if (bytes[i] < 0) continue;
    if (start < 0) start = i;
    data.push_back(static_cast<uint8_t>(bytes[i]));
  }
  flush();
}

// Program words as bytes, low byte first.
std::vector<int32_t> bytesOfWords(const std::vector<int32_t>& words) {
  std::vector<int32_t> bytes;
  bytes.reserve(words.size() * 2);
  for (int32_t w : words) {
    bytes.push_back(w < 0 ? -1 : w & 0xFF);
    bytes.push_back(w < 0 ? -1 : (w >> 8) & 0xFF);
  }
  return bytes;
}

// Type 04: the upper 16 bits of the addresses that follow.
std::string extendedAddressRecord(unsigned upper) {
  unsigned sum = 2 + 4 + ((upper >> 8) & 0xFF) + (upper & 0xFF);
  char buf[32];
  std::snprintf(buf, sizeof buf, ":02000004%04X%02X", upper & 0xFFFF, (0x100 - (sum & 0xFF)) & 0xFF);
  return buf;
}

bool anySet(const std::vector<int32_t>& v) {
  for (int32_t x : v)
    if (x >= 0) return true;
  return false;
}

}  // namespace

std::vector<std::string> hexRecords(const Assembly& a) {
  std::vector<std::string> out;
  if (a.device.core() == Core::Series18) {
    // INHX32 as gpasm writes it: program memory, configuration bytes at 300000h, EEPROM at F00000h.
    out.push_back(extendedAddressRecord(0));
    appendByteRecords(bytesOfWords(a.image), out);
    for (const auto& [address, bytes] :
         {std::pair{kConfig18Address, &a.config18}, std::pair{kEeprom18Address, &a.eeprom18}}) {
      if (!anySet(*bytes)) continue;
      out.push_back(extendedAddressRecord(static_cast<unsigned>(address) >> 16));
      appendByteRecords(*bytes, out);
    }
  } else {
    std::vector<int32_t> image = a.image;
    image[traitsOf(a.device.core()).configAddress] = a.configWord;
    std::vector<int32_t> bytes = bytesOfWords(image);
    if (a.device.core() != Core::Enhanced14) {
      appendByteRecords(bytes, out);
    } else {
      // INHX32 as gpasm writes it: the configuration words (byte 1000Eh) and the data EEPROM
      // (1E000h) lie beyond the first 64K bytes.
      constexpr size_t kSegment = 0x10000;
      for (size_t start = 0; start < bytes.size(); start += kSegment) {
        std::vector<int32_t> segment(
            bytes.begin() + static_cast<std::ptrdiff_t>(start),
            bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), start + kSegment)));
        if (start > 0 && !anySet(segment)) continue;
        out.push_back(extendedAddressRecord(static_cast<unsigned>(start >> 16)));
        appendByteRecords(segment, out);
      }
    }
  }
  out.push_back(":00000001FF");
  return out;
}

namespace {

// What the listing shows at the k-th word of a line: a program word, or on 18-series devices a
// configuration or EEPROM byte pair; -1 for nothing.
int32_t listedWord(const Assembly& a, int address, int k) {
  if (a.device.core() != Core::Series18)
    return address + k < static_cast<int>(a.image.size()) ? a.image[address + k] : -1;
  int byte = address + 2 * k;
  if (byte / 2 < static_cast<int>(a.image.size()) && byte < kConfig18Address) return a.image[byte / 2];
  for (const auto& [base, bytes] :
       {std::pair{kConfig18Address, &a.config18}, std::pair{kEeprom18Address, &a.eeprom18}}) {
    int i = byte - base;
    if (i >= 0 && i < static_cast<int>(bytes->size())) {
      int32_t lo = (*bytes)[i], hi = i + 1 < static_cast<int>(bytes->size()) ? (*bytes)[i + 1] : -1;
      return lo < 0 ? -1 : hi < 0 ? lo : (hi << 8) | lo;
    }
  }
  return -1;
}

}  // namespace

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
      std::snprintf(buf, sizeof buf, e.address > 0xFFFF ? "%06X " : "%04X ",
                    static_cast<unsigned>(e.address));
      head = buf;
      for (int k = 0; k < e.wordCount && k < 3; ++k) {
        int32_t w = listedWord(a, e.address, k);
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
    for (const AsmError& w : a.warnings)
      if (w.line == static_cast<int>(i + 1)) out.push_back("***** WARNING: " + w.text);
  }
  out.push_back("");
  out.push_back("SYMBOLS");
  for (const SymbolValue& s : a.symbols) {
    std::string line = s.name;
    if (line.size() < 20) line.resize(20, ' ');
    std::snprintf(buf, sizeof buf, " %s %04X", s.isLabel ? "L" : "=",
                  static_cast<unsigned>(s.value & 0xFFFF));
    line += buf;
    if (s.bit >= 0) line += "," + std::to_string(s.bit);
    out.push_back(line);
  }
  if (a.device.core() == Core::Series18) {
    // The configuration bytes from 300000h; "--" where the source set none.
    std::string line = "CONFIG";
    for (int32_t b : a.config18) {
      std::snprintf(buf, sizeof buf, b >= 0 ? " %02X" : " --", static_cast<unsigned>(b));
      line += buf;
    }
    out.push_back(line);
    return out;
  }
  std::snprintf(buf, sizeof buf, "CONFIG %04X", a.configWord);
  std::string config = buf;
  // CONFIG2 of the enhanced core, where the program set it.
  const int second = traitsOf(a.device.core()).configAddress + 1;
  if (a.device.core() == Core::Enhanced14 && a.image[second] >= 0) {
    std::snprintf(buf, sizeof buf, " %04X", static_cast<unsigned>(a.image[second]));
    config += buf;
  }
  out.push_back(config);
  return out;
}

std::vector<std::string> errorLines(const std::vector<AsmError>& errors, const std::string& sourceName) {
  std::vector<std::string> out;
  for (const AsmError& e : errors)
    out.push_back(sourceName + " (" + std::to_string(e.line) + "): ERROR: " + e.text);
  return out;
}

}  // namespace za
