// How long a full programming run takes over a line paced at 9600 baud, against ky-board's
// logic on a pseudo-terminal: program, verify and configuration word of a part given by name.
// usage: bench_program_time [DEVICE] [WORDS]   (default 16F84, every word of it)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/devicetable.h"
#include "common/messages.h"
#include "programmer/board/ptyboard.h"
#include "programmer/frontend/ops/operations.h"
#include "programmer/serial/serial.h"

namespace {

// Answers every question with Yes and keeps the last report.
struct BenchUi : ky::OperationUi {
  std::string result = "no message";
  void report(ky::Severity severity, const std::string& text) override {
    result = (severity == ky::Severity::Error ? "error: " : "") + text;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int device = ky::deviceNumberByName(argc > 1 ? argv[1] : "16F84");
  if (device == ky::kNoDevice) {
    std::fprintf(stderr, "unknown device\n");
    return 2;
  }
  const int words = argc > 2 ? std::atoi(argv[2]) : ky::codeWords(device);

  ky::BoardConfig config;
  config.device = device;
  ky::FaultPlan paced;
  paced.pace = true;
  ky::PtyBoard board(config, paced);
  if (!board.open()) return 1;
  board.start();

  ky::TSerial port;
  port.setCOMPort(port.addPort(board.path()));
  if (!port.setActive(true)) return 1;
  ky::ProgrammerLink link(port);
  link.setDevice(device);
  link.readFirmwareDate();

  ky::MemoryImage image;
  image.device = device;
  for (int w = 0; w < words; ++w) image.code[w] = static_cast<uint16_t>(w & 0x0FFF);
  image.config = 0x3FF1;
  ky::MessageTable messages;  // without the message file a message reads as its number
  BenchUi ui;
  ky::Operations operations(link, image, messages, ui);

  auto start = std::chrono::steady_clock::now();
  operations.programCode(false);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s, %d words: %.2f s (%s, %d exchange errors)\n", ky::deviceInfo(device)->name, words, seconds,
              ui.result.c_str(), link.errorCount());
  port.setActive(false);
  board.stop();
  return 0;
}
