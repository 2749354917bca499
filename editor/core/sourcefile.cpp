/*
 * Checks the resolved path with stat before reading anything: a failing stat gives Unreadable with
 * the system's text, anything but a regular file gives NotRegular, and a file above
 * kMaxEditorFileBytes gives TooBig with its size. Only then are the bytes read.
 */
#include "editor/core/sourcefile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "common/paths.h"
#include "common/textfile.h"

namespace ky::tav {

SourceRead readSourceFile(const std::string& path) {
  SourceRead r;
  const std::string resolved = resolveFile(path);
  struct stat st {};
  if (::stat(resolved.c_str(), &st) != 0) {
    r.refusal = SourceRead::Refusal::Unreadable;
    r.systemReason = std::strerror(errno);
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.refusal = SourceRead::Refusal::NotRegular;
    return r;
  }
  // 16u << 20 is 16,777,216 bytes; a file of exactly that size is still read.
  if (static_cast<std::uint64_t>(st.st_size) > kMaxEditorFileBytes) {
    r.refusal = SourceRead::Refusal::TooBig;
    r.size = static_cast<std::uint64_t>(st.st_size);
    return r;
  }
  // errno is cleared so an old value is not reported; when readBytes fails without setting it, the
  // text for EIO is used.
  errno = 0;
  r.bytes = readBytes(resolved);
  if (!r.bytes) {
    r.refusal = SourceRead::Refusal::Unreadable;
    r.systemReason = std::strerror(errno ? errno : EIO);
  }
  return r;
}

}  // namespace ky::tav
