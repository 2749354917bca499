// PRINT and PRINT_8_16: characters and numbers as serial text on any pin, every character
// through $$SERO. The registers of $$SERO are loaded again for each item.
#include <cstdint>

#include "compiler/core/convert.h"
#include "compiler/core/emit.h"
#include "compiler/core/messages.h"
#include "compiler/core/target.h"
#include "compiler/core/tokens.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/expressions.h"
#include "compiler/statements/numbers/numbers.h"
#include "compiler/statements/serial/serial.h"

namespace ky::compiler {

namespace {

// Scratch bytes of bank 0 that only these statements use.
constexpr const char* kLowHex = "6ch";
// The five digit characters of PRINT_8_16 wait here because setUp rewrites ARG3 and ARG3+1 and
// $$SERO rewrites ARG5; entry 0 is also kLowHex and the byte copy of sendBinaryByte.
constexpr const char* kScratch[] = {"6ch", "6bh", "6ah", "69h", "68h"};

// Settled once per statement by generatePrint; setUp loads it into the registers of $$SERO again
// before each item.
struct PrintLine {
  char port = 0;
  int bit = 0;
  BitCounts counts;
  bool wide = false;  // PRINT_8_16
};

bool acceptedDevice(const CompilerState& s, bool wide) {
  // substr(0, 5) of a shorter name gives the whole name, which then matches none of the prefixes.
  std::string head = s.Device.DeviceName.substr(0, 5);
  if (wide) return head == "16F87";
  return head == "16F87" || head == "16F62" || head == "16F81" || head == "16F88";
}

// Bit counts into ARG2+1 and ARG1+1, then the port address and bit mask into ARG3+1 and ARG3; a
// constant bit gives a literal mask and no mask routine call.
void setUp(CompilerState& s, const PrintLine& line) {
  LoadBitCounts(s, line.counts);
  PinOperand bit;
  bit.kind = PinOperand::Number;
  bit.value = line.bit;
  LoadSerialPin(s, line.port, bit, false);
}

void send(CompilerState& s) { CallRoutine(s, Routine::SerialOut); }

void sendConstant(CompilerState& s, const PrintLine& line, const std::string& c) {
  setUp(s, line);
  // Bit 1 of status set: $$SERO follows the data bits straight with the stop times, with no extra
  // low bit.
  EmitInstruction(s, "bsf", "status", "1");
  EmitInstruction(s, "movlw", c);
  send(s);
}

std::string loopLabel(CompilerState& s) {
  SerialState& st = FamilyState<SerialState>(s);
  // The counter, shared with the $_SER labels of serial.cpp, restarts at each new pass, so both
  // passes number the loops alike.
  if (st.labelPass != s.Pass) {
    st.labelPass = s.Pass;
    st.loopLabels = 0;
  }
  return "$_PRT" + std::to_string(++st.loopLabels);
}

// Two hexadecimal characters of one byte, high nibble first ($$LCDHEX: ERG high, ARG1 low).
void sendHexByte(CompilerState& s, const PrintLine& line, const std::string& byte) {
  EmitOperand(s, "movf", byte, "W");
  CallRoutine(s, Routine::LcdHex);
  EmitRegister(s, "movf", "ARG1", "W");
  // The low character is parked in 6ch because ARG1 is rewritten by $$DLY during the first send.
  EmitInstruction(s, "movwf", kLowHex);
  setUp(s, line);
  EmitInstruction(s, "bsf", "status", "1");
  EmitRegister(s, "movf", "ERG", "W");
  send(s);
  EmitInstruction(s, "movf", kLowHex, "W");
  send(s);
}

// Eight characters "0"/"1" of one byte, most significant bit first.
void sendBinaryByte(CompilerState& s, const PrintLine& line, const std::string& byte) {
  EmitOperand(s, "movf", byte, "W");
  // 6ch holds the byte, 6bh the mask (80h first) and 6ah the count of 8; setUp comes once, since
  // $$SERO only reads the counts and pin registers it loads.
  EmitInstruction(s, "movwf", "6ch");
  EmitInstruction(s, "movlw", "80h");
  EmitInstruction(s, "movwf", "6bh");
  EmitInstruction(s, "movlw", "8");
  EmitInstruction(s, "movwf", "6ah");
  setUp(s, line);
  std::string loop = loopLabel(s);
  StartCode(s);
  EmitLabel(s, loop);
  // Each character starts as "0" (30h); when the mask meets a set bit, Z is clear, the skip fails
  // and bit 0 makes it "1" (31h).
  EmitInstruction(s, "movlw", "30h");
  EmitInstruction(s, "movwf", "69h");
  EmitInstruction(s, "movf", "6bh", "W");
  EmitInstruction(s, "andwf", "6ch", "W");
  EmitInstruction(s, "btfss", "status", "2");
  EmitInstruction(s, "bsf", "69h", "0");
  EmitInstruction(s, "bsf", "status", "1");
  EmitInstruction(s, "movf", "69h", "W");
  send(s);
  // Carry cleared so that rrf shifts a zero in: the mask goes 80h, 40h, down to 01h over the eight
  // passes.
  EmitInstruction(s, "bcf", "status", "0");
  EmitInstruction(s, "rrf", "6bh");
  EmitInstruction(s, "decf", "6ah");
  EmitJump(s, "jnz", loop);
}

// The bytes of a variable from the most significant one down ("W0~20" -> W0~20+1, W0~20).
std::vector<std::string> bytesHighFirst(const std::string& var, int count) {
  std::vector<std::string> bytes;
  // For a word (count 2), k runs 1 then 0: high byte first.
  for (int k = count - 1; k >= 0; --k) bytes.push_back(ByteOf(var, k));
  return bytes;
}

int byteCount(const std::string& var) {
  // Word 2 bytes, DWord 4; every other kind, including indirect, counts as one byte.
  switch (KindOf(var)) {
    case OperandKind::Word: return 2;
    case OperandKind::DWord: return 4;
    default: return 1;
  }
}

// PRINT: ten characters through $$B2BCD1, leading zeros as blanks, the units always a digit.
void sendDecimalField(CompilerState& s, const PrintLine& line, const std::string& var) {
  LoadValue32(s, var);
  EmitInstruction(s, "movlw", "PRTTAB+4");
  EmitInstruction(s, "movwf", "fsr");
  // PRTTAB lies in the access bank; FSR0H may hold the bank a previous statement chose
  if (TargetOf(s).fullIndirectPointer()) EmitRegister(s, "clrf", "FSR0H");
  CallRoutine(s, Routine::Bcd1);
  if (s.ErrorCode) return;
  // Swaps PRTTAB with PRTTAB+4 and PRTTAB+1 with PRTTAB+3 through ARG4, reversing the five bytes
  // (PRTTAB+2 stays) for the loop below, which reads upward from PRTTAB.
  for (auto [a, b] : {std::pair{"PRTTAB", "PRTTAB+4"}, std::pair{"PRTTAB+1", "PRTTAB+3"}}) {
    EmitRegister(s, "movf", a, "W");
    EmitRegister(s, "movwf", "ARG4");
    EmitRegister(s, "movf", b, "W");
    EmitRegister(s, "movwf", a);
    EmitRegister(s, "movf", "ARG4", "W");
    EmitRegister(s, "movwf", b);
  }
  setUp(s, line);
  // ARG4 = 15h: the low nibble counts the five bytes, bit 4 means only zeros so far; bit 4 is
  // cleared before the last digit at the latest, so five decrements reach 0.
  EmitInstruction(s, "movlw", "15h");
  EmitRegister(s, "movwf", "ARG4");
  EmitInstruction(s, "movlw", "PRTTAB");
  // ARG4+1 is the pointer into PRTTAB, since each send points fsr at the port.
  EmitRegister(s, "movwf", "ARG4+1");
  std::string loop = loopLabel(s);
  StartCode(s);
  EmitLabel(s, loop);
  // A nibble of 7 gives 27h, then 37h ("7") once bit 4 is clear; a leading 0 keeps bit 4 set and
  // stays 20h, a blank.
  auto digitOrBlank = [&] {
    EmitInstruction(s, "andlw", "15");
    EmitInstruction(s, "btfss", "status", "2");
    EmitRegister(s, "bcf", "ARG4", "4");
    EmitInstruction(s, "iorlw", "32");
    EmitRegister(s, "btfss", "ARG4", "4");
    EmitInstruction(s, "iorlw", "16");
    EmitInstruction(s, "bsf", "status", "1");
    send(s);
  };
  EmitRegister(s, "movf", "ARG4+1", "W");
  EmitInstruction(s, "movwf", "fsr");
  EmitInstruction(s, "swapf", "indirect", "W");
  digitOrBlank();
  EmitRegister(s, "movf", "ARG4", "W");
  EmitInstruction(s, "andlw", "15");
  // 1 - count is zero only for the last byte: bit 4 is cleared before its low nibble, so a value
  // of 0 prints nine blanks and then "0".
  EmitInstruction(s, "sublw", "1");
  EmitInstruction(s, "btfsc", "status", "2");
  EmitRegister(s, "bcf", "ARG4", "4");
  EmitRegister(s, "movf", "ARG4+1", "W");
  EmitInstruction(s, "movwf", "fsr");
  // The next byte's address goes back to ARG4+1 while fsr still points at the current byte for its
  // low nibble.
  EmitInstruction(s, "incf", "fsr", "W");
  EmitRegister(s, "movwf", "ARG4+1");
  EmitInstruction(s, "movf", "indirect", "W");
  digitOrBlank();
  EmitRegister(s, "decf", "ARG4");
  EmitJump(s, "jnz", loop);
}

// PRINT_8_16: a byte in three characters, a word in five, through $$LCDDEZ.
void sendShortDecimal(CompilerState& s, const PrintLine& line, const std::string& var) {
  bool word = KindOf(var) == OperandKind::Word;
  ConvertToDecimalDigits(s, var);
  if (s.ErrorCode) return;
  // Copied before setUp, which overwrites ARG3 and ARG3+1; a byte sends only the last three,
  // kScratch[2..4].
  const char* digits[] = {"ARG3", "ARG3+1", "ARG4", "ARG4+1", "ARG5"};
  for (int k = 0; k < 5; ++k) {
    EmitRegister(s, "movf", digits[k], "W");
    EmitInstruction(s, "movwf", kScratch[k]);
  }
  setUp(s, line);
  EmitInstruction(s, "bsf", "status", "1");
  for (int k = word ? 0 : 2; k < 5; ++k) {
    EmitInstruction(s, "movf", kScratch[k], "W");
    send(s);
  }
}

bool isVariable(const std::string& t, bool wide) {
  if (t.empty()) return false;
  if (t == "indirect") return true;
  // D names pass only for PRINT; PRINT_8_16 refuses DWord operands before this test.
  return t[0] == 'B' || t[0] == 'R' || t[0] == 'W' || t[0] == 'X' || (!wide && t[0] == 'D');
}

bool isFormat(const std::string& t) { return !t.empty() && (t[0] == '#' || t[0] == '$' || t[0] == '%'); }

void sendVariable(CompilerState& s, const PrintLine& line, const std::string& var, char format) {
  bool dword = KindOf(var) == OperandKind::DWord;
  switch (format) {
    case '$': {
      // A word gives four characters, high byte first; every other kind gives the two of its byte
      // 0.
      int count = KindOf(var) == OperandKind::Word ? 2 : 1;
      for (const std::string& b : bytesHighFirst(var, count)) sendHexByte(s, line, b);
      return;
    }
    case '%':
      if (dword) return void(s.ErrorCode = msg::VariableRequired);
      for (const std::string& b : bytesHighFirst(var, byteCount(var))) sendBinaryByte(s, line, b);
      return;
    case '#':
      // '#' sends the byte itself as one character, so only one-byte variables are taken.
      if (byteCount(var) > 1) return void(s.ErrorCode = msg::VariableRequired);
      setUp(s, line);
      EmitInstruction(s, "bsf", "status", "1");
      EmitOperand(s, "movf", var, "W");
      send(s);
      return;
    default:
      if (line.wide) sendShortDecimal(s, line, var);
      else sendDecimalField(s, line, var);
  }
}

// Tokens from 1: port, bit, baud, then items, each optionally followed by one format token.
void generatePrint(CompilerState& s, const std::string& operands, bool wide) {
  if (!acceptedDevice(s, wide)) return void(s.ErrorCode = msg::NotPossibleWithSettings);
  TakeStatementTokens(s, s.Keyword, MapGpioPort(s, operands));
  if (s.ErrorCode) return;
  if (s.TokenCount < 4) return void(s.ErrorCode = msg::WrongOperandCount);
  PrintLine line;
  line.wide = wide;
  const std::string& port = s.Tokens[1];
  // Only the letter form RA..RE is taken here; the bit must be a constant 0..7.
  if (port.size() != 2 || port[0] != 'R' || port[1] < 'A' || port[1] > 'E')
    return void(s.ErrorCode = msg::InvalidPort);
  line.port = port[1];
  std::optional<uint32_t> bit = ConstantValue(s.Tokens[2]);
  if (!bit || *bit > 7) return void(s.ErrorCode = msg::BitOutOfRange);
  line.bit = static_cast<int>(*bit);
  std::optional<uint32_t> baud = ConstantValue(s.Tokens[3]);
  if (!baud || *baud == 0) return void(s.ErrorCode = msg::WrongOperandCount);
  // ComputeBitCounts sets its own error when the baud cannot be timed, and may leave a warning
  // when the timing is coarse.
  if (!ComputeBitCounts(s, static_cast<long>(*baud), SerialLoop::Send, line.counts)) return;
  PinOperand pin;
  pin.kind = PinOperand::Number;
  pin.value = line.bit;
  pin.text = std::to_string(line.bit);
  // pin.text is filled because DriveIdleHigh passes it to HIGH where the device has no output
  // latch.
  DriveIdleHigh(s, line.port, pin);
  for (int k = 4; k <= s.TokenCount && !s.ErrorCode; ++k) {
    const std::string item = s.Tokens[k];
    // With tokens 4..6 being B0, $ and 65: B0 goes out in hex, k steps over the $, and 65 is sent
    // as one character.
    char format = k < s.TokenCount && isFormat(s.Tokens[k + 1]) ? s.Tokens[k + 1][0] : 0;
    if (wide && KindOf(item) == OperandKind::DWord) {
      return void(s.ErrorCode = msg::VariableRequired);
    } else if (isVariable(item, wide)) {
      sendVariable(s, line, item, format);
    } else if (std::optional<uint32_t> c = ConstantValue(item); c && *c <= 255) {
      sendConstant(s, line, item);
    } else {
      return void(s.ErrorCode = msg::ConstantOutOfRange);
    }
    // A format token after a constant is stepped over in the same way, without changing what is
    // sent.
    if (format) ++k;
  }
}

}  // namespace

// Registered as PRINT and PRINT_8_16 in the statement table of serial.cpp.
void GenPrint(CompilerState& s, const std::string& operands) { generatePrint(s, operands, false); }
void GenPrint816(CompilerState& s, const std::string& operands) { generatePrint(s, operands, true); }

}  // namespace ky::compiler
