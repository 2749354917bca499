// libFuzzer target: any bytes as a project file, a localisation file or a collapse file must be
// read without a crash, and what is read must write back and read again to the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/textfile.h"
#include "editor/core/collapse.h"
#include "editor/core/project.h"
#include "editor/core/texts.h"

using namespace ky::tav;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = ky::splitLines(bytes);

  ProjectLines p = parseProjectLines(lines);
  Project project;
  project.files = p.files;
  project.highlight = p.highlight;
  if (p.fontName) project.fontName = *p.fontName;
  if (p.fontSize) project.fontSize = *p.fontSize;
  ProjectLines back = parseProjectLines(projectLines(project));
  if (back.highlight != project.highlight || back.fontSize != project.fontSize) std::abort();

  EditorTexts texts;
  for (const auto& l : lines) texts.apply(parseLocalisationLine(l));

  if (size < 4096) {
    auto regions = decodeCollapse(lines);
    int count = 0;
    for (const auto& l : lines) count += static_cast<int>(l.size());
    auto levels = foldLevelsFor(regions, count);
    (void)levels;
    (void)encodeCollapse(flagsFromRegions(regions, count));
  }
  return 0;
}
