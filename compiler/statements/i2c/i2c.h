// I2C bus statements: the bus the program's last I2CINIT of pass 1 named, which the routine texts
// are built on (the runtime block is written at the start of pass 2).
#pragma once
#include <span>
#include <string>

#include "compiler/core/family.h"

namespace ky::compiler {

struct I2cState {
  char port = 0;           // 'A'..'E'
  int sda = 0, scl = 0;    // bit numbers
  bool master = false;     // some I2CINIT set up the master
  bool slave = false;      // some I2CINIT set up the software slave
  int initPass = 0;        // the pass that counted initCount
  int initCount = 0;       // I2CINIT lines seen in that pass
  std::string ownAddress;  // slave: constant or byte variable
  std::string rxBuffer, txBuffer;
};

inline I2cState& I2c(CompilerState& s) { return FamilyState<I2cState>(s); }

// Start and stop hold: ((crystal MHz, rounded) div 5 + 1) * I2CDELAY passes, at most one byte.
int I2cHoldPasses(const CompilerState& s);

// $$I2CBIT ... $$I2CSP and the software slave (routines.cpp).
extern const std::span<const RoutineRecord> kI2cRoutines;

}  // namespace ky::compiler
