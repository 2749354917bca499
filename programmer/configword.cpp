/*
 * Normalises a device's configuration word, derives what the configuration check boxes and
 * oscillator radio buttons show from it, turns clicks on those controls back into a new word, and
 * programs the word over the programmer link with a read-back comparison. Devices are told apart
 * by ranges of device numbers tested with deviceIn, and each group fixes its own unused bits and
 * ties its protection bits together. configView runs normalizeConfig, then configForDisplay, then
 * the show helpers in turn on that displayed word. clickBox, chooseOscillator and
 * protectionFromBoxes only flip or set bits of the word they are given. Fuse normalises the word
 * before sending it, except on the 12-bit serial path, and sets kLinkConfigDiffers when the device
 * reports something else.
 */
#include "programmer/configword.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "programmer/devicetable.h"
#include "programmer/link.h"

namespace ky {
namespace {

// Bit n of word as a bool, counting from bit 0.
bool bit(unsigned word, int n) { return (word >> n) & 1; }

// Pause before the sixteen-byte answer is read in Fuse's serial path.
constexpr auto kConfigAnswerPause = 250ms;
// Size of the answer buffer in both programming paths; Fuse's serial path takes its two bytes from
// the end of it.
constexpr int kConfigAnswerBytes = 16;

}  // namespace

// Worked example: a 16F84 (34) word 0x3FF1 keeps its bits and gets the unused high bits set,
// 0xFFF1; with bit 4 clear (code protected) only the oscillator and timer bits 0..3 remain.
uint16_t normalizeConfig(int d, uint16_t word, ConfigModes modes) {
  // Works in unsigned so the wide OR masks below apply cleanly; the result is cut back to 16 bits
  // on return.
  unsigned w = word;
  // These groups keep only bits 0..8.
  if (deviceIn(d, {{60, 61}, {68, 69}})) w &= 0x01FF;
  // These groups keep only bits 0..3 before the protection step just below.
  if (deviceIn(d, {{0, 3}, {83, 85}})) w &= 0x000F;
  // In this group bit 3 is the protection bit, set meaning unprotected.
  if (deviceIn(d, {{0, 3}, {6, 7}, {20, 21}, {51, 52}, {73, 76}, {81, 85}})) {
    // Unprotected fills the high bits: 0xFFF0 keeps bits 0..3 as they are, 0xFFE0 keeps bits 0..4.
    // Device 20 with 0x0018 becomes 0xFFF8; protected, only bits 0..3 survive.
    if (bit(w, 3)) w |= deviceIn(d, {{0, 3}, {6, 7}}) ? 0xFFF0 : 0xFFE0;
    else w &= 0x000F;
  }
  // Bits 5..15 are forced on; bits 0..4 carry the settings.
  if (deviceIn(d, {{4, 5}, {11, 11}, {19, 19}, {33, 34}})) {
    w |= 0xFFE0;
    // Only devices 33..34 drop their upper settings when bit 4 (protection) is clear.
    if (deviceIn(d, {{33, 34}}) && !bit(w, 4)) w &= 0x000F;
  }
  // 0xFFA0 sets bit 5 and bits 7..15 but leaves bit 6, which this group uses.
  if (deviceIn(d, {{24, 25}, {41, 41}})) {
    w |= 0xFFA0;
    // Protected keeps bits 0..3 and 6: 0x0047 becomes 0xFFE7 after the OR, bit 4 is clear, so
    // 0x0047 remains.
    if (!bit(w, 4)) w &= 0x004F;
  }
  // Same fill as above, but here a clear bit 4 also drops bit 6.
  if (deviceIn(d, {{9, 10}, {12, 14}})) {
    w |= 0xFFA0;
    if (!bit(w, 4)) w &= 0x000F;
  }
  // This group's protection bit is 5; 0x3F40 forces bit 6 and bits 8..13.
  if (deviceIn(d, {{35, 36}, {53, 54}})) {
    w |= 0x3F40;
    // Protected keeps bits 0..4 and 7 only.
    if (!bit(w, 5)) w &= 0x009F;
  }
  // Same handling as the group at the 0xFFA0 step above, kept separate by device list.
  if (deviceIn(d, {{8, 8}, {15, 18}, {22, 23}, {26, 32}, {46, 48}})) {
    w |= 0xFFA0;
    if (!bit(w, 4)) w &= 0x004F;
  }
  // Device 37 has a six-bit word; when bit 4 is set, bits 6..11 are filled too.
  if (d == 37) {
    w &= 0x003F;
    if (bit(w, 4)) w |= 0x0FC0;
  }
  // Six settings bits; with bit 4 set the protection copies (bits 4, 5, 8..13) are all set.
  if (deviceIn(d, {{38, 40}})) {
    w &= 0x003F;
    if (bit(w, 4)) w |= 0x3F30;
  }
  // Devices whose protection comes in bit pairs; 42..43 count only while the Shift protection
  // split is off.
  bool pairedProtection = deviceIn(d, {{44, 45}, {55, 57}, {62, 65}}) || (deviceIn(d, {{42, 43}}) && !modes.protectionSplit);
  // Unless the write split is on, bits 10 and 12..15 are cleared; with bit 4 set, bits 4, 5, 12
  // and 13 are set together, so both protection pairs read unprotected.
  if (pairedProtection && !modes.writeSplit) {
    w &= 0x0BFF;
    if (bit(w, 4)) w |= 0x3030;
  }
  // Devices 42..43 always lose bits 10, 14 and 15.
  if (deviceIn(d, {{42, 43}})) w &= 0x3BFF;
  // Without the write split, bit 10 follows bit 9: set gives bits 9 and 10 set, clear clears both.
  if (deviceIn(d, {{62, 65}}) && !modes.writeSplit) {
    if (bit(w, 9)) w |= 0x0600;
    else w &= 0xF9FF;
  }
  // Keeps bits 0..8 and 10; when bit 10 is set, bits 10..13 are all set.
  if (deviceIn(d, {{58, 59}})) {
    w &= 0x05FF;
    if (bit(w, 10)) w |= 0x3C00;
  }
  // Bits 0 and 1 are forced on for these devices.
  if (deviceIn(d, {{73, 76}})) w |= 0x0003;
  // Bits 10..15 are forced on for these devices.
  if (deviceIn(d, {{88, 97}})) w |= 0xFC00;
  return static_cast<uint16_t>(w);
}

// Starts from the normalised word, so any display step sees the device's fixed bits already filled
// in.
uint16_t configForDisplay(int d, uint16_t word, ConfigModes modes) {
  unsigned w = normalizeConfig(d, word, modes);
  // For this group bit 5 set also sets bits 6 and 8..13; clear clears bit 6.
  if (deviceIn(d, {{35, 36}, {53, 54}})) {
    w = bit(w, 5) ? (w | 0x3F60) : (w & 0xFFBF);
  } else if (!deviceIn(d, {{20, 21}, {37, 37}, {51, 52}, {58, 61}, {66, 92}, {95, 95}}) && !deviceIn(d, {{42, 43}})) {
    w = bit(w, 4) ? (w | 0x0020) : (w & 0xFFDF);  // bit 5 repeats the protection bit 4
  }
  // These devices show only bits 0..4.
  if (deviceIn(d, {{20, 21}, {51, 52}, {81, 85}})) w &= 0x001F;
  // These devices show only bits 2..4; the forced bits 0 and 1 drop out.
  if (deviceIn(d, {{73, 76}})) w &= 0x001C;
  // Device 37: bit 4 set fills bits 4 and 6..15; clear keeps bits 0..3 and 5.
  if (d == 37) w = bit(w, 4) ? (w | 0xFFD0) : (w & 0x002F);
  return static_cast<uint16_t>(w);
}

namespace {

// The 12-bit serial parts take the word as the slot before address 0 of a short program run
// and report it back through a three-word read.
void fuseThroughProgramming(ProgrammerLink& link, int d, unsigned w) {
  // Only the protection step of Fuse has been applied to w here, not normalizeConfig.
  link.Txdb('S');
  link.Txdb(1);
  link.Txdb(1);
  // The word goes high byte first, then low byte, followed by eight 0xFF bytes.
  link.Txdb(static_cast<uint8_t>(w >> 8));
  link.Txdb(static_cast<uint8_t>(w & 0xFF));
  for (int i = 0; i < 8; ++i) link.Txdb(0xFF);
  // Queued input is discarded before the read request, so the sixteen bytes read next follow the
  // 'L' request.
  link.dropQueued();
  link.Txdb('L');
  link.Txdb(1);
  link.Txdb(3);
  uint8_t b[kConfigAnswerBytes] = {};
  link.readBytes(b, kConfigAnswerBytes);
  // The reported word is in byte 2 when byte 0 is 0xFF, otherwise in byte 1; only this single byte
  // is compared.
  unsigned readBack = b[0] == 0xFF ? b[2] : b[1];
  // The read-back always carries the forced bits 0 and 1 of these devices, so they are added to w
  // before comparing.
  if (deviceIn(d, {{73, 76}})) w |= 0x0003;
  // Only bits 0..3 (devices 83..85) or bits 0..4 are compared.
  unsigned mask = deviceIn(d, {{83, 85}}) ? 0x0F : 0x1F;
  // A match leaves the link state untouched; nothing here clears an earlier difference.
  if ((w ^ readBack) & mask) link.setLinkState(kLinkConfigDiffers);
}

// High byte of the read-back reduced to the bits the device reports reliably.
unsigned expectedHigh(int d, unsigned high) {
  // The masks apply in this order; the first matching group wins, and 60..61 are cut further
  // below.
  if (deviceIn(d, {{42, 45}, {55, 57}, {60, 61}, {68, 69}})) high &= 0x3B;
  else if (deviceIn(d, {{58, 59}})) high &= 0x3D;
  else if (deviceIn(d, {{62, 67}, {70, 71}, {77, 80}})) high &= 0x3F;
  else if (deviceIn(d, {{72, 72}, {86, 87}})) high &= 0x21;
  else if (!deviceIn(d, {{88, 97}})) high &= 0xFF;
  // For 60..61 only bits 0, 4 and 5 of the high byte remain (0x3B & 0x31).
  if (deviceIn(d, {{60, 61}})) high &= 0x31;
  return high;
}

// Rebuilds a 14-bit word v from the two read-back bytes and bends both it and w until equal words
// compare equal for the device.
bool fourteenBitMatches(int d, unsigned w, unsigned high, unsigned low) {
  unsigned v = low;
  // These groups report bits 5..7 unreliably; both sides get them set.
  if (deviceIn(d, {{4, 5}, {11, 11}, {19, 19}, {33, 34}})) {
    v |= 0xE0;
    w |= 0xFFE0;
  }
  // The read-back low byte gets bit 7 set for these groups.
  if (deviceIn(d, {{8, 10}, {12, 18}, {24, 28}, {31, 32}, {38, 41}, {46, 50}})) v |= 0x80;
  if (deviceIn(d, {{9, 10}, {12, 14}})) {
    // Bit 6 is ignored on both sides and bits 7..15 of w are set.
    w = (w & 0xFFBF) | 0xFF80;
    v &= 0xBF;
  }
  // A read-back with bit 4 clear clears bit 4 of w too, so bit 4 cannot cause a difference in that
  // case.
  if (!bit(v, 4)) w &= ~0x10u;
  // The high byte becomes bits 8..15; it is at most 0xFF, so v stays within 16 bits.
  v += high * 256;
  // Devices outside these groups get the high byte forced to all ones, so only the low byte really
  // counts for them.
  if (!deviceIn(d, {{42, 45}, {55, 72}, {77, 80}, {86, 86}, {88, 97}})) v |= 0xFF00;
  // Devices 33..34: v's bit 5 follows w's bit 5, and a clear bit 5 clears bits 4 and 5 of v.
  if (deviceIn(d, {{33, 34}})) v = bit(w, 5) ? (v | 0x20) : (v & ~0x30u);
  // Keeps bits 0..8 and 13 of w for these devices.
  if (deviceIn(d, {{72, 72}, {86, 87}})) w &= 0x21FF;
  // The read-back is cut to 9 bits for 60..61 and 68..69, else to 14 bits.
  v &= deviceIn(d, {{60, 61}, {68, 69}}) ? 0x01FF : 0x3FFF;
  unsigned expected = w & 0x3FFF;
  // For 62..65 bits 4, 5 and 12 are left out of the comparison on both sides.
  if (deviceIn(d, {{62, 65}})) {
    v &= 0x2FCF;
    expected &= 0x2FCF;
  }
  return v == expected;
}

}  // namespace

// Same protection step as in normalizeConfig, except that devices 83..85 also use 0xFFF0 here.
void Fuse(ProgrammerLink& link, int d, uint16_t word, ConfigModes modes) {
  unsigned w = word;
  if (deviceIn(d, {{0, 3}, {6, 7}, {20, 21}, {51, 52}, {73, 76}, {81, 85}})) {
    if (bit(w, 3)) w |= deviceIn(d, {{0, 3}, {6, 7}, {83, 85}}) ? 0xFFF0 : 0xFFE0;
    else w &= 0x000F;
  }
  // The other 12-bit devices are programmed through a program run and compared there;
  // normalizeConfig is never applied to them.
  if (isOtherTwelveBit(d)) return fuseThroughProgramming(link, d, w);

  w = normalizeConfig(d, static_cast<uint16_t>(w), modes);
  // 'F' followed by the word, high byte first.
  link.Txdb('F');
  link.Txdb(static_cast<uint8_t>(w >> 8));
  link.Txdb(static_cast<uint8_t>(w & 0xFF));
  unsigned high = 0, low = 0;
  // Parallel-group devices answer with just two bytes, high then low.
  if (isParallelGroup(d)) {
    uint8_t b[2] = {};
    link.readBytes(b, 2);
    high = b[0];
    low = b[1];
  } else {
    link.Wait(kConfigAnswerPause);
    uint8_t b[kConfigAnswerBytes] = {};
    // Waits for the sixteen bytes no longer than the link's read time-out.
    link.readBytes(b, kConfigAnswerBytes);
    // Anything still queued after the sixteen bytes is thrown away.
    link.dropQueued();
    // The word is taken from the last two bytes of the answer.
    high = b[14];
    low = b[15];
  }
  high = expectedHigh(d, high);
  bool same;
  if (isParallelGroup(d)) {
    // Parallel devices: four bits come back in the low byte; bit 0 of the high byte stands in for
    // bit 4, and counts only when bit 3 (unprotected) of w is set.
    low &= 0x0F;
    if (!bit(w, 3)) high = 0;
    // Worked example: w 0x001A, high 0x01, low 0x0A gives 0x10 + 0x0A = 0x1A, equal to w's low
    // five bits.
    same = (((high << 4) + low) & 0x1F) == (w & 0x1F);
  } else {
    same = fourteenBitMatches(d, w, high, low);
  }
  // Retries after a difference are up to the caller.
  if (!same) link.setLinkState(kLinkConfigDiffers);
}

}  // namespace ky

// ---------------------------------------------------------------------------------------------
// The controls

namespace ky {
namespace {

// One control's reading: the devices it applies to, the bit(s) it stands for, and whether a
// set bit ticks it.
struct BitRule {
  // Device ranges, checked with deviceIn.
  DeviceRanges devices;
  // The box counts the bits as set when any bit of the mask is set, so a two-bit mask such as 3u
  // << 8 reads set with one bit.
  unsigned mask;
  bool tickedWhenSet;
};

bool applyRules(int d, unsigned w, std::initializer_list<BitRule> rules, BoxState& box) {
  bool matched = false;
  for (const BitRule& r : rules) {
    if (!deviceIn(d, r.devices)) continue;
    box.ticked = r.tickedWhenSet ? (w & r.mask) != 0 : (w & r.mask) == 0;  // a later rule wins
    matched = true;
  }
  return matched;
}

// Reads the oscillator as an index 0..7 in one of three bit layouts.
int oscillatorOf(int d, unsigned w) {
  if (deviceIn(d, {{35, 37}, {53, 54}, {60, 61}, {68, 69}, {88, 97}})) return w & 7;
  // Bits 0 and 1, with bit 4 as the index's bit 2: w 0x0012 gives 2 | 4 = 6.
  if (deviceIn(d, {{58, 59}, {66, 67}, {70, 72}, {77, 80}, {86, 87}})) return (w & 3) | (((w >> 4) & 1) << 2);
  // Other devices have only the first four choices.
  return w & 3;
}

void showOscillator(int d, unsigned w, ConfigView& v) {
  v.oscillator = oscillatorOf(d, w);
  const bool all = deviceIn(d, {{35, 37}, {53, 54}, {58, 61}, {66, 72}, {77, 80}, {86, 97}});
  // The first four choices are always offered; the listed groups offer all eight.
  for (int i = 0; i < kOscillatorCount; ++i) v.oscillatorEnabled[i] = i < 4 || all;
  if (deviceIn(d, {{73, 76}})) {  // the 10F20x run only on their internal oscillator
    v.oscillatorEnabled.fill(false);
    v.oscillatorEnabled[kIntrcIo] = true;
    v.oscillator = kIntrcIo;
  }
}

// Every protection rule ticks its box when the bit is clear, so a ticked box means protected.
void showProtection(int d, unsigned w, ConfigModes modes, ConfigView& v) {
  BoxState& cp0 = v.box(ConfigBox::CodeProtection0);
  cp0.enabled = true;
  // A device named by no rule keeps the ticked value the box already had.
  applyRules(d, w,
             {{{{0, 3}, {6, 7}, {20, 21}, {51, 52}, {73, 76}, {81, 85}}, 1u << 3, false},
              {{{4, 5}, {8, 19}, {22, 34}, {37, 50}, {55, 57}, {62, 65}}, 1u << 4, false},
              {{{35, 36}, {53, 54}}, 1u << 5, false},
              {{{88, 97}}, 1u << 6, false},
              {{{58, 59}}, 1u << 10, false},
              {{{60, 61}, {68, 69}}, 1u << 7, false},
              {{{66, 67}, {70, 72}, {77, 80}, {86, 87}}, 1u << 13, false}},
             cp0);
  BoxState& cp1 = v.box(ConfigBox::CodeProtection1);
  cp1.enabled = false;  // display only
  applyRules(d, w,
             {{{{4, 5}, {8, 10}, {12, 18}, {22, 34}, {38, 41}, {44, 50}, {55, 57}, {62, 65}}, 1u << 5, false},
              {{{35, 36}, {53, 54}, {88, 97}}, 1u << 6, false},
              {{{58, 59}}, 1u << 11, false},
              {{{60, 61}, {68, 69}}, 1u << 7, false},
              {{{66, 67}, {70, 72}, {77, 80}, {86, 87}}, 1u << 13, false}},
             cp1);
  // Devices 42..43 have no cp1 rule; cp1 follows cp0, or bit 5 clear while the protection split is
  // on.
  if (deviceIn(d, {{42, 43}})) cp1.ticked = modes.protectionSplit ? !bit(w, 5) : cp0.ticked;
}

void showTimersAndSupply(int d, unsigned w, ConfigView& v) {
  BoxState& wdt = v.box(ConfigBox::Watchdog);
  wdt.enabled = true;
  // The watchdog is bit 3 for these groups and bit 2 otherwise, ticked when set.
  wdt.ticked = bit(w, deviceIn(d, {{35, 37}, {53, 54}, {60, 61}, {68, 69}, {88, 97}}) ? 3 : 2);

  BoxState& pwrt = v.box(ConfigBox::PowerUpTimer);
  // 12-bit devices get no power-up timer box; its ticked state is not read for them.
  pwrt.enabled = !isTwelveBit(d);
  if (pwrt.enabled)
    applyRules(d, w,
               {{{{4, 5}, {9, 14}, {19, 19}}, 1u << 3, true},
                {{{8, 8}, {15, 18}, {22, 34}, {38, 50}, {55, 59}, {62, 67}, {70, 72}, {77, 80}, {86, 87}}, 1u << 3, false},
                {{{35, 36}, {53, 54}, {60, 61}, {68, 69}, {88, 97}}, 1u << 4, false}},
               pwrt);

  BoxState& bod = v.box(ConfigBox::BrownOut);
  // Devices in these ranges have no brown-out box.
  bod.enabled = !deviceIn(d, {{0, 7}, {9, 14}, {19, 21}, {33, 40}, {51, 54}, {73, 76}, {81, 85}});
  if (bod.enabled)
    applyRules(d, w,
               {{{{8, 8}, {15, 18}, {22, 32}, {41, 50}, {55, 72}, {86, 87}}, 1u << 6, true},
                {{{92, 92}}, 1u << 8, true},
                {{{88, 91}, {93, 97}}, 3u << 8, true}},
               bod);
}

// Takes w by reference because the write-enable step changes it, and configView stores that change
// as the view's word.
void showMemoryBoxes(int d, unsigned& w, ConfigView& v) {
  BoxState& lvp = v.box(ConfigBox::LowVoltage);
  // A box is enabled exactly when some rule names the device.
  lvp.enabled = applyRules(d, w, {{{{42, 45}, {55, 59}, {62, 67}, {70, 72}, {77, 80}, {86, 87}}, 1u << 7, true}}, lvp);

  BoxState& cpd = v.box(ConfigBox::DataProtect);
  // For 77..80 the box reads bit 8 as set; boxCaption shows it as "BORV 1" for those devices.
  cpd.enabled = applyRules(d, w,
                           {{{{42, 45}, {55, 72}, {86, 87}}, 1u << 8, false},
                            {{{88, 97}}, 1u << 7, false},
                            {{{77, 80}}, 1u << 8, true}},
                           cpd);

  BoxState& wrt = v.box(ConfigBox::WriteEnable);
  wrt.enabled = applyRules(d, w, {{{{42, 45}, {55, 57}, {62, 67}, {70, 71}}, 1u << 9, true}}, wrt);
  // For these devices bit 10 is made to follow bit 9 after the box has been read.
  if (deviceIn(d, {{66, 67}, {70, 71}})) w = bit(w, 9) ? (w | 0x0400) : (w & ~0x0400u);

  BoxState& debug = v.box(ConfigBox::Debug);
  // Debug is ticked when bit 11 is clear.
  debug.enabled = applyRules(d, w, {{{{42, 45}, {55, 57}, {62, 67}, {70, 71}}, 1u << 11, false}}, debug);
}

void showPins(int d, unsigned w, ConfigView& v) {
  BoxState& mclr = v.box(ConfigBox::MasterClear);
  mclr.enabled = applyRules(d, w,
                            {{{{20, 21}, {51, 52}, {73, 76}, {81, 82}}, 1u << 4, true},
                             {{{35, 36}, {53, 54}}, 1u << 7, true},
                             {{{37, 37}, {58, 61}, {66, 72}, {77, 80}, {86, 97}}, 1u << 5, true}},
                            mclr);
  if (!mclr.enabled) mclr.ticked = true;  // parts whose MCLR pin cannot be switched

  BoxState& ccp = v.box(ConfigBox::Ccp2);
  // The CCP2 box exists only for 77..80; boxCaption's text follows its tick.
  ccp.enabled = applyRules(d, w, {{{{77, 80}}, 1u << 12, true}}, ccp);
}

// Flips exactly the mask bits; clicking a box twice restores the word.
unsigned toggled(unsigned w, unsigned mask) { return w ^ mask; }

}  // namespace

// The order matters: showMemoryBoxes may change w, and showPins and v.word see that change.
ConfigView configView(int d, uint16_t word, ConfigModes modes) {
  ConfigView v;
  // The controls are read from the display word, not from the stored word.
  unsigned w = configForDisplay(d, word, modes);
  showOscillator(d, w, v);
  showProtection(d, w, modes, v);
  showTimersAndSupply(d, w, v);
  showMemoryBoxes(d, w, v);
  showPins(d, w, v);
  v.word = static_cast<uint16_t>(w);
  return v;
}

// Inverse of oscillatorOf; value is cut to 0..7 first.
uint16_t chooseOscillator(int d, uint16_t word, int value) {
  unsigned w = word, val = static_cast<unsigned>(value) & 7;
  // Three-bit layout: bits 0..2 replaced.
  if (deviceIn(d, {{35, 37}, {53, 54}, {60, 61}, {68, 69}, {88, 97}})) w = (w & ~7u) | val;
  else if (deviceIn(d, {{58, 59}, {66, 67}, {70, 72}, {77, 80}, {86, 87}}))
    w = (w & ~0x13u) | (val & 3) | ((val >> 2) << 4);
  else w = (w & ~3u) | (val & 3);
  return static_cast<uint16_t>(w);
}

namespace {

// Shift on devices 42..43 only flips the protection split and leaves the word as it was.
unsigned clickProtection0(int d, unsigned w, bool shift, ConfigModes& modes) {
  if (shift && deviceIn(d, {{42, 43}})) {
    modes.protectionSplit = !modes.protectionSplit;
    return w;
  }
  // 12-bit devices except 37 flip only bit 3 and stop here.
  if (isTwelveBit(d) && d != 37) return toggled(w, 1u << 3);
  if (deviceIn(d, {{4, 5}, {11, 11}, {19, 19}, {33, 34}, {37, 37}})) w = toggled(w, 0x0010);
  // These devices flip the protection pair, bits 4 and 5, together.
  if (deviceIn(d, {{8, 10}, {12, 18}, {22, 32}, {38, 50}, {55, 57}, {62, 65}})) w = toggled(w, 0x0030);
  if (deviceIn(d, {{35, 36}, {53, 54}})) w = toggled(w, 0x0060);
  // Flips bits 10..13 together.
  if (deviceIn(d, {{58, 59}})) w = toggled(w, 0x3C00);
  if (deviceIn(d, {{60, 61}, {68, 69}})) w = toggled(w, 0x0080);
  if (deviceIn(d, {{66, 67}, {70, 72}, {77, 80}, {86, 87}})) w = toggled(w, 0x2000);
  if (deviceIn(d, {{88, 97}})) w = toggled(w, 0x0040);
  return w;
}

// Device 62's write split is set to the Shift state on every click, even before the word changes.
unsigned clickWriteEnable(int d, unsigned w, bool shift, ConfigModes& modes) {
  if (d == 62) modes.writeSplit = shift;
  if (!deviceIn(d, {{42, 45}, {55, 57}, {62, 67}, {70, 71}})) return w;
  // Flips bit 9.
  w = toggled(w, 1u << 9);
  if (deviceIn(d, {{62, 67}, {70, 71}})) {
    // For these devices bit 10 follows bit 9: set also sets bit 10; clear clears bits 9 and 10.
    w = bit(w, 9) ? (w | 0x0400) : (w & ~0x0600u);
    // With device 62's split on, bit 10 stays set even when bit 9 is cleared: a word with bit 9
    // set ends with bit 9 clear and bit 10 set.
    if (d == 62 && modes.writeSplit) w |= 0x0400;
  }
  return w;
}

}  // namespace

// Each case flips the bits its box stands for; a device a case does not name gets the word back
// unchanged.
uint16_t clickBox(int d, uint16_t word, ConfigBox box, bool shift, ConfigModes& modes) {
  unsigned w = word;
  switch (box) {
    case ConfigBox::CodeProtection0: w = clickProtection0(d, w, shift, modes); break;
    case ConfigBox::CodeProtection1: break;  // display only
    case ConfigBox::Watchdog:
      // Same bit choice as showTimersAndSupply's watchdog: bit 3 for these groups, else bit 2.
      w = toggled(w, deviceIn(d, {{35, 37}, {53, 54}, {60, 61}, {68, 69}, {88, 97}}) ? 0x08 : 0x04);
      break;
    case ConfigBox::PowerUpTimer:
      // Bit 4 for these groups, else bit 3, matching the power-up rules.
      w = toggled(w, deviceIn(d, {{35, 36}, {53, 54}, {60, 61}, {68, 69}, {88, 97}}) ? 0x10 : 0x08);
      break;
    case ConfigBox::BrownOut:
      if (deviceIn(d, {{8, 8}, {15, 18}, {24, 32}, {41, 50}, {55, 72}, {77, 80}, {86, 87}})) w = toggled(w, 0x40);
      // These devices flip both bits 8 and 9.
      if (deviceIn(d, {{88, 97}})) w = toggled(w, 0x300);
      break;
    case ConfigBox::LowVoltage:
      if (deviceIn(d, {{42, 45}, {55, 59}, {62, 67}, {70, 72}, {77, 80}, {86, 87}})) w = toggled(w, 0x80);
      break;
    case ConfigBox::DataProtect:
      if (deviceIn(d, {{42, 45}, {55, 72}, {77, 80}, {86, 87}})) w = toggled(w, 0x100);
      if (deviceIn(d, {{88, 97}})) w = toggled(w, 0x80);
      break;
    case ConfigBox::WriteEnable: w = clickWriteEnable(d, w, shift, modes); break;
    case ConfigBox::Debug:
      if (deviceIn(d, {{42, 45}, {55, 57}, {62, 67}, {70, 71}, {77, 80}})) w = toggled(w, 0x800);
      break;
    case ConfigBox::MasterClear:
      if (deviceIn(d, {{20, 21}, {51, 52}, {73, 76}, {81, 82}})) w = toggled(w, 0x10);
      if (deviceIn(d, {{35, 36}, {53, 54}})) w = toggled(w, 0x80);
      if (deviceIn(d, {{37, 37}, {58, 61}, {66, 67}, {70, 72}, {77, 80}, {86, 97}})) w = toggled(w, 0x20);
      break;
    case ConfigBox::Ccp2:
      if (deviceIn(d, {{77, 80}})) w = toggled(w, 0x1000);
      break;
  }
  return static_cast<uint16_t>(w);
}

// Starts from the four protection bits 4, 5, 12 and 13 set (unprotected); a protection box clears
// its pair, 4/12 or 5/13.
uint16_t protectionFromBoxes(uint16_t word, bool protection0, bool protection1, bool split) {
  unsigned w = word | 0x3030;
  // Without the split, box 1 copies box 0: word 0, box 0 ticked, gives 0x3030, then 0x2020, then
  // 0x0000.
  if (!split) protection1 = protection0;
  if (protection0) w &= ~0x1010u;
  if (protection1) w &= ~0x2020u;
  return static_cast<uint16_t>(w);
}

std::string boxCaption(int d, ConfigBox box, bool ticked) {
  // Indexed by ConfigBox; the order must stay that of the enum.
  static const char* const kCaptions[kConfigBoxCount] = {
      "Code Protection 0",       "Code Protection 1",      "Watchdog Timer Enable",
      "Power-up Timer Enable",   "Brown Out Detect Enable", "Low Voltage Programming",
      "Data EE Memory Protect",  "Prog.Memory Write Enable", "Debug Enable",
      "Master Clear Pin Enable", "CCP2 -> RC1"};
  // On 77..80 the low-voltage and data-protect boxes are labelled "BORV 0" and "BORV 1".
  if (deviceIn(d, {{77, 80}}) && box == ConfigBox::LowVoltage) return "BORV 0";
  if (deviceIn(d, {{77, 80}}) && box == ConfigBox::DataProtect) return "BORV 1";
  if (box == ConfigBox::Ccp2) return ticked ? "CCP2 -> RC1" : "CCP2 -> RB3";
  return kCaptions[static_cast<int>(box)];
}

std::string oscillatorCaption(int d, int index) {
  static const char* const kCaptions[kOscillatorCount] = {"LP", "XT", "HS", "RC", "INTRC I/O",
                                                          "INTRC CLKOUT", "EXTRC I/O", "EXTRC CLKOUT"};
  // An index outside 0..7 gives an empty caption.
  if (index < 0 || index >= kOscillatorCount) return {};
  // On these devices entries 2 and 3 get the captions "InRC" and "ExRC".
  if (deviceIn(d, {{20, 21}, {81, 82}}) && index == 2) return "InRC";
  if (deviceIn(d, {{20, 21}, {81, 82}}) && index == 3) return "ExRC";
  return kCaptions[index];
}

}  // namespace ky
