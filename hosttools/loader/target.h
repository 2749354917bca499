// What the host must know of the chip behind a serial loader: how it counts addresses, which
// words it refuses to write, and how many words its flash takes in one go. These follow the
// loader the compiler places ($SELFPRG).
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace ky::host {

struct LoaderTarget {
  std::string device;          // "16F877A"
  bool byteAddresses = false;  // 18-series: a word at every even byte address
  int romWords = 0;
  // The first words hold the reset vector and, at the cold start, the loader itself: 256 words
  // on 14-bit parts, 200h bytes on 18-series parts.
  int protectedWords = 256;
  // Words written together, in address order: a write block the last word starts, or an erase
  // block the first word clears (the whole block must then follow).
  int unitWords = 1;

  // The address the loader speaks for word index `word` (a byte address on 18-series parts).
  unsigned loaderAddress(unsigned word) const { return byteAddresses ? word * 2 : word; }
  // "0C00h" as listings write it, in the loader's addresses.
  std::string addressText(unsigned word) const;
};

// Describes `device` from the device file (Ky_DOD16.PIC: ROM and ERASE); nullopt when the file
// does not know it or the part is no 14-bit or 18-series part.
std::optional<LoaderTarget> describeLoaderTarget(const std::string& device, const std::string& deviceFile);

// The program words of a file: word index -> word, program memory only (configuration, ID and
// data EEPROM lie beyond the loader's reach).
using ProgramWords = std::map<unsigned, uint16_t>;

enum class FileFault { None, NotFound, Unreadable, NoDevice, UnknownDevice, OutsideMemory };

struct ProgramFile {
  FileFault fault = FileFault::None;
  std::string path;    // the file read (BASE.OBJ or BASE.HEX, as found)
  std::string detail;  // the reader's words, or the device name
  LoaderTarget target;
  ProgramWords words;
  bool ok() const { return fault == FileFault::None; }
};

// Reads BASE.OBJ, or BASE.HEX when there is none. The part is `device` when given, else the
// DEVICE line of BASE.SRC (the compiler's output beside the file), else the object file's trailer.
ProgramFile readProgramFile(const std::string& base, const std::string& device,
                            const std::string& programFolder);

}  // namespace ky::host
