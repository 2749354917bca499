// Za_ZUZ16's core: two named stages over the lines of NAME.SRC. `layOutProgram` gives every
// label its address and collects the equates; `encodeProgram` turns each line into words.
// Every instruction's size is fixed, so the addresses of the first stage are final.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "assembler/device_info.h"
#include "assembler/source_line.h"

namespace za {

constexpr int kImageWords = 0x2200;  // program memory, ID, configuration and data EEPROM
constexpr int kIdAddress = 0x2000;
constexpr int kEepromAddress = 0x2100;
// 18-series byte addresses outside program memory.
constexpr int kConfig18Address = 0x300000;
constexpr int kConfig18Bytes = 14;  // CONF0 .. CONF13
constexpr int kEeprom18Address = 0xF00000;

struct AsmError {
  int line;
  std::string text;
};

// What one source line produced, for the listing.
struct ListingEntry {
  int address = -1;  // first word (its byte address on 18-series devices), -1: none
  int wordCount = 0;
  std::optional<int64_t> value;  // EQU value, shown instead of words
  int cycles = 0;                // straight through
  int cyclesTaken = 0;           // when it skips, jumps or calls (0: always `cycles`)
};

struct SymbolValue {
  std::string name;  // as first written
  int64_t value;
  int bit;  // -1 unless an "EQU addr,bit" symbol
  bool isLabel;
};

struct Assembly {
  DeviceInfo device;
  std::vector<int32_t> image;     // program words (at least kImageWords), -1 where nothing was
                                  // placed; on 18-series devices word k is byte address 2k
  std::vector<int32_t> config18;  // 18-series configuration bytes from 300000h, -1 unset
  std::vector<int32_t> eeprom18;  // 18-series data EEPROM bytes from F00000h, -1 unset
  uint16_t configWord = 0;
  std::string id;                     // one hex digit per written ID location
  std::vector<AsmError> errors;       // sorted by line
  std::vector<AsmError> warnings;     // sorted by line; never stop the assembly
  std::vector<ListingEntry> listing;  // one per source line
  std::vector<SymbolValue> symbols;   // sorted by name
  bool ok() const { return errors.empty(); }
};

struct AssemblerOptions {
  std::string deviceFile;                          // Ky_DOD16.PIC, for ROM and PAGE; may be empty
  const ky::FileSystem* files = &ky::diskFiles();  // where deviceFile is read
};

Assembly assemble(const std::vector<std::string>& lines, const AssemblerOptions& options = {});

// The listing index of the first instruction that lies past the part's program memory, also when
// the code runs on from below into the ID words of a part whose memory ends at them; -1 when
// everything fits.
int firstEntryBeyondMemory(const Assembly& a);

// "program does not fit into the 1024 words of 16F84": said by the pager and the assembler alike.
std::string programDoesNotFit(const DeviceInfo& device);

}  // namespace za
