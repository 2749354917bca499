/*
 * Converts a GlyphDesign into character-generator bytes, BASIC lines and a text file, and parses
 * that file back. Each row is a byte whose bit 4 is column 0, and dot and setDot do that mapping.
 * basicLines takes cgramBytes for each used character and writes one VEREZOV line per 8-byte slot.
 * designText writes every character of the font, and parseDesign rebuilds the design from that
 * text.
 */
#include "utilities/core/lcdglyph.h"

#include <cstdio>
#include <sstream>

namespace ky::utilities {

namespace {
constexpr int kSlotBytes = 8;
constexpr std::uint8_t kRowMask = 0x1F;
const char* const kFileTag = "VEREZOV";
constexpr int kFileVersion = 1;

const char* fontName(GlyphFont font) { return font == GlyphFont::Dots5x10 ? "5x10" : "5x8"; }
}  // namespace

int glyphRows(GlyphFont font) { return font == GlyphFont::Dots5x10 ? 10 : 8; }
int glyphCount(GlyphFont font) { return font == GlyphFont::Dots5x10 ? 4 : 8; }
int characterCode(GlyphFont font, int index) { return font == GlyphFont::Dots5x10 ? 2 * index : index; }

bool GlyphDesign::dot(int glyph, int row, int column) const {
  // Column 0 shifts by 4 and column 4 by 0, so row 0x11 has its two outer dots on. Neither dot nor
  // setDot checks glyph, row or column against their ranges.
  return (glyphs[glyph][row] >> (kGlyphColumns - 1 - column)) & 1;
}

void GlyphDesign::setDot(int glyph, int row, int column, bool on) {
  const std::uint8_t bit = static_cast<std::uint8_t>(1 << (kGlyphColumns - 1 - column));
  std::uint8_t& r = glyphs[glyph][row];
  r = static_cast<std::uint8_t>(on ? (r | bit) : (r & ~bit));
}

std::string hexRow(std::uint8_t row) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02X", row);
  return buf;
}

std::string binaryRow(std::uint8_t row) {
  std::string bits;
  // Only bits 4..0 are printed: 0x0E gives "01110".
  for (int b = kGlyphColumns - 1; b >= 0; --b) bits += ((row >> b) & 1) ? '1' : '0';
  return bits;
}

std::vector<std::uint8_t> cgramBytes(const GlyphDesign& design, int index) {
  // A 5x10 character takes 16 bytes: rows 0..9 from the design, and the rest stay zero. kRowMask
  // drops bits 5..7.
  const int size = design.font == GlyphFont::Dots5x10 ? 2 * kSlotBytes : kSlotBytes;
  std::vector<std::uint8_t> bytes(size, 0);
  for (int r = 0; r < glyphRows(design.font); ++r) bytes[r] = design.glyphs[index][r] & kRowMask;
  return bytes;
}

// 5x8, two characters: VEREZOV 0 ... / VEREZOV 1 ... / LCDWRITE 1 1 0 1.
std::vector<std::string> basicLines(const GlyphDesign& design) {
  std::vector<std::string> lines;
  lines.push_back(std::string("' LCD characters (") + fontName(design.font) + ") from VerEzov");
  if (design.font == GlyphFont::Dots5x10)
    lines.push_back("' 5x10 needs a one-line module switched to the 5x10 font");
  std::string show = "LCDWRITE 1 1";
  for (int i = 0; i < design.used; ++i) {
    std::vector<std::uint8_t> bytes = cgramBytes(design, i);
    // In 5x10, character 1 starts at code 2 and fills VEREZOV 2 and VEREZOV 3, while LCDWRITE
    // lists only code 2.
    for (std::size_t slot = 0; slot * kSlotBytes < bytes.size(); ++slot) {
      std::string line = "VEREZOV " + std::to_string(characterCode(design.font, i) + static_cast<int>(slot));
      for (int b = 0; b < kSlotBytes; ++b) line += " " + std::to_string(bytes[slot * kSlotBytes + b]);
      lines.push_back(line);
    }
    show += " " + std::to_string(characterCode(design.font, i));
  }
  lines.push_back(show);
  return lines;
}

std::string designText(const GlyphDesign& design) {
  std::ostringstream out;
  out << kFileTag << ' ' << kFileVersion << "\r\nFONT " << fontName(design.font) << "\r\nUSED " << design.used
      << "\r\n";
  // Every character of the font is written, not only the `used` ones, so unused designs survive a
  // save and load.
  for (int i = 0; i < glyphCount(design.font); ++i) {
    out << "CHAR " << i;
    for (int r = 0; r < glyphRows(design.font); ++r) out << ' ' << hexRow(design.glyphs[i][r]);
    out << "\r\n";
  }
  return out.str();
}

std::optional<GlyphDesign> parseDesign(const std::string& text, std::string* problem) {
  auto fail = [&](const std::string& why) -> std::optional<GlyphDesign> {
    if (problem) *problem = why;
    return std::nullopt;
  };
  std::istringstream in(text);
  std::string word;
  int version = 0;
  if (!(in >> word >> version) || word != kFileTag || version != kFileVersion)
    return fail("not a VerEzov design");
  GlyphDesign design;
  // FONT has to come before USED and CHAR, as designText writes it. Both are checked against the
  // font read so far, and CHAR reads as many rows as that font has. Entries that are missing keep
  // the defaults: 5x8, one used character, and rows of zero.
  while (in >> word) {
    if (word == "FONT") {
      std::string name;
      in >> name;
      // A FONT with nothing after it leaves `name` empty and fails as an unknown font.
      if (name != "5x8" && name != "5x10") return fail("unknown font " + name);
      design.font = name == "5x10" ? GlyphFont::Dots5x10 : GlyphFont::Dots5x8;
    } else if (word == "USED") {
      if (!(in >> design.used) || design.used < 1 || design.used > glyphCount(design.font))
        return fail("bad character count");
    } else if (word == "CHAR") {
      int index = -1;
      if (!(in >> index) || index < 0 || index >= glyphCount(design.font))
        return fail("bad character number");
      for (int r = 0; r < glyphRows(design.font); ++r) {
        unsigned value = 0;
        // Rows are read as hex, then the stream is switched back to decimal for the next entry.
        // Values above 0x1F (five dots) are refused.
        if (!(in >> std::hex >> value >> std::dec) || value > kRowMask)
          return fail("bad row in character " + std::to_string(index));
        design.glyphs[index][r] = static_cast<std::uint8_t>(value);
      }
    } else {
      return fail("unknown entry " + word);
    }
  }
  return design;
}

}  // namespace ky::utilities
