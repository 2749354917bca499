/*
 * Provides two implementations of FileSystem. DiskFiles forwards each call to the textfile and
 * paths helpers, while MemoryFiles keeps whole files as bytes in a name-keyed map, splitting them
 * into lines only when asked and caching the split. MemoryFiles resolves names the way resolveFile
 * does, so a file stored as "TEST.BAS" is found as "test.bas".
 */
#include "common/filesystem.h"

#include <filesystem>
#include <fstream>

#include "common/paths.h"
#include "common/textfile.h"

namespace ky {

std::string DiskFiles::resolve(const std::string& path) const { return resolveFile(path); }

bool DiskFiles::exists(const std::string& path) const { return fileExists(path); }

std::optional<std::string> DiskFiles::readBytes(const std::string& path, std::uintmax_t limit) const {
  std::string resolved = resolveFile(path);
  // Without a limit the file is read with no size or type check; with one, a directory, a special
  // file or a file whose size cannot be read is refused before reading.
  if (limit != kNoLimit) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(resolved, ec)) return std::nullopt;
    if (std::filesystem::file_size(resolved, ec) > limit || ec) return std::nullopt;
  }
  return ky::readBytes(resolved);
}

std::shared_ptr<const Lines> DiskFiles::readLines(const std::string& path) const {
  auto lines = ky::readLines(path);
  if (!lines) return nullptr;
  return std::make_shared<const Lines>(std::move(*lines));
}

bool DiskFiles::writeLines(const std::string& path, const Lines& lines) {
  // The helper records why a write failed in m_writeFailure, which writeFailure() returns.
  return ky::writeLines(path, lines, &m_writeFailure);
}

bool DiskFiles::writeBytes(const std::string& path, const std::string& bytes) {
  return ky::writeFileWhole(path, bytes, &m_writeFailure);
}

bool DiskFiles::remove(const std::string& path) { return removeFile(path); }

DiskFiles& diskFiles() {
  static DiskFiles disk;
  return disk;
}

// The same rule as resolveFile: the name as given when it exists, else a name in the same folder
// that matches ignoring case, else the name as given.
std::string MemoryFiles::resolve(const std::string& path) const {
  std::string native = toNativeSeparators(path);
  // An exact name wins. Otherwise the first case-insensitive match in the same folder, in map
  // order, is used, so "src/test.bas" resolves to a stored "src/TEST.BAS" but not to a top-level
  // "TEST.BAS".
  if (m_files.count(native)) return native;
  std::string folder = folderOf(native), file = fileNamePart(native);
  for (const auto& [name, entry] : m_files)
    if (folderOf(name) == folder && iequals(fileNamePart(name), file)) return name;
  return native;
}

const MemoryFiles::Entry* MemoryFiles::find(const std::string& path) const {
  auto it = m_files.find(resolve(path));
  return it == m_files.end() ? nullptr : &it->second;
}

bool MemoryFiles::exists(const std::string& path) const { return find(path) != nullptr; }

std::optional<std::string> MemoryFiles::readBytes(const std::string& path, std::uintmax_t limit) const {
  const Entry* e = find(path);
  // With kNoLimit every size passes, since it is the largest uintmax_t.
  if (!e || e->bytes.size() > limit) return std::nullopt;
  return e->bytes;
}

std::shared_ptr<const Lines> MemoryFiles::readLines(const std::string& path) const {
  const Entry* e = find(path);
  if (!e) return nullptr;
  // The cache is mutable so that a const read can fill it. writeBytes clears it and writeLines
  // replaces it, so it always matches the bytes it was split from.
  if (!e->lines) e->lines = std::make_shared<const Lines>(splitLines(e->bytes));
  return e->lines;
}

bool MemoryFiles::writeLines(const std::string& path, const Lines& lines) {
  size_t size = 0;
  // Two bytes per line are counted for CR LF, so the string is allocated once.
  for (const auto& l : lines) size += l.size() + 2;
  std::string bytes;
  bytes.reserve(size);
  for (const auto& l : lines) bytes.append(l).append("\r\n");
  Entry& e = m_files[resolve(path)];
  e.bytes = std::move(bytes);
  e.lines = std::make_shared<const Lines>(lines);
  return true;
}

bool MemoryFiles::writeBytes(const std::string& path, const std::string& bytes) {
  Entry& e = m_files[resolve(path)];
  e.bytes = bytes;
  e.lines = nullptr;
  return true;
}

bool MemoryFiles::remove(const std::string& path) {
  // Erasing an absent name does nothing, so this always reports success.
  m_files.erase(resolve(path));
  return true;
}

bool MemoryFiles::load(const std::string& name, const std::string& diskPath) {
  auto bytes = ky::readBytes(diskPath);
  if (!bytes) return false;
  // Goes through writeBytes, so the name is resolved against existing entries and any cached lines
  // are dropped.
  return writeBytes(name, *bytes);
}

void MemoryFiles::keepOnly(const std::vector<std::string>& keep) {
  std::erase_if(m_files, [&](const auto& file) {
    // Compared with the stored names exactly, without resolve, so the case must match.
    for (const auto& k : keep)
      if (k == file.first) return false;
    return true;
  });
}

std::vector<std::string> MemoryFiles::names() const {
  std::vector<std::string> out;
  for (const auto& [name, entry] : m_files) out.push_back(name);
  return out;
}

}  // namespace ky
