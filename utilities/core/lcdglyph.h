// VerEzov's model: up to eight user characters of an HD44780 character generator, their bytes
// and the BASIC lines that load them with VEREZOV and show them with LCDWRITE.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ky::utilities {

enum class GlyphFont { Dots5x8, Dots5x10 };

inline constexpr int kGlyphColumns = 5;
inline constexpr int kCgramSlots = 8;  // 8-byte slots of the 64-byte character generator

// 8 rows in 5x8, 10 in 5x10 (the eleventh is the cursor line and stays clear).
int glyphRows(GlyphFont font);
// 8 characters in 5x8; 4 in 5x10, where each fills two slots.
int glyphCount(GlyphFont font);
// The code that shows character `index`: in 5x10 the module ignores bit 0, so 0, 2, 4, 6.
int characterCode(GlyphFont font, int index);

// One row is five dots, bit 4 the leftmost (the module's own order).
using GlyphRows = std::array<std::uint8_t, 10>;

struct GlyphDesign {
  GlyphFont font = GlyphFont::Dots5x8;
  int used = 1;  // characters 0 .. used-1 are written out
  std::array<GlyphRows, kCgramSlots> glyphs{};

  bool dot(int glyph, int row, int column) const;
  void setDot(int glyph, int row, int column, bool on);
};

// "0E" and "01110": a row as the designer shows it.
std::string hexRow(std::uint8_t row);
std::string binaryRow(std::uint8_t row);

// The bytes character `index` puts into the character generator from slot characterCode(): 8
// in 5x8, 16 in 5x10 (rows 11 to 16 zero).
std::vector<std::uint8_t> cgramBytes(const GlyphDesign& design, int index);

// The BASIC lines: a comment, one VEREZOV per slot, and an LCDWRITE at line 1 column 1 that
// shows the characters (a position is needed: after VEREZOV the module still addresses CGRAM).
std::vector<std::string> basicLines(const GlyphDesign& design);

// The design file: "VEREZOV 1", "FONT 5x8" or "FONT 5x10", "USED n", then one
// "CHAR i r1 r2 ..." line of hexadecimal rows per character.
std::string designText(const GlyphDesign& design);
std::optional<GlyphDesign> parseDesign(const std::string& text, std::string* problem = nullptr);

}  // namespace ky::utilities
