// The serial-port component: a port list (TCustomSerial) and a port with its settings, blocking
// reads and writes with time-outs, queue counts and purge (TSerial), over POSIX termios.
// Ports are device paths here: /dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM* and any path added
// (a pseudo-terminal of ky-board); port number n is the n-th entry of the list, 0 = none.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "programmer/serial/channel.h"

namespace ky {

// clang-format off
enum TBaudrate {
  br_000050, br_000110, br_000150, br_000300, br_000600, br_001200, br_002400, br_004800,
  br_009600, br_014400, br_019200, br_038400, br_056000, br_057600, br_115200, br_128000,
  br_230400, br_256000, br_460800, br_921600
};
// clang-format on
constexpr int kBaudrateCount = 20;
int baudrateValue(TBaudrate rate);  // the number in the name

enum TDataBits { db_4, db_5, db_6, db_7, db_8 };
enum class TParityBit { none, odd, even, mark, space };
enum TStopBits { sb_1, sb_15, sb_2 };

class TCustomSerial {
 public:
  TCustomSerial();
  virtual ~TCustomSerial() = default;

  // Probes the usual device names again; paths added earlier stay in the list.
  void refreshPorts();
  // Adds a path (if not listed yet) and returns its port number.
  int addPort(const std::string& path);
  const std::vector<std::string>& Ports() const { return m_ports; }
  bool portExists(int number) const;
  bool anyPort() const { return !m_ports.empty(); }
  std::string portName(int number) const;         // "" for a number not in the list
  int portNumber(const std::string& path) const;  // 0 when not listed

  int COMPort() const { return m_comPort; }
  void setCOMPort(int number) { m_comPort = number < 0 ? 0 : number; }

 protected:
  std::vector<std::string> m_ports;
  std::vector<std::string> m_added;
  int m_comPort = 0;
};

// Every setting of the port in one record, and its 91-character text form.
struct SerialSettings {
  bool valid = true;
  int port = 0;
  TBaudrate baudrate = br_009600;
  TDataBits dataBits = db_8;
  TParityBit parity = TParityBit::none;
  TStopBits stopBits = sb_1;
  int bufSizeTrm = 2048, bufSizeRec = 2048;
  bool handshakeRtsCts = false, handshakeDtrDsr = false, handshakeXOnXOff = false;
  bool rtsActive = false, dtrActive = false;
  int xOnChar = 17, xOffChar = 19;
  int xOffLimit = 1600, xOnLimit = 400;
  int errorChar = '?', eofChar = 26, eventChar = 13;
  bool continueOnXOff = false, useErrorChar = false, eliminateNullChar = false, abortOnError = false;
  int recTimeOut = 0, trmTimeOut = 0;
};

std::string settingsToString(const SerialSettings& s);
// A string that fails its prefix, check value or ranges gives a record marked invalid.
SerialSettings settingsFromString(const std::string& text);

class TSerial : public TCustomSerial, public ByteChannel {
 public:
  TSerial() = default;
  ~TSerial() override;
  TSerial(const TSerial&) = delete;
  TSerial& operator=(const TSerial&) = delete;

  // Opening fails when already open or when no port is chosen; a port that is open already
  // takes new line settings at once.
  bool setActive(bool on);
  bool Active() const { return m_fd >= 0; }
  // Why the last opening failed, in the system's words; and whether the path opened but is no
  // terminal (a regular file, say), which the system's words put badly.
  const std::string& lastError() const { return m_lastError; }
  bool lastErrorNotATerminal() const { return m_notATerminal; }

  TBaudrate Baudrate() const { return m_s.baudrate; }
  void setBaudrate(TBaudrate rate);
  TDataBits DataBits() const { return m_s.dataBits; }
  void setDataBits(TDataBits bits);
  TParityBit ParityBit() const { return m_s.parity; }
  void setParityBit(TParityBit parity);
  bool parityCheck() const { return m_parityCheck; }
  TStopBits StopBits() const { return m_s.stopBits; }
  void setStopBits(TStopBits bits);

  int BufSizeTrm() const { return m_s.bufSizeTrm; }
  void setBufSizeTrm(int size);
  int BufSizeRec() const { return m_s.bufSizeRec; }
  void setBufSizeRec(int size);
  int XOffLimit() const { return m_s.xOffLimit; }
  void setXOffLimit(int limit);
  int XOnLimit() const { return m_s.xOnLimit; }
  void setXOnLimit(int limit);

  void setHandshakeRtsCts(bool on);
  void setHandshakeDtrDsr(bool on);
  void setHandshakeXOnXOff(bool on);
  void setRTSActive(bool on);
  void setDTRActive(bool on);

  int RecTimeOut() const { return m_s.recTimeOut; }
  void setRecTimeOut(int ms);
  int TrmTimeOut() const { return m_s.trmTimeOut; }
  void setTrmTimeOut(int ms);
  bool SyncWait() const { return m_syncWait; }
  void setSyncWait(bool on) { m_syncWait = on; }

  SerialSettings settings() const;
  void setSettings(const SerialSettings& s);

  // ByteChannel
  bool open() override { return setActive(true); }
  void close() override { setActive(false); }
  bool isOpen() const override { return Active(); }
  void setLineSpeed(int baud) override;
  void setReadTimeout(std::chrono::milliseconds timeout) override {
    setRecTimeOut(static_cast<int>(timeout.count()));
  }
  // With SyncWait: waits for `count` bytes, at most (10000 / rate per byte) + RecTimeOut in all
  // and RecTimeOut between two bytes; RecTimeOut 0 waits without limit. Without SyncWait: what
  // is queued, at most `count`.
  int read(uint8_t* buffer, int count) override;
  int write(const uint8_t* buffer, int count) override;
  int inQueue() const override;
  void purge() override;
  bool hungUp() const override;

  std::string readAll();
  int writeString(const std::string& text);
  int outQueue() const;

 private:
  bool applyLineSettings();
  void applyModemLines();
  bool waitReadable(int timeoutMs) const;

  SerialSettings m_s;
  bool m_parityCheck = false;
  bool m_syncWait = true;
  int m_fd = -1;
  std::string m_lastError;
  bool m_notATerminal = false;
};

}  // namespace ky
