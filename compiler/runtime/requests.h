// What the program asks of the runtime library: one flag per routine (or group of routines that
// are written together) and the values the routine texts depend on. Set by statements in either
// pass, cleared once per compilation.
#pragma once
#include <bitset>

namespace ky::compiler {

// clang-format off
enum class Routine {
  Clock, Interrupt, And, Or, Xor, SaveTris, BitMask, Add16, Sub16, Mult16, Div16, Setup,
  UartSend, UartReceive, BaudRate, SerialIn, Parity, SerialOut, Pocnt, LowFreq, Dtmf, Wait,
  EepromProgram, SerialEeprom, Inkey, PcKeyIn, PcKeyOut, Measure, FreqMeasure, AdInput, Random,
  Pwm, Sound, RcTime, Lcd, LcdUserChars, LcdPosition, LcdHex, LcdDecimal, I2cMaster, I2cSlave,
  Bcd1, Bcd2, Bcd3, Lcd32, GosubStubs, BitDelay, DataReader, DtmfTable, KeyTable,
  Add32, Sub32, Mult32, Div32, And32, Or32, Xor32,
  Button,
  Count
};
// clang-format on

struct RuntimeRequests {
  std::bitset<static_cast<size_t>(Routine::Count)> wanted;
  double XtalMHz = 4.0;
  int TxdDelay = 125;
  int I2cDelay = 2;
  int AdDelay = 0;  // 0: the routine uses 10
  bool LibraryWritten = false;
  bool ErrorEntryCalled = false;  // a routine written so far jumps to $$CERR

  void request(Routine r) { wanted.set(static_cast<size_t>(r)); }
  bool has(Routine r) const { return wanted.test(static_cast<size_t>(r)); }
};

}  // namespace ky::compiler
