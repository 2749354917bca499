// The object file: code records over the whole program memory, data records for the EEPROM,
// the trailer with ID, device number and configuration, and a checksum on every record.
#include <gtest/gtest.h>

#include <filesystem>

#include "assembler/assembler.h"
#include "assembler/object_file.h"
#include "common/textfile.h"

namespace {

namespace fs = std::filesystem;

int byteSum(const std::string& record) {
  int sum = 0;
  for (size_t i = 1; i + 1 < record.size(); i += 2) sum += std::stoi(record.substr(i, 2), nullptr, 16);
  return sum & 0xFF;
}

std::vector<std::string> objectFor(const std::vector<std::string>& source) {
  za::Assembly a = za::assemble(source);
  EXPECT_TRUE(a.ok());
  fs::path p = fs::temp_directory_path() / ("za_obj_" + std::to_string(::getpid()) + ".OBJ");
  EXPECT_TRUE(za::writeObjectFile(p.string(), a));
  auto lines = ky::readLines(p.string());
  fs::remove(p);
  return lines ? *lines : std::vector<std::string>{};
}

TEST(ObjectFile, RecordsTrailerAndChecksums) {
  auto obj = objectFor({"          device    16F84", "CONF0     EQU       0F1h", "          movlw     7",
                        "          org       2000h", "          dw        1,2,3,4"});
  ASSERT_FALSE(obj.empty());
  // 1024 words: records at word 0, 8, ... 1024 = 129 code records, 8 EEPROM records, trailer, end.
  ASSERT_EQ(obj.size(), 129u + 8u + 2u);
  EXPECT_EQ(obj[0].substr(0, 13), ":100000000730");
  EXPECT_EQ(obj[129].substr(0, 9), ":10420000");
  const std::string& trailer = obj[137];
  EXPECT_EQ(trailer.substr(0, 13), ":061FFA000000");
  // ID "1234": low byte 34 then high byte 12; device 16F84 is number 34 (22h); CONF0 F1.
  EXPECT_EQ(trailer.substr(13, 8), "341222F1");
  EXPECT_EQ(obj.back(), ":00000001FF");
  for (const auto& r : obj) EXPECT_EQ(byteSum(r), 0) << r;
}

TEST(ObjectFile, LongTrailerCarriesTheWholeConfigurationWord) {
  auto obj = objectFor({"          device    16F628", "CONF0     EQU       3Ah", "CONF1     EQU       21h",
                        "          nop"});
  ASSERT_GE(obj.size(), 2u);
  const std::string& trailer = obj[obj.size() - 2];
  // ID empty -> "0000"; configuration 213Ah low byte first; device 59 (3Bh); then 00.
  EXPECT_EQ(trailer.substr(0, 13), ":081FFA000000");
  EXPECT_EQ(trailer.substr(13, 12), "00003A213B00");
  EXPECT_EQ(byteSum(trailer), 0);
}

}  // namespace
