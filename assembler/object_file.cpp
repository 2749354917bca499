#include "assembler/object_file.h"

#include "common/devicetable.h"
#include "common/memimage.h"
#include "common/objfile.h"

namespace za {

int programmerDeviceNumber(const std::string& deviceName) { return ky::deviceNumberByName(deviceName); }

// The programmer's own writer, so that there is one object format: the assembled words go into
// its memory image (unused words stay blank) and `writeObjFile` writes them.
bool writeObjectFile(const std::string& path, const Assembly& a, ky::FileSystem& files) {
  auto image = std::make_unique<ky::MemoryImage>();
  image->device = programmerDeviceNumber(a.device.name);
  if (image->device == ky::kNoDevice) return false;
  for (int w = 0; w < ky::kCodeImageWords; ++w)
    if (a.image[w] >= 0) image->code[w] = static_cast<uint16_t>(a.image[w]);
  for (int b = 0; b < ky::kDataImageBytes; ++b)
    if (a.image[kEepromAddress + b] >= 0) image->data[b] = static_cast<uint8_t>(a.image[kEepromAddress + b]);
  image->config = a.configWord;
  image->id = a.id;
  image->format = ky::HexFormat::IntelHex8;
  std::vector<std::string> lines = ky::objLines(*image);
  return !lines.empty() && files.writeLines(path, lines);
}

}  // namespace za
