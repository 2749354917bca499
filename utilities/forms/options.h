// The command line the three utilities share: --help, --version, --lang EN|DE and, for VerEzov,
// --output FILE (where "Insert" leaves the lines for the editor).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "common/cli.h"

namespace ky::utilities {

struct UtilityOptions {
  std::string language;  // "" : the suite's setting
  std::string output;
};

// The options, or the exit code when the program must end at once (help, version, a wrong
// option or a missing value, reported on `err`).
struct ParsedOptions {
  UtilityOptions options;
  std::optional<int> exitCode;
};
ParsedOptions parseUtilityOptions(const std::vector<std::string>& args, const ProgramHelp& help,
                                  bool takesOutput, std::ostream& out, std::ostream& err);

}  // namespace ky::utilities
