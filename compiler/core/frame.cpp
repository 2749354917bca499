#include "compiler/core/frame.h"
#include "compiler/core/messages.h"
#include "compiler/core/operand.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <utility>
#include <vector>

#include "common/textfile.h"
#include "compiler/core/convert.h"
#include "compiler/core/emit.h"
#include "compiler/core/symbols.h"
#include "compiler/core/target.h"
#include "compiler/runtime/library.h"

namespace ky::compiler {

namespace {

std::string I(const std::string& mnemonic, const std::string& operands = {}) {
  return InstructionLine(mnemonic, operands);
}

// A label in the ten-character label field followed by its instruction.
std::string L(const std::string& label, const std::string& mnemonic, const std::string& operands = {}) {
  std::string line = I(mnemonic, operands);
  return label + line.substr(std::min(label.size(), size_t{10}));
}

void line(CompilerState& s, const std::string& text) { WriteSrcLine(s, text); }

std::array<FrameHookWriter, static_cast<size_t>(FrameHook::Count)>& frameHooks();

void runFrameHook(CompilerState& s, FrameHook hook) {
  if (FrameHookWriter w = frameHooks()[static_cast<size_t>(hook)]) w(s);
}

std::string padded(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// "CONF3 " (n = 0..13) at the start of a symbol-file line: the equate takes the byte the
// program's configuration gave it.
int configByteIndex(const std::string& l) {
  if (!l.starts_with("CONF")) return -1;
  size_t blank = l.find(' ');
  if (blank == std::string::npos || blank < 5 || blank > 6) return -1;
  int n = 0;
  for (size_t i = 4; i < blank; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(l[i]))) return -1;
    n = n * 10 + (l[i] - '0');
  }
  return n <= 13 ? n : -1;
}

void writeDeviceEquates(CompilerState& s) {
  line(s, ";variables, symbols and constants used by the compiler");
  auto lines = s.Storage->readLines(DeviceSymbolFile(s));
  if (!lines) {
    s.ErrorCode = msg::SymbolFileMissing;
    return;
  }
  auto section = DeviceSection(*lines, s.Device.DeviceName);
  if (!section || (s.OldVar && section->empty())) {
    s.ErrorCode = msg::DeviceNotSupported;
    return;
  }
  for (const std::string& l : *section) {
    int n = configByteIndex(l);
    if (n >= 0) {
      line(s, padded("CONF" + std::to_string(n), 10) + "EQU       0" + HexByteText(s.Config.ConfigBytes[n]) +
                  "H");
      continue;
    }
    if (l.starts_with("ARITH32 ")) s.Arith32Defined = true;
    line(s, l);
  }
}

// $OLDVAR: the user's names were defined in pass 1, before the device symbols of pass 2.
void writeUserEquates(CompilerState& s) {
  line(s, "; user defined symbols");
  size_t first = s.FirstUserSymbol > 0 ? static_cast<size_t>(s.FirstUserSymbol - 1) : 0;
  size_t last = s.Symbols.size();
  if (s.OldVar && s.SymbolsBeforeDevice >= 0) {
    first = 0;
    last = static_cast<size_t>(s.SymbolsBeforeDevice);
  }
  for (size_t k = first; k < last; ++k)
    line(s, padded(s.Symbols[k].name, 10) + " EQU       " + EquateValue(s, s.Symbols[k].replacement));
}

bool namePrefixedBy(const CompilerState& s, std::initializer_list<const char*> prefixes) {
  for (const char* p : prefixes)
    if (s.Device.DeviceName.starts_with(p)) return true;
  return false;
}

// A 12-bit core starts at its last word, whose movlw hands the calibration over in W; a 14-bit
// core keeps it there as a retlw to be called. The core decides, not the name: the 16C505 is a
// 12-bit part, where "bsf status,5" would select page 1.
bool calibrationArrivesInW(const CompilerState& s) {
  return s.Device.HasOscCal && TargetOf(s).resetsToLastWord();
}

void writeColdStart(CompilerState& s) {
  if (calibrationArrivesInW(s)) {
    line(s, L("$_COLD", "movwf", "osccal_"));
    if (!namePrefixedBy(s, {"10F20"})) {
      line(s, I("goto", "$_COLD1"));
      line(s, I("nop"));
      line(s, I("nop"));
    }
  } else if (s.Device.HasOscCal && namePrefixedBy(s, {"12C6", "12F6", "12E6", "16C", "16F"})) {
    line(s, s.Config.InternalRcOsc ? L("$_COLD", "call", std::to_string(s.Device.RomSize - 1))
                                   : L("$_COLD", "movlw", "80h"));
    line(s, I("bsf", "status,5"));
    line(s, I("movwf", "osccal_"));
    line(s, I("goto", "$_COLDX"));
  } else if (!s.Device.HasOscCal && namePrefixedBy(s, {"16", "12"})) {
    line(s, L("$_COLD", "btfss", "status,3"));
    line(s, I("goto", "$_WAKE"));
    line(s, I("goto", "$_COLDX"));
    line(s, I("nop"));
  } else if (TargetOf(s).callWords() == 2) {
    // Reset vector at 0, interrupt vector at 8: a two-word goto and two nops fill the gap.
    line(s, L("$_COLD", "goto", "$_COLDX"));
    line(s, I("nop"));
    line(s, I("nop"));
  }
}

// The cold start that tests the power-down bit at reset, the only one that jumps to $_WAKE.
bool wakeTestedAtReset(const CompilerState& s) {
  return !s.Device.HasOscCal && namePrefixedBy(s, {"16", "12"});
}

// 12-bit parts that restart on waking find the power-down bit clear after $_COLD2 and fall into $_WAKE.
bool wakeByFallThrough(const CompilerState& s) {
  return namePrefixedBy(s, {"12C5", "12F5", "12E5", "10F20"}) || calibrationArrivesInW(s);
}

void writeWakeUp(CompilerState& s, bool wake) {
  if (wakeByFallThrough(s)) {
    line(s, L("$_COLD1", "btfsc", "status,3"));
    line(s, I("goto", "$_START"));
    line(s, L("$_COLD2", "bcf", "status,5"));
    line(s, I("btfsc", "status,3"));
  }
  line(s, "$_COLDX");
  runFrameHook(s, FrameHook::ColdStart);
  line(s, L("$_COLDY", "goto", "$_START"));
  if (!wake) return;
  line(s, "$_WAKE");
  line(s, I("jb", "status,4,$_START"));
  line(s, L("$_WAKEUP", "movf", "ERG+1,w"));
  line(s, I("movwf", TargetOf(s).pageRegister()));
  line(s, I("movf", "ERG,w"));
  line(s, I("movwf", "pc"));
}

// A program that never sleeps has nothing to tell apart at reset, and one whose interrupts can
// never be enabled needs no interrupt entry: only what the program can reach is written.
void writeHead(CompilerState& s) {
  bool trimmed = FrameTrimmed(s);
  bool vector = InterruptVectorNeeded(s);
  bool wake = !trimmed || (s.SleepUsed && (wakeTestedAtReset(s) || wakeByFallThrough(s)));
  if (!trimmed || wake || s.Device.HasOscCal) {
    s.ProgramWords = 17;  // a loader at the cold start adds its words to these
    writeColdStart(s);
    if (vector) runFrameHook(s, FrameHook::InterruptEntry);
    writeWakeUp(s, wake);
    return;
  }
  if (!vector) {
    s.ProgramWords = 1;
    line(s, L("$_COLDY", "goto", "$_START"));  // taken out again when nothing stands between
    return;
  }
  // the interrupt vector is at 4 (18-series: 8, after the two-word goto)
  s.ProgramWords = 15;
  line(s, L("$_COLD", "goto", "$_START"));
  for (int k = IsEighteenSeries(s) ? 2 : 1; k < 4; ++k) line(s, I("nop"));
  runFrameHook(s, FrameHook::InterruptEntry);
}

// "$_COLDY  goto $_START" with only labels and comments after it falls through to $_START anyway.
void dropJumpToNextLine(CompilerState& s) {
  std::vector<std::string>& lines = s.Out.lines();
  for (size_t k = lines.size(); k-- > 0;) {
    const std::string& l = lines[k];
    if (l == L("$_COLDY", "goto", "$_START")) {
      lines.erase(lines.begin() + static_cast<long>(k));
      --s.ProgramWords;
      return;
    }
    bool labelOnly = !l.empty() && l[0] != ' ' && l.find(' ') == std::string::npos;
    if (!l.empty() && l[0] != ';' && !labelOnly) return;
  }
}

void writeDeferredLines(CompilerState& s) {
  for (const DeferredLine& d : s.DeferredLines) {
    if (d.mnemonic.empty()) {
      line(s, d.line);
      s.CurrentBank18 = -1;  // jumped to from elsewhere: a lookup may arrive with any bank selected
    } else {
      // a deferred jz or jnz is a skip and a goto: count the words as written
      const size_t from = s.Out.lines().size();
      const int counted = s.ProgramWords;
      EmitInstruction(s, d.mnemonic, d.operand, d.extra, d.secondOperand, d.secondMnemonic);
      if (int words = WordsOfLinesFrom(s, from); words > s.ProgramWords - counted)
        s.ProgramWords = static_cast<uint16_t>(counted + words);
    }
  }
}

bool hasAnalogSelect(const CompilerState& s) { return s.Device.AnselReg >= 0; }

void writeOptionRegister(CompilerState& s) {
  // every reset sets the option register to FFh: writing that again changes nothing (the 14-bit
  // calibration leaves bank 1 selected, and the write's bank switch is what gives bank 0 back)
  bool bankOneLeft = s.Device.HasOscCal && !IsTwelveBitCore(s);
  if (FrameTrimmed(s) && !IsEighteenSeries(s) && s.Config.OptionValue == 255 && !s.Config.AdConfigured &&
      !hasAnalogSelect(s) && !bankOneLeft)
    return;
  std::string option = std::to_string(s.Config.OptionValue);
  if (!TargetOf(s).hasOptionRegister()) {
    for (const char* bit : {"rcon,7", "intcon2,7", "intcon2,6"}) line(s, I("bcf", bit));
    line(s, I("movlw", option));
    line(s, I("andlw", "0c0h"));
    line(s, I("iorwf", "intcon2"));
    return;
  }
  line(s, I("movlw", option));
  if (TargetOf(s).optionByInstruction()) {
    line(s, I("option"));
    return;
  }
  line(s, I("bsf", "status,5"));
  line(s, I("movwf", std::to_string(TargetOf(s).optionRegisterAddress() & 0x7F)));
  // bank 1 stays for the A/D set-up
  if (!s.Config.AdConfigured && !hasAnalogSelect(s)) line(s, I("bcf", "status,5"));
}

// 14-bit: the bank bits from bank `from` to bank `to`.
void switchBank(CompilerState& s, int from, int to) {
  if ((from ^ to) & 1) line(s, I(to & 1 ? "bsf" : "bcf", "status,5"));
  if ((from ^ to) & 2) line(s, I(to & 2 ? "bsf" : "bcf", "status,6"));
}

// The analog-select registers with the values the program gave; a pin the program did not
// make analog is digital, so that pin statements read it (these parts start with every A/D pin
// analog).
std::vector<std::pair<std::string, int>> analogSelectValues(const CompilerState& s) {
  std::vector<std::pair<std::string, int>> out;
  auto given = [](int v) { return v >= 0 ? v : 0; };
  out.emplace_back("ANSEL", given(s.Config.AdConfigured ? s.Config.AnselValue : -1));
  if (s.Device.AnselhReg >= 0)
    out.emplace_back("ANSELH", given(s.Config.AdConfigured ? s.Config.AnselhValue : -1));
  for (int port = 0; port < 3; ++port)
    if (s.Device.PortAnselRegs[port] >= 0)
      out.emplace_back(std::string("ANSEL") + static_cast<char>('C' + port), 0);
  return out;
}

int analogSelectAddress(const CompilerState& s, const std::string& name) {
  if (name == "ANSEL") return s.Device.AnselReg;
  if (name == "ANSELH") return s.Device.AnselhReg;
  return s.Device.PortAnselRegs[name.back() - 'C'];
}

void writeValue(CompilerState& s, const std::string& reg, int value, const std::string& flag) {
  if (value == 0) {
    line(s, I("clrf", reg + flag));
    return;
  }
  line(s, I("movlw", std::to_string(value)));
  line(s, I("movwf", reg + flag));
}

void writeAnalogSelects(CompilerState& s) {
  auto values = analogSelectValues(s);
  if (!TargetOf(s).selectsBanksByBits()) {
    // below F80h these registers are outside the access bank: BSR selects bank 15 for them and
    // the instruction takes the offset in the bank
    line(s, I("movlb", "15"));
    for (const auto& [reg, value] : values) writeValue(s, reg, value, "&0FFh,1");
    line(s, I("movlb", "0"));
    return;
  }
  int bank = 1;  // left selected by the option register
  for (const auto& [reg, value] : values) {
    int regBank = analogSelectAddress(s, reg) >> 7;
    switchBank(s, bank, regBank);
    bank = regBank;
    writeValue(s, reg, value, "");
  }
  switchBank(s, bank, 0);
}

void writeAdSetup(CompilerState& s) {
  if (hasAnalogSelect(s)) {
    writeAnalogSelects(s);
  } else if (s.Config.AdConfigured) {
    line(s, I("movlw", std::to_string(s.Config.AdValue)));
    line(s, I("movwf", "ADCON1"));
    if (TargetOf(s).selectsBanksByBits()) line(s, I("bcf", "status,5"));
  }
  if (s.Config.AdConfigured && !s.Config.AdNotStarted) line(s, I("bsf", "ADCON0,0"));
}

void writeComparatorAndReference(CompilerState& s) {
  if (s.Config.CmconUsed) {
    const std::string name = namePrefixedBy(s, {"10F20"}) ? "CMCON0" : "CMCON";
    // CMCON sits in bank 1 on the 16F87xA, 16F88 and 16F91x: bank 0 there is another register
    int bank = 0;
    if (int k = LookupSymbol(s, name); k >= 0 && !IsEighteenSeries(s))
      if (auto op = ParseResolved(s.Symbols[static_cast<size_t>(k)].replacement)) bank = op->bank & 3;
    switchBank(s, 0, bank);
    line(s, I("movlw", std::to_string(s.Config.CmconValue)));
    line(s, I("movwf", name));
    switchBank(s, bank, 0);
  }
  if (s.Config.VrconUsed) {
    line(s, I("bsf", "status,5"));
    line(s, I("movlw", std::to_string(s.Config.VrconValue)));
    line(s, I("movwf", "VRCON"));
    line(s, I("bcf", "status,5"));
  }
}

// $INITVAR: every byte of the user's variables starts at 0.
void writeVariableClearing(CompilerState& s) {
  size_t first = s.FirstUserSymbol > 0 ? static_cast<size_t>(s.FirstUserSymbol - 1) : 0;
  for (size_t k = first; k < s.Symbols.size(); ++k) {
    const std::string& r = s.Symbols[k].replacement;
    std::optional<ResolvedOperand> op = ParseResolved(r);
    if (!op) continue;
    if (!op->bit().empty()) {
      EmitInstruction(s, "bcf", r.substr(0, r.find(',')), op->bit().substr(1));
      continue;
    }
    int bytes = op->kind == 'W' ? 2 : op->kind == 'D' ? 4 : op->kind == 'B' ? 1 : 0;
    for (int i = 0; i < bytes; ++i) EmitInstruction(s, "clrf", i == 0 ? r : r + "+" + std::to_string(i));
  }
  line(s, "");
}

std::array<FrameHookWriter, static_cast<size_t>(FrameHook::Count)>& frameHooks() {
  static std::array<FrameHookWriter, static_cast<size_t>(FrameHook::Count)> hooks{};
  return hooks;
}

void writeStartup(CompilerState& s) {
  WriteRuntimeLibrary(s);
  if (FrameTrimmed(s)) dropJumpToNextLine(s);
  const size_t start = s.Out.lines().size();
  const int counted = s.ProgramWords;
  line(s, L("$_START", "clrwdt"));
  line(s, I("clrf", "err_"));
  if (s.OscconWanted) {
    bool banked = TargetOf(s).selectsBanksByBits() && !TargetOf(s).fsrSelectsBank();
    if (banked) line(s, I("bsf", "status,5"));
    line(s, I("movlw", std::to_string(s.OscconValue)));
    line(s, I("movwf", "osccon"));
    if (banked) line(s, I("bcf", "status,5"));
  }
  if (TargetOf(s).directionShadowed()) {
    line(s, I("movlw", "255"));
    static const char* const kPorts[] = {"RA", "RB", "RC", "RD", "RE"};
    for (int p = 0; p < kPortCount; ++p)
      if (!s.Device.Ports[p].empty()) line(s, I("movwf", std::string(kPorts[p]) + "TRIS_"));
  }
  writeOptionRegister(s);
  writeAdSetup(s);
  writeComparatorAndReference(s);
  runFrameHook(s, FrameHook::EepromPins);
  if (s.DataItemCount > 0) {
    line(s, I("clrf", "datptr_"));
    line(s, I("clrf", "datptr_+1"));  // RAM is undefined at power-on: a stray high byte misreads
  }
  runFrameHook(s, FrameHook::UartSetup);
  line(s, ";*****  main program  *****");
  if (s.InitVariables) writeVariableClearing(s);
  if (s.DebugMode) runFrameHook(s, FrameHook::DebugStart);
  // the start-up code's own lines count too; what its hooks emitted has been counted already
  if (int words = WordsOfLinesFrom(s, start); words > s.ProgramWords - counted)
    s.ProgramWords = static_cast<uint16_t>(counted + words);
  s.StartupWritten = true;
}

}  // namespace

namespace {

bool isVariableLetter(char c) { return (c >= 'A' && c <= 'P') || (c >= 'S' && c <= 'Z'); }

// $OLDVAR values as the assembler reads them: "A" -> "A_", "%101" -> "101B", "$FF" -> "0FFH".
std::string oldVarEquateValue(std::string value) {
  if (value.size() <= 2 && !value.empty() && value.find('_') == std::string::npos &&
      std::all_of(value.begin(), value.end(), isVariableLetter))
    return value + "_";
  if (value.size() > 1 && value[0] == '%') return value.substr(1) + "B";
  if (value.size() > 1 && value[0] == '$') {
    std::string hex = value.substr(1);
    return (std::isdigit(static_cast<unsigned char>(hex[0])) ? "" : "0") + hex + "H";
  }
  return value;
}

}  // namespace

bool FrameTrimmed(const CompilerState& s) {
  return !s.PlainCode && !s.OldVar && !s.DebugMode && !s.FullFrameHead;
}

bool InterruptVectorNeeded(const CompilerState& s) {
  if (IsTwelveBitCore(s)) return false;
  return !FrameTrimmed(s) || s.InterruptsUsed || s.InterruptControlSeen || s.Runtime.has(Routine::Clock) ||
         s.Runtime.has(Routine::Interrupt);
}

std::string EquateValue(CompilerState& s, const std::string& replacement) {
  std::string value = replacement, bit;
  if (size_t comma = value.find(','); comma != std::string::npos) {
    bit = value.substr(comma);
    value.resize(comma);
  }
  if (s.OldVar) value = oldVarEquateValue(value);
  bool digits = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
  if (digits && value.size() <= 10) {
    value = std::to_string(std::stoll(value) & 255);
  } else if (std::optional<ResolvedOperand> op = ParseResolved(value); op && !s.OldVar) {
    // a double word is listed like the others: refusing it would make every DWORD program fail
    value = std::to_string(op->offset() + op->bank * TargetOf(s).bankStride());
  }
  return value + bit;
}

void DeferLine(CompilerState& s, const DeferredLine& d) {
  if (static_cast<int>(s.DeferredLines.size()) >= kMaxDeferredLines) {
    // the lines are only queued in pass 1, where a plain 14 would be forgiven and lines lost
    s.ErrorCode = msg::WrongOperandCount + (s.Pass == 1 ? 1000 : 0);
    return;
  }
  s.DeferredLines.push_back(d);
}

// Worked example (16F84, no OSCCAL): device line, equates, "org     0", the cold start that
// tells a wake-up from a reset, the interrupt entry, $_COLDX/$_WAKE, the runtime block, $_START.
FrameHookWriter RegisterFrameHook(FrameHook hook, FrameHookWriter writer) {
  FrameHookWriter previous = frameHooks()[static_cast<size_t>(hook)];
  frameHooks()[static_cast<size_t>(hook)] = writer;
  return previous;
}

void EnsureFrame(CompilerState& s) {
  if (s.Pass != 2 || s.FrameWritten) return;
  s.FrameBusy = true;
  s.FrameWritten = true;
  line(s, "          " + s.DeviceLine);
  for (const std::string& c : s.Config.ConfigLines)
    if (!c.empty()) line(s, "          " + c);
  line(s, "");
  writeDeviceEquates(s);
  writeUserEquates(s);
  line(s, "");
  line(s, "          org     0");
  line(s, "");
  const size_t head = s.Out.lines().size();
  writeHead(s);
  // the head as written, where no org moves it, may differ from the count its writer gave
  if (int words = WordsOfLinesFrom(s, head); words >= 0) s.ProgramWords = static_cast<uint16_t>(words);
  if (!TargetOf(s).readsTablesWithTblrd()) {
    runFrameHook(s, FrameHook::DtmfTable);
    runFrameHook(s, FrameHook::KeyTable);
  }
  writeDeferredLines(s);
  if (!s.StartupWritten) writeStartup(s);
  s.FrameBusy = false;
}

void WriteProgramEnd(CompilerState& s) {
  line(s,
       "$\xB0"
       "END_X   goto      $\xB0"
       "END_X       ;program must stop here");
  runFrameHook(s, FrameHook::ProgramEnd);
  runFrameHook(s, FrameHook::AfterProgramEnd);
  if (s.Config.InternalRcOsc && s.Config.CalibrationWord) {
    char org[16];
    std::snprintf(org, sizeof org, "%04XH", (s.Device.RomSize - 1) & 0xFFFF);
    line(s, I("ORG", org));
    line(s, I(TargetOf(s).resetsToLastWord() ? "movlw" : "retlw", std::to_string(s.CalibrationValue)) +
                "          ;just for JW types");
  }
  line(s, "          END");
}

}  // namespace ky::compiler
