// The PC side of the programmer link: the byte exchange with its echo and time-out rules, the
// search for the board, identification and firmware date, device selection, supply voltage,
// the poll step and the abort sequence. Every wait on the board is bounded.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "programmer/serial/channel.h"

namespace ky {

using namespace std::chrono_literals;

// Link states; 0 and 1 come from the exchange, the others from the operations.
constexpr int kLinkGood = 0;
constexpr int kLinkNoAnswer = 1;
constexpr int kLinkCodeDiffers = 2;
constexpr int kLinkNotBlank = 4;
constexpr int kLinkConfigDiffers = 7;
constexpr int kLinkDataDiffers = 10;

constexpr uint8_t kSyncByte = 0x0A;
constexpr uint8_t kSyncAnswer = 0xF5;
constexpr uint8_t kIdentifyByte = 0x40;
constexpr int kReplyBufferSize = 45;
constexpr int kSyncAttempts = 5;
// More than the longest answer (a full program-memory read); a board that sends without end is
// not drained for ever.
constexpr int kMaxDrainBytes = 20000;

constexpr auto kLinkReadTimeOut = 5000ms;  // set with the port, until the first read of receiveByte
constexpr auto kByteTimeOut = 1250ms;      // receiveByte
constexpr auto kLongReadTimeOut = 8000ms;  // receiveByte with the long-read flag
constexpr auto kPollInterval = 1500ms;
constexpr auto kSelectPause = 2ms;
constexpr auto kSearchAnswerPause = 250ms;
constexpr auto kPortDialogPause = 500ms;
constexpr auto kPollPause = 10ms;
constexpr auto kAbortLineTime = 100ms;  // ten bytes at 2400 baud (42 ms) leave before the close

// Shown by the "software date" menu item.
constexpr const char* kSoftwareDate = "12.09.2008";
constexpr const char* kSoftwareVersion = "4.97";

constexpr int kVoltageCount = 19;
constexpr int kDefaultVoltageIndex = 12;  // 5.00 V
extern const std::array<uint8_t, kVoltageCount> kVoltageCodes;
extern const std::array<const char*, kVoltageCount> kVoltageCaptions;

struct SpeedTiming {
  int delay, count;
};
constexpr SpeedTiming kSpeedTimings[] = {{15, 10}, {25, 15}, {6, 6}};  // Default, Slow, Fast
constexpr SpeedTiming kSettingsTiming = {13, 8};                       // before any choice

// "YYYYMMDD" from the two date bytes of the identify answer: BCD digits packed into A and B.
std::string decodeFirmwareDate(uint8_t a, uint8_t b);
// "Vpp=13.2V   Vcc=5.00V" for voltage index 12.
std::string voltageLabel(int index);
// "DD.MM.YYYY" for "YYYYMMDD".
std::string firmwareDateDisplay(const std::string& date);
// Whether firmware of this date programs the device (dates compare as strings).
bool firmwareSupports(const std::string& date, int device);
// Whether firmware may program the device at all: its date bytes name no date (a board we do not
// know), or it predates what we speak or what the device needs.
enum class FirmwareFit { Good, Unknown, TooOld };
FirmwareFit firmwareFit(const std::string& date, int device);

// What the link shows or asks; the front-end fills these. Message numbers are lines of the
// programmer's message file. Unset callbacks do nothing (questions answer "Abort").
struct LinkEvents {
  std::function<void(int line)> error;
  std::function<void(int line)> warning;
  // Yes/Abort question made of message lines joined by a line break; true for Yes.
  std::function<bool(const std::vector<int>& lines)> askYesAbort;
  std::function<void(bool failed, int errorCount)> exchangeResult;  // the error-count label
  std::function<void(char mode)> modeShown;
  std::function<void(bool online)> onlineChanged;
  std::function<void(bool ok)> portState;
  std::function<void(bool searching)> searchState;
  std::function<void()> portDialog;  // lets the user choose another port
  std::function<void()> closeProgram;
};

class ProgrammerLink {
 public:
  using Sleeper = std::function<void(std::chrono::milliseconds)>;

  explicit ProgrammerLink(ByteChannel& channel, LinkEvents events = {});

  // Primitives
  void pause(std::chrono::milliseconds ms);
  void sendByte(uint8_t value, int replyCount = 1);
  int receiveByte();
  // Reads up to `count` bytes within the read time-out; a short read sets link state 1.
  int readBytes(uint8_t* out, int count);
  int queued() const { return m_channel.inQueue(); }
  void dropQueued();

  // Procedures
  bool synchronise();
  bool openPort();
  void findProgrammer();
  void readFirmwareDate();
  void sendDevice();
  void sendVoltage();
  // Poll steps 2 and 3 up to the voltage; false when the board did not answer the sync.
  bool pollStep();
  void abortOperation();
  bool acceptDevice(int device);
  // The end of every operation: the link's own read time-out again, long-read off; and after a
  // missing answer the abort sequence, so that a board left inside a data phase takes the next
  // bytes as commands again.
  void endOperation();

  // State
  int linkState() const { return m_linkState; }
  void setLinkState(int state) { m_linkState = state; }
  int errorCount() const { return m_errorCount; }
  void clearErrorCount();
  const std::array<uint8_t, kReplyBufferSize>& reply() const { return m_reply; }
  const std::string& firmwareDate() const { return m_firmwareDate; }
  uint8_t dateA() const { return m_a; }
  uint8_t dateB() const { return m_b; }
  uint8_t algorithmByte() const { return m_c; }
  char boardMode() const { return m_boardMode; }
  char mode() const { return m_mode; }
  bool boardVariant() const { return m_variant; }
  bool online() const { return m_online; }

  int device() const { return m_device; }
  void setDevice(int device) { m_device = device; }
  int voltageIndex() const { return m_voltageIndex; }
  void setVoltageIndex(int index);
  int speedMode() const { return m_speedMode; }
  void setSpeedMode(int mode);
  void setTiming(int delay, int count) { m_timing = {delay, count}; }
  SpeedTiming timing() const { return m_timing; }

  bool stopFlag() const { return m_stop; }
  void setStopFlag(bool on) { m_stop = on; }
  bool abortRequest() const { return m_abortRequest; }
  void setAbortRequest(bool on) { m_abortRequest = on; }
  bool longRead() const { return m_longRead; }
  void setLongRead(bool on) { m_longRead = on; }
  bool searching() const { return m_searching; }

  // Tests replace the real sleep to count the pauses.
  void setSleeper(Sleeper sleeper) { m_sleep = std::move(sleeper); }

 private:
  bool writingAllowed() const { return !m_stop && !m_abortRequest; }
  void reportExchange(bool failed);
  void identify();
  void applyBoardMode(char reported);
  bool answeredSync() const { return m_reply[0] == kSyncAnswer; }
  bool searchLoop();
  bool ask(const std::vector<int>& lines);
  void showOnline(bool online);

  ByteChannel& m_channel;
  LinkEvents m_events;
  Sleeper m_sleep;

  int m_linkState = kLinkGood;
  int m_errorCount = 0;
  std::array<uint8_t, kReplyBufferSize> m_reply{};
  uint8_t m_a = 0, m_b = 0, m_c = 0;
  char m_boardMode = 0;
  std::string m_firmwareDate;
  char m_mode = 'S';
  bool m_variant = false;
  bool m_online = false;
  int m_device = -1;
  int m_voltageIndex = kDefaultVoltageIndex;
  int m_speedMode = 0;
  SpeedTiming m_timing = kSettingsTiming;
  bool m_stop = false, m_abortRequest = false, m_longRead = false, m_searching = false;
};

}  // namespace ky
