/*
 * Holds the fixed device table, indexed by device number, and answers per-device questions from
 * its columns or from inclusive ranges of device numbers checked with deviceIn. A second order, by
 * name, is built once on first use and serves the selection grid: nameTableEntry,
 * nameIndexOfDevice and deviceAtNameIndex all read that one cached NameOrder. Column lookups go
 * through deviceInfo, so numbers outside 0..kDeviceCount-1 give null, false or 0 there, while the
 * range rules never touch the table.
 */
#include "common/devicetable.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>
#include <vector>

namespace ky {
namespace {

// Short names so that the core column of the table lines up.
constexpr DeviceClass k12 = DeviceClass::Baseline12;
constexpr DeviceClass k14 = DeviceClass::Midrange14;

// clang-format off
constexpr std::array<DeviceInfo, kDeviceCount> kDevices{{
  // no  name       core pins par   alg sel  words  ee   erase blk
  { 0, "16C54",   k12, 18, false,  1,  16,  512,   0,  0,  1},
  { 1, "16C55",   k12, 28, true,   2,   8,  512,   0,  0,  1},
  { 2, "16C56",   k12, 18, false,  1,  16, 1024,   0,  0,  1},
  { 3, "16C57",   k12, 28, true,   2,   8, 2048,   0,  0,  1},
  { 4, "16C71",   k14, 18, false, 10,  16, 1024,   0,  0,  1},
  { 5, "16C84",   k14, 18, false, 11,  16, 1024,  64, 'E', 1},
  { 6, "16C58",   k12, 18, false,  1,  16, 2048,   0,  0,  1},
  { 7, "16C53",   k12, 18, false,  1,  16,  512,   0,  0,  1},
  { 8, "16C72",   k14, 28, false, 10,   4, 2048,   0,  0,  1},
  { 9, "16C73",   k14, 28, false, 10,   4, 4096,   0,  0,  1},
  {10, "16C74",   k14, 40, false, 10,   4, 4096,   0,  0,  1},
  {11, "16C61",   k14, 18, false, 10,  16, 1024,   0,  0,  1},
  {12, "16C62",   k14, 28, false, 10,   4, 2048,   0,  0,  1},
  {13, "16C64",   k14, 40, false, 10,   4, 2048,   0,  0,  1},
  {14, "16C65",   k14, 40, false, 10,   4, 4096,   0,  0,  1},
  {15, "16C620",  k14, 18, false, 10,  16,  512,   0,  0,  1},
  {16, "16C621",  k14, 18, false, 10,  16, 1024,   0,  0,  1},
  {17, "16C622",  k14, 18, false, 10,  16, 2048,   0,  0,  1},
  {18, "16C63",   k14, 28, false, 10,   4, 4096,   0,  0,  1},
  {19, "16C83",   k14, 18, false, 11,  16,  512,  64, 'E', 1},
  {20, "12C508",  k12,  8, false, 10, 134,  512,   0,  0,  1},
  {21, "12C509",  k12,  8, false, 10, 134, 1024,   0,  0,  1},
  {22, "16C66",   k14, 28, false, 10,   4, 8192,   0,  0,  1},
  {23, "16C67",   k14, 40, false, 10,   4, 8192,   0,  0,  1},
  {24, "16C710",  k14, 18, false, 10,  16,  512,   0,  0,  1},
  {25, "16C711",  k14, 18, false, 10,  16, 1024,   0,  0,  1},
  {26, "16C62A",  k14, 28, false, 10,   4, 2048,   0,  0,  1},
  {27, "16C64A",  k14, 40, false, 10,   4, 2048,   0,  0,  1},
  {28, "16C65A",  k14, 40, false, 10,   4, 4096,   0,  0,  1},
  {29, "16C66A",  k14, 28, false, 10,   4, 8192,   0,  0,  1},
  {30, "16C67A",  k14, 40, false, 10,   4, 8192,   0,  0,  1},
  {31, "16C73A",  k14, 28, false, 10,   4, 4096,   0,  0,  1},
  {32, "16C74A",  k14, 40, false, 10,   4, 4096,   0,  0,  1},
  {33, "16F83",   k14, 18, false, 11,  16,  512,  64, 'E', 1},
  {34, "16F84",   k14, 18, false, 11,  16, 1024,  64, 'E', 1},
  {35, "12C671",  k14,  8, false, 10, 134, 1024,   0,  0,  1},
  {36, "12C672",  k14,  8, false, 10, 134, 2048,   0,  0,  1},
  {37, "16C505",  k12, 14, false, 10, 230, 1024,   0,  0,  1},
  {38, "16C554",  k14, 18, false, 10,  16,  512,   0,  0,  1},
  {39, "16C556",  k14, 18, false, 10,  16, 1024,   0,  0,  1},
  {40, "16C558",  k14, 18, false, 10,  16, 2048,   0,  0,  1},
  {41, "16C715",  k14, 18, false, 10,  16, 2048,   0,  0,  1},
  {42, "16F873",  k14, 28, false, 11,   4, 4096, 128, 'E', 1},
  {43, "16F874",  k14, 40, false, 11,   4, 4096, 128, 'E', 1},
  {44, "16F876",  k14, 28, false, 11,   4, 8192, 256, 'E', 1},
  {45, "16F877",  k14, 40, false, 11,   4, 8192, 256, 'E', 1},
  {46, "16E623",  k14, 18, false, 10,  16,  512,   0,  0,  1},
  {47, "16E624",  k14, 18, false, 10,  16, 1024,   0,  0,  1},
  {48, "16E625",  k14, 18, false, 10,  16, 2048,   0,  0,  1},
  {49, "16C76",   k14, 28, false, 10,   4, 8192,   0,  0,  1},
  {50, "16C77",   k14, 40, false, 10,  16, 8192,   0,  0,  1},
  {51, "12E518",  k12,  8, false, 10, 134,  512,   0,  0,  1},
  {52, "12E519",  k12,  8, false, 10, 134, 1024,   0,  0,  1},
  {53, "12E673",  k14,  8, false, 10, 134, 1024,   0,  0,  1},
  {54, "12E674",  k14,  8, false, 10, 134, 2048,   0,  0,  1},
  {55, "16F872",  k14, 28, false, 11,   4, 2048,  64, 'E', 1},
  {56, "16F870",  k14, 28, false, 11,   4, 2048,  64, 'E', 1},
  {57, "16F871",  k14, 40, false, 11,   4, 2048,  64, 'E', 1},
  {58, "16F627",  k14, 18, false, 11,  16, 1024, 128, 'E', 1},
  {59, "16F628",  k14, 18, false, 11,  16, 2048, 128, 'E', 1},
  {60, "12F629",  k14,  8, false, 10, 134, 1024, 128, 'e', 1},
  {61, "12F675",  k14,  8, false, 10, 134, 1024, 128, 'e', 1},
  {62, "16F873A", k14, 28, false, 13,   4, 4096, 128, 'C', 8},
  {63, "16F874A", k14, 40, false, 13,   4, 4096, 128, 'C', 8},
  {64, "16F876A", k14, 28, false, 13,   4, 8192, 256, 'C', 8},
  {65, "16F877A", k14, 40, false, 13,   4, 8192, 256, 'C', 8},
  {66, "16F818",  k14, 18, false, 12,  16, 1024, 128, 'C', 4},
  {67, "16F819",  k14, 18, false, 12,  16, 2048, 256, 'C', 4},
  {68, "16F630",  k14, 14, false, 10, 230, 1024, 128, 'e', 1},
  {69, "16F676",  k14, 14, false, 10, 230, 1024, 128, 'e', 1},
  {70, "16F87",   k14, 18, false, 12,  16, 4096, 256, 'C', 4},
  {71, "16F88",   k14, 18, false, 12,  16, 4096, 256, 'C', 4},
  {72, "16F628A", k14, 18, false, 11,  16, 2048, 128, 'e', 1},
  {73, "10F200",  k12,  6, false, 10,  16,  256,   0, 'e', 1},
  {74, "10F202",  k12,  6, false, 10,  16,  512,   0, 'e', 1},
  {75, "10F204",  k12,  6, false, 10,  16,  256,   0, 'e', 1},
  {76, "10F206",  k12,  6, false, 10,  16,  512,   0, 'e', 1},
  {77, "16F737",  k14, 28, false, 10,   4, 4096,   0, 'e', 1},
  {78, "16F747",  k14, 40, false, 10,   4, 4096,   0, 'e', 1},
  {79, "16F767",  k14, 28, false, 10,   4, 8192,   0, 'e', 1},
  {80, "16F777",  k14, 40, false, 10,   4, 8192,   0, 'e', 1},
  {81, "12F508",  k12,  8, false,  9, 134,  512,   0, 'e', 1},
  {82, "12F509",  k12,  8, false,  9, 134, 1024,   0, 'e', 1},
  {83, "16F54",   k12, 18, false,  9,  16,  512,   0, 'e', 1},
  {84, "16F57",   k12, 28, true,   9,   8, 2048,   0, 'e', 1},
  {85, "16F59",   k12,  6, false,  9,   8, 2048,   0, 'e', 1},
  {86, "16F627A", k14, 18, false, 11,  16, 1024, 128, 'e', 1},
  {87, "16F648A", k14, 18, false, 11,  16, 4096, 256, 'e', 1},
  {88, "12F635",  k14,  8, false, 10, 134, 1024, 128, 'e', 1},
  {89, "12F683",  k14,  8, false, 10, 134, 2048, 256, 'e', 1},
  {90, "16F636",  k14, 14, false, 10, 230, 2048, 256, 'e', 1},
  {91, "16F639",  k14, 20, false, 10, 230, 2048, 256, 'e', 1},
  {92, "16F684",  k14, 14, false, 10, 230, 2048, 256, 'e', 1},
  {93, "16F685",  k14, 20, false, 10, 134, 4096, 256, 'e', 1},
  {94, "16F687",  k14, 20, false, 10, 134, 2048, 256, 'e', 1},
  {95, "16F688",  k14, 14, false, 10, 230, 4096, 256, 'e', 1},
  {96, "16F689",  k14, 20, false, 10, 134, 4096, 256, 'e', 1},
  {97, "16F690",  k14, 20, false, 10, 134, 4096, 256, 'e', 1},
}};
// clang-format on

// Name order of the selection grid: "16F877A" splits into prefix "16F", number 877, suffix "A".
struct NameKey {
  std::string prefix;
  int value = 0;
  std::string suffix;
  // Orders by prefix text first, so "10F" < "12C" < "16F" whatever the numbers. Numbers are then
  // compared as values, so 84 comes before 627 although "627" < "84" as text.
  bool operator<(const NameKey& o) const {
    if (prefix != o.prefix) return prefix < o.prefix;
    if (value != o.value) return value < o.value;
    return suffix < o.suffix;
  }
};

NameKey nameKey(std::string_view name) {
  NameKey key;
  // The prefix is always the first three characters; the digits after it make the value, and
  // whatever follows is the suffix. "16F877A" gives {"16F", 877, "A"}, and "16F628" sorts before
  // "16F628A" because the empty suffix is smallest.
  key.prefix = std::string(name.substr(0, 3));
  size_t i = 3;
  while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])))
    key.value = key.value * 10 + (name[i++] - '0');
  key.suffix = std::string(name.substr(i));
  return key;
}

// deviceAt and indexOf are inverse permutations of 0..97; padded holds the names in grid order.
struct NameOrder {
  std::array<int, kDeviceCount> deviceAt{};  // name index -> device number
  std::array<int, kDeviceCount> indexOf{};   // device number -> name index
  std::array<std::string, kDeviceCount> padded;
};

const NameOrder& nameOrder() {
  // Built on the first call only, as a function-local static, which C++ initialises once even
  // across threads. It sorts device numbers by their NameKey rather than moving the rows, so both
  // directions of the mapping come from one sort.
  static const NameOrder order = [] {
    NameOrder o;
    std::vector<int> numbers(kDeviceCount);
    for (int i = 0; i < kDeviceCount; ++i) numbers[i] = i;
    std::sort(numbers.begin(), numbers.end(),
              [](int a, int b) { return nameKey(kDevices[a].name) < nameKey(kDevices[b].name); });
    for (int i = 0; i < kDeviceCount; ++i) {
      o.deviceAt[i] = numbers[i];
      o.indexOf[numbers[i]] = i;
      o.padded[i] = kDevices[numbers[i]].name;
      // Pads to 8 with blanks; the longest name in the table has 7 characters, so none is cut.
      o.padded[i].resize(8, ' ');
    }
    return o;
  }();
  return order;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // Sizes are compared first, so std::equal never reads past b. Characters go through unsigned
  // char because toupper is undefined for other negative values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool deviceIn(int device, DeviceRanges ranges) {
  // Bounds are inclusive on both ends; an empty list gives false.
  return std::any_of(ranges.begin(), ranges.end(),
                     [device](std::pair<int, int> r) { return device >= r.first && device <= r.second; });
}

const DeviceInfo* deviceInfo(int number) {
  // The guard every column lookup below depends on.
  if (number < 0 || number >= kDeviceCount) return nullptr;
  return &kDevices[number];
}

int deviceNumberByName(std::string_view name) {
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
  // A "PIC" prefix is dropped only when something follows it, so "pic16f84" becomes "16f84" and
  // finds 34, while "PIC" alone stays and matches no row.
  if (name.size() > 3 && equalsIgnoringCase(name.substr(0, 3), "PIC")) name.remove_prefix(3);
  // A linear search comparing whole names while ignoring case, so "16F87" finds row 70 and never
  // "16F877".
  for (const DeviceInfo& d : kDevices)
    if (equalsIgnoringCase(name, d.name)) return d.number;
  return kNoDevice;
}

std::string unprogrammablePartMessage(std::string_view name,
                                      const std::vector<std::string>& deviceFileLines) {
  // A name the table knows gives no message at once.
  if (deviceNumberByName(name) != kNoDevice) return {};
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
  if (name.size() > 3 && equalsIgnoringCase(name.substr(0, 3), "PIC")) name.remove_prefix(3);
  // Only a line that is ':' directly followed by the part name counts, after trailing blanks are
  // cut; the message keeps the file's spelling of the name, not the caller's.
  for (std::string_view line : deviceFileLines) {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
    if (line.size() > 1 && line[0] == ':' && equalsIgnoringCase(line.substr(1), name))
      return "The board cannot program the " + std::string(line.substr(1)) +
             ": it has no programming algorithm for this part. Write the compiled NAME.HEX with a "
             "programmer that supports it.";
  }
  return {};
}

const std::string& nameTableEntry(int nameIndex) {
  static const std::string kEmpty;
  // Out of range returns a reference to one static empty string, so callers can always hold the
  // reference.
  if (nameIndex < 0 || nameIndex >= kDeviceCount) return kEmpty;
  return nameOrder().padded[nameIndex];
}

int nameIndexOfDevice(int number) { return deviceInfo(number) ? nameOrder().indexOf[number] : -1; }

int deviceAtNameIndex(int nameIndex) {
  if (nameIndex < 0 || nameIndex >= kDeviceCount) return kNoDevice;
  return nameOrder().deviceAt[nameIndex];
}

bool isTwelveBit(int number) {
  const DeviceInfo* d = deviceInfo(number);
  return d && d->core == DeviceClass::Baseline12;
}

// Numbers 0..3, 6 and 7: the 16C54..16C57, 16C58 and 16C53. Row 84 also has parallelPackage set
// but is not in this group, so it is programmed in mode 'S' while socketPictureType still gives it
// picture 2.
bool isParallelGroup(int number) { return deviceIn(number, {{0, 3}, {6, 7}}); }

// The twelve-bit rows outside the parallel group: the 12C5xx, 12E5xx and 12F5xx parts, the 16C505,
// the 10F20x and the 16F5x.
bool isOtherTwelveBit(int number) { return isTwelveBit(number) && !isParallelGroup(number); }

bool isElectricallyErasable(int number) {
  const DeviceInfo* d = deviceInfo(number);
  // Rows 77..85 have an erase letter but no data EEPROM, so this and hasDataEeprom differ there.
  return d && d->erase != 0;
}

bool hasCalibrationWord(int number) {
  // Listed by number rather than taken from a column; keepsCalibrationWord below is this list
  // without 20..21, 35..37 and 51..52.
  return deviceIn(number, {{20, 21}, {35, 37}, {51, 52}, {60, 61}, {68, 69}, {73, 76}, {81, 82}});
}

bool keepsCalibrationWord(int number) { return deviceIn(number, {{60, 61}, {68, 69}, {73, 76}, {81, 82}}); }

bool hasDataEeprom(int number) {
  const DeviceInfo* d = deviceInfo(number);
  return d && d->eepromBytes > 0;
}

// Numbers outside the table fall through to 'S'.
char programmingMode(int number) { return isParallelGroup(number) ? 'P' : 'S'; }

int codeWords(int number) {
  const DeviceInfo* d = deviceInfo(number);
  return d ? d->codeWords : 0;
}

int dataBytes(int number) {
  const DeviceInfo* d = deviceInfo(number);
  return d ? d->eepromBytes : 0;
}

// Twelve-bit parts announce 260 words beyond their code words, so a 12C508 gives 512 + 260 = 772,
// while a 16F84 gives 1024.
int programCount(int number) { return isTwelveBit(number) ? codeWords(number) + 260 : codeWords(number); }

int readCount(int number) {
  if (!deviceInfo(number)) return 0;
  // The parallel parts, the 10F20x and the 16F54 are read without their top word.
  if (deviceIn(number, {{0, 3}, {6, 7}, {73, 76}, {83, 83}})) return codeWords(number) - 1;
  // Every other known device asks for one word more than it has: a 16F84 gives 1025, while a 16C54
  // from the line above gives 511.
  return codeWords(number) + 1;
}

int blankCheckCount(int number) {
  if (!deviceInfo(number)) return 0;
  // A 12C508 gives 517 and a 16F84 gives 1025.
  return isTwelveBit(number) ? codeWords(number) + 5 : codeWords(number) + 1;
}

int fileWords(int number) {
  if (number == 7) return 384;  // the 16C53's files and grid cover 384 words
  return codeWords(number);
}

int socketPictureType(int number) {
  const DeviceInfo* d = deviceInfo(number);
  if (!d) return 0;
  // The parallel package is checked before the pin count, so the 28-pin rows 1, 3 and 84 get
  // picture 2, not 3. The 6- and 20-pin packages share picture 7, and any other pin count gives 0.
  if (d->parallelPackage) return 2;
  switch (d->pins) {
    case 6:
    case 20: return 7;
    case 8: return 4;
    case 14: return 5;
    case 18: return 1;
    case 28: return 3;
    case 40: return 6;
  }
  return 0;
}

// Numbers outside the table get the 14-bit mask.
unsigned wordMask(int number) { return isTwelveBit(number) ? 0x0FFF : 0x3FFF; }

bool readProtected(int d, unsigned config) {
  // Protection shows as a cleared bit: with config 0x3FEF, bit 4 is 0, so a 16F84, which falls
  // under the default rule, reads as protected.
  auto clear = [config](int n) { return ((config >> n) & 1) == 0; };
  // The bit depends on the group, tested in this order: the 16C505 uses bit 4 and other 12-bit
  // parts bit 3. The 16F627/628 use bit 10, the 12F629/675 and 16F630/676 bit 7, and the 16F648A
  // bit 13 or bit 4. Rows 70..72, 77..80 and 86 use bit 13, rows 88..97 bit 6, and all others bit
  // 4.
  if (isTwelveBit(d)) return clear(d == 37 ? 4 : 3);
  if (deviceIn(d, {{58, 59}})) return clear(10);
  if (deviceIn(d, {{60, 61}, {68, 69}})) return clear(7);
  if (d == 87) return clear(13) || clear(4);
  if (deviceIn(d, {{70, 72}, {77, 80}, {86, 86}})) return clear(13);
  if (deviceIn(d, {{88, 97}})) return clear(6);
  return clear(4);
}

uint16_t scrambledWord(unsigned w, bool twelveBit) {
  // Twelve-bit words give the three nibbles XORed into a value of 0..15, so 0x123 gives 1 ^ 2 ^ 3
  // = 0.
  if (twelveBit) return static_cast<uint16_t>(((w >> 8) ^ (w >> 4) ^ w) & 0x0F);
  // Fourteen-bit words give the upper seven bits XORed with the lower seven, then all seven
  // inverted, so 0 gives 0x7F and the result never exceeds 0x7F.
  return static_cast<uint16_t>((((w >> 7) & 0x7F) ^ (w & 0x7F)) ^ 0x7F);
}

}  // namespace ky
