// gputils' gpasm as the independent reference of the assembler tests.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/paths.h"
#include "common/process.h"
#include "common/textfile.h"
#include "tests/intel_hex.h"

namespace kytest {

// gpasm on PATH; empty when gputils is not installed.
inline std::string findGpasm() { return ky::findOnPath("gpasm"); }

// `lines` assembled by gpasm for `processor` in `dir`: the bytes of its HEX file; nullopt (after
// the message in `failure`) when gpasm did not end successfully within 20 s.
inline std::optional<std::map<int, int>> gpasmHexBytes(const std::string& gpasm,
                                                       const std::filesystem::path& dir,
                                                       const std::string& processor,
                                                       const std::vector<std::string>& lines,
                                                       std::string& failure) {
  std::vector<std::string> src = {"        list p=" + processor + ", r=dec", "        org 0"};
  for (const auto& l : lines) src.push_back("        " + l);
  src.push_back("        end");
  std::string asmPath = (dir / "g.asm").string();
  std::string hexPath = (dir / "g.hex").string();
  if (!ky::writeLines(asmPath, src)) return failure = "cannot write " + asmPath, std::nullopt;
  ky::Started p = ky::startProcess(gpasm, {"-q", "-o", hexPath, asmPath}, dir.string());
  if (!p.ok()) return failure = "gpasm did not start", std::nullopt;
  auto status = ky::waitProcess(p.pid, {}, std::chrono::milliseconds(20000));
  if (status != std::optional<int>(0)) return failure = "gpasm refused the source", std::nullopt;
  return hexBytes(hexPath);
}

// A test that runs gpasm in a scratch folder of its own; skipped where gputils is not installed.
template <typename Base = ::testing::Test>
class GpasmTest : public Base {
 protected:
  void SetUp() override {
    m_gpasm = findGpasm();
    if (m_gpasm.empty()) GTEST_SKIP() << "gpasm (gputils) is not installed";
    m_dir = std::filesystem::temp_directory_path() / ("za_gpasm_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir);
  }
  void TearDown() override {
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir);
  }
  std::string m_gpasm;
  std::filesystem::path m_dir;
};

}  // namespace kytest
