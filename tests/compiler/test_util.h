// Helpers for compiler tests: a scratch folder with small source files, one compilation run the
// way the program runs it, and the output files read back as lines.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "compiler/core/family.h"
#include "compiler/core/generators.h"
#include "compiler/core/state.h"

namespace ky::compiler::test {

struct RunResult {
  int result = -1;                 // the value of the result file
  std::vector<std::string> src;    // NAME.SRC without the listing header
  std::vector<std::string> err;    // NAME.ERR, empty when not written
  bool errWritten = false;
  bool srcWritten = false;
  std::string console;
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

}  // namespace ky::compiler::test
