/*
 * Reads and writes the suite's text files and converts between CP1252 and UTF-8. Reading resolves
 * the name without regard to case, refuses anything but a plain file, and splits on CR LF, LF or a
 * lone CR. Writing goes through writeFileWhole, which fills a hidden temporary in the target's
 * folder and renames it over the target. Both conversion directions share kHigh for 80h..9Fh;
 * every other byte keeps its value as code point.
 */
#include "textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "paths.h"

namespace ky {

std::optional<std::string> readBytes(const std::string& path) {
  const std::string resolved = resolveFile(path);
  // A FIFO waits for a writer and a device may never end: only plain files are read.
  std::error_code ec;
  if (std::filesystem::exists(resolved, ec) && !std::filesystem::is_regular_file(resolved, ec))
    return std::nullopt;
  std::ifstream in(resolved, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Example: "a\r\nb\rc" gives "a", "b", "c"; "a\n\n" gives "a" and "", since only text after the
// last line end adds a line.
std::vector<std::string> splitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

std::optional<std::vector<std::string>> readLines(const std::string& path) {
  auto bytes = readBytes(path);
  if (!bytes) return std::nullopt;
  return splitLines(*bytes);
}

namespace {

// Example: umask 022 gives 0644, umask 077 gives 0600.
mode_t modeForNewFile() {
  // umask can only be read by setting it; the programs are single-threaded where they write.
  mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

bool fail(std::string* reason, int err) {
  if (reason) *reason = std::strerror(err);
  return false;
}

}  // namespace

bool writeFileWhole(const std::string& path, const std::string& bytes, std::string* reason) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target = resolveFile(path);
  // Following the link makes the rename replace the file it points at rather than the link; when
  // it cannot be resolved the link path stays.
  if (fs::is_symlink(target, ec)) {
    fs::path real = fs::weakly_canonical(target, ec);
    if (!ec) target = real;
  }
  struct stat old {};
  bool existed = ::stat(target.c_str(), &old) == 0;
  // stat follows links; an existing folder gives EISDIR, any other non-plain file EINVAL.
  if (existed && !S_ISREG(old.st_mode)) return fail(reason, S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
  fs::path dir = target.parent_path();
  // The temporary lies in the target's folder so the rename stays within one file system.
  std::string tmpl = (dir.empty() ? fs::path(".") : dir) / ("." + target.filename().string() + ".XXXXXX");
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return fail(reason, errno);
  const char* p = bytes.data();
  size_t left = bytes.size();
  int err = 0;
  // Partial writes continue from where they stopped; EINTR retries.
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // An existing file keeps its permission bits; a new one gets 0666 less the umask, as a plain
  // create would.
  if (!err && ::fchmod(fd, existed ? (old.st_mode & 07777) : modeForNewFile()) != 0) err = errno;
  // A close error counts too, since it can report a write that failed late.
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(name.data(), target.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(name.data());
    return fail(reason, err);
  }
  return true;
}

// Every line ends in CR LF, the last one included.
bool writeLines(const std::string& path, const std::vector<std::string>& lines, std::string* reason) {
  std::string bytes;
  for (const auto& l : lines) {
    bytes += l;
    bytes += "\r\n";
  }
  return writeFileWhole(path, bytes, reason);
}

// 80h..9Fh of CP1252; 0 marks the five undefined positions, which map to U+FFFD.
static constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

static void putUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Example: 81h is 0 in kHigh, so it becomes U+FFFD, written as EF BF BD.
std::string cp1252ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) {
    char32_t c = b;
    if (b >= 0x80 && b < 0xA0) c = kHigh[b - 0x80] ? kHigh[b - 0x80] : 0xFFFD;
    putUtf8(out, c);
  }
  return out;
}

// Reverse lookup through kHigh; code points 80h..9Fh, U+FFFD and anything else beyond CP1252
// become "?".
static char toCp1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == c && c != 0) return static_cast<char>(0x80 + i);
  return '?';
}

// nullopt covers both invalid UTF-8 and pure ASCII, so in either case the caller keeps the line's
// bytes as they are.
std::optional<std::string> utf8LineToCp1252(const std::string& line, bool& unmapped) {
  unmapped = false;
  std::string out;
  bool beyondAscii = false;
  for (size_t i = 0; i < line.size();) {
    const unsigned char b = line[i];
    size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    // Overlong two-byte forms (C0h, C1h) and stray continuation bytes are no UTF-8.
    if (n == 0 || b == 0xC0 || b == 0xC1 || i + n > line.size()) return std::nullopt;
    // 0x7F >> n keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // Example: C3 A9 gives (03h << 6) | 29h = E9h, one byte E9h.
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const unsigned char cb = line[i + k];
      if ((cb & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (cb & 0x3F);
    }
    beyondAscii = beyondAscii || n > 1;
    const char mapped = toCp1252(c);
    // A literal "?" in the input does not count as unmapped.
    unmapped = unmapped || (mapped == '?' && c != '?');
    out.push_back(mapped);
    i += n;
  }
  if (!beyondAscii) return std::nullopt;
  return out;
}

// Unlike utf8LineToCp1252 this never gives up: a bad lead byte or broken sequence becomes one "?"
// and moves on one byte, a sequence cut off at the end becomes one "?" and stops; C0h and C1h
// leads are decoded, not refused.
std::string utf8ToCp1252(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char b = text[i];
    char32_t c;
    size_t n;
    // clang-format off
    if (b < 0x80) { c = b; n = 1; }
    else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; n = 2; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; n = 3; }
    else if ((b & 0xF8) == 0xF0) { c = b & 0x07; n = 4; }
    else { out.push_back('?'); ++i; continue; }
    // clang-format on
    if (i + n > text.size()) {
      out.push_back('?');
      break;
    }
    bool ok = true;
    for (size_t k = 1; k < n; ++k) {
      unsigned char cb = text[i + k];
      if ((cb & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (cb & 0x3F);
    }
    if (!ok) {
      out.push_back('?');
      ++i;
      continue;
    }
    out.push_back(toCp1252(c));
    i += n;
  }
  return out;
}

}  // namespace ky
