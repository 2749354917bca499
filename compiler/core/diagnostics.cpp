/*
 * Builds the error and warning texts for the status display and the error file, and counts the RAM
 * a program takes. RaiseErrorAt and ExplainStatementError attach a detail (token, column, hint or
 * expected syntax) to one error code. FilterLineError drops what pass 1 ignores and unwraps codes
 * raised with the 1000 offset, and ErrorText shows the detail only while its code still matches.
 * Error-file lines are collected in s.ErrLines, and only while ErrFileOpen is set. UsedRam
 * combines the device's FILE ranges with the fill of the AUTO blocks.
 */
#include "compiler/core/diagnostics.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "common/textfile.h"
#include "compiler/core/emit.h"
#include "compiler/core/messages.h"
#include "compiler/core/target.h"

namespace ky::compiler {

namespace {

// Adding this to a code lets it survive pass 1: FilterLineError tests forgiveness first, so 1005
// is kept and then reported as 5.
constexpr int kPass1ForgivenOffset = 1000;

bool forgottenInPass1(const CompilerState& s, int code) {
  // Pass 1 ignores codes 3 to 20, except that without OldVar code 13 is kept.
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
  // A quoted token is found case-sensitively at its first occurrence. Other tokens are searched in
  // the upper-cased line, so they must be upper case themselves.
  if (size_t at = line.find(token); !token.empty() && token[0] == '"' && at != std::string::npos)
    return at + 1;
  std::string upperLine = line;
  for (char& c : upperLine) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (size_t at = upperLine.find(token); !token.empty() && at != std::string::npos;
       at = upperLine.find(token, at + 1)) {
    size_t end = at + token.size();
    // Both neighbours must be non-word characters or line ends. For "A" in "LET AB = A", the hit
    // at column 5 is rejected because of the B, and column 10 is returned.
    if ((at == 0 || !wordChar(upperLine[at - 1])) && (end >= upperLine.size() || !wordChar(upperLine[end])))
      return at + 1;
  }
  return 0;
}

}  // namespace

std::string ErrorText(const CompilerState& s, int code) {
  std::string text = Message(s, code);
  // The detail is added only while ErrorDetailCode still names this code, so an error with another
  // code does not inherit it.
  if (code == s.ErrorDetailCode && !s.ErrorDetail.empty()) text += ": " + s.ErrorDetail;
  return text;
}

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
  // Token "0F0H" at column 5 with its hint gives "0F0H (column 5), write hexadecimal as $F0". A
  // token the raw line does not show gets no column.
  if (size_t column = columnOf(s.RawLine, token)) s.ErrorDetail += " (column " + std::to_string(column) + ")";
  if (!hint.empty()) s.ErrorDetail += (token.empty() ? "" : ", ") + hint;
}

bool LoadMessageTable(CompilerState& s, const std::string& path) {
  s.MessageTable.assign(kMessageCount, {});
  // Each entry first holds its own number as text, so messages the file lacks, or all of them when
  // it cannot be read, still show something.
  for (int k = 1; k <= kMessageCount; ++k) s.MessageTable[k - 1] = std::to_string(k);
  auto lines = s.Storage->readLines(path);
  if (!lines) return false;
  for (size_t k = 0; k < lines->size() && k < kMessageCount; ++k)
    s.MessageTable[k] = (*lines)[k].substr(0, kMessageWidth);
  return true;
}

void FilterLineError(CompilerState& s) {
  // Forgiveness is tested before the offset is removed, and the detail code is cleared only when
  // no error remains.
  if (s.Pass == 1 && forgottenInPass1(s, s.ErrorCode)) s.ErrorCode = 0;
  if (s.ErrorCode == 0) s.ErrorDetailCode = 0;
  if (s.ErrorCode > kPass1ForgivenOffset) s.ErrorCode -= kPass1ForgivenOffset;
  if (s.ErrorDetailCode > kPass1ForgivenOffset) s.ErrorDetailCode -= kPass1ForgivenOffset;
}

namespace {

// "20-7F,0A0-0EF,110-16F": the bytes of the listed hexadecimal ranges below `limit`.
int bytesInRanges(const std::string& ranges, int limit) {
  int total = 0;
  size_t at = 0;
  while (at < ranges.size()) {
    size_t comma = ranges.find(',', at);
    const std::string range = ranges.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    at = comma == std::string::npos ? ranges.size() : comma + 1;
    const size_t dash = range.find('-');
    try {
      // A single value counts as one byte. A range starting at or above limit adds nothing,
      // because last falls below first. With "20-7F,0A0-0EF" and limit 80h, the result is 96 + 0.
      const int first = std::stoi(range.substr(0, dash), nullptr, 16);
      const int last = std::min(
          limit - 1, dash == std::string::npos ? first : std::stoi(range.substr(dash + 1), nullptr, 16));
      if (last >= first) total += last - first + 1;
    } catch (const std::exception&) {
      // a range that is no number adds nothing
    }
  }
  return total;
}

}  // namespace

RamUse UsedRam(const CompilerState& s) {
  const DeviceRecord& d = s.Device;
  RamUse ram;
  ram.total = bytesInRanges(d.FileRanges, INT_MAX);
  int variables = 0, blockZero = 0;
  for (int n = 0; n < static_cast<int>(d.VarBlockStart.size()); ++n) {
    // A block counts only once VARBn was read, or when it is the block the allocator is filling.
    if (d.VarBlockAllocStart[n] < 0 && !(s.AllocStarted && n == s.AllocBlock)) continue;
    const int size = d.VarBlockEnd[n] - d.VarBlockStart[n] + 1;
    int taken = d.VarBlockAllocStart[n];
    if (!s.AllocStarted && n == 0 && s.OldVar)
      taken += static_cast<int>(d.Var8Letters.size() + 2 * d.Var16Letters.size());
    if (s.AllocStarted) {
      // the allocator has left the blocks before its own, and with AllocUsed < 0 all of them
      if (s.AllocUsed < 0 || n < s.AllocBlock) taken = size;
      else if (n == s.AllocBlock) taken = s.AllocUsed;
    }
    variables += std::clamp(taken, 0, size);
    if (n == 0) blockZero = size;
  }
  // The runtime registers lie in bank 0 beside AUTO block 0; the other banks hold AUTO blocks only,
  // and what of them no block covers is free, not taken.
  const int bankZeroEnd = TargetOf(s).bankSize();
  // Take ranges "20-7F", a bank of 80h bytes, and a block 0 of 80 bytes holding 10 variables: 96 -
  // 80 + 10 = 26 used.
  ram.used = std::max(0, bytesInRanges(d.FileRanges, bankZeroEnd) - blockZero) + variables;
  return ram;
}

std::string RamHeaderLine(const RamUse& ram) {
  return ";RAM:          " + std::to_string(ram.used) + " of " + std::to_string(ram.total) + " bytes";
}

std::string StatementSyntax(const std::string& keyword) {
  static const std::string_view kHelp =
#include "compiler/statement_help.inc"
      ;
  std::vector<std::string> forms, blockForms;
  bool inBlock = false;
  size_t at = 0;
  // Scanning stops as soon as one syntax line yields a matching form, so only that line's forms
  // are used.
  while (at < kHelp.size() && forms.empty()) {
    size_t end = kHelp.find('\n', at);
    if (end == std::string_view::npos) end = kHelp.size();
    std::string line(kHelp.substr(at, end - at));
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("= ")) {
      if (inBlock) break;  // the statement's block is over: its lines are all there is
      // Headers list keywords separated by blanks, and padding both sides with blanks makes the
      // match whole-word.
      inBlock = (" " + line.substr(1) + " ").find(" " + keyword + " ") != std::string::npos;
    } else if (inBlock && line.starts_with(": ")) {
      const std::string syntax = line.substr(2);
      blockForms.push_back(syntax);
      // " | " separates forms; inside brackets it separates choices of one operand
      size_t from = 0;
      int depth = 0;
      for (size_t i = 0; i <= syntax.size(); ++i) {
        if (i < syntax.size() && (syntax[i] == '[' || syntax[i] == '(')) ++depth;
        if (i < syntax.size() && (syntax[i] == ']' || syntax[i] == ')')) --depth;
        // i == size is a final split point, so the last form is taken too. After a split, i skips
        // the rest of " | ".
        if (i < syntax.size() && !(depth == 0 && syntax.compare(i, 3, " | ") == 0)) continue;
        const std::string form = syntax.substr(from, i - from);
        if (form == keyword || form.starts_with(keyword + " ")) forms.push_back(form);
        from = i + 3;
        i += 2;
      }
    }
  }
  // When no form starts with the keyword, every syntax line of the block is offered instead,
  // joined by " or ".
  const std::vector<std::string>& chosen = forms.empty() ? blockForms : forms;
  std::string text;
  for (const std::string& f : chosen) text += (text.empty() ? "" : " or ") + f;
  return text;
}

void ExplainStatementError(CompilerState& s) {
  static constexpr int kExplained[] = {msg::SyntaxError, msg::WrongOperandCount, msg::InvalidPort,
                                       msg::VariableRequired, msg::NameOrNumberExpected};
  const int code = s.ErrorCode;
  if (std::find(std::begin(kExplained), std::end(kExplained), code) == std::end(kExplained)) return;
  // A detail already attached to this code, such as a column and hint, is kept rather than
  // replaced.
  if (s.ErrorDetailCode == code || s.Keyword.empty()) return;
  const std::string syntax = StatementSyntax(s.Keyword);
  if (!syntax.empty()) RaiseErrorAt(s, code, s.Keyword, "expected " + syntax);
}

void ReportWarning(CompilerState& s, int number) {
  std::string text = Message(s, number);
  // Pass 2 meets the same warnings again: they are counted and shown in pass 1 only.
  if (!s.Status.silent() && s.Pass == 1) {
    ++s.WarningCount;
    s.Status.replaceLine(
        9, Message(s, msg::WarningInLine) + " " + std::to_string(s.TotalLineCount) + "  " + text);
  }
  if (s.Pass == 2)
    appendErr(s, s.SourceName + ".BAS (" + std::to_string(s.TotalLineCount) + "): WARNING: " + text);
  // In both passes, the warning also goes through WriteSrcLine as a ";" line.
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
    // An include name is followed by ": ", and the main file name by " : ".
    std::string fileShown = s.ReadingInclude ? file + ": " : file + " : ";
    s.Status.statusLine("file: " + fileShown + "errors found in line: (" + line + ") " +
                        ErrorText(s, s.ErrorCode));
    appendErr(s, file + " (" + line + "): ERROR: " + ErrorText(s, s.ErrorCode));
  }
  if (s.WarningCount > 0) {
    std::string summary = "warnings: " + std::to_string(s.WarningCount);
    s.Status.statusLine(summary);
    appendErr(s, summary);
  }
}

}  // namespace ky::compiler
