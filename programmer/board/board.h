// The firmware side of the programmer protocol, as a class fed one received byte at a time; it
// returns what the board sends back. It holds a simulated device: program memory, IDs,
// configuration word, data EEPROM and, for the parts that have one, the calibration word.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/memimage.h"

namespace ky {

struct BoardConfig {
  uint8_t dateA = 0x49, dateB = 0x38;  // firmware of 12 September 2008
  char modeOverride = 0;               // 'P', 'S' or 's' to answer that mode whatever was set
  int device = 34;                     // the part in the socket until 'D' names another
  int otpStatus = 0xFF;                // first blank-check byte of the parallel parts
  int calibrationWord = -1;            // -1: the part's usual factory value
  int stuckWord = -1;                  // a program word address whose cell takes no write
};

// Date bytes for "YYYYMMDD" (years 1990..2015); false when the date cannot be expressed.
bool encodeFirmwareDate(const std::string& date, uint8_t& a, uint8_t& b);

class VirtualBoard {
 public:
  explicit VirtualBoard(BoardConfig config = {});

  // One byte as it arrived on the line at `baud`; returns the bytes the board answers.
  std::vector<uint8_t> receive(uint8_t byte, int baud = 9600);
  // Bytes at 2400 baud are the PC's abort: the board drops what it was doing (the transport
  // then also drops what it had not sent yet).
  bool takeAbort();

  // The part in the socket.
  int device() const { return m_device; }
  void setDevice(int device);
  uint16_t word(int address) const { return readWord(address); }
  void setWord(int address, uint16_t value) { m_memory.code[address] = value; }
  uint16_t config() const { return m_memory.config; }
  void setConfig(uint16_t value) { m_memory.config = value; }
  uint8_t eeprom(int address) const { return m_memory.data[address]; }
  void setEeprom(int address, uint8_t value) { m_memory.data[address] = value; }
  // ID location k (0..3): at 0x2000 on 14-bit parts, right after program memory on 12-bit ones.
  int idAddress(int k) const;
  int calibrationAddress() const;  // -1 when the part has no calibration word
  void erase();

  // HEX files in the programmer's own object format (trailer with device, configuration, ID).
  bool loadHex(const std::string& path);
  bool dumpHex(const std::string& path) const;

  // What the PC has set, for tests and the log.
  char mode() const { return m_mode; }
  int algorithm() const { return m_algorithm; }
  int selectParameter() const { return m_select; }
  std::pair<int, int> timing() const { return m_timing; }
  int voltageCode() const { return m_voltage; }
  char lastErase() const { return m_lastErase; }
  int commandsSeen() const { return m_commands; }
  // Every command with its parameters, oldest first (sync and identify included).
  const std::vector<std::vector<uint8_t>>& commandLog() const { return m_log; }

 private:
  enum class Phase { Command, Parameters, ProgramWords, ProgramEeprom };
  using Bytes = std::vector<uint8_t>;

  int parameterCount(uint8_t command) const;
  Bytes startCommand(uint8_t command);
  Bytes finishCommand();
  Bytes programByte(uint8_t byte);
  Bytes eepromByte(uint8_t byte);

  Bytes identifyAnswer() const;
  void selectDevice();
  void matchBlankCheckCount(int count);
  Bytes readAnswer(int words) const;
  Bytes blankCheckAnswer(int count) const;
  Bytes configAnswer();
  Bytes eepromAnswer(int count) const;
  void beginProgramming(int announced);
  void storeProgramWord(int index, uint16_t value);
  void appendWord(Bytes& out, uint16_t word, bool configWord) const;
  uint16_t readWord(int address) const;
  bool isProtected() const;
  bool twelveBit() const;
  uint16_t mask() const { return twelveBit() ? 0x0FFF : 0x3FFF; }
  void placeCalibrationWord();

  BoardConfig m_config;
  MemoryImage m_memory;
  int m_device = 34;
  char m_mode = 'S';
  int m_algorithm = 0, m_select = 0;
  std::pair<int, int> m_timing{0, 0};
  int m_voltage = 0;
  char m_lastErase = 0;
  int m_commands = 0;
  bool m_aborted = false;
  std::vector<std::vector<uint8_t>> m_log;

  Phase m_phase = Phase::Command;
  uint8_t m_command = 0;
  std::vector<uint8_t> m_parameters;
  int m_wanted = 0;
  // Program and EEPROM writes: bytes collected into pairs, pairs counted against the total.
  int m_pairsTotal = 0, m_pairsDone = 0;
  int m_pendingHigh = -1;
};

}  // namespace ky
