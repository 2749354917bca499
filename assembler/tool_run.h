// What Za_ZUZ16 and Ve_DIVI0 share as programs of the chain: the base name from the command
// line, NAME.SRC beside it, the device file in the program folder, and NAME.ERR written on
// failure ("NAME.SRC (line): ERROR: text") and removed on success.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "assembler/assembler.h"

namespace za {

// The BASIC file (as the compiler's header names it) and line that a line of a compiled source
// came from; line 0 for a hand-written one.
std::pair<std::string, int> basicOrigin(const std::vector<std::string>& source, int line);

class ToolRun {
 public:
  ToolRun(const std::string& nameArgument, const std::string& programFolder, ky::FileSystem& files);

  // Reads NAME.SRC; on failure NAME.ERR already says so.
  bool readSource();
  const std::vector<std::string>& source() const { return m_source; }
  const AssemblerOptions& options() const { return m_options; }
  const std::string& shownName() const { return m_shownName; }
  ky::FileSystem& files() const { return m_files; }
  // The file base + extension, found without regard to case.
  std::string path(const std::string& extension) const;
  void remove(const std::string& extension) const;

  // Exit statuses of the program.
  int fail(const std::vector<AsmError>& errors) const;
  int fail(const std::string& text) const { return fail({{0, text}}); }
  int succeed() const;
  // Prints each warning in the FILE:LINE: form; they never change the outcome.
  void warn(const std::vector<AsmError>& warnings) const;
  // Success with one line in NAME.ERR ("NAME.SRC (0): text"), for what a reader should know.
  int note(const std::string& text) const;

 private:
  void report(const AsmError& message, const std::string& kind) const;
  ky::FileSystem& m_files;
  std::string m_base;
  std::string m_shownName;
  std::vector<std::string> m_source;
  AssemblerOptions m_options;
};

}  // namespace za
