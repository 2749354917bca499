// NAME.cod read back block by block: tables that outgrow one block, code on two pages, the
// symbol kinds gpsim tells apart, and the compiler's symbol-file lines behind the variables.
#include <gtest/gtest.h>

#include <map>

#include "assembler/codfile.h"

namespace za {
namespace {

constexpr size_t kBlock = 512;

// Reads a little-endian 16-bit value, so bytes 34h, 12h give 1234h.
unsigned shortAt(const std::vector<uint8_t>& f, size_t at) { return f[at] | (f[at + 1] << 8); }

// Reads a counted string: the byte at `at` holds the length and that many characters follow it, so
// a zero length gives an empty string.
std::string countedAt(const std::vector<uint8_t>& f, size_t at) {
  return std::string(f.begin() + static_cast<long>(at) + 1, f.begin() + static_cast<long>(at) + 1 + f[at]);
}

// First and last block of a directory table.
std::pair<unsigned, unsigned> table(const std::vector<uint8_t>& f, size_t offset) {
  return {shortAt(f, offset), shortAt(f, offset + 2)};
}

// Holds what readBack recovers from the image, keyed so each map compares directly with what the
// assembly produced.
struct Read {
  std::map<int, int> words;                                 // from the code blocks, inside the memory map
  std::map<int, int> lineOfWord;                            // from the line records
  std::map<std::string, std::pair<int, uint32_t>> symbols;  // name -> type, value
};

Read readBack(const std::vector<uint8_t>& f) {
  Read r;
  // The memory map is expected to fit in a single block; its first and last block must be equal.
  auto [mapFirst, mapLast] = table(f, 443);
  EXPECT_EQ(mapFirst, mapLast);
  std::vector<std::pair<int, int>> ranges;
  // Each 4-byte map entry holds a start and an end byte address, halved here to word addresses.
  // Byte range 0 to EFh becomes words 0 to 77h.
  for (size_t at = mapFirst * kBlock; at < (mapFirst + 1) * kBlock; at += 4) {
    // The list stops at the first entry after the first one whose end is zero, so the first entry
    // is always kept.
    if (at > mapFirst * kBlock && shortAt(f, at + 2) == 0) break;
    ranges.push_back({static_cast<int>(shortAt(f, at) / 2), static_cast<int>(shortAt(f, at + 2) / 2)});
  }
  // The first 128 shorts of the image name the block of each 256-word slot, so slot 8 covers word
  // 800h. Only words inside a map range are recorded, which keeps unwritten cells of a block out
  // of the comparison.
  for (int slot = 0; slot < 128; ++slot) {
    unsigned block = shortAt(f, static_cast<size_t>(slot) * 2);
    if (block == 0) continue;
    for (int w = 0; w < 256; ++w) {
      int address = slot * 256 + w;
      for (auto [lo, hi] : ranges)
        if (address >= lo && address <= hi)
          r.words[address] = static_cast<int>(shortAt(f, block * kBlock + w * 2));
    }
  }
  auto [lineFirst, lineLast] = table(f, 434);
  // The `lineFirst` test skips the table when its first block is zero. Each record is 6 bytes,
  // with the line at +2 and the word address at +4, and only records with 80h in byte 1 are taken.
  for (unsigned b = lineFirst; b <= lineLast && lineFirst; ++b)
    for (size_t at = b * kBlock; at + 6 <= (b + 1) * kBlock; at += 6)
      if (f[at + 1] == 0x80)
        r.lineOfWord[static_cast<int>(shortAt(f, at + 4))] = static_cast<int>(shortAt(f, at + 2));
  auto [symFirst, symLast] = table(f, 462);
  for (unsigned b = symFirst; b <= symLast && symFirst; ++b)
    for (size_t at = b * kBlock; at < (b + 1) * kBlock && f[at] != 0;) {
      size_t n = f[at];
      EXPECT_LE(at + n + 7, (b + 1) * kBlock) << "a symbol crosses the end of its block";
      // The value is big-endian, unlike the little-endian shorts around it.
      uint32_t value = (f[at + n + 3] << 24) | (f[at + n + 4] << 16) | (f[at + n + 5] << 8) | f[at + n + 6];
      r.symbols[countedAt(f, at)] = {static_cast<int>(shortAt(f, at + n + 1)), value};
      at += n + 7;
    }
  return r;
}

// 120 words on page 0 (more than one block of line records), two on page 1, 40 long equates
// (more than one block of symbols), two variables of the compiler's symbol file.
std::vector<std::string> pagedProgram() {
  std::vector<std::string> src = {"          DEVICE    16F877A", "TOTAL     EQU       20H",
                                  "BIG       EQU       22H"};
  for (int i = 0; i < 40; ++i)
    src.push_back("A_RATHER_LONG_CONSTANT_NAME_FOR_THE_TABLE_" + std::to_string(i) + " EQU " +
                  std::to_string(i));
  src.push_back("          ORG       0");
  src.push_back("START     movlw     5");
  for (int i = 0; i < 119; ++i) src.push_back("          nop");
  src.push_back("          ORG       800H");
  src.push_back("FAR       incf      TOTAL,f");
  src.push_back("          goto      FAR");
  return src;
}

TEST(CodFile, TablesReadBackAcrossBlocksAndPages) {
  std::vector<std::string> src = pagedProgram();
  Assembly a = assemble(src);
  ASSERT_TRUE(a.ok()) << a.errors.front().text;
  CodContents c;
  c.codName = "paged.cod";
  c.sourceName = "paged.SRC";
  c.symbols =
      codSymbols(a, variablesFromSymbolFile({"TOTAL~B0~32", "BIG~W0~34", "FLAG~B0~32,1", "K~C~5"}, a));
  std::vector<uint8_t> f = codImage(a, c);
  ASSERT_EQ(f.size() % kBlock, 0u);
  EXPECT_EQ(countedAt(f, 453), "16f877a");
  EXPECT_EQ(countedAt(f, 256), "paged.cod");
  EXPECT_EQ(countedAt(f, table(f, 430).first * kBlock), "paged.SRC");
  // There are 122 records at 6 bytes each, 732 bytes, which is more than one 512-byte block.
  EXPECT_GT(table(f, 434).second, table(f, 434).first) << "122 line records need two blocks";
  EXPECT_GT(table(f, 462).second, table(f, 462).first) << "40 long names need more than one block";

  Read r = readBack(f);
  std::map<int, int> placed;
  // Negative image entries are words never written, so they are left out of the expected map.
  for (int w = 0; w < static_cast<int>(a.image.size()); ++w)
    if (a.image[w] >= 0) placed[w] = a.image[w];
  // The configuration word is expected back at word 2007h.
  placed[0x2007] = a.configWord;
  EXPECT_EQ(r.words, placed);
  // Every program word points at the line that made it: START is line 45, FAR line 166.
  EXPECT_EQ(r.lineOfWord.size(), 122u);
  EXPECT_EQ(r.lineOfWord[0], 45);
  EXPECT_EQ(r.lineOfWord[119], 164);
  EXPECT_EQ(r.lineOfWord[0x800], 166);
  EXPECT_EQ(r.lineOfWord[0x801], 167);

  using T = CodSymbolType;
  std::pair<int, uint32_t> kRegister32{static_cast<int>(T::Register), 0x20},
      kRegister34{static_cast<int>(T::Register), 0x22};
  EXPECT_EQ(r.symbols["TOTAL"], kRegister32) << "a variable is a register at its equate's value";
  EXPECT_EQ(r.symbols["BIG"], kRegister34);
  EXPECT_EQ(r.symbols["FAR"], std::make_pair(static_cast<int>(T::Address), 0x800u));
  EXPECT_EQ(r.symbols["A_RATHER_LONG_CONSTANT_NAME_FOR_THE_TABLE_39"],
            std::make_pair(static_cast<int>(T::Constant), 39u));
  EXPECT_EQ(r.symbols.count("FLAG"), 0u) << "a bit has no register of its own";
  // The count is TOTAL and BIG, the 40 equates, and the two labels START and FAR.
  EXPECT_EQ(r.symbols.size(), 2u + 40u + 2u);
}

TEST(CodFile, SymbolFileLines) {
  struct Case {
    const char* line;
    bool taken;
    char kind;
    int bank, address, bit;
  };
  // The refused lines have kind C or X, an empty address, an empty name or bit 9. A trailing
  // carriage return is still taken.
  const Case cases[] = {
      {"BSUM~B0~14", true, 'B', 0, 14, -1}, {"P200~W1~24\r", true, 'W', 1, 24, -1},
      {"L32~D2~40", true, 'D', 2, 40, -1},  {"FLAG~B0~20,3", true, 'B', 0, 20, 3},
      {"K~C~5", false, 0, 0, 0, 0},         {"PORTB~X0~6", false, 0, 0, 0, 0},
      {"X~B0~", false, 0, 0, 0, 0},         {"~B0~12", false, 0, 0, 0, 0},
      {"F~B0~20,9", false, 0, 0, 0, 0},     {"words only", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::optional<TdsVariable> v = parseTdsLine(c.line);
    ASSERT_EQ(v.has_value(), c.taken);
    if (!v) continue;
    EXPECT_EQ(v->kind, c.kind);
    EXPECT_EQ(v->bank, c.bank);
    EXPECT_EQ(v->address, c.address);
    EXPECT_EQ(v->bit, c.bit);
  }
  // Without an equate of that name the bank places the variable: bank 1, address 32 is A0h.
  Assembly none = assemble({"          DEVICE    16F877A", "          nop"});
  std::vector<CodSymbol> vars = variablesFromSymbolFile({"ONE~B1~32"}, none);
  ASSERT_EQ(vars.size(), 1u);
  // Bank 1 adds 80h to address 32 (20h), which gives A0h.
  EXPECT_EQ(vars[0].value, 0xA0u);
}

TEST(CodFile, BasicViewTurnsSourceCommentsIntoLineMarkers) {
  // The marker is followed by the BASIC line number. Five or six digits are taken, with leading
  // zeros dropped, while three digits or forty leave the line as it was.
  const std::string marker = std::string(";") + '\xF8' + '~' + '\xF8';
  std::vector<std::string> src = {";listing header",
                                  marker + "00012LET X = 5",
                                  "          movlw     5",
                                  marker + "123 too short",
                                  marker + "100000 six digits",
                                  marker + std::string(40, '7') + " far too many digits"};
  auto view = basicView(src, "prog.bas");
  ASSERT_TRUE(view);
  // Each marker becomes a replacement line in place, never an inserted or removed one.
  ASSERT_EQ(view->size(), src.size()) << "line numbers of NAME.SRC stay valid";
  EXPECT_EQ((*view)[0], src[0]);
  EXPECT_EQ((*view)[1], ";#CSRC prog.bas 12");
  EXPECT_EQ((*view)[2], src[2]);
  EXPECT_EQ((*view)[3], src[3]);
  EXPECT_EQ((*view)[4], ";#CSRC prog.bas 100000");
  EXPECT_EQ((*view)[5], src[5]);
  EXPECT_FALSE(basicView({"          nop", "; a comment"}, "prog.bas"))
      << "an assembler program has no BASIC view";
}

}  // namespace
}  // namespace za
