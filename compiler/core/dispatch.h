// The line processor: upper-casing, labels and keyword (SplitLine), and the statement dispatch
// with what every statement gets around it: source comment, interrupt guard, automatic clrwdt.
#pragma once
#include <string>
#include <vector>

#include "compiler/core/state.h"

namespace ky::compiler {

inline constexpr const char* kNoKeyword = "KEIN";

// Upper case outside double quotes: PRINT "Hi" stays PRINT "Hi" with its string intact.
std::string UpperOutsideQuotes(std::string text);

// Cuts labels and the statement word off `text` into Keyword and LineText.
void SplitLine(CompilerState& s, const std::string& text);

// One logical line outside an ASM block.
void ProcessLine(CompilerState& s, const std::string& line);

// Every word that starts a statement, in the order the dispatcher compares them, IF last; the
// keyword table misses some of them (DEFINE, DATE, VARPTR ...), the editor colours them all.
std::vector<std::string> DispatchedStatementWords();

// Calls the generator of Keyword with LineText. assignmentAllowed (after THEN/ELSE): a line
// whose first word is no statement is an assignment without LET.
void Dispatch(CompilerState& s, bool assignmentAllowed);

}  // namespace ky::compiler
