/*
 * Checks the device table and everything derived from it: group predicates, programming mode,
 * numbers and names, word and byte counts, socket pictures, name lookup and the name-sorted
 * selection table. Most tests walk every device number from 0 to kDeviceCount - 1 and compare
 * against lists written out here. Several also probe numbers just outside the table to show that
 * lookups then give nullptr, 0, an empty string or kNoDevice instead of reading past it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/devicetable.h"

namespace {

using ky::kDeviceCount;

// Both bounds are inclusive.
struct Range {
  int first, last;
};

// Expands inclusive ranges into one set, so {37, 37} adds just 37 and overlapping ranges add
// nothing twice.
std::set<int> numbersIn(std::initializer_list<Range> ranges) {
  std::set<int> out;
  for (auto r : ranges)
    for (int n = r.first; n <= r.last; ++n) out.insert(n);
  return out;
}

// The device groups as the operations list them; the table's columns must agree with them.
TEST(DeviceGroups, AgreeWithTheListsTheOperationsUse) {
  // Each group pairs a label for the failure message with its predicate and the exact device
  // numbers that must satisfy it.
  struct Group {
    const char* name;
    bool (*has)(int);
    std::set<int> members;
  } groups[] = {
      {"12-bit", ky::isTwelveBit,
       numbersIn({{0, 3}, {6, 7}, {20, 21}, {37, 37}, {51, 52}, {73, 76}, {81, 85}})},
      {"parallel", ky::isParallelGroup, numbersIn({{0, 3}, {6, 7}})},
      {"other 12-bit", ky::isOtherTwelveBit, numbersIn({{20, 21}, {37, 37}, {51, 52}, {73, 76}, {81, 85}})},
      {"erasable", ky::isElectricallyErasable, numbersIn({{5, 5}, {19, 19}, {33, 34}, {42, 45}, {55, 97}})},
      {"calibration", ky::hasCalibrationWord,
       numbersIn({{20, 21}, {35, 37}, {51, 52}, {60, 61}, {68, 69}, {73, 76}, {81, 82}})},
      {"keeps calibration", ky::keepsCalibrationWord, numbersIn({{60, 61}, {68, 69}, {73, 76}, {81, 82}})},
      {"data EEPROM", ky::hasDataEeprom,
       numbersIn({{5, 5}, {19, 19}, {33, 34}, {42, 45}, {55, 72}, {86, 97}})},
  };
  for (const Group& g : groups) {
    // Starting at -1 and ending at kDeviceCount makes both out-of-range numbers answer false for
    // every predicate.
    for (int n = -1; n <= kDeviceCount; ++n)
      EXPECT_EQ(g.has(n), g.members.count(n) == 1) << g.name << " device " << n;
  }
}

TEST(DeviceGroups, ModeFollowsTheParallelGroup) {
  // 'P' goes exactly to the parallel group (0-3, 6, 7); every other device is 'S'.
  for (int n = 0; n < kDeviceCount; ++n)
    EXPECT_EQ(ky::programmingMode(n), (n <= 3 || n == 6 || n == 7) ? 'P' : 'S') << n;
}

TEST(DeviceTable, NumbersAreTheirOwnIndexAndNamesAreUnique) {
  std::set<std::string> names;
  for (int n = 0; n < kDeviceCount; ++n) {
    const ky::DeviceInfo* d = ky::deviceInfo(n);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->number, n);
    EXPECT_TRUE(names.insert(d->name).second) << d->name;
    // Names stay within eight characters, the width each name-table entry is padded to.
    EXPECT_LE(std::string(d->name).size(), 8u);
  }
  // One past each end of the table gives nullptr, not an entry.
  EXPECT_EQ(ky::deviceInfo(-1), nullptr);
  EXPECT_EQ(ky::deviceInfo(kDeviceCount), nullptr);
}

// The programmer, compiler and assembler must agree on a part's core: the table's column is
// checked against the rule the other programs apply to the name.
TEST(DeviceTable, CoreAgreesWithTheSuitesRuleForTheName) {
  for (int n = 0; n < kDeviceCount; ++n) {
    const ky::DeviceInfo* d = ky::deviceInfo(n);
    EXPECT_EQ(d->core, ky::ClassOfDevice(d->name)) << d->name;
    // The 12-bit predicate and the Baseline12 core must pick out the same devices.
    EXPECT_EQ(ky::isTwelveBit(n), d->core == ky::DeviceClass::Baseline12) << d->name;
  }
}

// Expected counts for sample parts; in the 14-bit rows listed here, read and blank-check counts
// are one more than the program count (16F84: 1024, 1025, 1025), while 12-bit rows differ as their
// comments say.
TEST(DeviceTable, DerivedCounts) {
  struct Case {
    int device;
    const char* name;
    int program, read, blank, file, data;
    // clang-format off
  } cases[] = {
      {0, "16C54", 772, 511, 517, 512, 0},        // 12-bit: +260 announced, top word not read
      {7, "16C53", 772, 511, 517, 384, 0},        // files cover only 384 words
      {20, "12C508", 772, 513, 517, 512, 0},
      {83, "16F54", 772, 511, 517, 512, 0},
      {84, "16F57", 2308, 2049, 2053, 2048, 0},
      {34, "16F84", 1024, 1025, 1025, 1024, 64},
      {49, "16C76", 8192, 8193, 8193, 8192, 0},
      {50, "16C77", 8192, 8193, 8193, 8192, 0},
      {68, "16F630", 1024, 1025, 1025, 1024, 128},
      {69, "16F676", 1024, 1025, 1025, 1024, 128},
      {89, "12F683", 2048, 2049, 2049, 2048, 256},
      {65, "16F877A", 8192, 8193, 8193, 8192, 256},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_STREQ(ky::deviceInfo(c.device)->name, c.name);
    EXPECT_EQ(ky::programCount(c.device), c.program) << c.name;
    EXPECT_EQ(ky::readCount(c.device), c.read) << c.name;
    EXPECT_EQ(ky::blankCheckCount(c.device), c.blank) << c.name;
    EXPECT_EQ(ky::fileWords(c.device), c.file) << c.name;
    EXPECT_EQ(ky::dataBytes(c.device), c.data) << c.name;
  }
  // Numbers outside the table give zero counts.
  EXPECT_EQ(ky::programCount(98), 0);
  EXPECT_EQ(ky::readCount(-1), 0);
}

TEST(DeviceTable, SocketPictureFollowsThePackage) {
  struct {
    int device, picture;
  } cases[] = {
      {85, 7},  // 16F59, 6-pin entry
      {91, 7},  // 20 pins
      {73, 7}, {20, 4}, {68, 5}, {34, 1}, {42, 3}, {1, 2}, {84, 2}, {43, 6},
  };
  // Devices are probed by number and the expected picture types are taken as given; -1 gives type
  // 0.
  for (auto c : cases) EXPECT_EQ(ky::socketPictureType(c.device), c.picture) << c.device;
  EXPECT_EQ(ky::socketPictureType(-1), 0);
}

TEST(DeviceTable, LooksNamesUpWithoutRegardToCase) {
  struct {
    const char* name;
    int device;
  } cases[] = {
      {"16F84", 34},  {"16f84", 34}, {"PIC16F84", 34}, {"pic16f877a", 65}, {" 16F877A ", 65}, {"10F200", 73},
      {"16F690", 97}, {"16C84", 5},  {"16F84X", -1},   {"PIC", -1},        {"", -1},          {"18F452", -1},
  };
  // Lookup ignores case, a "PIC" prefix and surrounding spaces; a name with extra characters, a
  // bare prefix or a part not in the table gives -1.
  for (auto c : cases) EXPECT_EQ(ky::deviceNumberByName(c.name), c.device) << c.name;
}

TEST(NameTable, IsOrderedByFamilyThenNumber) {
  // Entries are padded with spaces to eight characters.
  EXPECT_EQ(ky::nameTableEntry(0), "10F200  ");
  EXPECT_EQ(ky::nameTableEntry(97), "16F877A ");
  // The selection grid has ten names a row: row 9, column 7 is the 98th cell.
  EXPECT_EQ(ky::deviceAtNameIndex(9 * 10 + 7), 65);
  EXPECT_LT(ky::nameIndexOfDevice(34), ky::nameIndexOfDevice(58));  // 16F84 before 16F627
  EXPECT_LT(ky::nameIndexOfDevice(45), ky::nameIndexOfDevice(65));  // 16F877 before 16F877A
  // Sorting is not plain text order of the number part alone: 16C62A comes before 16C63, and
  // 16F877 before 16F877A.
  EXPECT_LT(ky::nameIndexOfDevice(26), ky::nameIndexOfDevice(18));  // 16C62A before 16C63
  // Index 98 lies past the table and gives an empty entry, and -1 gives kNoDevice.
  EXPECT_EQ(ky::nameTableEntry(98), "");
  EXPECT_EQ(ky::deviceAtNameIndex(-1), ky::kNoDevice);
}

TEST(NameTable, MappingIsABijection) {
  std::set<int> seen;
  for (int i = 0; i < kDeviceCount; ++i) {
    int device = ky::deviceAtNameIndex(i);
    // Each index maps to a device whose own index maps back, so the two lookups invert each other.
    EXPECT_EQ(ky::nameIndexOfDevice(device), i);
    EXPECT_EQ(ky::nameTableEntry(i).size(), 8u);
    std::string trimmed = ky::nameTableEntry(i);
    // Trailing padding is cut so the entry can be compared with the bare device name.
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    EXPECT_EQ(trimmed, ky::deviceInfo(device)->name);
    seen.insert(device);
  }
  // As many distinct devices as indices means no device appears twice in the name order.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kDeviceCount));
}

// A part the compiler knows but the board cannot program is named as such; a part of the table
// or a name no file knows gets no such sentence.
TEST(DeviceTable, SaysPlainlyWhichCompiledPartsTheBoardCannotProgram) {
  // A line of ":name" opens a part and a bare ":" closes it; the "\r" on the 16F887 line shows
  // that a trailing carriage return is not taken as part of the name.
  const std::vector<std::string> file = {
      ";device definitions", ":16F84", "ROM 1024", ":", ":16F887\r", "ROM 8192", ":", ":18F26K22", ":"};
  struct Case {
    const char* asked;
    const char* named;  // nullptr: no message
  } cases[] = {{"16F887", "16F887"}, {"pic18f26k22", "18F26K22"}, {"16F84", nullptr}, {"16F999", nullptr}};
  // 16F84 is in the table, so it gets no message, and 16F999 is in neither the table nor the file.
  for (const Case& c : cases) {
    std::string message = ky::unprogrammablePartMessage(c.asked, file);
    if (!c.named) {
      EXPECT_EQ(message, "") << c.asked;
      continue;
    }
    // The message must name the part as the file spells it, so "pic18f26k22" is reported as
    // "18F26K22".
    EXPECT_NE(message.find(std::string("cannot program the ") + c.named + ":"), std::string::npos) << message;
  }
}

}  // namespace
