// A folder on a small tmpfs filled to its last page, so that the next write there fails with
// "No space left on device" as on a full disk. Mounting needs root: where it is not permitted,
// mounted() is false and the test skips.
#pragma once
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace kytest {

class FullDisk {
 public:
  explicit FullDisk(const std::filesystem::path& dir) : m_dir(dir) {
    std::filesystem::create_directories(dir);
    m_mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~FullDisk() {
    if (m_mounted) ::umount2(m_dir.c_str(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool mounted() const { return m_mounted; }
  std::string path(const std::string& name) const { return (m_dir / name).string(); }
  // Takes every byte left; the files written before stay readable.
  void fill() const {
    int fd = ::open(path(".filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    static const char block[4096] = {};
    for (size_t size : {sizeof block, size_t{1}})
      while (::write(fd, block, size) > 0) {
      }
    ::close(fd);
  }

 private:
  std::filesystem::path m_dir;
  bool m_mounted = false;
};

}  // namespace kytest
