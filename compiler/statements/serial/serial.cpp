// SERIN, SEROUT, SETBAUD and TXDDELAY. A statement on the device's UART pin uses the on-chip
// UART ($$TXD, $$RXD, $$BAUDRT); on any other pin the software routines ($$SERO, $$SERI), whose
// bit time is counted out by $$DLY with counts computed here from the crystal.
#include "compiler/statements/serial/serial.h"

#include <cmath>
#include <optional>
#include <vector>

#include "common/timing.h"
#include "compiler/core/convert.h"
#include "compiler/core/emit.h"
#include "compiler/core/messages.h"
#include "compiler/core/target.h"
#include "compiler/core/tokens.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/expressions.h"

namespace ky::compiler {

namespace {

constexpr int kTxstaTransmit = 32;  // TXEN
constexpr int kTxstaBrgh = 4;
constexpr int kTxstaNineBits = 64;  // TX9
constexpr long kHighestSetBaud = 40000;

enum class Parity { None, Even, Odd, Even7, Odd7 };

bool sevenBit(Parity p) { return p == Parity::Even7 || p == Parity::Odd7; }
bool nineBit(Parity p) { return p == Parity::Even || p == Parity::Odd; }
bool odd(Parity p) { return p == Parity::Odd || p == Parity::Odd7; }

Parity parityOf(const std::string& t) {
  if (t == "EVEN") return Parity::Even;
  if (t == "ODD") return Parity::Odd;
  if (t == "EVEN7") return Parity::Even7;
  if (t == "ODD7") return Parity::Odd7;
  return Parity::None;
}

// The operands every serial statement starts with.
struct SerialLine {
  char port = 0;
  PinOperand bit;
  std::string baud;
  Parity parity = Parity::None;
  bool interrupt = false;
  int next = 4;  // first token after the baud and its keywords
};

// "RB" or a port address (5..9) as the port letter; 0 when it is neither.
char portLetter(const std::string& t) {
  if (t.size() == 2 && t[0] == 'R' && t[1] >= 'A' && t[1] <= 'E') return t[1];
  if (std::optional<uint32_t> v = ConstantValue(t); v && *v >= 5 && *v <= 9)
    return static_cast<char>('A' + *v - 5);
  return 0;
}

bool readSerialLine(CompilerState& s, SerialLine& line) {
  if (s.TokenCount < 4) return (s.ErrorCode = msg::WrongOperandCount), false;
  line.port = portLetter(s.Tokens[1]);
  if (!line.port) return (s.ErrorCode = msg::InvalidPort), false;
  line.bit = ClassifyPinOperand(s.Tokens[2]);
  if (line.bit.kind == PinOperand::Number && line.bit.value > 7)
    return (s.ErrorCode = msg::BitOutOfRange), false;
  if (line.bit.kind != PinOperand::Number && line.bit.kind != PinOperand::Byte &&
      line.bit.kind != PinOperand::Register)
    return (s.ErrorCode = msg::InvalidPort), false;
  line.baud = s.Tokens[3];
  for (; line.next <= s.TokenCount; ++line.next) {
    const std::string& t = s.Tokens[line.next];
    if (parityOf(t) != Parity::None) line.parity = parityOf(t);
    else if (t == "INT") line.interrupt = true;
    else break;
  }
  return true;
}

// The pin names of the device file ("RC6"); a constant bit only.
bool onPin(const SerialLine& line, const std::string& devicePin) {
  if (line.bit.kind != PinOperand::Number || devicePin.size() != 3) return false;
  return devicePin[1] == line.port && devicePin[2] == static_cast<char>('0' + line.bit.value);
}

bool constantBaud(CompilerState& s, const std::string& token, long& baud) {
  std::optional<uint32_t> v = ConstantValue(token);
  if (!v || *v == 0) return (s.ErrorCode = msg::WrongOperandCount), false;
  baud = static_cast<long>(*v);
  return true;
}

// ---- software path ---------------------------------------------------------------------------

// A constant baud gives computed counts; a word variable carries them itself (low byte inner,
// high byte outer).
bool loadSoftwareTiming(CompilerState& s, const SerialLine& line, SerialLoop loop) {
  PinOperand baud = ClassifyPinOperand(line.baud);
  if (baud.kind == PinOperand::Word) {
    EmitOperand(s, "movf", ByteOf(line.baud, 1), "W");
    EmitRegister(s, "movwf", "ARG2+1");
    EmitOperand(s, "movf", line.baud, "W");
    EmitRegister(s, "movwf", "ARG1+1");
    return true;
  }
  long rate = 0;
  BitCounts counts;
  if (!constantBaud(s, line.baud, rate)) return false;
  if (!ComputeBitCounts(s, rate, loop, counts)) return false;
  LoadBitCounts(s, counts);
  return true;
}

enum class ValueKind { Constant, Variable, Bad };

ValueKind valueKind(const std::string& t) {
  if (std::optional<uint32_t> v = ConstantValue(t)) return *v <= 255 ? ValueKind::Constant : ValueKind::Bad;
  return IsByteOperand(t) ? ValueKind::Variable : ValueKind::Bad;
}

int parityOfByte(unsigned value, int bits, bool oddParity) {
  int ones = oddParity ? 1 : 0;
  for (int b = 0; b < bits; ++b) ones += (value >> b) & 1;
  return ones & 1;
}

constexpr int kTxsta = 0x98;

void setNinthBit(CompilerState& s, bool uart, const char* op) {
  if (!uart) return EmitInstruction(s, op, "status", "1");
  SelectBank(s, kTxsta);
  EmitDirect(s, op, "TXSTA", "0");
  DeselectBank(s, kTxsta);
}

// Leaves status bit 1 (DC) = the bit $$SERO sends after the data: set for none (or a parity of
// 1, which is the first stop time), clear for a low parity bit; for the UART the parity goes to
// TX9D. A seven-bit parity goes into bit 7 of the value instead. A constant's parity is known
// here; a variable's comes from $$PARITYE/$$PARITYO.
void prepareParity(CompilerState& s, Parity parity, std::string& value, bool uart) {
  if (parity == Parity::None) {
    if (!uart) EmitInstruction(s, "bsf", "status", "1");
    return;
  }
  int bits = sevenBit(parity) ? 7 : 8;
  if (std::optional<uint32_t> c = ConstantValue(value)) {
    int p = parityOfByte(*c, bits, odd(parity));
    if (sevenBit(parity)) {
      value = std::to_string((*c & 0x7F) | (p << 7));
      if (!uart) EmitInstruction(s, "bsf", "status", "1");
    } else {
      setNinthBit(s, uart, p ? "bsf" : "bcf");
    }
    return;
  }
  EmitInstruction(s, "movlw", std::to_string(bits));
  EmitRegister(s, "movwf", "ARG5");
  LoadW(s, value);
  RequestRoutine(s, Routine::Parity);
  EmitPlain(s, "call", odd(parity) ? "$$PARITYO" : "$$PARITYE");
  if (sevenBit(parity)) {
    EmitOperand(s, "bcf", value, "7");
    EmitInstruction(s, "btfsc", "status", "1");
    EmitOperand(s, "bsf", value, "7");
    if (!uart) EmitInstruction(s, "bsf", "status", "1");  // eight bits on the wire, no ninth
  } else if (uart) {
    SelectBank(s, kTxsta);
    EmitDirect(s, "bcf", "TXSTA", "0");
    EmitDirect(s, "btfsc", "status", "1");
    EmitDirect(s, "bsf", "TXSTA", "0");
    DeselectBank(s, kTxsta);
  }
}

// ---- hardware UART ---------------------------------------------------------------------------

struct UartPair {
  int spbrg = 0;
  int txsta = kTxstaTransmit;
};

// SPBRG and BRGH for the rate; false (error 34) when the divisor does not fit in SPBRG.
bool computeUart(CompilerState& s, long baud, bool nineBits, UartPair& pair) {
  std::optional<timing::UartDivisor> divisor = timing::uartDivisor(s.Runtime.XtalMHz, baud);
  if (!divisor) return (s.ErrorCode = msg::ValueOutOfRange), false;
  pair.txsta = kTxstaTransmit | (nineBits ? kTxstaNineBits : 0) | (divisor->brgh ? kTxstaBrgh : 0);
  pair.spbrg = divisor->spbrg;
  return true;
}

void callBaudRate(CompilerState& s, const UartPair& pair) {
  EmitInstruction(s, "movlw", std::to_string(pair.txsta));
  EmitRegister(s, "movwf", "ARG0");
  EmitInstruction(s, "movlw", std::to_string(pair.spbrg));
  CallRoutine(s, Routine::BaudRate);
}

// A program whose UART statements all share one rate sets it once in the start-up code; from
// the first statement with another rate on (in pass 2: from the start) every statement sets its own.
bool setUartRate(CompilerState& s, const SerialLine& line) {
  long baud = 0;
  UartPair pair;
  if (!constantBaud(s, line.baud, baud) || !computeUart(s, baud, nineBit(line.parity), pair)) return false;
  SerialState& st = FamilyState<SerialState>(s);
  if (st.pairPass != s.Pass) {
    st.pairPass = s.Pass;
    st.pairSeen = false;
  }
  if (!st.pairSeen) {
    st.pairSeen = true;
    st.firstSpbrg = pair.spbrg;
    st.firstTxsta = pair.txsta;
  } else if (pair.spbrg != st.firstSpbrg || pair.txsta != st.firstTxsta) {
    st.baudChanges = true;
  }
  st.spbrg = pair.spbrg;
  st.txsta = pair.txsta;
  if (nineBit(line.parity)) st.nineBitParity = true;
  RequestRoutine(s, Routine::BaudRate);
  if (st.baudChanges) callBaudRate(s, pair);
  return true;
}

void uartSend(CompilerState& s, const SerialLine& line) {
  FamilyState<SerialState>(s).uartSend = true;
  if (!setUartRate(s, line)) return;
  for (int k = line.next; k <= s.TokenCount && !s.ErrorCode; ++k) {
    std::string value = s.Tokens[k];
    if (valueKind(value) == ValueKind::Bad) return void(s.ErrorCode = msg::ConstantOutOfRange);
    prepareParity(s, line.parity, value, true);
    LoadW(s, value);
    CallRoutine(s, Routine::UartSend);
  }
}

void softwareSend(CompilerState& s, const SerialLine& line) {
  for (int k = line.next; k <= s.TokenCount; ++k)
    if (valueKind(s.Tokens[k]) == ValueKind::Bad) return void(s.ErrorCode = msg::ConstantOutOfRange);
  if (!loadSoftwareTiming(s, line, SerialLoop::Send)) return;
  DriveIdleHigh(s, line.port, line.bit);
  LoadSerialPin(s, line.port, line.bit, false);
  for (int k = line.next; k <= s.TokenCount && !s.ErrorCode; ++k) {
    std::string value = s.Tokens[k];
    prepareParity(s, line.parity, value, false);
    LoadW(s, value);
    CallRoutine(s, Routine::SerialOut);
  }
}

std::string nextLabel(CompilerState& s) {
  SerialState& st = FamilyState<SerialState>(s);
  if (st.labelPass != s.Pass) {
    st.labelPass = s.Pass;
    st.loopLabels = 0;
  }
  return "$_SER" + std::to_string(++st.loopLabels);
}

void GenSerout(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, "SEROUT", MapGpioPort(s, operands));
  if (s.ErrorCode) return;
  SerialLine line;
  if (!readSerialLine(s, line)) return;
  if (line.next > s.TokenCount) return void(s.ErrorCode = msg::WrongOperandCount);
  StartCode(s);  // a routine call may come first
  if (!s.SoftSerialOut && onPin(line, s.Device.TxdPin)) uartSend(s, line);
  else softwareSend(s, line);
}

// ---- SERIN -----------------------------------------------------------------------------------

// The bytes a SERIN waits for before it stores anything: "( 13, "OK" )" after the baud.
struct WaitFor {
  std::vector<std::string> bytes;
};

// Cuts "( ... )" out of the statement's tokens (a group the resolver would refuse, so the text
// form is cut before resolution).
bool cutGroupFromText(CompilerState& s, std::string& operands, WaitFor& group) {
  size_t open = operands.find('(');
  if (open == std::string::npos) return true;
  size_t close = operands.find(')', open);
  if (close == std::string::npos) return (s.ErrorCode = msg::SyntaxError), false;
  SplitStatement(s, operands.substr(open + 1, close - open - 1));
  if (s.ErrorCode == 0) ResolveNames(s);
  if (s.ErrorCode) return false;
  for (int k = 1; k <= s.TokenCount; ++k) {
    std::optional<uint32_t> v = ConstantValue(s.Tokens[k]);
    if (!v || *v > 255) return (s.ErrorCode = msg::ConstantOutOfRange), false;
    group.bytes.push_back(s.Tokens[k]);
  }
  operands.erase(open, close - open + 1);
  return true;
}

bool cutGroupFromTokens(CompilerState& s, WaitFor& group) {
  int open = 0;
  for (int k = 1; k <= s.TokenCount && !open; ++k)
    if (s.Tokens[k] == "(") open = k;
  if (!open) return true;
  while (open <= s.TokenCount && s.Tokens[open] != ")") {
    if (s.Tokens[open] != "(") {
      std::optional<uint32_t> v = ConstantValue(s.Tokens[open]);
      if (!v || *v > 255) return (s.ErrorCode = msg::ConstantOutOfRange), false;
      group.bytes.push_back(s.Tokens[open]);
    }
    DeleteToken(s, open);
  }
  if (open > s.TokenCount) return (s.ErrorCode = msg::SyntaxError), false;
  DeleteToken(s, open);
  return true;
}

struct Receiver {
  bool uart = false;
  bool nineBits = false;
  std::string timeout;  // empty: none
};

void loadTimeout(CompilerState& s, const Receiver& rx) {
  if (rx.timeout.empty()) {
    EmitRegister(s, "clrf", "ARG4");
  } else {
    LoadW(s, rx.timeout);
    EmitRegister(s, "movwf", "ARG4");
  }
  EmitRegister(s, "clrf", "ARG4+1");
}

// One byte into W (software: into ERG, ERR_ bit 3 set on time-out).
void receiveByte(CompilerState& s, const Receiver& rx) {
  if (rx.uart) return CallRoutine(s, Routine::UartReceive);
  loadTimeout(s, rx);
  CallRoutine(s, Routine::SerialIn);
  // the parity bit: $$SERI returns in it, a low one would look like the next start bit
  if (rx.nineBits) EmitPlain(s, "call", RoutineEntry(Routine::BitDelay));
}

// Receives until the group's bytes came in a row; a time-out leaves the statement.
void waitForGroup(CompilerState& s, const Receiver& rx, const WaitFor& group, const std::string& end) {
  if (group.bytes.empty()) return;
  std::string loop = nextLabel(s);
  StartCode(s);
  EmitLabel(s, loop);
  for (const std::string& byte : group.bytes) {
    receiveByte(s, rx);
    if (!rx.uart) {
      EmitJump(s, "jb", "ERR_,3," + end);
      EmitRegister(s, "movf", "ERG", "W");
    }
    EmitInstruction(s, "xorlw", byte);
    EmitJump(s, "jnz", loop);
  }
}

void storeReceived(CompilerState& s, const Receiver& rx, const std::string& var) {
  if (rx.uart) return EmitOperand(s, "movwf", var);
  EmitRegister(s, "movf", "ERG", "W");
  if (!TargetOf(s).selectsBanksByBits()) {
    // the store may need a movlb before it, which a skip would pass over alone
    std::string kept = nextLabel(s);
    EmitJump(s, "jb", "ERR_,3," + kept);
    EmitOperand(s, "movwf", var);
    EmitLabel(s, kept);
    return;
  }
  EmitRegister(s, "btfss", "ERR_", "3");
  EmitOperand(s, "movwf", var);
}

// "TIMEOUT [=] n" at token k: removed, its count kept.
bool takeTimeout(CompilerState& s, int k, Receiver& rx) {
  if (k > s.TokenCount || s.Tokens[k] != "TIMEOUT") return true;
  if (rx.uart) return (s.ErrorCode = msg::ValueOutOfRange), false;
  DeleteToken(s, k);
  if (k <= s.TokenCount && s.Tokens[k] == "=") DeleteToken(s, k);
  if (k > s.TokenCount) return (s.ErrorCode = msg::WrongOperandCount), false;
  const std::string& count = s.Tokens[k];
  std::optional<uint32_t> v = ConstantValue(count);
  if ((v && *v > 255) || (!v && !IsByteOperand(count))) return (s.ErrorCode = msg::ConstantOutOfRange), false;
  rx.timeout = count;
  DeleteToken(s, k);
  return true;
}

void GenSerin(CompilerState& s, const std::string& operands) {
  WaitFor group;
  std::string text = MapGpioPort(s, operands);
  bool inPlace = s.TokenCount > 0 && s.Tokens[1] == "SERIN";
  if (inPlace ? !cutGroupFromTokens(s, group) : !cutGroupFromText(s, text, group)) return;
  TakeStatementTokens(s, "SERIN", text);
  if (s.ErrorCode) return;
  SerialLine line;
  if (!readSerialLine(s, line)) return;
  Receiver rx;
  rx.uart = !s.SoftSerialIn && onPin(line, s.Device.RxdPin);
  rx.nineBits = nineBit(line.parity);
  if (!takeTimeout(s, line.next, rx)) return;
  if (line.next > s.TokenCount) return void(s.ErrorCode = msg::WrongOperandCount);
  for (int k = line.next; k <= s.TokenCount; ++k)
    if (!IsByteOperand(s.Tokens[k])) return void(s.ErrorCode = msg::VariableKindNotAllowed);
  StartCode(s);  // a routine call may come first
  if (rx.uart) {
    SerialState& st = FamilyState<SerialState>(s);
    st.uartReceive = true;
    if (line.interrupt) st.receiveInterrupt = true;
    if (!setUartRate(s, line)) return;
  } else {
    if (!loadSoftwareTiming(s, line, SerialLoop::Receive)) return;
    LoadSerialPin(s, line.port, line.bit, true);
  }
  std::string end = group.bytes.empty() || rx.uart ? "" : nextLabel(s);
  waitForGroup(s, rx, group, end);
  for (int k = line.next; k <= s.TokenCount && !s.ErrorCode; ++k) {
    receiveByte(s, rx);
    storeReceived(s, rx, s.Tokens[k]);
  }
  if (!end.empty()) EmitLabel(s, end);
}

// ---- SETBAUD, TXDDELAY -----------------------------------------------------------------------

// A new rate for the UART from here on; the statements after it keep it when they all share
// the program's one rate.
void GenSetbaud(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, "SETBAUD", operands);
  if (s.ErrorCode) return;
  if (s.TokenCount != 1) return void(s.ErrorCode = msg::WrongOperandCount);
  std::optional<uint32_t> baud = ConstantValue(s.Tokens[1]);
  if (!baud) return void(s.ErrorCode = msg::NameOrNumberExpected);
  // 0 would divide by zero: no rate at all
  if (*baud == 0 || *baud > kHighestSetBaud) return void(s.ErrorCode = msg::ValueOutOfRange);
  UartPair pair;
  if (!computeUart(s, static_cast<long>(*baud), FamilyState<SerialState>(s).nineBitParity, pair)) return;
  callBaudRate(s, pair);
}

void GenTxdDelay(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, "TXDDELAY", operands);
  if (s.ErrorCode) return;
  std::optional<uint32_t> n = s.TokenCount == 1 ? ConstantValue(s.Tokens[1]) : std::nullopt;
  if (!n) return void(s.ErrorCode = msg::SyntaxError);
  if (*n < 1 || *n > 255) return void(s.ErrorCode = msg::ValueOutOfRange);
  s.Runtime.TxdDelay = static_cast<int>(*n);
}

// The UART as the program's statements use it, set up before the main program.
void writeUartSetup(CompilerState& s) {
  const SerialState& st = FamilyState<SerialState>(s);
  if (!st.uartSend && !st.uartReceive) return;
  bool banked = TargetOf(s).selectsBanksByBits();
  auto line = [&](const char* mnemonic, const std::string& operand) {
    WriteLabelledLine(s, "", mnemonic, operand);
  };
  if (banked) line("bsf", "status,5");
  line("movlw", std::to_string(st.spbrg));
  line("movwf", "SPBRG");
  line("movlw", std::to_string(st.txsta));
  line("movwf", "TXSTA");
  if (st.uartReceive && st.receiveInterrupt) line("bsf", "PIE1,5");
  if (banked) line("bcf", "status,5");
  if (st.nineBitParity) line("bsf", "RCSTA,6");
  line("bsf", "RCSTA,7");
  if (st.uartReceive) line("bsf", "RCSTA,4");
  line("bsf", "intcon,6");
  AddProgramWords(s, 11);
}

constexpr StatementEntry kStatements[] = {
    {"SERIN", GenSerin},       {"SEROUT", GenSerout}, {"SETBAUD", GenSetbaud},
    {"TXDDELAY", GenTxdDelay}, {"PRINT", GenPrint},   {"PRINT_8_16", GenPrint816},
};
constexpr FrameHookEntry kHooks[] = {{FrameHook::UartSetup, writeUartSetup}};

}  // namespace

// ---- bit timing ------------------------------------------------------------------------------

// 18-series: jnz falls through in 3 cycles (a skip over the two-word goto), not 2, at the end of
// each inner loop and of the outer one: a pass is 4 * inner + 6, and the call one cycle more.
bool ComputeBitCounts(CompilerState& s, long baud, SerialLoop loop, BitCounts& counts) {
  bool twoWordGoto = TargetOf(s).callWords() == 2;
  return ComputeBitCounts(s, baud, BitOverheadCycles(s, loop) + (twoWordGoto ? 1 : 0), counts,
                          twoWordGoto ? 6 : 5);
}

bool ComputeBitCounts(CompilerState& s, long baud, int overheadCycles, BitCounts& counts, int passCycles) {
  timing::SoftBitCounts c = timing::softBitCounts(s.Runtime.XtalMHz, baud, overheadCycles, passCycles);
  if (c.fit == timing::SoftSerialFit::OutOfRange) return (s.ErrorCode = msg::TimingOutOfRange), false;
  if (c.fit == timing::SoftSerialFit::Coarse) s.PendingWarning = msg::SerialTimingClose;
  counts.inner = c.inner;
  counts.outer = c.outer;
  return true;
}

void LoadBitCounts(CompilerState& s, const BitCounts& counts) {
  EmitInstruction(s, "movlw", std::to_string(counts.outer));
  EmitRegister(s, "movwf", "ARG2+1");
  EmitInstruction(s, "movlw", std::to_string(counts.inner));
  EmitRegister(s, "movwf", "ARG1+1");
}

// 18-series: the low byte of PORTx (read) or LATx (written) at F80h..; the routine sets FSR0H.
void LoadSerialPin(CompilerState& s, char port, const PinOperand& bit, bool input) {
  EmitInstruction(s, "movlw", std::to_string(TargetOf(s).portPointer(port, !input)));
  EmitRegister(s, "movwf", "ARG3+1");
  if (bit.kind == PinOperand::Number) {
    EmitInstruction(s, "movlw", BitMaskLiteral(static_cast<int>(bit.value)));
  } else {
    EmitOperand(s, "movf", bit.text, "W");
    CallRoutine(s, Routine::BitMask);
    EmitRegister(s, "movf", "ERG", "W");
  }
  EmitRegister(s, "movwf", "ARG3");
}

// The line rests high between characters: the pin becomes an output at its idle level before
// the first start bit, as HIGH makes it.
void DriveIdleHigh(CompilerState& s, char port, const PinOperand& bit) {
  // 18-series: the latch first (it starts low), so that the new output does not pulse low for a
  // cycle, which a receiver could take for a start bit
  if (TargetOf(s).hasOutputLatch() && bit.kind == PinOperand::Number) {
    std::string pin = std::to_string(bit.value);
    EmitInstruction(s, "bsf", PortWriteOperand(s, port), pin);
    EmitInstruction(s, "bcf", TargetOf(s).directionRegister(port), pin);
    return;
  }
  auto tokens = s.Tokens;
  auto afterDot = s.TokenAfterDot;
  int count = s.TokenCount;
  s.TokenCount = 0;
  GenHigh(s, std::string("R") + port + "," + bit.text);
  s.Tokens = tokens;
  s.TokenAfterDot = afterDot;
  s.TokenCount = count;
}

std::string MapGpioPort(const CompilerState& s, const std::string& operands) {
  size_t at = operands.find_first_not_of(' ');
  if (at == std::string::npos || operands.compare(at, 3, "GP_") != 0) return operands;
  std::string text = operands;
  bool hasB = !s.Device.Ports[1].empty();
  text.replace(at, 3, hasB ? "RB" : "RA");
  return text;
}

namespace families {
extern const Family serial;
const Family serial{"serial", kStatements, kSerialRoutines, kHooks};
}  // namespace families

}  // namespace ky::compiler
