/*
 * Path helpers for a POSIX system: the executable's folder read from /proc/self/exe, splitting a
 * path at its last "/" or "\", and case-insensitive file lookup. resolveFile is the common step:
 * fileExists and removeFile both pass through it, so a name spelled in another case still finds an
 * existing file.
 */
#include "paths.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

namespace ky {

// Without a readable /proc/self/exe the result is "./", the current folder rather than the
// executable's.
std::string programFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  return exe.parent_path().string() + "/";
}

static size_t lastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// The separator is kept: "a/b/c.txt" gives "a/b/", so the folder and the file name join back
// without adding one.
std::string folderOf(const std::string& path) {
  size_t p = lastSeparator(path);
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string fileNamePart(const std::string& path) {
  size_t p = lastSeparator(path);
  return p == std::string::npos ? path : path.substr(p + 1);
}

// Example: "x.y/t.tar.gz" gives "x.y/t", since only the file name is cut; a name starting with "."
// leaves just the folder.
std::string baseName(const std::string& name) {
  std::string folder = folderOf(name);
  std::string file = fileNamePart(name);
  size_t dot = file.find('.');
  if (dot != std::string::npos) file.erase(dot);
  return folder + file;
}

std::string toNativeSeparators(const std::string& path) {
  std::string s = path;
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Only the last part is matched without regard to case; the folder must exist as spelled. An
// unreadable folder ends the search and returns the native spelling.
std::string resolveFile(const std::string& path) {
  std::string native = toNativeSeparators(path);
  std::error_code ec;
  if (fs::exists(native, ec)) return native;
  std::string folder = folderOf(native);
  std::string file = fileNamePart(native);
  fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string candidate = it->path().filename().string();
    if (iequals(candidate, file)) return folder + candidate;
  }
  return native;
}

bool fileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(resolveFile(path), ec);
}

// Example: PATH "/usr/bin::/bin" tries "/usr/bin/name", skips the empty entry, then tries
// "/bin/name"; an unset PATH tries nothing.
std::string findOnPath(const std::string& name, bool (*accept)(const std::string& path)) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t pos = 0;
  while (pos <= dirs.size()) {
    size_t colon = dirs.find(':', pos);
    std::string dir = dirs.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
    std::string candidate = dir + "/" + name;
    std::error_code ec;
    if (!dir.empty() && (accept ? accept(candidate) : fs::is_regular_file(candidate, ec))) return candidate;
    if (colon == std::string::npos) break;
    pos = colon + 1;
  }
  return {};
}

// The answer comes from fileExists afterwards, not from remove, so a name that never existed also
// gives true.
bool removeFile(const std::string& path) {
  std::error_code ec;
  fs::remove(resolveFile(path), ec);
  return !fileExists(path);
}

}  // namespace ky
