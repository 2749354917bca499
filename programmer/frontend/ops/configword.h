// The configuration word on the form: which bit each check box and oscillator button stands for
// on each device, how the word is normalised before it is shown or programmed, how a click
// changes it, and how the programmer's read-back is compared with it.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace ky {

// clang-format off
enum ConfigBox {
  kCodeProtection0, kCodeProtection1, kWatchdog, kPowerUpTimer, kBrownOut, kLowVoltage,
  kDataProtect, kWriteEnable, kDebug, kMasterClear, kCcp2, kConfigBoxCount
};
// clang-format on
constexpr int kOscillatorCount = 8;  // LP, XT, HS, RC, INTRC I/O, INTRC CLKOUT, EXTRC I/O, EXTRC CLKOUT
constexpr int kIntrcIo = 4;
constexpr int kIntrcClkout = 5;

// The two hidden modes reached with Shift: the 16F873/874 protection boxes acting separately,
// and the 16F873A write-enable bit kept apart from bit 10.
struct ConfigModes {
  bool protectionSplit = false;
  bool writeSplit = false;
};

struct BoxView {
  bool checked = false;
  bool enabled = false;
};

// Everything the two group boxes show for one word on one device.
struct ConfigView {
  uint16_t word = 0;  // normalised and adjusted; the form keeps it as the configuration word
  int oscillator = 0;
  std::array<bool, kOscillatorCount> oscillatorEnabled{};
  std::array<BoxView, kConfigBoxCount> boxes{};
  std::array<std::string, kConfigBoxCount> captions;
  std::array<std::string, kOscillatorCount> oscillatorCaptions;
};

// Run before the word is shown and before it is programmed with 'F'.
uint16_t normaliseConfig(int device, uint16_t word, ConfigModes modes);
// showAndSendConfig's view: normalisation, the display adjustment, then every control.
ConfigView viewConfig(int device, uint16_t word, ConfigModes modes);

// Click on oscillator button `value` (0..7).
uint16_t clickOscillator(int device, uint16_t word, int value);
// Click on a check box; Shift switches the hidden modes on the devices that have them.
uint16_t clickConfigBox(int device, uint16_t word, ConfigBox box, bool shift, ConfigModes& modes);
// The 16F873/874 protection bits follow the two protection ticks on every poll.
uint16_t protectionFromTicks(uint16_t word, bool tick0, bool tick1, bool split);

// The word as writeConfigWord sends it ('F', or the 12-bit configuration slot of 'S').
uint16_t fuseWord(int device, uint16_t word, ConfigModes modes);
// 14-bit and parallel parts: d, r are the two bytes the programmer reads back after 'F'.
bool fuseReadBackMatches(int device, uint16_t word, uint8_t d, uint8_t r);
// The serial 12-bit parts: the word compared with the value read back by 'L'.
bool fuseReadBackMatches12(int device, uint16_t word, uint16_t readBack);

}  // namespace ky
