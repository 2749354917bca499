// A model of the chip's serial loader on a pseudo-terminal, written from the protocol as the
// chip side states it, with faults that can be switched on. Like the one-wire cable, it hands
// every byte back (the echo) before it answers.
//   'R' ah al n        -> n words (n = 0: 256), high byte first, then the checksum byte
//   'W' ah al dh dl cs -> 'K' written, 'C' checksum wrong, 'A' address refused (nothing written)
//   'Q'                -> 'K'
//   anything else      -> '?'
// Refused: the first 256 words (200h bytes), addresses at or past the end, the loader's words.
// Flash: 14-bit parts gather four words and write them with the fourth; 18-series parts erase a
// 64-byte block at its first word.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fake_line.h"

namespace kytest {

struct LoaderFaults {
  bool silent = false;        // echoes, never answers (the chip runs its program)
  bool noEcho = false;        // the cable gives nothing back
  bool noFlash = false;       // a loader without flash access: 'R' and 'W' answer '?'
  std::set<unsigned> refuse;  // addresses always answered 'A'
  int checksumAnswers = 0;    // the next writes answered 'C' (line noise)
  long echoLostAfter = -1;    // after this many bytes received the echo stops
  long vanishAfter = -1;      // after this many bytes received the line closes
};

class FakeLoader {
 public:
  FakeLoader(int romWords, bool byteAddresses, LoaderFaults faults = {})
      : memory(romWords, byteAddresses ? 0xFFFF : 0x3FFF), m_byteAddresses(byteAddresses), m_faults(faults) {
    path = openFakeLine(m_master, m_slave);
    m_thread = std::thread([this] { serve(); });
  }
  ~FakeLoader() {
    m_stop = true;
    m_thread.join();
    if (m_master >= 0) ::close(m_master);
    if (m_slave >= 0) ::close(m_slave);
  }

  std::string path;
  // Loader words: [first, end) in word indexes, refused like the first ones.
  unsigned loaderFirst = 0, loaderEnd = 0;
  std::vector<uint16_t> memory;  // word index -> word

  std::vector<uint16_t> snapshot() {
    std::lock_guard lock(m_mutex);
    return memory;
  }
  void load(unsigned word, const std::vector<uint16_t>& words) {
    std::lock_guard lock(m_mutex);
    for (size_t k = 0; k < words.size(); ++k) memory[word + k] = words[k];
  }
  long writes() const { return m_writes; }  // 'W' commands taken whole
  long reads() const { return m_reads; }
  long received() const { return m_received; }
  bool quitSeen() const { return m_quit; }

 private:
  void serve() {
    while (!m_stop) {
      pollfd p{m_master, POLLIN, 0};
      if (m_master < 0 || ::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
      uint8_t byte;
      if (::read(m_master, &byte, 1) != 1) continue;
      ++m_received;
      if (m_faults.vanishAfter >= 0 && m_received > m_faults.vanishAfter) {
        ::close(m_master);
        ::close(m_slave);
        m_master = m_slave = -1;
        continue;
      }
      bool echo = !m_faults.noEcho && (m_faults.echoLostAfter < 0 || m_received <= m_faults.echoLostAfter);
      if (echo) send({byte});
      m_command.push_back(byte);
      std::vector<uint8_t> answer = take();
      if (!m_faults.silent) send(answer);
    }
  }

  void send(const std::vector<uint8_t>& bytes) {
    if (!bytes.empty() && m_master >= 0) (void)!::write(m_master, bytes.data(), bytes.size());
  }

  unsigned wordOf(unsigned address) const { return m_byteAddresses ? address / 2 : address; }

  bool refused(unsigned address) {
    if (m_faults.refuse.count(address)) return true;
    if (m_byteAddresses && (address & 1)) return true;
    unsigned word = wordOf(address);
    return word < 256 || word >= memory.size() || (word >= loaderFirst && word < loaderEnd);
  }

  // The answer once the command is whole; nothing while it is not.
  std::vector<uint8_t> take() {
    const uint8_t c = m_command[0];
    const size_t need = c == 'R' ? 4 : c == 'W' ? 6 : 1;
    if (m_command.size() < need) return {};
    std::vector<uint8_t> cmd;
    cmd.swap(m_command);
    std::lock_guard lock(m_mutex);
    if (c == 'Q') return m_quit = true, std::vector<uint8_t>{'K'};
    if ((c != 'R' && c != 'W') || m_faults.noFlash) return {'?'};
    unsigned address = cmd[1] << 8 | cmd[2];
    if (c == 'R') {
      ++m_reads;
      int n = cmd[3] ? cmd[3] : 256;
      std::vector<uint8_t> out;
      unsigned sum = 0;
      for (int k = 0; k < n; ++k) {
        unsigned word = wordOf(address) + k;
        uint16_t w = word < memory.size() ? memory[word] : 0;
        out.push_back(uint8_t(w >> 8));
        out.push_back(uint8_t(w));
        sum += (w >> 8) + (w & 0xFF);
      }
      out.push_back(uint8_t(-sum));
      return out;
    }
    ++m_writes;
    if (((cmd[1] + cmd[2] + cmd[3] + cmd[4] + cmd[5]) & 0xFF) != 0) return {'C'};
    if (m_faults.checksumAnswers > 0) return --m_faults.checksumAnswers, std::vector<uint8_t>{'C'};
    if (refused(address)) return {'A'};
    program(wordOf(address), uint16_t(cmd[3] << 8 | cmd[4]));
    return {'K'};
  }

  void program(unsigned word, uint16_t value) {
    if (m_byteAddresses) {
      if (word % 32 == 0)  // 64-byte erase block
        for (unsigned k = 0; k < 32; ++k) memory[word + k] = 0xFFFF;
      memory[word] = value;
      return;
    }
    m_latch[word] = value & 0x3FFF;
    if (word % 4 != 3) return;
    for (auto& [w, v] : m_latch)
      if (w / 4 == word / 4) memory[w] = v;
    m_latch.clear();
  }

  bool m_byteAddresses;
  LoaderFaults m_faults;
  int m_master = -1, m_slave = -1;
  std::vector<uint8_t> m_command;
  std::map<unsigned, uint16_t> m_latch;
  std::mutex m_mutex;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<long> m_writes{0}, m_reads{0}, m_received{0};
  std::atomic<bool> m_quit{false};
};

}  // namespace kytest
