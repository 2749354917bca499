// A compilation on files in memory must write exactly what the same compilation writes on disk:
// the fuzz target and the in-memory tests stand for the program only as long as that holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "common/filesystem.h"
#include "common/textfile.h"
#include "compiler/core/driver.h"
#include "test_util.h"

namespace ky::compiler::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kDataFiles = {"Ky_DOD16.PIC", "DEFAULT.EQU", "KY_DOD16.EQU", "ky_dod16.txt"};
const std::vector<std::string> kOutputs = {"PROG.SRC", "PROG.ERR", "PROG.DBG", "PROG.tds", "$$$RES.TC$"};

// The compile time is the one thing two runs may write differently.
std::string withoutTime(const std::string& bytes) {
  return std::regex_replace(bytes, std::regex(";compiled:[^\r]*"), ";compiled:");
}

struct Outputs {
  std::map<std::string, std::string> files;  // written file -> bytes
  std::string console;
};

Outputs compileInMemory(const std::string& source, const std::string& include) {
  MemoryFiles files;
  for (const auto& name : kDataFiles)
    EXPECT_TRUE(files.load("prog/" + name, std::string(KY_DATA_DIR) + "/" + name));
  files.writeBytes("Prog.bas", source);
  files.writeBytes("LIB.inc", include);
  std::istringstream in;
  std::ostringstream console;
  compileProgram({{"PROG", "/E"}, "prog/", &in, &console, &files});
  Outputs out{{}, console.str()};
  for (const auto& name : kOutputs)
    if (auto bytes = files.readBytes(name)) out.files[name] = withoutTime(*bytes);
  return out;
}

Outputs compileOnDisk(const std::string& source, const std::string& include) {
  ScratchFolder dir;
  dir.write("Prog.bas", source);
  dir.write("LIB.inc", include);
  Outputs out{{}, dir.run({"PROG", "/E"}, {}, std::string(KY_DATA_DIR) + "/").console};
  for (const auto& name : kOutputs)
    if (auto bytes = readBytes((dir.path() / name).string())) out.files[name] = withoutTime(*bytes);
  return out;
}

TEST(MemoryFiles, ACompilationWritesTheSameFilesAsOnDisk) {
  std::vector<std::pair<std::string, std::string>> sources = {
      {"DEFINE DEVICE 16F84\r\n$INCLUDE LIB\r\nEND\r\n", "GOSUB NOWHERE\r\n"},  // error in the include
      {"DEFINE DEVICE 16F84\r\n$INCLUDE LIB\r\nEND\r\n", "DEFINE A BYTE\r\nA = 1\r\n"},
      {"DEFINE DEVICE 16F84\r\n$INCLUDE NONE\r\n", ""},  // an include that is not there
  };
  for (const auto& entry : fs::directory_iterator(KY_SOURCE_DIR "/examples"))
    if (auto bytes = readBytes(entry.path().string())) sources.emplace_back(*bytes, "");
  for (const auto& [source, include] : sources) {
    Outputs memory = compileInMemory(source, include), disk = compileOnDisk(source, include);
    EXPECT_EQ(memory.console, disk.console) << source.substr(0, 80);
    ASSERT_EQ(memory.files.size(), disk.files.size()) << source.substr(0, 80);
    for (const auto& [name, bytes] : disk.files) EXPECT_EQ(memory.files[name], bytes) << name;
  }
}

}  // namespace
}  // namespace ky::compiler::test
