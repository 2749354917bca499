// ky-board's line: a pseudo-terminal whose other end the programmer opens like a serial port.
// Faults can be switched on so that the PC's failure paths and timing can be tried.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "programmer/board/board.h"

namespace ky {

struct FaultPlan {
  int dropEvery = 0;                   // every N-th byte the board would send is lost (0: none)
  int corruptEvery = 0;                // every N-th byte is sent with its bits inverted
  std::chrono::milliseconds delay{0};  // added before each answer
  long silentAfter = -1;               // after this many received bytes the board answers nothing more
  bool pace = false;                   // bytes leave at the line's rate (10 bit times each)
};

// Drop and corrupt, counted over every byte the board sends.
class FaultFilter {
 public:
  explicit FaultFilter(FaultPlan plan) : m_plan(plan) {}
  std::vector<uint8_t> apply(const std::vector<uint8_t>& bytes);
  bool silent(long received) const { return m_plan.silentAfter >= 0 && received > m_plan.silentAfter; }
  const FaultPlan& plan() const { return m_plan; }

 private:
  FaultPlan m_plan;
  long m_sent = 0;
};

class PtyBoard {
 public:
  PtyBoard(BoardConfig config, FaultPlan faults);
  ~PtyBoard();
  PtyBoard(const PtyBoard&) = delete;
  PtyBoard& operator=(const PtyBoard&) = delete;

  // Creates the pseudo-terminal; its path is what the programmer opens.
  bool open();
  const std::string& path() const { return m_path; }

  // Serves the line until `stop` is set (checked at least every 50 ms).
  void run(const std::atomic<bool>& stop);
  // The same on a thread of its own, for tests.
  void start();
  void stop();

  // The simulated board, locked against the serving thread.
  void withBoard(const std::function<void(VirtualBoard&)>& use);
  long bytesReceived() const { return m_received; }
  // Every byte received and sent, for a log or a test.
  std::function<void(bool received, uint8_t byte)> onByte;

 private:
  struct Pending {
    std::chrono::steady_clock::time_point due;
    uint8_t byte;
  };
  int lineBaud() const;
  void serveInput();
  void queueAnswer(const std::vector<uint8_t>& bytes, int baud);
  void sendDue();
  int msUntilNext() const;

  VirtualBoard m_board;
  FaultFilter m_faults;
  std::mutex m_mutex;
  int m_master = -1;
  int m_slave = -1;  // held open so that the PC closing its end does not hang up the line
  std::string m_path;
  std::deque<Pending> m_out;
  std::chrono::steady_clock::time_point m_lineFree{};
  std::atomic<long> m_received{0};
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace ky
