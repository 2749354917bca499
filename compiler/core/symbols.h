// The symbol table: device registers from the device symbol file first, then the user's names.
// Entries are numbered from 1 in the documented sense; Symbols[k-1] is entry k.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "compiler/core/state.h"

namespace ky::compiler {

constexpr int kMaxSymbols = 1749;

// Index into s.Symbols of the first entry with this name; -1 when there is none.
int LookupSymbol(const CompilerState& s, const std::string& name);

// The lines of the section ":device" of a device data file: trailing blanks removed, lines that
// begin with ":" or a blank left out, up to the line ":" alone. nullopt when there is no section.
std::optional<std::vector<std::string>> DeviceSection(const std::vector<std::string>& lines,
                                                      const std::string& device);

// The device symbol file in the program folder: "DEFAULT.EQU", or "KY_DOD16.EQU" under $OLDVAR.
std::string DeviceSymbolFile(const CompilerState& s);

// Appends the predefined symbols of the selected device. Errors 58 (no file), 51 (no section)
// are set in s.ErrorCode and returned; 0 when the symbols were loaded.
int LoadDeviceSymbols(CompilerState& s);

// "0AH" -> 10, "101B" -> 5, "12" -> 12; nullopt when the text is no such number.
std::optional<long> EquValue(const std::string& text);

}  // namespace ky::compiler
