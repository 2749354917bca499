// Object and Intel-HEX files. An object file is Intel HEX plus one record of our own, the trailer
// record at word address 0x0FFD, that carries device number, configuration and user ID; both the
// byte-addressed and the word-addressed variant are read and written by the same code.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "programmer/memimage.h"

namespace ky {

// Why a file was not loaded. A file is taken only whole: every line a record (or a ";" comment
// or blank), every checksum right, at least one record that stores something, and the
// end-of-file record last, so that a cut-off or foreign file never reaches a device.
enum class LoadFault { None, CannotOpen, IsDirectory, Empty, BadRecord, BadChecksum, NoData, NoEnd };

struct LoadResult {
  LoadFault fault = LoadFault::None;
  int line = 0;              // BadRecord, BadChecksum: 1-based line number
  std::string systemReason;  // CannotOpen, IsDirectory: the system's words
  bool ok() const { return fault == LoadFault::None; }
};

// Checks the lines of a file as loadObjFile takes them.
LoadResult checkObjLines(const std::vector<std::string>& lines);

// Loads a HEX/OBJ file into the image; on any fault the image stays exactly as it was.
LoadResult loadObjFile(const std::string& path, MemoryImage& image);
// The same, for callers that only need to know whether the file was taken.
bool Lese_obj(const std::string& path, MemoryImage& image);

// The loading steps on lines already read: clears, detects the format, parses every record.
void readObjLines(const std::vector<std::string>& lines, MemoryImage& image);

// Format of a file from its first record line: a line whose byte count does not match its length
// counts words, so it is "IntelHex 16". nullopt when no line is a record.
std::optional<HexFormat> detectHexFormat(const std::vector<std::string>& lines);

// One line into the image, in the image's current format. Lines that do not parse, and addresses
// outside the images, change nothing.
void parseObjRecord(std::string_view line, MemoryImage& image);

// The lines Schreibe_obj writes; empty when the image names no known device.
std::vector<std::string> objLines(const MemoryImage& image);

// Writes the image in its format; false when the device is unknown or the file cannot be written.
// Asking before an existing file is replaced is the caller's part.
bool Schreibe_obj(const std::string& path, const MemoryImage& image);

// The configuration word a trailer record stands for on this device: the record carries only
// some bits, the rest are the device's fixed ones.
uint16_t configFromTrailer(int device, unsigned raw);

// Two hex digits (either case; a single digit reads as if "0" stood before it) -> 0..255,
// or -1 when the text is not hex.
int hexByte(std::string_view text);
std::string hexByteText(unsigned value);          // "0F"
std::string hexWordText(unsigned value);          // "3FFF"

// ":" + count + address + type 00 + data + checksum.
std::string hexRecord(unsigned count, unsigned address, const std::vector<uint8_t>& bytes);

}  // namespace ky
