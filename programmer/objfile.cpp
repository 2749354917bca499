#include "programmer/objfile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>

#include "common/paths.h"
#include "common/textfile.h"

namespace ky {
namespace {

constexpr std::string_view kEndOfFile = ":00000001FF";
// Where a trailer record may stand (word addresses); 0x0FFD is the one we write.
constexpr unsigned kTrailerAddresses[] = {0x0FFD, 0x1FFA, 0x7FFD, 0xFFFA};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Characters `pos`..`pos+1` (1-based, as the record layout counts them) as a byte, or -1.
int byteAt(std::string_view s, size_t pos) {
  if (pos < 1 || pos + 1 > s.size()) return -1;
  return hexByte(s.substr(pos - 1, 2));
}

bool isTrailerAddress(unsigned address) {
  for (unsigned a : kTrailerAddresses)
    if (a == address) return true;
  return false;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// A word of the data part, in the file's byte order; -1 when not hex.
int wordAt(std::string_view data, size_t index, HexFormat format) {
  int first = byteAt(data, 4 * index + 1);
  int second = byteAt(data, 4 * index + 3);
  if (first < 0 || second < 0) return -1;
  return format == HexFormat::IntelHex16 ? first * 256 + second : second * 256 + first;
}

// The trailer: device number, configuration bits and the ID, laid out by its word count.
void parseTrailer(std::string_view data, unsigned words, MemoryImage& image) {
  int device = -1;
  int config = -1;
  if (words == 3) {
    device = byteAt(data, 9);
    config = byteAt(data, 11);
  } else if (words == 4) {
    device = byteAt(data, 13);
    int low = byteAt(data, 9), high = byteAt(data, 11);
    if (low >= 0 && high >= 0) config = low + high * 256;
  }
  int idFirst = byteAt(data, image.format == HexFormat::IntelHex16 ? 5 : 7);
  int idSecond = byteAt(data, image.format == HexFormat::IntelHex16 ? 7 : 5);
  if (device < 0 || config < 0 || idFirst < 0 || idSecond < 0) return;
  image.device = device;
  image.config = configFromTrailer(device, static_cast<unsigned>(config));
  image.id = hexByteText(static_cast<unsigned>(idFirst)) + hexByteText(static_cast<unsigned>(idSecond));
}

void storeWord(unsigned address, uint16_t word, MemoryImage& image) {
  if (address < static_cast<unsigned>(kCodeImageWords)) {
    image.code[address] = word;
  } else if (address >= static_cast<unsigned>(kDataAddress) &&
             address < static_cast<unsigned>(kDataAddress + kDataImageBytes)) {
    image.data[address - kDataAddress] = static_cast<uint8_t>(word & 0xFF);
  }
}

void parseComment(std::string_view line, MemoryImage& image) {
  if (line.size() >= 9 && line.substr(1, 3) == "PIC" && line.substr(4, 5) == "16C84") image.device = 5;
}

// The configuration record: the word itself, and an old marker that names the 16C84.
void parseConfigRecord(std::string_view data, MemoryImage& image) {
  int word = wordAt(data, 0, image.format);
  if (word < 0) word = byteAt(data, 1);
  if (word >= 0) image.config = static_cast<uint16_t>(word);
  if (data.size() == 10 && byteAt(data, 5) == 1) image.device = 5;
}

bool isConfigRecord(std::string_view line, HexFormat format) {
  line = trimmed(line);
  if (line.size() < 9 || line[0] != ':' || byteAt(line, 8) != 0) return false;
  int high = byteAt(line, 4), low = byteAt(line, 6);
  if (high < 0 || low < 0) return false;
  unsigned address = static_cast<unsigned>(high * 256 + low);
  return (format == HexFormat::IntelHex8 ? address / 2 : address) == kConfigAddress;
}

}  // namespace

int hexByte(std::string_view text) {
  if (text.size() == 1) {
    return hexDigit(text[0]);
  }
  if (text.size() != 2) return -1;
  int high = hexDigit(text[0]), low = hexDigit(text[1]);
  if (high < 0 || low < 0) return -1;
  return high * 16 + low;
}

std::string hexByteText(unsigned value) {
  static const char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
}

std::string hexWordText(unsigned value) {
  return hexByteText((value >> 8) & 0xFF) + hexByteText(value & 0xFF);
}

std::string hexRecord(unsigned count, unsigned address, const std::vector<uint8_t>& bytes) {
  unsigned sum = (count & 0xFF) + ((address >> 8) & 0xFF) + (address & 0xFF);
  std::string line = ":" + hexByteText(count) + hexWordText(address) + "00";
  for (uint8_t b : bytes) {
    line += hexByteText(b);
    sum += b;
  }
  return line + hexByteText((0x100 - (sum & 0xFF)) & 0xFF);
}

uint16_t configFromTrailer(int device, unsigned raw) {
  unsigned config = raw & 0xFFFF;
  if (deviceIn(device, {{77, 80}})) config |= 0x0800;
  if (device == 92) config |= 0xFC00;
  // These parts protect code with two bit pairs (4-5 and 12-13); the trailer keeps only the low pair.
  if (deviceIn(device, {{42, 45}, {55, 57}, {62, 67}, {70, 72}, {86, 87}})) {
    config = (config & ~0x3000u) | ((config & 0x0030u) << 8);
    config |= 0x0B00;
  }
  return static_cast<uint16_t>(config);
}

std::optional<HexFormat> detectHexFormat(const std::vector<std::string>& lines) {
  for (const std::string& raw : lines) {
    std::string_view line = trimmed(raw);
    if (line.empty() || line[0] != ':') continue;
    int count = byteAt(line, 2);
    if (count < 0) return HexFormat::IntelHex8;
    // Truncating division, as a line shorter than a header gives a negative length.
    long dataLength = (static_cast<long>(line.size()) - 11) / 2;
    return count != dataLength ? HexFormat::IntelHex16 : HexFormat::IntelHex8;
  }
  return std::nullopt;
}

void parseObjRecord(std::string_view rawLine, MemoryImage& image) {
  std::string_view line = trimmed(rawLine);
  if (line.empty()) return;
  if (line[0] == ';') return parseComment(line, image);
  if (line[0] != ':') return;
  std::string_view s = line.substr(1);
  int count = byteAt(s, 1), addressHigh = byteAt(s, 3), addressLow = byteAt(s, 5);
  int type = byteAt(s, 7);
  // Only data records carry words; an address record would otherwise be read as code at 0.
  if (count < 0 || addressHigh < 0 || addressLow < 0 || type != 0) return;
  unsigned words = static_cast<unsigned>(count);
  unsigned address = static_cast<unsigned>(addressHigh * 256 + addressLow);
  if (image.format == HexFormat::IntelHex8) {
    words /= 2;
    address /= 2;
  }
  std::string_view data = s.substr(8);
  if (address == kConfigAddress) parseConfigRecord(data, image);
  if (isTrailerAddress(address)) return parseTrailer(data, words, image);

  if (data.size() < 4 * words) return;
  std::vector<uint16_t> decoded;
  for (unsigned i = 0; i < words; ++i) {
    int word = wordAt(data, i, image.format);
    if (word < 0) return;
    decoded.push_back(static_cast<uint16_t>(word));
  }
  for (unsigned i = 0; i < words; ++i) storeWord(address + i, decoded[i], image);
}

void readObjLines(const std::vector<std::string>& lines, MemoryImage& image) {
  Clear(image, kCodePart);
  Clear(image, kComparePart);
  if (auto format = detectHexFormat(lines)) image.format = *format;
  bool wholeConfig = false;
  uint16_t config = 0;
  for (const std::string& line : lines) {
    parseObjRecord(line, image);
    if (isConfigRecord(line, image.format)) {
      wholeConfig = true;
      config = image.config;
    }
  }
  // The configuration record holds the whole word; a trailer read after it holds only part.
  if (wholeConfig) image.config = config;
}

namespace {

// A record line: ":", count, address, type, data, checksum, all hex; the data part is as long as
// the count says in the file's format; the byte sum of the whole record is zero.
LoadFault recordFault(std::string_view line, HexFormat format) {
  if (line.size() < 11 || line[0] != ':' || (line.size() - 1) % 2 != 0) return LoadFault::BadRecord;
  unsigned sum = 0;
  for (size_t i = 1; i < line.size(); i += 2) {
    int b = byteAt(line, i + 1);
    if (b < 0) return LoadFault::BadRecord;
    sum += static_cast<unsigned>(b);
  }
  const int count = byteAt(line, 2), type = byteAt(line, 8);
  const size_t dataChars = line.size() - 11;
  // Only data records count in words in a word-addressed file; the others count bytes.
  const size_t expected = static_cast<size_t>(count) * (format == HexFormat::IntelHex16 && type == 0 ? 4 : 2);
  if (dataChars != expected || type > 5) return LoadFault::BadRecord;
  if ((sum & 0xFF) != 0) return LoadFault::BadChecksum;
  return LoadFault::None;
}

}  // namespace

LoadResult checkObjLines(const std::vector<std::string>& lines) {
  LoadResult r;
  const HexFormat format = detectHexFormat(lines).value_or(HexFormat::IntelHex8);
  bool anyLine = false, data = false, ended = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = trimmed(lines[i]);
    if (line.empty()) continue;
    anyLine = true;
    if (line[0] == ';') continue;
    // Anything after the end record is not part of the program, so it cannot be a record either.
    LoadFault fault = ended ? LoadFault::BadRecord : recordFault(line, format);
    if (fault != LoadFault::None) {
      r.fault = fault;
      r.line = static_cast<int>(i + 1);
      return r;
    }
    const int type = byteAt(line, 8);
    if (type == 1) ended = true;
    if (type == 0 && byteAt(line, 2) > 0) data = true;
  }
  if (!anyLine) r.fault = LoadFault::Empty;
  else if (!data) r.fault = LoadFault::NoData;
  else if (!ended) r.fault = LoadFault::NoEnd;
  return r;
}

LoadResult loadObjFile(const std::string& path, MemoryImage& image) {
  LoadResult r;
  const std::string resolved = resolveFile(path);
  std::error_code ec;
  if (std::filesystem::is_directory(resolved, ec)) {
    r.fault = LoadFault::IsDirectory;
    r.systemReason = std::strerror(EISDIR);
    return r;
  }
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(resolved.c_str(), "rb"), &std::fclose);
  if (!file) {
    r.fault = LoadFault::CannotOpen;
    r.systemReason = std::strerror(errno);
    return r;
  }
  std::string bytes;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) bytes.append(buffer, n);
  if (std::ferror(file.get())) {
    r.fault = LoadFault::CannotOpen;
    r.systemReason = std::strerror(errno ? errno : EIO);
    return r;
  }
  const std::vector<std::string> lines = splitLines(bytes);
  r = checkObjLines(lines);
  if (r.ok()) readObjLines(lines, image);
  return r;
}

bool Lese_obj(const std::string& path, MemoryImage& image) { return loadObjFile(path, image).ok(); }

namespace {

void appendWord(std::vector<uint8_t>& bytes, unsigned word, HexFormat format) {
  uint8_t high = static_cast<uint8_t>((word >> 8) & 0xFF), low = static_cast<uint8_t>(word & 0xFF);
  if (format == HexFormat::IntelHex16) {
    bytes.push_back(high);
    bytes.push_back(low);
  } else {
    bytes.push_back(low);
    bytes.push_back(high);
  }
}

// 8 words a record; a byte-addressed file counts bytes and addresses, a word-addressed one words.
std::string wordRecord(unsigned wordAddress, const std::vector<uint8_t>& bytes, HexFormat format) {
  bool words = format == HexFormat::IntelHex16;
  unsigned count = words ? static_cast<unsigned>(bytes.size() / 2) : static_cast<unsigned>(bytes.size());
  return hexRecord(count, words ? wordAddress : 2 * wordAddress, bytes);
}

void appendCodeRecords(const MemoryImage& image, std::vector<std::string>& out) {
  const int size = fileWords(image.device);
  // The last record starts at the code size itself, so the file runs 8 words past it.
  for (int w = 0; w <= size; w += 8) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 8; ++i) appendWord(bytes, image.code[w + i], image.format);
    out.push_back(wordRecord(static_cast<unsigned>(w), bytes, image.format));
  }
}

void appendDataRecords(const MemoryImage& image, std::vector<std::string>& out) {
  const int size = dataBytes(image.device);
  for (int k = 0; k < size; k += 8) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 8; ++i) appendWord(bytes, image.data[k + i], image.format);
    out.push_back(wordRecord(static_cast<unsigned>(kDataAddress + k), bytes, image.format));
  }
}

// ID digits as two bytes: the first two digits are the high byte.
std::pair<uint8_t, uint8_t> idBytes(const std::string& id) {
  std::string digits = id.substr(0, 4);
  digits.resize(4, '0');
  int high = hexByte(digits.substr(0, 2)), low = hexByte(digits.substr(2, 2));
  return {static_cast<uint8_t>(high < 0 ? 0 : high), static_cast<uint8_t>(low < 0 ? 0 : low)};
}

// 14-bit parts use the high byte of their configuration word, which the short trailer leaves
// out; their files carry the whole word at 0x2007 as well, as any HEX file of theirs would.
bool trailerHoldsConfig(const MemoryImage& image) {
  if (isTwelveBit(image.device)) return true;
  return image.format == HexFormat::IntelHex8 && deviceIn(image.device, {{58, 59}, {77, 80}});
}

std::string configRecord(const MemoryImage& image) {
  std::vector<uint8_t> bytes;
  appendWord(bytes, image.config, image.format);
  return wordRecord(kConfigAddress, bytes, image.format);
}

std::string trailerRecord(const MemoryImage& image) {
  auto [idHigh, idLow] = idBytes(image.id);
  uint8_t device = static_cast<uint8_t>(image.device);
  uint8_t configLow = static_cast<uint8_t>(image.config & 0xFF);
  uint8_t configHigh = static_cast<uint8_t>(image.config >> 8);
  if (image.format == HexFormat::IntelHex16)
    return hexRecord(3, 0x0FFD, {0, 0, idHigh, idLow, device, configLow});
  // These parts need the whole configuration word, so their trailer has a fourth word.
  if (deviceIn(image.device, {{58, 59}, {77, 80}}))
    return hexRecord(8, 0x1FFA, {0, 0, idLow, idHigh, configLow, configHigh, device, 0});
  return hexRecord(6, 0x1FFA, {0, 0, idLow, idHigh, device, configLow});
}

}  // namespace

std::vector<std::string> objLines(const MemoryImage& image) {
  if (!deviceInfo(image.device)) return {};
  std::vector<std::string> out;
  appendCodeRecords(image, out);
  if (hasDataEeprom(image.device)) appendDataRecords(image, out);
  if (!trailerHoldsConfig(image)) out.push_back(configRecord(image));
  out.push_back(trailerRecord(image));
  out.emplace_back(kEndOfFile);
  return out;
}

bool Schreibe_obj(const std::string& path, const MemoryImage& image) {
  std::vector<std::string> lines = objLines(image);
  if (lines.empty()) return false;
  return writeLines(path, lines);
}

}  // namespace ky
