#include "hosttools/loader/target.h"

#include <cstdio>

#include "assembler/device_info.h"
#include "assembler/source_line.h"
#include "common/deviceclass.h"
#include "common/devicetable.h"
#include "common/objfile.h"
#include "common/paths.h"
#include "common/textfile.h"

namespace ky::host {
namespace {

// The parts whose loader erases a 32-word row at the row's first word (they only clear bits
// when they write), as against the 16F87x(A) that erase each write block themselves.
bool erasesRows(const std::string& name) {
  return name.starts_with("16F81") || name.starts_with("16F88") || name == "16F87";
}

// The DEVICE line of the compiler's output: "          DEVICE    18F452,HS_OSC,WDT_OFF".
std::string deviceOfSource(const std::string& base) {
  auto lines = readLines(base + ".SRC");
  if (!lines) return {};
  for (const std::string& line : *lines) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || at == 0) continue;  // a label in column 1 is no directive
    std::string rest = line.substr(at);
    if (rest.size() < 7 || upper(rest.substr(0, 6)) != "DEVICE" || (rest[6] != ' ' && rest[6] != '\t'))
      continue;
    std::string operands = rest.substr(7);
    return za::deviceNameFromOperands(operands.substr(0, operands.find(',')));
  }
  return {};
}

// An 18-series HEX file keeps its configuration and ID bytes in segments above 64K (300000h,
// 200000h) and its EEPROM at F00000h; the loader writes program memory only, the first segment.
std::vector<std::string> firstSegment(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (line.starts_with(":02000004") && line.size() >= 13 && line.substr(9, 4) != "0000") {
      out.push_back(":00000001FF");
      break;
    }
    out.push_back(line);
  }
  return out;
}

}  // namespace

std::string LoaderTarget::addressText(unsigned word) const {
  char text[12];
  std::snprintf(text, sizeof text, "%04Xh", loaderAddress(word));
  return text;
}

std::optional<LoaderTarget> describeLoaderTarget(const std::string& device, const std::string& deviceFile) {
  za::DeviceInfo info = za::describeDevice(device, deviceFile);
  if (!info.sizesKnown || info.deviceClass == DeviceClass::Baseline12) return std::nullopt;
  LoaderTarget t;
  t.device = info.name;
  t.romWords = info.romWords;
  t.byteAddresses = info.deviceClass == DeviceClass::Series18;
  if (t.byteAddresses) {
    t.unitWords = (info.eraseBlock > 0 ? info.eraseBlock : 64) / 2;
  } else if (erasesRows(t.device)) {
    t.unitWords = info.eraseBlock > 0 ? info.eraseBlock : 32;
  } else {
    // the 16F87xA write four words at once, the last one starting the write; the older 16F87x
    // write each word alone, and a group of four written in order does them no harm
    t.unitWords = 4;
  }
  return t;
}

ProgramFile readProgramFile(const std::string& base, const std::string& device,
                            const std::string& programFolder) {
  ProgramFile file;
  for (const char* extension : {".OBJ", ".HEX"})
    if (file.path.empty() && fileExists(base + extension)) file.path = resolveFile(base + extension);
  if (file.path.empty()) {
    file.path = base + ".HEX";
    file.fault = FileFault::NotFound;
    return file;
  }
  auto lines = readLines(file.path);
  if (!lines) {
    file.fault = FileFault::Unreadable;
    file.detail = "cannot be read";
    return file;
  }
  std::string name = device.empty() ? deviceOfSource(base) : za::deviceNameFromOperands(device);
  bool eighteen = !name.empty() && Is18SeriesDevice(name);
  MemoryImage image;
  const std::vector<std::string> taken = eighteen ? firstSegment(*lines) : *lines;
  LoadResult loaded = checkObjLines(taken);
  if (loaded.ok()) loaded = readObjLines(taken, image);
  if (!loaded.ok()) {
    file.fault = FileFault::Unreadable;
    file.detail = loaded.fault == LoadFault::BadChecksum
                      ? "checksum wrong in line " + std::to_string(loaded.line)
                  : loaded.line > 0 ? "no HEX record in line " + std::to_string(loaded.line)
                                    : "no program words in it";
    return file;
  }
  if (name.empty() && deviceInfo(image.device)) name = deviceInfo(image.device)->name;
  if (name.empty()) {
    file.fault = FileFault::NoDevice;
    return file;
  }
  auto target = describeLoaderTarget(name, programFolder + "Ky_DOD16.PIC");
  if (!target) {
    file.fault = FileFault::UnknownDevice;
    file.detail = name;
    return file;
  }
  file.target = *target;
  for (unsigned word = 0; word < static_cast<unsigned>(kProgramMemoryWords); ++word) {
    if (!image.codeListed[word]) continue;
    if (static_cast<int>(word) >= file.target.romWords) {
      if (!image.codeStored[word]) continue;  // blank words listed past the part hold nothing
      file.fault = FileFault::OutsideMemory;
      file.detail = file.target.addressText(word);
      return file;
    }
    file.words[word] = image.code[word];
  }
  // 18-series words past 16K bytes land where the image keeps IDs and configuration
  for (unsigned word = kProgramMemoryWords; eighteen && word < static_cast<unsigned>(kCodeImageWords);
       ++word) {
    if (!image.codeStored[word]) continue;
    file.fault = FileFault::OutsideMemory;
    file.detail = file.target.addressText(word);
    return file;
  }
  return file;
}

}  // namespace ky::host
