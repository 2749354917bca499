// What the language server knows of one BASIC buffer: the compiler's messages for it (compiled in
// memory), the names it defines and where, and what the compiler's state told about them.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/filesystem.h"

namespace ky::lsp {

struct Diagnostic {
  std::string file;  // "" for the buffer itself, else the include file as the compiler named it
  int line = 0;      // from 0, in `file`
  bool error = true;
  int number = 0;  // the message's number, 0 when the text is not in the table
  std::string text;
  std::string source = "Ky_DOD16";  // the program that said it
  int programLine = 0;              // where the program shows it: its own line, or its $INCLUDE line
};

// Where one physical line the compiler read came from.
struct LineOrigin {
  std::string file;     // "" for the program itself, else the include file as the compiler named it
  int line = 0;         // from 0, in `file`
  int programLine = 0;  // the program's line: itself, or the $INCLUDE line being read
};

// A name the text defines: a label, a DEFINE, the interrupt routine or an include line.
struct Definition {
  enum Kind { Label, Define, Interrupt, Include } kind = Label;
  std::string name;          // upper case; for an include, the file as written
  int line = 0, column = 0;  // byte column in the line
};

struct SymbolInfo {
  char kind = 0;  // B byte, W word, D double word, X register or bit, C constant
  int bank = 0;
  long address = 0;
  std::string replacement;
};

struct Analysis {
  std::vector<Diagnostic> diagnostics;
  std::vector<Definition> definitions;
  bool hasDeviceLine = false;
  bool hasAsmBlock = false;
  std::string device;  // the device compiled for
  int pageSize = 0;
  std::map<std::string, SymbolInfo> symbols;  // every symbol of the compilation, by name
  std::map<std::string, int> labelWords;      // user label -> program words before it
  std::vector<std::string> deviceOptions;     // DEVICE line options of the device
  std::vector<std::string> includes;          // every include file read, as the compiler named it
  double compileMs = 0;
};

// The buffers open in the editor, by absolute path: an include is read from here before the disk.
using OpenBuffers = std::function<std::optional<std::string>(const std::string& path)>;

class Analyzer {
 public:
  // `programDir`: the folder of the compiler's data files, ending in "/".
  explicit Analyzer(const std::string& programDir);
  bool ready() const { return m_ready; }

  // Compiles `text` as the file `path` (absolute) and reads back what the compiler said.
  Analysis analyze(const std::string& path, const std::string& text, const OpenBuffers& buffers) const;

  const std::vector<std::string>& messages() const { return m_messages; }
  const std::vector<std::string>& deviceNames() const { return m_deviceNames; }
  const std::string& programDir() const { return m_programDir; }
  // The device's registers that the compiler's own routines use (ARG0 ... ERR_), which a program
  // may name too.
  const std::vector<std::string>& runtimeRegisters(const std::string& device) const;

 private:
  std::string m_programDir;
  MemoryFiles m_data;
  std::vector<std::string> m_messages;
  std::vector<std::string> m_deviceNames;
  mutable std::map<std::string, std::vector<std::string>> m_runtimeRegisters;  // by device
  bool m_ready = false;
};

// Source lines split at LF, CR LF or CR.
std::vector<std::string> SplitLines(const std::string& text);
// The part of a line before its comment (' or REM), strings kept.
std::string CodePart(const std::string& line);
// Labels, DEFINEs, INTPROC and $INCLUDE lines of the text.
std::vector<Definition> ScanDefinitions(const std::vector<std::string>& lines);
// Whether the text names its device (DEFINE DEVICE or DEVICE outside a comment).
bool HasDeviceLine(const std::vector<std::string>& lines);

// Bytes that are not UTF-8 are taken as the suite's CP1252, so the result is always UTF-8.
std::string ToUtf8(const std::string& bytes);

}  // namespace ky::lsp
