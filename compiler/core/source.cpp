#include "compiler/core/source.h"

#include <cctype>
#include <deque>
#include <string_view>

#include "common/paths.h"
#include "common/textfile.h"
#include "compiler/core/dispatch.h"
#include "compiler/core/emit.h"
#include "compiler/core/frame.h"
#include "compiler/core/messages.h"
#include "compiler/core/tokens.h"

namespace ky::compiler {

namespace {

// Far beyond any real program; keeps a device file or a huge blob named as source from
// exhausting memory.
constexpr std::uintmax_t kMaxSourceBytes = 16u << 20;

bool hasDirectoryPart(const std::string& name) { return name.find_first_of("\\/:") != std::string::npos; }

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

// As UpperOutsideQuotes, and a character 'a' keeps its case too: it is a value, not a name.
std::string upperOutsideLiterals(const std::string& text) {
  std::string out;
  for (size_t p = 0; p < text.size();) {
    size_t literal = text.find('\'', p);
    while (literal != std::string::npos && !(literal + 2 < text.size() && text[literal + 2] == '\''))
      literal = text.find('\'', literal + 1);
    out += UpperOutsideQuotes(text.substr(p, literal == std::string::npos ? std::string::npos : literal - p));
    if (literal == std::string::npos) break;
    out += text.substr(literal, 3);
    p = literal + 3;
  }
  return out;
}

bool isBitDigit(char c) { return c >= '0' && c <= '7'; }

// "PORTB.3" is the bit form the BASIC side writes; the assembler wants "PORTB,3".
std::string dotBitAsOperands(const std::string& field) {
  size_t dot = field.find('.');
  bool form = dot != std::string::npos && dot > 0 && dot + 2 == field.size() && isBitDigit(field[dot + 1]) &&
              std::isalpha(static_cast<unsigned char>(field[0])) &&
              field.find_first_of(" ()+-*/&|^'") == std::string::npos;
  return form ? field.substr(0, dot) + "," + field.substr(dot + 1) : field;
}

// Operand fields of an ASM line, split at the commas outside parentheses and quotes and kept as
// written: "DW 1,2,3,4,5,6" keeps all six, "movlw (3+4)*2" and "movlw ','" keep their one field.
// A text in double quotes stands for its character codes ("AB" -> 65,66).
std::deque<std::string> asmOperandFields(const std::string& text) {
  std::string expanded = ExpandStringLiterals(text);
  std::deque<std::string> f;
  int depth = 0;
  bool quoted = false;
  std::string field;
  for (char c : expanded) {
    if (c == '\'') quoted = !quoted;
    if (!quoted && c == '(') ++depth;
    if (!quoted && c == ')') --depth;
    if (!quoted && depth <= 0 && c == ',') {
      f.push_back(dotBitAsOperands(trimBlanks(field)));
      field.clear();
    } else {
      field += c;
    }
  }
  if (!trimBlanks(field).empty() || !f.empty()) f.push_back(dotBitAsOperands(trimBlanks(field)));
  while (f.size() < 4) f.emplace_back();
  // The emitter writes four fields; the ones behind them go on behind the fourth.
  for (size_t k = 4; k < f.size(); ++k)
    if (!f[k].empty()) f[3] += "," + f[k];
  f.resize(4);
  return f;
}

// "HERE_ EQU $" names a value, not a place in the program: the name stays on the EQU's line.
bool namesAValue(const std::string& label, const std::string& mnemonic) {
  return !label.empty() && (mnemonic == "EQU" || mnemonic == "SET");
}

}  // namespace

bool LoadSourceFile(const std::string& path, SourceText& text, const FileSystem& files) {
  text = SourceText{};
  auto bytes = files.readBytes(path, kMaxSourceBytes);
  if (!bytes) return false;
  if (bytes->starts_with(kUtf8ByteOrderMark))
    bytes->erase(0, std::char_traits<char>::length(kUtf8ByteOrderMark));
  text.lines = splitLines(*bytes);
  // A line saved as UTF-8 becomes the CP1252 bytes the program sends; a character with no such
  // byte is refused at its line when the line is compiled.
  for (size_t i = 0; i < text.lines.size(); ++i) {
    bool unmapped = false;
    if (auto cp1252 = utf8LineToCp1252(text.lines[i], unmapped)) text.lines[i] = std::move(*cp1252);
    if (unmapped) text.unmapped.push_back(i);
  }
  return true;
}

bool SourceRemaining(const CompilerState& s) { return !s.Files[0].atEnd() || s.ReadingInclude; }

namespace {

std::string readFrom(CompilerState& s, SourceText& text) {
  s.LineNotCp1252 = s.LineNotCp1252 || text.nextUnmapped();
  return text.read();
}

}  // namespace

std::string ReadPhysicalLine(CompilerState& s) {
  if (!s.ReadingInclude) return readFrom(s, s.Files[0]);
  if (s.Files[s.IncludeLevel].atEnd()) {
    // one level is closed per call; the line then comes from the level below
    s.Files[s.IncludeLevel] = SourceText{};
    --s.IncludeLevel;
    if (s.IncludeLevel < 1) {
      s.ReadingInclude = false;
      s.IncludeLevel = 0;
      return readFrom(s, s.Files[0]);
    }
  }
  return readFrom(s, s.Files[s.IncludeLevel]);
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
  if (!LoadSourceFile(name, s.Files[level], *s.Storage)) {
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
  text = upperOutsideLiterals(text);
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
  if (namesAValue(label, mnemonic)) {
    WriteSrcLine(s, LabelledInstructionLine(label, mnemonic, trimBlanks(text)));
    return;
  }
  if (!label.empty()) defineAsmLabel(s, label);
  if (mnemonic.empty()) return;
  if (mnemonic == "LIST") {
    WriteSourceComment(s, ";" + statement);
    WriteSrcLine(s, "         " + statement);
    return;
  }
  std::deque<std::string> f = asmOperandFields(text);
  EmitInstruction(s, mnemonic, f[0], f[1], f[3], f[2]);
}

}  // namespace ky::compiler
