#include "assembler/codfile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "assembler/instruction_set.h"
#include "assembler/source_line.h"
#include "assembler/tool_run.h"
#include "common/paths.h"
#include "common/textfile.h"

namespace za {
namespace {

constexpr size_t kBlock = 512;
constexpr int kWordsPerCodeBlock = 256;
constexpr int kCodeBlockSlots = 128;  // the directory indexes 128 code blocks (32K words)
constexpr size_t kLineRecord = 6;
constexpr size_t kLinesPerBlock = 84;
constexpr size_t kFileNameSize = 64;
constexpr uint8_t kLineOfCode = 0x80;  // the only line-record flag gpsim attaches

// Directory offsets. Strings are counted: a length byte, then the characters.
constexpr size_t kDirSourceName = 256;
constexpr size_t kDirDate = 321;  // "13Dec26", not counted
constexpr size_t kDirTime = 328;  // hours * 100 + minutes
constexpr size_t kDirVersion = 330;
constexpr size_t kDirCompiler = 350;
constexpr size_t kDirNotice = 362;
constexpr size_t kDirFileNames = 430;  // each table: first and last block
constexpr size_t kDirLines = 434;
constexpr size_t kDirMemoryMap = 443;
constexpr size_t kDirCodType = 451;
constexpr size_t kDirProcessor = 453;
constexpr size_t kDirSymbols = 462;

using Block = std::array<uint8_t, kBlock>;

void putShort(uint8_t* p, unsigned v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

void putCounted(uint8_t* p, const std::string& text, size_t capacity) {
  size_t n = std::min(text.size(), capacity);
  p[0] = static_cast<uint8_t>(n);
  std::copy_n(text.begin(), n, p + 1);
}

// The tables are appended block by block; each remembers its first and last block for the
// directory (0 and 0: the table is absent).
class CodWriter {
 public:
  CodWriter() { m_blocks.emplace_back(); }

  void code(const std::vector<int32_t>& image) {
    for (int slot = 0; slot < kCodeBlockSlots; ++slot) {
      int first = slot * kWordsPerCodeBlock;
      if (first >= static_cast<int>(image.size())) break;
      int last = std::min<int>(first + kWordsPerCodeBlock, static_cast<int>(image.size()));
      if (std::none_of(image.begin() + first, image.begin() + last, [](int32_t w) { return w >= 0; }))
        continue;
      Block& b = add();
      for (int w = first; w < last; ++w)
        if (image[w] >= 0) putShort(&b[(w - first) * 2], static_cast<unsigned>(image[w]));
      putShort(&dir()[slot * 2], static_cast<unsigned>(m_blocks.size() - 1));
    }
  }

  // Runs of used words as byte ranges, first and last byte; one block holds 128 of them.
  void memoryMap(const std::vector<int32_t>& image) {
    Block& b = add();
    putRange(kDirMemoryMap, m_blocks.size() - 1, m_blocks.size() - 1);
    size_t at = 0;
    for (size_t w = 0; w < image.size() && at + 4 <= kBlock;) {
      if (image[w] < 0) {
        ++w;
        continue;
      }
      size_t start = w;
      while (w < image.size() && image[w] >= 0) ++w;
      putShort(&b[at], static_cast<unsigned>(start * 2));
      putShort(&b[at + 2], static_cast<unsigned>(w * 2 - 1));
      at += 4;
    }
  }

  void fileNames(const std::vector<std::string>& names) {
    size_t first = m_blocks.size();
    for (size_t i = 0; i < names.size(); ++i) {
      if (i % (kBlock / kFileNameSize) == 0) add();
      putCounted(&m_blocks.back()[(i % (kBlock / kFileNameSize)) * kFileNameSize], names[i],
                 kFileNameSize - 1);
    }
    if (!names.empty()) putRange(kDirFileNames, first, m_blocks.size() - 1);
  }

  // One record per word, in source order: file, flag, line, word address (18-series: the byte
  // address, as its labels count).
  void lineRecords(const Assembly& a) {
    const int step = a.device.core() == Core::Series18 ? 2 : 1;
    size_t first = m_blocks.size();
    size_t count = 0;
    for (size_t i = 0; i < a.listing.size(); ++i) {
      const ListingEntry& e = a.listing[i];
      for (int k = 0; e.address >= 0 && k < e.wordCount; ++k, ++count) {
        if (count % kLinesPerBlock == 0) add();
        uint8_t* r = &m_blocks.back()[(count % kLinesPerBlock) * kLineRecord];
        r[0] = 0;
        r[1] = kLineOfCode;
        putShort(r + 2, static_cast<unsigned>(i + 1));
        putShort(r + 4, static_cast<unsigned>(e.address + k * step));
      }
    }
    if (count > 0) putRange(kDirLines, first, m_blocks.size() - 1);
  }

  // Length, name, type (2 bytes, low first), value (4 bytes, high first); an entry never
  // crosses a block, and a zero length ends a block.
  void symbols(const std::vector<CodSymbol>& list) {
    size_t first = m_blocks.size();
    size_t at = kBlock;
    for (const CodSymbol& s : list) {
      size_t n = std::min<size_t>(s.name.size(), 255);
      if (n == 0) continue;
      if (at + n + 7 > kBlock) {
        add();
        at = 0;
      }
      uint8_t* p = &m_blocks.back()[at];
      putCounted(p, s.name, 255);
      putShort(p + 1 + n, static_cast<unsigned>(s.type));
      for (int k = 0; k < 4; ++k) p[3 + n + k] = static_cast<uint8_t>(s.value >> (24 - 8 * k));
      at += n + 7;
    }
    if (m_blocks.size() > first) putRange(kDirSymbols, first, m_blocks.size() - 1);
  }

  void directory(const std::string& codName, const std::tm& when, const std::string& processor) {
    Block& d = dir();
    putCounted(&d[kDirSourceName], codName, 63);
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char date[16];
    std::snprintf(date, sizeof date, "%02d%s%02d", when.tm_mday % 100, kMonths[when.tm_mon % 12],
                  when.tm_year % 100);
    std::copy_n(date, 7, &d[kDirDate]);
    putShort(&d[kDirTime], static_cast<unsigned>(when.tm_hour * 100 + when.tm_min));
    putCounted(&d[kDirVersion], "1.0", 19);
    putCounted(&d[kDirCompiler], "Za_ZUZ16", 11);
    putCounted(&d[kDirNotice], "Ky BASIC suite", 62);
    putShort(&d[kDirCodType], 1);
    putCounted(&d[kDirProcessor], processor, 8);
  }

  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out;
    out.reserve(m_blocks.size() * kBlock);
    for (const Block& b : m_blocks) out.insert(out.end(), b.begin(), b.end());
    return out;
  }

 private:
  Block& add() { return m_blocks.emplace_back(Block{}); }
  Block& dir() { return m_blocks.front(); }
  void putRange(size_t offset, size_t first, size_t last) {
    putShort(&dir()[offset], static_cast<unsigned>(first));
    putShort(&dir()[offset + 2], static_cast<unsigned>(last));
  }

  std::vector<Block> m_blocks;
};

// The words a programmer or simulator loads: program, ID, data EEPROM and the configuration word.
// The 18-series configuration bytes at 300000h lie beyond the 32K words the directory indexes:
// NAME.HEX carries them, the COD file only the program.
std::vector<int32_t> loadedImage(const Assembly& a) {
  std::vector<int32_t> image = a.image;
  if (a.device.core() != Core::Series18) image[traitsOf(a.device.core()).configAddress] = a.configWord;
  return image;
}

}  // namespace

namespace {
bool allDigits(const std::string& t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

std::optional<TdsVariable> parseTdsLine(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  size_t t1 = line.find('~');
  size_t t2 = t1 == std::string::npos ? t1 : line.find('~', t1 + 1);
  if (t1 == 0 || t2 == std::string::npos || t2 < t1 + 3) return std::nullopt;
  TdsVariable v;
  v.name = line.substr(0, t1);
  v.kind = line[t1 + 1];
  std::string bank = line.substr(t1 + 2, t2 - t1 - 2);
  std::string place = line.substr(t2 + 1);
  std::string bit;
  if (size_t comma = place.find(','); comma != std::string::npos) {
    bit = place.substr(comma + 1);
    place.resize(comma);
    if (!allDigits(bit) || bit.size() > 1 || bit[0] > '7') return std::nullopt;
  }
  if ((v.kind != 'B' && v.kind != 'W' && v.kind != 'D') || !allDigits(bank) || bank.size() > 2 ||
      !allDigits(place) || place.size() > 4)
    return std::nullopt;
  v.bank = std::stoi(bank);
  v.address = std::stoi(place);
  if (!bit.empty()) v.bit = bit[0] - '0';
  return v;
}

std::vector<CodSymbol> variablesFromSymbolFile(const std::vector<std::string>& tdsLines, const Assembly& a) {
  std::unordered_map<std::string, const SymbolValue*> equates;
  for (const SymbolValue& s : a.symbols)
    if (!s.isLabel && s.bit < 0) equates[toUpper(s.name)] = &s;
  std::vector<CodSymbol> out;
  for (const std::string& line : tdsLines) {
    std::optional<TdsVariable> v = parseTdsLine(line);
    // A bit has no register of its own: naming its byte after it would hide the byte's name.
    if (!v || v->bit >= 0) continue;
    uint32_t address = static_cast<uint32_t>(v->registerAddress());
    if (a.device.core() == Core::Series18) address = static_cast<uint32_t>(v->bank * 256 + v->address);
    if (auto it = equates.find(toUpper(v->name)); it != equates.end())
      address = static_cast<uint32_t>(it->second->value);
    // The compiler numbers a 12-bit bank as bank * 128 + offset, but the offset already carries
    // the bank bits (bank 1 of a 12F509 is 30h-3Fh): gpsim knows that register as 32h, not B2h.
    if (a.device.core() == Core::Baseline12) address &= 0x7F;
    out.push_back({v->name, CodSymbolType::Register, address});
  }
  return out;
}

std::vector<CodSymbol> codSymbols(const Assembly& a, const std::vector<CodSymbol>& variables) {
  std::unordered_map<std::string, bool> isVariable;
  for (const CodSymbol& v : variables) isVariable[toUpper(v.name)] = true;
  std::vector<CodSymbol> out = variables;
  for (const SymbolValue& s : a.symbols) {
    if (isVariable.count(toUpper(s.name))) continue;
    out.push_back({s.name, s.isLabel ? CodSymbolType::Address : CodSymbolType::Constant,
                   static_cast<uint32_t>(s.value)});
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const CodSymbol& x, const CodSymbol& y) { return toUpper(x.name) < toUpper(y.name); });
  return out;
}

std::vector<uint8_t> codImage(const Assembly& a, const CodContents& contents) {
  std::vector<int32_t> image = loadedImage(a);
  CodWriter w;
  w.code(image);
  w.memoryMap(image);
  w.fileNames({contents.sourceName});
  w.lineRecords(a);
  w.symbols(contents.symbols);
  w.directory(contents.codName, contents.when, toLower(a.device.name));
  return w.bytes();
}

std::optional<std::vector<std::string>> basicView(const std::vector<std::string>& source,
                                                  const std::string& basicName) {
  static const std::string kMarker = std::string(";") + '\xF8' + '~' + '\xF8';
  std::vector<std::string> out;
  out.reserve(source.size());
  bool marked = false;
  for (const std::string& line : source) {
    size_t digits = 0;
    while (line.compare(0, kMarker.size(), kMarker) == 0 && kMarker.size() + digits < line.size() &&
           line[kMarker.size() + digits] >= '0' && line[kMarker.size() + digits] <= '9')
      ++digits;
    // more digits than a line number can have is not a marker (and would not fit an int)
    if (digits < 5 || digits > 9) {
      out.push_back(line);
      continue;
    }
    out.push_back(";#CSRC " + basicName + " " +
                  std::to_string(std::stoi(line.substr(kMarker.size(), digits))));
    marked = true;
  }
  if (!marked) return std::nullopt;
  return out;
}

void removeCodFiles(const ToolRun& run) {
  run.remove(".cod");
  run.remove(kBasicViewExtension);
}

bool writeCodFile(const ToolRun& run, const Assembly& a) {
  removeCodFiles(run);
  std::string path = run.path(".cod");
  CodContents c;
  c.codName = ky::fileNamePart(path);
  c.sourceName = ky::fileNamePart(run.path(".SRC"));
  std::string basic = run.path(".bas");
  if (auto view =
          run.files().exists(basic) ? basicView(run.source(), ky::fileNamePart(basic)) : std::nullopt) {
    std::string viewPath = run.path(kBasicViewExtension);
    if (!run.files().writeLines(viewPath, *view)) return false;
    c.sourceName = ky::fileNamePart(viewPath);
  }
  std::vector<CodSymbol> variables;
  if (auto tds = run.files().readLines(run.path(".tds"))) variables = variablesFromSymbolFile(*tds, a);
  c.symbols = codSymbols(a, variables);
  std::time_t now = std::time(nullptr);
  localtime_r(&now, &c.when);
  std::vector<uint8_t> bytes = codImage(a, c);
  return run.files().writeBytes(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace za
