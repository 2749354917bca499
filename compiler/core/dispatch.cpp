#include "compiler/core/dispatch.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compiler/core/diagnostics.h"
#include "compiler/core/emit.h"
#include "compiler/core/frame.h"
#include "compiler/core/generators.h"
#include "compiler/core/messages.h"
#include "compiler/core/source.h"
#include "compiler/core/target.h"

namespace ky::compiler {

namespace {

constexpr size_t kMaxKeywordPosition = 13;  // a statement word is found within 13 characters
constexpr size_t kMaxLabelLength = 16;

enum class Match { Exact, Prefix, PrefixWhenUnmatched, Guard };

struct Row {
  const char* words;  // blank-separated statement words (for prefix rows: the prefix)
  bool armsSingleStep;
  bool executable;
  bool firstBlock = false;  // statements that jump away or declare: no re-enable after them
  Match match = Match::Exact;
};

// The statement words in the order they are compared. Arms single-step / executable as marked.
// clang-format off
const Row kRows[] = {
    // no guard: these jump away or use no runtime register (ON keeps its index in W)
    {"GOTO", true, true, true},      {"GOSUB", true, true, true},    {"RETURN", true, true, true},
    {"SLEEP", true, true, true},     {"DOZE", true, true, true},     {"ON", true, true, true},
    {"END", true, true, true},       {"ERR", true, true, true},      {"ASM", true, false, true},
    {"XTAL", false, false, true},
    {"CLK1XTAL", false, false, true}, {"CALVAL", false, false, true}, {"DEFINE", false, false, true},
    {"CONFIG", false, false, true},  {"REM", false, false, true},    {"DATE", false, false, true},
    {"TIME", false, false, true},    {"TRIS", true, false, true},    {"INTERRUPT", true, true, true},
    {"INTPROC", true, true, true},   {"INTEND", true, true, true},
    {"CLRWDT", false, false},        {"$LRANGE", false, false},      {"$LIST", false, false},
    {"$DBGLOFFS $VCFG $CCON $CCOFF", false, false},
    {"$SELFPRG", false, true},
    {"$DEBUG $TRON $TROFF $GSUBCNT $WDTUSR $NOLIBCW $OSCCON $PLLON $NDABO $INITVAR $/M_OBJ "
     "$OBJ2HEX $LST2COD $OLDVAR $NCALDEF",
     false, false},
    {"CONF", false, false, false, Match::PrefixWhenUnmatched},
    {"$I2C4X", false, false},        {"TXDDELAY", false, false},     {"ADDELAY", false, false},
    {"$PLAINCODE", false, false},
    {"LCDTYPE LCDCTRST", true, false},
    {"DATA", false, false},
    {"", false, false, false, Match::Guard},
    // FOR ends with its loop label, so the loop-back of NEXT passes the restore written after it
    {"FOR NEXT RANDOM", true, true},
    {"LET INC DEC", true, true},
    {"TOGGLE HIGH LOW REVERS SET RES", true, true},
    {"INKEY", true, true},           {"INPUT", true, true},          {"POKE PEEK VARPTR", true, true},
    {"EEDATA", false, false, false, Match::Prefix},
    {"BITPOS", true, true},          {"OUTPUT", true, true},         {"PULSOUT", true, true},
    {"READ WRITE", true, true},      {"ADINP", true, true},          {"PRINT PRINT_8_16", true, true},
    {"SERIN SEROUT SETBAUD", true, true},
    {"SOUND LOFREQ", true, true},    {"PLAY", true, true},           {"DTMFOUT", true, true},
    {"BUTTON", true, true},
    {"SHL SHR ROTL ROTR ROTL8 ROTR8 SWAP", true, true},
    {"LOOKUP", true, true},          {"OUTP", true, true},           {"INP", true, true},
    {"LOOKDN", true, true},          {"PULSIN PULS_IN FREQIN RCTIME", true, true},
    {"PWM", true, true},
    {"LOCATE LCDINIT LCDWRITE VEREZOV LCDCLEAR LCDDELAY LCDHOME CURSON CURSOFF", true, true},
    {"WAIT DELAY", true, true},      {"I2CINIT I2CHARDS", false, true},
    {"I2CWRB I2CRDB I2CRDBN I2CWRITE I2CWR I2CREAD I2CRD I2CSP I2CST I2CSLAVE", true, true},
    {"I2CDELAY", false, true},       {"CLOCK CLOCK0 CLOCK1", false, true},
    {"READDATA RESTORE", true, true},
    {"CONASC BINTOASC CONDEZ CONDEC BINTODEC BINTOBCD", true, true},
    {"PCKEYOUT PCKEYINP", true, true},
    {"SELFPROG", true, true},
};
// clang-format on

bool listContains(std::string_view words, std::string_view word) {
  while (!words.empty()) {
    size_t end = words.find(' ');
    if (words.substr(0, end) == word) return true;
    if (end == std::string_view::npos) break;
    words.remove_prefix(end + 1);
  }
  return false;
}

// The key under which the row's generator is registered for this keyword.
std::string generatorKey(const Row& row, const std::string& keyword) {
  return row.match == Match::Exact ? keyword : std::string(row.words);
}

bool rowMatches(const Row& row, const std::string& keyword, bool matchedBefore) {
  switch (row.match) {
    case Match::Exact: return listContains(row.words, keyword);
    case Match::Prefix: return keyword.starts_with(row.words);
    case Match::PrefixWhenUnmatched: return !matchedBefore && keyword.starts_with(row.words);
    case Match::Guard: return false;
  }
  return false;
}

// The rows that a keyword can reach, guards included, in table order. Every line is dispatched, and
// most of the table's words are then not compared again for a keyword seen before.
const std::vector<int>& candidateRows(const std::string& keyword) {
  constexpr size_t kKeptKeywords = 4096;
  thread_local std::unordered_map<std::string, std::vector<int>> known;
  auto found = known.find(keyword);
  if (found != known.end()) return found->second;
  std::vector<int> rows;
  bool matched = false;
  for (int k = 0; k < static_cast<int>(std::size(kRows)); ++k) {
    bool hit = rowMatches(kRows[k], keyword, matched);
    matched = matched || hit;
    if (hit || kRows[k].match == Match::Guard) rows.push_back(k);
  }
  if (known.size() >= kKeptKeywords) known.clear();
  return known.emplace(keyword, std::move(rows)).first->second;
}

// Interrupts off around a statement of the main program, so that the interrupt routine cannot
// change the runtime registers the statement works in. The enable bit found is kept in
// kGuardFlag and given back afterwards: a program that turned interrupts off keeps them off.
// SET GIE / RES INTCON,7 change the enable bit themselves and must not be undone.
void disableInterruptsBefore(CompilerState& s) {
  if ((s.Keyword == "SET" || s.Keyword == "RES") &&
      (s.LineText.starts_with("GIE ") || s.LineText.starts_with("INTCON,7"))) {
    s.ReenableInterrupts = false;
    return;
  }
  HoldOffInterrupts(s);
}

void callGenerator(CompilerState& s, const std::string& key) {
  if (Generator g = FindGenerator(key)) g(s, s.LineText);
  else s.ErrorCode = msg::SyntaxError;  // not yet compiled by this compiler: never silently dropped
}

}  // namespace

void HoldOffInterrupts(CompilerState& s) {
  if (s.Pass == 2) EnsureFrame(s);  // the guard may be the first instruction of the program
  EmitPlain(s, "bcf", kGuardFlag);
  EmitPlain(s, "btfsc", "GIE");
  EmitPlain(s, "bsf", kGuardFlag);
  EmitPlain(s, "bcf", "GIE");
}

void RestoreInterrupts(CompilerState& s) {
  EmitPlain(s, "btfsc", kGuardFlag);
  EmitPlain(s, "bsf", "GIE");
}

bool InterruptGuardUsed(const CompilerState& s) {
  return s.InterruptsUsed && TargetOf(s).hasInterrupts() && (!s.SaveAreaDefined || s.InterruptArith32);
}

bool InterruptGuardApplies(const CompilerState& s) {
  if (!InterruptGuardUsed(s) || s.InInterruptProc || s.Keyword == kNoKeyword) return false;
  return !s.SaveAreaDefined || std::ranges::binary_search(s.Arith32Statements, s.StatementOrdinal);
}

std::string UpperOutsideQuotes(std::string text) {
  bool inQuotes = false;
  for (char& c : text) {
    if (c == '"') inQuotes = !inQuotes;
    else if (!inQuotes && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Worked example: "START: LOOP:  GOTO START " defines START and LOOP (the empty word between the
// two blanks is skipped) and leaves Keyword GOTO, LineText "START ".
void SplitLine(CompilerState& s, const std::string& input) {
  std::string text = input.empty() ? " " : input;
  if (text.back() != ' ') text += ' ';
  s.Keyword.clear();
  while (s.Keyword.empty()) {
    size_t p = text.find(' ');
    if (p == std::string::npos || p + 1 > kMaxKeywordPosition) {
      p = text.find('(');
      if (p == std::string::npos || p + 1 > kMaxKeywordPosition) p = text.find(':');
    }
    if (p == std::string::npos) {
      s.Keyword = kNoKeyword;
      break;
    }
    s.Keyword = text.substr(0, p);
    if (text[p] == ':') {
      if (s.Keyword.size() > kMaxLabelLength) s.ErrorCode = msg::NameTooLong;
      s.Keyword += ':';
    }
    text.erase(0, p + 1);
    if (!s.Keyword.empty() && s.Keyword.back() == ':') {
      if (!IsSkipping(s)) DefineLabel(s, s.Keyword);
      s.Keyword.clear();
    }
  }
  s.LineText = text;
  if (s.Keyword == kNoKeyword) {
    size_t eq = text.find('='), rem = text.find("REM");
    if (eq != std::string::npos && rem != std::string::npos && eq < rem) s.Keyword.clear();
  }
}

void ProcessLine(CompilerState& s, const std::string& line) {
  SplitLine(s, UpperOutsideQuotes(line));
  const std::string& kw = s.Keyword;
  if (kw == "$IF" || kw == "$ELSE" || kw == "$ENDIF") {
    Conditional(s, kw, s.LineText);
  } else if (IsSkipping(s)) {
    return;
  } else if (kw == "$INCLUDE") {
    OpenInclude(s, s.LineText);
  } else if (kw == kIfStatement) {
    callGenerator(s, kIfStatement);
  } else {
    Dispatch(s, false);
  }
}

std::vector<std::string> DispatchedStatementWords() {
  std::vector<std::string> words;
  for (const Row& row : kRows) {
    if (row.match == Match::Guard || row.match == Match::PrefixWhenUnmatched) continue;
    std::string_view list = row.words;
    while (!list.empty()) {
      size_t end = list.find(' ');
      words.emplace_back(list.substr(0, end));
      list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
    }
  }
  words.emplace_back(kIfStatement);
  return words;
}

void Dispatch(CompilerState& s, bool assignmentAllowed) {
  ++s.StatementOrdinal;
  s.Arith32Touched = false;
  s.ReenableInterrupts = true;
  s.SingleStepArmed = false;
  if (s.Keyword == "INTPROC") s.InInterruptProc = true;
  bool matched = false, executable = true;
  // a generator may change the keyword; from then on every row is tried again
  const std::string keyword = s.Keyword;
  const std::vector<int>& candidates = candidateRows(keyword);
  size_t next = 0;
  for (int k = 0; k < static_cast<int>(std::size(kRows)); ++k) {
    if (s.Keyword == keyword) {
      while (next < candidates.size() && candidates[next] < k) ++next;
      if (next == candidates.size()) break;
      k = candidates[next];
    }
    const Row& row = kRows[k];
    if (row.match == Match::Guard) {
      if (!matched && executable && InterruptGuardApplies(s)) disableInterruptsBefore(s);
      continue;
    }
    if (!rowMatches(row, s.Keyword, matched)) continue;
    matched = true;
    if (!row.executable) executable = false;
    if (row.firstBlock) s.ReenableInterrupts = false;
    if (row.armsSingleStep && s.DebugMode && !assignmentAllowed) s.SingleStepArmed = true;
    callGenerator(s, generatorKey(row, s.Keyword));
  }
  bool noKeyword = s.Keyword == kNoKeyword;
  if (!matched && !noKeyword && assignmentAllowed) {
    // An assignment after THEN/ELSE is an executable statement like LET: it gets the re-enable
    // that matches the disable written before it.
    callGenerator(s, kAssignment);
    matched = true;
  }
  if (matched) ExplainStatementError(s);
  FlushPendingComment(s);
  if (matched || noKeyword) {
    if (s.ReenableInterrupts && executable && InterruptGuardApplies(s)) RestoreInterrupts(s);
    if (executable && s.WatchdogOn && !s.NoAutoClrwdt && !noKeyword) {
      if (s.Pass == 2) EnsureFrame(s);
      EmitInstruction(s, "clrwdt");
    }
  } else {
    const bool assignment = s.LineText.find_first_not_of(' ') != std::string::npos &&
                            s.LineText[s.LineText.find_first_not_of(' ')] == '=';
    RaiseErrorAt(s, msg::SyntaxError, s.Keyword, assignment ? "an assignment begins with LET" : "");
  }
  if (s.Pass == 1 && s.Arith32Touched) {
    if (s.InInterruptProc) s.InterruptArith32 = true;
    else s.Arith32Statements.push_back(s.StatementOrdinal);  // ascending: found by binary search
  }
  if (s.Keyword == "INTEND") s.InInterruptProc = false;
}

}  // namespace ky::compiler
