#include "assembler/za_zuz16.h"

#include <algorithm>
#include <iostream>

#include "assembler/assembler.h"
#include "assembler/object_file.h"
#include "assembler/output_files.h"
#include "assembler/tool_run.h"
#include "common/textfile.h"

namespace za {

int programWords(const Assembly& a) {
  int limit = std::min(a.device.romWords, static_cast<int>(a.image.size()));
  return static_cast<int>(std::count_if(a.image.begin(), a.image.begin() + limit, [](int32_t w) { return w >= 0; }));
}

int runAssembler(const std::string& nameArgument, const std::string& programFolder) {
  ToolRun run(nameArgument, programFolder);
  if (!run.readSource()) return 1;
  Assembly a = assemble(run.source(), run.options());
  ky::writeLines(run.path(".LST"), listingLines(a, run.source(), run.shownName()));
  if (!a.ok()) {
    // Old object files would otherwise be programmed as if they were this source's.
    run.remove(".OBJ");
    run.remove(".HEX");
    return run.fail(a.errors);
  }
  if (programmerDeviceNumber(a.device.name) < 0)
    return run.fail("device " + a.device.name + " is not in the programmer's device table");
  if (!ky::writeLines(run.path(".HEX"), hexRecords(a)) || !writeObjectFile(run.path(".OBJ"), a))
    return run.fail("cannot write the object files");
  std::cout << run.path(".HEX") << ": " << programWords(a) << " words" << std::endl;
  return run.succeed();
}

}  // namespace za
