// The size line of a finished build, "prog.HEX: 420 of 8192 words (5 %), RAM 37 of 368 bytes":
// program words against the part's program memory, and the RAM figure the compiler wrote into
// the header of NAME.SRC (";RAM:  37 of 368 bytes").
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "common/filesystem.h"

namespace za {

struct RamFigure {
  int used = 0;
  int total = 0;
};

// The compiler's RAM line among the first lines of NAME.SRC; nullopt for a source without one.
std::optional<RamFigure> ramFromSource(const std::vector<std::string>& source);

// Program words of an Intel HEX text (byte addresses, as Za_ZUZ16 writes it) below `romWords`:
// configuration, ID and EEPROM records lie above and are not counted. nullopt when no line is a
// valid record.
std::optional<int> programWordsInHex(const std::vector<std::string>& hex, int romWords);

std::string sizeLine(const std::string& hexName, int words, int romWords,
                     const std::optional<RamFigure>& ram);

// The size line of the build of `base` from what lies on disk (NAME.SRC, NAME.HEX and the device
// file of the program folder); nullopt when there is no HEX file or no device line.
std::optional<std::string> sizeLineOfBuild(const std::string& base, const std::string& programFolder,
                                           const ky::FileSystem& files = ky::diskFiles());

}  // namespace za
