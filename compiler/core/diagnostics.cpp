#include "compiler/core/diagnostics.h"

#include <cctype>

#include "common/textfile.h"
#include "compiler/core/messages.h"
#include "compiler/core/emit.h"

namespace ky::compiler {

namespace {

constexpr int kPass1ForgivenOffset = 1000;

bool forgottenInPass1(const CompilerState& s, int code) {
  if (s.OldVar) return code >= 3 && code <= 20;
  return (code >= 3 && code <= 12) || (code >= 14 && code <= 20);
}

int currentLineNumber(const CompilerState& s) {
  return s.ReadingInclude ? s.IncludeLineNumber[s.IncludeLevel] : s.MainLineNumber;
}

void appendErr(CompilerState& s, const std::string& line) {
  if (s.ErrFileOpen) s.ErrLines.push_back(line);
}

// Column (from 1) of the token as a whole word of the line, 0 when the line does not show it.
size_t columnOf(const std::string& line, const std::string& token) {
  auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; };
  if (size_t at = line.find(token); !token.empty() && token[0] == '"' && at != std::string::npos)
    return at + 1;
  std::string upperLine = line;
  for (char& c : upperLine) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (size_t at = upperLine.find(token); !token.empty() && at != std::string::npos;
       at = upperLine.find(token, at + 1)) {
    size_t end = at + token.size();
    if ((at == 0 || !wordChar(upperLine[at - 1])) && (end >= upperLine.size() || !wordChar(upperLine[end])))
      return at + 1;
  }
  return 0;
}

std::string errorText(const CompilerState& s, int code) {
  std::string text = Message(s, code);
  if (code == s.ErrorDetailCode && !s.ErrorDetail.empty()) text += ": " + s.ErrorDetail;
  return text;
}

}  // namespace

// The assembler's 0F0H is what a user of it writes for hexadecimal: say how this dialect spells it.
std::string HexadecimalHint(const std::string& t) {
  if (t.size() < 2 || (t.back() != 'H' && t.back() != 'h')) return {};
  std::string digits = t.substr(0, t.size() - 1);
  if (digits.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) return {};
  while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
  return "write hexadecimal as $" + digits;
}

void RaiseErrorAt(CompilerState& s, int code, const std::string& token, const std::string& hint) {
  s.ErrorCode = code;
  s.ErrorDetailCode = code;
  s.ErrorDetail = token;
  if (size_t column = columnOf(s.RawLine, token)) s.ErrorDetail += " (column " + std::to_string(column) + ")";
  if (!hint.empty()) s.ErrorDetail += (token.empty() ? "" : ", ") + hint;
}

bool LoadMessageTable(CompilerState& s, const std::string& path) {
  s.MessageTable.assign(kMessageCount, {});
  for (int k = 1; k <= kMessageCount; ++k) s.MessageTable[k - 1] = std::to_string(k);
  auto lines = s.Storage->readLines(path);
  if (!lines) return false;
  for (size_t k = 0; k < lines->size() && k < kMessageCount; ++k)
    s.MessageTable[k] = (*lines)[k].substr(0, kMessageWidth);
  return true;
}

void FilterLineError(CompilerState& s) {
  if (s.Pass == 1 && forgottenInPass1(s, s.ErrorCode)) s.ErrorCode = 0;
  if (s.ErrorCode == 0) s.ErrorDetailCode = 0;
  if (s.ErrorCode > kPass1ForgivenOffset) s.ErrorCode -= kPass1ForgivenOffset;
  if (s.ErrorDetailCode > kPass1ForgivenOffset) s.ErrorDetailCode -= kPass1ForgivenOffset;
}

void ReportWarning(CompilerState& s, int number) {
  std::string text = Message(s, number);
  // Pass 2 meets the same warnings again: they are counted and shown in pass 1 only.
  if (!s.Status.silent() && s.Pass == 1) {
    ++s.WarningCount;
    s.Status.replaceLine(9, Message(s, msg::WarningInLine) + " " + std::to_string(s.TotalLineCount) + "  " + text);
  }
  if (s.Pass == 2)
    appendErr(s, s.SourceName + ".BAS (" + std::to_string(s.TotalLineCount) + "): WARNING: " + text);
  WriteSrcLine(s, ";" + text);
}

void ReportAsmBlockError(CompilerState& s, int number) {
  std::string line = std::to_string(currentLineNumber(s));
  s.Status.statusLine("");
  s.Status.statusLine(Message(s, msg::AsmBlockErrorInLine) + " " + line + "  " + Message(s, number));
  std::string file = s.SourceName + (s.ReadingInclude ? ".INC" : ".BAS");
  appendErr(s, file + " (" + line + "): ERROR: " + Message(s, number));
}

void ReportFinalResult(CompilerState& s) {
  if (s.ErrorCode > 0 || s.WarningCount > 0) s.Status.statusLine(" ");
  if (s.ErrorCode > 0) {
    std::string line = std::to_string(currentLineNumber(s));
    std::string file = s.ReadingInclude ? s.IncludeName[s.IncludeLevel] : s.SourceName + ".BAS";
    std::string fileShown = s.ReadingInclude ? file + ": " : file + " : ";
    s.Status.statusLine("file: " + fileShown + "errors found in line: (" + line + ") " +
                        errorText(s, s.ErrorCode));
    appendErr(s, file + " (" + line + "): ERROR: " + errorText(s, s.ErrorCode));
  }
  if (s.WarningCount > 0) {
    std::string summary = "warnings: " + std::to_string(s.WarningCount);
    s.Status.statusLine(summary);
    appendErr(s, summary);
  }
}

}  // namespace ky::compiler
