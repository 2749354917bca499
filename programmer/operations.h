// The programming operations without any window: read, verify, blank check, erase with the
// calibration word kept, program code and IDs, program the configuration word, and read and
// program the data EEPROM. What the user sees and answers goes through OperationEvents.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "programmer/configword.h"
#include "programmer/link.h"
#include "programmer/memimage.h"

namespace ky {

constexpr auto kOperationStartPause = 250ms;  // lets the poll's last exchange finish
constexpr auto kEraseTime = 300ms;
constexpr auto kParallelWordPause = 3ms;
constexpr auto kAfterProgramPause = 100ms;
constexpr int kConfigAttempts = 5;            // and one more when the fifth failed

// A piece of a message: a message-file line, or a literal text when `line` is 0. A message is
// a list of them in order, e.g. {5, "\n\rO.T.P.\n\r", 54}.
struct MessagePart {
  int line = 0;
  std::string text;
  MessagePart(int messageLine) : line(messageLine) {}
  MessagePart(std::string literal) : text(std::move(literal)) {}
  MessagePart(const char* literal) : text(literal) {}
  bool operator==(const MessagePart&) const = default;
};
enum class MessageKind { Information, Error };

struct OperationEvents {
  std::function<void(MessageKind, const std::vector<MessagePart>&)> message;
  std::function<bool(const std::vector<MessagePart>&)> askYesNo;
  std::function<bool(int line)> askYesAbort;
  std::function<void(int line)> status;                    // the big status label
  std::function<void(int percent, int address)> progress;  // gauge and address label
  std::function<void(bool on)> frame;                      // wait panel, menus disabled
  std::function<void(bool on)> poll;                       // the link poll timer
  std::function<void()> processEvents;
  std::function<void()> imageChanged;                      // grid and configuration boxes
  std::function<void(bool data)> view;                     // grid shows data (true) or code
  // The oscillator choice decides whether a calibration word is kept (internal oscillators).
  std::function<bool()> internalOscillator;
  // The calibration panel: shows the word, returns the value typed (nullopt: keep it).
  std::function<std::optional<uint16_t>(uint16_t shown)> askCalibration;
};

class Operations {
 public:
  Operations(ProgrammerLink& link, MemoryImage& image, OperationEvents events = {});

  // Menu actions; each asks what its menu item asks unless remote or combined.
  void readProgram();                      // "&Lesen" -> "&Programm"
  void verify();                           // "&Vergleichen"
  void blankCheck(bool silent = false);    // "Leert&est"
  void erase(bool silent = false);         // "PIC &löschen"
  void programCode(bool combined = false); // "C&ode"
  void programData(bool combined = false); // "D&aten"
  void programCodeAndData();               // "Code&+Daten"
  void programConfiguration();             // "&Konfigurationswort"
  void eraseAndProgramCode(bool ask = true);
  void eraseAndProgramCodeAndData();
  void readData();                         // "&Lesen" -> "&EEDaten"

  // The steps under them.
  void Lesen();
  void Verify();
  void BlankCheck(bool silent);
  void check_osc();
  void Bulk_erase(bool silent);
  void Schreiben();
  void Data_read();
  void Prog_data();

  // Trailing blank words of the code image below index c are not worth sending or comparing:
  // the count is cut to the last used word, in whole 256-word steps (14-bit parts only).
  int trim(int c) const;

  bool remote() const { return m_remote; }
  void setRemote(bool on) { m_remote = on; }
  ConfigModes& configModes() { return m_modes; }
  uint16_t calibrationValue() const { return m_calibrationValue; }
  uint16_t readBackConfig() const { return m_readBackConfig; }
  bool verifyAfterProgram() const { return m_verifyAfterProgram; }

 private:
  int device() const { return m_link.device(); }
  bool stopped() const { return m_link.stopFlag() || m_link.abortRequest(); }
  void beginFrame(int statusLine);
  void endFrame();
  void show(MessageKind kind, std::vector<MessagePart> parts);
  bool askYesNo(std::vector<MessagePart> parts);
  void progress(long done, long total, int address);
  void sendCount(int n);
  bool readInto(uint8_t* buffer, int count, int attempts, int progressTotal);
  void decodeRead(int n, int bytesRead);
  bool programmingFails();
  void programConfigurationWithRetries(bool pauses);
  void keepCalibrationWord(int& count, int size);
  void sendProgramCount(int& count);
  bool dataReadWait(int bytes);
  unsigned expectedAfterCode(int j) const;

  ProgrammerLink& m_link;
  MemoryImage& m_image;
  OperationEvents m_events;
  ConfigModes m_modes;
  bool m_remote = false;
  bool m_verifyAfterProgram = false, m_compareRead = false;
  bool m_calibrationRestore = false, m_calibrationEntered = false;
  uint16_t m_calibrationMask = 0x3FFF, m_calibrationValue = 0x3FFF;
  uint16_t m_readBackConfig = 0;
  int m_counter = 0;
  int m_decodedWords = 0;
};

}  // namespace ky
