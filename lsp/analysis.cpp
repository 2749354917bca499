/*
 * Compiles one BASIC buffer in memory with the suite's compiler and turns what the compiler wrote
 * back into an Analysis. Analyzer loads the compiler's data files once into m_data. Each analyze
 * call builds an OverlayFiles over that cache, writes the buffer into its in-memory layer, runs
 * the compiler, and reads NAME.ERR and NAME.SRC back from the same layer. Callbacks on the
 * compiler's state record where every counted line came from, which maps warnings and assembler
 * errors to include files and to their $INCLUDE lines. SplitLines, CodePart and ScanDefinitions
 * work on text alone, without compiling.
 */
#include "lsp/analysis.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <regex>
#include <sstream>

#include "assembler/pager.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "compiler/core/driver.h"
#include "compiler/core/operand.h"
#include "compiler/core/state.h"
#include "compiler/core/symbols.h"

namespace ky::lsp {

namespace {

// The compiler's data files, read once: every compilation then only adds its own files.
const char* const kDataFiles[] = {"Ky_DOD16.PIC", "DEFAULT.EQU", "KY_DOD16.EQU", "ky_dod16.txt"};
// Each message of the compiler's table is kept to its first 70 characters before it is matched
// against a diagnostic's text.
constexpr size_t kMessageWidth = 70;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// '$' counts as a name character, so "$INCLUDE" and "$IF" read as one word.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// One compilation's files: what it writes stays in memory; it reads the data files from the cache,
// the buffers open in the editor, and only then the disk (include files).
class OverlayFiles final : public FileSystem {
 public:
  // Holds references only: the data cache and the buffer callback must outlive the object, which
  // lives for one analyze call.
  OverlayFiles(const MemoryFiles& data, const OpenBuffers& buffers) : m_data(data), m_buffers(buffers) {}

  // Open buffers are not consulted here, only by exists and the reads; a buffer already copied
  // into the run layer is found through it.
  std::string resolve(const std::string& path) const override {
    if (m_run.exists(path)) return m_run.resolve(path);
    if (m_data.exists(path)) return m_data.resolve(path);
    return diskFiles().resolve(path);
  }
  bool exists(const std::string& path) const override {
    // Asking for an open buffer's path copies that buffer into the run layer as a side effect, so
    // the read that follows finds it there.
    return m_run.exists(path) || m_data.exists(path) || bufferInto(path) || diskFiles().exists(path);
  }
  std::optional<std::string> readBytes(const std::string& path, std::uintmax_t limit) const override {
    // Lookup order is the run layer, then the data cache, then an open buffer; only a path none of
    // them holds is read from the disk.
    if (const FileSystem* f = holder(path)) return f->readBytes(path, limit);
    return diskFiles().readBytes(path, limit);
  }
  std::shared_ptr<const Lines> readLines(const std::string& path) const override {
    if (const FileSystem* f = holder(path)) return f->readLines(path);
    return diskFiles().readLines(path);
  }
  // Every write goes to the run layer, so nothing a compilation writes reaches the disk or the
  // shared data cache.
  bool writeLines(const std::string& path, const Lines& lines) override {
    return m_run.writeLines(path, lines);
  }
  bool writeBytes(const std::string& path, const std::string& bytes) override {
    return m_run.writeBytes(path, bytes);
  }
  bool remove(const std::string& path) override { return m_run.remove(path); }

  MemoryFiles& run() { return m_run; }

 private:
  // An open buffer is copied in on first use, as the compiler would read it from the disk.
  bool bufferInto(const std::string& path) const {
    // An empty callback means there are no open buffers.
    if (!m_buffers) return false;
    std::optional<std::string> text = m_buffers(path);
    if (!text) return false;
    // Open buffers are UTF-8, but they are stored as CP1252 bytes, the same bytes the compiler
    // would read from the file on disk.
    m_run.writeBytes(path, utf8ToCp1252(*text));
    return true;
  }
  const FileSystem* holder(const std::string& path) const {
    if (m_run.exists(path)) return &m_run;
    if (m_data.exists(path)) return &m_data;
    if (bufferInto(path)) return &m_run;
    return nullptr;
  }

  const MemoryFiles& m_data;
  const OpenBuffers& m_buffers;
  // Mutable because the const lookups copy buffers into it.
  mutable MemoryFiles m_run;
};

// "16F84" from "DEFINE DEVICE 16F84, ..." is not needed here: the compiler's state says it. The
// options it accepts for that device are its oscillator names and the fuses its section lists.
std::vector<std::string> optionsOf(const ky::DeviceRecord& d) {
  // For each fuse with a nonzero mask in the device record, both the _ON and the _OFF word are
  // offered, after the oscillator names. A device whose record has only the WDT and CP masks set
  // gives its oscillator names, then WDT_ON, WDT_OFF, PROTECT_ON, PROTECT_OFF.
  static const std::pair<ky::ConfigOptionIndex, const char*> kFuses[] = {
      {ky::kCfgWdten, "WDT"},   {ky::kCfgPwrten, "PWRTE"}, {ky::kCfgMclre, "MCLRE"}, {ky::kCfgCp, "PROTECT"},
      {ky::kCfgCpd, "CPD"},     {ky::kCfgBoden, "BODEN"},  {ky::kCfgBoren, "BOREN"}, {ky::kCfgLvp, "LVP"},
      {ky::kCfgDebug, "DEBUG"}, {ky::kCfgIeso, "IESO"},    {ky::kCfgFcmen, "FCMEN"}};
  std::vector<std::string> out;
  for (const auto& o : d.OscOptions) out.push_back(o.name);
  for (const auto& [index, word] : kFuses) {
    if (d.ConfigOptions[index].mask == 0) continue;
    out.push_back(std::string(word) + "_ON");
    out.push_back(std::string(word) + "_OFF");
  }
  return out;
}

// The BASIC line of each line of NAME.SRC: the count of the source comment before it, 0 before the
// first one.
int basicLineOf(const Lines& src, int srcLine) {
  // The BASIC line count follows the marker as five characters: a marker followed by "00042" gives
  // 42. A comment line shorter than the marker plus five is passed over.
  static const std::string kMarker = ";\xF8~\xF8";
  // The scan starts at the line above srcLine (srcLine counts from 1) and goes back; min keeps a
  // count past the end of the file inside it.
  for (int k = std::min(srcLine, static_cast<int>(src.size())) - 1; k >= 0; --k)
    if (src[k].starts_with(kMarker) && src[k].size() >= kMarker.size() + 5)
      return std::atoi(src[k].substr(kMarker.size(), 5).c_str());
  return 0;
}

// The origin of the line a count names (counts from 1).
const LineOrigin* originOf(const std::vector<LineOrigin>& origins, int count) {
  // A count of 0, a negative count or one past the last recorded line gives nullptr, and callers
  // then drop the mapping.
  if (count < 1 || count > static_cast<int>(origins.size())) return nullptr;
  return &origins[count - 1];
}

// A message about an include file shows in the program at the $INCLUDE line it was read through.
int programLineOf(const std::vector<LineOrigin>& origins, const Diagnostic& d) {
  if (d.file.empty()) return d.line;
  for (const LineOrigin& o : origins)
    if (o.line == d.line && o.file == d.file) return o.programLine;
  return 0;
}

}  // namespace

// m_ready is true only when every data file loaded. Because load comes before the &&, each file is
// still loaded after an earlier one failed.
Analyzer::Analyzer(const std::string& programDir) : m_programDir(programDir) {
  m_ready = true;
  for (const char* name : kDataFiles) m_ready = m_data.load(programDir + name, programDir + name) && m_ready;
  // Message k of the table (counting from 1) is line k of the message file.
  if (auto lines = m_data.readLines(programDir + "ky_dod16.txt"))
    for (const std::string& l : *lines) m_messages.push_back(l.substr(0, kMessageWidth));
  if (auto lines = m_data.readLines(programDir + "Ky_DOD16.PIC"))
    for (const std::string& l : *lines)
      if (l.size() > 1 && l[0] == ':' && l[1] != ' ') m_deviceNames.push_back(l.substr(1));
}

// The list is built once per device and cached in the mutable map. A comment line switches
// collection on only if it is exactly ";runtime registers", and any other comment line switches it
// off again. Only "NAME EQU value" lines collected this way are kept, upper-cased. A device
// without a section caches an empty list.
const std::vector<std::string>& Analyzer::runtimeRegisters(const std::string& device) const {
  auto found = m_runtimeRegisters.find(device);
  if (found != m_runtimeRegisters.end()) return found->second;
  // The device symbol file lists them after its own registers, below this remark.
  std::vector<std::string> names;
  auto lines = m_data.readLines(m_programDir + "DEFAULT.EQU");
  auto section = lines ? compiler::DeviceSection(*lines, device) : std::nullopt;
  bool below = false;
  for (const std::string& l : section ? *section : Lines{}) {
    if (l.starts_with(";")) {
      below = l == ";runtime registers";
      continue;
    }
    std::istringstream words(l);
    std::string name, equ;
    if (below && words >> name >> equ && upper(equ) == "EQU") names.push_back(upper(name));
  }
  // The returned reference stays valid, because std::map never moves its elements when later
  // devices are inserted.
  return m_runtimeRegisters.emplace(device, std::move(names)).first->second;
}

Analysis Analyzer::analyze(const std::string& path, const std::string& text,
                           const OpenBuffers& buffers) const {
  Analysis a;
  std::vector<std::string> lines = SplitLines(text);
  a.definitions = ScanDefinitions(lines);
  a.hasDeviceLine = HasDeviceLine(lines);
  // ASM at the start of a line, or after a "label:" prefix, in any case; \b keeps "ASMX" from
  // matching.
  static const std::regex kAsm(R"(^\s*([A-Za-z_]\w*:\s*)?ASM\b)", std::regex::icase);
  a.hasAsmBlock = std::any_of(lines.begin(), lines.end(),
                              [](const std::string& l) { return std::regex_search(CodePart(l), kAsm); });

  auto started = std::chrono::steady_clock::now();
  OverlayFiles files(m_data, buffers);
  std::string base = baseName(path);
  // The buffer is written into the run layer only, under the base name plus ".bas", so the
  // compiler reads it instead of the saved file.
  files.run().writeBytes(base + ".bas", utf8ToCp1252(text));
  std::istringstream in;
  std::ostringstream console;
  compiler::Invocation call{{base, "/R"}, m_programDir, &in, &console, &files};
  // Line counts of warnings and of the source comments cover the include files too: the compiler
  // says where each counted line came from.
  std::vector<LineOrigin> origins;
  call.lineCounted = [&origins](const compiler::CompilerState& s) {
    if (s.TotalLineCount <= 0) return;
    if (origins.size() < static_cast<size_t>(s.TotalLineCount)) origins.resize(s.TotalLineCount);
    LineOrigin& o = origins[s.TotalLineCount - 1];
    o.programLine = std::max(0, s.MainLineNumber - 1);
    if (s.ReadingInclude) {
      o.file = s.IncludeName[s.IncludeLevel];
      o.line = std::max(0, s.IncludeLineNumber[s.IncludeLevel] - 1);
    } else {
      o.file.clear();
      o.line = o.programLine;
    }
  };
  // Called with the compiler's state, which gives the device, the page size, the symbols and the
  // label table.
  call.inspect = [&a](const compiler::CompilerState& s) {
    a.device = s.Device.DeviceName;
    a.pageSize = s.Device.PageSize;
    a.deviceOptions = optionsOf(s.Device);
    for (const compiler::Symbol& sym : s.Symbols) {
      SymbolInfo info{sym.kind, sym.bank, sym.address, sym.replacement};
      // A symbol without a kind gets kind, bank and address from its replacement text, when that
      // text parses as a resolved operand.
      if (info.kind == 0)
        if (auto op = compiler::ParseResolved(sym.replacement)) {
          info.kind = op->kind;
          info.bank = op->bank;
          info.address = op->offset();
        }
      // Names are stored upper-case; emplace keeps the first entry when a name repeats.
      a.symbols.emplace(upper(sym.name), info);
    }
    for (const compiler::Label& l : s.LabelTable) a.labelWords[upper(l.name)] = l.words;
  };
  compiler::compileProgram(call);
  a.compileMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

  // "NAME.BAS (12): ERROR: text", "NAME.BAS (3): WARNING: text"
  static const std::regex kErrLine(R"(^(.*) \((\d+)\): (ERROR|WARNING): (.*)$)");
  // A file with the buffer's own name, in any case and any folder, is the buffer itself and gets
  // the empty file name.
  std::string mainName = upper(fileNamePart(base) + ".BAS");
  auto err = files.run().readLines(base + ".ERR");
  for (const std::string& line : err ? *err : Lines{}) {
    std::smatch m;
    if (!std::regex_match(line, m, kErrLine)) continue;
    Diagnostic d;
    std::string file = m[1].str();
    d.file = upper(fileNamePart(file)) == mainName ? "" : file;
    // The compiler counts from 1, the Diagnostic from 0: "(12)" becomes 11, and "(0)" is clamped
    // to 0.
    d.line = std::max(0, std::stoi(m[2].str()) - 1);
    d.error = m[3].str() == "ERROR";
    d.text = m[4].str();
    // An error already carries the line of its own file. A warning's number is a running count
    // over every line read, so it is looked up in origins: a warning at "(12)" takes slot 11, with
    // that slot's file and line.
    if (!d.error) {
      // a warning counts every line read, include files too
      if (const LineOrigin* o = originOf(origins, d.line + 1)) {
        d.file = o->file;
        d.line = o->line;
      }
    }
    d.programLine = programLineOf(origins, d);
    // The text is the message, or the message followed by ": " and what it found.
    for (size_t k = 0; k < m_messages.size(); ++k)
      if (d.text == m_messages[k] || (d.text.starts_with(m_messages[k] + ":") && !m_messages[k].empty())) {
        d.number = static_cast<int>(k) + 1;
        break;
      }
    a.diagnostics.push_back(d);
  }

  // includes lists each file name once, in the order its first line was read; the comparison is
  // case-sensitive.
  for (const LineOrigin& o : origins)
    if (!o.file.empty() && std::find(a.includes.begin(), a.includes.end(), o.file) == a.includes.end())
      a.includes.push_back(o.file);

  // ASM-block lines go to the assembler as the chain would give them, after the pager; an ASM
  // block may stand in an include file.
  auto src = files.run().readLines(base + ".SRC");
  // The assembler runs only when the compiler reported nothing, the text has an ASM block or reads
  // an include (which may hold one), and NAME.SRC was written.
  if (a.diagnostics.empty() && (a.hasAsmBlock || !a.includes.empty()) && src) {
    za::AssemblerOptions options{m_programDir + "Ky_DOD16.PIC", &files};
    za::PagerResult paged = za::pageProgram(*src, options);
    // When the pager fails, its own errors are reported against the unpaged source. Otherwise the
    // pager's assembly errors are used, or a fresh assembly of the paged lines when the pager did
    // not assemble.
    const Lines& lines = paged.errors.empty() ? paged.lines : *src;
    std::vector<za::AsmError> errors = paged.errors;
    if (errors.empty())
      errors = paged.assembly ? paged.assembly->errors : za::assemble(lines, options).errors;
    for (const za::AsmError& e : errors) {
      // An assembler error line leads to the BASIC line count of the source comment above it, and
      // that count leads to an origin; an error with no origin is dropped.
      const LineOrigin* o = originOf(origins, basicLineOf(lines, e.line));
      if (o) a.diagnostics.push_back({o->file, o->line, true, 0, e.text, "Za_ZUZ16", o->programLine});
    }
  }
  return a;
}

// Always gives at least one line: "" gives one empty line, and "a\r\nb\n" gives "a", "b", "". A CR
// LF pair ends a single line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text, start, i - start);
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.emplace_back(text, start);
  return lines;
}

// Quotes toggle a string state, so an apostrophe or REM inside a string is kept: PRINT "it's" '
// note gives PRINT "it's" with its trailing blank.
std::string CodePart(const std::string& line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\'') return line.substr(0, i);
    // REM as a word of its own starts a remark
    if ((c == 'R' || c == 'r') && (i == 0 || !isNameChar(line[i - 1])) && upper(line.substr(i, 3)) == "REM" &&
        (i + 3 >= line.size() || !isNameChar(line[i + 3])))
      return line.substr(0, i);
  }
  return line;
}

// Lines from ASM up to ENDASM are skipped. A word followed directly by ':' is a label, and the
// word after it is checked too, so "INIT: DEFINE X" gives both the label INIT and the DEFINE X.
// Columns are byte offsets in the line.
std::vector<Definition> ScanDefinitions(const std::vector<std::string>& lines) {
  std::vector<Definition> defs;
  bool inAsm = false;
  for (int n = 0; n < static_cast<int>(lines.size()); ++n) {
    std::string code = CodePart(lines[n]);
    size_t p = 0;
    auto skipBlanks = [&] {
      while (p < code.size() && (code[p] == ' ' || code[p] == '\t')) ++p;
    };
    auto word = [&] {
      size_t from = p;
      while (p < code.size() && isNameChar(code[p])) ++p;
      return code.substr(from, p - from);
    };
    skipBlanks();
    size_t at = p;
    std::string first = upper(word());
    // The ASM line itself is skipped because inAsm is set before the test; the ENDASM line clears
    // it and then yields nothing, since ENDASM is no definition word.
    if (first == "ASM") inAsm = true;
    if (first == "ENDASM") inAsm = false;
    if (inAsm || first.empty()) continue;
    if (p < code.size() && code[p] == ':') {
      defs.push_back({Definition::Label, first, n, static_cast<int>(at)});
      ++p;
      skipBlanks();
      at = p;
      first = upper(word());
    }
    if (first == "DEFINE") {
      skipBlanks();
      size_t nameAt = p;
      std::string name = upper(word());
      // "DEFINE DEVICE" and "DEFINE KEYS" name no symbol, so they are not definitions.
      if (!name.empty() && name != "DEVICE" && name != "KEYS")
        defs.push_back({Definition::Define, name, n, static_cast<int>(nameAt)});
    } else if (first == "INTPROC") {
      defs.push_back({Definition::Interrupt, "INTPROC", n, static_cast<int>(at)});
    } else if (first == "$INCLUDE") {
      skipBlanks();
      std::string file = code.substr(p);
      while (!file.empty() && (file.back() == ' ' || file.back() == '\t')) file.pop_back();
      // The include's name is the rest of the line, trailing blanks removed and quotes kept; its
      // column is where that name starts.
      if (!file.empty()) defs.push_back({Definition::Include, file, n, static_cast<int>(p)});
    }
  }
  return defs;
}

bool HasDeviceLine(const std::vector<std::string>& lines) {
  // Matches DEVICE as the first word, with or without DEFINE before it, in any case.
  static const std::regex kDevice(R"(^\s*(DEFINE\s+)?DEVICE\b)", std::regex::icase);
  for (const std::string& l : lines)
    if (std::regex_search(CodePart(l), kDevice)) return true;
  return false;
}

// Copies every well-formed UTF-8 sequence as it stands and converts any other byte alone from
// CP1252. In "\xE9t\xE9", 0xE9 looks like the lead of a three-byte sequence, but 't' is no
// continuation byte, so each 0xE9 is converted as a CP1252 character.
std::string ToUtf8(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    // The length comes from the lead byte's high bits: 110xxxxx gives 2, 1110xxxx gives 3,
    // 11110xxx gives 4; a continuation byte or 0xF8 and above gives 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool valid = len > 0 && i + len <= bytes.size();
    for (int k = 1; valid && k < len; ++k) valid = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
    if (valid) {
      out.append(bytes, i, len);
      i += len;
    } else {
      out += cp1252ToUtf8(std::string(1, static_cast<char>(c)));
      ++i;
    }
  }
  return out;
}

}  // namespace ky::lsp
