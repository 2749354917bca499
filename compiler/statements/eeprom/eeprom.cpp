// EEDATA, READ and WRITE: the data EEPROM's initial contents (an EEPROM[address] line that the
// assembler places at 2100h) and its access at run time through $$PRGW, $$PRG and $$ERD, or on
// the parts whose data memory is a serial EEPROM on internal I2C lines, through $$IICW/$$IICR.
#include "compiler/statements/eeprom/eeprom.h"

#include "compiler/core/emit.h"
#include "compiler/core/family.h"
#include "compiler/core/messages.h"
#include "compiler/core/operand.h"
#include "compiler/core/symbols.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/expressions.h"

namespace ky::compiler {

namespace {

constexpr int kMaxEedataTokens = 9;  // the address and eight values

bool refusedWithoutEeprom(CompilerState& s) {
  if (s.Device.EepromSize == 0 && !SerialEepromLines(s)) {
    s.ErrorCode = msg::NoDataEeprom;
    return true;
  }
  return false;
}

// "EEDATA(5) 1,2,3" -> the line "EEPROM[5] 1,2,3"; the address stands in the statement word.
void GenEedata(CompilerState& s, const std::string& operands) {
  if (s.Device.EepromSize == 0) {
    s.ErrorCode = msg::NoDataEeprom;
    return;
  }
  const std::string& word = s.Keyword;
  size_t close = word.find(')');
  if (word.size() < 8 || word[6] != '(' || close == std::string::npos || close + 1 != word.size()) {
    s.ErrorCode = msg::SyntaxError;
    return;
  }
  TakeStatementTokens(s, "EEDATA", word.substr(7, close - 7) + " " + operands);
  if (s.ErrorCode) return;
  int count = OwnTokenCount(s);
  if (count > kMaxEedataTokens) {
    s.ErrorCode = msg::WrongOperandCount;
    return;
  }
  if (count < 2 || s.Pass != 2) return;
  std::string line = "          EEPROM[" + s.Tokens[1] + "] ";
  for (int k = 2; k <= count; ++k) {
    std::optional<uint32_t> v = ConstantValue(s.Tokens[k]);
    if (!v || *v > 255) {
      s.ErrorCode = msg::ConstantOutOfRange;
      return;
    }
    line += (k > 2 ? "," : "") + s.Tokens[k];
  }
  StartCode(s);
  FlushPendingComment(s);
  WriteSrcLine(s, line);
}

// The address and the byte of READ and WRITE: exactly two, neither a word.
bool takeAddressAndByte(CompilerState& s, const char* keyword, const std::string& operands) {
  if (refusedWithoutEeprom(s)) return false;
  TakeStatementTokens(s, keyword, operands);
  if (s.ErrorCode) return false;
  if (OwnTokenCount(s) != 2) {
    s.ErrorCode = msg::WrongOperandCount;
    return false;
  }
  for (int k = 1; k <= 2; ++k) {
    OperandKind kind = KindOf(s.Tokens[k]);
    if (kind == OperandKind::Word || kind == OperandKind::DWord) {
      s.ErrorCode = msg::ConstantOutOfRange;
      return false;
    }
  }
  return true;
}

void callEepromRoutine(CompilerState& s, const char* entry) {
  RequestRoutine(s, Routine::EepromProgram);
  EmitInstruction(s, "call", entry);
}

void GenRead(CompilerState& s, const std::string& operands) {
  if (!takeAddressAndByte(s, "READ", operands)) return;
  const std::string address = s.Tokens[1], variable = s.Tokens[2];
  if (IsConstant(variable) || !IsByteOperand(variable)) {
    s.ErrorCode = msg::VariableRequired;
    return;
  }
  if (SerialEepromLines(s)) {
    LoadW(s, address);
    EmitRegister(s, "movwf", "ARG0");
    RequestRoutine(s, Routine::SerialEeprom);
    EmitInstruction(s, "call", "$$IICR");
    EmitRegister(s, "movf", "ARG0+1", "W");
  } else {
    callEepromRoutine(s, "$$PRGW");
    LoadW(s, address);
    EmitInstruction(s, "movwf", "EEADR");  // the device symbol carries the register's bank
    callEepromRoutine(s, "$$ERD");
    EmitInstruction(s, "movf", "EEDTA", "W");
  }
  EmitOperand(s, "movwf", variable);
  FinishArrayAccess(s);
}

void GenWrite(CompilerState& s, const std::string& operands) {
  if (!takeAddressAndByte(s, "WRITE", operands)) return;
  const std::string address = s.Tokens[1], value = s.Tokens[2];
  if (SerialEepromLines(s)) {
    LoadW(s, address);
    EmitRegister(s, "movwf", "ARG0");
    LoadW(s, value);
    EmitRegister(s, "movwf", "ARG0+1");
    CallRoutine(s, Routine::SerialEeprom);  // $$IICW
  } else {
    callEepromRoutine(s, "$$PRGW");  // a write still in progress ends first
    LoadW(s, address);
    EmitInstruction(s, "movwf", "EEADR");
    LoadW(s, value);
    EmitInstruction(s, "movwf", "EEDTA");
    callEepromRoutine(s, "$$PRG");
  }
  FinishArrayAccess(s);
}

// ---- $$PRGW, $$PRG, $$ERD --------------------------------------------------------------------

// Moves the bank bits from one bank to another inside a routine text.
class BankBits {
 public:
  explicit BankBits(CompilerState& s) : m_s(s) {}
  void to(int bank, const std::string& label = {}) {
    std::string l = label;
    for (int bit : {1, 2}) {
      if ((bank & bit) == (m_bank & bit)) continue;
      WriteLabelledLine(m_s, l, (bank & bit) ? "bsf" : "bcf", bit == 1 ? "status,5" : "status,6");
      l.clear();
    }
    m_bank = bank;
    m_pendingLabel = l;
  }
  void flushLabel() {
    if (!m_pendingLabel.empty()) WriteSrcLine(m_s, m_pendingLabel);
    m_pendingLabel.clear();
  }
  // A label that no bank line took stands on the next instruction.
  void line(const std::string& mnemonic, const std::string& operands = {}) {
    WriteLabelledLine(m_s, m_pendingLabel, mnemonic, operands);
    m_pendingLabel.clear();
  }

 private:
  CompilerState& m_s;
  int m_bank = 0;
  std::string m_pendingLabel;
};

constexpr int kBankSize = 128;

// The bank of a device bit named in the symbol file; `otherwise` when the file has no such name.
int bankOfSymbol(CompilerState& s, const std::string& name, int otherwise) {
  int k = LookupSymbol(s, name);
  if (k < 0) return otherwise;
  std::optional<ResolvedOperand> r = ParseResolved(s.Symbols[static_cast<size_t>(k)].replacement);
  return r ? r->bank : otherwise;
}

bool hasSymbol(CompilerState& s, const std::string& name) { return LookupSymbol(s, name) >= 0; }

// Program memory and data EEPROM share EECON1 where EEPGD exists: it must select the EEPROM.
void selectDataMemory(CompilerState& s, BankBits& b) {
  if (hasSymbol(s, "EEPGD")) b.line("bcf", "EEPGD");
}

// 18-series: every EEPROM register is in the access bank; EECON1 selects the data EEPROM with
// EEPGD and CFGS clear, and EEADRH (parts with 1024 bytes) stays 0 for the byte addresses.
void writeEepromRoutines18(CompilerState& s) {
  WriteLabelledLine(s, "$$PRGW", "bcf", "EEPGD");
  WriteLabelledLine(s, "", "bcf", "CFGS");
  if (hasSymbol(s, "EEADRH")) WriteLabelledLine(s, "", "clrf", "EEADRH");
  WriteLabelledLine(s, "$$PRGW1", "jb", "WR_,$$PRGW1");
  WriteLabelledLine(s, "", "bcf", "EEIF");
  WriteLabelledLine(s, "", "return");

  WriteLabelledLine(s, "$$PRG", "movf", "INTCON,w");
  WriteLabelledLine(s, "", "movwf", "ERG");
  WriteLabelledLine(s, "", "bcf", "INTCON,7");
  WriteLabelledLine(s, "", "bsf", "WREN");
  WriteLabelledLine(s, "", "movlw", "55h");
  WriteLabelledLine(s, "", "movwf", "EECON2");
  WriteLabelledLine(s, "", "movlw", "0AAh");
  WriteLabelledLine(s, "", "movwf", "EECON2");
  WriteLabelledLine(s, "", "bsf", "WR_");
  WriteLabelledLine(s, "", "bcf", "WREN");
  WriteLabelledLine(s, "", "btfsc", "ERG,7");  // interrupts come back on only if they were on before
  WriteLabelledLine(s, "", "bsf", "INTCON,7");
  WriteLabelledLine(s, "", "return");

  WriteLabelledLine(s, "$$ERD", "bsf", "RD_");
  WriteLabelledLine(s, "", "return");
}

void writeEepromRoutines(CompilerState& s) {
  if (IsEighteenSeries(s)) return writeEepromRoutines18(s);
  int control = s.Device.Eecon1Reg > 0 ? s.Device.Eecon1Reg / kBankSize : 1;
  BankBits b(s);
  b.to(control, "$$PRGW");
  selectDataMemory(s, b);
  b.flushLabel();
  WriteLabelledLine(s, "$$PRGW1", "jb", "WR_,$$PRGW1");
  b.to(bankOfSymbol(s, "EEIF", control), "$$PRGW2_");  // in EECON1 itself on the 16F84
  b.line("bcf", "EEIF");
  b.to(0);
  b.line("return");

  b.to(0, "$$PRG");
  b.line("movf", "0BH,w");
  b.line("movwf", "ERG");
  b.line("bcf", "0BH,7");
  b.to(control);
  selectDataMemory(s, b);
  b.line("bsf", "WREN");
  b.line("movlw", "55h");
  b.line("movwf", "EECON2");
  b.line("movlw", "0AAh");
  b.line("movwf", "EECON2");
  b.line("bsf", "WR_");
  b.line("nop");
  b.line("bcf", "WREN");
  b.to(0);
  b.line("btfsc", "ERG,7");  // interrupts come back on only if they were on before
  b.line("bsf", "0BH,7");
  b.line("return");

  b.to(control, "$$ERD");
  selectDataMemory(s, b);
  b.line("bsf", "RD_");
  b.to(0);
  b.line("return");
}

// clang-format off
constexpr RoutineRecord kRoutines[] = {
    {.id = Routine::EepromProgram, .entry = "$$PRGW", .write = writeEepromRoutines, .cores = Cores::NotTwelveBit},
    {.id = Routine::SerialEeprom, .entry = "$$IICW", .write = WriteSerialEepromRoutines},
};
// clang-format on

constexpr StatementEntry kStatements[] = {{"EEDATA", GenEedata}, {"READ", GenRead}, {"WRITE", GenWrite}};
constexpr FrameHookEntry kHooks[] = {{FrameHook::EepromPins, WriteSerialEepromStartup}};

}  // namespace

namespace families {
extern const Family eeprom;
const Family eeprom{"eeprom", kStatements, kRoutines, kHooks};
}  // namespace families

}  // namespace ky::compiler
