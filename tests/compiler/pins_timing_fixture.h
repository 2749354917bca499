// Runs one pin or timing statement on a small device state and returns the lines it wrote.
// Operands are given in their resolved forms (B0~20, W0~40, X0~3), as the generators see them.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/core/emit.h"
#include "compiler/core/generators.h"
#include "compiler/core/state.h"

namespace ky::compiler::test {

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

}  // namespace ky::compiler::test
