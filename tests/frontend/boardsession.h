// A programmer session against ky-board's pseudo-terminal: the board serves on its own thread,
// the link opens the terminal like a serial port, and the operations run as the window runs them.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/devicetable.h"
#include "common/messages.h"
#include "programmer/board/ptyboard.h"
#include "programmer/frontend/ops/operations.h"
#include "programmer/link.h"
#include "programmer/serial/serial.h"

namespace kytest {

// Answers the operations' questions from its own fields and keeps every question and report in
// arrival order, so a test can check afterwards what was asked and said.
struct RecordingUi : ky::OperationUi {
  std::vector<std::pair<ky::Severity, std::string>> reports;
  std::vector<std::string> questions;
  // Returned to every yes/no question; true unless a test changes it.
  bool answer = true;
  // Returned unchanged from askCalibration, so it stays empty unless a test sets a value.
  std::optional<uint16_t> calibrationAnswer;
  // Stays -1 until askCalibration is called, then holds the value the operation offered.
  int shownCalibration = -1;

  bool askYesNo(const std::string& text) override {
    questions.push_back(text);
    return answer;
  }
  void report(ky::Severity severity, const std::string& text) override {
    reports.push_back({severity, text});
  }
  std::optional<uint16_t> askCalibration(uint16_t shown) override {
    shownCalibration = shown;
    return calibrationAnswer;
  }
  // Gives an empty string when nothing was reported, so a test can print it without checking.
  std::string lastReport() const { return reports.empty() ? std::string() : reports.back().second; }
};

// Reads the message file from the source tree, found through KY_SOURCE_DIR, on every call.
inline ky::MessageTable shippedMessages() {
  ky::MessageTable m;
  m.load(std::string(KY_SOURCE_DIR) + "/data/ky_rur16.txt");
  return m;
}

// The default calibration of -1 is passed through to calibrationWord as given.
inline ky::BoardConfig boardWith(int device, int calibration = -1) {
  ky::BoardConfig c;
  c.device = device;
  c.calibrationWord = calibration;
  return c;
}

// Members are built in declaration order: link takes serial, and ops takes link, image, messages
// and ui, so all of them must stay declared above ops.
struct BoardSession {
  ky::PtyBoard board;
  ky::TSerial serial;
  ky::ProgrammerLink link;
  ky::MemoryImage image;
  ky::MessageTable messages = shippedMessages();
  RecordingUi ui;
  ky::Operations ops;

  // The byte hook is set before start so counting begins with the board's first byte. The serial
  // port is then pointed at the pseudo-terminal, and sleeps and settle pauses become zero. Reading
  // the firmware date is what should bring the link online.
  explicit BoardSession(ky::BoardConfig config, ky::FaultPlan faults = {})
      : board(config, faults), link(serial), ops(link, image, messages, ui) {
    EXPECT_TRUE(board.open());
    // Only bytes from the PC side are counted, each under its own value.
    board.onByte = [this](bool fromPc, uint8_t byte) {
      if (fromPc) ++receivedBytes[byte];
    };
    board.start();
    serial.setCOMPort(serial.addPort(board.path()));
    serial.setBaudrate(ky::br_009600);
    serial.setRecTimeOut(static_cast<int>(ky::kLinkReadTimeOut.count()));
    EXPECT_TRUE(link.openPort());
    link.setSleeper([](std::chrono::milliseconds) {});
    ops.setSettlePause(std::chrono::milliseconds(0));
    link.setDevice(config.device);
    image.device = config.device;
    link.readFirmwareDate();
    EXPECT_TRUE(link.online());
  }

  template <typename F>
  auto onBoard(F use) {
    // The result is value-initialised, assigned inside withBoard's callback and returned
    // afterwards, so use must return a default-constructible, assignable type.
    decltype(use(std::declval<ky::VirtualBoard&>())) result{};
    board.withBoard([&](ky::VirtualBoard& b) { result = use(b); });
    return result;
  }
  // The word as the part holds it: 12 or 14 bits.
  uint16_t boardWord(int address) {
    // The mask comes from the board's own device, not from the session's config.
    return onBoard([&](ky::VirtualBoard& b) { return uint16_t(b.word(address) & ky::wordMask(b.device())); });
  }
  int received(uint8_t byte) const { return receivedBytes[byte]; }

  // One counter per byte value, all starting at zero; atomics, because the board serves on its own
  // thread.
  std::array<std::atomic<int>, 256> receivedBytes{};
};

}  // namespace kytest
