/*
 * Serves a VirtualBoard over the master side of a pseudo-terminal. run polls the master, and
 * serveInput reads each batch of received bytes. It passes them one at a time, under the mutex, to
 * the board together with the slave's current output speed. queueAnswer runs the board's answer
 * through the fault filter and stamps each byte with a due time, and sendDue writes the bytes that
 * are due in order. An abort from the board empties that queue. withBoard takes the same mutex, so
 * other code sees the board only between bytes.
 */
#include "programmer/board/ptyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ky {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kIdlePollMs = 50;
// One byte time at 9600 baud is 1000000 * 10 / 9600 = 1041 µs.
constexpr int kBitsPerByte = 10;  // start, 8 data, stop

// Speeds missing from the table count as 9600.
int speedValue(speed_t speed) {
  // clang-format off
  struct { speed_t constant; int value; } const kSpeeds[] = {
      {B50, 50},       {B110, 110},     {B150, 150},     {B300, 300},       {B600, 600},
      {B1200, 1200},   {B2400, 2400},   {B4800, 4800},   {B9600, 9600},     {B19200, 19200},
      {B38400, 38400}, {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800},
      {B921600, 921600}};
  // clang-format on
  for (auto s : kSpeeds)
    if (s.constant == speed) return s.value;
  return 9600;
}

}  // namespace

std::vector<uint8_t> FaultFilter::apply(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out;
  for (uint8_t b : bytes) {
    // The count runs over every byte across calls, dropped ones included: with dropEvery 3 the
    // 3rd, 6th, 9th... bytes are lost, whatever answer they belong to.
    ++m_sent;
    if (m_plan.dropEvery > 0 && m_sent % m_plan.dropEvery == 0) continue;
    if (m_plan.corruptEvery > 0 && m_sent % m_plan.corruptEvery == 0) b = static_cast<uint8_t>(~b);
    out.push_back(b);
  }
  return out;
}

PtyBoard::PtyBoard(BoardConfig config, FaultPlan faults) : m_board(config), m_faults(faults) {}

PtyBoard::~PtyBoard() {
  stop();
  if (m_master >= 0) ::close(m_master);
  if (m_slave >= 0) ::close(m_slave);
}

bool PtyBoard::open() {
  m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) return false;
  const char* name = ::ptsname(m_master);
  if (!name) return false;
  m_path = name;
  ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
  m_slave = ::open(m_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (m_slave < 0) return false;
  // Raw from the start: no echo or line editing before the programmer sets up its side.
  termios t{};
  // If the attributes cannot be read, the line keeps its defaults and open still succeeds.
  if (::tcgetattr(m_slave, &t) == 0) {
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, B9600);
    ::cfsetospeed(&t, B9600);
    ::tcsetattr(m_slave, TCSANOW, &t);
  }
  return true;
}

int PtyBoard::lineBaud() const {
  termios t{};
  // The speed is the one the PC set on its end; the board takes 2400 as an abort.
  if (::tcgetattr(m_slave, &t) != 0) return 9600;
  return speedValue(::cfgetospeed(&t));
}

void PtyBoard::withBoard(const std::function<void(VirtualBoard&)>& use) {
  std::lock_guard<std::mutex> lock(m_mutex);
  use(m_board);
}

// Paced, a byte reaches the PC one byte time after the line is free, and the byte being
// answered took one byte time to come in: an echoed byte costs two byte times.
void PtyBoard::queueAnswer(const std::vector<uint8_t>& bytes, int baud) {
  const bool pace = m_faults.plan().pace;
  const auto byteTime = std::chrono::microseconds(1000000LL * kBitsPerByte / baud);
  // Example at 9600 on an idle line: a 5-byte answer has its last byte due about 6 × 1041 µs ≈ 6.2
  // ms from now.
  auto due = Clock::now() + m_faults.plan().delay;
  if (pace) due = std::max(due + byteTime, m_lineFree);
  for (uint8_t b : m_faults.apply(bytes)) {
    if (pace) due += byteTime;
    m_out.push_back({due, b});
  }
  if (pace) m_lineFree = std::max(m_lineFree, due);
}

void PtyBoard::serveInput() {
  uint8_t buffer[256];
  for (;;) {
    // Ends on an empty line (n < 0 with the descriptor non-blocking) or on an error.
    ssize_t n = ::read(m_master, buffer, sizeof buffer);
    if (n <= 0) return;
    const int baud = lineBaud();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (ssize_t i = 0; i < n; ++i) {
      // Counting starts at 1: with silentAfter 10, bytes 1 to 10 are answered.
      long received = ++m_received;
      if (onByte) onByte(true, buffer[i]);
      // Silenced bytes never reach the board, so its state stops advancing as well.
      if (m_faults.silent(received)) continue;
      std::vector<uint8_t> answer = m_board.receive(buffer[i], baud);
      // The abort byte's own answer is empty, so it adds nothing to the queue after the clear.
      if (m_board.takeAbort()) {
        m_out.clear();
        m_lineFree = Clock::now();
      }
      queueAnswer(answer, baud);
    }
  }
}

void PtyBoard::sendDue() {
  const auto now = Clock::now();
  while (!m_out.empty() && m_out.front().due <= now) {
    uint8_t b = m_out.front().byte;
    ssize_t n = ::write(m_master, &b, 1);
    if (n != 1) return;  // the line is full; try again on the next round
    if (onByte) onByte(false, b);
    m_out.pop_front();
  }
}

int PtyBoard::msUntilNext() const {
  // Poll sleeps until the front byte is due, but never longer than 50 ms, so the stop flag is
  // checked at least that often.
  if (m_out.empty()) return kIdlePollMs;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_out.front().due - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, kIdlePollMs));
}

void PtyBoard::run(const std::atomic<bool>& stop) {
  while (!stop) {
    pollfd p{m_master, POLLIN, 0};
    int r = ::poll(&p, 1, msUntilNext());
    // A signal only repeats the loop, which then checks the flag; any other poll error ends
    // serving.
    if (r < 0 && errno != EINTR) break;
    if (r > 0 && (p.revents & POLLIN)) serveInput();
    // Called on every round, timeouts included, since due bytes wait only on the clock.
    sendDue();
  }
}

void PtyBoard::start() {
  m_stop = false;
  m_thread = std::thread([this] { run(m_stop); });
}

void PtyBoard::stop() {
  m_stop = true;
  // Also called from the destructor; without a started thread there is nothing to join.
  if (m_thread.joinable()) m_thread.join();
}

}  // namespace ky
