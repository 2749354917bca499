// Writing the assembler output. Every generator writes through these operations, so the line
// layout, bank selection, source comments and the program-word count live in one place.
#pragma once
#include <string>

#include "compiler/core/state.h"

namespace ky::compiler {

// "          movwf     PORTB": ten blanks, the mnemonic padded to ten, then the operands.
std::string InstructionLine(const std::string& mnemonic, const std::string& operands);
// "$$SERO    goto      $$SERO_": the label fills the indent; a label of ten or more characters
// is followed by one blank so that the assembler still sees the mnemonic.
std::string LabelledInstructionLine(const std::string& label, const std::string& mnemonic,
                                    const std::string& operands);
// Writes such a line, as the runtime routine texts are written.
void WriteLabelledLine(CompilerState& s, const std::string& label, const std::string& mnemonic,
                       const std::string& operands = {});
// 18-series byte table: W (first masked with `mask` unless it is empty) indexes the bytes at
// label `data`; the entry returns the byte in W. The bytes follow the reader.
void WriteTblrdTable(CompilerState& s, const std::string& entry, const std::string& mask,
                     const std::string& data, const std::string& bytes);

void WriteSrcLine(CompilerState& s, const std::string& text);
// ";text" becomes ";" F8h "~" F8h + the line count in five digits + "text".
void WriteSourceComment(CompilerState& s, const std::string& text);
// Writes the pending source comment of the line (not while the frame is being written).
void FlushPendingComment(CompilerState& s);

void EmitInstruction(CompilerState& s, const std::string& mnemonic, const std::string& operand = {},
                     const std::string& extra = {}, const std::string& secondOperand = {},
                     const std::string& secondMnemonic = {});
void EmitDirect(CompilerState& s, const std::string& mnemonic, const std::string& operand = {},
                const std::string& extra = {}, const std::string& secondOperand = {},
                const std::string& secondMnemonic = {});
void EmitPlain(CompilerState& s, const std::string& mnemonic, const std::string& operand = {});
void EmitLabel(CompilerState& s, const std::string& text);
void AddProgramWords(CompilerState& s, int n);
// Error 29 once the estimate has passed the device's program memory.
void CheckProgramSize(CompilerState& s);
// The program words of the output lines from `from` on, as the assembler will place them; -1
// when an org among them moves the placement.
int WordsOfLinesFrom(const CompilerState& s, size_t from);
void SelectBank(CompilerState& s, int address);
void DeselectBank(CompilerState& s, int address);

// A user label at the start of a line, with its colon: pass 1 records it, pass 2 writes it.
void DefineLabel(CompilerState& s, const std::string& labelWithColon);
int FindLabel(const CompilerState& s, const std::string& name);

void WriteListingHeader(CompilerState& s);
// NAME.DBG: one record per line that produced code, then the symbol list; NAME.tds symbols.
void WriteDebugRecord(CompilerState& s);
void WriteSymbolList(CompilerState& s);
std::vector<std::string> SymbolFileLines(const CompilerState& s);

extern const char* const kCompilerVersion;

}  // namespace ky::compiler
