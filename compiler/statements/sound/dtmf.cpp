// DTMFOUT: two square waves from one loop. Each pass counts both half periods down; the pass
// length (15 cycles plus a few pad cycles) is chosen per crystal so that integer counts land
// nearest to the eight tones, which a receiver accepts only within about 1.5 %.
#include <cmath>

#include "compiler/core/emit.h"
#include "compiler/core/messages.h"
#include "compiler/core/target.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/expressions.h"
#include "compiler/statements/pulses/pin_access.h"
#include "compiler/statements/sound/sound.h"

namespace ky::compiler {

const std::array<int, 8> kDtmfHertz = {697, 770, 852, 941, 1209, 1336, 1477, 1633};

namespace {

constexpr int kBasePassCycles = 15;
constexpr int kPadSlots = 4;  // words for the pad: nop (1 cycle) or a jump (2)
constexpr int kMaxPad = 2 * kPadSlots;
constexpr int kPrescaleExtraCycles = 4;
constexpr double kTimeUnitMs = 0.5;
// Digit value -> row entry (high nibble) and column entry (low nibble): 1..9 the digit keys,
// 10 the 0 key, 11 *, 12 #, 13..15 A..C, 0 D.
constexpr const char* kDigitCodes[16] = {"37h", "04h", "05h", "06h", "14h", "15h", "16h", "24h",
                                         "25h", "26h", "35h", "34h", "36h", "07h", "17h", "27h"};

double instructionHz(double xtalMHz) { return xtalMHz * 1e6 / 4; }

}  // namespace

DtmfTiming ComputeDtmfTiming(double xtalMHz) {
  double fcy = instructionHz(xtalMHz);
  DtmfTiming best;
  // the prescale near half a millisecond of passes also moves the mean pass a little: try a few
  for (int pad = 0; pad <= kMaxPad; ++pad) {
    int pass = kBasePassCycles + pad;
    long nominal = std::lround(fcy * kTimeUnitMs / 1000 / pass);
    for (long k = std::max(1L, nominal - 8); k <= std::min(255L, nominal + 8); ++k) {
      DtmfTiming t;
      t.pad = pad;
      t.prescale = static_cast<int>(k);
      t.passCycles = pass + static_cast<double>(kPrescaleExtraCycles) / t.prescale;
      t.valid = true;
      for (size_t i = 0; i < kDtmfHertz.size(); ++i) {
        long n = std::lround(fcy / (2.0 * kDtmfHertz[i] * t.passCycles));
        if (n < 2 || n > 255) t.valid = false;
        t.counts[i] = static_cast<int>(n);
        double error =
            std::fabs(fcy / (2.0 * static_cast<double>(n) * t.passCycles) / kDtmfHertz[i] - 1) * 100;
        t.worstErrorPercent = std::max(t.worstErrorPercent, error);
      }
      if (t.valid && (!best.valid || t.worstErrorPercent < best.worstErrorPercent - 1e-9)) best = t;
    }
  }
  return best;
}

WaitSplit MillisecondWait(double xtalMHz) {
  // a $$WAIT pass is 6a + 12 cycles
  WaitSplit w;
  double cycles = instructionHz(xtalMHz) / 1000;
  long inner = std::lround((cycles - 12) / 6);
  while (inner > 255) {
    ++w.doublings;
    cycles /= 2;
    inner = std::lround((cycles - 12) / 6);
  }
  w.inner = static_cast<int>(inner < 1 ? 1 : inner);
  return w;
}

// Digit -> entry pair, entry -> half-period count: retlw tables in the frame, or (18-series)
// byte tables read with TBLRD, written with the routine.
void WriteDtmfTables(CompilerState& s) {
  DtmfTiming t = ComputeDtmfTiming(s.Runtime.XtalMHz);
  if (TargetOf(s).readsTablesWithTblrd()) {
    std::string codes, counts;
    for (const char* code : kDigitCodes) codes += (codes.empty() ? "" : ",") + std::string(code);
    for (int count : t.counts) counts += (counts.empty() ? "" : ",") + std::to_string(count);
    WriteTblrdTable(s, "$$DTMFTA", "15", "$$DTMFDA", codes);
    WriteTblrdTable(s, "$$DTMFTB", "7", "$$DTMFDB", counts);
    return;
  }
  WriteLabelledLine(s, "$$DTMFTA", "andlw", "15");
  WriteLabelledLine(s, "", "addwf", "pc");
  for (const char* code : kDigitCodes) WriteLabelledLine(s, "", "retlw", code);
  WriteLabelledLine(s, "$$DTMFTB", "andlw", "7");
  WriteLabelledLine(s, "", "addwf", "pc");
  for (int count : t.counts) WriteLabelledLine(s, "", "retlw", std::to_string(count));
}

// Row pin: mask ARG2, count ARG4+1; column pin: mask ARG2+1, count ARG4; tone time in ARG3 pair
// (units of `prescale` passes); pause (ms passes of $$WAIT) in ERG. Both pins are toggled in
// place, so each edge comes a fixed number of cycles into its pass; the pins end low and the
// routine runs on into $$WAIT, which follows it in the runtime block.
void WriteDtmf(CompilerState& s) {
  DtmfTiming t = ComputeDtmfTiming(s.Runtime.XtalMHz);
  // no table place in an 18-series frame: the tables stand in front of the routine
  if (TargetOf(s).readsTablesWithTblrd()) WriteDtmfTables(s);
  const char* jump = TargetOf(s).loopJumpMnemonic();
  auto clearBoth = [&s](const std::string& label) {
    WriteLabelledLine(s, label, "movf", "ARG2,w");
    WriteLabelledLine(s, "", "iorwf", "ARG2+1,w");
    WriteLabelledLine(s, "", "xorlw", "255");
    WriteLabelledLine(s, "", "andwf", "indirect");
  };
  // the passes without an edge, as long as those with one
  WriteLabelledLine(s, "$$DTR0", "nop");
  WriteLabelledLine(s, "", jump, "$$DTC");
  WriteLabelledLine(s, "$$DTC0", "nop");
  WriteLabelledLine(s, "", jump, "$$DTT");
  clearBoth(TargetOf(s).stubEntry("$$DTMF"));
  WriteLabelledLine(s, "", "movf", "ARG4+1,w");
  WriteLabelledLine(s, "", "movwf", "ARG1");
  WriteLabelledLine(s, "", "movf", "ARG4,w");
  WriteLabelledLine(s, "", "movwf", "ARG1+1");
  WriteLabelledLine(s, "", "movlw", std::to_string(t.prescale));
  WriteLabelledLine(s, "", "movwf", "ARG5");
  int jumps = t.pad / 2, nops = t.pad % 2;
  std::string label = "$$DTMFL";
  for (int i = 0; i < jumps + nops; ++i) {
    std::string next = "$$DTP" + std::to_string(i + 1);
    if (i < jumps) WriteLabelledLine(s, label, jump, next);
    else WriteLabelledLine(s, label, "nop");
    label = next;
  }
  WriteLabelledLine(s, label, "decfsz", "ARG1");
  WriteLabelledLine(s, "", jump, "$$DTR0");
  WriteLabelledLine(s, "", "movf", "ARG2,w");
  WriteLabelledLine(s, "", "xorwf", "indirect");
  WriteLabelledLine(s, "", "movf", "ARG4+1,w");
  WriteLabelledLine(s, "", "movwf", "ARG1");
  WriteLabelledLine(s, "$$DTC", "decfsz", "ARG1+1");
  WriteLabelledLine(s, "", jump, "$$DTC0");
  WriteLabelledLine(s, "", "movf", "ARG2+1,w");
  WriteLabelledLine(s, "", "xorwf", "indirect");
  WriteLabelledLine(s, "", "movf", "ARG4,w");
  WriteLabelledLine(s, "", "movwf", "ARG1+1");
  WriteLabelledLine(s, "$$DTT", "decfsz", "ARG5");
  WriteLabelledLine(s, "", jump, "$$DTMFL");
  WriteLabelledLine(s, "", "movlw", std::to_string(t.prescale));
  WriteLabelledLine(s, "", "movwf", "ARG5");
  WriteLabelledLine(s, "", "decfsz", "ARG3");
  WriteLabelledLine(s, "", jump, "$$DTMFL");
  WriteLabelledLine(s, "", "decfsz", "ARG3+1");
  WriteLabelledLine(s, "", jump, "$$DTMFL");
  clearBoth("");
  // the pad words the loop does not use stay out of it
  for (int i = jumps + nops; i < kPadSlots; ++i) WriteLabelledLine(s, "", "nop");
  WriteLabelledLine(s, "", "movlw", std::to_string(MillisecondWait(s.Runtime.XtalMHz).inner));
  WriteLabelledLine(s, "", "movwf", "ARG1");
}

namespace {

bool readColumnBit(CompilerState& s, const MaskedPin& row, MaskedPin& column) {
  column = row;
  column.bit = ClassifyPinOperand(s.Tokens[3]);
  if (column.bit.kind == PinOperand::Word || column.bit.kind == PinOperand::Double)
    return (s.ErrorCode = msg::ConstantOutOfRange), false;
  bool ok = (column.bit.kind == PinOperand::Number && column.bit.value <= 7) ||
            column.bit.kind == PinOperand::Byte || column.bit.kind == PinOperand::Register;
  if (!ok) return (s.ErrorCode = msg::InvalidPort), false;
  return true;
}

bool constantOperand(CompilerState& s, int k, long& value) {
  PinOperand op = ClassifyPinOperand(s.Tokens[k]);
  if (op.kind != PinOperand::Number) return (s.ErrorCode = msg::NameOrNumberExpected), false;
  value = op.value;
  return true;
}

void loadPair(CompilerState& s, const std::string& reg, long low, long high) {
  EmitInstruction(s, "movlw", std::to_string(low));
  EmitInstruction(s, "movwf", reg);
  if (high == 0) {
    EmitInstruction(s, "clrf", reg + "+1");
    return;
  }
  EmitInstruction(s, "movlw", std::to_string(high));
  EmitInstruction(s, "movwf", reg + "+1");
}

}  // namespace

// DTMFOUT port, row bit, column bit, tone ms, pause ms, digit [, digit ...]
void GenDtmfout(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return;
  int count = OwnTokenCount(s);
  if (count < 6) return void(s.ErrorCode = msg::WrongOperandCount);
  MaskedPin row, column;
  if (!ReadMaskedPin(s, 1, row) || !readColumnBit(s, row, column)) return;
  long toneMs = 0, pauseMs = 0;
  if (!constantOperand(s, 4, toneMs) || !constantOperand(s, 5, pauseMs)) return;
  double xtal = s.Runtime.XtalMHz;
  DtmfTiming t = ComputeDtmfTiming(xtal);
  if (xtal < 1 || !t.valid) return void(s.ErrorCode = msg::TimingOutOfRange);
  double unitCycles = (kBasePassCycles + t.pad) * t.prescale + kPrescaleExtraCycles;
  long units = std::lround(static_cast<double>(toneMs) * instructionHz(xtal) / 1000 / unitCycles);
  if (units < 1) return void(s.ErrorCode = msg::TimingOutOfRange);
  if (units > 65280) units = 65280;
  WaitSplit wait = MillisecondWait(xtal);
  long pause = pauseMs << wait.doublings;
  if (pauseMs < 1 || pause > 0xFFFF) return void(s.ErrorCode = msg::TimingOutOfRange);
  for (int k = 6; k <= count; ++k) {
    PinOperand digit = ClassifyPinOperand(s.Tokens[k]);
    if ((digit.kind == PinOperand::Number && digit.value > 15) || digit.kind == PinOperand::Word ||
        digit.kind == PinOperand::Double)
      return void(s.ErrorCode = msg::ConstantOutOfRange);
    if (digit.kind != PinOperand::Number && digit.kind != PinOperand::Byte &&
        digit.kind != PinOperand::Register)
      return void(s.ErrorCode = msg::NameOrNumberExpected);
  }
  LoadPinMask(s, row);
  EmitInstruction(s, "movwf", "ARG2");
  LoadPinMask(s, column);
  EmitInstruction(s, "movwf", "ARG2+1");
  long low = units & 255, high = units / 256 + (low ? 1 : 0);
  RequestRoutine(s, Routine::Dtmf);
  for (int k = 6; k <= count; ++k) {
    loadPair(s, "ARG3", low, high);
    loadPair(s, "ERG", pause & 255, pause >> 8);
    LoadW(s, s.Tokens[k]);
    EmitInstruction(s, "call", "$$DTMFTA");
    EmitInstruction(s, "movwf", "ARG5");
    EmitInstruction(s, "call", "$$DTMFTB");
    EmitInstruction(s, "movwf", "ARG4");
    EmitInstruction(s, "swapf", "ARG5", "W");
    EmitInstruction(s, "call", "$$DTMFTB");
    EmitInstruction(s, "movwf", "ARG4+1");
    LoadPinAddress(s, row);
    CallRoutine(s, Routine::Dtmf);
  }
}

}  // namespace ky::compiler
