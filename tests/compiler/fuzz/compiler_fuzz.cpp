// libFuzzer target: any bytes as FUZZ.bas go through a whole compilation, on files in memory.
// A crash, a hang or a sanitizer report is a fault; a missing result file is one as well.
// What the compiler accepts must also get through the pager and the assembler: a program that
// compiles without an error and is then refused is the compiler's fault (a routine it called but
// did not write, a label it did not define). ASM blocks are left out: their text is the user's.
// That check runs when KY_FUZZ_ASSEMBLE=1: it still finds faults of this kind within a few
// thousand inputs, and the minute of fuzzing in every test run is kept for crashes and hangs.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "assembler/pager.h"
#include "assembler/za_zuz16.h"
#include "compiler/core/driver.h"
#include "tests/fuzz_files.h"

namespace {

bool hasAsmBlock(std::string_view text) {
  for (size_t at = 0; (at = text.find_first_not_of(" \t\r\n", at)) != std::string_view::npos;) {
    std::string_view word = text.substr(at, 3);
    if ((word == "ASM" || word == "asm" || word == "Asm") &&
        (at + 3 == text.size() || text[at + 3] == ' ' || text[at + 3] == '\r' || text[at + 3] == '\n'))
      return true;
    at = text.find('\n', at);
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // the shipped data files, so that device sections, equates and messages are read as in use
  static ky::fuzz::FuzzFiles files({"Ky_DOD16.PIC", "DEFAULT.EQU", "KY_DOD16.EQU", "ky_dod16.txt"});
  ky::MemoryFiles& f = files.withInput("FUZZ.bas", data, size);
  std::istringstream in;
  std::ostringstream console;
  ky::compiler::Invocation call{{"FUZZ", "/R"}, "data/", &in, &console, &f};
  int result = ky::compiler::compileProgram(call);
  if (result == 44 || !f.exists("$$$RES.TC$")) std::abort();
  static const bool assembleToo = [] {
    const char* v = std::getenv("KY_FUZZ_ASSEMBLE");
    return v && std::string_view(v) == "1";
  }();
  if (assembleToo && result == ky::compiler::kResultOk &&
      !hasAsmBlock(std::string_view(reinterpret_cast<const char*>(data), size))) {
    if (za::runPager("FUZZ", "data/", f) != 0 || za::runAssembler("FUZZ", "data/", f) != 0) std::abort();
  }
  files.endRun();
  return 0;
}
