// Writing a device: program memory, configuration word and data EEPROM.
#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "common/devicetable.h"
#include "common/objfile.h"
#include "programmer/frontend/ops/faults.h"
#include "programmer/frontend/ops/operations.h"
#include "programmer/frontend/ops/wire.h"

namespace ky {
namespace {

using namespace std::chrono_literals;
using namespace wire;

constexpr auto kFuseRetryWait = 100ms;
constexpr auto kParallelWordWait = 3ms;
constexpr int kFuseAttempts = 6;           // five, and once more when the fifth failed
constexpr int kTwelveBitCountExtra = 261;  // program count minus this is the last word index

}  // namespace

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
  checkCalibration();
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
  if (!silenced() && !overdue()) m_link.sendByte(byte);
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
      m_link.pause(kParallelWordWait);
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

bool Operations::writeProgramMemory() {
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
  m_link.pause(kAfterProgramWait);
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

bool Operations::writeConfigWord() {
  const int d = device();
  m_link.setLinkState(kLinkGood);
  uint16_t word = fuseWord(d, m_image.config, m_modes);
  return isOtherTwelveBit(d) ? fuseTwelveBit(word) : fuseMidrange(word);
}

bool Operations::fuseWithRetries(bool pauses) {
  for (int attempt = 0; attempt < kFuseAttempts && !stopped(); ++attempt) {
    if (writeConfigWord()) return true;
    if (silenced()) return false;  // retries are for a differing read-back, not for silence
    if (pauses) m_link.pause(kFuseRetryWait);
  }
  return false;
}

// ---- data EEPROM ----

bool Operations::readDataMemory() {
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

bool Operations::writeDataMemory() {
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

}  // namespace ky
