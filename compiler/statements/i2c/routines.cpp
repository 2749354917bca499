// The software I2C master: one clock ($$I2CBIT), a byte out ($$I2CTX), a byte in ($$I2CRX), start
// and stop. The data pin is driven while the master sends and released for the slave's bits and
// acknowledges; the clock is released through its direction bit so that a slave can stretch it.
// Every change of the data line falls while the clock is low, except in start and stop.
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

#include "compiler/core/emit.h"
#include "compiler/core/operand.h"
#include "compiler/core/target.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/i2c/i2c.h"

namespace ky::compiler {

namespace {

// The two pins as the routine texts name them.
struct Bus {
  std::string port;            // "6"
  std::string direction;       // "134" (bank 1) or the 12-bit shadow "RBTRIS_"
  std::string sda, scl;        // "6,1": read
  std::string sdaOut, sclOut;  // written: the same but on 18-series devices (LATB,1)
  std::string sdaBit, sclBit;
  const Target* target = nullptr;
  DirectionAccess access = DirectionAccess::BankOne;
};

Bus busOf(CompilerState& s) {
  const I2cState& st = I2c(s);
  Bus b;
  char port = st.port ? st.port : 'B';
  const Target& target = TargetOf(s);
  b.target = &target;
  b.access = target.directionAccess();
  b.port = target.inputRegister(port);
  b.direction = target.directionRegister(port);
  b.sdaBit = std::to_string(st.sda);
  b.sclBit = std::to_string(st.scl);
  b.sda = b.port + "," + b.sdaBit;
  b.scl = b.port + "," + b.sclBit;
  std::string latch = target.outputRegister(port);
  b.sdaOut = latch + "," + b.sdaBit;
  b.sclOut = latch + "," + b.sclBit;
  return b;
}

void line(CompilerState& s, const std::string& label, const std::string& mnemonic,
          const std::string& operands = {}) {
  WriteLabelledLine(s, label, mnemonic, operands);
}

// bsf/bcf on a pin's direction bit, three words on either core: bank 1 on 14-bit cores, the
// shadow and tris on 12-bit ones (their TRIS cannot be read back); one on 18-series devices.
void direction(CompilerState& s, const Bus& b, const std::string& label, const char* op,
               const std::string& bit) {
  if (b.access == DirectionAccess::Named) return line(s, label, op, b.direction + "," + bit);
  if (b.access == DirectionAccess::Shadow) {
    line(s, label, op, b.direction + "," + bit);
    line(s, "", "movf", b.direction + ",w");
    line(s, "", "tris", b.port);
    return;
  }
  line(s, label, "bsf", "status,5");
  line(s, "", op, b.direction + "," + bit);
  line(s, "", "bcf", "status,5");
}

// The 12-bit stack has two levels, one taken by the statement's call: there the routines jump to
// $$I2CBIT with the place to come back to in ARG4+1 (1 $$I2CTX1, 2 $$I2CTX2, 3 $$I2CRX2, 4 $$I2CRXX).
void clockOneBit(CompilerState& s, const Bus& b, int continuation) {
  if (b.target->routinesCallRoutines()) return line(s, "", "call", "$$I2CBIT");
  line(s, "", "movlw", std::to_string(continuation));
  line(s, "", "movwf", "ARG4+1");
  line(s, "", "goto", "$$I2CBIT");
}

void leave(CompilerState& s, const Bus& b, const std::string& label = {}) {
  line(s, label, b.target->returnMnemonic(), b.target->returnOperand());
}

void delayLoop(CompilerState& s, const std::string& label, const std::string& counter, int passes) {
  line(s, "", "movlw", std::to_string(passes));
  line(s, "", "movwf", counter);
  line(s, label, "decf", counter);
  line(s, "", "jnz", label);
}

std::string entry(const Bus& b, const std::string& name) { return b.target->stubEntry(name); }

// One clock with the data bit in carry; the port as read while the clock was high is left in
// ARG2+1. In an acknowledge clock (ARG5 bit 3) the data pin is driven low once the clock is low
// again, never while it is high: that would be a start condition on a missing acknowledge.
void writeBit(CompilerState& s, const Bus& b) {
  int delay = s.Runtime.I2cDelay;
  line(s, "$$I2CBIT", "bcf", b.sdaOut);
  line(s, "", "btfsc", "status,0");
  line(s, "$$I2CBIH", "bsf", b.sdaOut);
  direction(s, b, "$$I2CBIW", "bsf", b.sclBit);
  line(s, "", "bcf", "ARG2,7");
  line(s, "$$I2CBI1", WaitLoopInstruction(s));
  line(s, "", "btfss", b.scl);
  line(s, "", "goto", "$$I2CBI1");
  delayLoop(s, "$$I2CBI2", "ARG2+1", delay);
  line(s, "$$I2CBIZ", "movf", b.port + ",w");
  line(s, "", "movwf", "ARG2+1");
  line(s, "$$I2CBIX", "bcf", b.sclOut);
  direction(s, b, "", "bcf", b.sclBit);
  line(s, "", "btfss", "ARG5,3");
  line(s, "", "goto", "$$I2CBIV");
  line(s, "", "bcf", b.sdaOut);
  direction(s, b, "", "bcf", b.sdaBit);
  line(s, "$$I2CBIV", "movlw", std::to_string(delay));
  line(s, "", "movwf", "ARG1+1");
  line(s, "$$I2CBIY", "decf", "ARG1+1");
  line(s, "", "jnz", "$$I2CBIY");
  if (b.target->routinesCallRoutines()) return leave(s, b);
  line(s, "$$I2CBI3", "decf", "ARG4+1");
  line(s, "", "jz", "$$I2CTX1");
  line(s, "$$I2CBI4", "decf", "ARG4+1");
  line(s, "", "jz", "$$I2CTX2");
  line(s, "$$I2CBI5", "decf", "ARG4+1");
  line(s, "", "jz", "$$I2CRX2");
  line(s, "$$I2CBI6", "goto", "$$I2CRXX");
}

// W out, most significant bit first; a missing acknowledge sets ERR_ bit 3 and ARG2 bit 6.
void writeTransmit(CompilerState& s, const Bus& b) {
  line(s, entry(b, "$$I2CTX"), "movwf", "ERG");
  line(s, "", "bcf", "ARG5,3");
  line(s, "", "movlw", "8");
  line(s, "", "movwf", "ARG1");
  line(s, "$$I2CTX0", "bcf", b.sclOut);
  line(s, "", "rlf", "ERG");
  clockOneBit(s, b, 1);
  line(s, "$$I2CTX1", "btfsc", "ARG2,7");
  line(s, "", "goto", "$$I2CTX3");
  line(s, "", "decf", "ARG1");
  line(s, "", "jnz", "$$I2CTX0");
  line(s, "", "bcf", "status,0");
  direction(s, b, "", "bsf", b.sdaBit);
  line(s, "", "bsf", "ARG5,3");
  clockOneBit(s, b, 2);
  line(s, "$$I2CTX2", "btfss", "ARG2+1," + b.sdaBit);
  line(s, "", "goto", "$$I2CTX3");
  line(s, "", "bsf", "ERR_,3");
  line(s, "", "bsf", "ARG2,6");
  line(s, "$$I2CTX3", "bcf", b.sdaOut);
  leave(s, b);
}

// A byte into ERG, then the acknowledge bit ARG2 bit 0 (0 = ACK, 1 = no ACK).
void writeReceive(CompilerState& s, const Bus& b) {
  line(s, entry(b, "$$I2CRX"), "movlw", "8");
  line(s, "", "movwf", "ARG1");
  line(s, "", "bcf", "ARG5,3");
  direction(s, b, "", "bsf", b.sdaBit);
  line(s, "$$I2CRX1", "bsf", "status,0");
  clockOneBit(s, b, 3);
  line(s, "$$I2CRX2", "bcf", "status,0");
  line(s, "", "btfsc", "ARG2+1," + b.sdaBit);
  line(s, "", "bsf", "status,0");
  line(s, "", "rlf", "ERG");
  line(s, "", "decf", "ARG1");
  line(s, "", "jnz", "$$I2CRX1");
  direction(s, b, "", "bcf", b.sdaBit);
  line(s, "$$I2CRX3", "rrf", "ARG2,w");
  clockOneBit(s, b, 4);
  line(s, "$$I2CRXX", "bcf", b.sdaOut);
  line(s, "", "bcf", b.sclOut);
  direction(s, b, "", "bcf", b.sdaBit);
  leave(s, b);
}

// Start: both lines high and seen high eight times (else ARG2 bit 5, bus busy), then data low.
void writeStart(CompilerState& s, const Bus& b) {
  line(s, entry(b, "$$I2CST"), "bsf", b.sdaOut);
  line(s, "", "bsf", b.sclOut);
  line(s, "", "bsf", "ARG2,0");
  line(s, "", "movlw", "8");
  line(s, "", "movwf", "ARG1");
  line(s, "$$I2CST1", "btfss", b.sda);
  line(s, "", "goto", "$$I2CSTX");
  line(s, "", "btfss", b.scl);
  line(s, "", "goto", "$$I2CSTX");
  line(s, "", "decf", "ARG1");
  line(s, "", "jnz", "$$I2CST1");
  line(s, "", "bcf", b.sdaOut);
  delayLoop(s, "$$I2CST2", "ARG2+1", I2cHoldPasses(s));
  line(s, "", "bcf", b.sclOut);
  // the first clock's low phase, like every other, lasts at least the bit delay
  delayLoop(s, "$$I2CST3", "ARG1+1", s.Runtime.I2cDelay);
  line(s, "", "bcf", "ARG2,5");
  leave(s, b);
  line(s, "$$I2CSTX", "bsf", "ARG2,5");
  leave(s, b);
}

// Stop: the clock goes low first, so that lowering the data line on an idle bus is no start
// condition (a start straight followed by a stop is no valid transfer). On an idle bus that low
// phase is a clock of its own: it lasts a hold time, as long as the high phase after it.
void writeStop(CompilerState& s, const Bus& b) {
  line(s, entry(b, "$$I2CSP"), "bcf", b.sclOut);
  line(s, "", "bcf", b.sdaOut);
  delayLoop(s, "$$I2CSP2", "ARG2+1", I2cHoldPasses(s));
  line(s, "", "bsf", b.sclOut);
  delayLoop(s, "$$I2CSP1", "ARG2+1", I2cHoldPasses(s));
  line(s, "", "bsf", b.sdaOut);
  leave(s, b);
}

// --- the software slave ---------------------------------------------------------------------
//
// The program calls $$I2CSWT (or $$I2CSWX, which keeps ERR_ bit 3) to serve one transfer to the
// own address (ARG3): the bytes a master writes go to the receive buffer through FSR, a master's
// read takes them from the transmit buffer. It returns through $$I2CSOK at the stop that ends an
// addressed transfer, with ARG1 = bytes moved and ARG5 bit 5 set for a read; transfers to other
// addresses are let pass. $$I2CSXS / $$I2CSXW wait for the next transfer with FSR where it is.
// $$I2CSER is the error exit (ERR_ bit 3). Only the acknowledge and the read data drive SDA low;
// both lines are otherwise inputs.

// The address of a resolved byte operand: 14-bit banks 0 and 1 (FSR reaches both without IRP),
// 12-bit bank 0; 18-series banks hold 256 bytes.
std::string ramAddress(const Bus& b, const std::string& operand) {
  std::optional<ResolvedOperand> r = ParseResolved(operand);
  int bankSize = b.target->bankStride();
  return r ? std::to_string(r->bank * bankSize + r->offset()) : operand;
}

// FSR at a buffer: 18-series FSR0 takes the whole address (lfsr).
void pointAt(CompilerState& s, const Bus& b, const std::string& buffer) {
  if (b.target->fullIndirectPointer()) return line(s, "", "lfsr", "0," + ramAddress(b, buffer));
  line(s, "", "movlw", ramAddress(b, buffer));
  line(s, "", "movwf", "FSR");
}

void gie(CompilerState& s, const char* op, const std::string& label = {}) {
  bool interrupts = s.Runtime.has(Routine::Clock) || s.Runtime.has(Routine::Interrupt);
  line(s, label, interrupts ? op : "nop", interrupts ? "INTCON,7" : "");
}

void waitPin(CompilerState& s, const std::string& label, const char* skip, const std::string& pin) {
  line(s, label, skip, pin);
  line(s, "", "goto", label);
}

// Receives a byte into ERG, most significant bit first, a sentinel 1 marking the eighth bit;
// SDA changing while SCL is high ends it early: W = 0 a byte, 1 a stop, 2 a start.
void writeSlaveByteIn(CompilerState& s, const Bus& b) {
  line(s, entry(b, "$$I2CSNB"), "movlw", "1");
  line(s, "", "movwf", "ERG");
  waitPin(s, "$$I2CS03", "btfsc", b.scl);
  waitPin(s, "$$I2CS04", "btfss", b.scl);
  line(s, "", "bcf", "status,0");
  line(s, "", "btfsc", b.sda);
  line(s, "", "bsf", "status,0");
  line(s, "$$I2CS05", "btfss", b.scl);
  line(s, "", "goto", "$$I2CS06");
  line(s, "", "btfsc", b.sda);
  line(s, "", "goto", "$$I2CS07");
  line(s, "", "btfsc", "status,0");
  line(s, "", "retlw", "2");
  line(s, "", "goto", "$$I2CS05");
  line(s, "$$I2CS07", "btfss", "status,0");
  line(s, "", "retlw", "1");
  line(s, "", "goto", "$$I2CS05");
  line(s, "$$I2CS06", "rlf", "ERG");
  line(s, "", "btfss", "status,0");
  line(s, "", "goto", "$$I2CS04");
  line(s, "", "retlw", "0");
}

// The acknowledge: SDA low for the ninth clock, then released.
void writeSlaveAck(CompilerState& s, const Bus& b) {
  line(s, entry(b, "$$I2CSAK"), "bcf", b.sdaOut);
  direction(s, b, "", "bcf", b.sdaBit);
  waitPin(s, "$$I2CS08", "btfss", b.scl);
  waitPin(s, "$$I2CS09", "btfsc", b.scl);
  direction(s, b, "", "bsf", b.sdaBit);
  leave(s, b);
}

void writeSlave(CompilerState& s) {
  Bus b = busOf(s);
  const I2cState& st = I2c(s);
  line(s, "$$I2CSER", "bsf", "ERR_,3");
  gie(s, "bsf");
  leave(s, b);
  line(s, entry(b, "$$I2CSWT"), "bcf", "ERR_,3");
  line(s, entry(b, "$$I2CSWX"), "movlw", "8Fh");
  line(s, "", "andwf", "ARG5");
  bool constantAddress = !st.ownAddress.empty() && std::isdigit(static_cast<unsigned char>(st.ownAddress[0]));
  if (b.target->fullIndirectPointer() && !constantAddress) {
    // the BSR is unknown here: movff names the whole address
    line(s, "", "movff", ramAddress(b, st.ownAddress) + ",ARG3");
    line(s, "", "movf", "ARG3,w");
  } else {
    line(s, "", constantAddress ? "movlw" : "movf",
         constantAddress ? st.ownAddress : ramAddress(b, st.ownAddress) + ",w");
  }
  line(s, "", "andlw", "0FEh");
  line(s, "", "movwf", "ARG3");
  pointAt(s, b, st.rxBuffer);
  line(s, entry(b, "$$I2CSXS"), "bcf", "ARG5,4");
  line(s, "", "bcf", "ARG5,6");
  gie(s, "bcf", entry(b, "$$I2CSXW"));
  line(s, "", "clrf", "ARG1");
  direction(s, b, "", "bsf", b.sdaBit);
  // a start: SDA falls while SCL is high
  line(s, "$$I2CS00", WaitLoopInstruction(s));
  line(s, "", "btfsc", b.scl);
  line(s, "", "btfss", b.sda);
  line(s, "", "goto", "$$I2CS00");
  line(s, "$$I2CS01", "btfss", b.scl);
  line(s, "", "goto", "$$I2CS00");
  line(s, "", "btfsc", b.sda);
  line(s, "", "goto", "$$I2CS01");
  // the address byte: ours, or wait for the next start
  line(s, "$$I2CS02", "call", "$$I2CSNB");
  line(s, "", "xorlw", "2");
  line(s, "", "jz", "$$I2CS02");
  line(s, "", "movf", "ERG,w");
  line(s, "", "xorwf", "ARG3,w");
  line(s, "", "andlw", "0FEh");
  line(s, "", "jnz", "$$I2CS00");
  line(s, "", "bsf", "ARG5,4");
  line(s, "", "call", "$$I2CSAK");
  line(s, "", "btfsc", "ERG,0");
  line(s, "", "goto", "$$I2CS10");
  // a write: each byte into the buffer and acknowledged, up to the stop
  line(s, "$$I2CS11", "call", "$$I2CSNB");
  line(s, "", "xorlw", "0");
  line(s, "", "jnz", "$$I2CS12");
  line(s, "", "movf", "ERG,w");
  if (b.target->fullIndirectPointer()) {
    line(s, "", "movwf", "POSTINC0");
  } else {
    line(s, "", "movwf", "INDF");
    line(s, "", "incf", "FSR");
  }
  line(s, "", "incf", "ARG1");
  line(s, "", "bsf", "ARG5,6");
  line(s, "", "call", "$$I2CSAK");
  line(s, "", "goto", "$$I2CS11");
  line(s, "$$I2CS12", "xorlw", "1");
  line(s, "", "jz", "$$I2CSOK");
  line(s, "", "goto", "$$I2CS02");  // a repeated start
  // a read: bytes from the start of the transmit buffer while the master acknowledges them
  line(s, "$$I2CS10", "bsf", "ARG5,5");
  pointAt(s, b, st.txBuffer);
  line(s, "$$I2CSNO", "movf", b.target->fullIndirectPointer() ? "POSTINC0,w" : "INDF,w");
  line(s, "", "movwf", "ERG");
  if (!b.target->fullIndirectPointer()) line(s, "", "incf", "FSR");
  line(s, "", "incf", "ARG1");
  line(s, "", "bsf", "ARG5,6");
  line(s, "", "movlw", "8");
  line(s, "", "movwf", "ARG4");
  line(s, "$$I2CS13", "rlf", "ERG");
  line(s, "", "bcf", b.sdaOut);
  line(s, "", "btfsc", "status,0");
  line(s, "", "goto", "$$I2CS14");
  direction(s, b, "", "bcf", b.sdaBit);
  line(s, "", "goto", "$$I2CS15");
  direction(s, b, "$$I2CS14", "bsf", b.sdaBit);
  waitPin(s, "$$I2CS15", "btfss", b.scl);
  waitPin(s, "$$I2CS16", "btfsc", b.scl);
  line(s, "", "decf", "ARG4");
  line(s, "", "jnz", "$$I2CS13");
  direction(s, b, "", "bsf", b.sdaBit);
  waitPin(s, "$$I2CS17", "btfss", b.scl);
  line(s, "", "btfss", b.sda);
  line(s, "", "goto", "$$I2CS18");
  // no acknowledge: the master is done; wait for its stop (or a new start)
  line(s, "", "call", "$$I2CSNB");
  line(s, "", "xorlw", "1");
  line(s, "", "jz", "$$I2CSOK");
  line(s, "", "goto", "$$I2CS02");
  waitPin(s, "$$I2CS18", "btfsc", b.scl);
  line(s, "", "goto", "$$I2CSNO");
  gie(s, "bsf", "$$I2CSOK");
  leave(s, b);
  writeSlaveByteIn(s, b);
  writeSlaveAck(s, b);
}

void writeMaster(CompilerState& s) {
  Bus b = busOf(s);
  writeBit(s, b);
  writeTransmit(s, b);
  writeReceive(s, b);
  writeStart(s, b);
  writeStop(s, b);
}

constexpr JumpStub kMasterStubs[] = {
    {"$$I2CTX", "$$I2CTX_"}, {"$$I2CRX", "$$I2CRX_"}, {"$$I2CST", "$$I2CST_"}, {"$$I2CSP", "$$I2CSP_"}};

// 12-bit cores: the program's entries and the two pieces the slave calls itself.
constexpr JumpStub kSlaveStubs[] = {{"$$I2CSWT", "$$I2CSWT_"}, {"$$I2CSWX", "$$I2CSWX_"},
                                    {"$$I2CSXS", "$$I2CSXS_"}, {"$$I2CSXW", "$$I2CSXW_"},
                                    {"$$I2CSNB", "$$I2CSNB_"}, {"$$I2CSAK", "$$I2CSAK_"}};

// clang-format off
constexpr RoutineRecord kRecords[] = {
    {.id = Routine::I2cMaster, .entry = "$$I2CST", .write = writeMaster,
     .stubs = kMasterStubs},
    {.id = Routine::I2cSlave, .entry = "$$I2CSWT", .write = writeSlave,
     .stubs = kSlaveStubs},
};
// clang-format on

}  // namespace

int I2cHoldPasses(const CompilerState& s) {
  long mhz = std::lround(s.Runtime.XtalMHz);
  long passes = (mhz / 5 + 1) * s.Runtime.I2cDelay;
  return passes > 255 ? 255 : static_cast<int>(passes);
}

const std::span<const RoutineRecord> kI2cRoutines{kRecords};

}  // namespace ky::compiler
