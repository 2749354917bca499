#include "assembler/za_zuz16.h"

#include "assembler/assembler.h"
#include "assembler/codfile.h"
#include "assembler/object_file.h"
#include "assembler/output_files.h"
#include "assembler/tool_run.h"
#include "common/textfile.h"

namespace za {

int runAssembler(const std::string& nameArgument, const std::string& programFolder) {
  ToolRun run(nameArgument, programFolder);
  if (!run.readSource()) return 1;
  Assembly a = assemble(run.source(), run.options());
  ky::writeLines(run.path(".LST"), listingLines(a, run.source(), run.shownName()));
  if (!a.ok()) {
    // Old object files would otherwise be programmed as if they were this source's.
    run.remove(".OBJ");
    run.remove(".HEX");
    removeCodFiles(run);
    return run.fail(a.errors);
  }
  if (programmerDeviceNumber(a.device.name) < 0)
    return run.fail("device " + a.device.name + " is not in the programmer's device table");
  if (!ky::writeLines(run.path(".HEX"), hexRecords(a)) || !writeObjectFile(run.path(".OBJ"), a) ||
      !writeCodFile(run, a))
    return run.fail("cannot write the object files");
  return run.succeed();
}

}  // namespace za
