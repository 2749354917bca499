// A BASIC program through compiler, pager and assembler, as the chain runs them, on files in
// memory with the shipped data files.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "assembler/pager.h"
#include "assembler/za_zuz16.h"
#include "common/errorfile.h"
#include "common/filesystem.h"
#include "common/textfile.h"
#include "compiler/core/driver.h"

namespace ky::test {

enum class Outcome { Built, Refused, RefusedSilently, FailedAfter };

struct Verdict {
  Outcome outcome;
  std::string detail;  // the error line of a failure
};

// PROG.bas in `files` becomes PROG.SRC, PROG.HEX ...
inline Verdict buildProgram(const std::vector<std::string>& source, ky::MemoryFiles& files) {
  for (const char* name : {"Ky_DOD16.PIC", "DEFAULT.EQU", "KY_DOD16.EQU", "ky_dod16.txt"})
    files.load(std::string("data/") + name, std::string(KY_DATA_DIR) + "/" + name);
  files.writeLines("PROG.bas", source);
  std::istringstream in;
  std::ostringstream console;
  int compiled = ky::compiler::compileProgram({{"PROG", "/E"}, "data/", &in, &console, &files});
  auto errorLine = [&]() -> std::string {
    auto err = files.readLines("PROG.ERR");
    return err && ky::parseErrorLines(*err).failed ? err->back() : "";
  };
  if (compiled != ky::compiler::kResultOk)
    return {errorLine().empty() ? Outcome::RefusedSilently : Outcome::Refused, errorLine()};
  if (za::runPager("PROG", "data/", files) != 0) return {Outcome::FailedAfter, "pager: " + errorLine()};
  if (za::runAssembler("PROG", "data/", files) != 0 || !files.exists("PROG.HEX"))
    return {Outcome::FailedAfter, "assembler: " + errorLine()};
  return {Outcome::Built, ""};
}

}  // namespace ky::test
