// Reading a file into a tab. Only regular files of a size the editor can hold are read: a device
// such as /dev/zero never ends and a FIFO blocks until a writer comes, so both are refused first.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace ky::tav {

// Larger files are refused; sources, listings and error files stay far below.
constexpr std::uint64_t kMaxEditorFileBytes = 16u << 20;

struct SourceRead {
  enum class Refusal { None, Unreadable, NotRegular, TooBig };
  std::optional<std::string> bytes;
  Refusal refusal = Refusal::None;
  std::string systemReason;  // the system's words when Unreadable
  std::uint64_t size = 0;    // when TooBig
};

SourceRead readSourceFile(const std::string& path);

}  // namespace ky::tav
