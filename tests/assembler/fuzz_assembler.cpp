// libFuzzer target: any bytes as FUZZ.SRC go through Za_ZUZ16's whole run on files in memory:
// listing, HEX, object and .cod files, or NAME.ERR. A crash, a hang or a sanitizer report is a
// fault, and so is a failure that leaves no NAME.ERR or a success without its HEX file.
#include <cstdint>
#include <cstdlib>

#include "assembler/za_zuz16.h"
#include "tests/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // a BASIC source beside the program, so that the .cod file's source view is written too
  static ky::fuzz::FuzzFiles files({"Ky_DOD16.PIC"}, {{"FUZZ.bas", {"  GOTO START", "START:", "  END"}}});
  ky::MemoryFiles& f = files.withInput("FUZZ.SRC", data, size);
  int status = za::runAssembler("FUZZ", "data/", f);
  if (status == 1 && !f.exists("FUZZ.ERR")) std::abort();
  if (status == 0 && !f.exists("FUZZ.HEX")) std::abort();
  files.endRun();
  return 0;
}
