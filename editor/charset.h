// The two character sets a tab shows its file in: the Windows one (CP1252) and the DOS one
// (CP437, with the box-drawing characters of old sources). The file's bytes are what counts;
// a set only says how they read, so switching re-reads the same bytes.
#pragma once
#include <QString>

#include <string>
#include <string_view>

namespace ky::tav {

enum class CharSet { Ansi, Oem };

// Every byte reads as some character in both sets, so decoding loses nothing.
QString decodeText(std::string_view bytes, CharSet set);

struct EncodedText {
  std::string bytes;
  QString missing;  // characters the set cannot hold, each once; empty when all fit
  bool complete() const { return missing.isEmpty(); }
};
// The bytes of the text in the set. A character the set cannot hold is reported in `missing`
// (its place in `bytes` is not to be trusted then).
EncodedText encodeText(const QString& text, CharSet set);

// The character byte `code` shows in the set.
QChar charOf(unsigned char code, CharSet set);

// "CP1252" / "CP437", for messages.
QString charSetName(CharSet set);

}  // namespace ky::tav
