/*
 * Talks to the programmer board over a ByteChannel, one command byte at a time. Each sendByte
 * drops stale input, writes the byte, reads a set number of reply bytes into m_reply, and on a
 * shortfall marks the link as not answering and counts an error. findProgrammer runs a sync, then
 * readFirmwareDate (mode, identify, device selection), then searchLoop; pollStep repeats the sync,
 * the firmware read and the voltage. Free functions decode the firmware date from the identify
 * reply and decide which devices that date supports. LinkEvents carry state, errors and questions
 * to the window as message line numbers.
 */
#include "programmer/link.h"

#include <algorithm>
#include <string>
#include <thread>

#include "common/devicetable.h"

namespace ky {

// The two tables share an index: index i is 2.00 V + 0.25 V × i, so index 12 sends 194 and means
// "5.00 V".
const std::array<uint8_t, kVoltageCount> kVoltageCodes = {76,  86,  96,  106, 116, 126, 136, 145, 155, 165,
                                                          174, 184, 194, 202, 211, 220, 230, 240, 250};
const std::array<const char*, kVoltageCount> kVoltageCaptions = {
    "2.00 V", "2.25 V", "2.50 V", "2.75 V", "3.00 V", "3.25 V", "3.50 V", "3.75 V", "4.00 V", "4.25 V",
    "4.50 V", "4.75V",  "5.00 V", "5.25 V", "5.50 V", "5.75 V", "6.00 V", "6.25 V", "6.50V"};

namespace {

// Pads to two digits, e.g. 4 gives "04"; three-digit values such as 103 stay as they are.
std::string twoDigits(int value) {
  std::string s = std::to_string(value);
  return s.size() < 2 ? "0" + s : s;
}

// Dates are YYYYMMDD strings, so a plain string comparison follows the calendar.
constexpr const char* kOldestFirmware = "19960101";
constexpr const char* kSelectParameterSince = "19980101";  // later firmware takes one more byte

}  // namespace

// Worked example: A = 0x44, B = 0x93: year 0x13 -> 13 -> "103", month 4 -> "04", day 1 + 10 ->
// "11"; "1030411" loses its first character and, starting below '9', gets "20": 20030411.
std::string decodeFirmwareDate(uint8_t a, uint8_t b) {
  int year = b & 0x1F;
  if (year > 10) year -= 6;
  int month = ((b >> 5) & 7) + (a & 1) * 8 + ((a & 2) ? 10 : 0);
  int day = ((a >> 2) & 0x0F) + (a >> 6) * 10;
  std::string date = twoDigits(year + 90) + twoDigits(month) + twoDigits(day);
  // year + 90 has two digits for years up to 9 and three from 10 on. The erase drops the leading
  // "1" of a three-digit year, and a first digit of '9' picks the 1900s, e.g. year 5 gives "95…"
  // and then "1995…".
  if (date.size() > 6) date.erase(0, 1);
  return (date[0] >= '9' ? "19" : "20") + date;
}

std::string voltageLabel(int index) {
  // The index is clamped first. Index 0 gives 200, shown as "Vcc=2.00V", and index 12 gives 500,
  // shown as "Vcc=5.00V"; the Vpp part never changes.
  std::string digits = std::to_string(std::clamp(index, 0, kVoltageCount - 1) * 25 + 200);
  return "Vpp=13.2V   Vcc=" + digits.substr(0, 1) + "." + digits.substr(1) + "V";
}

// "20030411" becomes "11.04.2003"; any other length gives an empty string.
std::string firmwareDateDisplay(const std::string& date) {
  if (date.size() != 8) return {};
  return date.substr(6, 2) + "." + date.substr(4, 2) + "." + date.substr(0, 4);
}

bool firmwareSupports(const std::string& date, int device) {
  // An empty or short date sorts before every threshold, so it supports only the devices that none
  // of the four rules excludes.
  if (date < "20030411" && device > 62) return false;
  if (date < "20030423" && (device == 60 || device == 61)) return false;
  if (date < "20030426" && device > 65) return false;
  if (date < "20050905" && device >= 81 && device <= 85) return false;
  return true;
}

FirmwareFit firmwareFit(const std::string& date, int device) {
  // The result is Unknown for a wrong length or an impossible month or day. It is TooOld when the
  // date is before kOldestFirmware or does not support the device.
  if (date.size() != 8) return FirmwareFit::Unknown;
  const int month = std::stoi(date.substr(4, 2)), day = std::stoi(date.substr(6, 2));
  if (month < 1 || month > 12 || day < 1 || day > 31) return FirmwareFit::Unknown;
  if (date < kOldestFirmware || !firmwareSupports(date, device)) return FirmwareFit::TooOld;
  return FirmwareFit::Good;
}

// pause goes through m_sleep, which holds a real sleep here.
ProgrammerLink::ProgrammerLink(ByteChannel& channel, LinkEvents events)
    : m_channel(channel),
      m_events(std::move(events)),
      m_sleep([](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }) {
  // A port left without a read time-out would wait for ever on a silent board.
  m_channel.setReadTimeout(kLinkReadTimeOut);
}

void ProgrammerLink::pause(std::chrono::milliseconds ms) { m_sleep(ms); }

void ProgrammerLink::dropQueued() {
  // Discards waiting input in chunks of at most kReplyBufferSize until the queue is empty or a
  // read fails. It stops after about kMaxDrainBytes, possibly overshooting by one chunk, so a
  // chattering board cannot hold it.
  for (int dropped = 0; dropped < kMaxDrainBytes;) {
    int n = std::min(m_channel.inQueue(), kReplyBufferSize);
    if (n <= 0) return;
    int got = m_channel.read(m_reply.data(), n);
    if (got <= 0) return;
    dropped += got;
  }
}

void ProgrammerLink::reportExchange(bool failed) {
  // Each failed exchange raises the count, and the window hears after every exchange, good or
  // failed.
  if (failed) ++m_errorCount;
  if (m_events.exchangeResult) m_events.exchangeResult(failed, m_errorCount);
}

void ProgrammerLink::clearErrorCount() {
  m_errorCount = 0;
  if (m_events.exchangeResult) m_events.exchangeResult(false, 0);
}

void ProgrammerLink::sendByte(uint8_t value, int replyCount) {
  // The reply count is clamped to 1..kReplyBufferSize. The read happens even when writing is not
  // allowed. sendByte never sets the link back to good; readFirmwareDate does that before its
  // exchanges. Example: identify wants 5 bytes, and if 3 come, bytes 3 and 4 are zeroed and the
  // error count rises.
  replyCount = std::clamp(replyCount, 1, kReplyBufferSize);
  dropQueued();
  if (writingAllowed()) m_channel.write(&value, 1);
  int got = std::max(0, m_channel.read(m_reply.data(), replyCount));
  bool failed = got < replyCount;
  if (failed) {
    // A byte that did not come must not pass for the answer of an earlier exchange.
    std::fill(m_reply.begin() + got, m_reply.begin() + replyCount, 0);
    m_linkState = kLinkNoAnswer;
  }
  reportExchange(failed);
}

int ProgrammerLink::receiveByte() {
  // The long or short byte time-out set here stays until endOperation restores kLinkReadTimeOut.
  m_channel.setReadTimeout(m_longRead ? kLongReadTimeOut : kByteTimeOut);
  if (m_channel.read(m_reply.data(), 1) < 1) {
    m_reply[0] = 0;
    m_linkState = kLinkNoAnswer;
  }
  return m_reply[0];
}

int ProgrammerLink::readBytes(uint8_t* out, int count) {
  m_channel.setReadTimeout(m_longRead ? kLongReadTimeOut : kByteTimeOut);
  int got = std::max(0, m_channel.read(out, count));
  if (got < count) m_linkState = kLinkNoAnswer;
  return got;
}

bool ProgrammerLink::synchronise() {
  for (int attempt = 0; attempt < kSyncAttempts; ++attempt) {
    sendByte(kSyncByte);
    if (answeredSync()) return true;
  }
  m_stop = true;
  if (m_events.error) m_events.error(47);
  return false;
}

bool ProgrammerLink::openPort() {
  // One close and reopen is tried before the port counts as failed.
  bool ok = m_channel.open();
  if (!ok) {
    m_channel.close();
    ok = m_channel.open();
  }
  if (m_events.portState) m_events.portState(ok);
  return ok;
}

bool ProgrammerLink::ask(const std::vector<int>& lines) {
  // Without a handler the answer is false, which the callers treat as giving up.
  return m_events.askYesAbort && m_events.askYesAbort(lines);
}

// After the identify: keep answering syncs until the board answers one, or the user gives up.
bool ProgrammerLink::searchLoop() {
  int drained = 0;
  while (!m_stop) {
    if (drained < kMaxDrainBytes && m_channel.inQueue() > 0) {
      uint8_t byte;
      drained += std::max(1, m_channel.read(&byte, 1));
      continue;
    }
    sendByte(kSyncByte);
    pause(kSearchAnswerPause);
    if (answeredSync()) return true;
    if (ask({47, 79})) {
      if (m_events.portDialog) m_events.portDialog();
      pause(kPortDialogPause);
      sendByte(kSyncByte);
      if (answeredSync()) return true;
    } else {
      m_stop = true;
      if (m_events.closeProgram) m_events.closeProgram();
    }
  }
  return false;
}

void ProgrammerLink::findProgrammer() {
  m_searching = true;
  if (m_events.searchState) m_events.searchState(true);
  if (m_device == kNoDevice) {
    if (m_events.closeProgram) m_events.closeProgram();
  } else {
    m_stop = false;
    synchronise();
    if (!m_stop) {
      readFirmwareDate();
      searchLoop();
    }
    if (m_stop && ask({40})) m_stop = false;
  }
  m_searching = false;
  if (m_events.searchState) m_events.searchState(false);
}

void ProgrammerLink::identify() {
  // Five bytes are asked for, and bytes 1 to 4 are stored. After a failed exchange the earlier
  // values and date stay.
  sendByte(kIdentifyByte, 5);
  if (m_linkState != kLinkGood) return;
  m_a = m_reply[1];
  m_b = m_reply[2];
  m_c = m_reply[3];
  m_boardMode = static_cast<char>(m_reply[4]);
  m_firmwareDate = decodeFirmwareDate(m_a, m_b);
}

void ProgrammerLink::applyBoardMode(char reported) {
  // Only 'P', 'S' and 's' replace the mode taken from the device table. An 's' marks the variant
  // board and is then stored as 'S'.
  if ((reported == 'P' || reported == 'S' || reported == 's') && reported != m_mode) m_mode = reported;
  m_variant = m_mode == 's';
  if (m_variant) m_mode = 'S';
}

void ProgrammerLink::showOnline(bool online) {
  m_online = online;
  if (m_events.onlineChanged) m_events.onlineChanged(online);
}

void ProgrammerLink::readFirmwareDate() {
  m_mode = programmingMode(m_device);
  m_linkState = kLinkGood;
  sendByte('M');
  sendByte(static_cast<uint8_t>(m_mode));
  if (m_linkState == kLinkGood) identify();
  if (m_linkState == kLinkGood && m_firmwareDate < kOldestFirmware && m_events.error) m_events.error(28);
  applyBoardMode(m_boardMode);
  if (m_events.modeShown) m_events.modeShown(m_mode);
  showOnline(m_linkState == kLinkGood);
  const DeviceInfo* d = deviceInfo(m_device);
  if (d && d->algorithm != (m_c & 0x0F)) sendDevice();
}

void ProgrammerLink::sendDevice() {
  // Sends 'D' and the algorithm. Only firmware dated after 19980101 also gets the select parameter
  // and then 'I' with the speed timing's delay and count; an empty date stops after the algorithm.
  const DeviceInfo* d = deviceInfo(m_device);
  if (!d) return;
  pause(kSelectPause);
  sendByte('D');
  sendByte(static_cast<uint8_t>(d->algorithm));
  pause(kSelectPause);
  if (!(m_firmwareDate > kSelectParameterSince)) return;
  sendByte(static_cast<uint8_t>(d->selectParameter));
  pause(kSelectPause);
  sendByte('I');
  sendByte(static_cast<uint8_t>(m_timing.delay));
  sendByte(static_cast<uint8_t>(m_timing.count));
}

void ProgrammerLink::setVoltageIndex(int index) { m_voltageIndex = std::clamp(index, 0, kVoltageCount - 1); }

void ProgrammerLink::setSpeedMode(int mode) {
  // The mode is clamped to 0..2 and indexes kSpeedTimings. The board gets the new timing on the
  // next sendDevice.
  m_speedMode = std::clamp(mode, 0, 2);
  m_timing = kSpeedTimings[m_speedMode];
}

void ProgrammerLink::sendVoltage() {
  sendByte('V');
  sendByte(kVoltageCodes[m_voltageIndex]);
}

bool ProgrammerLink::pollStep() {
  // A pending abort is carried out before the sync. After kSyncAttempts failed syncs the link
  // shows offline and returns false; otherwise the firmware is read again and the voltage is sent.
  if (m_abortRequest) {
    abortOperation();
    m_abortRequest = false;
  }
  // Bounded: an unplugged board must not hold the program in this loop.
  bool synced = false;
  for (int attempt = 0; attempt < kSyncAttempts && !synced; ++attempt) {
    sendByte(kSyncByte);
    synced = answeredSync();
  }
  if (!synced) {
    m_linkState = kLinkNoAnswer;
    showOnline(false);
    return false;
  }
  pause(kSelectPause);
  readFirmwareDate();
  pause(kPollPause);
  sendVoltage();
  pause(kPollPause);
  return true;
}

// The board leaves a running data phase when it sees bytes at a quarter of its rate.
void ProgrammerLink::abortOperation() {
  // Reopens the line at 2400 baud, sends ten zero bytes, waits kAbortLineTime, and then reopens at
  // 9600.
  static const uint8_t kZeros[10] = {};
  m_channel.close();
  m_channel.setLineSpeed(2400);
  m_channel.open();
  m_channel.write(kZeros, sizeof kZeros);
  // A real pause even where tests shorten pause: the board must see the bytes while the line
  // still runs at 2400 baud, or it takes them for commands.
  std::this_thread::sleep_for(kAbortLineTime);
  m_channel.close();
  m_channel.setLineSpeed(9600);
  m_channel.open();
}

void ProgrammerLink::endOperation() {
  // The long-read flag and the normal time-out are always restored. The abort and the drain follow
  // only when the last exchange got no answer.
  m_longRead = false;
  m_channel.setReadTimeout(kLinkReadTimeOut);
  if (m_linkState != kLinkNoAnswer) return;
  abortOperation();
  dropQueued();
}

bool ProgrammerLink::acceptDevice(int device) {
  bool ok = firmwareSupports(m_firmwareDate, device);
  if (!ok && m_events.warning) m_events.warning(66);
  return ok;
}

}  // namespace ky
