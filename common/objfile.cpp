#include "common/objfile.h"

#include <algorithm>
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
// Where older files kept the trailer (word addresses), inside program memory of the big parts.
constexpr unsigned kOldTrailerAddresses[] = {0x0FFD, 0x1FFA, 0x7FFD, 0xFFFA};
// Word addresses the images hold: code, IDs and configuration; then the data EEPROM.
constexpr unsigned kDataEnd = kDataAddress + kDataImageBytes;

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

bool isOldTrailerAddress(unsigned address) {
  for (unsigned a : kOldTrailerAddresses)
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

struct Trailer {
  int device;
  unsigned config;
  std::string id;
};

// The trailer: device number, configuration bits and the ID, laid out by its word count.
std::optional<Trailer> decodeTrailer(std::string_view data, unsigned words, HexFormat format) {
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
  int idFirst = byteAt(data, format == HexFormat::IntelHex16 ? 5 : 7);
  int idSecond = byteAt(data, format == HexFormat::IntelHex16 ? 7 : 5);
  if (device < 0 || config < 0 || idFirst < 0 || idSecond < 0) return std::nullopt;
  return Trailer{device, static_cast<unsigned>(config),
                 hexByteText(static_cast<unsigned>(idFirst)) + hexByteText(static_cast<unsigned>(idSecond))};
}

void applyTrailer(const Trailer& t, MemoryImage& image) {
  image.device = t.device;
  image.config = configFromTrailer(t.device, t.config);
  image.id = t.id;
}

bool isErased(uint16_t word) { return (word | 0xC000) == 0xFFFF || word == 0x0FFF; }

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

// One data record, its address already in words and with the extended address applied.
struct DataRecord {
  size_t line;  // index into the file's lines
  unsigned address;
  unsigned words;
  std::string_view data;
  std::vector<uint16_t> decoded;  // empty when the data part is not whole
};

// The records of a file in order; extended linear (04) and segment (02) records move the base.
std::vector<DataRecord> dataRecords(const std::vector<std::string>& lines, HexFormat format) {
  std::vector<DataRecord> out;
  unsigned long base = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = trimmed(lines[i]);
    if (line.empty() || line[0] != ':') continue;
    std::string_view s = line.substr(1);
    int count = byteAt(s, 1), addressHigh = byteAt(s, 3), addressLow = byteAt(s, 5);
    int type = byteAt(s, 7);
    if (count < 0 || addressHigh < 0 || addressLow < 0) continue;
    std::string_view data = s.substr(std::min<size_t>(8, s.size()));
    if (type == 2 || type == 4) {
      int high = byteAt(data, 1), low = byteAt(data, 3);
      if (high >= 0 && low >= 0) base = static_cast<unsigned long>(high * 256 + low) << (type == 4 ? 16 : 4);
      continue;
    }
    if (type != 0) continue;
    unsigned long address = base + static_cast<unsigned>(addressHigh * 256 + addressLow);
    DataRecord r{i, 0, static_cast<unsigned>(count), data, {}};
    if (format == HexFormat::IntelHex8) {
      r.words /= 2;
      address /= 2;
    }
    // Far beyond every memory: kept out of the unsigned range the images are indexed with.
    r.address = static_cast<unsigned>(std::min<unsigned long>(address, 0xFFFFFFu));
    if (data.size() >= 4 * r.words) {
      for (unsigned k = 0; k < r.words; ++k) {
        int word = wordAt(data, k, format);
        if (word < 0) {
          r.decoded.clear();
          break;
        }
        r.decoded.push_back(static_cast<uint16_t>(word));
      }
    }
    out.push_back(std::move(r));
  }
  return out;
}

// An older file's trailer is taken only where that writer put it: the last data record, at one
// of its addresses, after records that list every word of the part's program memory. A plain
// HEX file with code at those addresses keeps its code.
std::optional<Trailer> oldTrailer(const std::vector<DataRecord>& records, HexFormat format) {
  if (records.empty()) return std::nullopt;
  const DataRecord& last = records.back();
  if (!isOldTrailerAddress(last.address)) return std::nullopt;
  std::optional<Trailer> t = decodeTrailer(last.data, last.words, format);
  if (!t || !deviceInfo(t->device)) return std::nullopt;
  std::vector<bool> listed(static_cast<size_t>(fileWords(t->device)), false);
  for (size_t k = 0; k + 1 < records.size(); ++k)
    for (unsigned w = 0; w < records[k].decoded.size(); ++w)
      if (records[k].address + w < listed.size()) listed[records[k].address + w] = true;
  if (std::find(listed.begin(), listed.end(), false) != listed.end()) return std::nullopt;
  return t;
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

LoadResult readObjLines(const std::vector<std::string>& lines, MemoryImage& image) {
  LoadResult result;
  auto fail = [&](LoadFault fault, unsigned address) {
    if (result.ok()) {
      result.fault = fault;
      result.address = address;
    }
  };
  clearProgramMemory(image, kCodePart);
  clearProgramMemory(image, kComparePart);
  image.codeStored.reset();
  image.codeListed.reset();
  image.dataStored.reset();
  if (auto format = detectHexFormat(lines)) image.format = *format;
  for (const std::string& line : lines)
    if (std::string_view t = trimmed(line); !t.empty() && t[0] == ';') parseComment(t, image);

  const std::vector<DataRecord> records = dataRecords(lines, image.format);
  const std::optional<Trailer> old = oldTrailer(records, image.format);
  // The word each address got from this file, so that a second record cannot silently replace it.
  std::vector<int> stored(kDataEnd, -1);
  bool wholeConfig = false;
  uint16_t config = 0;
  for (size_t k = 0; k < records.size(); ++k) {
    const DataRecord& r = records[k];
    if (r.address == kConfigAddress) {
      parseConfigRecord(r.data, image);
      if (isConfigRecord(lines[r.line], image.format)) {
        wholeConfig = true;
        config = image.config;
      }
    }
    if (r.address == kTrailerWordAddress || (old && k + 1 == records.size())) {
      if (auto t = decodeTrailer(r.data, r.words, image.format)) applyTrailer(*t, image);
      continue;
    }
    for (unsigned w = 0; w < r.decoded.size(); ++w) {
      const unsigned a = r.address + w;
      const uint16_t word = r.decoded[w];
      const bool code = a < static_cast<unsigned>(kCodeImageWords);
      if (!code && (a < static_cast<unsigned>(kDataAddress) || a >= kDataEnd)) {
        fail(LoadFault::OutsideMemory, a);
        continue;
      }
      // Our older writer listed the configuration word blank before its own record: a blank
      // word may be given its value once.
      if (stored[a] >= 0 && stored[a] != word && stored[a] != kBlankWord) fail(LoadFault::Overlap, a);
      stored[a] = word;
      if (code) {
        image.code[a] = word;
        image.codeStored[a] = !isErased(word);
        image.codeListed[a] = true;
      } else {
        image.data[a - kDataAddress] = static_cast<uint8_t>(word & 0xFF);
        image.dataStored[a - kDataAddress] = (word & 0xFF) != 0xFF;
      }
    }
  }
  // The configuration record holds the whole word; a trailer read after it holds only part.
  if (wholeConfig) image.config = config;
  return result;
}

std::optional<unsigned> addressOutsidePart(const MemoryImage& image, int device) {
  const unsigned words = static_cast<unsigned>(fileWords(device));
  for (unsigned a = words; a < static_cast<unsigned>(kProgramMemoryWords); ++a) {
    // 12-bit parts keep their ID words after program memory, the configuration word at 0x0FFF.
    const unsigned ids = static_cast<unsigned>(codeWords(device));
    if (isTwelveBit(device) && (a == 0x0FFF || (a >= ids && a < ids + 4))) continue;
    if (image.codeStored[a]) return a;
  }
  for (int k = dataBytes(device); k < kDataImageBytes; ++k)
    if (image.dataStored[static_cast<size_t>(k)]) return static_cast<unsigned>(kDataAddress + k);
  return std::nullopt;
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
  if (!r.ok()) return r;
  auto loaded = std::make_unique<MemoryImage>(image);
  r = readObjLines(lines, *loaded);
  if (r.ok()) image = *loaded;
  return r;
}

bool readObjFile(const std::string& path, MemoryImage& image) { return loadObjFile(path, image).ok(); }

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
    return hexRecord(3, kTrailerWordAddress, {0, 0, idHigh, idLow, device, configLow});
  const unsigned byteAddress = 2 * kTrailerWordAddress;
  // These parts need the whole configuration word, so their trailer has a fourth word.
  if (deviceIn(image.device, {{58, 59}, {77, 80}}))
    return hexRecord(8, byteAddress, {0, 0, idLow, idHigh, configLow, configHigh, device, 0});
  return hexRecord(6, byteAddress, {0, 0, idLow, idHigh, device, configLow});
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

std::vector<std::string> hexLines(const MemoryImage& image) {
  if (!deviceInfo(image.device)) return {};
  std::vector<std::string> out;
  const int size = fileWords(image.device);
  for (int w = 0; w < size; w += 8) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 8 && w + i < size; ++i) appendWord(bytes, image.code[w + i], image.format);
    out.push_back(wordRecord(static_cast<unsigned>(w), bytes, image.format));
  }
  if (hasDataEeprom(image.device)) appendDataRecords(image, out);
  const auto [idHigh, idLow] = idBytes(image.id);
  const unsigned high = idHigh, low = idLow;
  const unsigned idDigits[] = {high >> 4, high & 0xF, low >> 4, low & 0xF};
  std::vector<uint8_t> id;
  for (unsigned digit : idDigits) appendWord(id, digit, image.format);
  // 12-bit parts keep ID words after program memory and the configuration word at 0x0FFF.
  const bool twelve = isTwelveBit(image.device);
  out.push_back(
      wordRecord(static_cast<unsigned>(twelve ? codeWords(image.device) : kIdAddress), id, image.format));
  std::vector<uint8_t> config;
  appendWord(config, image.config, image.format);
  out.push_back(wordRecord(twelve ? 0x0FFFu : static_cast<unsigned>(kConfigAddress), config, image.format));
  out.emplace_back(kEndOfFile);
  return out;
}

bool writeObjFile(const std::string& path, const MemoryImage& image, std::string* reason) {
  const bool plainHex = upper(fileNamePart(path)).ends_with(".HEX");
  std::vector<std::string> lines = plainHex ? hexLines(image) : objLines(image);
  if (lines.empty()) return false;
  return writeLines(path, lines, reason);
}

}  // namespace ky
