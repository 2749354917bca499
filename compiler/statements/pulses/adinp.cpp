// ADINP and ADDELAY. The device file tabulates the converter's layout: the channel bits of ADCON0
// (ADCHSM), the go bit (ADGO) and the register and mask of the conversion clock (ADCSXREG,
// ADCSXM). Where the clock is not in ADCON0, ADCON0's top bits hold the justification and the
// reference (the parts with ANSEL), so the configuration value goes there instead of ADCON1.
#include <cmath>

#include "compiler/core/emit.h"
#include "compiler/core/messages.h"
#include "compiler/core/target.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/expressions.h"
#include "compiler/statements/pins/pins.h"
#include "compiler/statements/pulses/pin_access.h"
#include "compiler/statements/pulses/pulses.h"

namespace ky::compiler {

namespace {

constexpr int kDefaultAcquisitionPasses = 10;
constexpr int kShiftWords = 3;  // the channel moves at most three places

int lowestBit(int mask) {
  for (int b = 0; b < 8; ++b)
    if (mask & (1 << b)) return b;
  return 0;
}

bool clockInAdcon0(const CompilerState& s) {
  return s.Device.AdClockReg.empty() || s.Device.AdClockReg == "ADCON0";
}

// The slowest of Fosc/2, /8 and /32 that still gives the 1.6 us a conversion step needs; the
// RC clock above 20 MHz. The code sits at the lowest bit of the clock-select field.
int clockBits(const CompilerState& s) {
  double xtal = s.Runtime.XtalMHz;
  int code = xtal <= 1.25 ? 0 : xtal <= 5 ? 1 : xtal <= 20 ? 2 : 3;
  int mask = s.Device.AdClockMask ? s.Device.AdClockMask : 0xC0;
  return (code << lowestBit(mask)) & mask;
}

bool conversionOffAfter(const CompilerState& s) { return s.Config.AdNotStarted; }

void bank1(CompilerState& s, bool on) {
  if (TargetOf(s).selectsBanksByBits()) WriteLabelledLine(s, "", on ? "bsf" : "bcf", "status,5");
}

}  // namespace

// W = configuration value, ERG = channel. Leaves the result in ADRES / ADRESH:ADRESL.
void WriteAdInput(CompilerState& s) {
  const DeviceRecord& d = s.Device;
  int channelMask = d.AdChannelMask ? d.AdChannelMask : 0x38;
  int goBit = d.AdGoBit ? d.AdGoBit : 2;
  if (clockInAdcon0(s)) {
    WriteLabelledLine(s, "$$ADINP", "andlw", d.AdBits > 8 ? "8Fh" : "7");
    bank1(s, true);
    WriteLabelledLine(s, "", "movwf", "ADCON1");
    bank1(s, false);
    WriteLabelledLine(s, "", "movlw", std::to_string(clockBits(s)));
    WriteLabelledLine(s, "", "movwf", "ARG2");
  } else if (d.AdClockReg == "ADCON2") {
    // 18-series with ADCON2: justification and clock there (acquisition bits kept), the port
    // configuration in ADCON1
    WriteLabelledLine(s, "$$ADINP", "movwf", "ARG2");
    WriteLabelledLine(s, "", "andlw", "0Fh");
    WriteLabelledLine(s, "", "movwf", "ADCON1");
    WriteLabelledLine(s, "", "movf", "ADCON2,w");
    WriteLabelledLine(s, "", "andlw", std::to_string(0x78 & ~d.AdClockMask));
    WriteLabelledLine(s, "", "iorlw", std::to_string(clockBits(s)));
    WriteLabelledLine(s, "", "btfsc", "ARG2,7");
    WriteLabelledLine(s, "", "iorlw", "80h");
    WriteLabelledLine(s, "", "movwf", "ADCON2");
    WriteLabelledLine(s, "", "clrf", "ARG2");
  } else {
    WriteLabelledLine(s, "$$ADINP", "andlw", "0C0h");
    WriteLabelledLine(s, "", "movwf", "ARG2");
    bank1(s, true);
    WriteLabelledLine(s, "", "movf", d.AdClockReg + ",w");
    WriteLabelledLine(s, "", "andlw", std::to_string(255 & ~d.AdClockMask));
    WriteLabelledLine(s, "", "iorlw", std::to_string(clockBits(s)));
    WriteLabelledLine(s, "", "movwf", d.AdClockReg);
    bank1(s, false);
  }
  // bits shifted in from the carry land below the channel field and are masked off
  int shift = std::min(lowestBit(channelMask), kShiftWords);
  for (int i = 0; i < kShiftWords; ++i)
    WriteLabelledLine(s, "", i < shift ? "rlf" : "nop", i < shift ? "ERG" : "");
  WriteLabelledLine(s, "", "movf", "ERG,w");
  WriteLabelledLine(s, "", "andlw", std::to_string(channelMask));
  WriteLabelledLine(s, "", "iorwf", "ARG2");
  WriteLabelledLine(s, "", "movf", "ADCON0,w");
  WriteLabelledLine(s, "", "andlw", std::to_string(255 & ~(channelMask | 0xC0)));
  WriteLabelledLine(s, "", "iorwf", "ARG2,w");
  WriteLabelledLine(s, "", "iorlw", "1");
  WriteLabelledLine(s, "", "movwf", "ADCON0");
  int passes = s.Runtime.AdDelay;
  if (passes > 0 || conversionOffAfter(s)) {
    WriteLabelledLine(s, "", "movlw", std::to_string(passes > 0 ? passes : kDefaultAcquisitionPasses));
    WriteLabelledLine(s, "", "movwf", "ARG1");
    WriteLabelledLine(s, "$$ADINW", "decfsz", "ARG1");
    WriteLabelledLine(s, "", "goto", "$$ADINW");
  }
  WriteLabelledLine(s, "", "bsf", "ADCON0," + std::to_string(goBit));
  WriteLabelledLine(s, "$$ADLOP", "btfsc", "ADCON0," + std::to_string(goBit));
  WriteLabelledLine(s, "", "goto", "$$ADLOP");
  if (conversionOffAfter(s)) WriteLabelledLine(s, "", "bcf", "ADCON0,0");
  WriteLabelledLine(s, "", "retlw", "0");
}

// ADINP channel, variable
void GenAdinp(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return;
  if (s.TokenCount < 2) return void(s.ErrorCode = msg::WrongOperandCount);
  if (s.Device.AnalogText.empty() || !TargetOf(s).has(Feature::AdInput))
    return void(s.ErrorCode = msg::NoAdConverter);
  if (!s.Config.AdConfigured) return void(s.ErrorCode = msg::AdNotConfigured);
  PinOperand channel = ClassifyPinOperand(s.Tokens[1]);
  if (channel.kind == PinOperand::Word || channel.kind == PinOperand::Double ||
      (channel.kind == PinOperand::Number && channel.value > 15))
    return void(s.ErrorCode = msg::ConstantOutOfRange);
  if (channel.kind != PinOperand::Number && channel.kind != PinOperand::Byte &&
      channel.kind != PinOperand::Register)
    return void(s.ErrorCode = msg::SyntaxError);
  const std::string& target = s.Tokens[2];
  OperandKind kind = KindOf(target);
  bool variable = kind == OperandKind::Byte || kind == OperandKind::Word || kind == OperandKind::Indirect;
  if (!variable || ClassifyPinOperand(target).kind == PinOperand::Port)
    return void(s.ErrorCode = msg::VariableRequired);
  LoadW(s, channel.text);
  EmitInstruction(s, "movwf", "ERG");
  EmitInstruction(s, "movlw", std::to_string(s.Config.AdValue & 255));
  CallRoutine(s, Routine::AdInput);
  bool tenBit = s.Device.AdBits > 8;
  EmitInstruction(s, "movf", tenBit ? "ADRESH" : "ADRES", "W");
  if (kind != OperandKind::Word) {
    EmitOperand(s, "movwf", target);
    return;
  }
  EmitOperand(s, "movwf", ByteOf(target, 1));
  if (!tenBit) {
    EmitOperand(s, "clrf", target);
    return;
  }
  constexpr int kAdresl = 0x9E;
  SelectBank(s, kAdresl);
  EmitInstruction(s, "movf", "ADRESL", "W");
  DeselectBank(s, kAdresl);
  EmitOperand(s, "movwf", target);
}

// ADDELAY n: acquisition passes of 3 cycles before each conversion (0: none while the converter
// stays on). The routine is written with the value the last ADDELAY of pass 1 gave.
void GenAdDelay(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return;
  if (s.TokenCount != 1 || ClassifyPinOperand(s.Tokens[1]).kind != PinOperand::Number)
    return void(s.ErrorCode = msg::SyntaxError);
  long n = ClassifyPinOperand(s.Tokens[1]).value;
  if (n > 255) return void(s.ErrorCode = msg::ValueOutOfRange);
  if (s.Pass == 1) s.Runtime.AdDelay = static_cast<int>(n);
}

}  // namespace ky::compiler
