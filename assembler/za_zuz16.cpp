#include "assembler/za_zuz16.h"

#include "assembler/assembler.h"
#include "assembler/object_file.h"
#include "assembler/output_files.h"
#include "assembler/source_line.h"
#include "common/paths.h"
#include "common/textfile.h"

namespace za {

int runAssembler(const std::string& nameArgument, const std::string& programFolder) {
  std::string base = ky::toNativeSeparators(ky::baseName(nameArgument));
  std::string shownName = toUpper(ky::fileNamePart(base)) + ".SRC";
  std::string errPath = ky::resolveFile(base + ".ERR");
  auto source = ky::readLines(ky::resolveFile(base + ".SRC"));
  if (!source) {
    ky::writeLines(errPath, {shownName + " (0): ERROR: cannot read the source file"});
    return 1;
  }
  AssemblerOptions options;
  options.deviceFile = ky::resolveFile(programFolder + "Ky_DOD16.PIC");
  Assembly a = assemble(*source, options);

  ky::writeLines(ky::resolveFile(base + ".LST"), listingLines(a, *source, shownName));
  if (!a.ok()) {
    ky::removeFile(base + ".OBJ");
    ky::removeFile(base + ".HEX");
    ky::writeLines(errPath, errorLines(a, shownName));
    return 1;
  }
  bool written = ky::writeLines(ky::resolveFile(base + ".HEX"), hexRecords(a)) &&
                 writeObjectFile(ky::resolveFile(base + ".OBJ"), a);
  if (!written) {
    ky::writeLines(errPath, {shownName + " (0): ERROR: cannot write the object files"});
    return 1;
  }
  ky::removeFile(base + ".ERR");
  return 0;
}

}  // namespace za
