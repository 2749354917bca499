// The object file as the programmer front-end reads it back: program words, data EEPROM,
// configuration word, ID and device number survive the trip through NAME.OBJ.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "assembler/assembler.h"
#include "assembler/object_file.h"
#include "common/objfile.h"
#include "common/textfile.h"

namespace {

namespace fs = std::filesystem;

// Pairs the object file's text lines with the image that ky::readObjFile parses from the same
// file, so a test can check both the record layout and the values read back.
struct RoundTrip {
  std::vector<std::string> lines;  // the OBJ file
  std::unique_ptr<ky::MemoryImage> image = std::make_unique<ky::MemoryImage>();
};

// Assembles the source, writes NAME.OBJ under a per-process name in the temp folder, reads it back
// as lines and as an image, then deletes it; failures are recorded with EXPECT and the test goes
// on, so the lines may come back empty.
RoundTrip throughObjectFile(const std::vector<std::string>& source,
                            const za::AssemblerOptions& options = {}) {
  RoundTrip r;
  za::Assembly a = za::assemble(source, options);
  EXPECT_TRUE(a.ok());
  fs::path p = fs::temp_directory_path() / ("za_obj_" + std::to_string(::getpid()) + ".OBJ");
  EXPECT_TRUE(za::writeObjectFile(p.string(), a));
  if (auto lines = ky::readLines(p.string())) r.lines = *lines;
  EXPECT_TRUE(ky::readObjFile(p.string(), *r.image));
  fs::remove(p);
  return r;
}

int byteSum(const std::string& record) {
  int sum = 0;
  // Starts at 1 to skip the leading colon and adds each two-digit hex byte, the checksum included;
  // a valid record totals 0 modulo 256, e.g. :00000001FF gives 1 + 0xFF = 0x100, masked to 0.
  for (size_t i = 1; i + 1 < record.size(); i += 2) sum += std::stoi(record.substr(i, 2), nullptr, 16);
  return sum & 0xFF;
}

TEST(ObjectFile, WordsIdConfigurationAndDeviceReadBack) {
  // CONF0 sets the low configuration byte, the words at 2000h become the ID read back as "1234",
  // and the words at 2100h land in data EEPROM.
  RoundTrip r =
      throughObjectFile({"          device    16F84", "CONF0     EQU       0F1h", "          movlw     7",
                         "          goto      0", "          org       2000h", "          dw        1,2,3,4",
                         "          org       2100h", "          dw        55h, 0AAh"});
  const ky::MemoryImage& m = *r.image;
  EXPECT_EQ(m.device, 34);
  EXPECT_EQ(m.code[0], 0x3007);
  EXPECT_EQ(m.code[1], 0x2800);
  EXPECT_EQ(m.code[2] & 0x3FFF, 0x3FFF) << "unused words read as blank";
  EXPECT_EQ(m.id, "1234");
  EXPECT_EQ(m.config & 0xFF, 0xF1);
  EXPECT_EQ(m.data[0], 0x55);
  EXPECT_EQ(m.data[1], 0xAA);
  EXPECT_EQ(m.data[2], 0xFF);
  // 1024 words: 129 code records, 8 EEPROM records, the whole configuration word, trailer, end.
  ASSERT_EQ(r.lines.size(), 129u + 8u + 3u);
  for (const auto& rec : r.lines) EXPECT_EQ(byteSum(rec), 0) << rec;
}

// The compiler's EEDATA lines: bytes from the given EEPROM address, the program address unmoved.
TEST(ObjectFile, EepromDirectiveFillsTheDataPart) {
  std::string deviceFile = std::string(KY_DATA_DIR) + "/Ky_DOD16.PIC";
  za::Assembly a = za::assemble({"          device    16F84", "          EEPROM[0] 1,2,0FFh", "          nop",
                                 "          EEPROM[62] 'A',66"},
                                {deviceFile});
  ASSERT_TRUE(a.ok()) << a.errors[0].text;
  EXPECT_EQ(a.image[0], 0) << "the nop stays at 0";
  EXPECT_EQ(a.image[za::kEepromAddress + 0], 1);
  EXPECT_EQ(a.image[za::kEepromAddress + 2], 0xFF);
  // Bytes the source never set stay -1 in the image; after the trip through the object file they
  // read as 0xFF, as data[4] shows below.
  EXPECT_EQ(a.image[za::kEepromAddress + 3], -1);
  EXPECT_EQ(a.image[za::kEepromAddress + 63], 66);
  RoundTrip r = throughObjectFile({"          device    16F84", "          EEPROM[5] 7,8"}, {deviceFile});
  EXPECT_EQ(r.image->data[5], 7);
  EXPECT_EQ(r.image->data[6], 8);
  EXPECT_EQ(r.image->data[4], 0xFF);
}

TEST(ObjectFile, EepromDirectiveErrors) {
  std::string deviceFile = std::string(KY_DATA_DIR) + "/Ky_DOD16.PIC";
  struct Case {
    const char* line;
    const char* error;
  };
  // EEPROM[63] with two bytes would write addresses 63 and 64, one past the last of the 64 bytes
  // 0..63.
  const Case kCases[] = {
      {"          EEPROM[63] 1,2", "beyond the 64 data-EEPROM bytes"},
      {"          EEPROM[0] 256", "out of range"},
      {"          EEPROM[0 1", "EEPROM[address] expected"},
      {"          EEPROM[NOWHERE] 1", "undefined symbol"},
  };
  for (const Case& c : kCases) {
    za::Assembly a = za::assemble({"          device    16F84", c.line}, {deviceFile});
    ASSERT_FALSE(a.ok()) << c.line;
    EXPECT_NE(a.errors[0].text.find(c.error), std::string::npos) << c.line << ": " << a.errors[0].text;
  }
  // Writing the same EEPROM address a second time is refused with an error.
  za::Assembly twice = za::assemble(
      {"          device    16F84", "          EEPROM[0] 1", "          EEPROM[0] 2"}, {deviceFile});
  ASSERT_FALSE(twice.ok());
  EXPECT_NE(twice.errors[0].text.find("used twice"), std::string::npos);
}

TEST(ObjectFile, LongTrailerKeepsTheWholeConfigurationWord) {
  RoundTrip r = throughObjectFile(
      {"          device    16F628", "CONF0     EQU       3Ah", "CONF1     EQU       21h", "          nop"});
  EXPECT_EQ(r.image->device, 59);
  // CONF1 gives the high byte and CONF0 the low byte: 21h and 3Ah make 0x213A.
  EXPECT_EQ(r.image->config, 0x213A);
  ASSERT_GE(r.lines.size(), 2u);
  // The record before the end record is the trailer: byte count 08, address 4100h, type 00.
  EXPECT_EQ(r.lines[r.lines.size() - 2].substr(0, 13), ":084100000000");
}

TEST(ObjectFile, WithoutConfigurationSymbolsTheWordIsErased) {
  RoundTrip r = throughObjectFile({"          device    16C57", "          retlw     0"});
  EXPECT_EQ(r.image->device, 3);
  // retlw 0 on the 12-bit core is 0x800; the mask keeps the 12 instruction bits.
  EXPECT_EQ(r.image->code[0] & 0x0FFF, 0x0800);
  EXPECT_EQ(r.image->config & 0xFF, 0xFF);
  EXPECT_EQ(r.image->id, "0000") << "no ID locations written";
}

TEST(ObjectFile, UnknownDeviceWritesNoObjectFile) {
  za::Assembly a = za::assemble({"          device    16F999", "          nop"});
  // 16F999 has no programmer device number, so writeObjectFile returns false and creates no file.
  EXPECT_EQ(za::programmerDeviceNumber(a.device.name), -1);
  fs::path p = fs::temp_directory_path() / ("za_obj_none_" + std::to_string(::getpid()) + ".OBJ");
  EXPECT_FALSE(za::writeObjectFile(p.string(), a));
  EXPECT_FALSE(fs::exists(p));
}

}  // namespace
