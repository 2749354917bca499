// Key matrix and PC keyboard: DEFINE KEYS, INKEY, PCKEYOUT and PCKEYINP. The matrix has its four
// columns on the low nibble of a port (inputs, pulled up) and its rows on the high nibble: row 0
// on bit 7 ... row 3 on bit 4. Key number = row * 4 + column + 1; $$KEYTAB turns it into a code.
#include "compiler/statements/keypad/keypad.h"

#include <cmath>

#include "compiler/core/convert.h"
#include "compiler/core/emit.h"
#include "compiler/core/messages.h"
#include "compiler/core/target.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/expressions.h"
#include "compiler/statements/lcd/lcd.h"
#include "compiler/statements/pins/pins.h"

namespace ky::compiler {

namespace {

void line(CompilerState& s, const std::string& label, const std::string& mnemonic,
          const std::string& operands = {}) {
  WriteLabelledLine(s, label, mnemonic, operands);
}

// --- DEFINE KEYS and INKEY -------------------------------------------------------------------

// A code of the table: a number up to 255 or a one-character string.
bool readCode(CompilerState& s, const std::string& token, std::string& code) {
  if (token.size() == 3 && token.front() == '"' && token.back() == '"') {
    code = std::to_string(static_cast<unsigned char>(token[1]));
    return true;
  }
  int64_t v = LiteralValue(s, token);
  if (v < 0) return false;
  if (v > 255) return (s.ErrorCode = msg::ConstantOutOfRange), false;
  code = std::to_string(v);
  return true;
}

// The port must be eight bits wide: rows on bits 4 to 7, columns on 0 to 3.
bool readKeyPort(CompilerState& s, const std::string& token, char& port) {
  bool named =
      token.size() == 2 && token[0] == 'R' && (token[1] == 'B' || token[1] == 'C' || token[1] == 'D');
  if (!named || s.Device.Ports[static_cast<size_t>(token[1] - 'A')] != token + "8")
    return (s.ErrorCode = msg::InvalidPort), false;
  port = token[1];
  return true;
}

// DEFINE KEYS [=] [port] [, code ...]: the codes replace entries 0, 1, 2 ... of the table.
void GenDefineKeys(CompilerState& s, const std::string&) {
  KeypadState& k = Keypad(s);
  int t = 2;
  if (t <= s.TokenCount && s.Tokens[t] == "=") ++t;
  char port = 'B';
  if (t <= s.TokenCount && s.Tokens[t].size() == 2 && s.Tokens[t][0] == 'R') {
    if (!readKeyPort(s, s.Tokens[t], port)) return;
    ++t;
  } else if (!readKeyPort(s, "RB", port)) {
    return;
  }
  KeypadState next = k;
  next.port = port;
  for (int entry = 0; t <= s.TokenCount; ++t, ++entry) {
    if (entry > kKeyCount) return void(s.ErrorCode = msg::WrongOperandCount);
    if (!readCode(s, s.Tokens[t], next.codes[static_cast<size_t>(entry)])) return;
  }
  next.defined = true;
  k = next;
  RequestRoutine(s, Routine::Inkey);
}

void GenInkey(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, "INKEY", operands);
  if (s.ErrorCode) return;
  if (!Keypad(s).defined) return void(s.ErrorCode = msg::InkeyNeedsKeys);
  if (s.TokenCount < 1 || (s.TokenCount > 1 && s.Tokens[2] != "ELSE"))
    return void(s.ErrorCode = msg::WrongOperandCount);
  const std::string& target = s.Tokens[1];
  if (KindOf(target) != OperandKind::Byte || PinOperand::Port == ClassifyPinOperand(target).kind)
    return void(s.ErrorCode = msg::VariableKindNotAllowed);
  RequestRoutine(s, Routine::Inkey);
  EmitInstruction(s, "call", RoutineEntry(Routine::Inkey));
  EmitRegister(s, "movf", "ERG", "w");
  EmitOperand(s, "movwf", target);
}

// --- $$KEYTAB and $$INKEY --------------------------------------------------------------------

// W = key number 0..16 -> its code. No mask on W: "andlw 15" would fold key 16 onto entry 0, and
// $$INKEY gives nothing above 16.
void writeKeyTableText(CompilerState& s) {
  const KeypadState& k = Keypad(s);
  line(s, "$$KEYTAB", "addwf", "pc");
  for (int entry = 0; entry <= k.keyCount; ++entry) line(s, "", "retlw", k.codes[static_cast<size_t>(entry)]);
}

// 18-series: the table is read with TBLRD from the bytes at $$KEYTB (W = key number 0..16).
void writeKeyTableEighteen(CompilerState& s) {
  const KeypadState& k = Keypad(s);
  std::string codes;
  for (int entry = 0; entry <= k.keyCount; ++entry)
    codes += (entry ? "," : "") + k.codes[static_cast<size_t>(entry)];
  WriteTblrdTable(s, "$$KEYTAB", "", "$$KEYTB", codes);
}

struct KeyPort {
  std::string port, direction;
  DirectionAccess access;
  std::string latch;  // written: the port but on 18-series devices (LATB)
};

KeyPort keyPortOf(CompilerState& s) {
  char port = Keypad(s).port;
  const Target& target = TargetOf(s);
  return {target.inputRegister(port), target.directionRegister(port), target.directionAccess(),
          target.outputRegister(port)};
}

// The direction register from W (12-bit cores: tris; the shadow keeps the program's own).
void writeDirection(CompilerState& s, const KeyPort& p) {
  if (p.access == DirectionAccess::Shadow) return line(s, "", "tris", p.port);
  if (p.access == DirectionAccess::Named) return line(s, "", "movwf", p.direction);
  line(s, "", "bsf", "status,5");
  line(s, "", "movwf", p.direction);
  line(s, "", "bcf", "status,5");
}

void writeInkey(CompilerState& s) {
  KeyPort p = keyPortOf(s);
  if (p.access == DirectionAccess::Shadow) {
    line(s, "$$INKEY_", "movf", p.direction + ",w");
  } else if (p.access == DirectionAccess::Named) {
    line(s, "$$INKEY", "movf", p.direction + ",w");
  } else {
    line(s, "$$INKEY", "bsf", "status,5");
    line(s, "", "movf", p.direction + ",w");
    line(s, "", "bcf", "status,5");
  }
  line(s, "", "movwf", "ARG4");
  line(s, "", "movlw", "0Fh");
  writeDirection(s, p);
  // An LCD on the same port has its enable line on bit 4: that row stays low, so the module never
  // sees a strobe while the rows are scanned, and only three rows remain.
  bool sharedWithLcd = Lcd(s).port == Keypad(s).port;
  line(s, "", "movlw", sharedWithLcd ? "60h" : "70h");
  line(s, "", "movwf", "ARG3");
  line(s, "", "movlw", sharedWithLcd ? "3" : "4");
  line(s, "", "movwf", "ARG3+1");
  line(s, "$$INK0", "movf", "ARG3,w");
  line(s, "", "movwf", p.latch);
  line(s, "", "nop");
  line(s, "", "nop");
  line(s, "", "comf", p.port + ",w");
  line(s, "", "andlw", "0Fh");
  line(s, "", "jnz", "$$INK2");
  line(s, "", "bsf", "status,0");
  line(s, "", "rrf", "ARG3");
  if (sharedWithLcd) line(s, "", "bcf", "ARG3,4");
  line(s, "", "decf", "ARG3+1");
  line(s, "", "jnz", "$$INK0");
  line(s, "", "clrf", "ERG");
  line(s, "$$INK1", "movf", "ERG,w");
  line(s, "", "lcall", "$$KEYTAB");
  line(s, "", "movwf", "ERG");
  line(s, "", "movf", "ARG4,w");
  writeDirection(s, p);
  line(s, "", TargetOf(s).returnMnemonic(), TargetOf(s).returnOperand());
  line(s, "$$INK2", "movwf", "ERG+1");
  line(s, "", "clrf", "ERG");
  line(s, "$$INK3", "btfss", "ARG3,7");
  line(s, "", "goto", "$$INK4");
  line(s, "", "movlw", "4");
  line(s, "", "addwf", "ERG");
  line(s, "", "rlf", "ARG3");
  line(s, "", "goto", "$$INK3");
  line(s, "$$INK4", "incf", "ERG");
  line(s, "", "btfsc", "ERG+1,0");
  line(s, "", "goto", "$$INK1");
  line(s, "", "rrf", "ERG+1");
  line(s, "", "goto", "$$INK4");
  // the frame of an 18-series program has no table place: the table follows its reader
  if (TargetOf(s).readsTablesWithTblrd()) writeKeyTableEighteen(s);
}

// --- PCKEYOUT and PCKEYINP -------------------------------------------------------------------

// A PS/2 link with the device as the keyboard: both lines open-collector, released through their
// direction bits (FSR = the port, FSR bit 7 its direction register in bank 1), driven low with
// the port latch at 0. One timing unit is round(crystal MHz) passes of five cycles, 20 us; a
// clock period is 4.5 units (about 11 kHz), the clock low for 2 of them.
constexpr double kMinimumCrystalMHz = 2.0;
constexpr int kMinimumOperands = 4;

int timingCount(const CompilerState& s) { return static_cast<int>(std::lround(s.Runtime.XtalMHz)); }

// The port through FSR; 18-series: FSR0, with FSR1 at its direction register (PORTx + 12h).
const char* indf(const CompilerState& s) { return TargetOf(s).fullIndirectPointer() ? "INDF0" : "INDF"; }

// A line through FSR: release (iorwf with the mask) or drive low (andwf with the inverted mask).
void lineThroughFsr(CompilerState& s, const std::string& label, const char* op) {
  if (TargetOf(s).fullIndirectPointer()) return line(s, label, op, "INDF1");
  line(s, label, "bsf", "FSR,7");
  line(s, "", op, "INDF");
  line(s, "", "bcf", "FSR,7");
}

void waitLoop(CompilerState& s, const std::string& label, const std::string& mask, bool untilHigh) {
  line(s, label, WaitLoopInstruction(s));
  line(s, "", "movf", std::string(indf(s)) + ",w");
  line(s, "", "andwf", mask + ",w");
  line(s, "", untilHigh ? "jz" : "jnz", label);
}

// Shared by both directions: line set-up, delay, one clock pulse, a bit out, a bit in.
void writePcKeyboardCommon(CompilerState& s) {
  int c = timingCount(s);
  line(s, "$$PCKYL", "bcf", "status,7");
  line(s, "", "movf", "ARG0+1,w");
  if (TargetOf(s).fullIndirectPointer()) {
    line(s, "", "movwf", "FSR0L");
    line(s, "", "addlw", "12h");
    line(s, "", "movwf", "FSR1L");
    line(s, "", "movlw", "0Fh");
    line(s, "", "movwf", "FSR0H");
    line(s, "", "movwf", "FSR1H");
  } else {
    line(s, "", "movwf", "FSR");
  }
  line(s, "", "movf", "ARG1+1,w");
  line(s, "", "iorwf", "ARG3+1,w");
  lineThroughFsr(s, "", "iorwf");
  line(s, "", "xorlw", "255");    // both latches in one write: a second andwf would read the
  line(s, "", "andwf", indf(s));  // released first line as 1 and write that back
  line(s, "", "return");
  line(s, "$$PCKYW", "movlw", std::to_string(2 * c));
  line(s, "$$PCKYD", "movwf", "ARG2");
  line(s, "$$PCKD1", "nop");
  line(s, "", "nop");
  line(s, "", "decfsz", "ARG2");
  line(s, "", "goto", "$$PCKD1");
  line(s, "", "return");
  line(s, "$$PCKYS", "movlw", std::to_string(c));
  line(s, "", "call", "$$PCKYD");
  line(s, "", "comf", "ARG1+1,w");
  lineThroughFsr(s, "", "andwf");
  line(s, "", "call", "$$PCKYW");
  line(s, "", "movf", "ARG1+1,w");
  lineThroughFsr(s, "", "iorwf");
  line(s, "", "movlw", std::to_string(c * 3 / 2));
  line(s, "", "goto", "$$PCKYD");
}

// ARG0 out: start 0, eight data bits from bit 0, odd parity (ARG3 bit 0: 1 plus the ones), stop
// 1, each bit on the data line before its clock pulse; first the bus must be idle.
void writePcKeyOut(CompilerState& s) {
  line(s, "$$PCKYO", "movlw", "1");
  line(s, "", "movwf", "ARG3");
  line(s, "", "movf", "ARG0,w");
  line(s, "", "movwf", "ARG2");  // a copy to count in: ERG is ARG0's own storage
  line(s, "", "movlw", "8");
  line(s, "", "movwf", "ARG1");
  line(s, "$$PCKO1", "rrf", "ARG2");
  line(s, "", "btfsc", "status,0");
  line(s, "", "incf", "ARG3");
  line(s, "", "decfsz", "ARG1");
  line(s, "", "goto", "$$PCKO1");
  line(s, "", "call", "$$PCKYL");
  waitLoop(s, "$$PCKO2", "ARG1+1", true);
  line(s, "", "movf", std::string(indf(s)) + ",w");
  line(s, "", "andwf", "ARG3+1,w");
  line(s, "", "jz", "$$PCKO2");
  line(s, "", "bcf", "status,0");
  line(s, "", "call", "$$PCKYB");
  line(s, "", "movlw", "8");
  line(s, "", "movwf", "ARG1");
  line(s, "$$PCKO3", "rrf", "ARG0");
  line(s, "", "call", "$$PCKYB");
  line(s, "", "decfsz", "ARG1");
  line(s, "", "goto", "$$PCKO3");
  line(s, "", "rrf", "ARG3,w");
  line(s, "", "call", "$$PCKYB");
  line(s, "", "bsf", "status,0");
  line(s, "$$PCKYB", "movf", "ARG3+1,w");
  line(s, "", "btfss", "status,0");
  line(s, "", "goto", "$$PCKB0");
  lineThroughFsr(s, "", "iorwf");
  line(s, "", "goto", "$$PCKYS");
  line(s, "$$PCKB0", "xorlw", "255");
  lineThroughFsr(s, "", "andwf");
  line(s, "", "goto", "$$PCKYS");
  if (!s.Runtime.has(Routine::PcKeyIn)) writePcKeyboardCommon(s);
}

// A byte from the host into ARG0: after its request (data low, clock released) and the request
// delay, ten clock pulses read eight data bits (from bit 0), parity and stop while the clock is
// high; then the acknowledge: data low for one more pulse.
void writePcKeyIn(CompilerState& s) {
  line(s, "$$PCKYI", "call", "$$PCKYL");
  waitLoop(s, "$$PCKI1", "ARG1+1", true);
  waitLoop(s, "$$PCKI2", "ARG3+1", false);
  waitLoop(s, "$$PCKI3", "ARG1+1", true);
  line(s, "", "movlw", "19");
  line(s, "", "movwf", "ARG1");
  line(s, "$$PCKI4", "call", "$$PCKYW");
  line(s, "", "decfsz", "ARG1");
  line(s, "", "goto", "$$PCKI4");
  line(s, "", "movlw", "8");
  line(s, "", "movwf", "ARG1");
  line(s, "$$PCKI5", "call", "$$PCKYC");
  line(s, "", "rrf", "ARG0");
  line(s, "", "decfsz", "ARG1");
  line(s, "", "goto", "$$PCKI5");
  line(s, "", "call", "$$PCKYC");
  line(s, "", "call", "$$PCKYC");
  line(s, "", "comf", "ARG3+1,w");
  lineThroughFsr(s, "", "andwf");
  line(s, "", "call", "$$PCKYS");
  line(s, "", "movf", "ARG3+1,w");
  lineThroughFsr(s, "", "iorwf");
  waitLoop(s, "$$PCKI6", "ARG3+1", true);
  line(s, "", "return");
  line(s, "$$PCKYC", "call", "$$PCKYS");
  line(s, "", "bcf", "status,0");
  line(s, "", "movf", std::string(indf(s)) + ",w");
  line(s, "", "andwf", "ARG3+1,w");
  line(s, "", "btfss", "status,2");
  line(s, "", "bsf", "status,0");
  line(s, "", "return");
  writePcKeyboardCommon(s);
}

// A bit operand into its register as a mask: a constant 0..7 directly, a variable through $$D2BN.
bool loadMask(CompilerState& s, const PinOperand& bit, const char* reg) {
  if (bit.kind == PinOperand::Number) {
    if (bit.value > 7) return (s.ErrorCode = msg::InvalidPort), false;
    EmitInstruction(s, "movlw", std::to_string(1 << bit.value));
  } else if (bit.kind == PinOperand::Byte || bit.kind == PinOperand::Register) {
    EmitInstruction(s, "movf", bit.text, "W");
    RequestRoutine(s, Routine::BitMask);
    EmitInstruction(s, "call", RoutineEntry(Routine::BitMask));
    EmitRegister(s, "movf", "ERG", "w");
  } else {
    return (s.ErrorCode = msg::InvalidPort), false;
  }
  EmitRegister(s, "movwf", reg);
  return true;
}

// Port, clock bit, data bit into ARG0+1, ARG1+1 and ARG3+1; the checks both statements share.
bool setUpPcKeyboard(CompilerState& s, const char* keyword, const std::string& operands) {
  TakeStatementTokens(s, keyword, operands);
  if (s.ErrorCode) return false;
  if (s.Pass == 2 && !TargetOf(s).has(Feature::PclathJumps))
    return (s.ErrorCode = msg::DataOnTwelveBit), false;
  if (s.Runtime.XtalMHz < kMinimumCrystalMHz) return (s.ErrorCode = msg::CrystalTooSlow), false;
  int count = s.TokenCount;
  for (int k = 1; k <= s.TokenCount; ++k)
    if (s.Tokens[k] == "ELSE") count = k - 1;
  if (count < kMinimumOperands) return (s.ErrorCode = msg::WrongOperandCount), false;
  for (int k = 1; k <= count; ++k)
    if (KindOf(s.Tokens[k]) == OperandKind::Word || KindOf(s.Tokens[k]) == OperandKind::DWord)
      return (s.ErrorCode = msg::ConstantOutOfRange), false;
  PinOperand port = ClassifyPinOperand(s.Tokens[1]);
  if (port.kind != PinOperand::Port) return (s.ErrorCode = msg::InvalidPort), false;
  int address = TargetOf(s).portPointer(port.port, false);
  EmitInstruction(s, "movlw", std::to_string(address));
  EmitRegister(s, "movwf", "ARG0+1");
  if (!loadMask(s, ClassifyPinOperand(s.Tokens[2]), "ARG1+1")) return false;
  if (!loadMask(s, ClassifyPinOperand(s.Tokens[3]), "ARG3+1")) return false;
  s.TokenCount = count;
  return true;
}

void GenPcKeyOut(CompilerState& s, const std::string& operands) {
  if (!setUpPcKeyboard(s, "PCKEYOUT", operands)) return;
  for (int k = 4; k <= s.TokenCount; ++k) {
    LoadW(s, s.Tokens[k]);
    if (s.ErrorCode) return;
    EmitRegister(s, "movwf", "ARG0");
    RequestRoutine(s, Routine::PcKeyOut);
    EmitInstruction(s, "call", RoutineEntry(Routine::PcKeyOut));
  }
}

void GenPcKeyInp(CompilerState& s, const std::string& operands) {
  if (!setUpPcKeyboard(s, "PCKEYINP", operands)) return;
  for (int k = 4; k <= s.TokenCount; ++k) {
    const std::string& target = s.Tokens[k];
    if (!IsByteOperand(target) || IsConstant(target)) return void(s.ErrorCode = msg::VariableRequired);
    RequestRoutine(s, Routine::PcKeyIn);
    EmitInstruction(s, "call", RoutineEntry(Routine::PcKeyIn));
    EmitRegister(s, "movf", "ARG0", "w");
    EmitOperand(s, "movwf", target);
  }
}

// The table stands in the frame, before the runtime block that reads it.
void writeKeyTable(CompilerState& s) {
  if (s.Runtime.has(Routine::Inkey)) WriteRoutineAt(s, Routine::KeyTable);
}

constexpr JumpStub kInkeyStubs[] = {{"$$INKEY", "$$INKEY_"}};
constexpr Routine kInkeyNeeds[] = {Routine::KeyTable};

// clang-format off
constexpr RoutineRecord kRoutines[] = {
    {.id = Routine::PcKeyOut, .entry = "$$PCKYO", .write = writePcKeyOut,
     .cores = Cores::NotTwelveBit},
    {.id = Routine::PcKeyIn, .entry = "$$PCKYI", .write = writePcKeyIn,
     .cores = Cores::NotTwelveBit},
    {.id = Routine::Inkey, .entry = "$$INKEY", .write = writeInkey,
     .needs = kInkeyNeeds, .stubs = kInkeyStubs},
    // written by the frame hook, not in the runtime block's order
    {.id = Routine::KeyTable, .entry = "$$KEYTAB", .write = writeKeyTableText},
};
// clang-format on

constexpr StatementEntry kStatements[] = {{"DEFINE KEYS", GenDefineKeys},
                                          {"INKEY", GenInkey},
                                          {"PCKEYOUT", GenPcKeyOut},
                                          {"PCKEYINP", GenPcKeyInp}};

constexpr FrameHookEntry kHooks[] = {{FrameHook::KeyTable, writeKeyTable}};

}  // namespace

namespace families {
extern const Family keypad;
const Family keypad{"keypad", kStatements, kRoutines, kHooks};
}  // namespace families

}  // namespace ky::compiler
