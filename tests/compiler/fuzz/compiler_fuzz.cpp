// libFuzzer target: any bytes as FUZZ.bas go through a whole compilation in a scratch folder.
// A crash, a hang or a sanitizer report is a fault; a missing result file is one as well.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "compiler/core/driver.h"

namespace {

const std::filesystem::path& scratch() {
  static std::filesystem::path dir = [] {
    char pattern[] = "/tmp/ky_compiler_fuzz_XXXXXX";
    std::filesystem::path p = mkdtemp(pattern);
    std::filesystem::current_path(p);
    return p;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& dir = scratch();
  std::filesystem::remove(dir / "$$$RES.TC$");
  if (FILE* f = std::fopen((dir / "FUZZ.bas").c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  std::istringstream in;
  std::ostringstream console;
  // the shipped data files, so that device sections, equates and messages are read as in use
  ky::compiler::Invocation call{{"FUZZ", "/R"}, std::string(KY_DATA_DIR) + "/", &in, &console};
  int result = ky::compiler::Hauptprogramm(call);
  if (result == 44 || !std::filesystem::exists(dir / "$$$RES.TC$")) std::abort();
  return 0;
}
