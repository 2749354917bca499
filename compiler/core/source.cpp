#include "compiler/core/source.h"

#include <deque>
#include <filesystem>
#include <string_view>

#include "common/paths.h"
#include "common/textfile.h"
#include "compiler/core/messages.h"
#include "compiler/core/dispatch.h"
#include "compiler/core/emit.h"
#include "compiler/core/frame.h"
#include "compiler/core/tokens.h"

namespace ky::compiler {

namespace {

// Far beyond any real program; keeps a device file or a huge blob named as source from
// exhausting memory.
constexpr std::uintmax_t kMaxSourceBytes = 16u << 20;

bool hasDirectoryPart(const std::string& name) {
  return name.find_first_of("\\/:") != std::string::npos;
}

std::string drivePart(const std::string& name) {
  return name.size() >= 2 && name[1] == ':' ? name.substr(0, 2) : std::string();
}

std::string trimBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Cuts the word up to the first blank off the front of `text`.
std::string cutWord(std::string& text) {
  size_t p = text.find(' ');
  std::string word = text.substr(0, p);
  text.erase(0, p == std::string::npos ? text.size() : p + 1);
  return word;
}

void defineAsmLabel(CompilerState& s, const std::string& label) {
  if (s.Pass == 2) {
    EnsureFrame(s);
    EmitLabel(s, label);
    int k = FindLabel(s, label);
    if (k >= 0) s.LabelTable[k].words = s.ProgramWords;
    return;
  }
  if (FindLabel(s, label) >= 0) {
    s.ErrorCode = msg::NameDefinedTwice;
    return;
  }
  if (static_cast<int>(s.LabelTable.size()) >= kMaxLabels) {
    s.ErrorCode = msg::TableFull;
    return;
  }
  s.LabelTable.push_back({label, s.ProgramWords, s.DataItemCount});
}

// Operand fields of an ASM line: "W + 1" and "X << 2" were cut into several tokens and are put
// back together, so that the assembler sees the expression as the user wrote it.
std::deque<std::string> asmOperandFields(const CompilerState& s, const std::string& mnemonic) {
  std::deque<std::string> f(s.Tokens.begin() + 1, s.Tokens.begin() + 1 + s.TokenCount);
  while (f.size() < 6) f.emplace_back();
  if ((f[1] == "+" && f[2] == "+") || (f[1] == "-" && f[2] == "-")) {
    f[1] += f[2];
    f.erase(f.begin() + 2);
  }
  std::string_view second = f[1];
  bool shift = mnemonic == "MOV" && (second.starts_with(">>") || second.starts_with("<<"));
  if (second.starts_with("++") || second.starts_with("--") || second.starts_with("<>") || shift) {
    f[1] += f[2];
    f.erase(f.begin() + 2);
  } else if (!second.empty() && std::string_view("&*+-/<>^|").find(second[0]) != std::string_view::npos) {
    f[0] += " " + f[1] + " " + f[2];
    f.erase(f.begin() + 1, f.begin() + 3);
  }
  while (f.size() < 4) f.emplace_back();
  return f;
}

}  // namespace

bool LoadSourceFile(const std::string& path, SourceText& text) {
  text = SourceText{};
  std::string resolved = resolveFile(path);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(resolved, ec)) return false;
  if (std::filesystem::file_size(resolved, ec) > kMaxSourceBytes || ec) return false;
  auto bytes = readBytes(resolved);
  if (!bytes) return false;
  text.lines = splitLines(*bytes);
  return true;
}

bool SourceRemaining(const CompilerState& s) { return !s.Files[0].atEnd() || s.ReadingInclude; }

std::string ReadPhysicalLine(CompilerState& s) {
  if (!s.ReadingInclude) return s.Files[0].read();
  if (s.Files[s.IncludeLevel].atEnd()) {
    // one level is closed per call; the line then comes from the level below
    s.Files[s.IncludeLevel] = SourceText{};
    --s.IncludeLevel;
    if (s.IncludeLevel < 1) {
      s.ReadingInclude = false;
      s.IncludeLevel = 0;
      return s.Files[0].read();
    }
  }
  return s.Files[s.IncludeLevel].read();
}

// Worked example: with the source PROJ/TEST, "$INCLUDE LIB" opens PROJ/LIB.inc; with
// C:\PROJ\TEST it opens C:LIB.inc; "$INCLUDE D:\X\LIB.INC" opens that name unchanged.
void OpenInclude(CompilerState& s, const std::string& operands) {
  std::string name = trimBlanks(operands);
  if (name.find('.') == std::string::npos) name += ".inc";
  if (name.find(':') == std::string::npos) name = drivePart(s.SourceName) + name;
  if (!hasDirectoryPart(name)) name = s.SourceDir + name;
  // An include that cannot be entered is reported at its $INCLUDE line, where the user can fix
  // it, not at line 0 of a file that was never read.
  if (s.IncludeLevel + 1 >= kMaxIncludeLevel) {
    s.ErrorCode = msg::IncludeNestedTooDeep;
    return;
  }
  int level = s.IncludeLevel + 1;
  if (!LoadSourceFile(name, s.Files[level])) {
    s.ErrorCode = msg::FileNotFound;
    return;
  }
  s.IncludeLevel = level;
  s.ReadingInclude = true;
  s.IncludeLineNumber[level] = 0;
  s.IncludeName[level] = name;
}

bool IsSkipping(const CompilerState& s) { return s.CondSkip[s.CondLevel]; }

void Conditional(CompilerState& s, const std::string& keyword, const std::string& operands) {
  s.TokenCount = 0;
  if (!trimBlanks(operands).empty()) {
    SplitStatement(s, operands);
    ResolveNames(s);
  }
  if (keyword == "$IF") {
    if (s.CondLevel >= kMaxCondLevel) {
      s.ErrorCode = msg::ConditionalNestedTooDeep;
      return;
    }
    ++s.CondLevel;
    s.CondSkip[s.CondLevel] = s.TokenCount >= 1 && s.Tokens[1] == "0";
  } else if (s.CondLevel == 0) {
    s.ErrorCode = msg::ConditionalUnbalanced;
  } else if (keyword == "$ELSE") {
    s.CondSkip[s.CondLevel] = !s.CondSkip[s.CondLevel];
  } else {
    s.CondSkip[s.CondLevel] = false;
    --s.CondLevel;
  }
}

// Worked example: "LOOP  decfsz count,f ; again" writes the label LOOP and then
// "          DECFSZ    COUNT,F"; the comment is dropped.
void ProcessAsmLine(CompilerState& s, const std::string& line) {
  // a REM starts a comment like ";" does; the comment is not passed on
  std::string text = line.substr(0, std::min(upper(line).find("REM "), line.find(';')));
  text = UpperOutsideQuotes(text);
  std::string label;
  if (!text.empty() && text[0] != ' ') label = cutWord(text);
  text.erase(0, std::min(text.find_first_not_of(" ,"), text.size()));
  std::string statement = text;
  std::string mnemonic = cutWord(text);
  // ENDASM closes the block also when written in the first column, where a word is a label
  if (mnemonic == "ENDASM" || (label == "ENDASM" && mnemonic.empty())) {
    s.InAsmBlock = false;
    return;
  }
  if (!label.empty()) defineAsmLabel(s, label);
  if (mnemonic.empty()) return;
  if (mnemonic == "LIST") {
    WriteSourceComment(s, ";" + statement);
    WriteSrcLine(s, "         " + statement);
    return;
  }
  SplitStatement(s, text);
  std::deque<std::string> f = asmOperandFields(s, mnemonic);
  EmitInstruction(s, mnemonic, f[0], f[1], f[3], f[2]);
}

}  // namespace ky::compiler
