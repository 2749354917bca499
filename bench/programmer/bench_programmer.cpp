// How close does programming and verifying a whole part come to the line's own limit?
// usage: bench_programmer [DEVICE]   (16F84 when none is named; 16F877A is the large case)
// At 9600 baud every byte takes 10 bit times and every byte the PC sends is echoed, so the bytes
// exchanged x 10 / 9600 s is the least time the run can take. ky-board paces the line: an
// answer leaves one byte time after the byte it answers came in, one byte time per byte.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "common/devicetable.h"
#include "common/messages.h"
#include "programmer/board/ptyboard.h"
#include "programmer/frontend/ops/operations.h"
#include "programmer/link.h"
#include "programmer/serial/serial.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBaud = 9600;

// Counts the bytes that cross the line in each direction.
class CountingLine : public ky::ByteChannel {
 public:
  explicit CountingLine(ky::TSerial& port) : m_port(port) {}
  bool open() override { return m_port.open(); }
  void close() override { m_port.close(); }
  bool isOpen() const override { return m_port.isOpen(); }
  void setLineSpeed(int baud) override { m_port.setLineSpeed(baud); }
  void setReadTimeout(std::chrono::milliseconds t) override { m_port.setReadTimeout(t); }
  int inQueue() const override { return m_port.inQueue(); }
  void purge() override { m_port.purge(); }
  int write(const uint8_t* buffer, int count) override {
    int n = m_port.write(buffer, count);
    m_sent += std::max(n, 0);
    return n;
  }
  int read(uint8_t* buffer, int count) override {
    int n = m_port.read(buffer, count);
    m_received += std::max(n, 0);
    return n;
  }
  long sent() const { return m_sent; }
  long received() const { return m_received; }

 private:
  ky::TSerial& m_port;
  long m_sent = 0, m_received = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const int k16F84 = ky::deviceNumberByName(argc > 1 ? argv[1] : "16F84");
  if (k16F84 == ky::kNoDevice) return std::fputs("unknown device\n", stderr), 2;
  ky::BoardConfig config;
  config.device = k16F84;
  ky::FaultPlan faults;
  faults.pace = true;
  ky::PtyBoard board(config, faults);
  if (!board.open()) return std::fputs("no pseudo-terminal\n", stderr), 1;
  board.start();

  ky::TSerial serial;
  serial.setCOMPort(serial.addPort(board.path()));
  serial.setRecTimeOut(static_cast<int>(ky::kLinkReadTimeOut.count()));
  CountingLine line(serial);
  ky::ProgrammerLink link(line);
  std::chrono::milliseconds fixedWaits{0};
  link.setSleeper([&](std::chrono::milliseconds ms) {
    fixedWaits += ms;
    std::this_thread::sleep_for(ms);
  });
  if (!link.openPort()) return std::fputs("cannot open the board's terminal\n", stderr), 1;
  link.setDevice(k16F84);
  link.readFirmwareDate();

  ky::MemoryImage image;
  image.device = k16F84;
  for (int a = 0; a < ky::codeWords(k16F84); ++a)
    image.code[a] = static_cast<uint16_t>((a * 37 + 0x123) & 0x3FFF);
  image.config = k16F84 == 34 ? 0x3FF1 : 0x3F72;
  image.id = "1234";
  ky::MessageTable messages;
  ky::OperationUi ui;
  ky::Operations ops(link, image, messages, ui);
  ops.setRemote(true);

  const long sent0 = line.sent(), received0 = line.received();
  fixedWaits = {};
  auto start = Clock::now();
  bool ok = ops.programCode(false);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  board.stop();

  long bytes = (line.sent() - sent0) + (line.received() - received0);
  double bound = bytes * 10.0 / kBaud;
  double waits = fixedWaits.count() / 1000.0;
  std::printf("%s, %d words programmed and verified: %s\n", ky::deviceInfo(k16F84)->name,
              ops.programmedWords(), ok ? "ok" : "FAILED");
  std::printf("bytes exchanged      %ld (sent %ld, received %ld)\n", bytes, line.sent() - sent0,
              line.received() - received0);
  std::printf("line bound           %.3f s  (bytes x 10 / %d)\n", bound, kBaud);
  std::printf("measured             %.3f s  (%.1f %% over the bound)\n", seconds,
              (seconds / bound - 1) * 100);
  std::printf(
      "  of which pauses    %.3f s  (settling, after programming and verifying, configuration answer)\n",
      waits);
  std::printf("without the pauses   %.3f s  (%.1f %% over the bound)\n", seconds - waits,
              ((seconds - waits) / bound - 1) * 100);
  return ok ? 0 : 1;
}
