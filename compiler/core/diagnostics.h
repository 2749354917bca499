// Errors and warnings: the pass-1 filter, the warning report after a line, and the final report
// into the status window and NAME.ERR in the form the editor and the chain driver read.
#pragma once
#include <string>

#include "compiler/core/state.h"

namespace ky::compiler {

// Fills the 100 messages with their numbers, then with the lines of the file (70 characters
// each); false when the file cannot be read.
bool LoadMessageTable(CompilerState& s, const std::string& path);

// End of a line: in pass 1 forgets the errors about names not yet known, and turns 10nn into nn.
void FilterLineError(CompilerState& s);

// Raises `code` with what it is about: the token as the line shows it, its column, and a hint.
void RaiseErrorAt(CompilerState& s, int code, const std::string& token, const std::string& hint = {});

// "0F0H", as the assembler spells hexadecimal: the hint "write hexadecimal as $F0"; else empty.
std::string HexadecimalHint(const std::string& token);

// RAM of the part (its general-purpose registers) and how much of it the program has taken: the
// runtime registers and whatever else lies outside the AUTO blocks, plus the AUTO variables.
struct RamUse {
  int used = 0;
  int total = 0;
};
RamUse UsedRam(const CompilerState& s);
// ";RAM:          37 of 368 bytes": the header line of NAME.SRC that the build chain reports.
std::string RamHeaderLine(const RamUse& ram);

// The message of `code` with what RaiseErrorAt added to it.
std::string ErrorText(const CompilerState& s, int code);

// "LOCATE line column": the forms of a statement as the help teaches them ("" for a word the help
// does not explain).
std::string StatementSyntax(const std::string& keyword);

// After a statement: an error it raised without saying more names the statement's word and its
// column, and the form that is expected.
void ExplainStatementError(CompilerState& s);

void ReportWarning(CompilerState& s, int number);
void ReportAsmBlockError(CompilerState& s, int number);
void ReportFinalResult(CompilerState& s);

}  // namespace ky::compiler
