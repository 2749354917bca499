/*
 * Runs the device operations over the programmer link on the shared MemoryImage: reading ('L'),
 * verify, blank check ('B'), erase, programming ('S') and the data EEPROM ('r', 'p'). Three flags
 * steer the shared code. m_compareRead sends a read into the compare image and m_readBackConfig
 * instead of code and config; m_verifyAfterProgram makes Verify and Data_read report through the
 * link state only; m_calibrationRestore makes Schreiben send the compare image whole. programCode
 * runs Schreiben, then Verify with the after-program flag, then the configuration through Fuse,
 * and each step runs only if the one before left the link state good. Bulk_erase reads the
 * calibration word with check_osc before erasing, so that it can be written back afterwards.
 * Front-end callbacks in OperationEvents are skipped when unset.
 */
#include "programmer/operations.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "programmer/devicetable.h"
#include "programmer/objfile.h"

namespace ky {
namespace {

using Ranges = std::initializer_list<std::pair<int, int>>;

// True when the device lies in any inclusive pair; for example in(63, {{60, 61}, {62, 67}}) is
// true.
bool in(int device, Ranges ranges) {
  for (auto [first, last] : ranges)
    if (device >= first && device <= last) return true;
  return false;
}

constexpr int kTwelveBitExtra = 261;     // 12-bit program counts carry 260 words more, plus one
constexpr int kByteAttempts = 2;         // a read time-out is retried once
constexpr int kConfigAreaAttempts = 3;   // the 16 bytes of 0x2000..0x2007
constexpr int kConfigAreaBytes = 16;
// Progress is reported every 16 words, which readInto counts as 32 bytes.
constexpr int kProgressWords = 16;

// Calibration parts whose word sits at the very top of their program count.
bool calibrationAtTop(int d) { return in(d, {{73, 76}, {81, 82}}); }

// Read-back bit that is clear on a code-protected part.
bool readProtected(int d, unsigned config) {
  // clear(n) is true when bit n of the configuration is 0; device 87, for example, counts as
  // protected if either bit 13 or bit 4 is clear.
  auto clear = [config](int n) { return ((config >> n) & 1) == 0; };
  if (isTwelveBit(d)) return clear(d == 37 ? 4 : 3);
  if (in(d, {{58, 59}})) return clear(10);
  if (in(d, {{60, 61}, {68, 69}})) return clear(7);
  if (d == 87) return clear(13) || clear(4);
  if (in(d, {{70, 72}, {77, 80}, {86, 86}})) return clear(13);
  if (in(d, {{88, 97}})) return clear(6);
  return clear(4);
}

// The value Verify expects for each word of a protected part. On 12-bit parts it is the three
// nibbles XORed: 0x123 gives 1^2^3 = 0. On 14-bit parts the two 7-bit halves are XORed and
// inverted: a blank 0x3FFF gives 0x7F.
uint16_t scrambled(unsigned w, bool twelveBit) {
  if (twelveBit) return static_cast<uint16_t>(((w >> 8) ^ (w >> 4) ^ w) & 0x0F);
  return static_cast<uint16_t>((((w >> 7) & 0x7F) ^ (w & 0x7F)) ^ 0x7F);
}

}  // namespace

// Link and image are held by reference, so both must outlive this object.
Operations::Operations(ProgrammerLink& link, MemoryImage& image, OperationEvents events)
    : m_link(link), m_image(image), m_events(std::move(events)) {}

// ---------------------------------------------------------------------------------------------
// Small helpers

void Operations::show(MessageKind kind, std::vector<MessagePart> parts) {
  if (m_events.message) m_events.message(kind, parts);
}

bool Operations::askYesNo(std::vector<MessagePart> parts) {
  // An unset question callback counts as No, so every operation that asks first does nothing.
  return m_events.askYesNo && m_events.askYesNo(parts);
}

void Operations::progress(long done, long total, int address) {
  // Rounded percent; a total of 0 or less is dropped before it can divide. For example, 5 of 16
  // gives 31.
  if (!m_events.progress || total <= 0) return;
  m_events.progress(static_cast<int>(std::lround(100.0 * done / total)), address);
}

// Polling stops before the pause and the frame opens after it; endFrame must follow to undo both.
void Operations::beginFrame(int statusLine) {
  if (m_events.poll) m_events.poll(false);
  m_link.Wait(kOperationStartPause);
  if (m_events.frame) m_events.frame(true);
  if (m_events.status) m_events.status(statusLine);
}

// Closes in reverse order: the frame goes before polling resumes.
void Operations::endFrame() {
  if (m_events.frame) m_events.frame(false);
  if (m_events.poll) m_events.poll(true);
}

// A count in the +1 form: (n div 256) + 1, then n mod 256.
void Operations::sendCount(int n) {
  // For example, 300 is sent as 2, 44, 256 as 2, 0, and 0 as 1, 0.
  m_link.Txdb(static_cast<uint8_t>(n / 256 + 1));
  m_link.Txdb(static_cast<uint8_t>(n % 256));
}

// Returns the last used word rounded up to a whole 256-word page, minus one, and never less than
// 255. Words whose 14 bits are all set count as unused. If the last non-blank word is 0x120, then
// used is 289 and the result is 511; a blank image gives 255. 12-bit counts pass unchanged.
int Operations::trim(int c) const {
  if (isTwelveBit(device())) return c;
  int i = std::min(c, kCodeImageWords - 1);
  while (i >= 0 && (m_image.code[i] & 0x3FFF) == 0x3FFF) --i;
  int used = i + 1;
  return std::max(255, (used + 255) / 256 * 256 - 1);
}

// Reads byte by byte with Rxd; each byte gets `attempts` tries. False after a byte that never came.
bool Operations::readInto(uint8_t* buffer, int count, int attempts, int progressTotal) {
  // The link state is set good before each try so Rxd's own verdict can be read. After success it
  // is put back to what it was, so a state set before this call survives.
  for (int i = 0; i < count; ++i) {
    const int before = m_link.linkState();
    bool got = false;
    for (int a = 0; a < attempts && !got; ++a) {
      m_link.setLinkState(kLinkGood);
      int value = m_link.Rxd();
      got = m_link.linkState() == kLinkGood;
      if (got) buffer[i] = static_cast<uint8_t>(value);
    }
    // A failed byte leaves the state Rxd set, and the bytes after it are not read.
    if (!got) return false;
    m_link.setLinkState(before);
    if (progressTotal > 0 && i % (2 * kProgressWords) == 0) progress(i, progressTotal, i / 2);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Reading

void Operations::Lesen() {
  const int d = device();
  // Long reads come from BlankCheck and check_osc; they leave both images as they are.
  if (!m_link.longRead()) {
    if (m_compareRead) {
      Clear(m_image, kComparePart);
    } else {
      Clear(m_image, kCodePart);
      if (m_events.imageChanged) m_events.imageChanged();
    }
  }
  int n = readCount(d);
  // A verify or compare read asks only up to the trimmed end of the code, plus the two words the
  // count carries beyond it.
  if (!m_link.longRead() && (m_verifyAfterProgram || m_compareRead)) n = trim(n - 2) + 2;
  // 12-bit answers carry six more words; decodeRead takes n − 5 of them as code, after the leading
  // configuration word.
  if (isTwelveBit(d)) n += 6;

  // Bytes never received stay 0xFF, so they read as blank.
  m_image.readBuffer.fill(0xFF);
  m_link.Txdb('L');
  sendCount(n);
  uint8_t* buffer = m_image.readBuffer.data();
  // Two bytes per word. 14-bit parts then send the 16 bytes of 0x2000..0x2007, with three tries
  // each and no progress.
  bool ok = readInto(buffer, 2 * n, kByteAttempts, 2 * n);
  if (ok && !isTwelveBit(d)) ok = readInto(buffer + 2 * n, kConfigAreaBytes, kConfigAreaAttempts, 0);
  if (!ok) m_link.setLinkState(kLinkNoAnswer);

  // Only a plain read claims the image for the current device.
  if (!m_verifyAfterProgram && !m_compareRead) m_image.device = d;
  // A long compare read (check_osc) is still decoded; BlankCheck's long read is not, as it
  // inspects the raw buffer itself.
  if (ok && (!m_link.longRead() || m_compareRead)) decodeRead(n, 2 * n);
}

// 12-bit answers start with the configuration word; 14-bit ones end with 0x2000..0x2007.
void Operations::decodeRead(int n, int bytesRead) {
  const int d = device();
  const uint8_t* b = m_image.readBuffer.data();
  const bool twelve = isTwelveBit(d);
  // Parallel-group words come as the high bits shifted by 4 plus a low nibble, the same split
  // Schreiben sends.
  const int shift = isParallelGroup(d) ? 4 : 8;
  auto& target = m_compareRead ? m_image.compare : m_image.code;
  const int first = twelve ? 2 : 0;
  const int words = twelve ? n - 5 : n;
  m_decodedWords = words;
  for (int j = 0; j < words && j < kCodeImageWords; ++j)
    target[j] = static_cast<uint16_t>((b[first + 2 * j] << shift) + b[first + 2 * j + 1]);

  unsigned config;
  // On 14-bit parts, offsets 14 and 15 of the 16-byte area are word 0x2007.
  if (twelve) config = b[0] * (isParallelGroup(d) ? 16u : 256u) + b[1];
  else config = b[2 * n + 14] * 256u + b[2 * n + 15];
  // A compare read keeps the image's configuration and stores the device's configuration apart for
  // Verify.
  if (m_compareRead) m_readBackConfig = static_cast<uint16_t>(config);
  else m_image.config = static_cast<uint16_t>(config);

  // The four ID words start at p; only the low nibble of every second byte counts. The guard skips
  // an answer too short to hold them.
  int p = twelve ? bytesRead - 7 - (isOtherTwelveBit(d) ? 4 : 0) : 2 * n + 1;
  if (!m_compareRead && p >= 0) {
    auto nibble = [&](int k) { return b[p + k] & 0x0F; };
    // For example, nibbles 1, 2, 3 and 4 give "1234".
    m_image.id = hexByteText(nibble(0) * 16 + nibble(2)) + hexByteText(nibble(4) * 16 + nibble(6));
  }
  if (!m_compareRead && m_events.imageChanged) m_events.imageChanged();
}

void Operations::readProgram() {
  if (!askYesNo({64})) return;
  beginFrame(65);
  if (m_events.view) m_events.view(false);
  m_link.setLinkState(kLinkGood);
  Lesen();
  // The link state itself is passed as the message part.
  if (m_link.linkState() != kLinkGood) show(MessageKind::Error, {m_link.linkState()});
  endFrame();
}

// ---------------------------------------------------------------------------------------------
// Verify

void Operations::Verify() {
  const int d = device();
  const bool twelve = isTwelveBit(d);
  m_link.setLinkState(kLinkGood);
  // The read goes to the compare image; the flag is cleared at once so later reads fill the code
  // image again.
  m_compareRead = true;
  Lesen();
  m_compareRead = false;
  // Counts the words compared; the error address is derived from it.
  m_counter = 0;
  if (m_link.linkState() == kLinkGood) {
    const int c = codeWords(d);
    int e = trim(c - 1) + 1;
    if (e > c) e = trim(c - 1);
    // These parts are compared one word short of the end.
    if (in(d, {{20, 21}, {35, 37}, {51, 54}, {73, 76}, {81, 82}})) e -= 1;
    // Only a standalone verify allows for protection, judged from the configuration read back.
    const bool hidden = !m_verifyAfterProgram && readProtected(d, m_readBackConfig);
    const unsigned mask = wordMask(d);
    // After programming, 12-bit parts skip the first two words.
    for (int j = (twelve && m_verifyAfterProgram) ? 2 : 0; j < e; ++j) {
      unsigned expected = hidden ? scrambled(m_image.code[j], twelve) : m_image.code[j];
      unsigned actual = m_image.compare[j];
      // The 12F629/675 and 16F630/676 keep their calibration word at the top.
      if (in(d, {{60, 61}, {68, 69}}) && j == e - 1 && (actual & mask) == mask) actual = m_calibrationValue;
      ++m_counter;
      // Only bits inside the device's word mask count. The first difference stops the loop, with
      // the counter including that word.
      if ((expected ^ actual) & mask) {
        m_link.setLinkState(kLinkCodeDiffers);
        break;
      }
    }
    // The seven words past the end are compared in their low nibble only, except on 83–85.
    if (m_link.linkState() == kLinkGood && !in(d, {{83, 85}})) {
      for (int j = e; j < e + 7; ++j)
        if ((expectedAfterCode(j) ^ m_image.compare[j]) & 0x0F) {
          m_link.setLinkState(kLinkCodeDiffers);
          break;
        }
    }
    // After programming, any difference is reported as state 7, the configuration one.
    if (m_verifyAfterProgram && m_link.linkState() == kLinkCodeDiffers) m_link.setLinkState(kLinkConfigDiffers);
    if (in(d, {{73, 76}})) m_image.config |= 0x0003;
    if (!m_verifyAfterProgram) {
      // 12-bit parts other than 73–76 compare 4 configuration bits, the others 5. The counter of
      // −2 makes the address negative, which is shown as "CFG.".
      unsigned configMask = (twelve && !in(d, {{73, 76}})) ? 0x0F : 0x1F;
      if ((m_readBackConfig ^ m_image.config) & configMask) {
        m_link.setLinkState(kLinkCodeDiffers);
        m_counter = -2;
      }
    }
  }
  if (m_verifyAfterProgram) return;
  if (m_link.linkState() == kLinkGood) return show(MessageKind::Information, {3});
  // On a 14-bit part, a difference at word 5 leaves the counter at 6, so address 5 is shown.
  int address = m_counter - 1 - (twelve ? 2 : 0);
  show(MessageKind::Error, {m_link.linkState(), address < 0 ? std::string("CFG.") : hexWordText(address)});
}

// Words just past program memory. On 12-bit parts four of them are the IDs, which are
// programmed from the ID string, so that is what they must hold where the read reached them.
unsigned Operations::expectedAfterCode(int j) const {
  // k counts words past program memory. Only the first four on 12-bit parts, and only where the
  // read reached them, come from the ID.
  const int k = j - codeWords(device());
  if (!isTwelveBit(device()) || k < 0 || k >= 4 || j >= m_decodedWords) return m_image.code[j];
  std::string id = m_image.id.substr(0, 4);
  id.resize(4, '0');
  // Each ID digit is the expected value; missing digits count as '0' and non-hex ones as 0. "A5"
  // expects 10, 5, 0, 0.
  return static_cast<unsigned>(std::max(0, hexByte(std::string(1, id[k]))));
}

void Operations::verify() {
  beginFrame(67);
  Verify();
  endFrame();
}

// ---------------------------------------------------------------------------------------------
// Blank check

void Operations::BlankCheck(bool silent) {
  const int d = device();
  if (m_events.status) m_events.status(53);
  // Long read: the images stay as they are, and receiveByte waits longer.
  m_link.setLongRead(true);
  m_link.setLinkState(kLinkGood);
  const int b = blankCheckCount(d);
  int m = 0;
  uint8_t h = 0xFF;
  // These parts are read whole. Even bytes are checked under mask 0xCF, odd bytes must be 0xFF, up
  // to byte b inclusive.
  if (isOtherTwelveBit(d)) {
    Lesen();
    const uint8_t* buffer = m_image.readBuffer.data();
    for (int i = 0; i <= b && m_link.linkState() == kLinkGood; ++i) {
      bool blank = i % 2 == 0 ? (buffer[i] & 0xCF) == 0xCF : buffer[i] == 0xFF;
      if (!blank) m_link.setLinkState(kLinkNotBlank);
    }
  } else {
    // One stale queued byte is dropped before the command.
    if (m_link.queued() > 0) m_link.Rxd();
    m_link.setLinkState(kLinkGood);
    m_link.Txdb('B');
    sendCount(b - 2);
    uint8_t g, f, dd;
    // The answer is read as a sliding window of four bytes h, g, f, dd; each shiftIn moves it on
    // by one byte.
    h = static_cast<uint8_t>(m_link.Rxd());
    g = static_cast<uint8_t>(m_link.Rxd());
    f = static_cast<uint8_t>(m_link.Rxd());
    dd = static_cast<uint8_t>(m_link.Rxd());
    auto shiftIn = [&] { h = g, g = f, f = dd, dd = static_cast<uint8_t>(m_link.Rxd()); };
    if (m_link.queued() > 0) shiftIn();
    // Progress bytes 'S' may come first; bounded like every other wait on the board.
    for (int extra = 0; h == 'S' && !isParallelGroup(d) && extra < kMaxDrainBytes; ++extra) shiftIn();
    // Outside the parallel group, the top two bits of f are not part of the count.
    if (!isParallelGroup(d)) f &= 0x3F;
    // f and dd together give the count m, and any non-zero count means a word is not blank.
    if (m_link.linkState() == kLinkGood && f + dd != 0) {
      m_link.setLinkState(kLinkNotBlank);
      m = f * 256 + dd;
      if (isOtherTwelveBit(d)) m -= 258;
    }
  }
  m_link.setLongRead(false);
  if (m_link.linkState() != kLinkGood) {
    // For example, b = 1024 and m = 0x100 show address 0x02FC.
    show(MessageKind::Error, {m_link.linkState(), hexWordText(static_cast<unsigned>(b - m - 4) & 0xFFFF)});
  } else if (!silent) {
    std::vector<MessagePart> text{5};
    // Parallel-group parts answer h = 0xFF unless the board reports one-time-programmable state;
    // 252, 253 and 254 each add their own message line.
    if (isParallelGroup(d) && h != 0xFF) {
      text.push_back(std::string("\n\rO.T.P.\n\r"));
      if (h == 252) text.push_back(56);
      else if (h == 253) text.push_back(54);
      else if (h == 254) text.push_back(55);
    }
    show(MessageKind::Information, text);
  }
}

void Operations::blankCheck(bool silent) {
  beginFrame(53);
  BlankCheck(silent);
  // While a calibration restore is pending, the frame is left open.
  if (!m_calibrationRestore) endFrame();
}

// ---------------------------------------------------------------------------------------------
// Calibration word and erase

void Operations::check_osc() {
  const int d = device();
  // The mask also serves as "no calibration word found": m_calibrationValue keeps it unless a word
  // is read.
  m_calibrationMask = calibrationAtTop(d) ? 0x0FFF : 0x3FFF;
  m_calibrationValue = m_calibrationMask;
  if (!hasCalibrationWord(d)) return;
  m_link.setLongRead(true);
  m_compareRead = true;
  m_verifyAfterProgram = false;
  if (m_events.status) m_events.status(81);
  Lesen();
  // The calibration word's address: 261 below the program count for parts that keep it at the top,
  // or one below it on 60–61 and 68–69.
  int k = programCount(d);
  if (calibrationAtTop(d)) k -= kTwelveBitExtra;
  else if (in(d, {{60, 61}, {68, 69}})) k -= 1;
  k = std::clamp(k, 0, kCodeImageWords - 1);
  // Everything below the word is blanked in the compare image, so a restore from it writes the
  // calibration word and blanks before it.
  std::fill(m_image.compare.begin(), m_image.compare.begin() + k, m_calibrationMask);
  m_calibrationValue = m_image.compare[k] & m_calibrationMask;
  m_link.setLongRead(false);
  m_compareRead = false;
}

// Erase command byte by device range.
static uint8_t eraseCommand(int d) {
  if (in(d, {{62, 67}, {70, 71}})) return 'C';
  if (in(d, {{60, 61}, {68, 69}, {72, 97}})) return 'e';
  return 'E';
}

void Operations::Bulk_erase(bool silent) {
  if (m_remote) silent = true;
  // askYesAbort with message 57; an unset callback or No ends the erase here.
  if (!silent && !(m_events.askYesAbort && m_events.askYesAbort(57))) return;
  const int d = device();
  m_link.setLinkState(kLinkGood);
  // The calibration word is read before erasing, as the erase clears it.
  check_osc();
  if (isElectricallyErasable(d)) {
    if (m_events.poll) m_events.poll(false);
    // Opens the frame as beginFrame does; the endFrame below closes it.
    m_link.Wait(kOperationStartPause);
    if (m_events.frame) m_events.frame(true);
    if (m_events.status) m_events.status(58);
    m_link.Txdb(eraseCommand(d));
    m_link.Wait(kEraseTime);
    m_calibrationRestore = true;
    BlankCheck(silent);
  }
  // Offers to write back a calibration word found before the erase; Schreiben then sends the
  // compare image prepared by check_osc.
  if (m_calibrationValue != m_calibrationMask &&
      askYesNo({std::string("OSCCAL = ") + hexWordText(m_calibrationValue), 15})) {
    if (m_events.status) m_events.status(63);
    progress(0, 1, 0);
    m_calibrationRestore = true;
    Schreiben();
  }
  m_calibrationRestore = false;
  endFrame();
}

void Operations::erase(bool silent) { Bulk_erase(silent); }

// ---------------------------------------------------------------------------------------------
// Programming

// Parts that keep their calibration word get it back at the top of what is programmed; a
// 10F20x or 12F50x without a valid one asks for a value first.
void Operations::keepCalibrationWord(int& count, int size) {
  const int d = device();
  bool internal = m_events.internalOscillator && m_events.internalOscillator();
  // Acts only for parts that keep the word, when the program falls short of the full size (or the
  // word sits at the top), the oscillator callback answers true, and no restore is running.
  if (!keepsCalibrationWord(d) || !(count != size || calibrationAtTop(d)) || !internal || m_calibrationRestore)
    return;
  check_osc();
  // Values 0 and all-ones count as invalid; the front-end is then offered the image's word to
  // correct.
  if (calibrationAtTop(d) && (m_calibrationValue == m_calibrationMask || m_calibrationValue == 0)) {
    const int at = count - kTwelveBitExtra;
    std::optional<uint16_t> typed;
    if (m_events.askCalibration && at >= 0) typed = m_events.askCalibration(m_image.code[at]);
    if (typed) {
      m_calibrationValue = *typed;
      m_calibrationEntered = true;
      // Stored in both images so that the verify after programming agrees.
      m_image.code[at] = m_image.compare[at] = m_calibrationValue;
      if (m_events.imageChanged) m_events.imageChanged();
    }
  }
  if (m_calibrationValue != m_calibrationMask) {
    // The word's own address: the top of program memory, which on 12-bit parts lies 261 below
    // their program count (size - 1 there would be outside program memory, and the verify that
    // follows would then find the device's calibration word missing from the image).
    const int at = isTwelveBit(d) ? size - kTwelveBitExtra : size - 1;
    m_image.code[at] = m_image.compare[at] = m_calibrationValue;
    // The whole memory is then sent, so that the word at the top is reached.
    count = size;
    if (m_events.imageChanged) m_events.imageChanged();
  }
}

// Block-writing parts count in blocks; a count that is not a whole number of 256 blocks is
// rounded up to the next one. Worked example: a 16F877A with 512 words sends 1, 0 (2048 words).
void Operations::sendProgramCount(int& count) {
  const int g = deviceInfo(device())->blockFactor;
  // Block counts are rounded up to 256 blocks: with g = 4, 1000 words become 1024, and 256 is sent
  // as 1, 0. A factor of 1 is never rounded. The count is sent high byte first, not in the +1
  // form.
  if (g > 1 && (count / g) % 256 != 0) count = g * 256 * ((count / g) / 256 + 1);
  const int announced = count / g;
  m_link.Txdb(static_cast<uint8_t>((announced >> 8) & 0xFF));
  m_link.Txdb(static_cast<uint8_t>(announced & 0xFF));
}

void Operations::Schreiben() {
  const int d = device();
  if (!deviceInfo(d)) return show(MessageKind::Error, {59});
  const int size = programCount(d);
  // For a size of 1024 with code up to 0x120, 512 words are sent.
  int count = m_calibrationRestore ? size : trim(size - 1) + 1;
  keepCalibrationWord(count, size);
  if (m_events.status) m_events.status(m_calibrationRestore ? 84 : 61);
  progress(0, 1, 0);
  if (count == 0) return show(MessageKind::Error, {59});

  const bool twelve = isTwelveBit(d), parallel = isParallelGroup(d), other = isOtherTwelveBit(d);
  const bool padded = other && !in(d, {{83, 85}});  // send the calibration slot themselves
  m_link.Txdb('S');
  sendProgramCount(count);
  // last is the final index sent; on 12-bit parts the top 261 of the count are not code.
  int last = twelve ? count - kTwelveBitExtra : count - 1;
  if (other) {
    // These parts take two 0xFF bytes before the code.
    m_link.Txdb(0xFF);
    m_link.Txdb(0xFF);
    // Without an entered calibration value the last word is left out of the loop; the slot after
    // the loop takes its place.
    if (padded && !m_calibrationEntered) last -= 1;
  }
  const auto& source = m_calibrationRestore ? m_image.compare : m_image.code;
  for (int i = 0; i <= last && i < kCodeImageWords; ++i) {
    // Stopping ends the transmission mid-stream; nothing further is sent.
    if (stopped()) return;
    const unsigned w = source[i];
    if (parallel) {
      // The parallel group gets the word's upper bits shifted by 4, then its low nibble, with a
      // pause after each word.
      m_link.Txdb(static_cast<uint8_t>((w >> 4) & 0xFF));
      m_link.Txdb(static_cast<uint8_t>(w & 0x0F));
      m_link.Wait(kParallelWordPause);
    } else {
      m_link.Txdb(static_cast<uint8_t>((w >> 8) & 0xFF));
      m_link.Txdb(static_cast<uint8_t>(w & 0xFF));
    }
    if (i % kProgressWords == 0) {
      progress(i, last + 1, i);
      if (m_events.processEvents) m_events.processEvents();
    }
  }
  if (stopped()) return;
  if (padded && !m_calibrationEntered) {
    // Top-calibration parts send their saved value, the others 0xFFFF.
    unsigned slot = calibrationAtTop(d) ? m_calibrationValue : 0xFFFF;
    m_link.Txdb(static_cast<uint8_t>((slot >> 8) & 0xFF));
    m_link.Txdb(static_cast<uint8_t>(slot & 0xFF));
  }
  // Four ID digits, padded with '0', each as 0xFF then 0xF0 | digit; "12" sends F1, F2, F0, F0.
  // Devices 83–85 get 0xFF for every digit.
  std::string id = m_image.id.substr(0, 4);
  id.resize(4, '0');
  for (char c : id) {
    int digit = hexByte(std::string(1, c));
    m_link.Txdb(0xFF);
    m_link.Txdb(in(d, {{83, 85}}) ? 0xFF : static_cast<uint8_t>((digit < 0 ? 0 : digit) | 0xF0));
  }
  if (other)
    for (int i = 0; i < 6; ++i) m_link.Txdb(0xFF);
  m_link.Wait(kAfterProgramPause);
}

void Operations::programConfigurationWithRetries(bool pauses) {
  // Up to kConfigAttempts + 1 tries; the first good one ends the loop.
  for (int attempt = 0; attempt <= kConfigAttempts; ++attempt) {
    m_link.setLinkState(kLinkGood);
    Fuse(m_link, device(), m_image.config, m_modes);
    if (m_link.linkState() == kLinkGood) return;
    if (pauses && attempt < kConfigAttempts - 1) m_link.Wait(kAfterProgramPause);
  }
}

void Operations::programCode(bool combined) {
  if (!m_remote && !combined && !askYesNo({60})) return;
  beginFrame(61);
  m_link.clearErrorCount();
  // Cleared so that Schreiben sends the calibration slot unless a value is entered during this
  // run.
  m_calibrationEntered = false;
  m_link.setLinkState(kLinkGood);
  Schreiben();
  m_link.Wait(kAfterProgramPause);
  if (!stopped()) {
    if (m_events.status) m_events.status(62);
    // With this flag, Verify shows nothing and reports a difference as state 7.
    m_verifyAfterProgram = true;
    Verify();
    m_verifyAfterProgram = false;
    m_link.Wait(kAfterProgramPause);
    // The configuration is programmed only after the code verified.
    if (m_link.linkState() == kLinkGood && !stopped()) {
      if (m_events.status) m_events.status(63);
      programConfigurationWithRetries(true);
    }
  }
  if (!stopped()) {
    if (m_link.linkState() != kLinkGood) show(MessageKind::Error, {7});
    else if (!m_remote) show(MessageKind::Information, {6});
  }
  endFrame();
}

void Operations::programConfiguration() {
  if (!askYesNo({68})) return;
  if (m_events.poll) m_events.poll(false);
  m_link.Wait(kOperationStartPause);
  m_link.clearErrorCount();
  m_calibrationEntered = false;
  // Reads the calibration word, as keepCalibrationWord would, before the configuration goes out.
  check_osc();
  if (m_events.status) m_events.status(69);
  programConfigurationWithRetries(false);
  if (m_link.linkState() != kLinkGood) show(MessageKind::Error, {7});
  else show(MessageKind::Information, {6});
  if (m_events.poll) m_events.poll(true);
}

void Operations::eraseAndProgramCode(bool ask) {
  if (ask && !m_remote && !askYesNo({60})) return;
  // A silent erase; its blank check still shows an error.
  Bulk_erase(true);
  // combined skips programCode's own question.
  if (m_link.linkState() == kLinkGood) programCode(true);
}

void Operations::eraseAndProgramCodeAndData() {
  if (!m_remote && !askYesNo({60})) return;
  Bulk_erase(true);
  if (m_link.linkState() != kLinkGood) return;
  // Data goes before the code, and the code is programmed only if the data verified.
  programData(true);
  if (m_events.view) m_events.view(false);
  if (m_link.linkState() == kLinkGood) programCode(true);
}

void Operations::programCodeAndData() {
  programData(false);
  if (m_link.linkState() == kLinkGood) programCode(false);
}

// ---------------------------------------------------------------------------------------------
// Data EEPROM

// Waits, no longer than the link's read time-out, until the whole answer is queued.
bool Operations::dataReadWait(int bytes) {
  const auto limit = m_link.longRead() ? kLongReadTimeOut : kByteTimeOut;
  // 10 ms steps up to 1250 ms, or 8000 ms on a long read; that is at most 125 or 800 checks.
  for (auto waited = 0ms; m_link.queued() < bytes; waited += 10ms) {
    if (waited >= limit) return false;
    m_link.Wait(10ms);
  }
  return true;
}

void Operations::Data_read() {
  const int d = device();
  const int size = dataBytes(d);
  if (size == 0) return;
  m_link.Txdb('r');
  // The reply's first byte must be the command's echo; otherwise state 1 is set, but the exchange
  // carries on.
  if (m_link.reply()[0] != 'r') m_link.setLinkState(kLinkNoAnswer);
  m_link.Txdb(1);
  m_link.Txdb(static_cast<uint8_t>(size & 0xFF));
  dataReadWait(2 * size);
  bool ok = true;
  for (int i = 0; i < size && ok; ++i) {
    uint8_t pair[2];
    // Each cell comes as two bytes, and only the second is kept. A short read stops the loop with
    // the state readBytes set.
    ok = m_link.readBytes(pair, 2) == 2;
    if (ok) m_image.readBuffer[i] = pair[1];
    if (i % kProgressWords == 0) progress(i, size, i * 16);
  }
  if (ok) {
    // When verifying, a mismatch sets state 10 and the image is kept; otherwise the image takes
    // the bytes read.
    if (m_verifyAfterProgram) {
      if (!std::equal(m_image.data.begin(), m_image.data.begin() + size, m_image.readBuffer.begin()))
        m_link.setLinkState(kLinkDataDiffers);
    } else {
      std::copy(m_image.readBuffer.begin(), m_image.readBuffer.begin() + size, m_image.data.begin());
    }
  }
  if (m_events.view) m_events.view(true);
  if (m_events.imageChanged) m_events.imageChanged();
}

void Operations::Prog_data() {
  const int size = dataBytes(device());
  m_link.Txdb('p');
  m_link.Txdb(1);
  m_link.Txdb(static_cast<uint8_t>(size & 0xFF));
  for (int i = 0; i < size && !stopped(); ++i) {
    // Each cell goes out as 0x00 followed by its byte; stopping cuts the list short.
    m_link.Txdb(0x00);
    m_link.Txdb(m_image.data[i]);
    if (i % kProgressWords == 0) progress(i, size, i * 16);
  }
}

void Operations::programData(bool combined) {
  if (!hasDataEeprom(device())) return;
  if (!m_remote && !combined && !askYesNo({72})) return;
  m_link.setLinkState(kLinkGood);
  if (m_events.status) m_events.status(73);
  Prog_data();
  // The read-back verifies what was just written.
  m_verifyAfterProgram = true;
  if (m_events.status) m_events.status(74);
  Data_read();
  m_verifyAfterProgram = false;
  // Message 75 on any failure; success is shown only when programData was asked for alone.
  if (m_link.linkState() != kLinkGood) show(MessageKind::Error, {75});
  else if (!m_remote && !combined) show(MessageKind::Information, {76});
}

void Operations::readData() {
  if (!hasDataEeprom(device()) || !askYesNo({77})) return;
  m_link.setLinkState(kLinkGood);
  if (m_events.status) m_events.status(78);
  Data_read();
  if (m_link.linkState() != kLinkGood) show(MessageKind::Error, {m_link.linkState()});
}

}  // namespace ky
