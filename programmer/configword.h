// The configuration word: how it is normalised per device before it is shown or programmed,
// and programming it with its read-back comparison (`Fuse`).
#pragma once
#include <array>
#include <cstdint>
#include <string>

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

// The eleven check boxes of the configuration group, in the order of the form.
enum class ConfigBox {
  CodeProtection0, CodeProtection1, Watchdog, PowerUpTimer, BrownOut, LowVoltage, DataProtect,
  WriteEnable, Debug, MasterClear, Ccp2
};
constexpr int kConfigBoxCount = 11;
constexpr int kOscillatorCount = 8;  // LP, XT, HS, RC, INTRC I/O, INTRC CLKOUT, EXTRC I/O, EXTRC CLKOUT
constexpr int kIntrcIo = 4;

struct BoxState {
  bool ticked = false;
  bool enabled = false;
};

// What the controls show for a word. Showing (`Write_config`) keeps normalizeConfig(word) as the
// configuration word and shows configView of it; the view's word is for display only.
struct ConfigView {
  uint16_t word = 0;   // after normalisation and the display adjustment
  int oscillator = 0;  // selected radio button, 0..7
  std::array<bool, kOscillatorCount> oscillatorEnabled{};
  std::array<BoxState, kConfigBoxCount> boxes{};
  BoxState& box(ConfigBox b) { return boxes[static_cast<int>(b)]; }
  const BoxState& box(ConfigBox b) const { return boxes[static_cast<int>(b)]; }
};

ConfigView configView(int device, uint16_t word, ConfigModes modes = {});

// Clicks on the controls: the new word. A Shift-click on "Code Protection 0" of a 16F873/874
// toggles the protection split; on "Prog.Memory Write Enable" of a 16F873A it sets the write
// split (a plain click clears it).
uint16_t chooseOscillator(int device, uint16_t word, int value);
uint16_t clickBox(int device, uint16_t word, ConfigBox box, bool shift, ConfigModes& modes);

// The 16F873/874 protection bits (4, 5, 12, 13) from the two protection boxes, as each poll sets them.
uint16_t protectionFromBoxes(uint16_t word, bool protection0, bool protection1, bool split);

std::string boxCaption(int device, ConfigBox box, bool ticked);
std::string oscillatorCaption(int device, int index);

// Programs the word and compares what the device reports; link state 7 on a difference.
// Retries are the caller's.
void Fuse(ProgrammerLink& link, int device, uint16_t word, ConfigModes modes = {});

}  // namespace ky
