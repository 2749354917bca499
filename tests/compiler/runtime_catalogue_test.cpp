// The program-word estimate takes each routine's words from the catalogue: every routine text
// that exists must have exactly that many words, on both core classes, or the estimate (and the
// "program memory full" check built on it) drifts from what the assembler places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/core/generators.h"
#include "compiler/core/state.h"
#include "compiler/runtime/library.h"
#include "test_util.h"

namespace ky::compiler {
namespace {

// A 12-bit core with three ports, as the catalogue counts the TRIS shadow routines. Each routine
// is written as requested alone: continuation jumps to other routines are not counted.
struct Core {
  const char* device;
};

class RoutineWordCount : public ::testing::TestWithParam<Core> {};

TEST_P(RoutineWordCount, MatchesTheCatalogue) {
  RegisterStatementFamilies();
  int checked = 0;
  for (int r = 0; r < static_cast<int>(Routine::Count); ++r) {
    Routine routine = static_cast<Routine>(r);
    const RoutineRecord* record = FindRoutine(routine);
    int catalogued = 0;
    CompilerState s;
    s.ProgramDir = std::string(KY_PROGRAM_DIR) + "/";
    s.Device.DeviceName = GetParam().device;
    ReadDeviceDefinitions(s);  // some texts follow the device's ports
    catalogued = RoutineWords(s, routine);
    if (!record || catalogued == 0) continue;  // no text yet, or written outside the catalogue
    s.Runtime.request(routine);
    s.Out.open("unused");
    record->write(s);
    int words = 0;
    for (const std::string& line : s.Out.lines()) words += test::LineWords(line, GetParam().device);
    EXPECT_EQ(words, catalogued) << "routine #" << r << " on " << GetParam().device;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// A call on a 12-bit core reaches only the first half of a page, so a routine with stubs is
// entered through them: each requested routine's stubs must be in the block the library writes.
TEST(RuntimeLibrary, WritesTheJumpStubsOfEveryRequestedRoutineOnTwelveBitCores) {
  RegisterStatementFamilies();
  for (int r = 0; r < static_cast<int>(Routine::Count); ++r) {
    const RoutineRecord* record = FindRoutine(static_cast<Routine>(r));
    if (!record || record->stubs.empty()) continue;
    CompilerState s;
    s.ProgramDir = std::string(KY_PROGRAM_DIR) + "/";
    s.Device.DeviceName = "16C57";
    ReadDeviceDefinitions(s);
    s.Runtime.request(record->id);
    s.Out.open("unused");
    WriteRuntimeLibrary(s);
    for (const JumpStub& stub : record->stubs) {
      bool found = false;
      for (const std::string& line : s.Out.lines())
        found = found || (line.rfind(stub.entry, 0) == 0 && line.find("goto") != std::string::npos &&
                          line.find(stub.body) != std::string::npos);
      EXPECT_TRUE(found) << stub.entry << " -> " << stub.body << " missing";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, RoutineWordCount, ::testing::Values(Core{"16F84"}, Core{"16C57"}),
                         [](const auto& info) { return std::string(info.param.device); });

}  // namespace
}  // namespace ky::compiler
