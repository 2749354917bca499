#include <cmath>

#include "compiler/core/convert.h"
#include "compiler/core/emit.h"
#include "compiler/core/target.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/lcd/lcd.h"
#include "compiler/statements/pins/pins.h"

namespace ky::compiler {

namespace {

constexpr LcdWiring kWirings[] = {
    {.dataMask = 0x0F, .enableBit = 4, .selectBit = 5, .dataHigh = false, .outputMask = 0xC0},
    {.dataMask = 0xF0, .enableBit = 2, .selectBit = 3, .dataHigh = true, .outputMask = 0x03},
    {.dataMask = 0xF0, .enableBit = 3, .selectBit = 2, .dataHigh = true, .outputMask = 0x03},
};

std::string hex(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0%02Xh", v & 0xFF);
  return buf;
}

std::string portText(const CompilerState& s, const LcdState& lcd) {
  return PortWriteOperand(s, lcd.port ? lcd.port : 'B');
}
std::string pinText(const CompilerState& s, const LcdState& lcd, int bit) {
  return portText(s, lcd) + "," + std::to_string(bit);
}

// 12-bit cores call the body behind the jump stub at the entry label.
std::string entry(const CompilerState& s, const char* label, const char* body) {
  return TargetOf(s).needsStubs() ? body : label;
}

void writeSerialCommandAndData(CompilerState& s);

// Command and data writers. ERG holds the byte, ARG1 the nibbles still to send (the
// initialisation sends single nibbles through $$LCDCML with ARG1 = 1). A nibble is put on the
// data lines while E is high and taken by the falling edge; then 4 x (3 x delay count) cycles
// pass, about 240 us per LCDDELAY unit, before the low nibble (swapped up) follows.
void writeCommandAndData(CompilerState& s) {
  LcdState& lcd = Lcd(s);
  if (IsSerialLcd(lcd)) return writeSerialCommandAndData(s);
  const LcdWiring& w = WiringOf(lcd);
  std::string count = std::to_string(LcdDelayCount(s, lcd.delayUnit) ? LcdDelayCount(s, lcd.delayUnit) : 255);
  WriteLabelledLine(s, entry(s, "$$LCDCMD", "$$LCDCD_"), "movwf", "ERG");
  WriteLabelledLine(s, "$$LCDCM0", "movlw", "2");
  WriteLabelledLine(s, "", "movwf", "ARG1");
  WriteLabelledLine(s, entry(s, "$$LCDCML", "$$LCDCL_"), "bcf", pinText(s, lcd, w.selectBit));
  WriteLabelledLine(s, "$$LCDCM1", "bsf", pinText(s, lcd, w.enableBit));
  WriteLabelledLine(s, "", w.dataHigh ? "movf" : "swapf", "ERG,w");
  WriteLabelledLine(s, "", "andlw", hex(w.dataMask));
  WriteLabelledLine(s, "", "iorwf", portText(s, lcd));
  WriteLabelledLine(s, "", "bcf", pinText(s, lcd, w.enableBit));
  WriteLabelledLine(s, "", "nop");
  WriteLabelledLine(s, "", "nop");
  WriteLabelledLine(s, "", "movlw", hex(~w.dataMask));
  WriteLabelledLine(s, "", "andwf", portText(s, lcd));
  WriteLabelledLine(s, "$$LCDDY1", "movlw", "4");
  WriteLabelledLine(s, "", "movwf", "ARG2");
  WriteLabelledLine(s, "$$LCDDYL", "movlw", count);
  WriteLabelledLine(s, "", "movwf", "ARG2+1");
  WriteLabelledLine(s, "$$LCDDY2", "decf", "ARG2+1");
  WriteLabelledLine(s, "", "jnz", "$$LCDDY2");
  WriteLabelledLine(s, "", WaitLoopInstruction(s));
  WriteLabelledLine(s, "", "decf", "ARG2");
  WriteLabelledLine(s, "", "jnz", "$$LCDDYL");
  WriteLabelledLine(s, "", "swapf", "ERG");
  WriteLabelledLine(s, "", "decf", "ARG1");
  WriteLabelledLine(s, "", "btfss", "status,2");
  WriteLabelledLine(s, "", "goto", "$$LCDCM1");  // RS stays as it was for the second nibble
  WriteLabelledLine(s, "", "retlw", "0");
  WriteLabelledLine(s, entry(s, "$$LCDDTA", "$$LCDDT_"), "movwf", "ERG");
  WriteLabelledLine(s, "$$LCDDT0", "movlw", "2");
  WriteLabelledLine(s, "", "movwf", "ARG1");
  WriteLabelledLine(s, entry(s, "$$LCDD1", "$$LCDD1_"), "bsf", pinText(s, lcd, w.selectBit));
  WriteLabelledLine(s, "", "goto", "$$LCDCM1");
}

// Types 3 and 4: the byte goes out through a shift register, bit 7 first, and bit 7 is the
// register select (cleared for commands, set for data), so the module takes 7-bit bytes on its
// 8-bit bus. The data writer counts columns in the LCDTYPE variable; on two-line modules a
// line's last column is followed by blanks (0A0h) until the count passes 255, which fills the
// line's 40 addresses, so that writing goes on at the start of the next line.
void writeSerialCommandAndData(CompilerState& s) {
  LcdState& lcd = Lcd(s);
  auto line = [&s](const std::string& label, const char* mnemonic, const std::string& operands = {}) {
    WriteLabelledLine(s, label, mnemonic, operands);
  };
  std::string count = std::to_string(LcdDelayCount(s, lcd.delayUnit) ? LcdDelayCount(s, lcd.delayUnit) : 255);
  std::string wrap = lcd.wrapVar.empty() ? "ERG+1" : lcd.wrapVar;
  line(entry(s, "$$LCDCMD", "$$LCDCD_"), "movwf", "ERG");
  line(entry(s, "$$LCDCML", "$$LCDCL_"), "bcf", "ERG,7");
  line("", "goto", "$$LCDSO");
  line(entry(s, "$$LCDDTA", "$$LCDDT_"), "movwf", "ERG");
  line(entry(s, "$$LCDD1", "$$LCDD1_"), "bsf", "ERG,7");
  line("", "incf", wrap);
  line("$$LCDSO", "bsf", pinText(s, lcd, lcd.enableBit));
  line("", "bsf", pinText(s, lcd, lcd.clockBit));
  line("", "movlw", "8");
  line("", "movwf", "ERG+1");
  line("$$LCDCM2", "bcf", pinText(s, lcd, lcd.dataBit));
  line("", "btfsc", "ERG,7");
  line("", "bsf", pinText(s, lcd, lcd.dataBit));
  line("", "bcf", pinText(s, lcd, lcd.clockBit));
  line("", "bsf", pinText(s, lcd, lcd.clockBit));
  line("", "rlf", "ERG");
  line("", "decf", "ERG+1");
  line("", "jnz", "$$LCDCM2");
  line("", "bcf", pinText(s, lcd, lcd.enableBit));
  line("$$LCDDY1", "movlw", "4");
  line("", "movwf", "ARG2");
  line("$$LCDDYL", "movlw", count);
  line("", "movwf", "ARG2+1");
  line("$$LCDDY2", "decf", "ARG2+1");
  line("", "jnz", "$$LCDDY2");
  line("", WaitLoopInstruction(s));
  line("", "decf", "ARG2");
  line("", "jnz", "$$LCDDYL");
  if (lcd.lines == 2) {
    line("", "btfsc", wrap + ",7");
    line("", "goto", "$$LCDWB");
    line("", "movf", wrap + ",w");
    line("", "xorlw", std::to_string(lcd.columns));
    line("", "btfss", "status,2");
    line("", "retlw", "0");
    line("", "movlw", std::to_string(lcd.columns + 216));
    line("", "movwf", wrap);
    line("$$LCDWB", "movlw", "0A0h");
    line("", "goto", entry(s, "$$LCDDTA", "$$LCDDT_"));
  } else {
    line("", "retlw", "0");
  }
}

// Character code in W -> set-CGRAM-address command 40h + 8 x code (no addlw on 12-bit cores).
void writeUserCharAddress(CompilerState& s) {
  WriteLabelledLine(s, entry(s, "$$LCDCGA", "$$LCDCG_"), "andlw", "7");
  WriteLabelledLine(s, "", "movwf", "ERG");
  WriteLabelledLine(s, "", "bcf", "status,0");
  WriteLabelledLine(s, "", "rlf", "ERG");
  WriteLabelledLine(s, "", "rlf", "ERG");
  WriteLabelledLine(s, "", "rlf", "ERG");
  WriteLabelledLine(s, "", "movlw", "40h");
  WriteLabelledLine(s, "", "iorwf", "ERG,w");
  WriteLabelledLine(s, "", "goto", "$$LCDCMD");
}

// Line 1..4 in W -> ERG = 80h + the line's start: bit 0 and bit 1 of line - 1 each add their
// part of the start (standard 40h and 10h, or 14h with 20 columns).
void writeLinePosition(CompilerState& s) {
  LcdState& lcd = Lcd(s);
  int second = LcdLineStart(lcd, 2), third = LcdLineStart(lcd, 3);
  WriteLabelledLine(s, entry(s, "$$LCDPOS", "$$LCDPO_"), "movwf", "ERG");
  WriteLabelledLine(s, "", "decf", "ERG");
  WriteLabelledLine(s, "", "movlw", "80h");
  WriteLabelledLine(s, "", "btfsc", "ERG,0");
  WriteLabelledLine(s, "", "iorlw", hex(second));
  WriteLabelledLine(s, "", "btfsc", "ERG,1");
  WriteLabelledLine(s, "", "iorlw", hex(third));
  WriteLabelledLine(s, "", "movwf", "ERG");
  WriteLabelledLine(s, "", "retlw", "0");
}

constexpr JumpStub kLcdStubs[] = {
    {"$$LCDCMD", "$$LCDCD_"}, {"$$LCDCML", "$$LCDCL_"}, {"$$LCDDTA", "$$LCDDT_"}, {"$$LCDD1", "$$LCDD1_"}};
constexpr JumpStub kUserCharStub[] = {{"$$LCDCGA", "$$LCDCG_"}};
constexpr JumpStub kPositionStub[] = {{"$$LCDPOS", "$$LCDPO_"}};
constexpr Routine kLcdNeeds[] = {Routine::Wait};
constexpr Routine kNeedsLcd[] = {Routine::Lcd};

// clang-format off
constexpr RoutineRecord kRecords[] = {
    {.id = Routine::Lcd, .entry = "$$LCDCMD", .write = writeCommandAndData,
     .needs = kLcdNeeds, .stubs = kLcdStubs},
    {.id = Routine::LcdUserChars, .entry = "$$LCDCGA", .write = writeUserCharAddress, .needs = kNeedsLcd, .stubs = kUserCharStub},
    {.id = Routine::LcdPosition, .entry = "$$LCDPOS", .write = writeLinePosition, .stubs = kPositionStub},
};
// clang-format on

}  // namespace

LcdState& Lcd(CompilerState& s) { return FamilyState<LcdState>(s); }

const LcdWiring& WiringOf(const LcdState& lcd) { return kWirings[lcd.wiring]; }

int LcdDelayCount(const CompilerState& s, int unit) {
  long count = std::lrint(s.Runtime.XtalMHz / 4 * 20 * unit);
  return count > 255 ? 0 : static_cast<int>(count < 1 ? 1 : count);
}

// Standard modules: 0, 40h, then 10h and 50h (14h and 54h with 20 columns); the extended set
// (types 16-18) 0, 20h, 40h, 60h; the contrast modules (19-21) 0 and 40h, or 0, 10h, 20h.
int LcdLineStart(const LcdState& lcd, int line) {
  int k = (line - 1) & 3;
  if (lcd.type >= 16 && lcd.type <= 18) return k * 0x20;
  if (lcd.type >= 19 && lcd.type <= 21) return lcd.lines == 2 ? k * 0x40 : k * 0x10;
  static const int kStandard[] = {0, 0x40, 0x10, 0x50};
  return kStandard[k] + (k >= 2 && lcd.columns == 20 ? 4 : 0);
}

const std::span<const RoutineRecord> kLcdRoutines{kRecords};

}  // namespace ky::compiler
