// libFuzzer target for the object/HEX reader: any bytes as file lines must load without harm,
// and whatever image results must survive a write and a second read unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/devicetable.h"
#include "common/objfile.h"
#include "common/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines = ky::splitLines(std::string(reinterpret_cast<const char*>(data), size));
  ky::MemoryImage image;
  (void)ky::readObjLines(lines, image);
  if (!ky::deviceInfo(image.device)) return 0;

  ky::MemoryImage again;
  (void)ky::readObjLines(ky::objLines(image), again);
  for (int w = 0; w < ky::fileWords(image.device); ++w)
    if (again.code[w] != image.code[w]) std::abort();
  for (int k = 0; k < ky::dataBytes(image.device); ++k)
    if (again.data[k] != image.data[k]) std::abort();
  if (again.device != image.device || again.format != image.format) std::abort();
  return 0;
}
