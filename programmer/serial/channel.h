// What the programmer link needs of a serial port; TSerial provides it, tests may fake it.
#pragma once
#include <chrono>
#include <cstdint>

namespace ky {

class ByteChannel {
 public:
  virtual ~ByteChannel() = default;
  virtual bool open() = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  virtual void setLineSpeed(int baud) = 0;
  virtual void setReadTimeout(std::chrono::milliseconds timeout) = 0;
  // Blocks until `count` bytes came or the read time-out passed; returns the bytes read.
  virtual int read(uint8_t* buffer, int count) = 0;
  virtual int write(const uint8_t* buffer, int count) = 0;
  virtual int inQueue() const = 0;
  virtual void purge() = 0;
  // Whether the line is gone (an unplugged adapter, a closed pseudo-terminal): a read that came
  // back short is then no time-out.
  virtual bool hungUp() const { return false; }
};

}  // namespace ky
