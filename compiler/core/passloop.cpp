#include "compiler/core/passloop.h"

#include <algorithm>
#include <cctype>

#include "compiler/core/diagnostics.h"
#include "compiler/core/dispatch.h"
#include "compiler/core/emit.h"
#include "compiler/core/messages.h"
#include "compiler/core/source.h"

namespace ky::compiler {

namespace {

constexpr const char* kContinuation = "{+}";

std::string readDetabbed(CompilerState& s) {
  std::string line = ReadPhysicalLine(s);
  std::replace(line.begin(), line.end(), '\t', ' ');
  return line;
}

void countLine(CompilerState& s) {
  ++s.TotalLineCount;
  if (s.ReadingInclude) ++s.IncludeLineNumber[s.IncludeLevel];
  else ++s.MainLineNumber;
  if (s.LineCounted) s.LineCounted(s);
}

// "{+}" after the first column continues the line on the next one. A chain that meets the end of
// the file appends an empty text and ends there.
std::string joinContinuation(CompilerState& s, std::string line) {
  size_t mark = line.find(kContinuation, 1);
  if (mark == std::string::npos) return line;
  line.resize(mark);
  for (bool more = true; more;) {
    std::string next = readDetabbed(s);
    next.erase(0, std::min(next.find_first_not_of(' '), next.size()));
    countLine(s);
    size_t nextMark = next.find(kContinuation, 1);
    more = nextMark != std::string::npos;
    line += next.substr(0, nextMark);
    if (line.size() > kMaxLogicalLine) s.ErrorCode = msg::ContinuedLineTooLong;
  }
  return line;
}

// The apostrophe that starts a comment. In an ASM block 'A' is a character for the assembler
// ("movlw 'A'", "DW 'O','K'"), not the start of a comment.
size_t commentApostrophe(const std::string& line, bool asmBlock) {
  size_t p = line.find('\'');
  while (asmBlock && p != std::string::npos && p + 2 < line.size() && line[p + 2] == '\'')
    p = line.find('\'', p + 3);
  return p;
}

// A line of BASIC or assembler that names ERR_ may read the arithmetic error flag.
bool namesErrorRegister(const std::string& line) {
  std::string upper = line;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return upper.find("ERR_") != std::string::npos;
}

void processOneLine(CompilerState& s) {
  ResetLineState(s);
  s.LineNotCp1252 = false;
  std::string line = joinContinuation(s, readDetabbed(s));
  countLine(s);
  s.PendingComment = ";" + line;
  s.RawLine = line;
  if (s.Pass == 1 && !s.ErrorFlagRead && namesErrorRegister(line)) s.ErrorFlagRead = true;
  if (size_t apostrophe = commentApostrophe(line, s.InAsmBlock); apostrophe != std::string::npos)
    line.replace(apostrophe, 1, "REM ");
  if (s.InAsmBlock) ProcessAsmLine(s, line);
  else ProcessLine(s, line);
  if (s.LineNotCp1252 && s.ErrorCode == 0) s.ErrorCode = msg::SyntaxError;
  if (!s.InAsmBlock) FlushPendingComment(s);
  if (s.Pass == 2) WriteDebugRecord(s);
  s.PendingComment.clear();
  FilterLineError(s);
  if (s.PendingWarning != 0) ReportWarning(s, s.PendingWarning);
}

}  // namespace

void RunPass(CompilerState& s) {
  s.PendingWarning = 0;
  while (SourceRemaining(s) && s.ErrorCode == 0) processOneLine(s);
}

}  // namespace ky::compiler
