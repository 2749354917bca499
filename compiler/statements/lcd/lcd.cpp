// LCDTYPE, LCDDELAY, LCDCTRST, LCDINIT, LCDCLEAR, LCDHOME, CURSON, CURSOFF, LOCATE, VEREZOV and
// LCDWRITE: an HD44780-compatible character module on four data lines of one port.
#include <cctype>
#include <cmath>
#include <optional>

#include "compiler/core/convert.h"
#include "compiler/core/diagnostics.h"
#include "compiler/core/dispatch.h"
#include "compiler/core/emit.h"
#include "compiler/core/messages.h"
#include "compiler/core/state.h"
#include "compiler/core/target.h"
#include "compiler/core/tokens.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/expressions.h"
#include "compiler/statements/lcd/lcd.h"
#include "compiler/statements/numbers/numbers.h"
#include "compiler/statements/pins/pins.h"
#include "compiler/statements/timing/timing.h"

namespace ky::compiler {

namespace {

// HD44780 command bytes: 1 clears the display and 2 returns home. 12 (0Ch) turns the display on
// with the cursor hidden, and 14 (0Eh) with the cursor shown. CURSOFF sends kDisplayOn.
constexpr int kClear = 1, kHome = 2, kDisplayOn = 12, kCursorOn = 14;

// Each type range holds three types, one per wiring, which readOptions picks as type % 16 % 3.
// Serial types 3 and 4 use none of these wirings.
bool isExtendedType(int t) { return t >= 16 && t <= 18; }
bool isContrastType(int t) { return t >= 19 && t <= 21; }
bool isSerialType(int t) { return t == 3 || t == 4; }

std::string token(const CompilerState& s, int k) { return k <= s.TokenCount ? s.Tokens[k] : std::string(); }

// Passes only when LCDINIT has been met in the current pass, because initPass holds a pass number.
// A statement placed before LCDINIT fails in every pass. LCDCLEAR reports SetupMissing; the others
// report the default SyntaxError.
bool needsInit(CompilerState& s, int error = msg::SyntaxError) {
  if (Lcd(s).initPass == s.Pass) return true;
  s.ErrorCode = error;
  return false;
}

// Masks to a byte and calls the routine's entry $$LCDCMD, which sends W with RS cleared.
void sendCommand(CompilerState& s, int command) {
  EmitInstruction(s, "movlw", std::to_string(command & 0xFF));
  CallRoutine(s, Routine::Lcd);
}

// $$LCDDTA belongs to the command writer's group.
void callDataWriter(CompilerState& s) {
  // Requesting the routine makes sure its text, which also holds $$LCDDTA, is written. The call is
  // plain because the routine's registered entry is $$LCDCMD.
  RequestRoutine(s, Routine::Lcd);
  EmitPlain(s, "call", "$$LCDDTA");
}

void sendData(CompilerState& s, int code) {
  EmitInstruction(s, "movlw", std::to_string(code & 0xFF));
  callDataWriter(s);
}

// The waits scale with the LCDDELAY unit, for slow modules.
void waitMilliseconds(CompilerState& s, long ms) { EmitMillisecondWait(s, ms * Lcd(s).delayUnit); }

// --- LCDTYPE, LCDDELAY, LCDCTRST -----------------------------------------------------------

void GenLcdType(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return;
  std::optional<uint32_t> type = ConstantValue(token(s, 1));
  if (!type) return void(s.ErrorCode = msg::SyntaxError);
  // Serial types take a second operand, the byte variable that counts written columns. Every other
  // type takes the type number alone.
  if (isSerialType(static_cast<int>(*type))) {
    if (s.TokenCount != 2) return void(s.ErrorCode = msg::SyntaxError);
  } else if (s.TokenCount != 1) {
    return void(s.ErrorCode = msg::SyntaxError);
  }
  // A number outside 0-4 and 16-21 passes without an error and leaves the earlier type in force.
  if (*type <= 4 || (*type >= 16 && *type <= 21)) Lcd(s).type = static_cast<int>(*type);
  // E.g. "LCDTYPE 3 COL" sets type 3 and makes COL the counter that the serial data writer
  // increments and LCDINIT clears.
  if (isSerialType(Lcd(s).type)) Lcd(s).wrapVar = s.Tokens[2];
}

void GenLcdDelay(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return;
  int k = token(s, 1) == "=" ? 2 : 1;
  std::optional<uint32_t> unit = ConstantValue(token(s, k));
  // The unit must be 1 to 99, and its delay count must fit a byte. At 4 MHz the count is 20 x
  // unit, so 12 gives 240 and 13 (260) is refused.
  if (!unit || *unit < 1 || *unit > 99 || LcdDelayCount(s, static_cast<int>(*unit)) == 0)
    return void(s.ErrorCode = msg::ValueOutOfRange);
  Lcd(s).delayUnit = static_cast<int>(*unit);
}

void GenLcdContrast(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return;
  std::optional<uint32_t> contrast = ConstantValue(token(s, 1));
  // The value has 6 bits, which initialisation splits into 4 + 2. The type must already be 19-21,
  // so LCDTYPE has to come before LCDCTRST.
  if (!contrast || *contrast > 63 || !isContrastType(Lcd(s).type))
    return void(s.ErrorCode = msg::LcdConfiguration);
  Lcd(s).contrast = static_cast<int>(*contrast);
}

// --- LCDINIT ---------------------------------------------------------------------------------

bool columnsFit(int lines, long columns) {
  // Only these pairs are accepted. Any other line count fails, and four-line modules take 16 or 20
  // columns only.
  switch (lines) {
    case 1:
      return columns == 8 || columns == 16 || columns == 20 || columns == 24 || columns == 32 ||
             columns == 40;
    case 2: return columns == 16 || columns == 20 || columns == 24 || columns == 32 || columns == 40;
    case 4: return columns == 16 || columns == 20;
    default: return false;
  }
}

bool readOptions(CompilerState& s, LcdState& lcd, int first) {
  // Wiring, cursor, scroll and the leading-zero flag are reset before the options are read. A
  // repeated LCDINIT therefore starts from the type's defaults, not from the last options.
  lcd.wiring =
      isSerialType(lcd.type) ? 0 : lcd.type % 16 % 3;  // 0/16/19 standard, 1/17/20 UPLINES, 2/18/21 UPLINESX
  lcd.cursorOn = lcd.scroll = false;
  // NBLK writes the DecimalFormat family state, so it also affects decimal output outside this
  // family.
  FamilyState<DecimalFormat>(s).keepLeadingZeros = false;
  // RW is accepted and changes nothing. Any other unknown word returns false, which GenLcdInit
  // reports with its usage hint.
  for (int k = first; k <= s.TokenCount; ++k) {
    const std::string& option = s.Tokens[k];
    bool wiring = option == "UPLINES" || option == "UPLINESX";
    // Serial types have their pins from readSerialPins, so UPLINES or UPLINESX fails the whole
    // statement.
    if (wiring && isSerialType(lcd.type)) return false;
    if (option == "UPLINES") lcd.wiring = 1;
    else if (option == "UPLINESX") lcd.wiring = 2;
    else if (option == "CURSON") lcd.cursorOn = true;
    else if (option == "SCROLL") lcd.scroll = true;
    else if (option == "NBLK") FamilyState<DecimalFormat>(s).keepLeadingZeros = true;
    else if (option != "RW") return false;
  }
  return true;
}

// Types 3 and 4 name their pins after the port: one pin p (clock p, data p+1, enable p+2) or
// the three pins one by one. Returns the number of pin tokens, or -1 after error 10.
int readSerialPins(CompilerState& s, LcdState& lcd) {
  // Parallel types have no pin tokens, so lines and columns follow the port at tokens 2 and 3.
  if (!isSerialType(lcd.type)) return 0;
  int count = lcd.type == 3 ? 1 : 3;
  int pins[3] = {};
  for (int k = 0; k < count; ++k) {
    std::optional<uint32_t> pin = ConstantValue(token(s, 2 + k));
    if (!pin) return count;  // the geometry check refuses it
    pins[k] = static_cast<int>(*pin);
  }
  // A single pin p yields p, p+1 and p+2. Pin 5 gives clock 5, data 6 and enable 7; pin 6 would
  // put enable on bit 8 and is refused below.
  if (count == 1) pins[1] = pins[0] + 1, pins[2] = pins[0] + 2;
  for (int pin : pins)
    if (pin > 7) return (s.ErrorCode = msg::BitOutOfRange), -1;
  // The bits are stored only after all three pass, so a refused statement keeps the earlier pins.
  lcd.clockBit = pins[0], lcd.dataBit = pins[1], lcd.enableBit = pins[2];
  return count;
}

bool readGeometry(CompilerState& s, LcdState& lcd, int pinTokens) {
  // Port, pins, lines and columns are required, and at most five options may follow. "LCDINIT RB 2
  // 16" has 3 tokens; type 4 with three pins needs 6 to 11.
  if (s.TokenCount < 3 + pinTokens || s.TokenCount > 8 + pinTokens) return false;
  const std::string& port = s.Tokens[1];
  if (port.size() != 2 || port[0] != 'R' || port[1] < 'A' || port[1] > 'E' || !DeviceHasPort(s, port))
    return false;
  std::optional<uint32_t> lines = ConstantValue(s.Tokens[2 + pinTokens]),
                          columns = ConstantValue(s.Tokens[3 + pinTokens]);
  if (!lines || !columns || !columnsFit(static_cast<int>(*lines), *columns)) return false;
  // The serial data writer wraps two lines at most.
  if (isSerialType(lcd.type) && *lines > 2) return false;
  lcd.port = port[1];
  lcd.lines = static_cast<int>(*lines);
  lcd.columns = static_cast<int>(*columns);
  return readOptions(s, lcd, 4 + pinTokens);
}

// The LCD pins low, then outputs: through the TRIS shadow on 12-bit cores, else in bank 1.
void makePinsOutputs(CompilerState& s, const LcdState& lcd) {
  const LcdWiring& w = WiringOf(lcd);
  std::string port = PortWriteOperand(s, lcd.port);
  int serialPins = (1 << lcd.clockBit) | (1 << lcd.dataBit) | (1 << lcd.enableBit);
  // The mask is ANDed into the port and then into the direction register. Serial pins 0-2 give
  // 07h, inverted to F8h. The standard wiring's C0h clears bits 0-5: data on bits 0-3, E on 4 and
  // RS on 5.
  EmitInstruction(s, "movlw", std::to_string(isSerialType(lcd.type) ? ~serialPins & 0xFF : w.outputMask));
  // Clearing the port latches first means the pins are low as soon as they become outputs.
  EmitInstruction(s, "andwf", port);
  const Target& target = TargetOf(s);
  std::string direction = target.directionRegister(lcd.port);
  // W still holds the mask after the andwf to the port. The same value therefore clears the
  // shadow's bits, and tris loads the shadow from W.
  if (target.directionShadowed()) {
    EmitInstruction(s, "andwf", direction);
    EmitInstruction(s, "movf", direction, "W");
    EmitInstruction(s, "tris", port);
    return;
  }
  int bankAddress = target.directionBankAddress(lcd.port);
  SelectBank(s, bankAddress);
  EmitInstruction(s, "andwf", direction);
  DeselectBank(s, bankAddress);
}

// ARG1 = 1 makes $$LCDCML stop after one pass, which puts out only the high nibble of ERG, so 30h
// sends 3.
void sendNibble(CompilerState& s, int byte) {
  EmitInstruction(s, "movlw", std::to_string(byte));
  EmitRegister(s, "movwf", "ERG");
  EmitInstruction(s, "movlw", "1");
  EmitRegister(s, "movwf", "ARG1");
  EmitPlain(s, "call", "$$LCDCML");
}

// The module's reset by instruction: after the power-on time, three times 8-bit mode, then the
// 4-bit bus, and the commands that set the module up.
void writeInitialisation(CompilerState& s, const LcdState& lcd) {
  bool serial = isSerialType(lcd.type);
  // 20h is the 4-bit function set for one line, and 28h adds the two-line bit, also used for four
  // lines. Serial types add 10h for the 8-bit bus, so a serial two-line module gets 38h.
  int functionSet = (lcd.lines == 1 ? 0x20 : 0x28) | (serial ? 0x10 : 0);
  StartCode(s);
  EmitLabel(s, "$_LCDINI");
  makePinsOutputs(s, lcd);
  if (InterruptGuardUsed(s)) {
    // the guard keeps the interrupt enable of this very statement in ERR_
    EmitInstruction(s, "movlw", "40h");
    EmitRegister(s, "andwf", "ERR_");
  } else {
    EmitRegister(s, "clrf", "ERR_");
  }
  if (serial) EmitOperand(s, "clrf", lcd.wrapVar);
  waitMilliseconds(s, 20);  // a module takes no instruction before 15 ms after power-on
  // Serial modules already sit on an 8-bit bus and get the full byte. Parallel modules get the
  // single nibble 3 each time.
  for (int i = 0; i < 3; ++i) {
    if (serial) sendCommand(s, 0x30);
    else sendNibble(s, 0x30);
    waitMilliseconds(s, 5);
  }
  if (!serial) {
    // Nibble 2 switches the module to the 4-bit bus, and from here every byte goes out as two
    // nibbles.
    sendNibble(s, 0x20);
    waitMilliseconds(s, 5);
  }
  sendCommand(s, functionSet);
  if (isExtendedType(lcd.type)) {
    // The function set goes out with bit 2 set, then 9 for four-line modules or 8 otherwise, then
    // the plain function set again.
    sendCommand(s, functionSet | 4);
    sendCommand(s, lcd.lines == 4 ? 9 : 8);
    sendCommand(s, functionSet);
  } else if (isContrastType(lcd.type)) {
    // Contrast 35 (23h) gives 73h from its low four bits and 5Eh from its high two.
    sendCommand(s, functionSet | 1);
    sendCommand(s, 0x14);
    sendCommand(s, 0x70 | (lcd.contrast & 0x0F));  // contrast set carries its command code
    sendCommand(s, 0x5C | ((lcd.contrast >> 4) & 3));
    sendCommand(s, 0x69);
  }
  // CURSON selects 0Eh. Entry mode 6 advances the cursor, and 7 (SCROLL) also shifts the display.
  sendCommand(s, lcd.cursorOn ? kCursorOn : kDisplayOn);
  sendCommand(s, lcd.scroll ? 7 : 6);
}

void GenLcdInit(CompilerState& s, const std::string& operands) {
  LcdState& lcd = Lcd(s);
  // A second LCDINIT is refused only in pass 1; later passes run the statement again and overwrite
  // initPass.
  if (s.Pass == 1 && lcd.initPass == 1) return void(s.ErrorCode = msg::LcdConfiguration);
  // a port the device lacks is this statement's error, before the resolver refuses the name
  std::string first = operands.substr(0, operands.find(' '));
  // E.g. "RE" on a device without port E gives LcdConfiguration here. Names not of this form go to
  // the tokeniser.
  if (first.size() == 2 && first[0] == 'R' && first[1] >= 'A' && first[1] <= 'E' && !DeviceHasPort(s, first))
    return void(s.ErrorCode = msg::LcdConfiguration);
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return;
  int pinTokens = readSerialPins(s, lcd);
  if (pinTokens < 0) return;
  if (!readGeometry(s, lcd, pinTokens))
    return RaiseErrorAt(s, msg::LcdConfiguration, s.Keyword,
                        "write " + s.Keyword + " port lines columns, as LCDINIT RB 2 16");
  // The count also depends on the crystal. At 20 MHz unit 2 gives 200, but unit 3 gives 300 and is
  // refused.
  if (LcdDelayCount(s, lcd.delayUnit) == 0) return void(s.ErrorCode = msg::ValueOutOfRange);
  // Set before the initialisation text so that the LCD statements that follow pass needsInit in
  // this pass.
  lcd.initPass = s.Pass;
  // writeInitialisation calls $$LCDCML directly, so the routine must be requested here.
  RequestRoutine(s, Routine::Lcd);
  writeInitialisation(s, lcd);
}

// --- commands --------------------------------------------------------------------------------

void GenLcdClear(CompilerState& s, const std::string&) {
  // No operands are checked, and the 5 ms wait is scaled by the LCDDELAY unit.
  if (!needsInit(s, msg::SetupMissing)) return;
  sendCommand(s, kClear);
  waitMilliseconds(s, 5);
}

void GenLcdHome(CompilerState& s, const std::string&) {
  if (!needsInit(s)) return;
  sendCommand(s, kHome);
  waitMilliseconds(s, 10);
}

void generateCursor(CompilerState& s, const std::string& operands, int command) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode || !needsInit(s)) return;
  if (OwnTokenCount(s) != 0) return void(s.ErrorCode = msg::SyntaxError);
  sendCommand(s, command);
}

void GenCursorOn(CompilerState& s, const std::string& operands) { generateCursor(s, operands, kCursorOn); }
void GenCursorOff(CompilerState& s, const std::string& operands) { generateCursor(s, operands, kDisplayOn); }

// --- positions -------------------------------------------------------------------------------

// Line and column of LCDWRITE and LOCATE: "0 0" stays at the cursor; otherwise the command
// 80h + line start + column - 1, from constants or byte variables.
bool writePosition(CompilerState& s, const std::string& line, const std::string& column) {
  const LcdState& lcd = Lcd(s);
  bool lineConst = IsConstant(line), columnConst = IsConstant(column);
  if ((!lineConst && !IsByteOperand(line)) || (!columnConst && !IsByteOperand(column)))
    return (s.ErrorCode = msg::SyntaxError), false;
  // A variable stands as -1, which is neither 0 nor above the limits, so variables escape the
  // range check below.
  long l = lineConst ? static_cast<long>(*ConstantValue(line)) : -1;
  long c = columnConst ? static_cast<long>(*ConstantValue(column)) : -1;
  // "0 0" sends nothing, and writing goes on at the cursor. "0 L" with a variable L still fails,
  // since l is 0.
  if (l == 0 && c == 0) return true;
  // On a 2 x 16 module, "3 1" and "1 17" both fail, and the message names the limits.
  if (l == 0 || c == 0 || l > lcd.lines || c > lcd.columns) {
    RaiseErrorAt(s, msg::SyntaxError, line + " " + column,
                 "the display has lines 1 to " + std::to_string(lcd.lines) + " and columns 1 to " +
                     std::to_string(lcd.columns) + " (0 0: where the cursor is)");
    return false;
  }
  if (isSerialType(lcd.type)) {
    // the register select takes bit 7, so no address command: home, and count from column 1
    if (l != 1 || c != 1) return (s.ErrorCode = msg::SyntaxError), false;
    sendCommand(s, kHome);
    EmitOperand(s, "clrf", lcd.wrapVar);
    waitMilliseconds(s, 10);
    return true;
  }
  if (lineConst && columnConst) {
    sendCommand(s, 0x80 + LcdLineStart(lcd, static_cast<int>(l)) + static_cast<int>(c) - 1);
    return true;
  }
  if (lineConst) {
    EmitOperand(s, "decf", column, "W");
    EmitRegister(s, "movwf", "ERG");
    EmitInstruction(s, "movlw", std::to_string(0x80 + LcdLineStart(lcd, static_cast<int>(l))));
  } else {
    EmitOperand(s, "movf", line, "W");
    // $$LCDPOS leaves 80h plus the line's start in ERG, and the column minus 1 then goes into W.
    CallRoutine(s, Routine::LcdPosition);
    if (columnConst) EmitInstruction(s, "movlw", std::to_string(c - 1));
    else EmitOperand(s, "decf", column, "W");
  }
  EmitRegister(s, "addwf", "ERG", "W");
  CallRoutine(s, Routine::Lcd);
  return true;
}

void GenLocate(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode || !needsInit(s)) return;
  // Serial types have no address command, so LOCATE is refused outright.
  if (isSerialType(Lcd(s).type)) return void(s.ErrorCode = msg::NotPossibleWithSettings);
  if (OwnTokenCount(s) != 2) return void(s.ErrorCode = msg::SyntaxError);
  writePosition(s, s.Tokens[1], s.Tokens[2]);
}

// --- VEREZOV ---------------------------------------------------------------------------------

void GenUserChar(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode || !needsInit(s)) return;
  if (OwnTokenCount(s) != 9) return void(s.ErrorCode = msg::WrongOperandCount);
  LoadW(s, s.Tokens[1]);
  // $$LCDCGA sends 40h + 8 x (number & 7). The eight bytes that follow go out as data, one per
  // row.
  CallRoutine(s, Routine::LcdUserChars);
  for (int k = 2; k <= 9 && !s.ErrorCode; ++k) {
    LoadW(s, s.Tokens[k]);
    callDataWriter(s);
  }
}

// --- LCDWRITE --------------------------------------------------------------------------------

// "X:1", "W$", "B%", "B#": the format is a token of its own, so that the name resolves.
std::string separateFormats(const std::string& operands) {
  // Splits a format from the name before it: "X:1" becomes "X :1", "W$" becomes "W $", and "B#,C"
  // becomes "B # ,C". A '$' or '%' after a space or comma stays with its literal, and quoted text
  // is copied unchanged.
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < operands.size(); ++i) {
    char c = operands[i];
    if (c == '"') quoted = !quoted;
    bool afterName =
        i > 0 && (std::isalnum(static_cast<unsigned char>(operands[i - 1])) || operands[i - 1] == '_');
    if (!quoted && afterName && (c == ':' || c == '$' || c == '%' || c == '#')) out += ' ';
    out += c;
    if (!quoted && c == '#') out += ' ';
  }
  return out;
}

bool isFormat(const std::string& t) {
  // Any token starting with ':' counts as a format; writeVariable checks its number.
  return !t.empty() && (t[0] == ':' || t == "$" || t == "%" || t == "#");
}

void writeDigitRegister(CompilerState& s, const char* digit) {
  EmitRegister(s, "movf", digit, "W");
  callDataWriter(s);
}

// Bytes in three digits, words in five, n of them behind a decimal point and always shown.
void writeDecimal(CompilerState& s, const std::string& var, int decimals) {
  static const char* const kDigits[] = {"ARG3", "ARG3+1", "ARG4", "ARG4+1", "ARG5"};
  bool word = KindOf(var) == OperandKind::Word;
  // At least one digit stays before the point, so bytes allow 2 decimals and words 4.
  if (decimals > (word ? 4 : 2)) return void(s.ErrorCode = msg::ValueOutOfRange);
  ConvertToDecimalDigits(s, var);
  int first = word ? 0 : 2;
  for (int k = first; k < 5 && !s.ErrorCode; ++k) {
    // A byte 123 with 1 decimal writes ARG4, ARG4+1, '.' and then ARG5, giving "12.3".
    if (decimals > 0 && k == 5 - decimals) sendData(s, '.');
    // If the register holds a character code, bit 4 turns a blank 20h into 30h ("0") and leaves
    // 30h-39h unchanged.
    if (decimals > 0 && k >= 5 - decimals) EmitRegister(s, "bsf", kDigits[k], "4");
    writeDigitRegister(s, kDigits[k]);
  }
}

void writeDecimal32(CompilerState& s, const std::string& var, int decimals) {
  if (!TargetOf(s).has(Feature::Numbers32)) return void(s.ErrorCode = msg::NotPossibleWithSettings);
  if (decimals > 9) return void(s.ErrorCode = msg::ValueOutOfRange);
  LoadValue32(s, var);
  // ARG5 = decimals + 1, so 2 decimals gives 3; without decimals it is 21.
  EmitInstruction(s, "movlw", std::to_string(decimals > 0 ? decimals + 1 : 21));
  EmitRegister(s, "movwf", "ARG5");
  CallRoutine(s, Routine::Lcd32);
}

int bytesOf(const std::string& var) { return OperandBits(var) / 8; }

void writeHex(CompilerState& s, const std::string& var) {
  for (int k = bytesOf(var) - 1; k >= 0 && !s.ErrorCode; --k) {
    EmitOperand(s, "movf", ByteOf(var, k), "W");
    CallRoutine(s, Routine::LcdHex);
    // ARG1 is copied to ARG4+1 because each data write reuses ERG and ARG1, while ARG4+1 is left
    // alone.
    EmitRegister(s, "movf", "ARG1", "W");
    EmitRegister(s, "movwf", "ARG4+1");
    writeDigitRegister(s, "ERG");
    writeDigitRegister(s, "ARG4+1");
  }
}

// Eight "0"/"1" per byte, most significant first: ARG4 the mask, ARG3 the count, ARG4+1 the byte.
void writeBinary(CompilerState& s, const std::string& var) {
  if (KindOf(var) == OperandKind::DWord) return void(s.ErrorCode = msg::VariableRequired);
  for (int k = bytesOf(var) - 1; k >= 0 && !s.ErrorCode; --k) {
    // A fresh label per byte keeps the two loops of a word apart.
    std::string label = NextLcdLoopLabel(s);
    EmitOperand(s, "movf", ByteOf(var, k), "W");
    // ARG3, ARG4 and ARG4+1 hold the loop state because the data writer called inside the loop
    // does not touch them.
    EmitRegister(s, "movwf", "ARG4+1");
    EmitInstruction(s, "movlw", "80h");
    EmitRegister(s, "movwf", "ARG4");
    EmitInstruction(s, "movlw", "8");
    EmitRegister(s, "movwf", "ARG3");
    EmitLabel(s, label);
    EmitRegister(s, "movf", "ARG4", "W");
    EmitRegister(s, "andwf", "ARG4+1", "W");
    // movlw keeps the Z flag from the AND. A clear bit keeps 30h ("0"), and a set bit loads 31h
    // ("1").
    EmitInstruction(s, "movlw", "30h");
    EmitInstruction(s, "btfss", "status,2");
    EmitInstruction(s, "movlw", "31h");
    callDataWriter(s);
    // Carry is cleared so that a zero shifts in, taking the mask through 80h, 40h and on to 01h
    // over 8 passes.
    EmitInstruction(s, "bcf", "status,0");
    EmitRegister(s, "rrf", "ARG4");
    EmitRegister(s, "decfsz", "ARG3");
    EmitInstruction(s, "goto", label);
  }
}

void writeVariable(CompilerState& s, const std::string& var, const std::string& format) {
  if (format == "$") return writeHex(s, var);
  if (format == "%") return writeBinary(s, var);
  if (format == "#") {
    // "#" sends a byte variable's value as a character code.
    if (KindOf(var) != OperandKind::Byte) return void(s.ErrorCode = msg::VariableRequired);
    EmitOperand(s, "movf", var, "W");
    return callDataWriter(s);
  }
  int decimals = 0;
  if (!format.empty()) {
    // ":2" means two decimals, and a non-number such as ":x" is a syntax error.
    std::optional<uint32_t> n = ConstantValue(format.substr(1));
    if (!n) return void(s.ErrorCode = msg::SyntaxError);
    decimals = static_cast<int>(*n);
  }
  if (KindOf(var) == OperandKind::DWord) writeDecimal32(s, var, decimals);
  else writeDecimal(s, var, decimals);
}

// A character code: a number, or a "$"/"%" literal (left as written for the formats).
void writeConstant(CompilerState& s, const std::string& item) {
  std::optional<uint32_t> value = ConstantValue(item);
  // A literal that ConstantValue cannot read goes to LiteralValue, where a negative result means
  // unreadable. E.g. "$41" sends 41h.
  if (!value && (item[0] == '$' || item[0] == '%') && item.size() > 1) {
    int64_t v = LiteralValue(s, item);
    if (v >= 0) value = static_cast<uint32_t>(v);
  }
  if (!value) return void(s.ErrorCode = msg::WrongOperandCount);
  if (*value > 255) return void(s.ErrorCode = msg::ConstantOutOfRange);
  sendData(s, static_cast<int>(*value));
}

void GenLcdWrite(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, s.Keyword, separateFormats(operands));
  if (s.ErrorCode || !needsInit(s)) return;
  int end = OwnTokenCount(s);
  // Line and column are required; "LCDWRITE 0 0" alone writes nothing.
  if (end < 2) return void(s.ErrorCode = msg::SyntaxError);
  if (!writePosition(s, s.Tokens[1], s.Tokens[2])) return;
  for (int k = 3; k <= end && !s.ErrorCode; ++k) {
    const std::string item = s.Tokens[k];
    // A format may only follow a variable, and anywhere else it is an error.
    if (isFormat(item)) return void(s.ErrorCode = msg::SyntaxError);
    if (IsConstant(item) || item[0] == '$' || item[0] == '%') {
      writeConstant(s, item);
      continue;
    }
    if (!IsRamOperand(item) && KindOf(item) != OperandKind::DWord)
      return void(s.ErrorCode = msg::WrongOperandCount);
    // A format right after the variable is consumed by ++k, so the loop does not treat it as an
    // item.
    std::string format = k < end && isFormat(s.Tokens[k + 1]) ? s.Tokens[++k] : std::string();
    writeVariable(s, item, format);
  }
}

constexpr StatementEntry kStatements[] = {
    {"LCDTYPE", GenLcdType},  {"LCDDELAY", GenLcdDelay}, {"LCDCTRST", GenLcdContrast},
    {"LCDINIT", GenLcdInit},  {"LCDCLEAR", GenLcdClear}, {"LCDHOME", GenLcdHome},
    {"CURSON", GenCursorOn},  {"CURSOFF", GenCursorOff}, {"LOCATE", GenLocate},
    {"VEREZOV", GenUserChar}, {"LCDWRITE", GenLcdWrite},
};

}  // namespace

namespace families {
// Declaring it extern gives this namespace-scope const object external linkage, which a const
// definition alone would not have.
extern const Family lcd;
const Family lcd{"lcd", kStatements, kLcdRoutines, {}};
}  // namespace families

}  // namespace ky::compiler
