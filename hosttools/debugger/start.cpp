/*
 * Turns Di_REZOR's command line into a DebugStart and words the faults that keep a program from
 * being debugged. An option with a value takes the next argument. The first bare argument is the
 * base name, any second one is refused, and a known extension is cut from the base.
 */
#include "hosttools/debugger/start.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "common/paths.h"

namespace ky::host {
namespace {

// Accepts 0 < s <= 3600 with nothing after the number: "2.5" gives 2500 ms, while "0", "abc" and
// "5s" are refused with a message.
bool seconds(const std::string& option, const std::string& text, std::chrono::milliseconds& out) {
  char* end = nullptr;
  double s = std::strtod(text.c_str(), &end);
  if (*end || s <= 0 || s > 3600) {
    std::fprintf(stderr, "Di_REZOR: %s wants seconds: %s\n", option.c_str(), text.c_str());
    return false;
  }
  out = std::chrono::milliseconds(static_cast<long>(s * 1000));
  return true;
}

}  // namespace

bool parseDebugArguments(const std::vector<std::string>& args, DebugStart& start) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option given last without its value fails this test and is refused by the "-" branch
    // below as a missing value.
    const bool hasValue = i + 1 < args.size();
    if (a == "--port" && hasValue) {
      start.port = args[++i];
      start.portGiven = true;
    } else if (a == "--wait" && hasValue) {
      if (!seconds(a, args[++i], start.connectWithin)) return false;
    } else if (a == "--run-wait" && hasValue) {
      if (!seconds(a, args[++i], start.runWithin)) return false;
    } else if (a == "--console") {
      start.console = true;
    } else if (a.starts_with("-") && a.size() > 1) {
      std::fprintf(stderr, "Di_REZOR: unknown option or value missing: %s (see --help)\n", a.c_str());
      return false;
    } else if (start.base.empty()) {
      start.base = a;
    } else {
      std::fprintf(stderr, "Di_REZOR: one BASE only: %s\n", a.c_str());
      return false;
    }
  }
  // The comma operator prints the message and then returns false.
  if (start.base.empty()) return std::fputs("Di_REZOR: BASE missing (see --help)\n", stderr), false;
  // "prog.bas" names prog as well: the editor passes the base, a user may not
  for (const char* extension : {".BAS", ".LST", ".HEX", ".OBJ"})
    if (upper(start.base).ends_with(extension)) start.base.resize(start.base.size() - 4);
  return true;
}

// Only NoListing and NoDebug have a text; any other fault gives "".
std::string programFaultText(ProgramFault fault, const std::string& base) {
  switch (fault) {
    case ProgramFault::NoListing:
      return "Di_REZOR: " + base +
             ".LST not found: build the program first (it names the statements' addresses)";
    case ProgramFault::NoDebug:
      return "Di_REZOR: " + base +
             " was built without $DEBUG: the chip cannot stop at its statements; add "
             "\"$DEBUG mode, port, bit\" and build it again";
    default: return {};
  }
}

}  // namespace ky::host
