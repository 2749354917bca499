// INTERRUPT, INTPROC and INTEND: one interrupt routine per program. The frame's entry saves the
// context and goes through $$CLK (the clock's timer code when CLOCK is used) to $$INTER, which
// saves the runtime registers when the program gave a save area and jumps to the user's label.
#include "compiler/statements/interrupts/interrupts.h"

#include <cctype>

#include "compiler/core/convert.h"
#include "compiler/core/diagnostics.h"
#include "compiler/core/emit.h"
#include "compiler/core/family.h"
#include "compiler/core/messages.h"
#include "compiler/core/operand.h"
#include "compiler/core/symbols.h"
#include "compiler/core/target.h"
#include "compiler/core/tokens.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/define.h"

namespace ky::compiler {

namespace {

struct InterruptState {
  std::string label;      // the user's routine, from INTERRUPT
  bool gied = false;      // GIED: the guard around main-program statements was asked for by name
  int interruptPass = 0;  // the pass that met INTERRUPT (a second one in that pass: two routines)
  int intprocPass = 0;    // the pass that met INTPROC
  std::string errorKeep;  // bank-0 address where the entry keeps ERR_ when there is no save area
};

InterruptState& Interrupts(CompilerState& s) { return FamilyState<InterruptState>(s); }

void line(CompilerState& s, const std::string& text) { WriteSrcLine(s, text); }
std::string I(const std::string& mnemonic, const std::string& operands = {}) {
  return InstructionLine(mnemonic, operands);
}

// Save area layout: ARG0 .. ARG4+1 at 0-9, ARG5 10, ERR_ 11, PCLATH 12, FSR 13.
constexpr const char* kSavedRegisters[] = {"ARG0", "ARG0+1", "ARG1", "ARG1+1", "ARG2", "ARG2+1",
                                           "ARG3", "ARG3+1", "ARG4", "ARG4+1", "ARG5", "ERR_"};
constexpr int kSavedPclath = 12;
constexpr int kSavedFsr = 13;
constexpr int kSaveAreaBytes = 14;

std::string areaByte(const std::string& base, int k) { return base + "+" + std::to_string(k); }

// The save area is used only by an interrupt routine; the clock alone keeps PUPOPF and PUPOPP.
bool usesSaveArea(const CompilerState& s) {
  return TargetOf(s).savesContextInArea() && s.Runtime.has(Routine::Interrupt) && !SaveAreaAddress(s).empty();
}

// With a save area ERR_ is kept there; the clock alone leaves ERR_ alone.
bool keepsErrorFlags(CompilerState& s) {
  return TargetOf(s).hasInterrupts() && s.Runtime.has(Routine::Interrupt) && !usesSaveArea(s) &&
         !Interrupts(s).errorKeep.empty();
}

// The byte is taken only by a program with an interrupt routine (a program without one keeps all
// its RAM), once, in bank 0: the entry writes it before any bank is selected. 18-series parts
// reach it with movff whatever BSR holds.
void placeErrorKeep(CompilerState& s) {
  InterruptState& st = Interrupts(s);
  if (!st.errorKeep.empty() || !TargetOf(s).hasInterrupts() || !SaveAreaAddress(s).empty()) return;
  std::string placed = PlaceHiddenVariable(s, false);
  if (placed.empty()) return;
  if (!placed.starts_with("B0~")) return void(s.ErrorCode = msg::NoFreeRam);
  st.errorKeep = placed.substr(3);
}

// The entry is in bank 0 (14-bit: after clrf status); 18-series parts copy with movff.
void keepErrorFlags(CompilerState& s, const std::string& from, const std::string& to) {
  if (!TargetOf(s).selectsBanksByBits()) {
    WriteSrcLine(s, InstructionLine("movff", from + "," + to));
  } else {
    WriteSrcLine(s, InstructionLine("movf", from + ",w"));
    WriteSrcLine(s, InstructionLine("movwf", to));
  }
  AddProgramWords(s, 2);
}

// The interrupt entry saves W, STATUS, FSR and PCLATH; with a save area the routine saves the
// runtime registers and FSR there instead.
void writeInterruptEntry(CompilerState& s) {
  const Target& target = TargetOf(s);
  if (!target.hasInterrupts()) return;
  bool saveArea = usesSaveArea(s);
  line(s, "$_INTUP");
  if (target.savesContextInHardware()) {
    line(s, I("movlb", "0"));
    line(s, I("movlp", "0"));
    if (keepsErrorFlags(s)) keepErrorFlags(s, "ERR_", Interrupts(s).errorKeep);
    line(s, I("goto", s.Runtime.has(Routine::Clock) ? "$$CLK_U" : "$$CLK"));
    return;
  }
  line(s, I("movwf", "PUPOPW"));
  line(s, I("swapf", "status,w"));
  if (target.selectsBanksByBits()) line(s, I("clrf", "status"));
  line(s, I("movwf", "PUPOPS"));
  if (!saveArea) {
    line(s, I("movf", "FSR,w"));
    line(s, I("movwf", "PUPOPF"));
    line(s, I("movf", "PCLATH,w"));
    line(s, I("movwf", "PUPOPP"));
    line(s, I("clrf", "PCLATH"));
  } else {
    line(s, I("movf", "PCLATH,w"));
    line(s, I("movwf", areaByte(SaveAreaAddress(s), kSavedPclath)));
    line(s, I("clrf", "PCLATH"));
    if (s.DebugMode) {
      line(s, I("nop"));
      line(s, I("nop"));
    }
  }
  for (const Target::SavedRegister& r : target.extraInterruptContext()) {
    line(s, I("movf", std::string(r.reg) + ",w"));
    line(s, I("movwf", r.slot));
  }
  // the routine's own overflow or time-out must not reach the statement it interrupted
  if (keepsErrorFlags(s)) keepErrorFlags(s, "ERR_", Interrupts(s).errorKeep);
  line(s, I("goto", s.Runtime.has(Routine::Clock) ? "$$CLK_U" : "$$CLK"));
}

// $$INTER: with a save area $$STACKU copies the runtime registers and FSR into it first.
void writeInterRoutine(CompilerState& s) {
  std::string area = usesSaveArea(s) ? SaveAreaAddress(s) : std::string();
  if (!area.empty()) {
    line(s, "$$INTER");
    for (int k = 0; k < static_cast<int>(std::size(kSavedRegisters)); ++k) {
      WriteLabelledLine(s, k == 0 ? "$$STACKU" : "", "movf", std::string(kSavedRegisters[k]) + ",w");
      WriteLabelledLine(s, "", "movwf", areaByte(area, k));
    }
    WriteLabelledLine(s, "", "movf", "FSR,w");
    WriteLabelledLine(s, "", "movwf", areaByte(area, kSavedFsr));
    WriteLabelledLine(s, "", "goto", Interrupts(s).label);
    return;
  }
  WriteLabelledLine(s, "$$INTER", "goto", Interrupts(s).label);
}

bool isNumberText(const std::string& t) {
  return !t.empty() && (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '$' || t[0] == '%');
}

// STACK = x: a byte variable in bank 0 (its 14 bytes are the area) or an address 32..127.
bool takeSaveArea(CompilerState& s, const std::string& text) {
  if (isNumberText(text)) {
    int64_t address = LiteralValue(s, text);
    if (s.ErrorCode) return false;
    if (address < 32 || address > 127) return (s.ErrorCode = msg::InterruptSaveArea), false;
    s.StackArea = std::to_string(address);
  } else {
    int k = LookupSymbol(s, text);
    if (k < 0) return (s.ErrorCode = s.Pass == 1 ? msg::NameNotDefined + 1000 : msg::NameNotDefined), false;
    std::optional<ResolvedOperand> op = ParseResolved(s.Symbols[k].replacement);
    if (!op || op->kind == 'X' || !op->bit().empty()) return (s.ErrorCode = msg::SyntaxError), false;
    if (op->kind == 'W') return (s.ErrorCode = msg::ConstantOutOfRange), false;
    if (op->kind == 'D') return (s.ErrorCode = msg::VariableRequired), false;
    // the entry writes PCLATH into the area right after clrf status: bank 0 only
    if (op->bank != 0 || op->offset() + kSaveAreaBytes > 128)
      return (s.ErrorCode = msg::InterruptSaveArea), false;
    s.StackArea = std::to_string(op->offset());
  }
  s.StackDefined = true;
  return true;
}

// "S_AREA", "SA_VE": a third operand with "_" in its second or third character names the area.
bool looksLikeSaveAreaName(const std::string& t) {
  return !isNumberText(t) && ((t.size() > 1 && t[1] == '_') || (t.size() > 2 && t[2] == '_'));
}

bool readThirdOperand(CompilerState& s) {
  if (s.TokenCount < 3) return true;
  const std::string& third = s.Tokens[3];
  if (third == "GIED") {
    if (s.TokenCount != 3) return (s.ErrorCode = msg::WrongOperandCount), false;
    Interrupts(s).gied = true;
    return true;
  }
  if (third == "STACK") {
    if (s.TokenCount != 5 || s.Tokens[4] != "=") return (s.ErrorCode = msg::WrongOperandCount), false;
    return takeSaveArea(s, s.Tokens[5]);
  }
  if (s.TokenCount == 3 && looksLikeSaveAreaName(third)) return takeSaveArea(s, third);
  return (s.ErrorCode = msg::SyntaxError), false;
}

void GenInterrupt(CompilerState& s, const std::string& operands) {
  if (!TargetOf(s).hasInterrupts()) return void(s.ErrorCode = msg::NotPossibleHere);
  SplitStatement(s, operands);
  if (s.ErrorCode) return;
  if (s.TokenCount < 2) return void(s.ErrorCode = msg::WrongOperandCount);
  InterruptState& st = Interrupts(s);
  if (st.interruptPass == s.Pass) return void(s.ErrorCode = msg::InterruptSaveArea);
  st.interruptPass = s.Pass;
  const std::string& label = s.Tokens[1];
  if (isNumberText(label)) return void(s.ErrorCode = msg::SyntaxError);
  if (s.Pass == 2 && FindLabel(s, label) < 0)
    return RaiseErrorAt(s, msg::NameNotDefined, label,
                        "the routine begins at the line " + label + ": INTPROC");
  if (s.Tokens[2] == "LH") s.Config.OptionValue |= 0x40;  // INTEDG: rising edge
  else if (s.Tokens[2] == "HL") s.Config.OptionValue &= ~0x40;
  else return void(s.ErrorCode = msg::SyntaxError);
  if (!readThirdOperand(s)) return;
  placeErrorKeep(s);
  if (s.ErrorCode) return;
  st.label = label;
  s.InterruptsUsed = true;
  if (!SaveAreaAddress(s).empty()) s.SaveAreaDefined = true;
  RequestRoutine(s, Routine::Interrupt);
}

void GenIntproc(CompilerState& s, const std::string&) {
  InterruptState& st = Interrupts(s);
  if (s.Pass == 1 && st.interruptPass != 1)
    return RaiseErrorAt(s, msg::InterruptSaveArea, "INTPROC",
                        "it needs a line INTERRUPT label, LH (or HL) before it");
  if (s.Pass == 1 && st.intprocPass == 1)
    return RaiseErrorAt(s, msg::InterruptSaveArea, "INTPROC", "a program has one interrupt routine");
  st.intprocPass = s.Pass;
}

void writeSaveAreaRestore(CompilerState& s, const std::string& area) {
  for (int k = 0; k < static_cast<int>(std::size(kSavedRegisters)); ++k) {
    EmitInstruction(s, "movf", areaByte(area, k), "w");
    EmitInstruction(s, "movwf", kSavedRegisters[k]);
  }
  EmitInstruction(s, "movf", areaByte(area, kSavedPclath), "w");
  EmitInstruction(s, "movwf", "PCLATH");
  EmitInstruction(s, "movf", areaByte(area, kSavedFsr), "w");
  EmitInstruction(s, "movwf", "FSR");
}

void writeStatusAndReturn(CompilerState& s) {
  if (TargetOf(s).savesContextInHardware()) return EmitInstruction(s, "retfie");
  EmitInstruction(s, "swapf", "PUPOPS", "w");
  EmitInstruction(s, "movwf", "status");
  EmitInstruction(s, "swapf", "PUPOPW");
  EmitInstruction(s, "swapf", "PUPOPW", "w");
  EmitInstruction(s, "retfie");
}

void GenIntend(CompilerState& s, const std::string&) {
  InterruptState& st = Interrupts(s);
  if (st.interruptPass != s.Pass || st.intprocPass != s.Pass || !s.InInterruptProc) return;
  if (usesSaveArea(s)) {
    writeSaveAreaRestore(s, SaveAreaAddress(s));
    writeStatusAndReturn(s);
    return;
  }
  WriteInterruptExit(s);
}

// clang-format off
constexpr RoutineRecord kRoutines[] = {
    {.id = Routine::Interrupt, .entry = "$$INTER", .write = writeInterRoutine, .cores = Cores::NotTwelveBit},
};
// clang-format on

constexpr StatementEntry kStatements[] = {
    {"INTERRUPT", GenInterrupt},
    {"INTPROC", GenIntproc},
    {"INTEND", GenIntend},
};

constexpr FrameHookEntry kHooks[] = {{FrameHook::InterruptEntry, writeInterruptEntry}};

}  // namespace

std::string SaveAreaAddress(const CompilerState& s) {
  if (!TargetOf(s).savesContextInArea() || s.StackArea.empty()) return {};
  std::string area = s.StackArea;
  if (area.back() == '_') area.pop_back();  // DEFINE STACK = name keeps the name's operand
  if (std::optional<ResolvedOperand> op = ParseResolved(area))
    return std::to_string(op->offset() + op->bank * 128);
  return area;
}

void WriteInterruptExit(CompilerState& s) {
  if (keepsErrorFlags(s) && !TargetOf(s).selectsBanksByBits()) {
    keepErrorFlags(s, Interrupts(s).errorKeep, "ERR_");
  } else if (keepsErrorFlags(s)) {
    EmitInstruction(s, "movf", Interrupts(s).errorKeep, "W");
    EmitInstruction(s, "movwf", "ERR_");
  }
  if (TargetOf(s).savesContextInHardware()) return writeStatusAndReturn(s);
  EmitInstruction(s, "movf", "PUPOPF", "W");
  EmitInstruction(s, "movwf", "FSR");
  EmitInstruction(s, "movf", "PUPOPP", "W");
  EmitInstruction(s, "movwf", "PCLATH");
  for (const Target::SavedRegister& r : TargetOf(s).extraInterruptContext()) {
    EmitInstruction(s, "movf", r.slot, "W");
    EmitInstruction(s, "movwf", r.reg);
  }
  writeStatusAndReturn(s);
}

namespace families {
extern const Family interrupts;
const Family interrupts{"interrupts", kStatements, kRoutines, kHooks};
}  // namespace families

}  // namespace ky::compiler
