// libFuzzer target: any bytes as FUZZ.SRC go through Ve_DIVI0's run on files in memory. A crash,
// a hang or a sanitizer report is a fault, and so is a failure that leaves no NAME.ERR.
#include <cstdint>
#include <cstdlib>

#include "assembler/pager.h"
#include "tests/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ky::fuzz::FuzzFiles files({"Ky_DOD16.PIC"});
  ky::MemoryFiles& f = files.withInput("FUZZ.SRC", data, size);
  if (za::runPager("FUZZ", "data/", f) != 0 && !f.exists("FUZZ.ERR")) std::abort();
  files.endRun();
  return 0;
}
