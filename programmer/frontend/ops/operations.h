// What the programmer does to a device: read, verify, blank check, erase (keeping the factory
// oscillator calibration word), program code and IDs, program the configuration word, and
// read, program and verify the data EEPROM. Every message is a line of the message file; the
// window (or the remote runner) shows them through OperationUi.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "common/memimage.h"
#include "common/messages.h"
#include "programmer/frontend/ops/configword.h"
#include "programmer/link.h"

namespace ky {

enum class Severity { Information, Warning, Error };

// The window side of an operation. Every default is what a run without a window needs.
class OperationUi {
 public:
  virtual ~OperationUi() = default;
  virtual bool askYesNo(const std::string& /*text*/) { return true; }
  virtual void report(Severity /*severity*/, const std::string& /*text*/) {}
  // Poll off, menus and configuration disabled, wait and progress panels shown; and back.
  virtual void frame(bool /*on*/) {}
  virtual void status(const std::string& /*text*/) {}
  // A line the user must be able to read afterwards (the calibration word before an erase).
  virtual void notice(const std::string& /*text*/) {}
  virtual void progress(int /*percent*/, const std::string& /*address*/) {}
  // Lets the window handle its events (the "Abbruch" button) during long runs.
  virtual void processEvents() {}
  virtual void imageChanged() {}  // grid and configuration shown again
  virtual void showDataView(bool /*data*/) {}
  // The panel that asks for a new calibration value; nullopt when none can be asked for.
  virtual std::optional<uint16_t> askCalibration(uint16_t /*shown*/) { return std::nullopt; }
};

class Operations {
 public:
  Operations(ProgrammerLink& link, MemoryImage& image, const MessageTable& messages, OperationUi& ui);

  // The device in the socket and the form's hidden configuration modes.
  int device() const { return m_link.device(); }
  ConfigModes& configModes() { return m_modes; }
  bool remote() const { return m_remote; }
  void setRemote(bool on) { m_remote = on; }
  // The longest an operation may take on this device: a base and a share per program word, well
  // above what a board at 9600 baud needs, so that one answering every byte late ends.
  static std::chrono::seconds operationLimit(int device);
  // Pauses before program-memory operations, so that the window can settle; tests shorten it.
  void setSettlePause(std::chrono::milliseconds pause) { m_settle = pause; }
  // Programming keeps the part's calibration word, read before anything is written, unless the
  // user asked for the image's own.
  void setCalibrationFromFile(bool on) { m_calibrationFromFile = on; }
  bool calibrationFromFile() const { return m_calibrationFromFile; }

  // Building blocks.
  int trim(int count) const;
  bool readProgramMemory();
  bool Verify();
  bool checkBlank(bool silent);
  void checkCalibration();
  bool eraseChip(bool silent);
  bool writeProgramMemory();
  bool writeConfigWord();
  bool readDataMemory();
  bool writeDataMemory();

  // Menu actions; each returns true when its result is good.
  bool readProgram(bool ask = true);   // "&Lesen" -> "&Programm"
  bool verifyProgram();                // "&Vergleichen"
  bool blankCheck();                   // "Leert&est"
  bool erase();                        // "PIC &löschen"
  bool programCode(bool combined);     // "C&ode"
  bool programData(bool combined);     // "D&aten"
  bool codeAndData();                  // "Code&+Daten"
  bool configurationOnly();            // "&Konfigurationswort"
  bool eraseAndCode(bool ask = true);  // Ctrl+P and the "Erase + Prog" label
  bool eraseAndCodeAndData();
  bool readData();  // "&EEDaten"

  // Remote "SERIAL n": the EEPROM bytes from n count up as a little-endian number.
  void incrementSerial(int address);

  int linkState() const { return m_link.linkState(); }
  uint16_t calibrationValue() const { return m_calibration; }
  uint16_t readBackConfig() const { return m_readBackConfig; }
  int programmedWords() const { return m_lastCount; }
  bool dataView() const { return m_dataView; }
  void setDataView(bool data) { m_dataView = data; }
  std::string text(int line) const { return m_messages.text(line); }

 private:
  bool stopped() const { return m_link.stopFlag() || m_link.abortRequest(); }
  // True once the operation ran past its deadline; the link then counts as silent.
  bool overdue();
  bool good() const { return m_link.linkState() == kLinkGood; }
  bool silenced() const { return m_link.linkState() == kLinkNoAnswer; }
  void send(uint8_t byte);
  void beginFrame(bool settle = true);
  void endFrame();
  void showStatus(int line);
  void showProgress(int done, int total, int address);
  bool ask(int line) { return m_ui.askYesNo(text(line)); }
  void reportLine(Severity severity, int line, const std::string& suffix = {});
  void reportFailure(int address);
  void reportProgrammingFailure();
  uint16_t calibrationMask() const;

  int readCountFor() const;
  bool receiveProgramMemory(int n, int& got);
  void decodeRead(int n, int got);
  int verifyEnd() const;
  int compareWords(int start, int end, int& counter);

  bool twelveBitBufferBlank() const;
  void blankCheckCommand(int& m, uint8_t& h);
  bool readByteTries(uint8_t& byte, int tries);
  std::optional<uint16_t> expectedTailWord(int address) const;
  bool keepCalibration(int size, int& count);
  void sendCount(int& count);
  void sendPair(uint8_t first, uint8_t second);
  void sendWords(int last);
  void sendTail();
  bool fuseTwelveBit(uint16_t word);
  bool fuseMidrange(uint16_t word);
  bool fuseWithRetries(bool pauses);
  bool waitQueued(int count, std::chrono::milliseconds limit);

  ProgrammerLink& m_link;
  MemoryImage& m_image;
  const MessageTable& m_messages;
  OperationUi& m_ui;
  ConfigModes m_modes;
  bool m_remote = false;
  bool m_calibrationFromFile = false;
  std::chrono::milliseconds m_settle{250};
  std::chrono::steady_clock::time_point m_deadline{};
  std::chrono::seconds m_limit{0};
  bool m_overdue = false;

  bool m_verifyAfterProgram = false;
  bool m_compareRead = false;
  bool m_calibrationRestore = false;
  bool m_calibrationEntered = false;
  bool m_dataView = false;
  int m_frameDepth = 0;
  uint16_t m_calibration = 0x3FFF;
  uint16_t m_readBackConfig = 0;
  int m_lastCount = 0;
  int m_decodedWords = 0;
  // The first word a verify found different: address, the image's word, the part's word.
  struct Mismatch {
    int address;
    unsigned expected, got;
  };
  std::optional<Mismatch> m_mismatch;
};

}  // namespace ky
