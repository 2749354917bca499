// The runtime library counts each routine's words from its text. For every routine on each core
// class that count must be what the assembler places for the text (or the estimate, and the
// "program memory full" check built on it, drifts), and a requested routine, with all it needs,
// must be written exactly once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler/assembler.h"
#include "compiler/core/generators.h"
#include "compiler/core/state.h"
#include "compiler/core/target.h"
#include "compiler/runtime/library.h"
#include "test_util.h"

namespace ky::compiler {
namespace {

// One device per core class: a 12-bit part with three ports (stubs, shadowed directions), a paged
// 14-bit part and an 18-series part.
constexpr const char* kDevices[] = {"16C57", "16F877A", "18F452"};

CompilerState deviceState(const char* device) {
  RegisterStatementFamilies();
  CompilerState s;
  s.ProgramDir = std::string(KY_PROGRAM_DIR) + "/";
  s.Device.DeviceName = device;
  ReadDeviceDefinitions(s);  // some texts follow the device's ports
  s.Out.open("unused");
  return s;
}

// Words the assembler places for `lines` on `device`. Labels of other routines stay undefined:
// the assembler reports them and still places every word.
int assembledWords(const char* device, const std::vector<std::string>& lines) {
  std::vector<std::string> source = {std::string("          device  ") + device};
  source.insert(source.end(), lines.begin(), lines.end());
  source.push_back("          end");
  za::AssemblerOptions options;
  options.deviceFile = std::string(KY_PROGRAM_DIR) + "/Ky_DOD16.PIC";
  za::Assembly a = za::assemble(source, options);
  int words = 0;
  for (int32_t w : a.image) words += w >= 0;
  return words;
}

// Where a label is defined: at the start of a line, up to the first blank.
int definitions(const std::vector<std::string>& lines, const std::string& label) {
  int n = 0;
  for (const std::string& l : lines) n += l.substr(0, l.find_first_of(" \t")) == label;
  return n;
}

Routine routineAt(int k) { return static_cast<Routine>(k); }

TEST(RuntimeLibrary, CountsEveryRoutineAsTheAssemblerPlacesIt) {
  for (const char* device : kDevices) {
    int checked = 0;
    for (int k = 0; k < static_cast<int>(Routine::Count); ++k) {
      CompilerState s = deviceState(device);
      const RoutineRecord* record = FindRoutine(routineAt(k));
      if (!RoutineWrittenFor(s, routineAt(k))) continue;
      RequestRoutine(s, routineAt(k));
      if (record->prepare) record->prepare(s);
      const int before = s.ProgramWords;
      WriteRoutineAt(s, routineAt(k));
      const int counted = s.ProgramWords - before;
      EXPECT_EQ(counted, assembledWords(device, s.Out.lines())) << record->entry << " on " << device;
      checked += counted > 0;
    }
    EXPECT_GT(checked, 30) << device;
  }
}

// The frame places the tables and writes the clock's entry itself, and where a call reaches all
// program memory there is no GOSUB stub table; every other routine is the library's to write.
bool writtenByTheLibrary(const CompilerState& s, Routine r) {
  if (r == Routine::GosubStubs) return TargetOf(s).pagesProgramMemory();
  return r != Routine::DtmfTable && r != Routine::KeyTable && r != Routine::DataReader && r != Routine::Clock;
}

TEST(RuntimeLibrary, WritesEveryRequestedRoutineExactlyOnce) {
  for (const char* device : kDevices) {
    for (int k = 0; k < static_cast<int>(Routine::Count); ++k) {
      CompilerState s = deviceState(device);
      if (!RoutineWrittenFor(s, routineAt(k)) || !writtenByTheLibrary(s, routineAt(k))) continue;
      RequestRoutine(s, routineAt(k));
      s.GosubTargets = {"SUBA"};
      WriteRuntimeLibrary(s);
      for (int n = 0; n < static_cast<int>(Routine::Count); ++n) {
        if (!s.Runtime.has(routineAt(n)) || !writtenByTheLibrary(s, routineAt(n))) continue;
        EXPECT_EQ(definitions(s.Out.lines(), RoutineEntry(routineAt(n))), 1)
            << RoutineEntry(routineAt(n)) << " requested with " << RoutineEntry(routineAt(k)) << " on "
            << device;
      }
    }
  }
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

}  // namespace
}  // namespace ky::compiler
