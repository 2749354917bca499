// Helpers for compiler tests: a scratch folder with small source files, one compilation run the
// way the program runs it, the output files read back as lines, one statement run on a small
// state, and stand-ins for generators and routine records.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "compiler/core/emit.h"
#include "compiler/core/family.h"
#include "compiler/core/generators.h"
#include "compiler/core/state.h"

namespace ky::compiler::test {

struct RunResult {
  int result = -1;               // the value of the result file
  std::vector<std::string> src;  // NAME.SRC without the listing header
  std::vector<std::string> err;  // NAME.ERR, empty when not written
  bool errWritten = false;
  bool srcWritten = false;
  std::string console;
  std::string errors;  // the error stream
  int exitCode = -1;   // what compileProgram returned
};

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::filesystem::path& path() const { return m_path; }
  void write(const std::string& name, const std::string& bytes);
  // Runs Ky_DOD16 with `args` in this folder (the current folder while it runs).
  RunResult run(const std::vector<std::string>& args, const std::string& stdinText = {},
                const std::string& programDir = {});
  // Writes NAME.bas with the lines (CR LF) and compiles it with /E.
  RunResult compile(const std::vector<std::string>& lines, const std::string& name = "TEST");
  // Reads NAME.SRC and NAME.ERR into the result of a run().
  void readOutputs(RunResult& r, const std::string& name) const;

 private:
  std::filesystem::path m_path;
};

// Installs generators for a test and puts the previous ones back afterwards.
class FakeGenerators {
 public:
  explicit FakeGenerators(const std::map<std::string, Generator>& generators);
  ~FakeGenerators();

 private:
  std::map<std::string, Generator> m_previous;
};

// Compares `lines` with testdata/<name>; with KY_UPDATE_GOLDEN=1 in the environment the file is
// rewritten instead. A mismatch names the first differing line.
::testing::AssertionResult MatchesGolden(const std::vector<std::string>& lines, const std::string& name);

// The source comment the compiler writes for line `count` with `text`.
std::string SourceComment(int count, const std::string& text);

// Lines that are not source comments (the code a program produced).
std::vector<std::string> CodeLines(const std::vector<std::string>& src);

// Puts a stand-in routine record in place for the life of the guard (nullptr: no record).
class RoutineRecordGuard {
 public:
  RoutineRecordGuard(Routine id, const RoutineRecord* record);
  ~RoutineRecordGuard();
  RoutineRecordGuard(const RoutineRecordGuard&) = delete;
  RoutineRecordGuard& operator=(const RoutineRecordGuard&) = delete;

 private:
  Routine m_id;
  const RoutineRecord* m_previous;
};

// --- one statement on a small device state (operands in resolved form: B0~20, W0~40, X0~3) ---

// "movlw 5" -> the emitter's line; "@LABEL" -> the label alone; ";..." stays as it is.
inline std::vector<std::string> Expected(const std::vector<std::string>& shortLines) {
  std::vector<std::string> out;
  for (const std::string& l : shortLines) {
    if (!l.empty() && (l[0] == '@' || l[0] == ';')) {
      out.push_back(l[0] == '@' ? l.substr(1) : l);
      continue;
    }
    size_t blank = l.find(' ');
    out.push_back(InstructionLine(l.substr(0, blank), blank == std::string::npos ? "" : l.substr(blank + 1)));
  }
  return out;
}

// Ports RA and RB on every device unless a test says otherwise.
inline CompilerState StatementState(const std::string& device) {
  RegisterStatementFamilies();
  CompilerState s;
  s.Pass = 2;
  s.FrameWritten = true;  // the frame has its own tests
  s.Device.DeviceName = device;
  s.Device.Ports = {"RA5", "RB8", "", "", ""};
  s.Out.open("unused");
  return s;
}

inline void RunStatement(CompilerState& s, const std::string& keyword, const std::string& operands) {
  s.Keyword = keyword;
  Generator g = FindGenerator(keyword);
  ASSERT_NE(g, nullptr) << keyword;
  g(s, operands + " ");
}

// --- whole compilations of small statement programs against the shipped device data, cut down
// to what a statement test compares: the main program's code, the runtime block, the error ---

struct StatementRun {
  int error = 0;                     // message number of the ERR line, 0 without error
  std::vector<std::string> code;     // main program, without source comments and the end loop
  std::vector<std::string> library;  // the runtime block up to the start-up code
};

inline std::string I(const std::string& mnemonic, const std::string& operands = {}) {
  return InstructionLine(mnemonic, operands);
}

inline std::vector<std::string> readTextLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The message number whose text the ERR line carries.
inline int errorNumber(const std::vector<std::string>& err) {
  auto messages = readTextLines(std::string(KY_PROGRAM_DIR) + "/ky_dod16.txt");
  for (const std::string& line : err) {
    size_t at = line.find("ERROR: ");
    if (at == std::string::npos) continue;
    std::string text = line.substr(at + 7);
    for (size_t k = 0; k < messages.size(); ++k)
      if (text == messages[k] || text.starts_with(messages[k] + ": ")) return static_cast<int>(k) + 1;
    return -1;
  }
  return 0;
}

inline std::vector<std::string> linesBetween(const std::vector<std::string>& src, const std::string& from,
                                             const std::string& toPrefix, bool dropComments) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& line : src) {
    if (!in) {
      in = line == from;
      continue;
    }
    if (line.rfind(toPrefix, 0) == 0) break;
    if (!dropComments || line.empty() || line[0] != ';') out.push_back(line);
  }
  return out;
}

// Compiles `lines` (after `before` and "DEFINE DEVICE = device, WDT_OFF") with the program
// folder's data.
inline StatementRun compileStatements(const std::string& device, const std::vector<std::string>& lines,
                                      const std::vector<std::string>& before = {}) {
  ScratchFolder dir;
  std::string bytes;
  for (const auto& l : before) bytes += l + "\r\n";
  bytes += "DEFINE DEVICE = " + device + ", WDT_OFF\r\n";
  for (const auto& l : lines) bytes += l + "\r\n";
  dir.write("T.bas", bytes);
  dir.run({"T", "/E"}, {}, std::string(KY_PROGRAM_DIR) + "/");
  StatementRun r;
  r.error = errorNumber(readTextLines((dir.path() / "T.ERR").string()));
  auto src = readTextLines((dir.path() / "T.SRC").string());
  r.code = linesBetween(src, ";*****  main program  *****",
                        "$\xB0"
                        "END_X",
                        true);
  r.library = linesBetween(src, ";******* runtime subroutines *******", "$_START", false);
  return r;
}

}  // namespace ky::compiler::test
