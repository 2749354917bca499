// The line processor: upper-casing, labels and keyword (SplitLine), and the statement dispatch
// with what every statement gets around it: source comment, interrupt guard, automatic clrwdt.
#pragma once
#include <string>
#include <vector>

#include "compiler/core/state.h"

namespace ky::compiler {

inline constexpr const char* kNoKeyword = "KEIN";

// While a statement of the main program runs with interrupts held off, this bit of ERR_ keeps
// whether they were on before it; code inside such a statement must not write ERR_ as a whole.
inline constexpr const char* kGuardFlag = "ERR_,6";
// Whether the program's main statements are held off from its interrupt routine that way (it has
// one and no save area), and whether the statement being compiled is one of them.
bool InterruptGuardUsed(const CompilerState& s);
bool InterruptGuardApplies(const CompilerState& s);
// Interrupts off, the enable bit found kept in kGuardFlag; and given back from there.
void HoldOffInterrupts(CompilerState& s);
void RestoreInterrupts(CompilerState& s);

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
