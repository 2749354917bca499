// A channel that hands every written byte straight to an in-process board: answers are queued
// at once and a read that finds too few bytes returns short, as a time-out would.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "programmer/board/board.h"
#include "programmer/serial/channel.h"

namespace kytest {

class BoardChannel : public ky::ByteChannel {
 public:
  explicit BoardChannel(ky::BoardConfig config = {}) : board(config) {}

  bool open() override {
    if (m_open) return false;
    m_open = true;
    events.push_back("open " + std::to_string(m_baud));
    return true;
  }
  void close() override {
    m_open = false;
    events.push_back("close");
  }
  bool isOpen() const override { return m_open; }
  void setLineSpeed(int baud) override { m_baud = baud; }
  void setReadTimeout(std::chrono::milliseconds t) override { readTimeout = t; }
  int read(uint8_t* buffer, int count) override {
    int n = 0;
    while (n < count && !m_in.empty()) {
      buffer[n++] = m_in.front();
      m_in.pop_front();
    }
    if (n < count) ++shortReads;
    return n;
  }
  int write(const uint8_t* buffer, int count) override {
    for (int i = 0; i < count; ++i) {
      written.push_back(buffer[i]);
      if (m_baud != 9600) events.push_back("write at " + std::to_string(m_baud));
      std::vector<uint8_t> answer = silent ? std::vector<uint8_t>{} : board.receive(buffer[i], m_baud);
      if (tamper) tamper(buffer[i], answer);
      m_in.insert(m_in.end(), answer.begin(), answer.end());
    }
    return count;
  }
  int inQueue() const override { return static_cast<int>(m_in.size()); }
  void purge() override { m_in.clear(); }

  // Puts bytes in the receive queue as if the board had sent them unasked.
  void inject(std::vector<uint8_t> bytes) { m_in.insert(m_in.end(), bytes.begin(), bytes.end()); }

  ky::VirtualBoard board;
  bool silent = false;
  // May change the board's answer to the byte just written.
  std::function<void(uint8_t written, std::vector<uint8_t>& answer)> tamper;
  std::vector<uint8_t> written;
  std::vector<std::string> events;
  std::chrono::milliseconds readTimeout{0};
  int shortReads = 0;

 private:
  bool m_open = false;
  int m_baud = 9600;
  std::deque<uint8_t> m_in;
};

}  // namespace kytest
