// The statements the compiler core handles itself: ASM, REM, PLAY, CLRWDT and the "$" directives
// that set switches or pass a line to the assembler.
#include <string>

#include "compiler/core/convert.h"
#include "compiler/core/emit.h"
#include "compiler/core/frame.h"
#include "compiler/core/generators.h"
#include "compiler/core/messages.h"
#include "compiler/core/tokens.h"

namespace ky::compiler {

namespace {

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void splitOperands(CompilerState& s, const std::string& operands) {
  SplitStatement(s, operands);
  ResolveNames(s);
}

// A directive with exactly one numeric operand; -1 after an error.
int64_t singleValue(CompilerState& s, const std::string& operands) {
  splitOperands(s, operands);
  if (s.TokenCount != 1) {
    s.ErrorCode = msg::WrongOperandCount;
    return -1;
  }
  return LiteralValue(s, s.Tokens[1]);
}

void genAsm(CompilerState& s, const std::string&) { s.InAsmBlock = true; }
void genNothing(CompilerState&, const std::string&) {}

void genClrwdt(CompilerState& s, const std::string&) {
  EnsureFrame(s);
  WriteSrcLine(s, "          CLRWDT");
}

void genLrange(CompilerState& s, const std::string& operands) {
  WriteSrcLine(s, "          LRANGE " + trimmed(operands));
  s.PendingComment.clear();
}

void genList(CompilerState& s, const std::string& operands) {
  std::string text = trimmed(operands);
  if (size_t rem = text.find("REM"); rem != std::string::npos) text.insert(rem, ";");
  bool objectLine = text.starts_with("OBJ2HEX") || text.starts_with("/M_OBJ");
  if (!(objectLine && s.ObjectLinesWritten)) WriteSrcLine(s, "          LIST " + text);
  if (text.starts_with("OBJ2HEX")) {
    s.ObjectFileMode = true;
    if (s.Pass == 2) s.ObjectLinesWritten = true;
  }
  s.PendingComment.clear();
}

void genCarryOn(CompilerState& s, const std::string&) { s.CarryCheck = true; }
void genCarryOff(CompilerState& s, const std::string&) { s.CarryCheck = false; }
void genTraceOn(CompilerState& s, const std::string&) { s.TraceOn = true; }
void genTraceOff(CompilerState& s, const std::string&) { s.TraceOn = false; }
void genGosubCount(CompilerState& s, const std::string&) { s.GosubCounting = true; }
void genWdtUser(CompilerState& s, const std::string&) { s.NoAutoClrwdt = true; }
void genNoLibClrwdt(CompilerState& s, const std::string&) { s.NoLibClrwdt = true; }
void genPllOn(CompilerState& s, const std::string&) { s.PllOn = true; }
void genNoDataLimit(CompilerState& s, const std::string&) { s.NoDataLimit = true; }
void genInitVar(CompilerState& s, const std::string&) { s.InitVariables = true; }
void genNoCalibration(CompilerState& s, const std::string&) { s.Config.CalibrationWord = false; }
void genI2C4x(CompilerState& s, const std::string&) { s.I2C4x = true; }

// $DEBUG takes the operands of $SELFPRG, so that one line sets up the single-step loader.
void genDebug(CompilerState& s, const std::string& operands) {
  s.DebugMode = true;
  s.TraceOn = true;
  if (trimmed(operands).empty()) return;
  if (Generator selfprog = FindGenerator("$SELFPRG")) selfprog(s, operands);
  else s.ErrorCode = msg::SyntaxError;
}

void genOsccon(CompilerState& s, const std::string& operands) {
  int64_t value = singleValue(s, operands);
  if (value < 0) return;
  s.OscconValue = static_cast<int>(value);
  s.OscconWanted = true;
}

void genVcfg(CompilerState& s, const std::string& operands) {
  int64_t value = singleValue(s, operands);
  if (value < 0) return;
  s.VcfgValue = static_cast<int>(value);
  s.VcfgSet = true;
}

void genDbgLineOffset(CompilerState& s, const std::string& operands) {
  splitOperands(s, operands);
  if (s.TokenCount < 1 || s.TokenCount > 2) {
    s.ErrorCode = msg::WrongOperandCount;
    return;
  }
  s.DbgLineOffset = s.Tokens[1] + (s.TokenCount == 2 ? s.Tokens[2] : std::string());
}

void genObjectMode(CompilerState& s, const std::string&) {
  WriteSrcLine(s, "          LIST OBJ2HEX");
  s.ObjectFileMode = true;
}

void genObjectList(CompilerState& s, const std::string&) {
  WriteSrcLine(s, "          LIST /M_OBJ");
  s.ObjectLinesWritten = true;
}

void genListToCode(CompilerState& s, const std::string&) { WriteSrcLine(s, "          LIST LST2COD"); }

void genPlainCode(CompilerState& s, const std::string&) { s.PlainCode = true; }

void genOldVar(CompilerState& s, const std::string&) {
  s.OldVar = true;
  WriteSrcLine(s, ";         $OLDVAR");
}

struct CoreStatement {
  const char* keyword;
  Generator generator;
};

// clang-format off
const CoreStatement kCoreStatements[] = {
    {"ASM", genAsm},           {"REM", genNothing},          {"PLAY", genNothing},
    {"CLRWDT", genClrwdt},     {"$LRANGE", genLrange},       {"$LIST", genList},
    {"$CCON", genCarryOn},     {"$CCOFF", genCarryOff},      {"$DEBUG", genDebug},
    {"$TRON", genTraceOn},     {"$TROFF", genTraceOff},      {"$GSUBCNT", genGosubCount},
    {"$WDTUSR", genWdtUser},   {"$NOLIBCW", genNoLibClrwdt}, {"$OSCCON", genOsccon},
    {"$VCFG", genVcfg},        {"$DBGLOFFS", genDbgLineOffset}, {"$PLLON", genPllOn},
    {"$NDABO", genNoDataLimit}, {"$INITVAR", genInitVar},    {"$/M_OBJ", genObjectList},
    {"$OBJ2HEX", genObjectMode}, {"$LST2COD", genListToCode}, {"$OLDVAR", genOldVar},
    {"$NCALDEF", genNoCalibration}, {"$I2C4X", genI2C4x},
    {"$PLAINCODE", genPlainCode},
};
// clang-format on

}  // namespace

void RegisterCoreStatements() {
  for (const CoreStatement& c : kCoreStatements) RegisterGenerator(c.keyword, c.generator);
}

}  // namespace ky::compiler
