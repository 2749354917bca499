#include "programmer/board/board.h"

#include <algorithm>

#include "common/devicetable.h"
#include "common/objfile.h"
#include "common/textfile.h"
#include "programmer/link.h"

namespace ky {
namespace {

constexpr int kAbortBaud = 2400;
constexpr int kIdWords = 4;
constexpr int kTwelveBitExtra = 260;  // added to 12-bit word counts by the PC
constexpr int kMinimumReadWords = 8;  // a 12-bit read-back of the configuration asks for 3
constexpr int kOtherTwelveBitOffset = 258;
constexpr uint16_t kFactoryCalibration14 = 0x3480;  // retlw 0x80
constexpr uint16_t kFactoryCalibration12 = 0x0C10;  // movlw 0x10

int plusOneCount(uint8_t high, uint8_t low) { return (high - 1) * 256 + low; }

}  // namespace

bool encodeFirmwareDate(const std::string& date, uint8_t& a, uint8_t& b) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (date.size() != 8 || !std::all_of(date.begin(), date.end(), digit)) return false;
  int year = std::stoi(date.substr(0, 4)) - 1990;
  int month = std::stoi(date.substr(4, 2));
  int day = std::stoi(date.substr(6, 2));
  if (year < 0 || year > 25 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  int yearCode = year < 10 ? year : year + 6;  // BCD, and past 19 the values the decoder maps on
  int monthUnits = month % 10, monthTens = month / 10;
  a = static_cast<uint8_t>((day / 10) << 6 | (day % 10) << 2 | monthTens << 1 | (monthUnits >> 3));
  b = static_cast<uint8_t>((monthUnits & 7) << 5 | yearCode);
  return decodeFirmwareDate(a, b) == date;
}

VirtualBoard::VirtualBoard(BoardConfig config) : m_config(config) {
  m_memory.config = 0xFFFF;
  setDevice(config.device);
}

void VirtualBoard::setDevice(int device) {
  const DeviceInfo* d = deviceInfo(device);
  if (!d) return;
  m_device = device;
  m_mode = programmingMode(device);
  m_algorithm = d->algorithm;
  m_select = d->selectParameter;
  placeCalibrationWord();
}

bool VirtualBoard::twelveBit() const { return isTwelveBit(m_device); }

int VirtualBoard::idAddress(int k) const { return twelveBit() ? codeWords(m_device) + k : kIdAddress + k; }

int VirtualBoard::calibrationAddress() const {
  return hasCalibrationWord(m_device) ? codeWords(m_device) - 1 : -1;
}

void VirtualBoard::placeCalibrationWord() {
  int at = calibrationAddress();
  if (at < 0 || readWord(at) != mask()) return;
  uint16_t value = twelveBit() ? kFactoryCalibration12 : kFactoryCalibration14;
  if (m_config.calibrationWord >= 0) value = static_cast<uint16_t>(m_config.calibrationWord);
  m_memory.code[at] = value & mask();
}

void VirtualBoard::erase() {
  m_memory.code.fill(kBlankWord);
  m_memory.data.fill(0xFF);
  m_memory.config = 0xFFFF;
}

uint16_t VirtualBoard::readWord(int address) const {
  if (address < 0 || address >= kCodeImageWords) return mask();
  return m_memory.code[address] & mask();
}

bool VirtualBoard::isProtected() const { return readProtected(m_device, m_memory.config); }

bool VirtualBoard::takeAbort() {
  bool aborted = m_aborted;
  m_aborted = false;
  return aborted;
}

std::vector<uint8_t> VirtualBoard::receive(uint8_t byte, int baud) {
  if (baud == kAbortBaud) {
    m_aborted = true;
    m_phase = Phase::Command;
    m_parameters.clear();
    return {};
  }
  switch (m_phase) {
    case Phase::Command: return startCommand(byte);
    case Phase::Parameters: {
      m_parameters.push_back(byte);
      if (!m_log.empty()) m_log.back().push_back(byte);
      Bytes out{byte};
      if (static_cast<int>(m_parameters.size()) == m_wanted) {
        Bytes more = finishCommand();
        out.insert(out.end(), more.begin(), more.end());
      }
      return out;
    }
    case Phase::ProgramWords: return programByte(byte);
    case Phase::ProgramEeprom: return eepromByte(byte);
  }
  return {};
}

int VirtualBoard::parameterCount(uint8_t command) const {
  switch (command) {
    case 'M':
    case 'V': return 1;
    case 'D': return decodeFirmwareDate(m_config.dateA, m_config.dateB) > "19980101" ? 2 : 1;
    case 'I':
    case 'L':
    case 'B':
    case 'S':
    case 'F':
    case 'r':
    case 'p': return 2;
  }
  return 0;
}

VirtualBoard::Bytes VirtualBoard::startCommand(uint8_t command) {
  ++m_commands;
  constexpr size_t kLogLimit = 100000;
  if (m_log.size() < kLogLimit) m_log.push_back({command});
  if (command == kSyncByte) return {kSyncAnswer};
  if (command == kIdentifyByte) return identifyAnswer();
  m_command = command;
  if (command == 'C' || command == 'e' || command == 'E') {
    m_lastErase = static_cast<char>(command);
    if (isElectricallyErasable(m_device)) erase();
  }
  m_wanted = parameterCount(command);
  if (m_wanted > 0) {
    m_phase = Phase::Parameters;
    m_parameters.clear();
  }
  return {command};
}

VirtualBoard::Bytes VirtualBoard::identifyAnswer() const {
  char mode = m_config.modeOverride ? m_config.modeOverride : m_mode;
  return {kIdentifyByte, m_config.dateA, m_config.dateB, static_cast<uint8_t>(m_algorithm & 0x0F),
          static_cast<uint8_t>(mode)};
}

VirtualBoard::Bytes VirtualBoard::finishCommand() {
  m_phase = Phase::Command;
  const std::vector<uint8_t>& p = m_parameters;
  switch (m_command) {
    case 'M': m_mode = static_cast<char>(p[0]); break;
    case 'D':
      m_algorithm = p[0];
      m_select = p.size() > 1 ? p[1] : -1;
      selectDevice();
      break;
    case 'I': m_timing = {p[0], p[1]}; break;
    case 'V': m_voltage = p[0]; break;
    case 'L': return readAnswer(plusOneCount(p[0], p[1]));
    case 'B':
      matchBlankCheckCount(plusOneCount(p[0], p[1]) + 2);
      return blankCheckAnswer(plusOneCount(p[0], p[1]));
    case 'S': beginProgramming(p[0] * 256 + p[1]); break;
    case 'F': m_memory.config = static_cast<uint16_t>((p[0] * 256 + p[1]) & mask()); return configAnswer();
    case 'r': return eepromAnswer(p[1] ? p[1] : kDataImageBytes);
    case 'p':
      m_pairsTotal = p[1] ? p[1] : kDataImageBytes;
      m_pairsDone = 0;
      m_pendingHigh = -1;
      m_phase = Phase::ProgramEeprom;
      break;
  }
  return {};
}

// 'D' names an algorithm (and a select parameter); the part in the socket stays when it fits,
// otherwise the first part of the table that does becomes the simulated one. The part the board
// was started with comes first: a 'D' for another part in between must not leave it changed.
void VirtualBoard::selectDevice() {
  auto fits = [this](int n, bool checkMode) {
    const DeviceInfo* d = deviceInfo(n);
    return d && d->algorithm == m_algorithm && (m_select < 0 || d->selectParameter == m_select) &&
           (!checkMode || programmingMode(n) == m_mode);
  };
  for (bool checkMode : {true, false}) {
    if (fits(m_device, checkMode)) return;
    for (int n = -1; n < kDeviceCount; ++n) {
      if (fits(n < 0 ? m_config.device : n, checkMode)) {
        if (n < 0) n = m_config.device;
        int algorithm = m_algorithm, select = m_select;
        char mode = m_mode;
        setDevice(n);
        m_algorithm = algorithm;
        m_select = select;
        m_mode = mode;
        return;
      }
    }
  }
}

// Parts that share algorithm and select parameter (16F84, 16F627, 16F628 ...) differ in size;
// the blank check names the size, so the board becomes the part of that size if need be.
void VirtualBoard::matchBlankCheckCount(int count) {
  if (blankCheckCount(m_device) == count) return;
  const DeviceInfo* current = deviceInfo(m_device);
  for (int n = 0; n < kDeviceCount; ++n) {
    const DeviceInfo* d = deviceInfo(n);
    if (d->algorithm == current->algorithm && d->selectParameter == current->selectParameter &&
        programmingMode(n) == programmingMode(m_device) && blankCheckCount(n) == count) {
      setDevice(n);
      return;
    }
  }
}

void VirtualBoard::appendWord(Bytes& out, uint16_t word, bool configWord) const {
  if (isParallelGroup(m_device)) {
    out.push_back(static_cast<uint8_t>((word >> 4) & 0xFF));
    out.push_back(static_cast<uint8_t>(word & 0x0F));
  } else if (twelveBit()) {
    // The unused top bits read as ones; the configuration word's top pair reads as zeros,
    // so that its first byte is never 0xFF.
    out.push_back(static_cast<uint8_t>((word >> 8) | (configWord ? 0xC0 : 0xF0)));
    out.push_back(static_cast<uint8_t>(word & 0xFF));
  } else {
    out.push_back(static_cast<uint8_t>(word >> 8));
    out.push_back(static_cast<uint8_t>(word & 0xFF));
  }
}

// 14-bit parts: n words from address 0, then 0x2000..0x2007. 12-bit parts start at the
// configuration word, as their address counter does, and go on from address 0.
VirtualBoard::Bytes VirtualBoard::readAnswer(int words) const {
  Bytes out;
  if (words <= 0) return out;
  const bool hidden = isProtected();
  const int programWords = codeWords(m_device);
  auto programWord = [&](int a) {
    uint16_t w = readWord(a);
    return hidden && a < programWords ? scrambledWord(w, twelveBit()) : w;
  };
  if (twelveBit()) {
    appendWord(out, m_memory.config & mask(), true);
    for (int k = 1; k < std::max(words, kMinimumReadWords); ++k) appendWord(out, programWord(k - 1), false);
    return out;
  }
  for (int a = 0; a < words; ++a) appendWord(out, programWord(a), false);
  for (int a = kIdAddress; a <= kConfigAddress; ++a)
    appendWord(out, a == kConfigAddress ? (m_memory.config & mask()) : readWord(a), false);
  return out;
}

// Four bytes: status, 0xFF, and a count that is 0 for a blank part; otherwise the PC reports
// address b - count - 4 (the serial 12-bit parts count 258 higher).
VirtualBoard::Bytes VirtualBoard::blankCheckAnswer(int count) const {
  const int b = count + 2;
  int remaining = 0;
  for (int a = 0; a < codeWords(m_device); ++a) {
    if (a == calibrationAddress() || readWord(a) == mask()) continue;
    remaining = std::max(1, b - 4 - a);
    if (isOtherTwelveBit(m_device)) remaining += kOtherTwelveBitOffset;
    break;
  }
  uint8_t status = isParallelGroup(m_device) ? static_cast<uint8_t>(m_config.otpStatus) : 0xFF;
  return {status, 0xFF, static_cast<uint8_t>((remaining >> 8) & 0xFF),
          static_cast<uint8_t>(remaining & 0xFF)};
}

// Parallel parts answer the word as two nibble bytes, the others with 0x2000..0x2007.
VirtualBoard::Bytes VirtualBoard::configAnswer() {
  Bytes out;
  if (isParallelGroup(m_device)) {
    out.push_back(static_cast<uint8_t>((m_memory.config >> 4) & 0xFF));
    out.push_back(static_cast<uint8_t>(m_memory.config & 0x0F));
    return out;
  }
  for (int a = kIdAddress; a <= kConfigAddress; ++a) {
    uint16_t w = a == kConfigAddress ? (m_memory.config & mask())
                                     : readWord(twelveBit() ? idAddress(0) + (a - kIdAddress) : a);
    out.push_back(static_cast<uint8_t>(w >> 8));
    out.push_back(static_cast<uint8_t>(w & 0xFF));
  }
  return out;
}

VirtualBoard::Bytes VirtualBoard::eepromAnswer(int count) const {
  Bytes out;
  for (int i = 0; i < count; ++i) {
    out.push_back(0x00);
    out.push_back(m_memory.data[i]);
  }
  return out;
}

// Pairs that follow 'S': 14-bit parts get the announced words (times the block factor) and
// the four IDs; 12-bit parts get 260 less than announced, the IDs, and the serial ones a
// configuration slot before and three filler words after.
void VirtualBoard::beginProgramming(int announced) {
  if (twelveBit()) {
    m_pairsTotal = announced - kTwelveBitExtra + kIdWords;
    if (!isParallelGroup(m_device)) m_pairsTotal += 4;
  } else {
    m_pairsTotal = announced * deviceInfo(m_device)->blockFactor + kIdWords;
  }
  m_pairsDone = 0;
  m_pendingHigh = -1;
  if (m_pairsTotal > 0) m_phase = Phase::ProgramWords;
}

void VirtualBoard::storeProgramWord(int index, uint16_t value) {
  value &= mask();
  int address;
  if (twelveBit()) {
    if (!isParallelGroup(m_device) && index == 0) {
      m_memory.config &= value;  // the slot before address 0 is the configuration word
      return;
    }
    address = isParallelGroup(m_device) ? index : index - 1;
  } else {
    int words = m_pairsTotal - kIdWords;
    address = index < words ? index : kIdAddress + (index - words);
  }
  if (address < 0 || address >= kCodeImageWords || address == m_config.stuckWord) return;
  // EPROM and 12-bit flash cells only lose bits when programmed; 14-bit flash and EEPROM parts
  // write the whole word.
  if (twelveBit() || !isElectricallyErasable(m_device)) m_memory.code[address] = readWord(address) & value;
  else m_memory.code[address] = value;
}

VirtualBoard::Bytes VirtualBoard::programByte(uint8_t byte) {
  if (m_pendingHigh < 0) {
    m_pendingHigh = byte;
    return {byte};
  }
  int shift = isParallelGroup(m_device) ? 4 : 8;
  storeProgramWord(m_pairsDone, static_cast<uint16_t>((m_pendingHigh << shift) | byte));
  m_pendingHigh = -1;
  if (++m_pairsDone >= m_pairsTotal) m_phase = Phase::Command;
  return {byte};
}

VirtualBoard::Bytes VirtualBoard::eepromByte(uint8_t byte) {
  if (m_pendingHigh < 0) {
    m_pendingHigh = byte;
    return {byte};
  }
  if (m_pairsDone < kDataImageBytes) m_memory.data[m_pairsDone] = byte;
  m_pendingHigh = -1;
  if (++m_pairsDone >= m_pairsTotal) m_phase = Phase::Command;
  return {byte};
}

bool VirtualBoard::loadHex(const std::string& path) {
  MemoryImage image;
  image.config = 0xFFFF;
  if (!readObjFile(path, image)) return false;
  if (deviceInfo(image.device)) setDevice(image.device);
  const int calibration = calibrationAddress();
  const uint16_t keptCalibration = calibration >= 0 ? readWord(calibration) : 0;
  m_memory.code = image.code;
  m_memory.data = image.data;
  // The trailer keeps only part of the word; our own dumps carry all of it at 0x2007.
  m_memory.config = image.code[kConfigAddress] != kBlankWord ? image.code[kConfigAddress] : image.config;
  if (calibration >= 0 && readWord(calibration) == mask()) m_memory.code[calibration] = keptCalibration;
  for (int k = 0; k < kIdWords && k < static_cast<int>(image.id.size()); ++k) {
    int nibble = hexByte(image.id.substr(k, 1));
    if (nibble >= 0) m_memory.code[idAddress(k)] = static_cast<uint16_t>((0xFFF0 | nibble) & mask());
  }
  return true;
}

bool VirtualBoard::dumpHex(const std::string& path) const {
  MemoryImage image;
  image.device = m_device;
  for (int a = 0; a < kCodeImageWords; ++a) image.code[a] = readWord(a);
  image.data = m_memory.data;
  image.config = m_memory.config & mask();
  for (int k = 0; k < kIdWords; ++k) image.id += hexByteText(readWord(idAddress(k)) & 0x0F).substr(1);
  std::vector<std::string> lines = objLines(image);
  if (lines.size() < 2) return false;
  // Where the object form keeps the word in the trailer alone, a dump still carries it whole.
  const std::string configStart = ":02400E00";
  if (std::none_of(lines.begin(), lines.end(),
                   [&](const std::string& l) { return l.rfind(configStart, 0) == 0; })) {
    const uint16_t config = image.config;
    lines.insert(lines.end() - 2,
                 hexRecord(2, 2 * kConfigAddress,
                           {static_cast<uint8_t>(config & 0xFF), static_cast<uint8_t>(config >> 8)}));
  }
  return writeLines(path, lines);
}

}  // namespace ky
