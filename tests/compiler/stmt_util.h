// Whole compilations of small statement programs against the shipped device data, cut down to
// what a statement test compares: the code of the main program, the runtime block, the error.
#pragma once
#include <fstream>
#include <string>
#include <vector>

#include "compiler/core/emit.h"
#include "test_util.h"

namespace ky::compiler::test {

struct StatementRun {
  int error = 0;                      // message number of the ERR line, 0 without error
  std::vector<std::string> code;      // main program, without source comments and the end loop
  std::vector<std::string> library;   // the runtime block up to the start-up code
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
      if (messages[k] == text) return static_cast<int>(k) + 1;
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
  r.code = linesBetween(src, ";*****  main program  *****", "$\xB0" "END_X", true);
  r.library = linesBetween(src, ";******* runtime subroutines *******", "$_START", false);
  return r;
}

}  // namespace ky::compiler::test
