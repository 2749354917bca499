/*
 * Implements a POSIX serial port for the programmer link. It lists terminal devices under /dev as
 * ports numbered from 1, packs the settings into a fixed-width, checked string and reads them
 * back, and opens the chosen port raw and exclusive through termios. Each setter stores its value
 * in m_s and, if the port is open, applies it right away. applyLineSettings does nothing while the
 * port is closed, so setActive applies whatever was stored when it opens. read and write limit
 * their waits by a deadline: the time per byte at the current rate plus the configured time-out.
 */
#include "programmer/serial/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace ky {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Indexed by the TBaudrate value. baudrateValue falls back to 9600 for an index outside the table,
// and setLineSpeed searches it for an exact rate.
constexpr int kRates[kBaudrateCount] = {50,     110,    150,    300,    600,    1200,  2400,
                                        4800,   9600,   14400,  19200,  38400,  56000, 57600,
                                        115200, 128000, 230400, 256000, 460800, 921600};

// Rates that termios names; the others (14400, 56000, 128000, 256000) cannot be set here.
speed_t speedConstant(int rate) {
  switch (rate) {
    case 50: return B50;
    case 110: return B110;
    case 150: return B150;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
  }
  // B0 marks a rate termios cannot set, and applyLineSettings then fails. Opening the port at
  // 14400, for example, therefore fails.
  return B0;
}

constexpr const char* kPortPrefixes[] = {"ttyS", "ttyUSB", "ttyACM"};

// A ttyS node exists for every possible UART; the kernel reports type 0 where there is none.
bool uartPresent(const std::string& name) {
  std::ifstream type("/sys/class/tty/" + name + "/type");
  int value = -1;
  // A missing or unreadable type file counts as a present UART, so the port is kept rather than
  // hidden.
  if (!(type >> value)) return true;
  return value != 0;
}

// Only names made of a known prefix followed by at least one digit and nothing else count. ttyUSB0
// counts; ttyUSB and ttyS0a do not. Because the error_code overload is used, an unreadable /dev
// gives an empty list instead of an exception.
std::vector<std::string> probePorts() {
  struct Found {
    int prefix;
    long number;
    std::string path;
  };
  std::vector<Found> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/dev", ec)) {
    std::string name = entry.path().filename().string();
    for (int p = 0; p < 3; ++p) {
      std::string prefix = kPortPrefixes[p];
      if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
      std::string digits = name.substr(prefix.size());
      if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
      if (p == 0 && !uartPresent(name)) continue;
      found.push_back({p, std::stol(digits), entry.path().string()});
    }
  }
  // ttyS ports come first, then ttyUSB, then ttyACM, each group ordered by its number as an
  // integer, so ttyUSB2 comes before ttyUSB10.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.prefix != b.prefix ? a.prefix < b.prefix : a.number < b.number;
  });
  std::vector<std::string> out;
  for (const Found& f : found) out.push_back(f.path);
  return out;
}

// Clamped at 0 once the deadline has passed, because a negative poll time-out would mean waiting
// forever.
int remainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// Milliseconds per byte, counting about 10 bits to a byte. At 9600 this is 1; at 300 it is 33; at
// 115200 the division gives 0, which is raised to 1.
int perByteMs(TBaudrate rate) { return std::max(1, 10000 / baudrateValue(rate)); }

}  // namespace

int baudrateValue(TBaudrate rate) {
  int i = static_cast<int>(rate);
  return i >= 0 && i < kBaudrateCount ? kRates[i] : 9600;
}

// ---------------------------------------------------------------------------------------------
// Port list

TCustomSerial::TCustomSerial() {
  refreshPorts();
  // Port 0 stands for no port, and setActive refuses to open it.
  m_comPort = anyPort() ? 1 : 0;
}

// Port numbers are positions in m_ports, so a refresh can renumber the ports. Paths added by hand
// are appended again when the probe did not find them.
void TCustomSerial::refreshPorts() {
  m_ports = probePorts();
  for (const std::string& path : m_added)
    if (std::find(m_ports.begin(), m_ports.end(), path) == m_ports.end()) m_ports.push_back(path);
}

// A path already in the list keeps its number. A new path is also remembered in m_added so that
// refreshPorts keeps it.
int TCustomSerial::addPort(const std::string& path) {
  if (int n = portNumber(path)) return n;
  m_added.push_back(path);
  m_ports.push_back(path);
  return static_cast<int>(m_ports.size());
}

bool TCustomSerial::portExists(int number) const {
  return number >= 1 && number <= static_cast<int>(m_ports.size());
}

std::string TCustomSerial::portName(int number) const {
  return portExists(number) ? m_ports[number - 1] : std::string();
}

// Returns 0 when the path is not listed, which lets addPort use the result as a test.
int TCustomSerial::portNumber(const std::string& path) const {
  auto it = std::find(m_ports.begin(), m_ports.end(), path);
  return it == m_ports.end() ? 0 : static_cast<int>(it - m_ports.begin()) + 1;
}

// ---------------------------------------------------------------------------------------------
// Settings record and string

namespace {

// Layout of the settings string: "RRS0", then fields of fixed width, then a 3-digit check value.
std::string fixed(long value, int width) {
  char buffer[32];
  // Zero-pads on the left, so fixed(7, 3) gives "007".
  std::snprintf(buffer, sizeof buffer, "%0*ld", width, value);
  return buffer;
}

// Reads consecutive decimal fields of fixed width. A field running past the end gives 0. A
// non-digit still advances the position. Both clear ok, which the caller checks once after the
// last field.
struct FieldReader {
  const std::string& text;
  size_t pos;
  bool ok = true;
  long next(int width) {
    if (pos + width > text.size()) {
      ok = false;
      return 0;
    }
    long value = 0;
    for (int i = 0; i < width; ++i) {
      char c = text[pos + i];
      if (c < '0' || c > '9') ok = false;
      value = value * 10 + (c - '0');
    }
    pos += width;
    return value;
  }
};

// XOR of the bytes, so the result lies between 0 and 255 and always fits in the three-digit check
// field.
int checkValue(const std::string& text, size_t length) {
  int x = 0;
  for (size_t i = 0; i < length && i < text.size(); ++i) x ^= static_cast<unsigned char>(text[i]);
  return x;
}

}  // namespace

// The fields must keep exactly the order and widths that settingsFromString reads. Rate, data
// bits, parity and stop bits are stored as enum indices, not as values.
std::string settingsToString(const SerialSettings& s) {
  std::string t = "RRS0";
  t += fixed(s.port, 3) + fixed(s.baudrate, 2) + fixed(s.dataBits, 1) + fixed(static_cast<int>(s.parity), 1) +
       fixed(s.stopBits, 1);
  t += fixed(s.bufSizeTrm, 8) + fixed(s.bufSizeRec, 8);
  for (bool b : {s.handshakeRtsCts, s.handshakeDtrDsr, s.handshakeXOnXOff, s.rtsActive, s.dtrActive})
    t += b ? '1' : '0';
  t += fixed(s.xOnChar, 3) + fixed(s.xOffChar, 3) + fixed(s.xOffLimit, 8) + fixed(s.xOnLimit, 8);
  t += fixed(s.errorChar, 3) + fixed(s.eofChar, 3) + fixed(s.eventChar, 3);
  for (bool b : {s.continueOnXOff, s.useErrorChar, s.eliminateNullChar, s.abortOnError}) t += b ? '1' : '0';
  t += fixed(s.recTimeOut, 10) + fixed(s.trmTimeOut, 10);
  return t + fixed(checkValue(t, t.size()), 3);
}

SerialSettings settingsFromString(const std::string& text) {
  SerialSettings s;
  s.valid = false;
  // 91 characters are 4 for "RRS0", 84 field digits (8, 16, 5, 22, 9, 4 and 20), and 3 for the
  // check value.
  if (text.size() != 91 || text.compare(0, 4, "RRS0") != 0) return s;
  FieldReader r{text, 4};
  s.port = static_cast<int>(r.next(3));
  long rate = r.next(2), bits = r.next(1), parity = r.next(1), stop = r.next(1);
  s.bufSizeTrm = static_cast<int>(r.next(8));
  s.bufSizeRec = static_cast<int>(r.next(8));
  bool* lineFlags[] = {&s.handshakeRtsCts, &s.handshakeDtrDsr, &s.handshakeXOnXOff, &s.rtsActive,
                       &s.dtrActive};
  for (bool* f : lineFlags) *f = r.next(1) != 0;
  s.xOnChar = static_cast<int>(r.next(3));
  s.xOffChar = static_cast<int>(r.next(3));
  s.xOffLimit = static_cast<int>(r.next(8));
  s.xOnLimit = static_cast<int>(r.next(8));
  s.errorChar = static_cast<int>(r.next(3));
  s.eofChar = static_cast<int>(r.next(3));
  s.eventChar = static_cast<int>(r.next(3));
  bool* flags[] = {&s.continueOnXOff, &s.useErrorChar, &s.eliminateNullChar, &s.abortOnError};
  for (bool* f : flags) *f = r.next(1) != 0;
  s.recTimeOut = static_cast<int>(r.next(10));
  s.trmTimeOut = static_cast<int>(r.next(10));
  long check = r.next(3);
  // The check value covers the first 88 characters, that is everything before it.
  if (!r.ok || check != checkValue(text, 88)) return s;
  // The enum indices are checked only after the fields have been filled. A rejected string still
  // returns with valid false, and setSettings ignores such a record.
  if (rate >= kBaudrateCount || bits >= 5 || parity >= 5 || stop >= 3) return s;
  s.baudrate = static_cast<TBaudrate>(rate);
  s.dataBits = static_cast<TDataBits>(bits);
  s.parity = static_cast<TParityBit>(parity);
  s.stopBits = static_cast<TStopBits>(stop);
  s.valid = true;
  return s;
}

// ---------------------------------------------------------------------------------------------
// The port

TSerial::~TSerial() { setActive(false); }

// Closing always succeeds. Opening a port that is already open returns false and changes nothing.
bool TSerial::setActive(bool on) {
  if (!on) {
    if (m_fd >= 0) {
      ::ioctl(m_fd, TIOCNXCL);  // the exclusive mark outlives us while another side holds the tty
      ::close(m_fd);
    }
    m_fd = -1;
    return true;
  }
  if (m_fd >= 0) return false;
  m_lastError.clear();
  m_notATerminal = false;
  std::string path = portName(m_comPort);
  if (m_comPort < 1 || path.empty()) {
    m_lastError = std::strerror(ENODEV);
    return false;
  }
  // O_NOCTTY keeps the port from becoming the controlling terminal. O_NONBLOCK makes ::read and
  // ::write return at once, so read and write do their waiting through poll.
  m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (m_fd < 0) {
    m_lastError = std::strerror(errno);
    return false;
  }
  // Exclusive, like the communications port it stands for: a second program gets no access.
  const bool locked = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
  if (!locked || !::isatty(m_fd) || !applyLineSettings()) {
    m_lastError = std::strerror(errno);
    // Set only when the lock succeeded and the path was no terminal, so callers can tell that case
    // from a busy or unopenable port.
    m_notATerminal = locked && !::isatty(m_fd);
    ::close(m_fd);
    m_fd = -1;
    return false;
  }
  ::ioctl(m_fd, TIOCEXCL);
  applyModemLines();
  // Discards bytes that were queued before this program took the port.
  tcflush(m_fd, TCIOFLUSH);
  return true;
}

// Returns true while the port is closed, so settings can be changed before opening. Raw mode with
// VMIN and VTIME at 0 makes ::read return immediately, and CLOCAL ignores the carrier line.
bool TSerial::applyLineSettings() {
  if (m_fd < 0) return true;
  termios t{};
  if (tcgetattr(m_fd, &t) != 0) return false;
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  static const tcflag_t kSizes[] = {CS5, CS5, CS6, CS7, CS8};  // 4 data bits have no POSIX form
  t.c_cflag |= kSizes[m_s.dataBits];
  switch (m_s.parity) {
    case TParityBit::none: break;
    case TParityBit::odd: t.c_cflag |= PARENB | PARODD; break;
    case TParityBit::even: t.c_cflag |= PARENB; break;
    case TParityBit::mark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case TParityBit::space: t.c_cflag |= PARENB | CMSPAR; break;
  }
  // INPCK depends on m_parityCheck, which only setParityBit sets. This is why setSettings passes
  // the parity through that setter.
  if (m_parityCheck) t.c_iflag |= INPCK;
  if (m_s.stopBits != sb_1) t.c_cflag |= CSTOPB;  // 1.5 stop bits exist only as 2 here
  if (m_s.handshakeRtsCts) t.c_cflag |= CRTSCTS;
  if (m_s.handshakeXOnXOff) t.c_iflag |= IXON | IXOFF;
  t.c_cc[VSTART] = static_cast<cc_t>(m_s.xOnChar);
  t.c_cc[VSTOP] = static_cast<cc_t>(m_s.xOffChar);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  // When the rate cannot be set, nothing is applied. setActive then fails, but setBaudrate ignores
  // the result, so the port keeps its previous line settings.
  speed_t speed = speedConstant(baudrateValue(m_s.baudrate));
  if (speed == B0) return false;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  return tcsetattr(m_fd, TCSANOW, &t) == 0;
}

// DTR and RTS follow their flags unless a handshake drives them; a pseudo-terminal has neither.
void TSerial::applyModemLines() {
  if (m_fd < 0) return;
  int dtr = TIOCM_DTR, rts = TIOCM_RTS;
  if (!m_s.handshakeDtrDsr) ::ioctl(m_fd, m_s.dtrActive ? TIOCMBIS : TIOCMBIC, &dtr);
  if (!m_s.handshakeRtsCts) ::ioctl(m_fd, m_s.rtsActive ? TIOCMBIS : TIOCMBIC, &rts);
}

void TSerial::setBaudrate(TBaudrate rate) {
  m_s.baudrate = rate;
  applyLineSettings();
}

void TSerial::setDataBits(TDataBits bits) {
  m_s.dataBits = bits;
  applyLineSettings();
}

void TSerial::setParityBit(TParityBit parity) {
  m_s.parity = parity;
  m_parityCheck = parity != TParityBit::none;
  applyLineSettings();
}

void TSerial::setStopBits(TStopBits bits) {
  m_s.stopBits = bits;
  applyLineSettings();
}

// The buffer sizes and XON/XOFF limits are only stored and saved. applyLineSettings does not use
// them.
void TSerial::setBufSizeTrm(int size) { m_s.bufSizeTrm = std::max(16, size); }

// Re-clamping the XOFF limit to the new size also pulls the XON limit below it. With a size of
// 100, an XOFF limit of 200 and an XON limit of 150, the limits become 100 and 99.
void TSerial::setBufSizeRec(int size) {
  m_s.bufSizeRec = std::max(16, size);
  setXOffLimit(m_s.xOffLimit);
}

void TSerial::setXOffLimit(int limit) {
  m_s.xOffLimit = std::clamp(limit, 1, m_s.bufSizeRec);
  if (m_s.xOnLimit >= m_s.xOffLimit) m_s.xOnLimit = m_s.xOffLimit - 1;
}

// Keeps XON below XOFF. When the XOFF limit is 1, the XON limit becomes 0.
void TSerial::setXOnLimit(int limit) { m_s.xOnLimit = std::clamp(limit, 0, m_s.xOffLimit - 1); }

void TSerial::setHandshakeRtsCts(bool on) {
  m_s.handshakeRtsCts = on;
  applyLineSettings();
  applyModemLines();
}

// DTR/DSR handshaking has no termios flag here. It only stops applyModemLines from driving DTR.
void TSerial::setHandshakeDtrDsr(bool on) {
  m_s.handshakeDtrDsr = on;
  applyModemLines();
}

void TSerial::setHandshakeXOnXOff(bool on) {
  m_s.handshakeXOnXOff = on;
  applyLineSettings();
}

void TSerial::setRTSActive(bool on) {
  m_s.rtsActive = on;
  applyModemLines();
}

void TSerial::setDTRActive(bool on) {
  m_s.dtrActive = on;
  applyModemLines();
}

// A time-out of 0 makes read and write wait without limit, because they then pass -1 to poll.
void TSerial::setRecTimeOut(int ms) { m_s.recTimeOut = std::max(0, ms); }
void TSerial::setTrmTimeOut(int ms) { m_s.trmTimeOut = std::max(0, ms); }

SerialSettings TSerial::settings() const {
  SerialSettings s = m_s;
  s.port = m_comPort;
  s.valid = true;
  return s;
}

// The port is set first, and m_s.port is then taken from m_comPort, so the port number setCOMPort
// settled on wins over the record's. Limits are clamped after the buffer sizes so that they are
// checked against the new sizes.
void TSerial::setSettings(const SerialSettings& s) {
  if (!s.valid) return;
  setCOMPort(s.port);
  m_s = s;
  m_s.port = m_comPort;
  setParityBit(s.parity);
  setBufSizeTrm(s.bufSizeTrm);
  setBufSizeRec(s.bufSizeRec);
  setXOffLimit(s.xOffLimit);
  setXOnLimit(s.xOnLimit);
  setRecTimeOut(s.recTimeOut);
  setTrmTimeOut(s.trmTimeOut);
  applyLineSettings();
  applyModemLines();
}

// A rate that is not in the table is ignored.
void TSerial::setLineSpeed(int baud) {
  for (int i = 0; i < kBaudrateCount; ++i)
    if (kRates[i] == baud) return setBaudrate(static_cast<TBaudrate>(i));
}

// Retries after a signal with the full time-out again. A time-out of -1 waits until data arrives;
// 0 checks once.
bool TSerial::waitReadable(int timeoutMs) const {
  pollfd p{m_fd, POLLIN, 0};
  for (;;) {
    int r = ::poll(&p, 1, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    return r > 0 && (p.revents & POLLIN);
  }
}

// Without m_syncWait, the read takes only the bytes already queued and does not wait. With it, the
// whole read must finish by the deadline, and after the first byte the gap between bytes is also
// limited to recTimeOut. At 9600 baud, 64 bytes with recTimeOut 100 allow 164 ms in all. A return
// of 0 from ::read means the other side hung up.
int TSerial::read(uint8_t* buffer, int count) {
  if (m_fd < 0 || count <= 0) return 0;
  if (!m_syncWait) count = std::min(count, inQueue());
  const int rec = m_s.recTimeOut;
  const auto deadline = Clock::now() + std::chrono::milliseconds(perByteMs(m_s.baudrate) * count + rec);
  int got = 0;
  while (got < count) {
    int timeout = -1;
    if (rec > 0) {
      timeout = remainingMs(deadline);
      if (got > 0) timeout = std::min(timeout, rec);  // the gap allowed between two bytes
    }
    if (!m_syncWait) timeout = 0;
    if (!waitReadable(timeout)) break;
    ssize_t n = ::read(m_fd, buffer + got, static_cast<size_t>(count - got));
    if (n > 0) {
      got += static_cast<int>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      continue;
    } else {
      break;  // hang-up: the other side is gone
    }
  }
  return got;
}

// When the output buffer is full (EAGAIN), the write waits for room until the deadline, for
// example 256 + 50 = 306 ms at 115200 baud with trmTimeOut 50. Any other error, or a poll that
// times out, ends the write short. The return value is the number of bytes actually written.
int TSerial::write(const uint8_t* buffer, int count) {
  if (m_fd < 0 || count <= 0) return 0;
  const int trm = m_s.trmTimeOut;
  const auto deadline = Clock::now() + std::chrono::milliseconds(perByteMs(m_s.baudrate) * count + trm);
  int done = 0;
  while (done < count) {
    ssize_t n = ::write(m_fd, buffer + done, static_cast<size_t>(count - done));
    if (n > 0) {
      done += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    pollfd p{m_fd, POLLOUT, 0};
    int timeout = trm > 0 ? remainingMs(deadline) : -1;
    if (trm > 0 && timeout == 0) break;
    if (::poll(&p, 1, timeout) == 0) break;
  }
  return done;
}

// A closed port counts as hung up. A failed poll is reported as not hung up.
bool TSerial::hungUp() const {
  if (m_fd < 0) return true;
  pollfd p{m_fd, POLLIN, 0};
  if (::poll(&p, 1, 0) < 0) return false;
  return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int TSerial::inQueue() const {
  int n = 0;
  // Returns 0 when the ioctl fails.
  if (m_fd < 0 || ::ioctl(m_fd, FIONREAD, &n) != 0) return 0;
  return n;
}

int TSerial::outQueue() const {
  int n = 0;
  if (m_fd < 0 || ::ioctl(m_fd, TIOCOUTQ, &n) != 0) return 0;
  return n;
}

void TSerial::purge() {
  if (m_fd >= 0) tcflush(m_fd, TCIOFLUSH);
}

// m_syncWait is cleared for this one read so that it takes only what is queued without waiting,
// and is then restored. The string is shrunk to the bytes actually received.
std::string TSerial::readAll() {
  std::string out;
  int n = inQueue();
  if (n <= 0) return out;
  out.resize(static_cast<size_t>(n));
  bool sync = m_syncWait;
  m_syncWait = false;
  int got = read(reinterpret_cast<uint8_t*>(out.data()), n);
  m_syncWait = sync;
  out.resize(static_cast<size_t>(std::max(0, got)));
  return out;
}

// Can write fewer bytes than the string holds when write stops short, so callers should check the
// result.
int TSerial::writeString(const std::string& text) {
  return write(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
}

}  // namespace ky
