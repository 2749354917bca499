/*
 * Runs each programmer operation as byte commands over a ProgrammerLink ('L' to read, 'B' to blank
 * check, and the device table's erase byte). Each helper records its outcome in the link state,
 * which good() compares with kLinkGood, rather than returning an error. Menu actions wrap their
 * work in beginFrame and endFrame. beginFrame starts a deadline from operationLimit, and endFrame
 * reports a run that went past it. Nested frames only count depth, so only the outermost pair
 * acts. The flags m_compareRead and m_verifyAfterProgram steer readProgramMemory. A compare read
 * fills image.compare for Verify, while a plain read replaces image.code. Erasing first reads the
 * calibration word and offers to write it back afterwards.
 */
#include "programmer/frontend/ops/operations.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/devicetable.h"
#include "common/objfile.h"
#include "programmer/frontend/ops/faults.h"
#include "programmer/frontend/ops/wire.h"

namespace ky {
namespace {

using namespace std::chrono_literals;
using namespace wire;

// Pause between the erase byte and the blank check that follows it.
constexpr auto kEraseWait = 300ms;
// Limits how often blankCheckCommand shifts a leading 'S' out of its four-byte window, so a board
// that keeps sending 'S' cannot hold the loop.
constexpr int kMaxStatusShifts = 16;  // blank-check answers that start with 'S'

}  // namespace

Operations::Operations(ProgrammerLink& link, MemoryImage& image, const MessageTable& messages,
                       OperationUi& ui)
    : m_link(link), m_image(image), m_messages(messages), m_ui(ui) {}

// ---- frame, messages, progress ----

std::chrono::seconds Operations::operationLimit(int device) {
  // Integer division: a device with 4096 file words gets 10 + 102 = 112 seconds.
  return std::chrono::seconds(10 + fileWords(device) / 40);
}

bool Operations::overdue() {
  // The deadline is only checked while a frame is open. Once it has passed, the state becomes
  // kLinkNoAnswer, so send() and every later good() check treat the board as silent. The flag
  // stays set until the next outermost beginFrame.
  if (!m_overdue && m_frameDepth > 0 && std::chrono::steady_clock::now() > m_deadline) {
    m_overdue = true;
    m_link.setLinkState(kLinkNoAnswer);
  }
  return m_overdue;
}

void Operations::beginFrame(bool settle) {
  // An inner frame, such as the checkBlank inside eraseChip, only raises the depth and shares the
  // outer deadline.
  if (m_frameDepth++ > 0) return;
  m_limit = operationLimit(device());
  m_deadline = std::chrono::steady_clock::now() + m_limit;
  m_overdue = false;
  m_ui.frame(true);
  if (settle) m_link.pause(m_settle);
}

void Operations::endFrame() {
  // The depth never drops below zero. The overdue report, endOperation and frame(false) happen
  // only when the outermost frame closes.
  if (m_frameDepth > 0 && --m_frameDepth == 0) {
    if (m_overdue) reportLine(Severity::Error, kMsgOverdue, std::to_string(m_limit.count()) + " s");
    m_link.endOperation();
    m_ui.frame(false);
  }
}

void Operations::showStatus(int line) { m_ui.status(text(line)); }

void Operations::showProgress(int done, int total, int address) {
  // Worked example: 64 of 200 gives 32 percent; a total of 0 gives 0 instead of dividing by zero.
  int percent = total > 0 ? static_cast<int>(std::lround(done * 100.0 / total)) : 0;
  m_ui.progress(percent, hexWordText(static_cast<unsigned>(address)));
  m_ui.processEvents();
}

void Operations::reportLine(Severity severity, int line, const std::string& suffix) {
  m_ui.report(severity, text(line) + suffix);
}

// Lines 2 and 4 name the first failing word, or "CFG." for the configuration word.
void Operations::reportFailure(int address) {
  // The link state number is also the message line that gets reported, so each failure state
  // prints its own text.
  int state = m_link.linkState();
  std::string suffix;
  if (state == kLinkCodeDiffers || state == kLinkNotBlank)
    suffix = address < 0 ? "CFG." : hexWordText(static_cast<unsigned>(address));
  reportLine(Severity::Error, state, suffix);
}

uint16_t Operations::calibrationMask() const {
  // Devices 73–76 and 81–82 keep a 12-bit calibration word; all others use 14 bits.
  return deviceIn(device(), {{73, 76}, {81, 82}}) ? 0x0FFF : 0x3FFF;
}

// Trailing blank words are neither programmed nor compared; counts move in 256-word steps.
// Worked example: last used word 299 -> 300 rounded up to 512 -> 511.
int Operations::trim(int count) const {
  // 12-bit devices are never trimmed.
  if (isTwelveBit(device())) return count;
  // The scan starts at most at the image's last word.
  int i = std::min(count, kCodeImageWords - 1);
  while (i >= 0 && (m_image.code[i] & 0x3FFF) == 0x3FFF) --i;
  // An all-blank image leaves i at -1, so rounded is 0 and the result is still 255, that is, at
  // least 256 words.
  int rounded = (i + 1 + 255) / 256 * 256;
  return std::max(rounded - 1, 255);
}

// ---- reading ----

bool Operations::readByteTries(uint8_t& byte, int tries) {
  // Once overdue, no read is attempted at all.
  if (overdue()) return false;
  // A successful byte restores the state held before the tries, so a state that a failed try may
  // have set does not stick.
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
  // On a short compare or verify read, the count follows the used length. With readCount 1026 and
  // word 299 as the last used, trim(1024) is 511 and n becomes 513.
  if (!m_link.longRead() && (m_verifyAfterProgram || m_compareRead)) n = trim(n - 2) + 2;
  if (isTwelveBit(d)) n += 6;
  return n;
}

bool Operations::receiveProgramMemory(int n, int& got) {
  auto& buffer = m_image.readBuffer;
  const int words = 2 * n;
  // 14-bit parts send 16 bytes past the words; decodeRead takes the ID nibbles and the
  // configuration word from them.
  const int total = words + (isTwelveBit(device()) ? 0 : 16);
  got = 0;
  for (; got < total && got < kReadBufferBytes; ++got) {
    if (stopped()) return false;
    // Word bytes get two tries, and the tail bytes get three.
    if (!readByteTries(buffer[got], got < words ? 2 : 3)) return false;
    // Progress is updated every 32 bytes; the address shown is the word index, got / 2.
    if (got % 32 == 0) showProgress(got, total, got / 2);
  }
  return true;
}

void Operations::decodeRead(int n, int got) {
  const int d = device();
  const auto& b = m_image.readBuffer;
  auto& target = m_compareRead ? m_image.compare : m_image.code;
  // Parallel-group words join a high byte shifted by 4, as sendWords splits them: bytes 0x3F and
  // 0x0F give 0x3FF. Other parts shift by 8, so 0x3F and 0xFF give 0x3FFF.
  const int shift = isParallelGroup(d) ? 4 : 8;
  const bool twelve = isTwelveBit(d);
  // On 12-bit parts, bytes 0–1 hold the configuration pair, so word j starts at byte 2. Only n − 5
  // of the read words are decoded.
  const int base = twelve ? 2 : 0;
  const int words = std::min(twelve ? n - 5 : n, kCodeImageWords);
  for (int j = 0; j < words; ++j)
    target[j] = static_cast<uint16_t>((b[base + 2 * j] << shift) + b[base + 2 * j + 1]);
  m_decodedWords = words;

  uint16_t config;
  if (twelve) config = static_cast<uint16_t>(isParallelGroup(d) ? b[0] * 16 + b[1] : b[0] * 256 + b[1]);
  else config = static_cast<uint16_t>(b[2 * n + 14] * 256 + b[2 * n + 15]);
  // A compare read keeps its configuration aside for Verify and leaves the image's configuration
  // and ID untouched.
  if (m_compareRead) {
    m_readBackConfig = config;
    return;
  }
  m_image.config = config;
  // The low nibbles of the four ID words, from the first ID byte on.
  const int p = twelve ? got - 7 - (isOtherTwelveBit(d) ? 4 : 0) : 2 * n + 1;
  auto nibble = [&](int k) { return b[p + k] & 0x0F; };
  // Worked example: low nibbles 1, 2, 3 and 4 at p, p+2, p+4 and p+6 give the ID "1234".
  m_image.id = hexByteText(nibble(0) * 16 + nibble(2)) + hexByteText(nibble(4) * 16 + nibble(6));
  m_ui.imageChanged();
}

bool Operations::readProgramMemory() {
  // A short read first clears the part it fills, so words not received stay clear. Long reads,
  // used by blank check and calibration, leave the image as it is.
  if (!m_link.longRead()) {
    if (m_compareRead) {
      clearProgramMemory(m_image, kComparePart);
    } else {
      clearProgramMemory(m_image, kCodePart);
      m_ui.imageChanged();
    }
  }
  const int n = readCountFor();
  // Bytes that never arrive keep 0xFF and look blank.
  m_image.readBuffer.fill(0xFF);
  send('L');
  // The count goes out as n / 256 + 1 and then its low part; for n = 513 the first byte is 3.
  send(static_cast<uint8_t>(n / 256 + 1));
  send(low(n));
  int got = 0;
  // If the link has already failed, nothing is received.
  bool ok = good() && receiveProgramMemory(n, got);
  if (!m_verifyAfterProgram && !m_compareRead) {
    m_image.device = device();
    m_image.codeStored.reset();  // what the part gave is the part's own size
    m_image.dataStored.reset();
  }
  // A long plain read is not decoded; its raw bytes stay in readBuffer for twelveBitBufferBlank.
  if (ok && (!m_link.longRead() || m_compareRead)) decodeRead(n, got);
  return ok;
}

// ---- verify ----

int Operations::verifyEnd() const {
  const int d = device();
  const int c = codeWords(d);
  int e = trim(c - 1) + 1;
  // Worked example: with c = 1000 and word 999 used, trim gives 1023, so e is 1024; that exceeds
  // c, so e becomes 1023.
  if (e > c) e = trim(c - 1);
  if (deviceIn(d, {{20, 21}, {35, 37}, {51, 54}, {73, 76}, {81, 82}})) --e;  // calibration word on top
  return e;
}

// Returns the first differing word address, or -1; `counter` counts the words compared.
int Operations::compareWords(int start, int end, int& counter) {
  const int d = device();
  const unsigned mask = wordMask(d);
  // On a plain verify of a read-protected part, the expected word is scrambled the same way as the
  // read word before the two are compared.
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
    // The top calibration word is expected to equal what was read, so it never counts as
    // different.
    if (hasCalibrationWord(d) && address == words - 1) return m_image.compare[address];
    return m_image.code[address];
  }
  const int idStart = isTwelveBit(d) ? words : kIdAddress;
  // ID words are compared only when the decoded read reached them; everything else returns nullopt
  // and is skipped.
  if (address >= idStart && address < idStart + 4 && address < m_decodedWords)
    return static_cast<uint16_t>(idNibble(m_image.id, address - idStart));
  return std::nullopt;
}

bool Operations::Verify() {
  const int d = device();
  m_mismatch.reset();
  m_compareRead = true;
  bool read = readProgramMemory();
  m_compareRead = false;
  int counter = 0;
  int failedAt = -1;
  if (read) {
    const int e = verifyEnd();
    // A 12-bit verify after programming starts at word 2.
    const int start = isTwelveBit(d) && m_verifyAfterProgram ? 2 : 0;
    failedAt = compareWords(start, e, counter);
    if (failedAt >= 0)
      m_mismatch =
          Mismatch{failedAt, m_image.code[failedAt] & wordMask(d), m_image.compare[failedAt] & wordMask(d)};
    // Once the words match, up to seven words past the end are compared on their low nibble only;
    // devices 83–85 skip this step.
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
    // During the verify inside programCode, a code difference is turned into kLinkConfigDiffers.
    if (m_verifyAfterProgram && m_link.linkState() == kLinkCodeDiffers)
      m_link.setLinkState(kLinkConfigDiffers);
    if (deviceIn(d, {{73, 76}})) m_image.config |= 0x0003;
    if (!m_verifyAfterProgram && good()) {
      // The configuration is compared under 0x0F on 12-bit parts other than 73–76, and under 0x1F
      // elsewhere. failedAt -2 makes reportFailure print "CFG.".
      unsigned mask = isTwelveBit(d) && !deviceIn(d, {{73, 76}}) ? 0x0F : 0x1F;
      if ((m_readBackConfig & mask) != (m_image.config & mask)) {
        m_link.setLinkState(kLinkCodeDiffers);
        failedAt = -2;
      }
    }
  }
  // Only a plain verify reports; inside programCode, the caller reports instead.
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
  // The first byte is masked with 0xCF, so its bits 4–5 are not checked.
  auto pairBlank = [&](int at) { return (buffer[at] & 0xCF) == 0xCF && buffer[at + 1] == 0xFF; };
  if (!pairBlank(0)) return false;
  const int words = codeWords(d) - (hasCalibrationWord(d) ? 1 : 0);
  for (int j = 0; j < words && 3 + 2 * j < kReadBufferBytes; ++j)
    if (!pairBlank(2 + 2 * j)) return false;
  return true;
}

void Operations::blankCheckCommand(int& m, uint8_t& h) {
  const int d = device();
  // Stale bytes are dropped and the state reset, so old input cannot enter the answer window.
  m_link.dropQueued();
  m_link.setLinkState(kLinkGood);
  const int b = blankCheckCount(d);
  const int n = b - 2;
  send('B');
  send(static_cast<uint8_t>(n / 256 + 1));
  send(low(n));
  uint8_t q[4] = {};
  // On silence or a short answer, m and h stay as passed in, so checkBlank works with m = 0.
  if (silenced() || m_link.readBytes(q, 4) < 4) return;
  auto shiftIn = [&]() {
    uint8_t next = 0;
    if (m_link.readBytes(&next, 1) < 1) return false;
    std::copy(q + 1, q + 4, q);
    q[3] = next;
    return true;
  };
  // A byte already waiting moves the window on once; serial parts then shift past leading 'S'
  // bytes.
  if (m_link.queued() > 0) shiftIn();
  for (int k = 0; k < kMaxStatusShifts && q[0] == 'S' && !isParallelGroup(d); ++k)
    if (!shiftIn()) return;
  h = q[0];
  int f = q[2], dd = q[3];
  if (!isParallelGroup(d)) f &= 0x3F;
  // A non-zero f and dd give the count left. For example, f = 1 and dd = 4 make m 260.
  if (f + dd != 0) {
    m_link.setLinkState(kLinkNotBlank);
    m = f * 256 + dd;
  }
}

bool Operations::checkBlank(bool silent) {
  const int d = device();
  beginFrame();
  showStatus(53);
  m_link.setLongRead(true);
  int address = 0;
  uint8_t h = 0xFF;
  // These 12-bit parts are read out and inspected instead of sent the 'B' command.
  if (isOtherTwelveBit(d)) {
    m_link.setLinkState(kLinkGood);
    if (readProgramMemory() && !twelveBitBufferBlank()) m_link.setLinkState(kLinkNotBlank);
    if (!good()) reportLine(Severity::Error, m_link.linkState());
  } else {
    int m = 0;
    blankCheckCommand(m, h);
    // Worked example: with blankCheckCount 1030 and m 260, the reported address is 766.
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

void Operations::checkCalibration() {
  const int d = device();
  const uint16_t mask = calibrationMask();
  // A value equal to the mask means no calibration word was read, and callers test for exactly
  // that.
  m_calibration = mask;
  if (!hasCalibrationWord(d)) return;
  m_link.setLongRead(true);
  m_compareRead = true;
  m_verifyAfterProgram = false;
  showStatus(81);
  bool ok = readProgramMemory();
  m_compareRead = false;
  m_link.setLongRead(false);
  int k = programCount(d);
  // Index of the calibration word: programCount − 261 on 73–76 and 81–82, programCount − 1 on
  // 60–61 and 68–69, and programCount itself otherwise.
  if (deviceIn(d, {{73, 76}, {81, 82}})) k -= 261;
  else if (deviceIn(d, {{60, 61}, {68, 69}})) k -= 1;
  // A failed read or an index out of range leaves m_calibration at the mask.
  if (!ok || k < 0 || k >= kCodeImageWords) return;
  // Every word below k becomes blank, so a restore write, which sends from compare, carries only
  // the calibration word.
  std::fill(m_image.compare.begin(), m_image.compare.begin() + k, mask);
  m_calibration = m_image.compare[k] & mask;
}

bool Operations::eraseChip(bool silent) {
  const int d = device();
  // A remote run never asks the user.
  if (m_remote) silent = true;
  if (!silent && !ask(57)) return false;
  beginFrame();
  m_link.setLinkState(kLinkGood);
  checkCalibration();
  // Said before the erase, so that a board failing midway leaves the user the value to write back.
  const bool calibrationKnown = good() && m_calibration != calibrationMask();
  const std::string calibration = "OSCCAL = " + hexWordText(m_calibration);
  if (calibrationKnown) m_ui.notice(calibration + text(kMsgCalibrationKept));
  const DeviceInfo* info = deviceInfo(d);
  // Only electrically erasable parts with a table entry are erased, and only while the link is
  // good; others go straight to the restore question.
  if (info && isElectricallyErasable(d) && good()) {
    showStatus(58);
    send(static_cast<uint8_t>(info->erase));
    m_link.pause(kEraseWait);
    m_calibrationRestore = true;
    checkBlank(silent);
    if (!good() && calibrationKnown)
      reportLine(Severity::Error, kMsgEraseLost, hexWordText(m_calibration) + "h");
  }
  // Writing back is offered whenever a calibration value is known, even if no erase ran.
  if (good() && m_calibration != calibrationMask()) {
    std::string question = calibration + text(15);
    // A remote run has nobody to ask; writing the factory value back is what keeps the part usable.
    if (m_remote || m_ui.askYesNo(question)) {
      m_calibrationRestore = true;
      showStatus(63);
      m_ui.progress(0, hexWordText(0));
      // With the restore flag set, writeProgramMemory skips keepCalibration, writes the full size
      // and sends from compare.
      writeProgramMemory();
    }
  }
  // Cleared, so later programming sends the image's code.
  m_calibrationRestore = false;
  endFrame();
  return good();
}

// ---- menu actions ----

bool Operations::readProgram(bool askFirst) {
  // askFirst has no effect in a remote run.
  if (askFirst && !m_remote && !ask(64)) return false;
  beginFrame();
  showStatus(65);
  m_ui.showDataView(false);
  m_dataView = false;
  m_link.setLinkState(kLinkGood);
  // Any read failure is reported with the no-answer line.
  if (!readProgramMemory()) reportLine(Severity::Error, kLinkNoAnswer);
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
  return checkBlank(false);
}

bool Operations::erase() { return eraseChip(false); }

bool Operations::programCode(bool combined) {
  // A combined run was asked for already by its caller.
  if (!m_remote && !combined && !ask(60)) return false;
  beginFrame();
  m_link.clearErrorCount();
  m_link.setLinkState(kLinkGood);
  // Reset, so keepCalibration may ask for a calibration value again.
  m_calibrationEntered = false;
  m_mismatch.reset();
  writeProgramMemory();
  m_link.pause(kAfterProgramWait);
  if (!stopped() && good()) {
    showStatus(62);
    // In after-program mode, Verify does not report and turns code differences into
    // kLinkConfigDiffers.
    m_verifyAfterProgram = true;
    Verify();
    m_verifyAfterProgram = false;
    m_link.pause(kAfterProgramWait);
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
  // A stopped run counts as failed.
  return good() && !stopped();
}

// A board that fell silent is named as such, not only as a failed programming run.
void Operations::reportProgrammingFailure() {
  std::string suffix;
  // A silent board is reported ahead of any mismatch details.
  if (linkState() == kLinkNoAnswer) suffix = "\n\r" + text(kLinkNoAnswer);
  else if (m_mismatch)
    suffix = "\n\r" + text(kMsgVerifyFailedAt) + addressText(static_cast<unsigned>(m_mismatch->address)) +
             text(kMsgWrote) + hexWordText(m_mismatch->expected) + "h" + text(kMsgRead) +
             hexWordText(m_mismatch->got) + "h";
  reportLine(Severity::Error, 7, suffix);
}

bool Operations::programData(bool combined) {
  if (!hasDataEeprom(device())) {
    reportLine(Severity::Error, 59);
    return false;
  }
  if (!m_remote && !combined && !ask(72)) return false;
  // Data operations skip the settle pause.
  beginFrame(false);
  m_link.setLinkState(kLinkGood);
  showStatus(73);
  writeDataMemory();
  if (good() && !stopped()) {
    m_verifyAfterProgram = true;
    showStatus(74);
    readDataMemory();
    m_verifyAfterProgram = false;
  }
  if (!good()) reportLine(Severity::Error, 75);
  else if (!m_remote && !combined) reportLine(Severity::Information, 76);
  endFrame();
  return good() && !stopped();
}

// Data goes first, and code runs only if the data succeeded; each asks its own question unless the
// run is remote.
bool Operations::codeAndData() { return programData(false) && programCode(false); }

bool Operations::configurationOnly() {
  if (!m_remote && !ask(68)) return false;
  beginFrame();
  m_link.clearErrorCount();
  m_link.setLinkState(kLinkGood);
  m_calibrationEntered = false;
  // Reads the part's calibration word into m_calibration before the configuration word is written.
  checkCalibration();
  showStatus(69);
  fuseWithRetries(false);
  if (!good()) reportProgrammingFailure();
  else reportLine(Severity::Information, 6);
  endFrame();
  return good();
}

bool Operations::eraseAndCode(bool askFirst) {
  if (askFirst && !m_remote && !ask(60)) return false;
  // eraseChip runs silently because the question was already asked here.
  return eraseChip(true) && programCode(true);
}

bool Operations::eraseAndCodeAndData() {
  if (!m_remote && !ask(60)) return false;
  if (!eraseChip(true) || !programData(true)) return false;
  // The data verify switched the view to data, so it is switched back to code here.
  m_ui.showDataView(false);
  m_dataView = false;
  return programCode(true);
}

bool Operations::readData() {
  if (!m_remote && !ask(77)) return false;
  beginFrame(false);
  m_link.setLinkState(kLinkGood);
  showStatus(78);
  if (!readDataMemory()) reportLine(Severity::Error, kLinkNoAnswer);
  endFrame();
  return good();
}

void Operations::incrementSerial(int address) {
  // Little-endian carry: each byte is incremented in turn until one does not wrap to 0, over at
  // most four bytes within the image. For example, FF FF 12 becomes 00 00 13.
  for (int i = 0; i < 4 && address + i < kDataImageBytes && address + i >= 0; ++i)
    if (++m_image.data[address + i] != 0) break;
}

}  // namespace ky
