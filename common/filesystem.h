// Where the compiler, the assembler and the pager read and write their files. The programs use
// the disk; tests and fuzz targets use a map in memory, so that a compilation touches no disk.
// Names are found without regard to case in both, as resolveFile does.
#pragma once
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ky {

using Lines = std::vector<std::string>;

class FileSystem {
 public:
  static constexpr std::uintmax_t kNoLimit = std::numeric_limits<std::uintmax_t>::max();

  virtual ~FileSystem() = default;
  // The name under which `path` exists (spelled as stored), or `path` as given for a new file.
  virtual std::string resolve(const std::string& path) const = 0;
  virtual bool exists(const std::string& path) const = 0;
  // Whole-file bytes; nullopt when unreadable, and, with a limit, when not a regular file or
  // larger than `limit` bytes.
  virtual std::optional<std::string> readBytes(const std::string& path,
                                               std::uintmax_t limit = kNoLimit) const = 0;
  // The lines (CR LF, LF or lone CR), shared: a data file read on every compilation is split once
  // by the memory files. Null when unreadable.
  virtual std::shared_ptr<const Lines> readLines(const std::string& path) const = 0;
  // Each line followed by CR LF; false on failure.
  virtual bool writeLines(const std::string& path, const Lines& lines) = 0;
  virtual bool writeBytes(const std::string& path, const std::string& bytes) = 0;
  // True when nothing of that name remains.
  virtual bool remove(const std::string& path) = 0;

  // Why the last write that failed did not happen, in the system's words ("No space left on
  // device"); "" when no write failed.
  const std::string& writeFailure() const { return m_writeFailure; }

 protected:
  std::string m_writeFailure;
};

// The real files, through common/textfile and common/paths.
class DiskFiles final : public FileSystem {
 public:
  std::string resolve(const std::string& path) const override;
  bool exists(const std::string& path) const override;
  std::optional<std::string> readBytes(const std::string& path,
                                       std::uintmax_t limit = kNoLimit) const override;
  std::shared_ptr<const Lines> readLines(const std::string& path) const override;
  bool writeLines(const std::string& path, const Lines& lines) override;
  bool writeBytes(const std::string& path, const std::string& bytes) override;
  bool remove(const std::string& path) override;
};

// The one disk the command-line programs use.
DiskFiles& diskFiles();

// Files in a map, keyed by their name with "/" separators. A folder is only part of a name.
class MemoryFiles final : public FileSystem {
 public:
  std::string resolve(const std::string& path) const override;
  bool exists(const std::string& path) const override;
  std::optional<std::string> readBytes(const std::string& path,
                                       std::uintmax_t limit = kNoLimit) const override;
  std::shared_ptr<const Lines> readLines(const std::string& path) const override;
  bool writeLines(const std::string& path, const Lines& lines) override;
  bool writeBytes(const std::string& path, const std::string& bytes) override;
  bool remove(const std::string& path) override;

  // Copies a real file in under `name`; false when it cannot be read.
  bool load(const std::string& name, const std::string& diskPath);
  // Drops every file but those named in `keep` (exact names): a fuzz run starts from the data files.
  void keepOnly(const std::vector<std::string>& keep);
  std::vector<std::string> names() const;

 private:
  struct Entry {
    std::string bytes;
    mutable std::shared_ptr<const Lines> lines;  // split on first read, or as written
  };
  const Entry* find(const std::string& path) const;
  std::map<std::string, Entry> m_files;
};

}  // namespace ky
