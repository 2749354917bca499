// DATA, RESTORE and READDATA: a list of bytes in program memory, read one after the other through
// $$DATRD, whose computed jump lands on one retlw per value. LOOKUP and LOOKDN: a table looked up
// by index or by value, written in pass 1 into the frame's table area (deferred lines). On
// 18-series devices both tables are db bytes read with TBLRD.
#include <vector>

#include "compiler/core/diagnostics.h"
#include "compiler/core/emit.h"
#include "compiler/core/family.h"
#include "compiler/core/frame.h"
#include "compiler/core/messages.h"
#include "compiler/core/operand.h"
#include "compiler/core/target.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/expressions.h"

namespace ky::compiler {

namespace {

constexpr int kDataLimit = 2048;
constexpr int kDataLimitNoBounds = 32768;  // $NDABO
constexpr const char* kPageRegister = "0AH";

struct DataState {
  std::vector<int> values;  // every DATA value in source order (pass 1)
  int lookupsPass1 = 0, lookupsPass2 = 0;
  int internalLabels = 0;
  bool pairOpen = false;  // the last deferred line holds one instruction and may take a second
};

DataState& state(CompilerState& s) { return FamilyState<DataState>(s); }

// DATA, RESTORE and READDATA need PCLATH for their computed jump: not on 12-bit cores. The
// 18-series reads its table with TBLRD instead.
bool refusedOnThisCore(CompilerState& s) {
  if (TargetOf(s).has(Feature::PclathJumps)) return false;
  s.ErrorCode = msg::DataOnTwelveBit;
  return true;
}

int dataLimit(const CompilerState& s) { return s.NoDataLimit ? kDataLimitNoBounds : kDataLimit; }

// ---- DATA, RESTORE, READDATA -----------------------------------------------------------------

void GenData(CompilerState& s, const std::string& operands) {
  if (refusedOnThisCore(s) || s.Pass != 1) return;
  TakeStatementTokens(s, "DATA", operands);
  if (s.ErrorCode) return;
  DataState& d = state(s);
  for (int k = 1; k <= s.TokenCount; ++k) {
    const std::string& t = s.Tokens[k];
    if (t == ",") continue;
    std::optional<uint32_t> v = ConstantValue(t);
    // DATA speaks only in pass 1, where a plain 16 would be forgiven and the value lost
    if (!v || *v > 255) {
      s.ErrorCode = msg::ConstantOutOfRange + 1000;
      return;
    }
    if (static_cast<int>(d.values.size()) >= dataLimit(s)) {
      s.ErrorCode = msg::DataTablesTooLarge;
      return;
    }
    d.values.push_back(static_cast<int>(*v));
  }
  s.DataItemCount = static_cast<int>(d.values.size());
}

void GenRestore(CompilerState& s, const std::string& operands) {
  if (refusedOnThisCore(s)) return;
  TakeStatementTokens(s, "RESTORE", operands);
  if (s.Pass == 1 && s.ErrorCode == msg::NameNotDefined) s.ErrorCode = 0;  // a label further down
  if (s.ErrorCode) return;
  int count = OwnTokenCount(s);
  if (count > 1) {
    s.ErrorCode = msg::WrongOperandCount;
    return;
  }
  if (count == 0) {
    EmitRegister(s, "clrf", "datptr_");
    EmitRegister(s, "clrf", "datptr_+1");
    return;
  }
  int label = FindLabel(s, s.Tokens[1]);
  if (label < 0 && s.Pass == 2) {
    s.ErrorCode = msg::NameNotDefined;
    return;
  }
  int position = label < 0 ? 0 : s.LabelTable[label].dataItems;  // pass 1: the label may follow
  if (position >= dataLimit(s)) {
    s.ErrorCode = msg::DataTablesTooLarge;
    return;
  }
  EmitInstruction(s, "movlw", std::to_string(position & 255));
  EmitRegister(s, "movwf", "datptr_");
  EmitInstruction(s, "movlw", std::to_string(position >> 8));
  EmitRegister(s, "movwf", "datptr_+1");
}

void GenReadData(CompilerState& s, const std::string& operands) {
  if (refusedOnThisCore(s)) return;
  TakeStatementTokens(s, "READDATA", operands);
  if (s.ErrorCode) return;
  int count = OwnTokenCount(s);
  if (count < 1) {
    s.ErrorCode = msg::WrongOperandCount;
    return;
  }
  for (int k = 1; k <= count; ++k)
    if (!IsByteOperand(s.Tokens[k])) {
      s.ErrorCode = msg::VariableRequired;
      return;
    }
  // the reader is written behind the DATA values: without any there is nothing to call
  if (s.Pass == 2 && state(s).values.empty()) {
    RaiseErrorAt(s, msg::SyntaxError, "READDATA",
                 "READDATA reads the values of DATA lines; this program has none");
    return;
  }
  for (int k = 1; k <= count; ++k) {
    EmitInstruction(s, "lcall", "$$DATRD");
    AddProgramWords(s, 2);  // the page bits in front of the call
    EmitOperand(s, "movwf", s.Tokens[k]);
  }
  if (!TargetOf(s).pagesProgramMemory()) {
    // no page bits: the reader returns with a plain return
  } else if (s.Device.RomSize > s.Device.PageSize) {
    // $$DATRD left the table entry's high byte in PCLATH: the page bits must name this page
    // again, even where the pager saw no page change (a table running into the next page). They
    // name the page of the word after the movlw: where a page ends between the two, the pager's
    // select for the next page stands there, and the code goes on in that page.
    EmitInstruction(s, "movlw", "(($ + 1) >> 8) & 18h");
    EmitRegister(s, "movwf", "pclath");
  } else {
    EmitInstruction(s, "movlw", "248");
    EmitRegister(s, "andwf", "pclath");
  }
  FinishArrayAccess(s);
}

// 18-series: the table pointer is $$DATTB + datptr_ (bytes, two to a program word), then
// datptr_ counts the value read.
void writeDataReaderEighteen(CompilerState& s) {
  WriteLabelledLine(s, "$$DATRD", "movlw", "$$DATTB & 255");
  WriteLabelledLine(s, "", "addwf", "datptr_,w");
  WriteLabelledLine(s, "", "movwf", "tblptrl");
  WriteLabelledLine(s, "", "movlw", "($$DATTB >> 8) & 255");
  WriteLabelledLine(s, "", "addwfc", "datptr_+1,w");
  WriteLabelledLine(s, "", "movwf", "tblptrh");
  WriteLabelledLine(s, "", "movlw", "$$DATTB >> 16");
  WriteLabelledLine(s, "", "movwf", "tblptru");
  WriteLabelledLine(s, "", "tblrd*");
  WriteLabelledLine(s, "", "incf", "datptr_");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "", "incf", "datptr_+1");
  WriteLabelledLine(s, "", "movf", "tablat,w");
  WriteLabelledLine(s, "", "return");
  const std::vector<int>& values = state(s).values;
  constexpr size_t kPerLine = 8;
  for (size_t i = 0; i < values.size(); i += kPerLine) {
    std::string bytes;
    for (size_t k = i; k < values.size() && k < i + kPerLine; ++k)
      bytes += (bytes.empty() ? "" : ",") + std::to_string(values[k]);
    WriteLabelledLine(s, i == 0 ? "$$DATTB" : "", "db", bytes);
  }
}

// datptr_ counts the values read; the jump lands on retlw number datptr_ - 1 (the one before
// the increment). ARG1 = $$DATTB - 1 + datptr_, which is that retlw.
void writeDataReader(CompilerState& s) {
  if (TargetOf(s).readsTablesWithTblrd()) return writeDataReaderEighteen(s);
  WriteLabelledLine(s, "$$DATRD", "incf", "datptr_");
  WriteLabelledLine(s, "", "btfsc", "status,2");
  WriteLabelledLine(s, "", "incf", "datptr_+1");
  // the table by its label: the pager may put page selections into this routine
  WriteLabelledLine(s, "", "movlw", "($$DATTB - 1) >> 8");
  WriteLabelledLine(s, "", "movwf", "ARG1+1");
  WriteLabelledLine(s, "", "movlw", "($$DATTB - 1) & 255");
  WriteLabelledLine(s, "", "movwf", "ARG1+0");
  WriteLabelledLine(s, "", "movf", "datptr_,w");
  WriteLabelledLine(s, "", "addwf", "ARG1+0");
  WriteLabelledLine(s, "", "btfsc", "status,0");
  WriteLabelledLine(s, "", "incf", "ARG1+1");
  WriteLabelledLine(s, "", "movf", "datptr_+1,w");
  WriteLabelledLine(s, "", "addwf", "ARG1+1,w");
  WriteLabelledLine(s, "", "movwf", "PCLATH");
  WriteLabelledLine(s, "", "movf", "ARG1+0,w");
  WriteLabelledLine(s, "", "movwf", "PC");
  bool first = true;
  for (int v : state(s).values) {
    WriteLabelledLine(s, first ? "$$DATTB" : "", "retlw", std::to_string(v));
    first = false;
  }
}

void writeDataAtProgramEnd(CompilerState& s) {
  if (state(s).values.empty() || !TargetOf(s).has(Feature::PclathJumps)) return;
  WriteRoutineAt(s, Routine::DataReader);
}

// ---- LOOKUP, LOOKDN --------------------------------------------------------------------------

// The deferred lines are few (150): two instructions share one where the second needs no bank
// selection of its own, a label stands alone.
void defer(CompilerState& s, const std::string& mnemonic, const std::string& operand = {},
           const std::string& extra = {}) {
  if (s.ErrorCode) return;
  std::vector<DeferredLine>& lines = s.DeferredLines;
  bool plainSecond = !IsResolved(operand) && operand != "indirect";
  DataState& d = state(s);
  if (d.pairOpen && !lines.empty() && plainSecond) {
    lines.back().secondMnemonic = mnemonic;
    lines.back().secondOperand = extra.empty() ? operand : operand + "," + extra;
    d.pairOpen = false;
    return;
  }
  DeferLine(s, {{}, mnemonic, operand, extra, {}, {}});
  d.pairOpen = true;
}
void deferLabel(CompilerState& s, const std::string& label) {
  if (!s.ErrorCode) DeferLine(s, {label, {}, {}, {}, {}, {}});
  state(s).pairOpen = false;
}
void deferLoadW(CompilerState& s, const std::string& token) {
  if (IsConstant(token)) defer(s, "movlw", token);
  else defer(s, "movf", token, "W");
}

std::string nextLabel(CompilerState& s, const char* stem) {
  return stem + std::to_string(state(s).internalLabels++);
}

// The operands of a lookup: destination, key, values; every error of the statement.
struct Lookup {
  std::string destination, key;
  std::vector<std::string> values;
  bool allConstant = true;
};

bool isByteKey(const std::string& t) {
  std::optional<uint32_t> v = ConstantValue(t);
  return (IsByteOperand(t) && t != "indirect") || (v && *v <= 255);
}

bool takeLookup(CompilerState& s, const char* keyword, const std::string& operands, Lookup& l) {
  TakeStatementTokens(s, keyword, operands);
  if (s.ErrorCode) return false;
  int count = OwnTokenCount(s);
  if (count < 3) {
    s.ErrorCode = msg::WrongOperandCount;
    return false;
  }
  l.destination = s.Tokens[1];
  if (IsConstant(l.destination) || !IsByteOperand(l.destination)) {
    s.ErrorCode =
        KindOf(l.destination) == OperandKind::Word ? msg::ConstantOutOfRange : msg::VariableRequired;
    return false;
  }
  l.key = s.Tokens[2];
  for (int k = 3; k <= count; ++k)
    if (s.Tokens[k] != ",") l.values.push_back(s.Tokens[k]);
  if (!isByteKey(l.key)) s.ErrorCode = msg::ConstantOutOfRange;
  for (const std::string& v : l.values) {
    if (!isByteKey(v)) s.ErrorCode = msg::ConstantOutOfRange;
    if (!IsConstant(v)) l.allConstant = false;
  }
  return s.ErrorCode == 0;
}

// Pass 2 leaves the statement for the deferred code and comes back behind it.
void jumpToDeferredCode(CompilerState& s) {
  int n = state(s).lookupsPass2++;
  EmitInstruction(s, "goto", "$LOOKA" + std::to_string(n));
  EmitLabel(s, "$LOOKX" + std::to_string(n));
}

// call TABLE with the index in ARG1's place (W): PCLATH is set to the high byte of the entry,
// so the table may lie anywhere and cross a 256-word line. The page register is kept in ARG3.
void deferTableCall(CompilerState& s, const std::string& table, const std::string& index) {
  if (TargetOf(s).readsTablesWithTblrd()) {  // a table read: TBLPTR = table + index
    defer(s, "movlw", table + " & 255");
    defer(s, "addwf", index, "W");
    defer(s, "movwf", "tblptrl");
    defer(s, "movlw", "(" + table + " >> 8) & 255");
    defer(s, "btfsc", "status", "0");
    defer(s, "addlw", "1");
    defer(s, "movwf", "tblptrh");
    defer(s, "movlw", table + " >> 16");
    defer(s, "movwf", "tblptru");
    defer(s, "tblrd*");
    defer(s, "movf", "tablat", "W");
    return;
  }
  if (!TargetOf(s).has(Feature::PclathJumps)) {  // the table lies in the frame, in the first 256 words
    defer(s, "movf", index, "W");
    defer(s, "call", table);
    return;
  }
  defer(s, "movf", kPageRegister, "W");
  defer(s, "movwf", "ARG3");
  defer(s, "movlw", "(" + table + "+1) >> 8");
  defer(s, "movwf", kPageRegister);
  defer(s, "movlw", "(" + table + "+1) & 255");
  defer(s, "addwf", index, "W");
  defer(s, "btfsc", "status", "0");
  defer(s, "incf", kPageRegister);
  defer(s, "call", table);
}

void deferTable(CompilerState& s, const std::string& table, const std::vector<std::string>& values) {
  if (TargetOf(s).readsTablesWithTblrd()) {  // the values as bytes, two to a program word
    std::string bytes;
    for (const std::string& v : values) bytes += (bytes.empty() ? "" : ",") + v;
    if (!s.ErrorCode) DeferLine(s, {LabelledInstructionLine(table, "db", bytes), {}, {}, {}, {}, {}});
    state(s).pairOpen = false;
    return;
  }
  deferLabel(s, table);
  defer(s, TargetOf(s).has(Feature::PclathJumps) ? "movwf" : "addwf", "PC");
  for (const std::string& v : values) defer(s, "retlw", v);
}

void deferPageRestore(CompilerState& s) {
  if (!TargetOf(s).has(Feature::PclathJumps) || TargetOf(s).readsTablesWithTblrd()) return;
  defer(s, "movf", "ARG3", "W");
  defer(s, "movwf", kPageRegister);
}

void GenLookup(CompilerState& s, const std::string& operands) {
  Lookup l;
  if (!takeLookup(s, "LOOKUP", operands, l)) return;
  if (s.Pass == 2) return jumpToDeferredCode(s);
  int n = state(s).lookupsPass1++;
  std::string end = nextLabel(s, "$_LOOL");
  deferLabel(s, "$LOOKA" + std::to_string(n));
  deferLoadW(s, l.key);
  defer(s, "movwf", "ARG1");
  if (l.allConstant) {
    std::string table = nextLabel(s, "$_LOOK");
    defer(s, "movlw", std::to_string(l.values.size() - 1));
    defer(s, "movwf", "ARG1+1");
    defer(s, "movf", "ARG1", "W");
    defer(s, "subwf", "ARG1+1");
    defer(s, "jnc", end);  // index beyond the list: the destination keeps its value
    deferTableCall(s, table, "ARG1");
    defer(s, "movwf", l.destination);
    deferPageRestore(s);
    defer(s, "goto", end);
    deferTable(s, table, l.values);
  } else {
    std::string found = nextLabel(s, "$_LOOK");
    for (const std::string& v : l.values) {
      deferLoadW(s, v);
      defer(s, "movf", "ARG1");
      defer(s, "jz", found);
      defer(s, "decf", "ARG1");
    }
    defer(s, "goto", end);
    deferLabel(s, found);
    defer(s, "movwf", l.destination);
  }
  deferLabel(s, end);
  defer(s, "goto", "$LOOKX" + std::to_string(n));
}

void GenLookdn(CompilerState& s, const std::string& operands) {
  Lookup l;
  if (!takeLookup(s, "LOOKDN", operands, l)) return;
  if (s.Pass == 2) return jumpToDeferredCode(s);
  int n = state(s).lookupsPass1++;
  std::string end = nextLabel(s, "$_LOOL"), found = nextLabel(s, "$_LOOK");
  deferLabel(s, "$LOOKA" + std::to_string(n));
  deferLoadW(s, l.key);
  defer(s, "movwf", "ARG2");
  defer(s, "clrf", "ERG");
  if (l.allConstant) {
    std::string loop = nextLabel(s, "$_LOOL"), table = nextLabel(s, "$_LOOK");
    defer(s, "movlw", std::to_string(l.values.size()));
    defer(s, "movwf", "ARG1");
    deferLabel(s, loop);
    defer(s, "movf", "ARG1");
    defer(s, "jz", end);
    deferTableCall(s, table, "ERG");
    defer(s, "movwf", "ARG3+1");
    deferPageRestore(s);
    defer(s, "movf", "ARG3+1", "W");
    defer(s, "xorwf", "ARG2", "W");
    defer(s, "jz", found);
    defer(s, "decf", "ARG1");
    defer(s, "incf", "ERG");
    defer(s, "goto", loop);
    deferTable(s, table, l.values);
  } else {
    for (const std::string& v : l.values) {
      defer(s, "movf", "ARG2", "W");
      if (IsConstant(v)) defer(s, "xorlw", v);
      else defer(s, "xorwf", v, "W");
      defer(s, "jz", found);
      defer(s, "incf", "ERG");
    }
    defer(s, "goto", end);
  }
  deferLabel(s, found);
  defer(s, "movf", "ERG", "W");
  defer(s, "movwf", l.destination);
  deferLabel(s, end);
  defer(s, "goto", "$LOOKX" + std::to_string(n));
}

// clang-format off
constexpr RoutineRecord kRoutines[] = {
    // written behind the program's end, its length follows the DATA list
    {.id = Routine::DataReader, .entry = "$$DATRD", .write = writeDataReader,
     .cores = Cores::NotTwelveBit},
};
// clang-format on

constexpr StatementEntry kStatements[] = {
    {"DATA", GenData},     {"RESTORE", GenRestore}, {"READDATA", GenReadData},
    {"LOOKUP", GenLookup}, {"LOOKDN", GenLookdn},
};

constexpr FrameHookEntry kHooks[] = {{FrameHook::ProgramEnd, writeDataAtProgramEnd}};

}  // namespace

namespace families {
extern const Family data;
const Family data{"data", kStatements, kRoutines, kHooks};
}  // namespace families

}  // namespace ky::compiler
