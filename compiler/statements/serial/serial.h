// Asynchronous serial statements (SERIN, SEROUT, SETBAUD, TXDDELAY, PRINT, PRINT_8_16): what the
// generators of this folder share with the routine texts.
#pragma once
#include <span>
#include <string>

#include "compiler/core/family.h"
#include "compiler/statements/pins/pins.h"

namespace ky::compiler {

// The hardware UART as the program's statements leave it; kept through both passes, so the
// start-up code of pass 2 carries what pass 1 found.
struct SerialState {
  bool uartSend = false, uartReceive = false, receiveInterrupt = false, nineBitParity = false;
  int spbrg = 25, txsta = 32;  // of the last UART statement
  bool pairSeen = false, baudChanges = false;
  int firstSpbrg = 0, firstTxsta = 0;  // the first pair of the current pass
  int pairPass = 0;
  int loopLabels = 0, labelPass = 0;  // "$_PRT" + n, restarted each pass
};

// Which software routine times the bits: their loops differ by a few cycles per bit.
enum class SerialLoop { Send, Receive };

// The two counts of $$DLY: ARG1+1 inner passes of 4 cycles, ARG2+1 outer passes.
struct BitCounts {
  int inner = 0;
  int outer = 1;
};

// Counts for one bit time at `baud` with the crystal of the program, checked against the
// limits (error 18, warning 53). False with s.ErrorCode set when the rate cannot be made.
bool ComputeBitCounts(CompilerState& s, long baud, SerialLoop loop, BitCounts& counts);
// The same for a bit loop of another routine (the loader's), which spends `overheadCycles`
// per bit besides its outer * (4 * inner + passCycles) delay passes.
bool ComputeBitCounts(CompilerState& s, long baud, int overheadCycles, BitCounts& counts, int passCycles = 5);

// Instruction cycles of one bit besides the outer passes: a bit is outer * (4 * inner + 5) + this.
int BitOverheadCycles(const CompilerState& s, SerialLoop loop);

// The registers of the software routines: ARG2+1, ARG1+1, then the pin (ARG3 mask, ARG3+1 port;
// `input`: the register that reads the pin, else the one that writes it).
void LoadBitCounts(CompilerState& s, const BitCounts& counts);
void LoadSerialPin(CompilerState& s, char port, const PinOperand& bit, bool input);

// Makes the pin an output at the line's idle level (high), as HIGH does.
void DriveIdleHigh(CompilerState& s, char port, const PinOperand& bit);

// "GP_" names the GPIO port of 8-pin parts: RB when the device has it, else RA.
std::string MapGpioPort(const CompilerState& s, const std::string& operands);

// The continuation index of each wait of the software routines on 12-bit cores ($$DLY's
// dispatch), and where its test stands in that dispatch.
int ContinuationPosition(const CompilerState& s, int index);

void GenPrint(CompilerState& s, const std::string& operands);
void GenPrint816(CompilerState& s, const std::string& operands);

extern const std::span<const RoutineRecord> kSerialRoutines;

}  // namespace ky::compiler
