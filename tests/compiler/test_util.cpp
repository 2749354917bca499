/*
 * Implements the helpers declared in test_util.h. A ScratchFolder makes a temporary directory
 * seeded with two identical symbol files, runs compileProgram with that directory as the current
 * folder, and reads the result, SRC and ERR files back as lines. FakeGenerators and
 * RoutineRecordGuard swap registry entries in their constructors and restore the displaced ones in
 * their destructors, so they must live as long as the code that depends on the swap. MatchesGolden
 * compares lines with a file under KY_TESTDATA_DIR or rewrites that file. SourceComment and
 * CodeLines build and filter the compiler's comment lines.
 */
#include "test_util.h"

#include "compiler/runtime/library.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "common/textfile.h"
#include "compiler/core/driver.h"

namespace ky::compiler::test {

namespace fs = std::filesystem;

// The device symbols a compilation in the scratch folder finds in its program folder.
const char* const kTestSymbols =
    ":16C84\r\nSTATUS    EQU 3\r\nPORTB     EQU 6\r\nERG       EQU 0CH\r\nERR_      EQU 10H\r\n"
    "CONF0     EQU 0\r\n:\r\n:12F508\r\nSTATUS    EQU 3\r\nGPIO      EQU 6\r\n:\r\n";

ScratchFolder::ScratchFolder() {
  // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable local
  // array rather than a string literal.
  char pattern[] = "/tmp/ky_compiler_XXXXXX";
  m_path = mkdtemp(pattern);
  // The same symbols go under both names, so the compilation finds them whichever of the two files
  // it opens.
  write("DEFAULT.EQU", kTestSymbols);
  write("KY_DOD16.EQU", kTestSymbols);
}

ScratchFolder::~ScratchFolder() {
  // The error_code overload of remove_all reports a failure through ec instead of throwing out of
  // the destructor.
  std::error_code ec;
  fs::remove_all(m_path, ec);
}

void ScratchFolder::write(const std::string& name, const std::string& bytes) {
  fs::path p = m_path / name;
  // Creating the parent directories first lets a name include subfolders.
  fs::create_directories(p.parent_path());
  FILE* f = std::fopen(p.c_str(), "wb");
  // ASSERT_NE returns from this void function on failure, so fwrite and fclose are never reached
  // with a null file.
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

namespace {
// present records whether the file could be read, so callers can tell a missing file from an empty
// one; a missing file yields an empty vector.
std::vector<std::string> readIfPresent(const fs::path& p, bool& present) {
  auto lines = readLines(p.string());
  present = lines.has_value();
  return lines ? *lines : std::vector<std::string>{};
}

// The listing header ends with its first empty line; it carries the date and is left out.
std::vector<std::string> withoutHeader(std::vector<std::string> lines) {
  // Example: {"head", "stamp", "", "code"} becomes {"code"}; input with no empty line is returned
  // whole.
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].empty()) return {lines.begin() + static_cast<long>(i) + 1, lines.end()};
  return lines;
}
}  // namespace

RunResult ScratchFolder::run(const std::vector<std::string>& args, const std::string& stdinText,
                             const std::string& programDir) {
  fs::path before = fs::current_path();
  // compileProgram works relative to the current folder, so the process switches into the scratch
  // folder for the call and switches back before returning.
  fs::current_path(m_path);
  std::istringstream in(stdinText);
  std::ostringstream console;
  std::ostringstream errors;
  // An empty programDir makes the scratch folder, with a trailing slash, the program folder so the
  // seeded symbol files are found; compileStatements passes KY_PROGRAM_DIR instead.
  Invocation call{args, programDir.empty() ? m_path.string() + "/" : programDir, &in, &console};
  call.errors = &errors;
  RunResult r;
  r.exitCode = compileProgram(call);
  r.console = console.str();
  r.errors = errors.str();
  bool resultPresent = false;
  auto result = readIfPresent(m_path / "$$$RES.TC$", resultPresent);
  // result stays -1 unless the result file exists and has a first line; atoi turns non-numeric
  // text into 0.
  if (resultPresent && !result.empty()) r.result = std::atoi(result[0].c_str());
  fs::current_path(before);
  return r;
}

RunResult ScratchFolder::compile(const std::vector<std::string>& lines, const std::string& name) {
  std::string bytes;
  // Every line, the last one included, ends in CR LF.
  for (const auto& l : lines) bytes += l + "\r\n";
  write(name + ".bas", bytes);
  RunResult r = run({name, "/E"});
  readOutputs(r, name);
  return r;
}

void ScratchFolder::readOutputs(RunResult& r, const std::string& name) const {
  r.src = withoutHeader(readIfPresent(m_path / (name + ".SRC"), r.srcWritten));
  r.err = readIfPresent(m_path / (name + ".ERR"), r.errWritten);
}

FakeGenerators::FakeGenerators(const std::map<std::string, Generator>& generators) {
  RegisterStatementFamilies();
  // The real families are registered first; each RegisterGenerator call returns the entry it
  // displaced, and the destructor puts that entry back.
  for (const auto& [key, g] : generators) m_previous[key] = RegisterGenerator(key, g);
}

FakeGenerators::~FakeGenerators() {
  for (const auto& [key, g] : m_previous) RegisterGenerator(key, g);
}

::testing::AssertionResult MatchesGolden(const std::vector<std::string>& lines, const std::string& name) {
  std::string path = std::string(KY_TESTDATA_DIR) + "/" + name;
  // Only the exact value "1" rewrites the file; any other value, or none, compares.
  const char* update = std::getenv("KY_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    writeLines(path, lines);
    return ::testing::AssertionSuccess() << "rewrote " << path;
  }
  auto expected = readLines(path);
  if (!expected)
    return ::testing::AssertionFailure() << "no golden file " << path << " (run with KY_UPDATE_GOLDEN=1)";
  size_t n = std::max(expected->size(), lines.size());
  for (size_t i = 0; i < n; ++i) {
    std::string want = i < expected->size() ? (*expected)[i] : "<end>";
    std::string got = i < lines.size() ? lines[i] : "<end>";
    if (want != got)
      return ::testing::AssertionFailure()
             << name << " line " << i + 1 << ": expected \"" << want << "\", got \"" << got << "\"";
  }
  return ::testing::AssertionSuccess();
}

std::string SourceComment(int count, const std::string& text) {
  char buf[16];
  // %05d pads the count to five digits, so count 42 becomes "00042".
  std::snprintf(buf, sizeof buf, "%05d", count);
  return std::string(";\xF8~\xF8") + buf + text;
}

std::vector<std::string> CodeLines(const std::vector<std::string>& src) {
  std::vector<std::string> code;
  for (const auto& l : src)
    if (!l.empty() && l[0] != ';') code.push_back(l);
  return code;
}

// RegisterRoutineRecord returns the record it replaces, and the destructor restores it; copying is
// deleted so that restore runs only once.
RoutineRecordGuard::RoutineRecordGuard(Routine id, const RoutineRecord* record)
    : m_id(id), m_previous(RegisterRoutineRecord(id, record)) {}

RoutineRecordGuard::~RoutineRecordGuard() { RegisterRoutineRecord(m_id, m_previous); }

}  // namespace ky::compiler::test
