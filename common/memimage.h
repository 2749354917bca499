// The programmer's memory images: what is to be written to a device (code image, data image,
// configuration word, ID) and what was read back from one (compare image, read buffer).
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <string>

#include "common/devicetable.h"

namespace ky {

constexpr int kProgramMemoryWords = 0x2000;
constexpr int kIdAddress = 0x2000;  // four user-ID words
constexpr int kConfigAddress = 0x2007;
constexpr int kCodeImageWords = 0x200A;  // program memory, IDs and configuration word
constexpr int kDataAddress = 0x2100;     // word address of data EEPROM byte 0 in HEX files
constexpr int kDataImageBytes = 256;
constexpr int kReadBufferBytes = 17001;
constexpr uint16_t kBlankWord = 0xFFFF;

// "IntelHex 8": byte addresses, low byte first; "IntelHex 16": word addresses, high byte first.
enum class HexFormat { IntelHex8, IntelHex16 };

enum ImagePart { kCodePart = 0, kComparePart = 1 };

struct MemoryImage {
  std::array<uint16_t, kCodeImageWords> code;
  std::array<uint16_t, kCodeImageWords> compare;
  std::array<uint8_t, kDataImageBytes> data;
  std::array<uint8_t, kReadBufferBytes> readBuffer;
  uint16_t config = 0;
  std::string id;          // up to four hex digits, one per ID location (0x2000 first)
  int device = kNoDevice;  // named by the last loaded file or read device
  // The words and bytes the last loaded file gave a value other than erased, so that a file too
  // big for a part is told from one that merely lists blank words.
  std::bitset<kCodeImageWords> codeStored;
  std::bitset<kDataImageBytes> dataStored;
  // Every word a record of the last loaded file lists, the erased value included: a loader that
  // writes over an older program must write those too.
  std::bitset<kCodeImageWords> codeListed;
  HexFormat format = HexFormat::IntelHex8;

  MemoryImage() {
    code.fill(kBlankWord);
    compare.fill(kBlankWord);
    data.fill(0xFF);
    readBuffer.fill(0xFF);
  }
};

// Blanks program memory (8192 words from address 0) of the code image (kCodePart) or the compare
// image (kComparePart); ID and configuration locations keep their words.
void clearProgramMemory(MemoryImage& image, int which);

}  // namespace ky
