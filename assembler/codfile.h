// NAME.cod: the symbol file in the block format that gputils' gpasm writes and gpsim reads, so a
// simulator shows the program with its source lines, its labels and the BASIC variables by name.
//
// The file is a row of 512-byte blocks: block 0 is the directory (names, date, processor and the
// first/last block of every table); then the code blocks (256 words each), the memory map of the
// used word ranges, the source file names, the line records (word address -> source line) and
// the long symbol table.
#pragma once
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "assembler/assembler.h"

namespace za {

class ToolRun;

// Symbol types gpsim tells apart: a register gets the name (gpsim reads and shows it by name),
// an address becomes a label, a constant is listed only.
enum class CodSymbolType : uint16_t { Register = 2, Address = 46, Constant = 47 };

struct CodSymbol {
  std::string name;  // the bytes as in the source (CP1252)
  CodSymbolType type;
  uint32_t value;
};

struct CodContents {
  std::string codName;     // "blink.cod", for the directory
  std::string sourceName;  // "blink.SRC": the file the line records point into, beside the COD
  std::vector<CodSymbol> symbols;
  std::tm when{};  // date and time in the directory
};

// One variable line of the compiler's symbol file: "BSUM~B0~14", "P200~W0~24", "FLAG~B0~20,3".
struct TdsVariable {
  std::string name;
  char kind;  // B byte, W word, D double word
  int bank;
  int address;   // within the bank
  int bit = -1;  // a bit variable's bit
  int bytes() const { return kind == 'W' ? 2 : kind == 'D' ? 4 : 1; }
  int registerAddress() const { return bank * 128 + address; }
};
// nullopt for constants ("K~C~5"), device registers (X) and lines of other forms.
std::optional<TdsVariable> parseTdsLine(std::string line);

// The program's variables: the names the compiler's symbol file (NAME.tds) lists as bytes, words
// or double words ("BSUM~B0~14", "P200~W0~24"), at the register the assembly gave that name, or
// else at bank * 128 + address. Constants ("K~C~5"), bits and device registers are left out.
std::vector<CodSymbol> variablesFromSymbolFile(const std::vector<std::string>& tdsLines, const Assembly& a);

// Labels as addresses, the variables as registers, every other equate as a constant.
std::vector<CodSymbol> codSymbols(const Assembly& a, const std::vector<CodSymbol>& variables);

// The whole file; a.ok() is assumed.
std::vector<uint8_t> codImage(const Assembly& a, const CodContents& contents);

// gpsim follows a high-level source only through ";#CSRC file line" lines of a source whose name
// ends in ".asm". This is NAME.SRC line for line, each of the compiler's source comments
// (";\xF8~\xF800012 LET ...") turned into such a line for the BASIC file; nullopt when NAME.SRC
// has none (an assembler program).
std::optional<std::vector<std::string>> basicView(const std::vector<std::string>& source,
                                                  const std::string& basicName);
constexpr const char* kBasicViewExtension = ".src.asm";

// Writes base + ".cod" (lower case: gpsim takes only that spelling as a COD file) beside the
// source, replacing one spelled otherwise; the variables come from base + ".tds" when it exists.
// Beside a BASIC source the line records point into base + ".src.asm", the BASIC view above.
bool writeCodFile(const ToolRun& run, const Assembly& a);
// After a failed assembly: a simulator must not run an older program as if it were this one.
void removeCodFiles(const ToolRun& run);

}  // namespace za
