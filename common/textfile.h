// Text files as the suite writes them: CP1252 bytes, CR LF line ends; reading accepts LF too.
// Lines are kept as byte strings (one byte a character) so that column rules count characters.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace ky {

// The lines of a file (name resolved without regard to case), CR LF or LF; nullopt when unreadable
// or not a plain file (a FIFO, a device, a folder).
std::optional<std::vector<std::string>> readLines(const std::string& path);

// Whole-file bytes; nullopt when unreadable or not a plain file.
std::optional<std::string> readBytes(const std::string& path);

// Writes `bytes` to a temporary file in the same folder and renames it over `path` only when
// whole, so a full disk or a failed write leaves the old file as it was. On failure `reason`
// (when given) holds the system's reason. A symbolic link is followed, not replaced.
bool writeFileWhole(const std::string& path, const std::string& bytes, std::string* reason = nullptr);

// Writes each line followed by CR LF, whole or not at all; false on failure.
bool writeLines(const std::string& path, const std::vector<std::string>& lines,
                std::string* reason = nullptr);

// Splits a byte buffer into lines at CR LF, LF or a lone CR; a final line end adds no empty line.
std::vector<std::string> splitLines(const std::string& bytes);

std::string cp1252ToUtf8(const std::string& bytes);
// Characters without a CP1252 form become "?".
std::string utf8ToCp1252(const std::string& text);
// A line of a source an editor saved as UTF-8, in CP1252 bytes; nullopt when the line is not
// UTF-8 with a character beyond ASCII (it is CP1252 already). `unmapped` tells whether a
// character has no CP1252 byte (it became "?").
std::optional<std::string> utf8LineToCp1252(const std::string& line, bool& unmapped);
// "\xEF\xBB\xBF", the mark an editor may put at the start of a UTF-8 file.
inline constexpr const char* kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace ky
