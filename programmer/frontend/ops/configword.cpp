/*
 * Maps a device number to configuration-word bit positions through deviceIn range lists, one list
 * per rule. A word goes through normaliseConfig (the 12-bit rules, then the midrange rules), and
 * for the form viewConfig adds a display adjustment and fills every box, button and caption from
 * the result. Clicks return a changed word and may flip the two ConfigModes flags, which later
 * normalising and viewing read. fuseWord gives the word to send, and the two read-back checks
 * compare the programmer's answer with it.
 */
#include "programmer/frontend/ops/configword.h"

#include "common/devicetable.h"

namespace ky {
namespace {

bool bitSet(unsigned word, int bit) { return (word >> bit) & 1u; }

// Cuts the result to 16 bits, which is needed where ~mask has widened it to unsigned, as in word &
// ~0x20u.
uint16_t w16(unsigned v) { return static_cast<uint16_t>(v & 0xFFFF); }

// Sets `mask` when `cond`, clears it otherwise.
uint16_t setIf(uint16_t word, unsigned mask, bool cond) { return w16(cond ? word | mask : word & ~mask); }

// Devices treated as 12-bit: their power-up box is disabled, and toggleProtection0 flips bit 3 for
// them, except for device 37.
bool twelveBitPart(int d) {
  return deviceIn(d, {{0, 3}, {6, 7}, {20, 21}, {37, 37}, {51, 52}, {73, 76}, {81, 85}});
}

// Parts whose oscillator field is bits 0-2, and parts where bit 4 is the field's high bit.
bool threeBitOscillator(int d) { return deviceIn(d, {{35, 37}, {53, 54}, {60, 61}, {68, 69}, {88, 97}}); }
bool splitOscillator(int d) { return deviceIn(d, {{58, 59}, {66, 67}, {70, 72}, {77, 80}, {86, 87}}); }

uint16_t normaliseTwelveBit(int d, uint16_t w) {
  // 12F629/675, 16F630/676: bits 12-13 are the part's band-gap calibration and bit 8 its data
  // protection; the word goes to the part as the file gives it.
  if (deviceIn(d, {{0, 3}, {83, 85}})) w &= 0x000F;
  // Bit 3 decides the rest: set fills the upper bits with ones, clear keeps only the low nibble.
  // Example, device 6: 0x0009 becomes 0xFFF9 and 0x0005 stays 0x0005. Device 20 gets 0xFFE0
  // instead, so its bit 4 comes from the word.
  if (deviceIn(d, {{0, 3}, {6, 7}, {20, 21}, {51, 52}, {73, 76}, {81, 85}})) {
    if (bitSet(w, 3)) w = w16(w | (deviceIn(d, {{0, 3}, {6, 7}}) ? 0xFFF0 : 0xFFE0));
    else w &= 0x000F;
  }
  return w;
}

// Each family keeps its fixed bits set and drops the protection bits it does not have.
uint16_t normaliseMidrange(int d, uint16_t w, ConfigModes m) {
  // The blocks run in order, and a device can meet several; 42-43, for example, get the paired
  // rule and then the 0x3BFF mask. Example, device 33: 0x0001 becomes 0xFFE1, then its clear bit 4
  // cuts it back to 0x0001.
  if (deviceIn(d, {{4, 5}, {11, 11}, {19, 19}, {33, 34}})) {
    w = w16(w | 0xFFE0);
    if (deviceIn(d, {{33, 34}}) && !bitSet(w, 4)) w &= 0x000F;
  }
  if (deviceIn(d, {{24, 25}, {41, 41}})) {
    w = w16(w | 0xFFA0);
    if (!bitSet(w, 4)) w &= 0x004F;
  }
  if (deviceIn(d, {{9, 10}, {12, 14}})) {
    w = w16(w | 0xFFA0);
    if (!bitSet(w, 4)) w &= 0x000F;
  }
  // Bit 5 is the first protection bit of these parts; when it is clear, the fixed bits 0x3F40 just
  // set are cleared again.
  if (deviceIn(d, {{35, 36}, {53, 54}})) {
    w = w16(w | 0x3F40);
    if (!bitSet(w, 5)) w &= 0x009F;
  }
  if (deviceIn(d, {{8, 8}, {15, 18}, {22, 23}, {26, 32}, {46, 48}})) {
    w = w16(w | 0xFFA0);
    if (!bitSet(w, 4)) w &= 0x004F;
  }
  if (d == 37) {
    w &= 0x003F;
    if (bitSet(w, 4)) w |= 0x0FC0;
  }
  if (deviceIn(d, {{38, 40}})) {
    w &= 0x003F;
    if (bitSet(w, 4)) w |= 0x3F30;
  }
  // While the write mode is not split, bit 4 drives all four paired protection bits 4, 5, 12 and
  // 13: 0x0010 becomes 0x3030.
  bool paired =
      deviceIn(d, {{44, 45}, {55, 57}, {62, 65}}) || (deviceIn(d, {{42, 43}}) && !m.protectionSplit);
  if (paired && !m.writeSplit) {
    w &= 0x0BFF;
    if (bitSet(w, 4)) w |= 0x3030;
  }
  if (deviceIn(d, {{42, 43}})) w &= 0x3BFF;
  // Here bit 10 follows bit 9 unless the write mode is split.
  if (deviceIn(d, {{62, 65}}) && !m.writeSplit) w = setIf(w, 0x0600, bitSet(w, 9));
  // Bit 10 stands for the whole group of bits 10-13, the same group that toggleProtection0 flips.
  if (deviceIn(d, {{58, 59}})) {
    w &= 0x05FF;
    if (bitSet(w, 10)) w |= 0x3C00;
  }
  if (deviceIn(d, {{73, 76}})) w |= 0x0003;
  if (deviceIn(d, {{88, 97}})) w |= 0xFC00;
  return w;
}

// showAndSendConfig's further adjustment: the second protection bit follows the first.
uint16_t adjustForDisplay(int d, uint16_t w) {
  // The return comes before the later rules, and bit 6 (the second protection bit here) follows
  // bit 5: 0x0020 becomes 0x3F60.
  if (deviceIn(d, {{35, 36}, {53, 54}})) return bitSet(w, 5) ? w16(w | 0x3F60) : w16(w & 0xFFBF);
  // The 16F873/874 keep bit 5: in the split mode it is a protection bit of its own.
  if (!deviceIn(d, {{20, 21}, {37, 37}, {42, 43}, {51, 52}, {58, 61}, {66, 92}, {95, 95}}))
    w = setIf(w, 0x0020, bitSet(w, 4));
  if (deviceIn(d, {{20, 21}, {51, 52}, {81, 85}})) w &= 0x001F;
  // The oscillator bits are cleared for display; showOscillator selects INTRC I/O for these parts
  // whatever the bits say.
  if (deviceIn(d, {{73, 76}})) w &= 0x001C;
  if (d == 37) w = bitSet(w, 4) ? w16(w | 0xFFD0) : w16(w & 0x002F);
  return w;
}

// Example, a split-oscillator part with 0x0012: (0x12 & 3) | (1 << 2) = 6, which is the EXTRC I/O
// button.
int oscillatorOf(int d, uint16_t w) {
  if (threeBitOscillator(d)) return w & 7;
  if (splitOscillator(d)) return (w & 3) | (bitSet(w, 4) << 2);
  return w & 3;
}

void showOscillator(int d, uint16_t w, ConfigView& v) {
  static const char* kNames[kOscillatorCount] = {"LP",        "XT",           "HS",        "RC",
                                                 "INTRC I/O", "INTRC CLKOUT", "EXTRC I/O", "EXTRC CLKOUT"};
  // The captions are rewritten on every call, so the renamed buttons of one device do not carry
  // over to the next.
  for (int i = 0; i < kOscillatorCount; ++i) v.oscillatorCaptions[i] = kNames[i];
  if (deviceIn(d, {{20, 21}, {81, 82}})) {
    v.oscillatorCaptions[2] = "InRC";
    v.oscillatorCaptions[3] = "ExRC";
  }
  v.oscillator = oscillatorOf(d, w);
  bool eight = deviceIn(d, {{35, 37}, {53, 54}, {58, 61}, {66, 72}, {77, 80}, {86, 97}});
  // The first four buttons are always enabled; buttons 4-7 are enabled only on the parts in the
  // eight-mode list.
  for (int i = 0; i < kOscillatorCount; ++i) v.oscillatorEnabled[i] = i < 4 || eight;
  if (deviceIn(d, {{73, 76}})) {
    v.oscillatorEnabled.fill(false);
    v.oscillatorEnabled[kIntrcIo] = true;
    v.oscillator = kIntrcIo;
  }
}

// Bit of "Code Protection 0"; for overlapping lists the later line wins.
int protection0Bit(int d) {
  if (deviceIn(d, {{66, 67}, {70, 72}, {77, 80}, {86, 87}})) return 13;
  if (deviceIn(d, {{60, 61}, {68, 69}})) return 7;
  if (deviceIn(d, {{58, 59}})) return 10;
  if (deviceIn(d, {{88, 97}})) return 6;
  if (deviceIn(d, {{35, 36}, {53, 54}})) return 5;
  if (deviceIn(d, {{4, 5}, {8, 19}, {22, 34}, {37, 50}, {55, 57}, {62, 65}})) return 4;
  // Devices in none of the lists, such as 0-3 and 20-21, use bit 3.
  return 3;
}

int protection1Bit(int d) {
  if (deviceIn(d, {{4, 5}, {8, 10}, {12, 18}, {22, 34}, {38, 41}, {44, 50}, {55, 57}, {62, 65}})) return 5;
  if (deviceIn(d, {{35, 36}, {53, 54}, {88, 97}})) return 6;
  if (deviceIn(d, {{58, 59}})) return 11;
  if (deviceIn(d, {{60, 61}, {68, 69}})) return 7;
  if (deviceIn(d, {{66, 67}, {70, 72}, {77, 80}, {86, 87}})) return 13;
  // -1 means no second protection bit; the box then keeps its default, unchecked and disabled.
  return -1;
}

void showProtection(int d, uint16_t w, ConfigModes m, ConfigView& v) {
  // A protection box is ticked when its bit is clear. The first box is always enabled; the second
  // can be clicked only in the 42-43 split mode.
  v.boxes[kCodeProtection0] = {!bitSet(w, protection0Bit(d)), true};
  BoxView& cp1 = v.boxes[kCodeProtection1];
  if (deviceIn(d, {{42, 43}})) {
    // The split mode is the one case where the second box is set on its own.
    cp1 =
        m.protectionSplit ? BoxView{!bitSet(w, 5), true} : BoxView{v.boxes[kCodeProtection0].checked, false};
  } else if (int bit = protection1Bit(d); bit >= 0) {
    cp1 = {!bitSet(w, bit), false};
  }
}

void showTimers(int d, uint16_t w, ConfigView& v) {
  // The watchdog is bit 3 on these lists and bit 2 otherwise. The power-up box is ticked by bit 3
  // set, by bit 3 clear, or by bit 4 clear, depending on the family.
  int dogBit = deviceIn(d, {{35, 37}, {53, 54}, {60, 61}, {68, 69}, {88, 97}}) ? 3 : 2;
  v.boxes[kWatchdog] = {bitSet(w, dogBit), true};
  BoxView& pwrt = v.boxes[kPowerUpTimer];
  if (deviceIn(d, {{4, 5}, {9, 14}, {19, 19}})) pwrt = {bitSet(w, 3), true};
  else if (deviceIn(d,
                    {{8, 8}, {15, 18}, {22, 34}, {38, 50}, {55, 59}, {62, 67}, {70, 72}, {77, 80}, {86, 87}}))
    pwrt = {!bitSet(w, 3), true};
  else if (deviceIn(d, {{35, 36}, {53, 54}, {60, 61}, {68, 69}, {88, 97}})) pwrt = {!bitSet(w, 4), true};
  // 12-bit parts still show the bit, but the box cannot be clicked.
  if (twelveBitPart(d)) pwrt.enabled = false;
  BoxView& bor = v.boxes[kBrownOut];
  // Whether the box is ticked and whether it is enabled come from separate lists, so a device can
  // show an unticked, disabled box.
  if (deviceIn(d, {{8, 8}, {15, 18}, {22, 32}, {41, 50}, {55, 72}, {77, 80}, {86, 87}}))
    bor.checked = bitSet(w, 6);
  if (d == 92) bor.checked = bitSet(w, 8);
  // The box is ticked when either of bits 8-9 is set; clickConfigBox flips both bits together.
  if (deviceIn(d, {{88, 91}, {93, 97}})) bor.checked = (w & 0x0300) != 0;
  bor.enabled = !deviceIn(d, {{0, 7}, {9, 14}, {19, 21}, {33, 40}, {51, 54}, {73, 76}, {81, 85}});
}

void showFlashBits(int d, uint16_t w, ConfigView& v) {
  if (deviceIn(d, {{42, 45}, {55, 59}, {62, 67}, {70, 72}, {86, 87}, {77, 80}}))
    v.boxes[kLowVoltage] = {bitSet(w, 7), true};
  if (deviceIn(d, {{42, 45}, {55, 72}, {86, 87}})) v.boxes[kDataProtect] = {!bitSet(w, 8), true};
  if (deviceIn(d, {{88, 97}})) v.boxes[kDataProtect] = {!bitSet(w, 7), true};
  // Here the box is ticked when bit 8 is set, and setCaptions relabels it BORV 1.
  if (deviceIn(d, {{77, 80}})) v.boxes[kDataProtect] = {bitSet(w, 8), true};
  if (deviceIn(d, {{42, 45}, {55, 57}, {62, 67}, {70, 71}})) {
    v.boxes[kWriteEnable] = {bitSet(w, 9), true};
    v.boxes[kDebug] = {!bitSet(w, 11), true};
  }
  BoxView& mclr = v.boxes[kMasterClear];
  if (deviceIn(d, {{20, 21}, {51, 52}, {73, 76}, {81, 82}})) mclr = {bitSet(w, 4), true};
  else if (deviceIn(d, {{35, 36}, {53, 54}})) mclr = {bitSet(w, 7), true};
  else if (deviceIn(d, {{37, 37}, {58, 61}, {66, 72}, {77, 80}, {86, 97}})) mclr = {bitSet(w, 5), true};
  else mclr = {true, false};
  if (deviceIn(d, {{77, 80}})) v.boxes[kCcp2] = {bitSet(w, 12), true};
}

void setCaptions(int d, ConfigView& v) {
  // clang-format off
  static const char* kCaptions[kConfigBoxCount] = {
      "Code Protection 0", "Code Protection 1", "Watchdog Timer Enable", "Power-up Timer Enable",
      "Brown Out Detect Enable", "Low Voltage Programming", "Data EE Memory Protect",
      "Prog.Memory Write Enable", "Debug Enable", "Master Clear Pin Enable", "CCP2 -> RC1"};
  // clang-format on
  for (int i = 0; i < kConfigBoxCount; ++i) v.captions[i] = kCaptions[i];
  if (deviceIn(d, {{77, 80}})) {
    v.captions[kLowVoltage] = "BORV 0";
    v.captions[kDataProtect] = "BORV 1";
    // The CCP2 caption names the pin the bit selects: when bit 12 is unticked, it reads RB3.
    if (!v.boxes[kCcp2].checked) v.captions[kCcp2] = "CCP2 -> RB3";
  }
}

}  // namespace

uint16_t normaliseConfig(int device, uint16_t word, ConfigModes modes) {
  return normaliseMidrange(device, normaliseTwelveBit(device, word), modes);
}

ConfigView viewConfig(int device, uint16_t word, ConfigModes modes) {
  ConfigView v;
  // The order matters: the show steps read the final word, and setCaptions comes last because it
  // reads the CCP2 box that showFlashBits set.
  uint16_t w = adjustForDisplay(device, normaliseConfig(device, word, modes));
  // The 16F818/819 and 16F87/88 have no separate write-enable bit 10: it follows bit 9.
  if (deviceIn(device, {{66, 67}, {70, 71}})) w = setIf(w, 0x0400, bitSet(w, 9));
  v.word = w;
  showOscillator(device, w, v);
  showProtection(device, w, modes, v);
  showTimers(device, w, v);
  showFlashBits(device, w, v);
  setCaptions(device, v);
  return v;
}

uint16_t clickOscillator(int device, uint16_t word, int value) {
  // Example, a split part with word 0x3FFF and value 2: this gives 0x3FFE, then bit 4 is cleared
  // for 0x3FEE. On two-bit parts, values 4-7 lose their high bit.
  value &= 7;
  if (threeBitOscillator(device)) return w16((word & ~7u) | value);
  if (splitOscillator(device)) return setIf(w16((word & ~3u) | (value & 3)), 0x10, value & 4);
  return w16((word & ~3u) | (value & 3));
}

namespace {

uint16_t toggleProtection0(int d, uint16_t w) {
  // 12-bit parts other than 37 flip bit 3 and return. The rest flip every protection bit of their
  // family at once; 0x0030, for example, flips bits 4 and 5.
  if (twelveBitPart(d) && d != 37) return w ^ 0x0008;
  if (deviceIn(d, {{4, 5}, {11, 11}, {19, 19}, {33, 34}, {37, 37}})) w ^= 0x0010;
  if (deviceIn(d, {{8, 10}, {12, 18}, {22, 32}, {38, 50}, {55, 57}, {62, 65}})) w ^= 0x0030;
  if (deviceIn(d, {{35, 36}, {53, 54}})) w ^= 0x0060;
  if (deviceIn(d, {{58, 59}})) w ^= 0x3C00;
  if (deviceIn(d, {{60, 61}, {68, 69}})) w ^= 0x0080;
  if (deviceIn(d, {{66, 67}, {70, 72}, {77, 80}, {86, 87}})) w ^= 0x2000;
  if (deviceIn(d, {{88, 97}})) w ^= 0x0040;
  return w;
}

uint16_t toggleWriteEnable(int d, uint16_t w, bool shift, ConfigModes& m) {
  // The Shift state of device 62 is stored on every click, before any bit changes.
  if (d == 62) m.writeSplit = shift;
  if (!deviceIn(d, {{42, 45}, {55, 57}, {62, 67}, {70, 71}})) return w;
  w ^= 0x0200;
  // Bit 10 follows bit 9: 0x0000 becomes 0x0200 and then 0x0600, and clearing bit 9 clears both.
  // In the split mode of device 62, bit 10 stays set.
  if (deviceIn(d, {{62, 67}, {70, 71}})) {
    if (bitSet(w, 9)) w |= 0x0400;
    else w &= ~0x0600u;
    if (d == 62 && m.writeSplit) w |= 0x0400;
  }
  return w;
}

}  // namespace

uint16_t clickConfigBox(int d, uint16_t w, ConfigBox box, bool shift, ConfigModes& m) {
  switch (box) {
    case kCodeProtection0:
      // Shift on 42-43 only switches the split mode; the word comes back unchanged, and
      // normaliseConfig and viewConfig read the new mode.
      if (shift && deviceIn(d, {{42, 43}})) {
        m.protectionSplit = !m.protectionSplit;
        return w;
      }
      return toggleProtection0(d, w);
    case kCodeProtection1:
      // Acts only in the split mode, where it stands for bit 5 of the 16F873/874.
      return m.protectionSplit && deviceIn(d, {{42, 43}}) ? w ^ 0x0020 : w;
    case kWatchdog:
      return w ^ (deviceIn(d, {{35, 37}, {53, 54}, {60, 61}, {68, 69}, {88, 97}}) ? 0x0008 : 0x0004);
    case kPowerUpTimer:
      return w ^ (deviceIn(d, {{35, 36}, {53, 54}, {60, 61}, {68, 69}, {88, 97}}) ? 0x0010 : 0x0008);
    case kBrownOut:
      if (deviceIn(d, {{8, 8}, {15, 18}, {24, 32}, {41, 50}, {55, 72}, {77, 80}, {86, 87}}))
        return w ^ 0x0040;
      if (deviceIn(d, {{88, 97}})) return w ^ 0x0300;
      // Devices outside both lists get the word back unchanged, as with every box a device lacks.
      return w;
    case kLowVoltage:
      return deviceIn(d, {{42, 45}, {55, 59}, {62, 67}, {70, 72}, {86, 87}, {77, 80}}) ? w ^ 0x0080 : w;
    case kDataProtect:
      if (deviceIn(d, {{42, 45}, {55, 72}, {86, 87}, {77, 80}})) return w ^ 0x0100;
      if (deviceIn(d, {{88, 97}})) return w ^ 0x0080;
      return w;
    case kWriteEnable: return toggleWriteEnable(d, w, shift, m);
    case kDebug: return deviceIn(d, {{42, 45}, {55, 57}, {62, 67}, {70, 71}, {77, 80}}) ? w ^ 0x0800 : w;
    case kMasterClear:
      if (deviceIn(d, {{20, 21}, {51, 52}, {73, 76}, {81, 82}})) return w ^ 0x0010;
      if (deviceIn(d, {{35, 36}, {53, 54}})) return w ^ 0x0080;
      if (deviceIn(d, {{37, 37}, {58, 61}, {66, 67}, {70, 72}, {77, 80}, {86, 97}})) return w ^ 0x0020;
      return w;
    case kCcp2: return deviceIn(d, {{77, 80}}) ? w ^ 0x1000 : w;
    case kConfigBoxCount: break;
  }
  return w;
}

uint16_t protectionFromTicks(uint16_t word, bool tick0, bool tick1, bool split) {
  // All four protection bits start set. In the split mode, tick 0 clears bits 4 and 12 and tick 1
  // clears bits 5 and 13, so tick 1 alone leaves 0x1010. Without the split, tick 0 clears all four
  // and tick 1 is ignored.
  word |= 0x3030;
  if (split) {
    if (tick0) word &= ~0x1010u;
    if (tick1) word &= ~0x2020u;
  } else if (tick0) {
    word &= ~0x3030u;
  }
  return word;
}

uint16_t fuseWord(int device, uint16_t word, ConfigModes modes) {
  if (deviceIn(device, {{0, 3}, {6, 7}, {20, 21}, {51, 52}, {73, 76}, {81, 85}})) {
    // The 10F20x oscillator bits are always programmed set.
    if (deviceIn(device, {{73, 76}})) word |= 0x0003;
    // Bit 3 set fills the upper bits (0xFFF0 for 0-3, 6-7 and 83-85, 0xFFE0 otherwise); bit 3
    // clear keeps only the low nibble.
    if (bitSet(word, 3)) return w16(word | (deviceIn(device, {{0, 3}, {6, 7}, {83, 85}}) ? 0xFFF0 : 0xFFE0));
    return word & 0x000F;
  }
  // isOtherTwelveBit devices get the word as it is. The rest are normalised as for display, but
  // without the display adjustment.
  if (isOtherTwelveBit(device)) return word;
  return normaliseConfig(device, word, modes);
}

bool fuseReadBackMatches12(int device, uint16_t word, uint16_t readBack) {
  if (deviceIn(device, {{73, 76}})) word |= 0x0003;
  // Only the low five bits are compared, or four for 83-85. Devices 73-76 compare with their
  // oscillator bits set, as fuseWord sends them.
  unsigned mask = deviceIn(device, {{83, 85}}) ? 0x0F : 0x1F;
  return (word & mask) == (readBack & mask);
}

namespace {

unsigned maskedHighPart(int d, unsigned high) {
  // Keeps only the high-byte bits each family reads back; 60-61 end with 0x3B & 0x31 = 0x31.
  if (deviceIn(d, {{42, 45}, {55, 57}, {60, 61}, {68, 69}})) high &= 0x3B;
  else if (deviceIn(d, {{58, 59}})) high &= 0x3D;
  else if (deviceIn(d, {{62, 67}, {70, 71}, {77, 80}})) high &= 0x3F;
  else if (deviceIn(d, {{72, 72}, {86, 87}})) high &= 0x21;
  if (deviceIn(d, {{60, 61}})) high &= 0x31;
  return high;
}

// Worked example, 16F84 word 0xFFF1: the part answers 3F F1; v = F1 | E0, bit 4 kept,
// + 3F00, | FF00 -> FFF1, masked to 3FF1 on both sides.
bool midrangeMatches(int d, unsigned word, unsigned high, unsigned v) {
  if (deviceIn(d, {{4, 5}, {11, 11}, {19, 19}, {33, 34}})) {
    v |= 0xE0;
    word |= 0xFFE0;
  }
  if (deviceIn(d, {{8, 10}, {12, 18}, {24, 28}, {31, 32}, {38, 41}, {46, 50}})) v |= 0x80;
  if (deviceIn(d, {{9, 10}, {12, 14}})) {
    word = (word & 0xFFBF) | 0xFF80;
    v &= 0xBF;
  }
  if (!bitSet(v, 4)) word &= ~0x10u;
  // The high part lands in bits 8-13, and devices outside the next list have their upper byte
  // forced to ones.
  v += high * 256;
  if (!deviceIn(d, {{42, 45}, {55, 72}, {77, 80}, {86, 86}, {88, 97}})) v |= 0xFF00;
  if (deviceIn(d, {{33, 34}})) v = bitSet(word, 5) ? (v | 0x20) : (v & ~0x30u);
  if (deviceIn(d, {{72, 72}, {86, 87}})) word &= 0x21FF;
  // The 12F629/675 family answers its low nine bits; the band-gap bits are the part's.
  const unsigned compared = deviceIn(d, {{60, 61}, {68, 69}}) ? 0x01FF : 0x3FFF;
  v &= compared;
  word &= compared;
  // Devices 62-65 also leave bits 4, 5 and 12 out of the comparison.
  if (deviceIn(d, {{62, 65}})) {
    v &= 0x2FCF;
    word &= 0x2FCF;
  }
  return v == word;
}

}  // namespace

bool fuseReadBackMatches(int device, uint16_t word, uint8_t d, uint8_t r) {
  unsigned high = maskedHighPart(device, d);
  // isParallelGroup devices compare five bits: the low nibble of r, plus bit 0 of the high part as
  // bit 4, which is ignored when bit 3 of the word is clear. Example: word 0x0019 needs r to end
  // in 9 and bit 0 of the high part to be set.
  if (isParallelGroup(device)) {
    unsigned low = r & 0x0F;
    if (!bitSet(word, 3)) high = 0;
    return (((high << 4) + low) & 0x1F) == (word & 0x1Fu);
  }
  return midrangeMatches(device, word, high, r);
}

}  // namespace ky
