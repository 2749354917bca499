#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/objfile.h"
#include "common/textfile.h"

namespace fs = std::filesystem;
using ky::HexFormat;
using ky::MemoryImage;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    char tmpl[] = "/tmp/kyprogXXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// Sum of all bytes of a record line, checksum included; a sound record sums to 0 mod 256.
unsigned recordByteSum(const std::string& line) {
  unsigned sum = 0;
  for (size_t i = 1; i + 1 < line.size(); i += 2) sum += std::stoul(line.substr(i, 2), nullptr, 16);
  return sum & 0xFF;
}

MemoryImage loaded(const std::vector<std::string>& lines) {
  MemoryImage image;
  ky::readObjLines(lines, image);
  return image;
}

TEST(HexDigits, ReadBothCasesAndRejectOthers) {
  struct {
    const char* text;
    int value;
  } cases[] = {
      {"00", 0}, {"FF", 255}, {"a5", 0xA5}, {"7", 7}, {"G0", -1}, {"", -1}, {"123", -1}, {" 1", -1},
  };
  for (auto c : cases) EXPECT_EQ(ky::hexByte(c.text), c.value) << c.text;
  EXPECT_EQ(ky::hexWordText(0x3ff1), "3FF1");
}

TEST(FormatDetection, FromTheFirstRecordLine) {
  struct {
    std::vector<std::string> lines;
    HexFormat format;
  } cases[] = {
      {{":100000008316FF308600831201308600FF30FE2F6F"}, HexFormat::IntelHex8},
      // count 08 with 16 bytes' worth of digits: the count is in words
      {{":0800000016833FFF00860312013000860FF32FFE6F"}, HexFormat::IntelHex16},
      {{":00000001FF"}, HexFormat::IntelHex8},
      // a comment before the first record does not decide the format
      {{";PIC16C84 test", ":0800000016833FFF00860312013000860FF32FFE6F"}, HexFormat::IntelHex16},
  };
  for (auto& c : cases) EXPECT_EQ(ky::detectHexFormat(c.lines), c.format) << c.lines.back();
  EXPECT_EQ(ky::detectHexFormat({";only a comment", ""}), std::nullopt);
}

TEST(RecordParser, StoresWordsInTheFilesByteOrder) {
  MemoryImage ih8 = loaded({":0400000083160130C2", ":00000001FF"});
  EXPECT_EQ(ih8.format, HexFormat::IntelHex8);
  EXPECT_EQ(ih8.code[0], 0x1683);
  EXPECT_EQ(ih8.code[1], 0x3001);
  EXPECT_EQ(ih8.code[2], ky::kBlankWord);

  MemoryImage ih16 = loaded({":020004001683300143", ":00000001FF"});
  EXPECT_EQ(ih16.format, HexFormat::IntelHex16);
  EXPECT_EQ(ih16.code[4], 0x1683);
  EXPECT_EQ(ih16.code[5], 0x3001);
}

TEST(RecordParser, DataEepromWordsKeepTheirLowByte) {
  // byte address 0x4200 = word 0x2100 = EEPROM byte 0
  MemoryImage image = loaded({":0442000011002200??"});
  EXPECT_EQ(image.data[0], 0x11);
  EXPECT_EQ(image.data[1], 0x22);
  EXPECT_EQ(image.data[2], 0xFF);
}

// Addresses as a standard HEX reader takes them: extended linear (04) and segment (02) records
// move the base; data where no part has memory, and two records that store different words at
// one address, are faults that name the word address.
TEST(RecordParser, AddressRecordsOutsideDataAndOverlapsAreTold) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    ky::LoadFault fault;
    unsigned address;
    int code0, data0;  // code[0] and data[0] afterwards
  };
  // clang-format off
  const Case cases[] = {
      {"segment to EEPROM", {":020000020420D8", ":020000001122CB", ":00000001FF"}, ky::LoadFault::None, 0, 0xFFFF, 0x11},
      {"linear back to 0", {":020000040001F9", ":020000040000FA", ":020000001122CB", ":00000001FF"},
       ky::LoadFault::None, 0, 0x2211, 0xFF},
      {"linear 1", {":020000040001F9", ":020000001122CB", ":00000001FF"}, ky::LoadFault::OutsideMemory, 0x8000, 0xFFFF, 0xFF},
      {"segment 1000", {":020000021000EC", ":020000001122CB", ":00000001FF"}, ky::LoadFault::OutsideMemory, 0x8000, 0xFFFF, 0xFF},
      {"between config and EEPROM", {":04401400123412341C", ":00000001FF"}, ky::LoadFault::OutsideMemory, 0x200A, 0xFFFF, 0xFF},
      {"past EEPROM", {":02440000AA0010", ":00000001FF"}, ky::LoadFault::OutsideMemory, 0x2200, 0xFFFF, 0xFF},
      {"same word twice", {":020000001122CB", ":020000001122CB", ":00000001FF"}, ky::LoadFault::None, 0, 0x2211, 0xFF},
      {"different words", {":040000001122334452", ":0200020077661F", ":00000001FF"}, ky::LoadFault::Overlap, 1, 0x2211, 0xFF},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryImage image;
    ky::LoadResult r = ky::readObjLines(c.lines, image);
    EXPECT_EQ(r.fault, c.fault);
    EXPECT_EQ(r.address, c.address);
    if (c.fault != ky::LoadFault::None) continue;
    EXPECT_EQ(image.code[0], c.code0);
    EXPECT_EQ(image.data[0], c.data0);
  }
  // A file is taken whole or not at all.
  TempDir dir;
  ASSERT_TRUE(ky::writeLines(dir / "O.HEX", cases[7].lines));
  MemoryImage image;
  image.code[0] = 0x1234;
  EXPECT_EQ(ky::loadObjFile(dir / "O.HEX", image).fault, ky::LoadFault::Overlap);
  EXPECT_EQ(image.code[0], 0x1234);
}

TEST(RecordParser, MalformedLinesAreIgnored) {
  MemoryImage image;
  MemoryImage before = image;
  // clang-format off
  const char* lines[] = {
      ":", ":0", ":10000000", ":1000000083", ":04000000831601XYC2", ":0G00000083160130C2",
      "garbage", ":0600000083160130",      // three words announced, two given: none is taken
      ":020000040000FA",                      // address record: not data
      ";", ";PIC", ";PIC16C8",
  };
  // clang-format on
  for (const char* line : lines) {
    (void)ky::readObjLines({line}, image);
    EXPECT_EQ(image.code, before.code) << line;
    EXPECT_EQ(image.device, before.device) << line;
    EXPECT_EQ(image.config, before.config) << line;
  }
}

TEST(RecordParser, CommentNamesThe16C84) {
  EXPECT_EQ(loaded({";PIC16C84"}).device, 5);
  EXPECT_EQ(loaded({";PIC16C84 blink"}).device, 5);
  EXPECT_EQ(loaded({";PIC16F84"}).device, ky::kNoDevice);
  EXPECT_EQ(loaded({"; PIC16C84"}).device, ky::kNoDevice);
}

TEST(RecordParser, ConfigurationRecordGivesTheWholeWord) {
  MemoryImage ih8 = loaded({":02400E00F13F80"});
  EXPECT_EQ(ih8.config, 0x3FF1);
  EXPECT_EQ(ih8.code[ky::kConfigAddress], 0x3FF1);

  MemoryImage ih16 = loaded({":02200700", ":012007003FF1??"});  // one word in a word-addressed file
  EXPECT_EQ(ih16.format, HexFormat::IntelHex16);
  EXPECT_EQ(ih16.config, 0x3FF1);

  // The old marker: four data bytes whose third is 1 name the 16C84.
  MemoryImage marked = loaded({":04400E00F13F0100??"});
  EXPECT_EQ(marked.device, 5);
  EXPECT_EQ(marked.config, 0x3FF1);
}

TEST(Trailer, ThreeAndFourWordForms) {
  struct Case {
    std::vector<std::string> lines;
    const char* id;
    int device;
    unsigned config;
    // clang-format off
  } cases[] = {
      {{":0641000000003412" "22F1" "??"}, "1234", 0x22, 0xF1},           // IntelHex 8
      {{":0800000000000000000000000000000000000000??", ":0320800000001234" "22F1" "??"},
       "1234", 0x22, 0xF1},                                                  // IntelHex 16
      {{":0841000000003412" "F13F3B00" "??"}, "1234", 59, 0x3FF1},         // 16F628: whole word
      {{":084100000000CDAB" "7230" "4D00" "??"}, "ABCD", 77, 0x3872},      // 16F737: bit 11 added
      {{":0641000000000000" "5CF4" "??"}, "0000", 92, 0xFCF4},             // 16F684
      // 16F877A: bits 4-5 stand for 12-13 as well, 0x0B00 is fixed
      {{":0641000000000000" "4172" "??"}, "0000", 65, 0x3B72},
      {{":0641000000000000" "41C2" "??"}, "0000", 65, 0x0BC2},
  };
  // clang-format on
  for (const Case& c : cases) {
    MemoryImage image = loaded(c.lines);
    EXPECT_EQ(image.id, c.id) << c.lines.back();
    EXPECT_EQ(image.device, c.device) << c.lines.back();
    EXPECT_EQ(image.config, c.config) << c.lines.back();
  }
}

// Files our older writer made keep their trailer at 0x0FFD, inside the program memory of the
// 8K parts; it is still read there, but only in such a file: a plain HEX file (gpasm's output
// for a 16F877A) with code at 0x0FFD or 0x1FFA keeps its code.
TEST(Trailer, OldFilesStillReadPlainHexKeepsItsCode) {
  const std::string testdata = std::string(KY_SOURCE_DIR) + "/tests/frontend/testdata/";
  const std::pair<const char*, int> oldFiles[] = {{"blink_16f84.obj", 34}, {"blink_16f877a.obj", 65}};
  for (auto [name, device] : oldFiles) {
    MemoryImage image;
    ASSERT_TRUE(ky::loadObjFile(testdata + name, image).ok()) << name;
    EXPECT_EQ(image.device, device) << name;
    EXPECT_NE(image.code[0], ky::kBlankWord) << name;
  }
  // gpasm -a inhx8m, 16F877A: goto 0FFDh; at 0FFDh movlw 12h, goto 1FFAh, nop; at 1FFAh nop,
  // clrw, goto 0; configuration 3F7Ah.
  MemoryImage a = loaded({":02000000FD2FD2", ":061FFA001230FA2F000076", ":063FF4000000030100289B",
                          ":02400E007A3FF7", ":00000001FF"});
  const std::pair<unsigned, uint16_t> words[] = {{0x0FFD, 0x3012}, {0x0FFE, 0x2FFA}, {0x0FFF, 0x0000},
                                                 {0x1FFA, 0x0000}, {0x1FFB, 0x0103}, {0x1FFC, 0x2800}};
  for (auto [address, word] : words) EXPECT_EQ(a.code[address], word) << std::hex << address;
  EXPECT_EQ(a.device, ky::kNoDevice);
  EXPECT_EQ(a.config, 0x3F7A);
  // The last record, three words at 1FFAh, whose third word's low byte is 41h (a 16F877A's number).
  MemoryImage b = loaded({":063FF40000000301413052", ":00000001FF"});
  EXPECT_EQ(b.code[0x1FFC], 0x3041);
  EXPECT_EQ(b.device, ky::kNoDevice);
}

TEST(Trailer, TooShortChangesNothing) {
  MemoryImage image = loaded({":0400000083160130C2", ":061FFA00000034122"});
  EXPECT_EQ(image.device, ky::kNoDevice);
  EXPECT_EQ(image.id, "");
}

TEST(Loading, ClearsCodeAndCompareButKeepsData) {
  TempDir dir;
  MemoryImage image;
  image.code[5] = 0x1234;
  image.compare[6] = 0x1234;
  image.data[7] = 0x12;
  image.device = 34;
  ASSERT_TRUE(ky::writeLines(dir / "A.OBJ", {":040000008316013032", ":00000001FF"}));
  EXPECT_TRUE(ky::readObjFile(dir / "a.obj", image));  // found without regard to case
  EXPECT_EQ(image.code[0], 0x1683);
  EXPECT_EQ(image.code[5], ky::kBlankWord);
  EXPECT_EQ(image.compare[6], ky::kBlankWord);
  EXPECT_EQ(image.data[7], 0x12);
}

// Only a whole, well-formed file is taken; anything else names its fault and leaves the image
// (what the device would be programmed with) exactly as it was.
TEST(Loading, FaultyFilesAreRefusedWithTheirReason) {
  TempDir dir;
  const std::string good = ":040000008316013032";
  struct Case {
    const char* name;
    std::vector<std::string> lines;  // empty name list: the path is not written as a file
    ky::LoadFault fault;
    int line;
  };
  const Case cases[] = {
      {"missing.obj", {}, ky::LoadFault::CannotOpen, 0},
      {"empty.obj", {""}, ky::LoadFault::Empty, 0},
      {"text.obj", {"DEFINE DEVICE 16F84", good, ":00000001FF"}, ky::LoadFault::BadRecord, 1},
      {"truncated.obj", {good, ":10001000FF3FFF3F"}, ky::LoadFault::BadRecord, 2},
      {"noend.obj", {good}, ky::LoadFault::NoEnd, 0},
      {"checksum.obj", {good, ":0400080083160130B7", ":00000001FF"}, ky::LoadFault::BadChecksum, 2},
      {"short.obj", {":0400000083160130", ":00000001FF"}, ky::LoadFault::BadRecord, 1},
      {"trailing.obj", {good, ":00000001FF", good}, ky::LoadFault::BadRecord, 3},
      {"nodata.obj", {";PIC16C84", ":020000040000FA", ":00000001FF"}, ky::LoadFault::NoData, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.lines.empty()) {
      ASSERT_TRUE(ky::writeLines(dir / c.name, c.lines));
    }
    if (std::string(c.name) == "empty.obj") {
      ASSERT_TRUE(ky::writeLines(dir / c.name, {}));
    }
    MemoryImage image;
    image.code[0] = 0x1234;
    image.config = 0x3FF1;
    image.device = 34;
    ky::LoadResult r = ky::loadObjFile(dir / c.name, image);
    EXPECT_EQ(r.fault, c.fault);
    EXPECT_EQ(r.line, c.line);
    EXPECT_EQ(image.code[0], 0x1234);
    EXPECT_EQ(image.config, 0x3FF1);
    EXPECT_EQ(image.device, 34);
  }
  ky::LoadResult missing = ky::loadObjFile(dir / "missing.obj", *std::make_unique<MemoryImage>());
  EXPECT_EQ(missing.systemReason, std::strerror(ENOENT));
  ky::LoadResult folder = ky::loadObjFile(dir.path.string(), *std::make_unique<MemoryImage>());
  EXPECT_EQ(folder.fault, ky::LoadFault::IsDirectory);
  EXPECT_FALSE(folder.systemReason.empty());
}

struct WriteCase {
  int device;
  HexFormat format;
  size_t codeRecords, dataRecords;
  const char* trailerStart;
};

class Writing : public ::testing::TestWithParam<WriteCase> {};

TEST_P(Writing, WritesRecordsThatReadBackToTheSameImage) {
  const WriteCase& c = GetParam();
  MemoryImage image;
  image.device = c.device;
  image.format = c.format;
  image.id = "1A2";
  image.config = ky::configFromTrailer(c.device, 0x3F31);
  for (int w = 0; w < ky::fileWords(c.device); ++w) image.code[w] = static_cast<uint16_t>(w * 7 & 0x3FFF);
  for (int k = 0; k < ky::dataBytes(c.device); ++k) image.data[k] = static_cast<uint8_t>(255 - k);

  std::vector<std::string> lines = ky::objLines(image);
  // 14-bit parts whose trailer is short carry their whole configuration word at 0x2007 too.
  const bool longTrailer = c.format == HexFormat::IntelHex8 && (c.device == 59 || c.device == 77);
  const size_t configRecords = ky::isTwelveBit(c.device) || longTrailer ? 0 : 1;
  ASSERT_EQ(lines.size(), c.codeRecords + c.dataRecords + configRecords + 2);
  for (const std::string& line : lines) EXPECT_EQ(recordByteSum(line), 0u) << line;
  EXPECT_EQ(lines.back(), ":00000001FF");
  EXPECT_EQ(lines[lines.size() - 2].substr(0, 13), c.trailerStart);
  if (c.dataRecords > 0) {
    const std::string& firstData = lines[c.codeRecords];
    EXPECT_EQ(firstData.substr(3, 4), c.format == HexFormat::IntelHex8 ? "4200" : "2100");
  }

  TempDir dir;
  ASSERT_TRUE(ky::writeObjFile(dir / "T.OBJ", image));
  MemoryImage back;
  back.format = c.format == HexFormat::IntelHex8 ? HexFormat::IntelHex16 : HexFormat::IntelHex8;
  ASSERT_TRUE(ky::readObjFile(dir / "T.OBJ", back));
  EXPECT_EQ(back.format, c.format);
  EXPECT_EQ(back.device, c.device);
  EXPECT_EQ(back.id, "1A20");
  for (int w = 0; w < ky::fileWords(c.device); ++w) ASSERT_EQ(back.code[w], image.code[w]) << w;
  for (int k = 0; k < ky::dataBytes(c.device); ++k) ASSERT_EQ(back.data[k], image.data[k]) << k;
  // The 3-word trailer of a 12-bit part carries the low configuration byte, all the part has.
  EXPECT_EQ(back.config,
            ky::isTwelveBit(c.device) ? ky::configFromTrailer(c.device, image.config & 0xFF) : image.config);
}

INSTANTIATE_TEST_SUITE_P(Files, Writing,
                         ::testing::Values(
                             // 1024 words: records at 0..1024, 64 EEPROM bytes: 8 records
                             WriteCase{34, HexFormat::IntelHex8, 129, 8, ":064100000000"},
                             WriteCase{34, HexFormat::IntelHex16, 129, 8, ":032080000000"},
                             WriteCase{0, HexFormat::IntelHex8, 65, 0, ":064100000000"},
                             WriteCase{7, HexFormat::IntelHex16, 49, 0, ":032080000000"},
                             WriteCase{59, HexFormat::IntelHex8, 257, 16, ":084100000000"},
                             WriteCase{77, HexFormat::IntelHex8, 513, 0, ":084100000000"},
                             WriteCase{65, HexFormat::IntelHex16, 1025, 32, ":032080000000"}));

TEST(Writing, TheLastCodeRecordStartsAtTheCodeSize) {
  MemoryImage image;
  image.device = 34;
  std::vector<std::string> ih8 = ky::objLines(image);
  EXPECT_EQ(ih8[128].substr(0, 9), ":10080000");  // word 1024 = byte 0x0800
  image.format = HexFormat::IntelHex16;
  std::vector<std::string> ih16 = ky::objLines(image);
  EXPECT_EQ(ih16[128].substr(0, 9), ":08040000");
  EXPECT_EQ(ih16[0], ":08000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF08");
}

// The part a file fits: program words past the part's memory or EEPROM bytes past its EEPROM
// tell a file built for a bigger part; blank words do not.
TEST(PartFit, TheFirstAddressThePartDoesNotHave) {
  // gpasm for a 16F877A: a word at 1000h, and EEPROM byte 64.
  MemoryImage big = loaded({":020000000000FE", ":0220000012340000??", ":02428000AA00??", ":00000001FF"});
  EXPECT_EQ(ky::addressOutsidePart(big, 65), std::nullopt);  // 16F877A
  EXPECT_EQ(ky::addressOutsidePart(big, 34), 0x1000u);       // 16F84: 1K words
  MemoryImage eeprom = loaded({":020000000000FE", ":02428000AA00??", ":00000001FF"});
  EXPECT_EQ(ky::addressOutsidePart(eeprom, 34), 0x2140u);  // 16F84: 64 EEPROM bytes
  // Our own files list every word up to the part's size, blank ones included.
  MemoryImage own;
  ASSERT_TRUE(
      ky::loadObjFile(std::string(KY_SOURCE_DIR) + "/tests/frontend/testdata/blink_16f84.obj", own).ok());
  EXPECT_EQ(ky::addressOutsidePart(own, 34), std::nullopt);
}

// A ".HEX" name gets plain Intel HEX that gpasm's reading of the same program agrees with: the
// words, the ID and configuration words at their own addresses, and no trailer.
TEST(Writing, AHexNameGetsPlainIntelHex) {
  TempDir dir;
  MemoryImage image;
  image.device = 34;
  image.code[0] = 0x1683;
  image.code[0x3FF] = 0x2800;
  image.data[1] = 0x42;
  image.config = 0x3FF1;
  image.id = "12AB";
  ASSERT_TRUE(ky::writeObjFile(dir / "P.HEX", image));
  auto lines = ky::readLines(dir / "P.HEX");
  ASSERT_TRUE(lines);
  for (const std::string& line : *lines) {
    EXPECT_EQ(line.find(":064100"), std::string::npos) << line;  // no trailer
    EXPECT_EQ(recordByteSum(line), 0u) << line;
  }
  // As gpasm writes __IDLOCS 12ABh and __CONFIG 3FF1h for a 16F84.
  EXPECT_NE(std::find(lines->begin(), lines->end(), ":08400000010002000A000B00A0"), lines->end());
  EXPECT_NE(std::find(lines->begin(), lines->end(), ":02400E00F13F80"), lines->end());
  MemoryImage back;
  ASSERT_TRUE(ky::loadObjFile(dir / "P.HEX", back).ok());
  EXPECT_EQ(back.code[0], 0x1683);
  EXPECT_EQ(back.code[0x3FF], 0x2800);
  EXPECT_EQ(back.data[1], 0x42);
  EXPECT_EQ(back.config, 0x3FF1);
  EXPECT_EQ(back.device, ky::kNoDevice);
  EXPECT_EQ(ky::addressOutsidePart(back, 34), std::nullopt);
  // An .OBJ name keeps our own format with its trailer.
  ASSERT_TRUE(ky::writeObjFile(dir / "P.OBJ", image));
  MemoryImage obj;
  ASSERT_TRUE(ky::loadObjFile(dir / "P.OBJ", obj).ok());
  EXPECT_EQ(obj.device, 34);
}

TEST(Writing, RefusesAnUnknownDevice) {
  TempDir dir;
  MemoryImage image;
  EXPECT_TRUE(ky::objLines(image).empty());
  EXPECT_FALSE(ky::writeObjFile(dir / "X.OBJ", image));
  EXPECT_FALSE(fs::exists(dir / "X.OBJ"));
}

}  // namespace
