// Source reading below the statements: physical lines from the main file and nested include
// files, ASM ... ENDASM lines, and conditional compilation with $IF/$ELSE/$ENDIF.
#pragma once
#include <string>

#include "compiler/core/state.h"

namespace ky::compiler {

// Reads a source file that is a regular file of sane size; false when it cannot be read.
bool LoadSourceFile(const std::string& path, SourceText& text, const FileSystem& files);

// The next physical line: from the include file of the current level, or from the main file.
std::string ReadPhysicalLine(CompilerState& s);
// True while lines remain to be read in this pass.
bool SourceRemaining(const CompilerState& s);

void OpenInclude(CompilerState& s, const std::string& operands);
void Conditional(CompilerState& s, const std::string& keyword, const std::string& operands);
bool IsSkipping(const CompilerState& s);
void ProcessAsmLine(CompilerState& s, const std::string& line);

}  // namespace ky::compiler
