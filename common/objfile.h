// Object and Intel-HEX files. An object file is Intel HEX plus one record of our own, the trailer
// record at word address 0x2080 (no part has memory there), that carries device number,
// configuration and user ID; both the byte-addressed and the word-addressed variant are read and
// written by the same code. Older files kept the trailer at 0x0FFD, where it is still read.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/memimage.h"

namespace ky {

// Why a file was not loaded. A file is taken only whole: every line a record (or a ";" comment
// or blank), every checksum right, at least one record that stores something, and the
// end-of-file record last, so that a cut-off or foreign file never reaches a device.
// OutsideMemory and Overlap name a word address: data where no part has memory, or two records
// that store different words at one address.
enum class LoadFault {
  None,
  CannotOpen,
  IsDirectory,
  Empty,
  BadRecord,
  BadChecksum,
  NoData,
  NoEnd,
  OutsideMemory,
  Overlap
};

struct LoadResult {
  LoadFault fault = LoadFault::None;
  int line = 0;              // BadRecord, BadChecksum: 1-based line number
  std::string systemReason;  // CannotOpen, IsDirectory: the system's words
  unsigned address = 0;      // OutsideMemory, Overlap: word address
  bool ok() const { return fault == LoadFault::None; }
};

// Checks the lines of a file as loadObjFile takes them.
LoadResult checkObjLines(const std::vector<std::string>& lines);

// Loads a HEX/OBJ file into the image; on any fault the image stays exactly as it was.
LoadResult loadObjFile(const std::string& path, MemoryImage& image);
// The same, for callers that only need to know whether the file was taken.
bool readObjFile(const std::string& path, MemoryImage& image);

// The loading steps on lines already read: clears, detects the format, parses every record.
// The result names the first address outside every memory or stored twice with different words.
LoadResult readObjLines(const std::vector<std::string>& lines, MemoryImage& image);

// The first program word or data byte the image holds (not erased) that `device` does not have;
// nullopt when the whole image fits. Addresses as in HEX files (data from 0x2100).
std::optional<unsigned> addressOutsidePart(const MemoryImage& image, int device);

// Format of a file from its first record line: a line whose byte count does not match its length
// counts words, so it is "IntelHex 16". nullopt when no line is a record.
std::optional<HexFormat> detectHexFormat(const std::vector<std::string>& lines);

// Word address of the trailer record we write.
constexpr unsigned kTrailerWordAddress = 0x2080;

// The lines writeObjFile writes; empty when the image names no known device.
std::vector<std::string> objLines(const MemoryImage& image);

// Plain Intel HEX of the image, as any HEX reader takes it: program memory and data EEPROM of
// the device, the ID and configuration words, no trailer; empty when the device is unknown.
std::vector<std::string> hexLines(const MemoryImage& image);

// Writes the image in its format (a ".HEX" name gets plain Intel HEX) whole: a temporary file
// renamed into place; false, with the system's reason, when the device is unknown or the file
// cannot be written. Asking before an existing file is replaced is the caller's part.
bool writeObjFile(const std::string& path, const MemoryImage& image, std::string* reason = nullptr);

// The configuration word a trailer record stands for on this device: the record carries only
// some bits, the rest are the device's fixed ones.
uint16_t configFromTrailer(int device, unsigned raw);

// Two hex digits (either case; a single digit reads as if "0" stood before it) -> 0..255,
// or -1 when the text is not hex.
int hexByte(std::string_view text);
std::string hexByteText(unsigned value);  // "0F"
std::string hexWordText(unsigned value);  // "3FFF"

// ":" + count + address + type 00 + data + checksum.
std::string hexRecord(unsigned count, unsigned address, const std::vector<uint8_t>& bytes);

}  // namespace ky
