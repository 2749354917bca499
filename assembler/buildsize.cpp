/*
 * Reports the size of a finished build. sizeLineOfBuild reads NAME.HEX and NAME.SRC and takes the
 * part from the source's DEVICE line. It describes that part with the program folder's device file
 * to learn its program-memory size. It then counts the distinct program words in the HEX records
 * below that size and passes the count, with the RAM figure from the source header, to sizeLine. A
 * missing file, a missing device line or a HEX text with no valid record yields nullopt.
 */
#include "assembler/buildsize.h"

#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>

#include "assembler/device_info.h"
#include "common/objfile.h"
#include "common/paths.h"

namespace za {

namespace {

// The compiler writes its header in the first ten lines; a program's own comments come later.
constexpr size_t kHeaderLines = 12;

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string deviceOfSource(const std::vector<std::string>& source) {
  for (const std::string& line : source) {
    std::istringstream words(line);
    std::string first, operand;
    // Blank lines, comment lines, other statements and a DEVICE without an operand are skipped.
    // The first DEVICE line found wins, and only its operand up to a comma is used.
    if (!(words >> first) || first[0] == ';' || upper(first) != "DEVICE" || !(words >> operand)) continue;
    return deviceNameFromOperands(operand.substr(0, operand.find(',')));
  }
  return {};
}

}  // namespace

std::optional<RamFigure> ramFromSource(const std::vector<std::string>& source) {
  for (size_t i = 0; i < source.size() && i < kHeaderLines; ++i) {
    RamFigure ram;
    // The widths %2s and %5s bound the reads to these buffers, and the words that are read must
    // then equal "of" and "bytes" exactly.
    char of[3] = {}, bytes[6] = {};
    if (std::sscanf(source[i].c_str(), ";RAM: %d %2s %d %5s", &ram.used, of, &ram.total, bytes) == 4 &&
        std::string(of) == "of" && std::string(bytes) == "bytes")
      return ram;
  }
  return std::nullopt;
}

std::optional<int> programWordsInHex(const std::vector<std::string>& hex, int romWords) {
  std::set<long> words;
  long base = 0;
  bool anyRecord = false;
  for (const std::string& line : hex) {
    if (line.size() < 11 || line[0] != ':') continue;
    const int count = ky::hexByte(line.substr(1, 2));
    const int high = ky::hexByte(line.substr(3, 2)), low = ky::hexByte(line.substr(5, 2));
    const int type = ky::hexByte(line.substr(7, 2));
    if (count < 0 || high < 0 || low < 0 || type < 0 || line.size() < 11 + 2 * static_cast<size_t>(count))
      continue;
    anyRecord = true;
    // A type-4 record sets address bits 16 and up: data 0001 gives base 10000h. A type-2 record
    // shifts the segment by 4 instead.
    if (type == 4 && count == 2)
      base = static_cast<long>(ky::hexByte(line.substr(9, 2)) << 8 | ky::hexByte(line.substr(11, 2))) << 16;
    if (type == 2 && count == 2)
      base = static_cast<long>(ky::hexByte(line.substr(9, 2)) << 8 | ky::hexByte(line.substr(11, 2))) << 4;
    if (type != 0) continue;
    // Bytes are halved into word addresses: 4 bytes at 0010h cover words 8 and 9. The set counts
    // each word once, even when records repeat it.
    const long address = base + (high << 8 | low);
    for (int i = 0; i < count; ++i)
      if ((address + i) / 2 < romWords) words.insert((address + i) / 2);
  }
  if (!anyRecord) return std::nullopt;
  return static_cast<int>(words.size());
}

std::string sizeLine(const std::string& hexName, int words, int romWords,
                     const std::optional<RamFigure>& ram) {
  std::string line = hexName + ": " + std::to_string(words) + " of " + std::to_string(romWords) + " words";
  // Rounds to the nearest percent: 420 of 8192 gives (42000 + 4096) / 8192 = 5.
  if (romWords > 0) line += " (" + std::to_string((words * 100 + romWords / 2) / romWords) + " %)";
  if (ram) line += ", RAM " + std::to_string(ram->used) + " of " + std::to_string(ram->total) + " bytes";
  return line;
}

std::optional<std::string> sizeLineOfBuild(const std::string& base, const std::string& programFolder,
                                           const ky::FileSystem& files) {
  const std::string hexName = files.resolve(base + ".HEX");
  auto hex = files.readLines(hexName);
  auto source = files.readLines(files.resolve(base + ".SRC"));
  if (!hex || !source) return std::nullopt;
  const std::string device = deviceOfSource(*source);
  if (device.empty()) return std::nullopt;
  // A slash is added only when the folder is non-empty and does not already end in one.
  const std::string folder =
      programFolder.empty() || programFolder.back() == '/' ? programFolder : programFolder + "/";
  const DeviceInfo info = describeDevice(device, files.resolve(folder + "Ky_DOD16.PIC"), files);
  const std::optional<int> words = programWordsInHex(*hex, info.romWords);
  if (!words) return std::nullopt;
  return sizeLine(ky::fileNamePart(hexName), *words, info.romWords, ramFromSource(*source));
}

}  // namespace za
