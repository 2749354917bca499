/*
 * Maps file bytes to characters and back for the two character sets. Each set has a 256-entry
 * table from byte to UTF-16 code unit, built once on first use. Decoding reads every byte through
 * that table. Encoding passes codes below 80h through and looks up the rest in a reverse map of
 * the upper 128 entries. A character with no byte in the set is collected once in `missing` and
 * written as '?'.
 */
#include "editor/charset.h"

#include <array>
#include <unordered_map>

#include "common/textfile.h"

namespace ky::tav {

namespace {

using Table = std::array<char16_t, 256>;

// 80h..FFh of CP437; below 80h it is ASCII.
constexpr std::array<char16_t, 128> kOemHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// CP1252 as the suite reads it, except that its five unassigned bytes (81h, 8Dh ...) stay the
// control characters of the same number: a DOS file's "ü" (81h) must survive the Windows view.
Table ansiTable() {
  Table t{};
  for (int b = 0; b < 256; ++b) {
    const QString c = QString::fromStdString(cp1252ToUtf8(std::string(1, static_cast<char>(b))));
    // A byte whose conversion gives no unit, more than one unit or the replacement character keeps
    // its own number, so every byte still reads as some character.
    t[b] = c.size() == 1 && c[0] != QChar::ReplacementCharacter ? c[0].unicode() : static_cast<char16_t>(b);
  }
  return t;
}

Table oemTable() {
  Table t{};
  // The lower half maps to itself, so ASCII reads the same in both sets.
  for (int b = 0; b < 128; ++b) t[b] = static_cast<char16_t>(b);
  for (int b = 128; b < 256; ++b) t[b] = kOemHigh[b - 128];
  return t;
}

const Table& table(CharSet set) {
  // Function-local statics: each table is built on the first call only, and the returned reference
  // stays valid afterwards.
  static const Table ansi = ansiTable(), oem = oemTable();
  return set == CharSet::Ansi ? ansi : oem;
}

const std::unordered_map<char16_t, char>& reverse(CharSet set) {
  static const auto build = [](const Table& t) {
    std::unordered_map<char16_t, char> m;
    // Only the upper half is entered, since encodeText writes codes below 80h itself; emplace
    // keeps the first byte when two bytes give the same character.
    for (int b = 128; b < 256; ++b) m.emplace(t[b], static_cast<char>(b));
    return m;
  };
  static const auto ansi = build(table(CharSet::Ansi)), oem = build(table(CharSet::Oem));
  return set == CharSet::Ansi ? ansi : oem;
}

}  // namespace

QString decodeText(std::string_view bytes, CharSet set) {
  const Table& t = table(set);
  // There is exactly one QChar per input byte, so the buffer is sized up front; Qt::Uninitialized
  // skips zero-filling because every slot is written below.
  QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* p = out.data();
  // Iterating as unsigned char keeps bytes of 80h and up at indices 128..255 rather than negative.
  for (unsigned char b : bytes) *p++ = QChar(t[b]);
  return out;
}

EncodedText encodeText(const QString& text, CharSet set) {
  const auto& back = reverse(set);
  EncodedText out;
  out.bytes.reserve(static_cast<size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x80) {
      out.bytes.push_back(static_cast<char>(c));
      continue;
    }
    if (auto it = back.find(c); it != back.end()) {
      out.bytes.push_back(it->second);
      continue;
    }
    // A character beyond the 16-bit range is a surrogate pair: reported whole.
    QString ch(text[i]);
    // Taking the low surrogate too moves i past it, so the pair is reported as one character and
    // leaves a single '?' in bytes.
    if (text[i].isHighSurrogate() && i + 1 < text.size()) ch += text[++i];
    // A character already reported is not added again.
    if (!out.missing.contains(ch)) out.missing += ch;
    out.bytes.push_back('?');
  }
  return out;
}

// The unsigned char code always lies within 0..255, the table's range.
QChar charOf(unsigned char code, CharSet set) { return QChar(table(set)[code]); }

QString charSetName(CharSet set) { return set == CharSet::Ansi ? "CP1252" : "CP437"; }

}  // namespace ky::tav
