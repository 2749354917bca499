// Ve_DIVI0: on a device with more than one program page, every goto and call whose target
// lies on another page gets the page bits set before it, and set back after it wherever
// execution can continue behind it (a call, a conditional jump). Lines the pager added carry
// the marker kPagerMark, so a second run starts from the compiler's text again.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "assembler/assembler.h"

namespace za {

constexpr const char* kPagerMark = ";page select";
constexpr int kPagerMaxRounds = 16;

struct PagerResult {
  std::vector<std::string> lines;  // the rewritten source
  bool changed = false;
  std::vector<AsmError> errors;  // line numbers of the input
  int rounds = 0;
  // The assembly of `lines` when the pager's last round assembled exactly them: what the
  // assembler will say of the result, without assembling it once more.
  std::optional<Assembly> assembly;
};

PagerResult pageProgram(const std::vector<std::string>& source, const AssemblerOptions& options);

// Ve_DIVI0 NAME: rewrites NAME.SRC in the current folder; 0 on success, 1 with NAME.ERR.
int runPager(const std::string& nameArgument, const std::string& programFolder,
             ky::FileSystem& files = ky::diskFiles());

}  // namespace za
