/*
 * Turns the utilities' argument list into options: answerInfoOption may end parsing first with an
 * exit code, then each argument must be --lang or, when takesOutput is set, --output, with its
 * value after '=' or as the next argument.
 */
#include "utilities/forms/options.h"

#include <ostream>

namespace ky::utilities {

ParsedOptions parseUtilityOptions(const std::vector<std::string>& args, const ProgramHelp& help,
                                  bool takesOutput, std::ostream& out, std::ostream& err) {
  ParsedOptions parsed;
  if ((parsed.exitCode = answerInfoOption(args, help, out))) return parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string* target = a.rfind("--lang", 0) == 0                    ? &parsed.options.language
                          : takesOutput && a.rfind("--output", 0) == 0 ? &parsed.options.output
                                                                       : nullptr;
    const std::string name = a.substr(0, a.find('='));
    // The prefix test alone would accept '--language'; comparing the part before '=' refuses it.
    if (!target || (name != "--lang" && name != "--output")) {
      parsed.exitCode = refuseOption(a, help, err);
      return parsed;
    }
    // '--lang=DE' takes 'DE', a bare '--lang' consumes the next argument, and a repeated option
    // overwrites the earlier value.
    if (a.size() > name.size()) {
      *target = a.substr(name.size() + 1);
    } else if (i + 1 < args.size()) {
      *target = args[++i];
    } else {
      err << help.name << ": " << name << " needs a value\n" << help.text;
      parsed.exitCode = kExitUsage;
      return parsed;
    }
  }
  return parsed;
}

}  // namespace ky::utilities
