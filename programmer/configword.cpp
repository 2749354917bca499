#include "programmer/configword.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "programmer/devicetable.h"
#include "programmer/link.h"

namespace ky {
namespace {

using Ranges = std::initializer_list<std::pair<int, int>>;

bool in(int device, Ranges ranges) {
  for (auto [first, last] : ranges)
    if (device >= first && device <= last) return true;
  return false;
}

bool bit(unsigned word, int n) { return (word >> n) & 1; }

constexpr auto kConfigAnswerPause = 250ms;
constexpr int kConfigAnswerBytes = 16;

}  // namespace

// Worked example: a 16F84 (34) word 0x3FF1 keeps its bits and gets the unused high bits set,
// 0xFFF1; with bit 4 clear (code protected) only the oscillator and timer bits 0..3 remain.
uint16_t normalizeConfig(int d, uint16_t word, ConfigModes modes) {
  unsigned w = word;
  if (in(d, {{60, 61}, {68, 69}})) w &= 0x01FF;
  if (in(d, {{0, 3}, {83, 85}})) w &= 0x000F;
  if (in(d, {{0, 3}, {6, 7}, {20, 21}, {51, 52}, {73, 76}, {81, 85}})) {
    if (bit(w, 3)) w |= in(d, {{0, 3}, {6, 7}}) ? 0xFFF0 : 0xFFE0;
    else w &= 0x000F;
  }
  if (in(d, {{4, 5}, {11, 11}, {19, 19}, {33, 34}})) {
    w |= 0xFFE0;
    if (in(d, {{33, 34}}) && !bit(w, 4)) w &= 0x000F;
  }
  if (in(d, {{24, 25}, {41, 41}})) {
    w |= 0xFFA0;
    if (!bit(w, 4)) w &= 0x004F;
  }
  if (in(d, {{9, 10}, {12, 14}})) {
    w |= 0xFFA0;
    if (!bit(w, 4)) w &= 0x000F;
  }
  if (in(d, {{35, 36}, {53, 54}})) {
    w |= 0x3F40;
    if (!bit(w, 5)) w &= 0x009F;
  }
  if (in(d, {{8, 8}, {15, 18}, {22, 23}, {26, 32}, {46, 48}})) {
    w |= 0xFFA0;
    if (!bit(w, 4)) w &= 0x004F;
  }
  if (d == 37) {
    w &= 0x003F;
    if (bit(w, 4)) w |= 0x0FC0;
  }
  if (in(d, {{38, 40}})) {
    w &= 0x003F;
    if (bit(w, 4)) w |= 0x3F30;
  }
  bool pairedProtection = in(d, {{44, 45}, {55, 57}, {62, 65}}) || (in(d, {{42, 43}}) && !modes.protectionSplit);
  if (pairedProtection && !modes.writeSplit) {
    w &= 0x0BFF;
    if (bit(w, 4)) w |= 0x3030;
  }
  if (in(d, {{42, 43}})) w &= 0x3BFF;
  if (in(d, {{62, 65}}) && !modes.writeSplit) {
    if (bit(w, 9)) w |= 0x0600;
    else w &= 0xF9FF;
  }
  if (in(d, {{58, 59}})) {
    w &= 0x05FF;
    if (bit(w, 10)) w |= 0x3C00;
  }
  if (in(d, {{73, 76}})) w |= 0x0003;
  if (in(d, {{88, 97}})) w |= 0xFC00;
  return static_cast<uint16_t>(w);
}

uint16_t configForDisplay(int d, uint16_t word, ConfigModes modes) {
  unsigned w = normalizeConfig(d, word, modes);
  if (in(d, {{35, 36}, {53, 54}})) {
    w = bit(w, 5) ? (w | 0x3F60) : (w & 0xFFBF);
  } else if (!in(d, {{20, 21}, {37, 37}, {51, 52}, {58, 61}, {66, 92}, {95, 95}}) && !in(d, {{42, 43}})) {
    w = bit(w, 4) ? (w | 0x0020) : (w & 0xFFDF);  // bit 5 repeats the protection bit 4
  }
  if (in(d, {{20, 21}, {51, 52}, {81, 85}})) w &= 0x001F;
  if (in(d, {{73, 76}})) w &= 0x001C;
  if (d == 37) w = bit(w, 4) ? (w | 0xFFD0) : (w & 0x002F);
  return static_cast<uint16_t>(w);
}

namespace {

// The 12-bit serial parts take the word as the slot before address 0 of a short program run
// and report it back through a three-word read.
void fuseThroughProgramming(ProgrammerLink& link, int d, unsigned w) {
  link.Txdb('S');
  link.Txdb(1);
  link.Txdb(1);
  link.Txdb(static_cast<uint8_t>(w >> 8));
  link.Txdb(static_cast<uint8_t>(w & 0xFF));
  for (int i = 0; i < 8; ++i) link.Txdb(0xFF);
  link.dropQueued();
  link.Txdb('L');
  link.Txdb(1);
  link.Txdb(3);
  uint8_t b[kConfigAnswerBytes] = {};
  link.readBytes(b, kConfigAnswerBytes);
  unsigned readBack = b[0] == 0xFF ? b[2] : b[1];
  if (in(d, {{73, 76}})) w |= 0x0003;
  unsigned mask = in(d, {{83, 85}}) ? 0x0F : 0x1F;
  if ((w ^ readBack) & mask) link.setLinkState(kLinkConfigDiffers);
}

// High byte of the read-back reduced to the bits the device reports reliably.
unsigned expectedHigh(int d, unsigned high) {
  if (in(d, {{42, 45}, {55, 57}, {60, 61}, {68, 69}})) high &= 0x3B;
  else if (in(d, {{58, 59}})) high &= 0x3D;
  else if (in(d, {{62, 67}, {70, 71}, {77, 80}})) high &= 0x3F;
  else if (in(d, {{72, 72}, {86, 87}})) high &= 0x21;
  else if (!in(d, {{88, 97}})) high &= 0xFF;
  if (in(d, {{60, 61}})) high &= 0x31;
  return high;
}

bool fourteenBitMatches(int d, unsigned w, unsigned high, unsigned low) {
  unsigned v = low;
  if (in(d, {{4, 5}, {11, 11}, {19, 19}, {33, 34}})) {
    v |= 0xE0;
    w |= 0xFFE0;
  }
  if (in(d, {{8, 10}, {12, 18}, {24, 28}, {31, 32}, {38, 41}, {46, 50}})) v |= 0x80;
  if (in(d, {{9, 10}, {12, 14}})) {
    w = (w & 0xFFBF) | 0xFF80;
    v &= 0xBF;
  }
  if (!bit(v, 4)) w &= ~0x10u;
  v += high * 256;
  if (!in(d, {{42, 45}, {55, 72}, {77, 80}, {86, 86}, {88, 97}})) v |= 0xFF00;
  if (in(d, {{33, 34}})) v = bit(w, 5) ? (v | 0x20) : (v & ~0x30u);
  if (in(d, {{72, 72}, {86, 87}})) w &= 0x21FF;
  v &= in(d, {{60, 61}, {68, 69}}) ? 0x01FF : 0x3FFF;
  unsigned expected = w & 0x3FFF;
  if (in(d, {{62, 65}})) {
    v &= 0x2FCF;
    expected &= 0x2FCF;
  }
  return v == expected;
}

}  // namespace

void Fuse(ProgrammerLink& link, int d, uint16_t word, ConfigModes modes) {
  unsigned w = word;
  if (in(d, {{0, 3}, {6, 7}, {20, 21}, {51, 52}, {73, 76}, {81, 85}})) {
    if (bit(w, 3)) w |= in(d, {{0, 3}, {6, 7}, {83, 85}}) ? 0xFFF0 : 0xFFE0;
    else w &= 0x000F;
  }
  if (isOtherTwelveBit(d)) return fuseThroughProgramming(link, d, w);

  w = normalizeConfig(d, static_cast<uint16_t>(w), modes);
  link.Txdb('F');
  link.Txdb(static_cast<uint8_t>(w >> 8));
  link.Txdb(static_cast<uint8_t>(w & 0xFF));
  unsigned high = 0, low = 0;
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
    link.dropQueued();
    high = b[14];
    low = b[15];
  }
  high = expectedHigh(d, high);
  bool same;
  if (isParallelGroup(d)) {
    low &= 0x0F;
    if (!bit(w, 3)) high = 0;
    same = (((high << 4) + low) & 0x1F) == (w & 0x1F);
  } else {
    same = fourteenBitMatches(d, w, high, low);
  }
  if (!same) link.setLinkState(kLinkConfigDiffers);
}

}  // namespace ky
