#include "assembler/za_zuz16.h"

#include <algorithm>
#include <iostream>

#include "assembler/assembler.h"
#include "assembler/buildsize.h"
#include "assembler/codfile.h"
#include "assembler/device_info.h"
#include "assembler/object_file.h"
#include "assembler/output_files.h"
#include "assembler/tool_run.h"
#include "common/paths.h"
#include "common/textfile.h"

namespace za {

std::string noObjectNote(const std::string& hexName) {
  return "NOTE: no object file: its format carries no 18-series device; " + hexName + " holds the program";
}

std::string noProgrammerNote(const std::string& device, const std::string& hexName) {
  return "NOTE: no object file: the programmer has no algorithm for the " + device + "; " + hexName +
         " holds the program";
}

int programWords(const Assembly& a) {
  int limit = std::min(a.device.romWords, static_cast<int>(a.image.size()));
  return static_cast<int>(
      std::count_if(a.image.begin(), a.image.begin() + limit, [](int32_t w) { return w >= 0; }));
}

int runAssembler(const std::string& nameArgument, const std::string& programFolder, ky::FileSystem& files) {
  ToolRun run(nameArgument, programFolder, files);
  if (!run.readSource()) return 1;
  Assembly a = assemble(run.source(), run.options());
  run.warn(a.warnings);
  // Old object files would otherwise be programmed as if they were this source's.
  auto removeOutputs = [&] {
    run.remove(".OBJ");
    run.remove(".HEX");
    removeCodFiles(run);
  };
  // A full disk or a read-only folder: nothing of this build may look finished.
  auto cannotWrite = [&](const std::string& what) {
    const std::string reason = files.writeFailure();
    removeOutputs();
    run.remove(".LST");
    return run.fail("cannot write " + what + ": " + reason);
  };
  if (!files.writeLines(run.path(".LST"), listingLines(a, run.source(), run.shownName())))
    return cannotWrite(run.path(".LST"));
  if (!a.ok()) {
    removeOutputs();
    return run.fail(a.errors);
  }
  // The object format holds word addresses up to 2100h and a device of the programmer's table:
  // no 18-series image fits, nor a part the programmer cannot program. NAME.HEX carries it; the
  // note is no error, the chain goes on.
  const bool series18 = a.device.deviceClass == DeviceClass::Series18;
  if (series18 || programmerDeviceNumber(a.device.name) < 0) {
    run.remove(".OBJ");
    if (!files.writeLines(run.path(".HEX"), hexRecords(a)) || !writeCodFile(run, a))
      return cannotWrite("the HEX file");
    std::cout << sizeLine(run.path(".HEX"), programWords(a), a.device.romWords, ramFromSource(run.source()))
              << std::endl;
    std::string hexName = ky::fileNamePart(run.path(".HEX"));
    return run.note(series18 ? noObjectNote(hexName) : noProgrammerNote(a.device.name, hexName));
  }
  if (!files.writeLines(run.path(".HEX"), hexRecords(a)) || !writeObjectFile(run.path(".OBJ"), a, files) ||
      !writeCodFile(run, a))
    return cannotWrite("the object files");
  std::cout << sizeLine(run.path(".HEX"), programWords(a), a.device.romWords, ramFromSource(run.source()))
            << std::endl;
  return run.succeed();
}

}  // namespace za
