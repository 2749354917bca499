// $SELFPRG mode, port, bit ($DEBUG hands its operands here), SELFPROG, and where the frame puts
// the loader: at the cold start (modes 3 and 4), after the program's end (0 and 2), or nowhere
// (mode 1: a loader outside the program).
#include "compiler/statements/selfprog/selfprog.h"

#include <algorithm>

#include "compiler/core/convert.h"
#include "compiler/core/emit.h"
#include "compiler/core/messages.h"
#include "compiler/core/tokens.h"
#include "compiler/statements/expressions.h"

namespace ky::compiler {

namespace {

SelfProgState& selfProg(CompilerState& s) { return FamilyState<SelfProgState>(s); }

// The parts with the loader's registers in their symbol file.
bool loaderDevice(const CompilerState& s) {
  const std::string& name = s.Device.DeviceName;
  if (IsEighteenSeries(s) || IsTeachingBoard(name)) return true;
  if (name.size() < 5 || !name.starts_with("16")) return false;
  std::string part = name.substr(2);
  for (const char* p : {"F87", "F628", "F648", "F81", "F88"})
    if (part.starts_with(p)) return true;
  return false;
}

// PORTA..: 5..9, on 18-series parts their register numbers 3968..3976 (F80h..F88h).
int portOperand(const CompilerState& s, const std::string& token) {
  std::optional<uint32_t> v = ConstantValue(token);
  uint32_t first = IsEighteenSeries(s) ? 0xF80 : 5, last = IsEighteenSeries(s) ? 0xF88 : 9;
  return v && *v >= first && *v <= last ? static_cast<int>(*v) : -1;
}

void genSelfprg(CompilerState& s, const std::string& operands) {
  bool fromDebug = s.Keyword == "$DEBUG";
  if (!loaderDevice(s)) return void(s.ErrorCode = msg::DeviceNotSupported);
  SplitStatement(s, operands);
  ResolveNames(s);
  if (s.ErrorCode) return;
  if (s.TokenCount != 3) return void(s.ErrorCode = msg::WrongOperandCount);
  std::optional<uint32_t> mode = ConstantValue(s.Tokens[1]);
  std::optional<uint32_t> bit = ConstantValue(s.Tokens[3]);
  int port = portOperand(s, s.Tokens[2]);
  if (!mode || *mode > 4 || port < 0 || !bit || *bit > 7) return void(s.ErrorCode = msg::SyntaxError);
  SelfProgState& st = selfProg(s);
  BitCounts counts;
  if (!ComputeBitCounts(s, kLoaderBaud, kLoaderBitOverhead, counts)) return;
  st.mode = static_cast<int>(*mode);
  st.port = port;
  st.bit = static_cast<int>(*bit);
  st.counts = counts;
  st.configured = true;
  s.FullFrameHead = true;  // the loader lives in the cold start and comes back through it
  if (!fromDebug) {
    st.selfProgramming = true;
    WriteSrcLine(s, ";         $SELFPRG");
  }
}

void genSelfprog(CompilerState& s, const std::string& operands) {
  SelfProgState& st = selfProg(s);
  if (!st.selfProgramming) return void(s.ErrorCode = msg::SyntaxError);
  TakeStatementTokens(s, "SELFPROG", operands);
  if (s.ErrorCode) return;
  if (OwnTokenCount(s) != 0) return void(s.ErrorCode = msg::WrongOperandCount);
  bool returns = st.mode == 2 || st.mode == 4;
  // the loader returns to one place: a second return point would be a second $$SPRET_
  if (returns && st.returnPointPass == s.Pass) return void(s.ErrorCode = msg::NameDefinedTwice);
  st.selfprogSeen = true;
  StartCode(s);
  EmitInstruction(s, "goto", "$$SPBIOS");
  if (!returns) return;
  EmitLabel(s, "$$SPRET_");
  st.returnPointPass = s.Pass;
}

// The teaching board's $$_S_S_I at 254: only the frame's first words and (modes 3 and 4) the
// loader lie below it; were they to reach it, or the entry to reach the program at 100h, error 29.
void placeStepEntry(CompilerState& s) {
  if (s.ProgramWords > kStepEntryAddress) return void(s.ErrorCode = msg::ProgramMemoryFull);
  WriteStepEntry(s);
  s.ProgramWords = kStepEntryAddress + StepEntryWords(s);
}

// Between $_COLDX and $_COLDY: modes 1, 3 and 4, and the teaching board's step entry. Also where
// pass 2 first sees the whole program, so the checks that need it are made here.
void writeColdStart(CompilerState& s) {
  SelfProgState& st = selfProg(s);
  if (!st.configured) return;
  bool returns = st.mode == 2 || st.mode == 4;
  if (st.selfProgramming && returns && !st.selfprogSeen && !s.DebugMode)
    return void(s.ErrorCode = msg::SelfProgramWithDebug);
  if (st.mode == 1) {
    // the single-step routines talk through this compiler's loader, which mode 1 leaves out
    if (s.DebugMode) return void(s.ErrorCode = msg::NotPossibleWithSettings);
    WriteSrcLine(s, InstructionLine("LJMP", "$SPBIOSX"));
    AddProgramWords(s, 4);
    return;
  }
  bool stepEntry = s.DebugMode && IsTeachingBoard(s.Device.DeviceName);
  if (st.mode < 3) {
    if (!stepEntry) return;
    // the words up to 254 stay empty: the program follows the entry
    WriteSrcLine(s, InstructionLine("goto", "$_COLDY"));
    AddProgramWords(s, 1);
    return placeStepEntry(s);
  }
  if (st.mode == 4) {
    WriteSrcLine(s, InstructionLine("goto", "$_COLDY"));
    AddProgramWords(s, 1);
  }
  WriteLoader(s, false);  // the single-step routines would not fit below 100h: they follow the program
  if (st.mode == 4 && !st.selfprogSeen) {
    // the loader returns to $$SPRET_; without SELFPROG that is the start of the program
    WriteSrcLine(s, LabelledInstructionLine("$$SPRET_", "goto", "$_START"));
    AddProgramWords(s, 1);
  }
  if (stepEntry) placeStepEntry(s);
  WriteSrcLine(s, IsEighteenSeries(s) ? "          org     200h" : "          org     100h");
  if (s.ProgramWords > 0x100)
    s.ErrorCode = msg::ProgramMemoryFull;  // the loader outgrew page 0's first block
  s.ProgramWords = std::max<int>(s.ProgramWords, 0x100);
}

void writeAfterProgramEnd(CompilerState& s) {
  SelfProgState& st = selfProg(s);
  if (!st.configured || st.mode == 1) return;
  if (st.mode < 3) WriteLoader(s, s.DebugMode);
  else if (s.DebugMode) WriteSingleStep(s);
  // The estimate is checked before each addition, so the last one, this block of some hundred
  // words, would pass unchecked and leave the assembler to find the program too long.
  if (s.Device.RomSize > 0 && s.ProgramWords > s.Device.RomSize) s.ErrorCode = msg::ProgramMemoryFull;
}

void writeDebugStart(CompilerState& s) {
  if (selfProg(s).configured && selfProg(s).mode != 1) WriteSingleStepStart(s);
}

constexpr StatementEntry kStatements[] = {{"$SELFPRG", genSelfprg}, {"SELFPROG", genSelfprog}};
constexpr FrameHookEntry kHooks[] = {{FrameHook::ColdStart, writeColdStart},
                                     {FrameHook::AfterProgramEnd, writeAfterProgramEnd},
                                     {FrameHook::DebugStart, writeDebugStart}};

}  // namespace

namespace families {
extern const Family selfprog;
const Family selfprog{"selfprog", kStatements, {}, kHooks};
}  // namespace families

}  // namespace ky::compiler
