// What the debugger knows of a built program: which statement (BASIC line of which file) sits at
// which address, and the DEFINEd variables with their places and types. From the compiler's and
// the assembler's outputs beside BASE: BASE.LST (addresses, source comments), BASE.tds
// (variables), BASE.bas and its include files (the lines shown, array sizes).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ky::host {

struct SourceLine {
  std::string file;  // the path read; the main file first
  int line = 0;      // 1-based in that file
};

struct Statement {
  unsigned address = 0;  // as the chip reports it at a stop (18-series: a byte address)
  int file = 0;          // index into DebugProgram::files()
  int line = 0;
  std::string text;  // the statement's source line
};

enum class VarKind { Byte, Word, DWord, Bit };

struct Variable {
  std::string name;  // upper case, as the compiler keeps it
  VarKind kind = VarKind::Byte;
  unsigned address = 0;
  int bit = 0;       // Bit
  int elements = 1;  // a byte array: more than one
  bool isSigned = false;
  int bytes() const { return kind == VarKind::Word ? 2 : kind == VarKind::DWord ? 4 : 1; }
  std::string typeText() const;
};

enum class ProgramFault { None, NoListing, NoDebug, NoVariables };

class DebugProgram {
 public:
  ProgramFault load(const std::string& base);
  const std::string& device() const { return m_device; }
  bool eighteenSeries() const { return m_device.starts_with("18"); }
  const std::vector<std::string>& files() const { return m_files; }
  const std::vector<Statement>& statements() const { return m_statements; }
  const std::vector<Variable>& variables() const { return m_variables; }

  const Statement* statementAt(unsigned address) const;
  // The first statement on `line` of `file` or after it; nullptr past the last.
  const Statement* statementFrom(int file, int line) const;
  const Variable* variable(const std::string& name) const;
  // The RAM where the chip keeps the address of its stop (high byte, low byte), as the listing
  // names it; nothing in a listing without it.
  std::optional<std::pair<unsigned, unsigned>> stopPlaceRegisters() const;
  // The file's lines (CP1252 bytes) as read.
  const std::vector<std::string>& lines(int file) const { return m_lines[static_cast<size_t>(file)]; }

 private:
  void readSources(const std::string& base);
  void readListing(const std::vector<std::string>& lines);
  void readVariables(const std::string& base);

  std::string m_device;
  std::optional<unsigned> m_placeHigh, m_placeLow;
  std::vector<std::string> m_files;
  std::vector<std::vector<std::string>> m_lines;
  std::vector<SourceLine> m_counted;    // the compiler's line count (from 1) -> file and line
  std::vector<Statement> m_statements;  // address order
  std::vector<Variable> m_variables;    // as defined
};

// "12", "$1F", "0x1F", "-3": a value as the console and the window take it.
std::optional<long long> parseValue(const std::string& text);

}  // namespace ky::host
