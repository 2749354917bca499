#include "programmer/frontend/ops/operations.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "programmer/devicetable.h"
#include "programmer/frontend/ops/faults.h"
#include "programmer/objfile.h"

namespace ky {
namespace {

using namespace std::chrono_literals;

constexpr auto kEraseWait = 300ms;
constexpr auto kAfterProgramWait = 100ms;
constexpr auto kFuseRetryWait = 100ms;
constexpr auto kParallelWordWait = 3ms;
constexpr int kFuseAttempts = 6;          // five, and once more when the fifth failed
constexpr int kTwelveBitCountExtra = 261; // program count minus this is the last word index
constexpr int kMaxStatusShifts = 16;      // blank-check answers that start with 'S'

uint8_t high(unsigned w) { return static_cast<uint8_t>((w >> 8) & 0xFF); }
uint8_t low(unsigned w) { return static_cast<uint8_t>(w & 0xFF); }

int idNibble(const std::string& id, int k) {
  std::string padded = id;
  padded.resize(4, '0');
  int v = hexByte(padded.substr(k, 1));
  return v < 0 ? 0 : v;
}

}  // namespace

Operations::Operations(ProgrammerLink& link, MemoryImage& image, const MessageTable& messages,
                       OperationUi& ui)
    : m_link(link), m_image(image), m_messages(messages), m_ui(ui) {}

// ---- frame, messages, progress ----

std::chrono::seconds Operations::operationLimit(int device) {
  return std::chrono::seconds(10 + fileWords(device) / 40);
}

bool Operations::overdue() {
  if (!m_overdue && m_frameDepth > 0 && std::chrono::steady_clock::now() > m_deadline) {
    m_overdue = true;
    m_link.setLinkState(kLinkNoAnswer);
  }
  return m_overdue;
}

void Operations::beginFrame(bool settle) {
  if (m_frameDepth++ > 0) return;
  m_limit = operationLimit(device());
  m_deadline = std::chrono::steady_clock::now() + m_limit;
  m_overdue = false;
  m_ui.frame(true);
  if (settle) m_link.Wait(m_settle);
}

void Operations::endFrame() {
  if (m_frameDepth > 0 && --m_frameDepth == 0) {
    if (m_overdue) reportLine(Severity::Error, kMsgOverdue, std::to_string(m_limit.count()) + " s");
    m_link.endOperation();
    m_ui.frame(false);
  }
}

void Operations::showStatus(int line) { m_ui.status(text(line)); }

void Operations::showProgress(int done, int total, int address) {
  int percent = total > 0 ? static_cast<int>(std::lround(done * 100.0 / total)) : 0;
  m_ui.progress(percent, hexWordText(static_cast<unsigned>(address)));
  m_ui.processEvents();
}

void Operations::reportLine(Severity severity, int line, const std::string& suffix) {
  m_ui.report(severity, text(line) + suffix);
}

// Lines 2 and 4 name the first failing word, or "CFG." for the configuration word.
void Operations::reportFailure(int address) {
  int state = m_link.linkState();
  std::string suffix;
  if (state == kLinkCodeDiffers || state == kLinkNotBlank)
    suffix = address < 0 ? "CFG." : hexWordText(static_cast<unsigned>(address));
  reportLine(Severity::Error, state, suffix);
}

uint16_t Operations::calibrationMask() const {
  return deviceIn(device(), {{73, 76}, {81, 82}}) ? 0x0FFF : 0x3FFF;
}

// Trailing blank words are neither programmed nor compared; counts move in 256-word steps.
// Worked example: last used word 299 -> 300 rounded up to 512 -> 511.
int Operations::trim(int count) const {
  if (isTwelveBit(device())) return count;
  int i = std::min(count, kCodeImageWords - 1);
  while (i >= 0 && (m_image.code[i] & 0x3FFF) == 0x3FFF) --i;
  int rounded = (i + 1 + 255) / 256 * 256;
  return std::max(rounded - 1, 255);
}

// ---- reading ----

bool Operations::readByteTries(uint8_t& byte, int tries) {
  if (overdue()) return false;
  const int before = m_link.linkState();
  for (int t = 0; t < tries; ++t) {
    if (m_link.readBytes(&byte, 1) == 1) {
      m_link.setLinkState(before);
      return true;
    }
  }
  return false;
}

int Operations::readCountFor() const {
  const int d = device();
  int n = readCount(d);
  if (!m_link.longRead() && (m_verifyAfterProgram || m_compareRead)) n = trim(n - 2) + 2;
  if (isTwelveBit(d)) n += 6;
  return n;
}

bool Operations::receiveProgramMemory(int n, int& got) {
  auto& buffer = m_image.readBuffer;
  const int words = 2 * n;
  const int total = words + (isTwelveBit(device()) ? 0 : 16);
  got = 0;
  for (; got < total && got < kReadBufferBytes; ++got) {
    if (stopped()) return false;
    if (!readByteTries(buffer[got], got < words ? 2 : 3)) return false;
    if (got % 32 == 0) showProgress(got, total, got / 2);
  }
  return true;
}

void Operations::decodeRead(int n, int got) {
  const int d = device();
  const auto& b = m_image.readBuffer;
  auto& target = m_compareRead ? m_image.compare : m_image.code;
  const int shift = isParallelGroup(d) ? 4 : 8;
  const bool twelve = isTwelveBit(d);
  const int base = twelve ? 2 : 0;
  const int words = std::min(twelve ? n - 5 : n, kCodeImageWords);
  for (int j = 0; j < words; ++j)
    target[j] = static_cast<uint16_t>((b[base + 2 * j] << shift) + b[base + 2 * j + 1]);
  m_decodedWords = words;

  uint16_t config;
  if (twelve) config = static_cast<uint16_t>(isParallelGroup(d) ? b[0] * 16 + b[1] : b[0] * 256 + b[1]);
  else config = static_cast<uint16_t>(b[2 * n + 14] * 256 + b[2 * n + 15]);
  if (m_compareRead) {
    m_readBackConfig = config;
    return;
  }
  m_image.config = config;
  // The low nibbles of the four ID words, from the first ID byte on.
  const int p = twelve ? got - 7 - (isOtherTwelveBit(d) ? 4 : 0) : 2 * n + 1;
  auto nibble = [&](int k) { return b[p + k] & 0x0F; };
  m_image.id = hexByteText(nibble(0) * 16 + nibble(2)) + hexByteText(nibble(4) * 16 + nibble(6));
  m_ui.imageChanged();
}

bool Operations::Lesen() {
  if (!m_link.longRead()) {
    if (m_compareRead) {
      Clear(m_image, kComparePart);
    } else {
      Clear(m_image, kCodePart);
      m_ui.imageChanged();
    }
  }
  const int n = readCountFor();
  m_image.readBuffer.fill(0xFF);
  send('L');
  send(static_cast<uint8_t>(n / 256 + 1));
  send(low(n));
  int got = 0;
  bool ok = good() && receiveProgramMemory(n, got);
  if (!m_verifyAfterProgram && !m_compareRead) {
    m_image.device = device();
    m_image.codeStored.reset();  // what the part gave is the part's own size
    m_image.dataStored.reset();
  }
  if (ok && (!m_link.longRead() || m_compareRead)) decodeRead(n, got);
  return ok;
}

// ---- verify ----

int Operations::verifyEnd() const {
  const int d = device();
  const int c = codeWords(d);
  int e = trim(c - 1) + 1;
  if (e > c) e = trim(c - 1);
  if (deviceIn(d, {{20, 21}, {35, 37}, {51, 54}, {73, 76}, {81, 82}})) --e;  // calibration word on top
  return e;
}

// Returns the first differing word address, or -1; `counter` counts the words compared.
int Operations::compareWords(int start, int end, int& counter) {
  const int d = device();
  const unsigned mask = wordMask(d);
  const bool scrambled = !m_verifyAfterProgram && readProtected(d, m_readBackConfig);
  const int calibrationAddress = deviceIn(d, {{60, 61}, {68, 69}}) ? codeWords(d) - 1 : -1;
  for (int j = start; j < end && j < kCodeImageWords; ++j) {
    ++counter;
    uint16_t expected = m_image.code[j];
    if (scrambled) expected = scrambledWord(expected, isTwelveBit(d));
    uint16_t got = m_image.compare[j];
    // A calibration word the part lost reads blank; what counts is the value written back.
    if (j == calibrationAddress && (got & mask) == mask) got = m_calibration;
    if ((expected & mask) != (got & mask)) return j;
  }
  return -1;
}

// Past the program words lie the ID locations (right after them on 12-bit parts, at 0x2000 on
// 14-bit ones), which the code image does not hold, and locations no program writes; the
// calibration word on top is the part's own.
std::optional<uint16_t> Operations::expectedTailWord(int address) const {
  const int d = device();
  const int words = codeWords(d);
  if (address < words) {
    if (hasCalibrationWord(d) && address == words - 1) return m_image.compare[address];
    return m_image.code[address];
  }
  const int idStart = isTwelveBit(d) ? words : kIdAddress;
  if (address >= idStart && address < idStart + 4 && address < m_decodedWords)
    return static_cast<uint16_t>(idNibble(m_image.id, address - idStart));
  return std::nullopt;
}

bool Operations::Verify() {
  const int d = device();
  m_mismatch.reset();
  m_compareRead = true;
  bool read = Lesen();
  m_compareRead = false;
  int counter = 0;
  int failedAt = -1;
  if (read) {
    const int e = verifyEnd();
    const int start = isTwelveBit(d) && m_verifyAfterProgram ? 2 : 0;
    failedAt = compareWords(start, e, counter);
    if (failedAt >= 0) m_mismatch = Mismatch{failedAt, m_image.code[failedAt] & wordMask(d), m_image.compare[failedAt] & wordMask(d)};
    if (failedAt < 0 && !deviceIn(d, {{83, 85}})) {
      for (int j = e; j < e + 7 && j < kCodeImageWords; ++j) {
        std::optional<uint16_t> expected = expectedTailWord(j);
        if (expected && (*expected & 0x0F) != (m_image.compare[j] & 0x0F)) {
          failedAt = j;
          m_mismatch = Mismatch{j, *expected & 0x0Fu, m_image.compare[j] & 0x0Fu};
          break;
        }
      }
    }
    if (failedAt >= 0) m_link.setLinkState(kLinkCodeDiffers);
    if (m_verifyAfterProgram && m_link.linkState() == kLinkCodeDiffers) m_link.setLinkState(kLinkConfigDiffers);
    if (deviceIn(d, {{73, 76}})) m_image.config |= 0x0003;
    if (!m_verifyAfterProgram && good()) {
      unsigned mask = isTwelveBit(d) && !deviceIn(d, {{73, 76}}) ? 0x0F : 0x1F;
      if ((m_readBackConfig & mask) != (m_image.config & mask)) {
        m_link.setLinkState(kLinkCodeDiffers);
        failedAt = -2;
      }
    }
  }
  if (!m_verifyAfterProgram) {
    if (good()) reportLine(Severity::Information, 3);
    else reportFailure(failedAt);
  }
  return good();
}

// ---- blank check ----

// The serial 12-bit parts are read out: the configuration slot and every program word must
// read as blank. Bytes 2 + 2j and 3 + 2j hold word j; the factory calibration word on top is
// the part's own and not a sign of use.
bool Operations::twelveBitBufferBlank() const {
  const int d = device();
  const auto& buffer = m_image.readBuffer;
  auto pairBlank = [&](int at) { return (buffer[at] & 0xCF) == 0xCF && buffer[at + 1] == 0xFF; };
  if (!pairBlank(0)) return false;
  const int words = codeWords(d) - (hasCalibrationWord(d) ? 1 : 0);
  for (int j = 0; j < words && 3 + 2 * j < kReadBufferBytes; ++j)
    if (!pairBlank(2 + 2 * j)) return false;
  return true;
}

void Operations::blankCheckCommand(int& m, uint8_t& h) {
  const int d = device();
  m_link.dropQueued();
  m_link.setLinkState(kLinkGood);
  const int b = blankCheckCount(d);
  const int n = b - 2;
  send('B');
  send(static_cast<uint8_t>(n / 256 + 1));
  send(low(n));
  uint8_t q[4] = {};
  if (silenced() || m_link.readBytes(q, 4) < 4) return;
  auto shiftIn = [&]() {
    uint8_t next = 0;
    if (m_link.readBytes(&next, 1) < 1) return false;
    std::copy(q + 1, q + 4, q);
    q[3] = next;
    return true;
  };
  if (m_link.queued() > 0) shiftIn();
  for (int k = 0; k < kMaxStatusShifts && q[0] == 'S' && !isParallelGroup(d); ++k)
    if (!shiftIn()) return;
  h = q[0];
  int f = q[2], dd = q[3];
  if (!isParallelGroup(d)) f &= 0x3F;
  if (f + dd != 0) {
    m_link.setLinkState(kLinkNotBlank);
    m = f * 256 + dd;
  }
}

bool Operations::BlankCheck(bool silent) {
  const int d = device();
  beginFrame();
  showStatus(53);
  m_link.setLongRead(true);
  int address = 0;
  uint8_t h = 0xFF;
  if (isOtherTwelveBit(d)) {
    m_link.setLinkState(kLinkGood);
    if (Lesen() && !twelveBitBufferBlank()) m_link.setLinkState(kLinkNotBlank);
    if (!good()) reportLine(Severity::Error, m_link.linkState());
  } else {
    int m = 0;
    blankCheckCommand(m, h);
    address = blankCheckCount(d) - m - 4;
    if (!good()) reportFailure(address);
  }
  if (good() && !silent) {
    std::string message = text(5);
    if (isParallelGroup(d) && h != 0xFF) {
      int remark = h == 252 ? 56 : h == 253 ? 54 : 55;
      message += "\n\rO.T.P.\n\r" + text(remark);
    }
    m_ui.report(Severity::Information, message);
  }
  m_link.setLongRead(false);
  endFrame();
  return good();
}

// ---- calibration word, erase ----

void Operations::check_osc() {
  const int d = device();
  const uint16_t mask = calibrationMask();
  m_calibration = mask;
  if (!hasCalibrationWord(d)) return;
  m_link.setLongRead(true);
  m_compareRead = true;
  m_verifyAfterProgram = false;
  showStatus(81);
  bool ok = Lesen();
  m_compareRead = false;
  m_link.setLongRead(false);
  int k = programCount(d);
  if (deviceIn(d, {{73, 76}, {81, 82}})) k -= 261;
  else if (deviceIn(d, {{60, 61}, {68, 69}})) k -= 1;
  if (!ok || k < 0 || k >= kCodeImageWords) return;
  std::fill(m_image.compare.begin(), m_image.compare.begin() + k, mask);
  m_calibration = m_image.compare[k] & mask;
}

bool Operations::Bulk_erase(bool silent) {
  const int d = device();
  if (m_remote) silent = true;
  if (!silent && !ask(57)) return false;
  beginFrame();
  m_link.setLinkState(kLinkGood);
  check_osc();
  // Said before the erase, so that a board failing midway leaves the user the value to write back.
  const bool calibrationKnown = good() && m_calibration != calibrationMask();
  const std::string calibration = "OSCCAL = " + hexWordText(m_calibration);
  if (calibrationKnown) m_ui.notice(calibration + text(kMsgCalibrationKept));
  const DeviceInfo* info = deviceInfo(d);
  if (info && isElectricallyErasable(d) && good()) {
    showStatus(58);
    send(static_cast<uint8_t>(info->erase));
    m_link.Wait(kEraseWait);
    m_calibrationRestore = true;
    BlankCheck(silent);
    if (!good() && calibrationKnown) reportLine(Severity::Error, kMsgEraseLost, hexWordText(m_calibration) + "h");
  }
  if (good() && m_calibration != calibrationMask()) {
    std::string question = calibration + text(15);
    // A remote run has nobody to ask; writing the factory value back is what keeps the part usable.
    if (m_remote || m_ui.askYesNo(question)) {
      m_calibrationRestore = true;
      showStatus(63);
      m_ui.progress(0, hexWordText(0));
      Schreiben();
    }
  }
  m_calibrationRestore = false;
  endFrame();
  return good();
}

// ---- programming ----

// The part's own calibration word is read before programming whenever the run would write the
// calibration address: always on the 12-bit parts (their tail carries it), on the others when
// the whole memory goes or the internal oscillator needs the word.
bool Operations::keepCalibration(int size, int& count) {
  const int d = device();
  if (m_calibrationRestore || !keepsCalibrationWord(d)) return true;
  const bool twelve = deviceIn(d, {{73, 76}, {81, 82}});
  if (m_calibrationFromFile) {
    m_calibration = static_cast<uint16_t>(m_image.code[codeWords(d) - 1] & calibrationMask());
    return true;
  }
  int osc = viewConfig(d, m_image.config, m_modes).oscillator;
  const bool internal = osc == kIntrcIo || osc == kIntrcClkout || osc == 2;
  if (!twelve && count != size && !internal) return true;
  check_osc();
  if (silenced()) return false;
  const uint16_t mask = calibrationMask();
  if (twelve && (m_calibration == mask || m_calibration == 0)) {
    const int at = count - kTwelveBitCountExtra;
    std::optional<uint16_t> typed = m_ui.askCalibration(m_image.code[at]);
    if (!typed) return false;
    m_calibration = *typed & mask;
    m_calibrationEntered = true;
    m_image.code[at] = m_image.compare[at] = m_calibration;
    m_ui.imageChanged();
  }
  if (m_calibration != mask) {
    m_image.code[size - 1] = m_image.compare[size - 1] = m_calibration;
    count = size;
    m_ui.imageChanged();
  }
  return true;
}

// Block-writing parts count in blocks, and a count that is not a whole number of 256 blocks is
// rounded up to one: 512 words on a 16F877A go as 256 blocks of 8.
void Operations::sendCount(int& count) {
  const int g = deviceInfo(device())->blockFactor;
  if (g > 1 && ((count / g) & 0xFF) != 0) count = g * 256 * ((count / g) / 256 + 1);
  const int announced = count / g;
  send(high(announced));
  send(low(announced));
}

void Operations::sendPair(uint8_t first, uint8_t second) {
  send(first);
  send(second);
}

// Every exchange of an operation goes through here: after the first missing answer nothing more
// is sent, so a board that fell silent costs one time-out, not one for every byte left.
void Operations::send(uint8_t byte) {
  if (!silenced() && !overdue()) m_link.Txdb(byte);
}

void Operations::sendWords(int last) {
  const int d = device();
  const auto& source = m_calibrationRestore ? m_image.compare : m_image.code;
  for (int i = 0; i <= last && i < kCodeImageWords; ++i) {
    // A board that stopped answering would cost a time-out per byte for the rest of the run.
    if (stopped() || !good()) return;
    const uint16_t w = source[i];
    if (isParallelGroup(d)) {
      sendPair(static_cast<uint8_t>((w >> 4) & 0xFF), static_cast<uint8_t>(w & 0x0F));
      m_link.Wait(kParallelWordWait);
    } else {
      sendPair(high(w), low(w));
    }
    if (i % 16 == 0) showProgress(i, last + 1, i);
  }
}

void Operations::sendTail() {
  const int d = device();
  if (stopped() || !good()) return;
  const bool other = isOtherTwelveBit(d) && !deviceIn(d, {{83, 85}});
  if (other && !m_calibrationEntered) {
    if (deviceIn(d, {{73, 76}, {81, 82}})) {
      send(high(m_calibration));
      send(low(m_calibration));
    } else {
      send(0xFF);
      send(0xFF);
    }
  }
  for (int k = 0; k < 4; ++k) {
    send(0xFF);
    send(deviceIn(d, {{83, 85}}) ? 0xFF : static_cast<uint8_t>(idNibble(m_image.id, k) | 0xF0));
  }
  if (isOtherTwelveBit(d)) {
    for (int k = 0; k < 3; ++k) {
      send(0xFF);
      send(0xFF);
    }
  }
}

bool Operations::Schreiben() {
  const int d = device();
  const int size = programCount(d);
  int count = m_calibrationRestore ? size : trim(size - 1) + 1;
  if (size > 0 && !keepCalibration(size, count)) return false;
  showStatus(m_calibrationRestore ? 84 : 61);
  m_ui.progress(0, hexWordText(0));
  if (size == 0 || count == 0) {
    reportLine(Severity::Error, 59);
    return false;
  }
  send('S');
  sendCount(count);
  int last = isTwelveBit(d) ? count - kTwelveBitCountExtra : count - 1;
  if (isOtherTwelveBit(d)) {
    send(0xFF);
    send(0xFF);
    if (!deviceIn(d, {{83, 85}}) && !m_calibrationEntered) --last;
  }
  sendWords(last);
  sendTail();
  m_link.Wait(kAfterProgramWait);
  m_lastCount = count;
  return good() && !stopped();
}

// ---- configuration word ----

bool Operations::waitQueued(int count, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (m_link.queued() < count) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

bool Operations::fuseTwelveBit(uint16_t word) {
  const int d = device();
  for (uint8_t b : {uint8_t('S'), uint8_t(1), uint8_t(1), high(word), low(word)}) send(b);
  for (int k = 0; k < 8; ++k) send(0xFF);
  m_link.dropQueued();
  for (uint8_t b : {uint8_t('L'), uint8_t(1), uint8_t(3)}) send(b);
  uint8_t answer[16] = {};
  if (silenced() || m_link.readBytes(answer, 16) < 16) return false;
  uint16_t readBack = answer[0] == 0xFF ? answer[2] : answer[1];
  if (!fuseReadBackMatches12(d, word, readBack)) m_link.setLinkState(kLinkConfigDiffers);
  return good();
}

bool Operations::fuseMidrange(uint16_t word) {
  const int d = device();
  send('F');
  send(high(word));
  send(low(word));
  if (silenced()) return false;
  uint8_t dByte = 0, rByte = 0;
  if (isParallelGroup(d)) {
    uint8_t answer[2] = {};
    if (m_link.readBytes(answer, 2) < 2) return false;
    dByte = answer[0];
    rByte = answer[1];
  } else {
    // The read-back is taken as soon as its 16 bytes are in, rather than after a fixed pause;
    // a board that stays silent ends in "no answer" after the link's time-out.
    waitQueued(16, kLinkReadTimeOut);
    std::vector<uint8_t> answer(std::max(16, m_link.queued()));
    if (m_link.readBytes(answer.data(), static_cast<int>(answer.size())) < 16) return false;
    dByte = answer[14];
    rByte = answer[15];
  }
  if (!fuseReadBackMatches(d, word, dByte, rByte)) m_link.setLinkState(kLinkConfigDiffers);
  return good();
}

bool Operations::Fuse() {
  const int d = device();
  m_link.setLinkState(kLinkGood);
  uint16_t word = fuseWord(d, m_image.config, m_modes);
  return isOtherTwelveBit(d) ? fuseTwelveBit(word) : fuseMidrange(word);
}

bool Operations::fuseWithRetries(bool pauses) {
  for (int attempt = 0; attempt < kFuseAttempts && !stopped(); ++attempt) {
    if (Fuse()) return true;
    if (silenced()) return false;  // retries are for a differing read-back, not for silence
    if (pauses) m_link.Wait(kFuseRetryWait);
  }
  return false;
}

// ---- data EEPROM ----

bool Operations::Data_read() {
  const int size = dataBytes(device());
  auto& buffer = m_image.readBuffer;
  std::fill(buffer.begin(), buffer.begin() + kDataImageBytes, 0xFF);
  send('r');
  if (m_link.reply()[0] != 'r') m_link.setLinkState(kLinkNoAnswer);
  send(1);
  send(low(size));
  if (!silenced()) waitQueued(2 * size, kLinkReadTimeOut);
  for (int i = 0; i < size && !silenced(); ++i) {
    uint8_t pair[2];
    if (m_link.readBytes(pair, 2) < 2) break;
    buffer[i] = pair[1];
    if (i % 16 == 0) m_ui.progress(static_cast<int>(std::lround(i * 100.0 / size)), hexByteText(i) + "0");
  }
  if (good()) {
    if (m_verifyAfterProgram) {
      if (!std::equal(buffer.begin(), buffer.begin() + size, m_image.data.begin()))
        m_link.setLinkState(kLinkDataDiffers);
    } else {
      std::copy(buffer.begin(), buffer.begin() + kDataImageBytes, m_image.data.begin());
    }
  }
  m_ui.showDataView(true);
  m_dataView = true;
  m_ui.imageChanged();
  return good();
}

bool Operations::Prog_data() {
  const int size = dataBytes(device());
  send('p');
  send(1);
  send(low(size));
  for (int i = 0; i < size && !stopped() && !silenced(); ++i) {
    send(0x00);
    send(m_image.data[i]);
    if (i % 16 == 0) m_ui.progress(static_cast<int>(std::lround(i * 100.0 / size)), hexByteText(i) + "0");
  }
  return good() && !stopped();
}

// ---- menu actions ----

bool Operations::readProgram(bool askFirst) {
  if (askFirst && !m_remote && !ask(64)) return false;
  beginFrame();
  showStatus(65);
  m_ui.showDataView(false);
  m_dataView = false;
  m_link.setLinkState(kLinkGood);
  if (!Lesen()) reportLine(Severity::Error, kLinkNoAnswer);
  endFrame();
  return good();
}

bool Operations::verifyProgram() {
  beginFrame();
  showStatus(67);
  m_link.setLinkState(kLinkGood);
  Verify();
  endFrame();
  return good();
}

bool Operations::blankCheck() {
  m_link.setLinkState(kLinkGood);
  return BlankCheck(false);
}

bool Operations::erase() { return Bulk_erase(false); }

bool Operations::CodeProgClick(bool combined) {
  if (!m_remote && !combined && !ask(60)) return false;
  beginFrame();
  m_link.clearErrorCount();
  m_link.setLinkState(kLinkGood);
  m_calibrationEntered = false;
  m_mismatch.reset();
  Schreiben();
  m_link.Wait(kAfterProgramWait);
  if (!stopped() && good()) {
    showStatus(62);
    m_verifyAfterProgram = true;
    Verify();
    m_verifyAfterProgram = false;
    m_link.Wait(kAfterProgramWait);
  }
  if (!stopped() && good()) {
    showStatus(63);
    fuseWithRetries(true);
  }
  if (!stopped()) {
    if (!good()) reportProgrammingFailure();
    else if (!m_remote) reportLine(Severity::Information, 6);
  }
  endFrame();
  return good() && !stopped();
}

// A board that fell silent is named as such, not only as a failed programming run.
void Operations::reportProgrammingFailure() {
  std::string suffix;
  if (linkState() == kLinkNoAnswer) suffix = "\n\r" + text(kLinkNoAnswer);
  else if (m_mismatch)
    suffix = "\n\r" + text(kMsgVerifyFailedAt) + addressText(static_cast<unsigned>(m_mismatch->address)) +
             text(kMsgWrote) + hexWordText(m_mismatch->expected) + "h" + text(kMsgRead) + hexWordText(m_mismatch->got) + "h";
  reportLine(Severity::Error, 7, suffix);
}

bool Operations::DatenProgClick(bool combined) {
  if (!hasDataEeprom(device())) {
    reportLine(Severity::Error, 59);
    return false;
  }
  if (!m_remote && !combined && !ask(72)) return false;
  beginFrame(false);
  m_link.setLinkState(kLinkGood);
  showStatus(73);
  Prog_data();
  if (good() && !stopped()) {
    m_verifyAfterProgram = true;
    showStatus(74);
    Data_read();
    m_verifyAfterProgram = false;
  }
  if (!good()) reportLine(Severity::Error, 75);
  else if (!m_remote && !combined) reportLine(Severity::Information, 76);
  endFrame();
  return good() && !stopped();
}

bool Operations::codeAndData() {
  return DatenProgClick(false) && CodeProgClick(false);
}

bool Operations::configurationOnly() {
  if (!m_remote && !ask(68)) return false;
  beginFrame();
  m_link.clearErrorCount();
  m_link.setLinkState(kLinkGood);
  m_calibrationEntered = false;
  check_osc();
  showStatus(69);
  fuseWithRetries(false);
  if (!good()) reportProgrammingFailure();
  else reportLine(Severity::Information, 6);
  endFrame();
  return good();
}

bool Operations::eraseAndCode(bool askFirst) {
  if (askFirst && !m_remote && !ask(60)) return false;
  return Bulk_erase(true) && CodeProgClick(true);
}

bool Operations::eraseAndCodeAndData() {
  if (!m_remote && !ask(60)) return false;
  if (!Bulk_erase(true) || !DatenProgClick(true)) return false;
  m_ui.showDataView(false);
  m_dataView = false;
  return CodeProgClick(true);
}

bool Operations::readData() {
  if (!m_remote && !ask(77)) return false;
  beginFrame(false);
  m_link.setLinkState(kLinkGood);
  showStatus(78);
  if (!Data_read()) reportLine(Severity::Error, kLinkNoAnswer);
  endFrame();
  return good();
}

void Operations::incrementSerial(int address) {
  for (int i = 0; i < 4 && address + i < kDataImageBytes && address + i >= 0; ++i)
    if (++m_image.data[address + i] != 0) break;
}

}  // namespace ky
