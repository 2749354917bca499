// libFuzzer target: any bytes as a source file must assemble (or fail) without a crash, and
// so must the listing, the HEX records and the pager over the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "assembler/assembler.h"
#include "assembler/output_files.h"
#include "assembler/pager.h"
#include "common/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines = ky::splitLines(bytes);
  za::Assembly a = za::assemble(lines);
  za::listingLines(a, lines, "FUZZ.SRC");
  za::errorLines(a.errors, "FUZZ.SRC");
  if (a.ok()) za::hexRecords(a);
  if (size < 2000) za::pageProgram(lines, {});
  return 0;
}
