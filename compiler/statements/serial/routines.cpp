// The runtime routines of the serial statements. The software routines time a bit with $$DLY;
// their cycle counts per bit are written down once here (BitOverheadCycles) so that the counts
// the statements load give the bit time the baud asks for.
#include "common/timing.h"
#include "compiler/core/convert.h"
#include "compiler/core/emit.h"
#include "compiler/core/target.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/serial/serial.h"

namespace ky::compiler {

namespace {

// 12-bit cores: a wait stores its continuation index in ERR_ bits 4-6 and jumps to $$DLY, whose
// end jumps on to the continuation (a routine never calls another there).
struct Continuation {
  int index;
  const char* label;
  Routine owner;
};
constexpr Continuation kContinuations[] = {
    {1, "$$SRIL", Routine::SerialIn},    {2, "$$SRILX1", Routine::SerialIn},
    {3, "$$SRILX2", Routine::SerialIn},  {4, "$$SROLX1", Routine::SerialOut},
    {5, "$$SROLX2", Routine::SerialOut}, {6, "$$PWMLX1", Routine::Pwm},
    {7, "$$PWMLX2", Routine::Pwm},
};

// A wait of one bit (or half a bit) that goes on at `next`: a call on 14-bit cores, a jump with
// the continuation index on 12-bit cores.
void writeWait(CompilerState& s, const std::string& label, const char* delay, int index) {
  if (!TargetOf(s).routinesCallRoutines()) {
    WriteLabelledLine(s, label, "movlw", std::to_string(index * 16));
    WriteLabelledLine(s, "", "iorwf", "ERR_");
    WriteLabelledLine(s, "", "goto", delay);
    return;
  }
  WriteLabelledLine(s, label, "call", delay);
}

const char* body(const CompilerState& s, const char* entry, const char* twelveBitBody) {
  return TargetOf(s).needsStubs() ? twelveBitBody : entry;
}

// One pass of the outer loop is 4 * ARG1 + 5 cycles (reload 2, inner 4 * n - 1, decf 1, jnz 3;
// the last pass falls through in 2). $$DLY itself adds 5 (copies 4, end 2 - 1), retlw 2.
void writeDelay(CompilerState& s) {
  WriteLabelledLine(s, "$$DLYH", "movf", "ARG1+1,w");
  WriteLabelledLine(s, "", "movwf", "ARG5");
  WriteLabelledLine(s, "", "bcf", "status,0");
  WriteLabelledLine(s, "", "rrf", "ARG2+1,w");
  WriteLabelledLine(s, "", "movwf", "ARG2");
  WriteLabelledLine(s, "", "movf", "ARG2");
  WriteLabelledLine(s, "", "jnz", "$$DLYO");
  // a single outer pass: one pass of half the inner count
  WriteLabelledLine(s, "", "incf", "ARG2");
  WriteLabelledLine(s, "", "bcf", "status,0");
  WriteLabelledLine(s, "", "rrf", "ARG5");
  WriteLabelledLine(s, "", "goto", "$$DLYO");
  WriteLabelledLine(s, "$$DLY", "movf", "ARG1+1,w");
  WriteLabelledLine(s, "", "movwf", "ARG5");
  WriteLabelledLine(s, "", "movf", "ARG2+1,w");
  WriteLabelledLine(s, "", "movwf", "ARG2");
  WriteLabelledLine(s, "$$DLYO", "movf", "ARG5,w");
  WriteLabelledLine(s, "", "movwf", "ARG1");
  WriteLabelledLine(s, "$$DLYI", "decf", "ARG1");
  WriteLabelledLine(s, "", "jnz", "$$DLYI");
  WriteLabelledLine(s, "", "decf", "ARG2");
  WriteLabelledLine(s, "", "jnz", "$$DLYO");
  if (TargetOf(s).routinesCallRoutines()) {
    WriteLabelledLine(s, "", "retlw", "0");
    return;
  }
  // index 0: a plain call from the program returns
  WriteLabelledLine(s, "", "swapf", "ERR_,w");
  WriteLabelledLine(s, "", "andlw", "7");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "", "retlw", "0");
  WriteLabelledLine(s, "", "movwf", "ARG2");
  WriteLabelledLine(s, "", "movlw", "8Fh");
  WriteLabelledLine(s, "", "andwf", "ERR_");
  WriteLabelledLine(s, "", "movf", "ARG2,w");
  int previous = 0;
  for (const Continuation& c : kContinuations) {
    if (!s.Runtime.has(c.owner)) continue;
    WriteLabelledLine(s, "", "xorlw", std::to_string(c.index ^ previous));
    WriteLabelledLine(s, "", "jz", c.label);
    previous = c.index;
  }
  WriteLabelledLine(s, "", "retlw", "0");
}

// ARG3+1 holds the port's low address byte; on 18-series parts the ports lie in bank 15 (F80h..),
// and a statement before may have left FSR0H pointing elsewhere.
void writePortBank(CompilerState& s) {
  if (!TargetOf(s).fullIndirectPointer()) return;
  WriteLabelledLine(s, "", "movlw", std::to_string(TargetOf(s).portBank()));
  WriteLabelledLine(s, "", "movwf", "FSR0H");
}

// ERG = the byte, first bit received in bit 0; ERR_ bit 3 set when ARG4 wait passes (11 cycles,
// 13 on 18-series) went by without a start bit (ARG4 = 0: no time-out). The pin is sampled in the
// middle of each bit: half a bit after the start edge, then one bit apart.
void writeSerialIn(CompilerState& s) {
  WriteLabelledLine(s, body(s, "$$SERI", "$$SERI_"), "movf", "ARG3+1,w");
  WriteLabelledLine(s, "", "movwf", "fsr");
  writePortBank(s);
  WriteLabelledLine(s, "", "clrf", "ERG");
  WriteLabelledLine(s, "", "bcf", "ERR_,3");
  WriteLabelledLine(s, "$$SRIW", "movf", "indirect,w");
  WriteLabelledLine(s, "", "andwf", "ARG3,w");
  WriteLabelledLine(s, "", "jz", "$$SRIN");
  WriteLabelledLine(s, "", WaitLoopInstruction(s));
  WriteLabelledLine(s, "", "movf", "ARG4,w");
  WriteLabelledLine(s, "", "jz", "$$SRIW");
  WriteLabelledLine(s, "", "decfsz", "ARG4");
  WriteLabelledLine(s, "", "goto", "$$SRIW");
  WriteLabelledLine(s, "", "bsf", "ERR_,3");
  WriteLabelledLine(s, "", "retlw", "0");
  WriteLabelledLine(s, "$$SRIN", "movlw", "8");
  WriteLabelledLine(s, "", "movwf", "ERG+1");
  writeWait(s, "", "$$DLYH", 1);
  writeWait(s, "$$SRIL", "$$DLY", 2);
  WriteLabelledLine(s, "$$SRILX1", "bcf", "status,0");
  WriteLabelledLine(s, "", "movf", "indirect,w");
  WriteLabelledLine(s, "", "andwf", "ARG3,w");
  WriteLabelledLine(s, "", "btfss", "status,2");
  WriteLabelledLine(s, "", "bsf", "status,0");
  WriteLabelledLine(s, "", "rrf", "ERG");
  WriteLabelledLine(s, "", "decfsz", "ERG+1");
  WriteLabelledLine(s, "", "goto", "$$SRIL");
  writeWait(s, "", "$$DLY", 3);  // into the stop bit
  WriteLabelledLine(s, "$$SRILX2", "retlw", "0");
}

// Sends W: start bit, eight data bits (least significant first), then with status bit 1 (DC)
// clear one more low bit (a parity of 0; a parity of 1 is the first stop time), two stop times.
// Every level change is written by one instruction the same number of cycles after the wait,
// so all bits are equally long.
void writeSerialOut(CompilerState& s) {
  WriteLabelledLine(s, body(s, "$$SERO", "$$SERO_"), "movwf", "ERG");
  WriteLabelledLine(s, "", "movf", "ARG3+1,w");
  WriteLabelledLine(s, "", "movwf", "fsr");
  writePortBank(s);
  WriteLabelledLine(s, "", "comf", "ARG3,w");
  WriteLabelledLine(s, "", "andwf", "indirect");
  WriteLabelledLine(s, "", "movlw", "9");
  WriteLabelledLine(s, "", "movwf", "ERG+1");
  writeWait(s, "$$SROL", "$$DLY", 4);
  WriteLabelledLine(s, "$$SROLX1", "decf", "ERG+1");
  WriteLabelledLine(s, "", "jz", "$$SRO2");
  WriteLabelledLine(s, "", "bsf", "status,0");
  WriteLabelledLine(s, "", "rrf", "ERG");
  WriteLabelledLine(s, "", "comf", "ARG3,w");
  WriteLabelledLine(s, "", "andwf", "indirect,w");
  WriteLabelledLine(s, "", "btfsc", "status,0");
  WriteLabelledLine(s, "", "iorwf", "ARG3,w");
  WriteLabelledLine(s, "", "movwf", "indirect");
  WriteLabelledLine(s, "", "goto", "$$SROL");
  WriteLabelledLine(s, "$$SRO2", "btfsc", "status,1");
  WriteLabelledLine(s, "", "goto", "$$SRO3");
  WriteLabelledLine(s, "", "incf", "ERG+1");
  WriteLabelledLine(s, "", "bsf", "status,1");
  WriteLabelledLine(s, "", "comf", "ARG3,w");
  WriteLabelledLine(s, "", "andwf", "indirect");
  WriteLabelledLine(s, "", "goto", "$$SROL");
  WriteLabelledLine(s, "$$SRO3", "nop");  // the stop edge as late as a data edge
  WriteLabelledLine(s, "", "movf", "ARG3,w");
  WriteLabelledLine(s, "", "iorwf", "indirect");
  WriteLabelledLine(s, "", "movlw", "2");
  WriteLabelledLine(s, "", "movwf", "ERG+1");
  writeWait(s, "$$SRO4", "$$DLY", 5);
  WriteLabelledLine(s, "$$SROLX2", "decfsz", "ERG+1");
  WriteLabelledLine(s, "", "goto", "$$SRO4");
  WriteLabelledLine(s, "", "retlw", "0");
}

// W = byte, ARG5 = bits to count (7 or 8); returns DC = the parity bit to send.
void writeParity(CompilerState& s) {
  WriteLabelledLine(s, "$$PARITYE", "clrf", "ERG+1");
  WriteLabelledLine(s, "", "goto", "$$PARITY");
  WriteLabelledLine(s, "$$PARITYO", "clrf", "ERG+1");
  WriteLabelledLine(s, "", "incf", "ERG+1");
  WriteLabelledLine(s, "$$PARITY", "movwf", "ERG");
  WriteLabelledLine(s, "$$PARIL", "rrf", "ERG");
  WriteLabelledLine(s, "", "btfsc", "status,0");
  WriteLabelledLine(s, "", "incf", "ERG+1");
  WriteLabelledLine(s, "", "decfsz", "ARG5");
  WriteLabelledLine(s, "", "goto", "$$PARIL");
  WriteLabelledLine(s, "", "bcf", "status,1");
  WriteLabelledLine(s, "", "btfsc", "ERG+1,0");
  WriteLabelledLine(s, "", "bsf", "status,1");
  WriteLabelledLine(s, "", "retlw", "0");
}

// Bank 1 for TXSTA, SPBRG and PIE1 on 14-bit cores.
void writeBankOne(CompilerState& s, bool on) {
  if (TargetOf(s).selectsBanksByBits()) WriteLabelledLine(s, "", on ? "bsf" : "bcf", "status,5");
}

// A byte just written to TXREG moves to the shift register a little later, and TRMT stays set
// until it does: TXIF is awaited first, at the routine's entry.
void writeWaitTxregEmpty(CompilerState& s, const char* entry) {
  WriteLabelledLine(s, entry, "btfss", "PIR1,4");
  WriteLabelledLine(s, "", "goto", entry);
}

// W = SPBRG, ARG0 = TXSTA; the byte still being sent goes out at the old rate first.
void writeBaudRate(CompilerState& s) {
  const SerialState& st = FamilyState<SerialState>(s);
  writeWaitTxregEmpty(s, "$$BAUDRT");
  writeBankOne(s, true);
  WriteLabelledLine(s, "$$BAUDW", "btfss", "TXSTA,1");
  WriteLabelledLine(s, "", "goto", "$$BAUDW");
  WriteLabelledLine(s, "", "movwf", "SPBRG");
  WriteLabelledLine(s, "", "movf", "ARG0,w");
  WriteLabelledLine(s, "", "movwf", "TXSTA");
  if (st.uartReceive && st.receiveInterrupt) WriteLabelledLine(s, "", "bsf", "PIE1,5");
  writeBankOne(s, false);
  if (st.nineBitParity) WriteLabelledLine(s, "", "bsf", "RCSTA,6");
  if (st.uartReceive) WriteLabelledLine(s, "", "bsf", "RCSTA,4");
  WriteLabelledLine(s, "", "bsf", "RCSTA,7");
  WriteLabelledLine(s, "", "retlw", "0");
}

// Waits until the shift register is empty, then the TXDDELAY pause, then the byte into TXREG.
void writeUartSend(CompilerState& s) {
  writeWaitTxregEmpty(s, "$$TXD_");
  writeBankOne(s, true);
  WriteLabelledLine(s, "$$TXDW", "btfss", "TXSTA,1");
  WriteLabelledLine(s, "", "goto", "$$TXDW");
  writeBankOne(s, false);
  WriteLabelledLine(s, "", "movwf", "ARG4");
  WriteLabelledLine(s, "", "movlw", std::to_string(s.Runtime.TxdDelay));
  WriteLabelledLine(s, "", "movwf", "ARG5");
  WriteLabelledLine(s, "$$TXD1", "decf", "ARG5");
  WriteLabelledLine(s, "", "jnz", "$$TXD1");
  WriteLabelledLine(s, "", "movf", "ARG4,w");
  WriteLabelledLine(s, "", "movwf", "TXREG");
  WriteLabelledLine(s, "", "retlw", "0");
}

// W = the byte received; ERR_ bit 3 set after an overrun or framing error, which also restarts
// the receiver (an overrun stops it until CREN is cleared).
void writeUartReceive(CompilerState& s) {
  WriteLabelledLine(s, "$$RXD_", "btfsc", "PIR1,5");
  WriteLabelledLine(s, "", "goto", "$$RXD1");
  WriteLabelledLine(s, "", WaitLoopInstruction(s));
  WriteLabelledLine(s, "", "goto", "$$RXD_");
  WriteLabelledLine(s, "$$RXD1", "bcf", "ERR_,3");
  WriteLabelledLine(s, "", "movf", "RCSTA,w");
  WriteLabelledLine(s, "", "andlw", "6");
  WriteLabelledLine(s, "", "btfss", "status,2");
  WriteLabelledLine(s, "", "bsf", "ERR_,3");
  WriteLabelledLine(s, "", "movf", "RCREG,w");
  WriteLabelledLine(s, "", "btfss", "ERR_,3");
  WriteLabelledLine(s, "", "return");
  WriteLabelledLine(s, "", "bcf", "RCSTA,4");
  WriteLabelledLine(s, "", "bsf", "RCSTA,4");
  WriteLabelledLine(s, "", "return");
}

constexpr Routine kWithDelay[] = {Routine::BitDelay};
constexpr JumpStub kSerialInStub[] = {{"$$SERI", "$$SERI_"}};
constexpr JumpStub kSerialOutStub[] = {{"$$SERO", "$$SERO_"}};
constexpr JumpStub kUartSendStub[] = {{"$$TXD", "$$TXD_"}};
constexpr JumpStub kUartReceiveStub[] = {{"$$RXD", "$$RXD_"}};

// clang-format off
constexpr RoutineRecord kRecords[] = {
    {.id = Routine::BaudRate, .entry = "$$BAUDRT", .write = writeBaudRate,
     .cores = Cores::NotTwelveBit},
    {.id = Routine::UartSend, .entry = "$$TXD", .write = writeUartSend,
     .stubs = kUartSendStub, .cores = Cores::NotTwelveBit, .stubsOnEveryCore = true},
    {.id = Routine::UartReceive, .entry = "$$RXD", .write = writeUartReceive, .stubs = kUartReceiveStub, .cores = Cores::NotTwelveBit, .stubsOnEveryCore = true},
    {.id = Routine::SerialIn, .entry = "$$SERI", .write = writeSerialIn,
     .needs = kWithDelay, .stubs = kSerialInStub},
    {.id = Routine::Parity, .entry = "$$PARITYE", .write = writeParity},
    {.id = Routine::SerialOut, .entry = "$$SERO", .write = writeSerialOut,
     .needs = kWithDelay, .stubs = kSerialOutStub},
    {.id = Routine::BitDelay, .entry = "$$DLY", .write = writeDelay},
};
// clang-format on

}  // namespace

const std::span<const RoutineRecord> kSerialRoutines{kRecords};

int ContinuationPosition(const CompilerState& s, int index) {
  int position = 0;
  for (const Continuation& c : kContinuations) {
    if (c.index == index) return position;
    if (s.Runtime.has(c.owner)) ++position;
  }
  return position;
}

// Cycles of one bit outside the outer passes, counted on the texts above: $$SERO from one level
// change to the next (goto 2, call 2, $$DLY's own 5 and retlw 2, the shift and write 12 - 2),
// $$SERI from one sample to the next. On 12-bit cores the jump in (4 instead of the call's 2)
// and the dispatch (12 + 3 per test before its own, instead of retlw's 2) add 12 + 3 * p.
int BitOverheadCycles(const CompilerState& s, SerialLoop loop) {
  int cycles = loop == SerialLoop::Send ? timing::kSendBitOverhead : timing::kReceiveBitOverhead;
  if (!TargetOf(s).routinesCallRoutines())
    cycles += 12 + 3 * ContinuationPosition(s, loop == SerialLoop::Send ? 4 : 2);
  return cycles;
}

}  // namespace ky::compiler
