// A model of the chip's single step on a pseudo-terminal, written from the protocol as the
// chip side states it: the program is a list of statement addresses run in order (the last one
// repeats, as a closing GOTO to itself does), each may set RAM bytes when it runs, after its
// stop; every byte the host sends
// comes back first (the one-wire echo).
//   at a stop: 'g' runs on, 'm' + 8 bytes sets breakpoints ('K'), 'r' ah al n -> n RAM bytes and
//   their checksum, 'w' ah al d cs -> 'K' or 'C'; anything else '?'
//   running: a 00h byte stops the program at its next statement
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fake_line.h"

namespace kytest {

struct FakeStatement {
  unsigned address;
  std::map<unsigned, uint8_t> sets;  // RAM address -> value, when the statement runs
};

class FakeStepper {
 public:
  explicit FakeStepper(std::vector<FakeStatement> program) : m_program(std::move(program)) {
    path = openFakeLine(m_master, m_slave);
    m_thread = std::thread([this] { serve(); });
  }
  ~FakeStepper() {
    m_stop = true;
    m_thread.join();
    ::close(m_master);
    ::close(m_slave);
  }

  std::string path;
  uint8_t ram(unsigned address) {
    std::lock_guard lock(m_mutex);
    return m_ram[address];
  }

 private:
  void serve() {
    while (!m_stop) {
      pollfd p{m_master, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
      uint8_t byte;
      if (::read(m_master, &byte, 1) != 1) continue;
      send({byte});
      std::lock_guard lock(m_mutex);
      if (!m_stopped) {
        if (byte == 0) stopAt(next());
        continue;
      }
      m_command.push_back(byte);
      answer();
    }
  }

  void send(const std::vector<uint8_t>& bytes) { (void)!::write(m_master, bytes.data(), bytes.size()); }

  // The current statement runs (it sets its bytes); the one after it is next.
  size_t next() {
    if (m_at < 0) return 0;
    for (auto [address, value] : m_program[static_cast<size_t>(m_at)].sets) m_ram[address] = value;
    return std::min(static_cast<size_t>(m_at) + 1, m_program.size() - 1);
  }

  void stopAt(size_t k) {
    m_at = static_cast<long>(k);
    m_stopped = true;
    const unsigned a = m_program[k].address;
    send({'B', uint8_t(a >> 8), uint8_t(a)});
  }

  void run() {
    m_stopped = false;
    const bool every = m_breaks[0] == 0xFFFF;
    for (int n = 0; n < 50; ++n) {
      size_t k = next();
      for (uint16_t b : m_breaks)
        if (every || b == m_program[k].address) return stopAt(k);
      m_at = static_cast<long>(k);
    }
  }

  void answer() {
    const uint8_t c = m_command[0];
    const size_t need = c == 'm' ? 9 : c == 'r' ? 4 : c == 'w' ? 5 : 1;
    if (m_command.size() < need) return;
    std::vector<uint8_t> cmd;
    cmd.swap(m_command);
    if (c == 'g') return run();
    if (c == 'm') {
      for (int k = 0; k < 4; ++k)
        m_breaks[static_cast<size_t>(k)] = uint16_t(cmd[1 + 2 * k] << 8 | cmd[2 + 2 * k]);
      return send({'K'});
    }
    const unsigned address = (cmd[1] << 8 | cmd[2]) & 0x1FF;
    if (c == 'r') {
      std::vector<uint8_t> out;
      unsigned sum = 0;
      for (int k = 0; k < (cmd[3] ? cmd[3] : 256); ++k) {
        out.push_back(m_ram[(address + k) & 0x1FF]);
        sum += out.back();
      }
      out.push_back(uint8_t(-sum));
      return send(out);
    }
    if (c == 'w') {
      if (((cmd[1] + cmd[2] + cmd[3] + cmd[4]) & 0xFF) != 0) return send({'C'});
      m_ram[address] = cmd[3];
      return send({'K'});
    }
    send({'?'});
  }

  std::vector<FakeStatement> m_program;
  std::array<uint8_t, 512> m_ram{};
  std::array<uint16_t, 4> m_breaks{};
  long m_at = -1;
  bool m_stopped = false;
  int m_master = -1, m_slave = -1;
  std::vector<uint8_t> m_command;
  std::mutex m_mutex;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
};

}  // namespace kytest
