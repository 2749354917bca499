// I2CINIT, I2CDELAY, I2CST, I2CSP, I2CWRB, I2CRDB, I2CRDBN, I2CWRITE, I2CWR, I2CREAD, I2CRD,
// I2CHARDS and I2CSLAVE. The statements only load W and call the routines; a word variable goes
// over the bus as two bytes, low byte first.
#include "compiler/statements/i2c/i2c.h"

#include <cctype>
#include <string>
#include <vector>

#include "compiler/core/convert.h"
#include "compiler/core/emit.h"
#include "compiler/core/messages.h"
#include "compiler/core/operand.h"
#include "compiler/core/target.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/expressions.h"
#include "compiler/statements/pins/pins.h"

namespace ky::compiler {

namespace {

constexpr int kMaxDelay = 99;

void callI2c(CompilerState& s, Routine id, const char* label) {
  RequestRoutine(s, id);
  if (s.ErrorCode) return;
  EmitInstruction(s, "call", label);
}

// --- I2CINIT ---------------------------------------------------------------------------------

bool readPinNumber(const std::string& token, int& bit) {
  PinOperand op = ClassifyPinOperand(token);
  if (op.kind != PinOperand::Number || op.value > 7) return false;
  bit = static_cast<int>(op.value);
  return true;
}

// Both pins outputs (master) or inputs (slave), the port's other pins as they were.
void setDirections(CompilerState& s, char port, int mask, bool inputs) {
  const char* op = inputs ? "iorwf" : "andwf";
  std::string value = std::to_string(inputs ? mask : (~mask & 0xFF));
  const Target& target = TargetOf(s);
  std::string direction = target.directionRegister(port);
  switch (target.directionAccess()) {
    case DirectionAccess::Shadow:
      EmitInstruction(s, "movlw", value);
      EmitRegister(s, op, direction);
      EmitRegister(s, "movf", direction, "w");
      EmitInstruction(s, "tris", target.outputRegister(port));
      break;
    case DirectionAccess::Named:
      EmitInstruction(s, "movlw", value);
      EmitRegister(s, op, direction);
      break;
    case DirectionAccess::BankOne:
      // bank 1 set by hand: the port's own address then reaches its direction register
      EmitRegister(s, "bsf", "status", "5");
      EmitInstruction(s, "movlw", value);
      EmitRegister(s, op, target.outputRegister(port));
      EmitRegister(s, "bcf", "status", "5");
  }
}

// "SLAVE, ADR = a, BUFFER = b" or "SLAVE, ADR = a, RXBUF = r, TXBUF = t" from token 4 on.
bool readSlaveForm(CompilerState& s, int count, bool separate, I2cState& st) {
  auto named = [&](int k, const char* name) {
    return k + 2 <= count && s.Tokens[k] == name && s.Tokens[k + 1] == "=";
  };
  if (s.Tokens[4] != "SLAVE" || !named(5, "ADR")) return false;
  std::string address = s.Tokens[7];
  // the routine reads the own address without bank selection and reaches the buffers through
  // FSR without IRP: bank 0 for the one, banks 0 and 1 for the others (12-bit cores: bank 0)
  int highest = TargetOf(s).fsrSelectsBank() ? 0 : 1;
  auto inBank = [](const std::string& token, int highest) {
    std::optional<ResolvedOperand> r = ParseResolved(token);
    return KindOf(token) == OperandKind::Byte && r && r->bank <= highest && r->bit().empty();
  };
  bool addressOk =
      (IsConstant(address) && ConstantValue(address) && *ConstantValue(address) <= 255) || inBank(address, 0);
  if (!addressOk) return false;
  auto buffer = [&](int k) { return inBank(s.Tokens[k], highest); };
  if (!separate && count == 10 && named(8, "BUFFER") && buffer(10)) {
    st.ownAddress = address, st.rxBuffer = st.txBuffer = s.Tokens[10];
    return true;
  }
  if (separate && count == 13 && named(8, "BUFFER") && named(11, "BUFFER") && buffer(10) && buffer(13)) {
    st.ownAddress = address, st.rxBuffer = s.Tokens[10], st.txBuffer = s.Tokens[13];
    return true;
  }
  return false;
}

// RXBUF and TXBUF are no reserved words, so the name resolver would take them for undefined
// names: they are read as BUFFER, and only in that order ("RXBUF = r, TXBUF = t").
size_t findWord(const std::string& text, const char* word) {
  auto namePart = [&](size_t at) {
    return at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_');
  };
  size_t length = std::char_traits<char>::length(word);
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
    if ((at == 0 || !namePart(at - 1)) && !namePart(at + length)) return at;
  return std::string::npos;
}

std::string separateBuffersAsBuffer(const std::string& operands, bool& separate) {
  std::string text = operands;
  size_t rx = findWord(text, "RXBUF"), tx = findWord(text, "TXBUF");
  separate = rx != std::string::npos && tx != std::string::npos && rx < tx;
  if (separate) {
    text.replace(tx, 5, "BUFFER");
    text.replace(rx, 5, "BUFFER");
  }
  return text;
}

void GenI2cInit(CompilerState& s, const std::string& operands) {
  bool separate = false;
  TakeStatementTokens(s, "I2CINIT", separateBuffersAsBuffer(operands, separate));
  if (s.ErrorCode) return;
  I2cState& st = I2c(s);
  if (st.initPass != s.Pass) st.initPass = s.Pass, st.initCount = 0;
  if (++st.initCount > 1 && !s.I2C4x) return void(s.ErrorCode = msg::SetupMissing);
  int count = OwnTokenCount(s);
  if (count < 3) return void(s.ErrorCode = msg::SyntaxError);
  PinOperand port = ClassifyPinOperand(s.Tokens[1]);
  int sda = 0, scl = 0;
  bool portOk =
      port.kind == PinOperand::Port && !s.Device.Ports[static_cast<size_t>(port.port - 'A')].empty();
  if (!portOk || !readPinNumber(s.Tokens[2], sda) || !readPinNumber(s.Tokens[3], scl) || sda == scl)
    return void(s.ErrorCode = msg::SyntaxError);
  bool slave = count > 3;
  I2cState form = st;
  if (slave && !readSlaveForm(s, count, separate, form)) return void(s.ErrorCode = msg::SyntaxError);
  if (s.Pass == 1) {  // the routines are built on the pins of pass 1's last I2CINIT
    st = form;
    st.port = port.port, st.sda = sda, st.scl = scl;
    (slave ? st.slave : st.master) = true;
  }
  setDirections(s, port.port, (1 << sda) | (1 << scl), slave);
  // a slave's lines stay inputs, so the master's stop routine would only set their latches
  if (slave) RequestRoutine(s, Routine::I2cSlave);
  else callI2c(s, Routine::I2cMaster, "$$I2CSP");
}

// --- I2CDELAY, I2CST, I2CSP, I2CHARDS, I2CSLAVE ----------------------------------------------

void GenI2cDelay(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, "I2CDELAY", operands);
  if (s.ErrorCode) return;
  if (OwnTokenCount(s) != 1 || !IsConstant(s.Tokens[1])) return void(s.ErrorCode = msg::SyntaxError);
  std::optional<uint32_t> n = ConstantValue(s.Tokens[1]);
  if (!n || *n < 1 || *n > kMaxDelay) return void(s.ErrorCode = msg::ValueOutOfRange);
  if (s.Pass == 1) s.Runtime.I2cDelay = static_cast<int>(*n);  // the routines take pass 1's last
}

// The routines need the pins of an I2CINIT that set up the master (known from pass 1).
bool masterReady(CompilerState& s) {
  if (s.Pass == 2 && !I2c(s).master) s.ErrorCode = msg::I2cSetup;
  return s.ErrorCode == 0;
}

void generateCondition(CompilerState& s, const std::string& operands, const char* label) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode || !masterReady(s)) return;
  if (OwnTokenCount(s) != 0) return void(s.ErrorCode = msg::I2cSetup);
  callI2c(s, Routine::I2cMaster, label);
}

void GenI2cStart(CompilerState& s, const std::string& operands) { generateCondition(s, operands, "$$I2CST"); }
void GenI2cStop(CompilerState& s, const std::string& operands) { generateCondition(s, operands, "$$I2CSP"); }
void GenNothing(CompilerState&, const std::string&) {}

// --- transfers -------------------------------------------------------------------------------

// The bytes of a data operand: a constant up to 255, a byte, or the two bytes of a word.
bool dataBytes(CompilerState& s, const std::string& token, std::vector<std::string>& bytes) {
  if (IsConstant(token)) {
    std::optional<uint32_t> v = ConstantValue(token);
    if (!v || *v > 255) return (s.ErrorCode = msg::ConstantOutOfRange), false;
    bytes.push_back(token);
    return true;
  }
  switch (KindOf(token)) {
    case OperandKind::Byte:
    case OperandKind::Indirect: bytes.push_back(token); return true;
    case OperandKind::Word: bytes.push_back(token), bytes.push_back(ByteOf(token, 1)); return true;
    case OperandKind::DWord: return (s.ErrorCode = msg::ConstantOutOfRange), false;
    default: return (s.ErrorCode = msg::SyntaxError), false;
  }
}

// The targets of a read: variables only (a constant is error 12).
bool targetBytes(CompilerState& s, const std::string& token, std::vector<std::string>& bytes) {
  if (IsConstant(token)) return (s.ErrorCode = msg::VariableRequired), false;
  return dataBytes(s, token, bytes);
}

void sendBytes(CompilerState& s, const std::vector<std::string>& bytes) {
  for (const std::string& b : bytes) {
    if (IsConstant(b)) LoadW(s, b);
    else EmitOperand(s, "movf", b, "W");  // also byte k of a word, which LoadW refuses
    if (s.ErrorCode) return;
    callI2c(s, Routine::I2cMaster, "$$I2CTX");
  }
}

// Each byte through $$I2CRX into ERG and on into its variable; with `noAckLast` the last byte is
// answered with no acknowledge, which ends a slave's sequential read.
void receiveBytes(CompilerState& s, const std::vector<std::string>& bytes, bool noAckLast) {
  for (size_t k = 0; k < bytes.size(); ++k) {
    if (noAckLast && k + 1 == bytes.size()) EmitRegister(s, "bsf", "ARG2", "0");
    callI2c(s, Routine::I2cMaster, "$$I2CRX");
    EmitRegister(s, "movf", "ERG", "w");
    EmitOperand(s, "movwf", bytes[k]);
    if (s.ErrorCode) return;
  }
}

// I2CWRB byte, I2CRDB var, I2CRDBN var: exactly one operand.
bool singleOperand(CompilerState& s, const char* keyword, const std::string& operands) {
  TakeStatementTokens(s, keyword, operands);
  if (s.ErrorCode || !masterReady(s)) return false;
  if (OwnTokenCount(s) != 1) return (s.ErrorCode = msg::I2cSetup), false;
  return true;
}

void GenI2cWriteByte(CompilerState& s, const std::string& operands) {
  std::vector<std::string> bytes;
  if (!singleOperand(s, "I2CWRB", operands) || !dataBytes(s, s.Tokens[1], bytes)) return;
  EmitRegister(s, "bcf", "ERR_", "3");
  sendBytes(s, bytes);
}

void generateReadByte(CompilerState& s, const std::string& operands, bool noAck) {
  std::vector<std::string> bytes;
  if (!singleOperand(s, s.Keyword.c_str(), operands) || !targetBytes(s, s.Tokens[1], bytes)) return;
  EmitRegister(s, noAck && bytes.size() == 1 ? "bsf" : "bcf", "ARG2", "0");
  EmitRegister(s, "bcf", "ERR_", "3");
  receiveBytes(s, bytes, noAck && bytes.size() > 1);
}

void GenI2cReadByte(CompilerState& s, const std::string& operands) { generateReadByte(s, operands, false); }
void GenI2cReadByteNoAck(CompilerState& s, const std::string& operands) {
  generateReadByte(s, operands, true);
}

// W = the device address with its read/write bit: andlw 0FEh to write, iorlw 01H to read.
bool loadDeviceAddress(CompilerState& s, const std::string& token, bool read) {
  if (KindOf(token) == OperandKind::Word || KindOf(token) == OperandKind::DWord)
    return (s.ErrorCode = msg::ConstantOutOfRange), false;
  LoadW(s, token);
  if (s.ErrorCode) return false;
  EmitInstruction(s, read ? "iorlw" : "andlw", read ? "01H" : "0FEh");
  return true;
}

// I2CWRITE / I2CWR address, data ...; I2CREAD / I2CRD address, variable ... The short forms
// leave out the stop and start before and the stop after (and I2CRD the no-acknowledge).
void generateTransfer(CompilerState& s, const std::string& operands, bool read, bool whole) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode || !masterReady(s)) return;
  int count = OwnTokenCount(s);
  if (count < (read ? 2 : 1)) return void(s.ErrorCode = msg::I2cSetup);
  std::vector<std::string> bytes;
  for (int k = 2; k <= count; ++k)
    if (!(read ? targetBytes(s, s.Tokens[k], bytes) : dataBytes(s, s.Tokens[k], bytes))) return;
  EmitRegister(s, "bcf", "ERR_", "3");
  if (whole) {
    callI2c(s, Routine::I2cMaster, "$$I2CSP");
    callI2c(s, Routine::I2cMaster, "$$I2CST");
  }
  if (!loadDeviceAddress(s, s.Tokens[1], read)) return;
  callI2c(s, Routine::I2cMaster, "$$I2CTX");
  if (read) {
    EmitRegister(s, "bcf", "ARG2", "0");
    receiveBytes(s, bytes, whole);
  } else {
    sendBytes(s, bytes);
  }
  if (whole) callI2c(s, Routine::I2cMaster, "$$I2CSP");
}

void GenI2cWrite(CompilerState& s, const std::string& operands) {
  generateTransfer(s, operands, false, true);
}
void GenI2cWr(CompilerState& s, const std::string& operands) { generateTransfer(s, operands, false, false); }
void GenI2cRead(CompilerState& s, const std::string& operands) { generateTransfer(s, operands, true, true); }
void GenI2cRd(CompilerState& s, const std::string& operands) { generateTransfer(s, operands, true, false); }

// clang-format off
constexpr StatementEntry kStatements[] = {
    {"I2CINIT", GenI2cInit},   {"I2CDELAY", GenI2cDelay},   {"I2CST", GenI2cStart},
    {"I2CSP", GenI2cStop},     {"I2CWRB", GenI2cWriteByte}, {"I2CRDB", GenI2cReadByte},
    {"I2CRDBN", GenI2cReadByteNoAck}, {"I2CWRITE", GenI2cWrite}, {"I2CWR", GenI2cWr},
    {"I2CREAD", GenI2cRead},   {"I2CRD", GenI2cRd},         {"I2CHARDS", GenNothing},
    {"I2CSLAVE", GenNothing},
};
// clang-format on

}  // namespace

namespace families {
extern const Family i2c;
const Family i2c{"i2c", kStatements, kI2cRoutines, {}};
}  // namespace families

}  // namespace ky::compiler
