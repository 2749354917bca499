// The configuration word: how it is normalised per device before it is shown or programmed,
// and programming it with its read-back comparison (`Fuse`).
#pragma once
#include <cstdint>

namespace ky {

class ProgrammerLink;

// The two hidden modes reached with the Shift key: separate protection boxes on the 16F873/874
// and the split write-enable bits on the 16F873A.
struct ConfigModes {
  bool protectionSplit = false;
  bool writeSplit = false;
};

// Fills in the bits a device fixes and ties the bits that must move together.
uint16_t normalizeConfig(int device, uint16_t word, ConfigModes modes = {});
// The further adjustment made before the word is shown on the controls.
uint16_t configForDisplay(int device, uint16_t word, ConfigModes modes = {});

// Programs the word and compares what the device reports; link state 7 on a difference.
// Retries are the caller's.
void Fuse(ProgrammerLink& link, int device, uint16_t word, ConfigModes modes = {});

}  // namespace ky
