// Key matrix and PC keyboard: DEFINE KEYS, INKEY, PCKEYOUT and PCKEYINP. The matrix has its four
// columns on the low nibble of a port (inputs, pulled up) and its rows on the high nibble: row 0
// on bit 7 ... row 3 on bit 4. Key number = row * 4 + column + 1; $$KEYTAB turns it into a code.
#include "compiler/statements/keypad/keypad.h"

#include <cstdio>

#include "compiler/core/convert.h"
#include "compiler/core/emit.h"
#include "compiler/core/messages.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/expressions.h"
#include "compiler/statements/pins/pins.h"

namespace ky::compiler {

namespace {

constexpr int kBankOneOffset = 128;  // 14-bit cores: TRISx is PORTx + 80h in bank 1

void line(CompilerState& s, const std::string& label, const std::string& mnemonic, const std::string& operands = {}) {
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
  bool named = token.size() == 2 && token[0] == 'R' && (token[1] == 'B' || token[1] == 'C' || token[1] == 'D');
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
  if (s.TokenCount < 1 || (s.TokenCount > 1 && s.Tokens[2] != "ELSE")) return void(s.ErrorCode = msg::WrongOperandCount);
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

struct KeyPort {
  std::string port, direction;
  bool twelve;
};

KeyPort keyPortOf(CompilerState& s) {
  char port = Keypad(s).port;
  int address = PortAddress(port);
  bool twelve = IsTwelveBitCore(s);
  return {std::to_string(address), twelve ? std::string("R") + port + "TRIS_" : std::to_string(address + kBankOneOffset),
          twelve};
}

// The direction register from W (12-bit cores: tris; the shadow keeps the program's own).
void writeDirection(CompilerState& s, const KeyPort& p) {
  if (p.twelve) return line(s, "", "tris", p.port);
  line(s, "", "bsf", "status,5");
  line(s, "", "movwf", p.direction);
  line(s, "", "bcf", "status,5");
}

void writeInkey(CompilerState& s) {
  KeyPort p = keyPortOf(s);
  if (p.twelve) {
    line(s, "$$INKEY_", "movf", p.direction + ",w");
  } else {
    line(s, "$$INKEY", "bsf", "status,5");
    line(s, "", "movf", p.direction + ",w");
    line(s, "", "bcf", "status,5");
  }
  line(s, "", "movwf", "ARG4");
  line(s, "", "movlw", "0Fh");
  writeDirection(s, p);
  line(s, "", "movlw", "70h");
  line(s, "", "movwf", "ARG3");
  line(s, "", "movlw", "4");
  line(s, "", "movwf", "ARG3+1");
  line(s, "$$INK0", "movf", "ARG3,w");
  line(s, "", "movwf", p.port);
  line(s, "", "nop");
  line(s, "", "nop");
  line(s, "", "comf", p.port + ",w");
  line(s, "", "andlw", "0Fh");
  line(s, "", "jnz", "$$INK2");
  line(s, "", "bsf", "status,0");
  line(s, "", "rrf", "ARG3");
  line(s, "", "decf", "ARG3+1");
  line(s, "", "jnz", "$$INK0");
  line(s, "", "clrf", "ERG");
  line(s, "$$INK1", "movf", "ERG,w");
  line(s, "", "lcall", "$$KEYTAB");
  line(s, "", "movwf", "ERG");
  line(s, "", "movf", "ARG4,w");
  writeDirection(s, p);
  line(s, "", p.twelve ? "retlw" : "return", p.twelve ? "0" : "");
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
}

// The table stands in the frame, before the runtime block that reads it.
void writeKeyTable(CompilerState& s) {
  if (s.Runtime.has(Routine::Inkey)) WriteRoutineAt(s, Routine::KeyTable, Keypad(s).keyCount + 2);
}

constexpr JumpStub kInkeyStubs[] = {{"$$INKEY", "$$INKEY_"}};
constexpr Routine kInkeyNeeds[] = {Routine::KeyTable};

constexpr RoutineRecord kRoutines[] = {
    {.id = Routine::Inkey, .entry = "$$INKEY", .wordsTwelveBit = 44, .wordsOther = 50, .write = writeInkey,
     .needs = kInkeyNeeds, .stubs = kInkeyStubs},
    // written by the frame hook, not in the runtime block's order
    {.id = Routine::KeyTable, .entry = "$$KEYTAB", .wordsTwelveBit = 0, .wordsOther = 0, .write = writeKeyTableText},
};

constexpr StatementEntry kStatements[] = {{"DEFINE KEYS", GenDefineKeys}, {"INKEY", GenInkey}};

constexpr FrameHookEntry kHooks[] = {{FrameHook::KeyTable, writeKeyTable}};

}  // namespace

namespace families {
extern const Family keypad;
const Family keypad{"keypad", kStatements, kRoutines, kHooks};
}  // namespace families

}  // namespace ky::compiler
