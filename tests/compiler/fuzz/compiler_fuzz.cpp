// libFuzzer target: any bytes as FUZZ.bas go through a whole compilation, on files in memory.
// A crash, a hang or a sanitizer report is a fault; a missing result file is one as well.
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "compiler/core/driver.h"
#include "tests/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // the shipped data files, so that device sections, equates and messages are read as in use
  static ky::fuzz::FuzzFiles files({"Ky_DOD16.PIC", "DEFAULT.EQU", "KY_DOD16.EQU", "ky_dod16.txt"});
  ky::MemoryFiles& f = files.withInput("FUZZ.bas", data, size);
  std::istringstream in;
  std::ostringstream console;
  ky::compiler::Invocation call{{"FUZZ", "/R"}, "data/", &in, &console, &f};
  int result = ky::compiler::Hauptprogramm(call);
  if (result == 44 || !f.exists("$$$RES.TC$")) std::abort();
  files.endRun();
  return 0;
}
